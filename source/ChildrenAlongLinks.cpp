#include "ChildrenAlongLinks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Axes.h"
#include "GeometryBudget.h"
#include "Main.h"
#include "PluginIds.h"
#include "StdString.h"
#include "UpdateFeedback.h"

namespace {

bool degenerate(vd::Link const& link) {
    return link.frame.isZero3(1e-6);
}

void stepStatus() {
    if (updateFeedback)
        updateFeedback->statusStepBar();
}

bool breakRequested(BaseThread* thread) {
    return thread && thread->TestBreak();
}

/// The link's state values; the count is the segment's, degenerate links included.
void fillDataTag(BaseTag* tag, vd::Link const& link, std::size_t segmentLinks) {
    BaseContainer* bc = tag->GetDataInstance();
    bc->SetFloat(6000, link.state6000);
    bc->SetFloat(6003, link.state6003);
    bc->SetFloat(6004, link.state6004);
    bc->SetInt32(6001, link.index);
    bc->SetInt32(6002, static_cast<Int32>(segmentLinks));
}

Matrix64 uniformScale(double scale) {
    return MatrixScale(Vector64(scale, scale, scale));
}

bool isDataTag(BaseTag const* tag) {
    return tag->GetType() == PluginId::DataTag;
}

BaseTag* skipDataTags(BaseTag* tag) {
    while (tag && isDataTag(tag))
        tag = tag->GetNext();
    return tag;
}

/// Same type and container; a texture tag also the same material.
bool sameTag(BaseTag* a, BaseTag* b) {
    if (a->GetType() != b->GetType() || *a->GetDataInstance() != *b->GetDataInstance())
        return false;
    return a->GetType() != Ttexture ||
           a->GetDataInstance()->GetLink(TEXTURETAG_MATERIAL) == b->GetDataInstance()->GetLink(TEXTURETAG_MATERIAL);
}

/// The polygons a merge copies for a step of work. What a rebuild merges is copied again by every
/// level that merges it further up: that copying is work the parent's budget holds (once a level),
/// light enough that a nest of any depth that branches still needs the budget mesh mode needs,
/// while a chain of single copies, which copies everything once a level, is bounded.
constexpr Int32 kPolygonsAMergeStep = 16;

/// Whether both visibilities in force are off: nothing made under them can show.
bool hiddenIn(Int32 editorMode, Int32 renderMode) {
    return editorMode == MODE_OFF && renderMode == MODE_OFF;
}

bool overrides(BaseTag const* tag) {
    return (tag->GetInfo() & TAG_HIERARCHICAL) && !isDataTag(tag);
}

SelectionTag* selectionNamed(BaseObject* op, String const& name) {
    for (Int32 k = 0; BaseTag* t = op->GetTag(Tpolygonselection, k); ++k)
        if (t->GetName() == name)
            return static_cast<SelectionTag*>(t);
    return nullptr;
}

/// Readies copy, a polygon object of obj's that stands alone, as an object of target's: identity
/// matrix, no data tags, the inherited tags in front, the visibility in force and the points moved
/// by M. False (copy untouched by target, the caller's to free) when a tag cannot be copied.
bool dressAndInsert(Matrix64 const& M, PolygonObject* copy, BaseObject* target, std::vector<BaseTag*> const& inherited,
                    Int32 editorMode, Int32 renderMode, AliasTrans* trans) {
    copy->SetMl(Matrix64());
    for (BaseTag* t = copy->GetFirstTag(); t;) {
        BaseTag* next = t->GetNext();
        if (isDataTag(t))
            BaseTag::Free(t);
        t = next;
    }
    for (BaseTag* inheritedTag : inherited) {
        BaseTag* c = inheritedTag->GetClone(COPYFLAGS_0, trans);
        if (!c)
            return false;
        copy->InsertTag(c);
    }
    copy->SetEditorMode(editorMode);
    copy->SetRenderMode(renderMode);
    Vector64* points = copy->GetPointW();
    for (Int32 i = 0; i < copy->GetPointCount(); ++i)
        points[i] = M * points[i];
    trans->Translate(true);
    copy->InsertUnderLast(target);
    return true;
}

/// Puts obj under target as an object of its own (see `dressAndInsert`): a copy without children,
/// or, with `take`, obj itself, taken out of its hierarchy, its children left in `rest` (a null
/// made for them, which the caller frees) in their order. Taking obj saves copying what may be a
/// whole nest's polygons once more at every level it is merged up through.
bool insertAlone(Matrix64 const& M, PolygonObject* obj, BaseObject* target, std::vector<BaseTag*> const& inherited,
                 Int32 editorMode, Int32 renderMode, bool take, BaseObject*& rest) {
    AliasTrans* trans = AliasTrans::Alloc();
    if (!trans || !trans->Init(target->GetDocument())) {
        AliasTrans::Free(trans);
        return false;
    }
    bool ok = true;
    PolygonObject* alone = obj;
    if (take && obj->GetDown()) {
        rest = BaseObject::Alloc(Onull);
        ok = rest != nullptr;
        while (ok && obj->GetDown())
            obj->GetDown()->InsertUnderLast(rest);
    }
    if (ok && !take)
        alone = static_cast<PolygonObject*>(obj->GetClone(COPYFLAGS_NO_HIERARCHY, trans));
    ok = ok && alone && dressAndInsert(M, alone, target, inherited, editorMode, renderMode, trans);
    if (!ok && !take) {
        BaseObject* copy = alone;
        BaseObject::Free(copy);
    }
    AliasTrans::Free(trans);
    return ok;
}

/// Whether the current state of obj may differ from link to link: something in its hierarchy (its
/// children and the caches in it) is a plug-in object, which may read the link's data tag or
/// deform by where the copy stands, or an instance, whose evaluation reaches outside. Otherwise a
/// copy's state differs from another's only in its data tag, which no merge reads, and in its
/// top's matrix, which the merge replaces by the link's.
bool stateFollowsLink(BaseObject const* obj) {
    std::vector<BaseObject const*> pending{obj};
    while (!pending.empty()) {
        BaseObject const* o = pending.back();
        pending.pop_back();
        if (o->GetNodeData() || o->GetType() == Oinstance)
            return true;
        if (o->GetCache())
            pending.push_back(o->GetCache());
        for (BaseObject const* c = o->GetDown(); c; c = c->GetNext())
            pending.push_back(c);
    }
    return false;
}

/// The visibility in force: an object's own, or else the one it inherits.
Int32 inForce(Int32 own, Int32 inherited) {
    return own == MODE_UNDEF ? inherited : own;
}

/// Whether nothing of obj's hierarchy can show, obj inheriting the visibility given: it is hidden
/// in both the editor and the render, by its own visibility or by the one it inherits, and nothing
/// below it shows by a visibility of its own.
bool showsNothing(BaseObject const* obj, Int32 editorMode, Int32 renderMode) {
    if (!hiddenIn(inForce(obj->GetEditorMode(), editorMode), inForce(obj->GetRenderMode(), renderMode)))
        return false;
    std::vector<BaseObject const*> pending;
    for (BaseObject const* c = obj->GetDown(); c; c = c->GetNext())
        pending.push_back(c);
    while (!pending.empty()) {
        BaseObject const* o = pending.back();
        pending.pop_back();
        if (o->GetEditorMode() == MODE_ON || o->GetRenderMode() == MODE_ON)
            return false;
        for (BaseObject const* c = o->GetDown(); c; c = c->GetNext())
            pending.push_back(c);
    }
    return true;
}

/// Frees every part of obj's hierarchy that shows nothing (obj inheriting the visibility given),
/// so that it is neither built nor merged. The children a generator takes in stay: it reads them
/// (a path, a cross-section) whether or not they show, and leaves out by itself what it places.
void freeWhatShowsNothing(BaseObject* obj, Int32 editorMode, Int32 renderMode) {
    struct Pending {
        BaseObject* object;
        Int32 editorMode, renderMode;
    };
    std::vector<Pending> pending{
        {obj, inForce(obj->GetEditorMode(), editorMode), inForce(obj->GetRenderMode(), renderMode)}};
    while (!pending.empty()) {
        Pending const at = pending.back();
        pending.pop_back();
        if (at.object->GetInfo() & OBJECT_INPUT)
            continue;
        for (BaseObject* c = at.object->GetDown(); c;) {
            BaseObject* next = c->GetNext();
            if (showsNothing(c, at.editorMode, at.renderMode)) {
                c->Remove();
                BaseObject::Free(c);
            } else {
                pending.push_back({c, inForce(c->GetEditorMode(), at.editorMode),
                                   inForce(c->GetRenderMode(), at.renderMode)});
            }
            c = next;
        }
    }
}

/// What one copy of an object brings into a document: the objects of its hierarchy and of the
/// caches inside it, and their polygons and points.
struct Weight {
    long long objects = 0, polygons = 0, points = 0;
};

Weight weigh(BaseObject const* obj) {
    Weight w;
    std::vector<BaseObject const*> pending{obj};
    while (!pending.empty()) {
        BaseObject const* o = pending.back();
        pending.pop_back();
        ++w.objects;
        if (o->GetType() == Opolygon) {
            auto const* poly = static_cast<PolygonObject const*>(o);
            w.polygons += poly->GetPolygonCount();
            w.points += poly->GetPointCount();
        }
        if (o->GetCache())
            pending.push_back(o->GetCache());
        for (BaseObject const* c = o->GetDown(); c; c = c->GetNext())
            pending.push_back(c);
    }
    return w;
}

/// What each copy of child will bring once the host evaluates it where it lands: the polygons and
/// points of its current state (the host's generators inside it included, which a copy only makes
/// later), and the objects of the copy or of that state, whichever are more. A hierarchy that
/// holds plug-in objects is weighed as it stands: each of their copies rebuilds within a budget of
/// its own, and taking its state here as well would evaluate every level of a nesting once more
/// per level above it.
Weight copyWeight(BaseObject* child, BaseDocument* doc, vd::GeometryBudget* budget) {
    Weight w = weigh(child);
    if (stateFollowsLink(child))
        return w;
    RebuildWork const before = rebuildWork();
    BaseObject* state = GetCurrentStateSafe(child, doc, 0);
    takeRebuildsSince(budget, before, StdString(child->GetName(), STRINGENCODING_8BIT));
    if (state) {
        Weight const made = weigh(state);
        BaseObject::Free(state);
        w.polygons = std::max(w.polygons, made.polygons);
        w.points = std::max(w.points, made.points);
        w.objects = std::max(w.objects, made.objects);
    }
    return w;
}

/// Leaves on a current state's top only what it carries beyond `childMl`, the matrix of the object
/// it was taken of: the host places a generator's cache by the generator's matrix and then the
/// cache's own (a variation's chosen child keeps its place in it). Identity (exactly) where the
/// top carries the object's matrix alone; the merge places the state by the link and then by it.
void keepOwnMatrix(BaseObject* state, Matrix64 const& childMl) {
    if (state)
        state->SetMl(state->GetMl() == childMl ? Matrix64() : !childMl * state->GetMl());
}

/// Calls place(link, links in its segment) for every link of every segment sharing a bit with t,
/// in order, after one status step per link and skipping degenerate links; stops when place
/// answers false. Each placement is a step of `budget` (when given), made or not: false when one
/// would cross it, which ends the placing before that link.
template <typename Place>
bool forEachLink(std::vector<vd::LinkSegment> const& links, int t, vd::GeometryBudget* budget, Place place) {
    for (vd::LinkSegment const& segment : links) {
        if (!(segment.type & t))
            continue;
        for (vd::Link const& link : segment.links) {
            stepStatus();
            if (degenerate(link))
                continue;
            if (budget && !budget->takeSteps(1))
                return false;
            if (!place(link, segment.links.size()))
                return true;
        }
    }
    return true;
}

} // namespace

int MultiplyObjectsAlongLinks(BaseObject*, HierarchyHelp* hh, std::vector<vd::LinkSegment> const& links, int t,
                              BaseObject* child, Matrix64 const& childMl, BaseObject* parent, BaseThread* thread,
                              double scale, bool* stopped, vd::GeometryBudget* budget) {
    if (!parent || !child) {
        // The child is ours to place or free.
        BaseObject::Free(child);
        return 0;
    }
    // Each copy is named after the child with its link's index: "Leaf.0", "Leaf.1" ...
    String const dotted = child->GetName() + String(".");
    BaseObject* previous = nullptr;
    bool previousTagged = false;
    int placed = 0;
    Weight const each = budget ? copyWeight(child, hh ? hh->GetDocument() : nullptr, budget) : Weight{};
    bool const within = forEachLink(links, t, budget, [&](vd::Link const& link, std::size_t segmentLinks) {
        // Counted before the copy is made: the copy that would cross is not.
        if (budget && !budget->take(each.polygons, each.points, each.objects)) {
            if (stopped)
                *stopped = true;
            return false;
        }
        BaseObject* copy = child;
        if (previous) {
            // Each copy carries only its own data tag: the one its model got first stays behind
            // while the model is copied, rather than being copied and freed.
            BaseTag* modelTag = previousTagged ? previous->GetFirstTag() : nullptr;
            if (modelTag && isDataTag(modelTag))
                modelTag->Remove();
            else
                modelTag = nullptr;
            copy = previous->GetClone(COPYFLAGS_0, nullptr);
            if (modelTag)
                previous->InsertTag(modelTag);
            if (!copy)
                return true;
        }
        copy->SetName(dotted + String::IntToString(link.index));
        copy->SetMl(VerdoToC4d(link.frame) * childMl * uniformScale(scale));
        bool tagged = false;
        if (link.hasState) {
            BaseTag* tag = BaseTag::Alloc(PluginId::DataTag);
            if (tag) {
                copy->InsertTag(tag);
                fillDataTag(tag, link, segmentLinks);
                tagged = true;
            } else {
                GePrint(String("Verdo Warning: Data Tag Insertion failed!"));
            }
        }
        copy->InsertUnderLast(parent);
        MakeDirty(copy);
        previous = copy;
        previousTagged = tagged;
        ++placed;
        if (!breakRequested(thread))
            return true;
        if (stopped)
            *stopped = true;
        return false;
    });
    if (!within && stopped)
        *stopped = true;
    if (placed == 0)
        BaseObject::Free(child);
    return placed;
}

int MergeObjectsAlongLinks(BaseObject* op, HierarchyHelp* hh, BaseObject* target,
                           std::vector<vd::LinkSegment> const& links, int t, BaseObject* child,
                           Matrix64 const& childMl, Matrix64 const& opMg, BaseThread* thread, double scale,
                           bool* stopped, vd::GeometryBudget* budget) {
    if (!target || !child) {
        BaseObject::Free(child);
        return 0;
    }
    // The child inherits the generator's visibility, as the merge below hands it down.
    Int32 const editorMode = op ? op->GetEditorMode() : MODE_UNDEF;
    Int32 const renderMode = op ? op->GetRenderMode() : MODE_UNDEF;
    if (showsNothing(child, editorMode, renderMode)) {
        BaseObject::Free(child);
        return 0;
    }
    freeWhatShowsNothing(child, editorMode, renderMode);
    BaseDocument* doc = hh ? hh->GetDocument() : nullptr;
    // A state that is the same at every link is made once, at the first link where it can be.
    bool const sameState = !stateFollowsLink(child);
    BaseObject* kept = nullptr;
    // The state of the link at hand until it is merged and freed or kept.
    BaseObject* made = nullptr;
    // Freed however the merging ends, a failed allocation's exception included.
    struct Owned {
        BaseObject*& kept;
        BaseObject*& made;
        BaseObject*& child;
        ~Owned() {
            BaseObject::Free(made);
            BaseObject::Free(kept);
            BaseObject::Free(child);
        }
    } const owned{kept, made, child};
    int merged = 0;
    bool const within = forEachLink(links, t, budget, [&](vd::Link const& link, std::size_t segmentLinks) {
        Matrix64 const placed = VerdoToC4d(link.frame) * childMl;
        BaseObject* cs = kept;
        // A kept state needs neither the link's tag nor the child's placement.
        if (!cs) {
            if (link.hasState) {
                BaseTag* tag = child->GetTag(PluginId::DataTag);
                if (!tag) {
                    tag = BaseTag::Alloc(PluginId::DataTag);
                    if (tag)
                        child->InsertTag(tag);
                }
                if (!tag) {
                    // Ends the merging; the child is freed below all the same.
                    GePrint(String("Verdo Error: Data Tag insertion failed!"));
                    return false;
                }
                fillDataTag(tag, link, segmentLinks);
            }
            child->SetMl(placed);
            child->SetMg(opMg * placed);
            MakeDirty(child);
            RebuildWork const before = rebuildWork();
            cs = made = GetCurrentStateSafe(child, doc, 0);
            if (takeRebuildsSince(budget, before, StdString(child->GetName(), STRINGENCODING_8BIT))) {
                if (stopped)
                    *stopped = true;
                return false;
            }
            keepOwnMatrix(cs, child->GetMl());
        }
        Matrix64 const own = cs ? cs->GetMl() : Matrix64();
        // A state made for this link alone is freed once merged, so its objects may be taken.
        MergeRecurse(op, hh, placed * own * uniformScale(scale), cs, target, {}, editorMode, renderMode,
                     budget, !sameState);
        // A top that was taken now stands under target.
        if (made && made->GetUp())
            made = nullptr;
        if (!sameState)
            BaseObject::Free(made);
        else if (made)
            kept = std::exchange(made, nullptr);
        ++merged;
        if (!breakRequested(thread) && !(budget && budget->exceeded()))
            return true;
        if (stopped)
            *stopped = true;
        return false;
    });
    if (!within && stopped)
        *stopped = true;
    return merged;
}

namespace {
bool mergeChildren(BaseObject* op, HierarchyHelp* hh, Matrix64 const& M, BaseObject* obj, BaseObject* target,
                   std::vector<BaseTag*> const& inheritedTags, Int32 editorMode, Int32 renderMode,
                   vd::GeometryBudget* budget, bool takeApart);
} // namespace

bool MergeRecurse(BaseObject* op, HierarchyHelp* hh, Matrix64 const& M, BaseObject* obj, BaseObject* target,
                  std::vector<BaseTag*> inheritedTags, Int32 editorMode, Int32 renderMode, vd::GeometryBudget* budget,
                  bool takeApart) {
    if (!obj || !target)
        return false;
    // A hierarchical tag of the object overrides the inherited tags of its type.
    for (BaseTag* tag = obj->GetFirstTag(); tag; tag = tag->GetNext())
        if (overrides(tag))
            std::erase_if(inheritedTags, [tag](BaseTag* t) { return t->GetType() == tag->GetType(); });
    editorMode = inForce(obj->GetEditorMode(), editorMode);
    renderMode = inForce(obj->GetRenderMode(), renderMode);

    // A hidden polygon object is left out: nothing of it can show, and what is merged is held and
    // counted at every level above. What below it shows by its own visibility is still taken.
    if (obj->GetType() == Opolygon && !hiddenIn(editorMode, renderMode)) {
        auto* poly = static_cast<PolygonObject*>(obj);
        auto fits = [&](BaseObject* k) {
            return k->GetType() == Opolygon && AreTagsIdentical(obj, k, inheritedTags) &&
                   k->GetEditorMode() == editorMode && k->GetRenderMode() == renderMode;
        };
        BaseObject* into = fits(target) ? target : nullptr;
        for (BaseObject* k = target->GetDown(); k && !into; k = k->GetNext())
            if (fits(k))
                into = k;
        if (budget && (!budget->take(poly->GetPolygonCount(), poly->GetPointCount(), into ? 0 : 1) ||
                       !budget->takeSteps(poly->GetPolygonCount() / kPolygonsAMergeStep)))
            return false;
        if (into) {
            Merge(poly, static_cast<PolygonObject*>(into), M);
        } else {
            // Its inherited tags are read before a taken object's own tags change.
            std::vector<BaseTag*> below = inheritedTags;
            for (BaseTag* tag = obj->GetFirstTag(); tag; tag = tag->GetNext())
                if (overrides(tag))
                    below.push_back(tag);
            BaseObject* rest = nullptr;
            if (!insertAlone(M, poly, target, inheritedTags, editorMode, renderMode, takeApart, rest)) {
                BaseObject::Free(rest);
                return false;
            }
            if (rest) {
                bool const ok = mergeChildren(op, hh, M, rest, target, below, editorMode, renderMode, budget, true);
                BaseObject::Free(rest);
                return ok;
            }
            return mergeChildren(op, hh, M, obj, target, below, editorMode, renderMode, budget, takeApart);
        }
    }

    for (BaseTag* tag = obj->GetFirstTag(); tag; tag = tag->GetNext())
        if (overrides(tag))
            inheritedTags.push_back(tag);
    return mergeChildren(op, hh, M, obj, target, inheritedTags, editorMode, renderMode, budget, takeApart);
}

namespace {

/// Merges obj's children (each placed by M and its own matrix) as `MergeRecurse` does, then tells
/// target and its children they changed.
bool mergeChildren(BaseObject* op, HierarchyHelp* hh, Matrix64 const& M, BaseObject* obj, BaseObject* target,
                   std::vector<BaseTag*> const& inheritedTags, Int32 editorMode, Int32 renderMode,
                   vd::GeometryBudget* budget, bool takeApart) {
    // The next child is found first: a child taken apart leaves the list.
    for (BaseObject* c = obj->GetDown(); c;) {
        BaseObject* const next = c->GetNext();
        if (!MergeRecurse(op, hh, M * c->GetMl(), c, target, inheritedTags, editorMode, renderMode, budget,
                          takeApart) &&
            budget && budget->exceeded())
            return false;
        c = next;
    }

    target->Message(MSG_UPDATE);
    for (BaseObject* k = target->GetDown(); k; k = k->GetNext())
        k->Message(MSG_UPDATE);
    return true;
}

} // namespace

bool AreTagsIdentical(BaseObject* a, BaseObject* b, std::vector<BaseTag*> const& inheritedTags) {
    if (!a || !b)
        return false;
    std::size_t matched = 0;
    BaseTag* ta = skipDataTags(a->GetFirstTag());
    BaseTag* tb = skipDataTags(b->GetFirstTag());
    while (ta && tb) {
        if (ta->GetType() == tb->GetType()) {
            if (!sameTag(ta, tb))
                return false;
            ta = skipDataTags(ta->GetNext());
        } else {
            bool inherited = false;
            for (BaseTag* t : inheritedTags)
                inherited = inherited || sameTag(t, tb);
            if (!inherited)
                return false;
            ++matched;
        }
        tb = skipDataTags(tb->GetNext());
    }
    return matched == inheritedTags.size() && !ta && !tb;
}

bool Merge(PolygonObject* src, PolygonObject* dst, Matrix64 const& M) {
    if (!src || !dst)
        return false;
    Int32 const p0 = dst->GetPointCount(), q0 = dst->GetPolygonCount();
    Int32 const sp = src->GetPointCount(), sq = src->GetPolygonCount();
    if (!dst->ResizeObject(p0 + sp, q0 + sq))
        return false;
    Vector64 const* from = src->GetPointR();
    Vector64* to = dst->GetPointW();
    for (Int32 i = 0; i < sp; ++i)
        to[p0 + i] = M * from[i];

    auto* srcUvw = static_cast<UVWTag*>(src->GetTag(Tuvw));
    auto* dstUvw = static_cast<UVWTag*>(dst->GetTag(Tuvw));
    if (srcUvw && !dstUvw) {
        dstUvw = static_cast<UVWTag*>(VariableTag::Alloc(Tuvw, q0 + sq));
        if (dstUvw)
            dst->InsertTag(dstUvw);
    }
    CPolygon const* polys = src->GetPolygonR();
    CPolygon* out = dst->GetPolygonW();
    for (Int32 i = 0; i < sq; ++i) {
        CPolygon const& p = polys[i];
        out[q0 + i] = CPolygon(p.a + p0, p.b + p0, p.c + p0, p.d + p0);
        if (srcUvw && dstUvw)
            dstUvw->SetSlow(q0 + i, srcUvw->GetSlow(i));
    }

    for (Int32 k = 0; BaseTag* t = src->GetTag(Tpolygonselection, k); ++k) {
        SelectionTag* mine = selectionNamed(dst, t->GetName());
        if (!mine) {
            mine = SelectionTag::Alloc(Tpolygonselection);
            if (!mine)
                break;
            dst->InsertTag(mine);
            mine->SetName(t->GetName());
            mine->GetBaseSelect()->DeselectAll();
        }
        BaseSelect const* theirs = static_cast<SelectionTag*>(t)->GetBaseSelect();
        for (Int32 i = 0; i < sq; ++i) {
            if (theirs->IsSelected(i))
                mine->GetBaseSelect()->Select(q0 + i);
            else
                mine->GetBaseSelect()->Deselect(q0 + i);
        }
    }
    dst->Message(MSG_UPDATE);
    return true;
}

void MakeDirty(BaseObject* obj) {
    if (!obj)
        return;
    obj->SetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX);
    obj->Message(MSG_UPDATE);
    for (BaseObject* c = obj->GetDown(); c; c = c->GetNext()) {
        Int32 const type = c->GetType();
        bool const passesOn = type == PluginId::CurvatureSpline || type == PluginId::TropismObject ||
                              type == PluginId::DeviationObject;
        if (passesOn && !c->GetTag(PluginId::DataTag))
            MakeDirty(c);
    }
}

BaseObject* GetCurrentStateSafe(BaseObject* obj, BaseDocument* doc, Int32 copyFlags) {
    if (!obj)
        return nullptr;
    BaseObject* clone = obj->GetClone(copyFlags, nullptr);
    if (!clone)
        return nullptr;
    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = clone;
    BaseObject* state = nullptr;
    bool ok = false;
    try {
        ok = SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd);
    } catch (...) {
        // The copy goes with the failure on its way up.
        BaseObject::Free(clone);
        throw;
    }
    for (std::size_t k = 0; k < cd.result.size(); ++k) {
        if (ok && k == 0)
            state = cd.result[k];
        else
            BaseObject::Free(cd.result[k]);
    }
    BaseObject::Free(clone);
    return state;
}
