#include "VerdoObjectData.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Axes.h"
#include "C4dLine.h"
#include "C4dObject.h"
#include "C4dParameterSet.h"
#include "C4dPolygonMesh.h"
#include "ChildrenAlongLinks.h"
#include "GeometryBudget.h"
#include "Guard.h"
#include "Main.h"
#include "PluginIds.h"
#include "StdString.h"
#include "UpdateFeedback.h"
#include "vd/PolygonStream.h"

namespace {

constexpr Int32 kMultiply = 1115;
constexpr Int32 kLinked = 1120;
constexpr Int32 kTarget = 7002;

/// Whether following `link` from op would evaluate op, or a generator whose evaluation holds op's,
/// again from inside its own evaluation: `link` is op, one of its parents, a generator whose cache
/// holds op (or one of theirs), or an object under way (a generator evaluating further out, of
/// which op may be a floating copy).
bool leadsBack(BaseObject const* op, BaseObject const* link) {
    for (BaseObject const* at = op; at; at = at->GetUp() ? at->GetUp() : at->GetCacheParent())
        if (at == link)
            return true;
    return UnderWay::contains(link);
}

/// The editor and render visibility of op and of every object below it, in tree order.
std::vector<Int32> visibilityBelow(BaseObject const* op) {
    std::vector<Int32> modes;
    std::vector<BaseObject const*> pending{op};
    while (!pending.empty()) {
        BaseObject const* o = pending.back();
        pending.pop_back();
        modes.push_back(o->GetEditorMode());
        modes.push_back(o->GetRenderMode());
        for (BaseObject const* c = o->GetDown(); c; c = c->GetNext())
            pending.push_back(c);
    }
    return modes;
}

/// Frees an object the rebuild has not handed over.
struct FreeObject {
    void operator()(BaseObject* op) const { BaseObject::Free(op); }
};

void removePhongTags(BaseObject* op) {
    while (BaseTag* t = op->GetTag(Tphong))
        BaseTag::Free(t);
}

/// What one call keeps per child, by position in the child list.
struct Children {
    std::vector<BaseObject*> objects;
    /// The child's clone or the host's line object; null at first.
    std::vector<BaseObject*> clones;
    /// Whether the clone is ours to free (a line object stays the host's).
    std::vector<bool> owned;
    /// The matrix the host reports with a line object.
    std::vector<Matrix64> lineMatrices;
    std::vector<vd::LinkTypeFlag> flags;

    explicit Children(BaseObject* op) {
        for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
            objects.push_back(c);
        clones.assign(objects.size(), nullptr);
        owned.assign(objects.size(), false);
        lineMatrices.assign(objects.size(), Matrix64());
    }
    Children(Children const&) = delete;
    Children& operator=(Children const&) = delete;
    /// Frees the clones that no placement took over.
    ~Children() {
        for (std::size_t i = 0; i < clones.size(); ++i)
            drop(i);
    }

    /// The child's link type; a component that answered too few types leaves the rest at 16.
    int type(std::size_t i) const { return i < flags.size() ? flags[i] : vd::LinkOther; }
    bool isSpline(std::size_t i) const { return objects[i]->GetInfo() & OBJECT_ISSPLINE; }
    void drop(std::size_t i) {
        if (owned[i])
            BaseObject::Free(clones[i]);
        clones[i] = nullptr;
        owned[i] = false;
    }
    /// Hands the clone to a placement, which frees or keeps it.
    BaseObject* take(std::size_t i) {
        BaseObject* c = clones[i];
        clones[i] = nullptr;
        owned[i] = false;
        return c;
    }
    void line(BaseObject* op, std::size_t i, HierarchyHelp* hh, Bool* dirty) {
        clones[i] = op->GetVirtualLineObject(objects[i], hh, objects[i]->GetMl(), false, false, &lineMatrices[i],
                                             dirty);
        owned[i] = false;
    }
    void hierarchy(BaseObject* op, std::size_t i, HierarchyHelp* hh) {
        drop(i);
        clones[i] = op->GetHierarchyClone(hh, objects[i], HIERARCHYCLONEFLAGS_ASPOLY, nullptr, nullptr);
        owned[i] = clones[i] != nullptr;
    }
};

/// The status bar's count for one rebuild: per child of a placed type, the links of every
/// segment of that type (a type shared by two children counts twice).
int statusTotal(Children const& children, std::vector<vd::LinkSegment> const& links, bool makesMesh) {
    int total = 0;
    for (std::size_t i = 0; i < children.objects.size(); ++i) {
        int const t = children.type(i);
        if (t == 0 || t == vd::LinkPath || (t == vd::LinkPrimitive && makesMesh))
            continue;
        for (vd::LinkSegment const& s : links)
            if (s.type == t)
                total += static_cast<int>(s.links.size());
    }
    return total;
}

/// The generated object named like op, without Phong tags, with op's visible tags that are
/// neither variable nor hierarchical.
void dressResult(BaseObject* result, BaseObject* op) {
    result->SetName(op->GetName());
    removePhongTags(result);
    op->CopyTagsTo(result, true, false, false, nullptr);
}

/// The depth of the status report, restored on every way out.
class StatusScope {
public:
    StatusScope(String const& name, int total) {
        if (updateFeedback)
            updateFeedback->startObject(name, total);
    }
    ~StatusScope() {
        if (updateFeedback)
            updateFeedback->finishObject();
    }
    StatusScope(StatusScope const&) = delete;
    StatusScope& operator=(StatusScope const&) = delete;
};

} // namespace

Bool VerdoObjectData::Init(GeListNode* node) {
    auto* op = static_cast<BaseObject*>(node);
    op->GetDataInstance()->SetBool(kMultiply, false);
    C4dParameterSet params;
    params.InitObject(op, nullptr);
    init(params, 100.0);
    return true;
}

BaseObject* VerdoObjectData::GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) {
    return guarded("rebuild", static_cast<BaseObject*>(nullptr), [&] { return rebuild(op, hh); });
}

BaseObject* VerdoObjectData::rebuild(BaseObject* op, HierarchyHelp* hh) {
    UnderWay const evaluating(op);
    BaseDocument* doc = hh->GetDocument();
    Children children(op);
    std::size_t const n = children.objects.size();
    C4dParameterSet params;
    params.InitObject(op, doc);

    // The linked object rebuilds the generator when it changes. A link to the generator itself or
    // to one above it counts as no link: a ray cast at it would evaluate the generator again.
    bool linkChanged = false;
    auto* linked = dynamic_cast<BaseObject*>(op->GetDataInstance()->GetLink(kLinked, doc));
    if (linked && !leadsBack(op, linked)) {
        params.node1120 = new C4dObject(linked, doc);
        int const d = static_cast<int>(linked->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX));
        if (d != linkDirty) {
            linkDirty = d;
            linkChanged = true;
        }
    }
    getLinkBehaviour(params, children.flags, static_cast<unsigned int>(n));

    Bool dirty = op->CheckCache(hh) || op->IsDirty(DIRTYFLAGS_DATA);
    if (std::vector<Int32> shown = visibilityBelow(op); shown != visibility) {
        visibility = std::move(shown);
        dirty = true;
    }
    if (!dirty) {
        op->NewDependenceList();
        for (std::size_t i = 0; i < n; ++i) {
            if (!children.isSpline(i)) {
                // Only the dirty report is wanted; the clone goes at once.
                BaseObject* report =
                    op->GetHierarchyClone(hh, children.objects[i], HIERARCHYCLONEFLAGS_ASPOLY, &dirty, nullptr);
                BaseObject::Free(report);
            } else {
                children.line(op, i, hh, &dirty);
                if (children.clones[i])
                    op->AddDependence(hh, children.clones[i]);
            }
        }
        if (!dirty && op->CompareDependenceList() && !linkChanged) {
            op->TouchDependenceList();
            return op->GetCache();
        }
    }

    // Clones of the children, and the line objects of the splines that the component reads.
    op->NewDependenceList();
    for (std::size_t i = 0; i < n; ++i) {
        int const t = children.type(i);
        if (!children.isSpline(i) || (t != vd::LinkPrimitive && t != vd::LinkPath)) {
            children.hierarchy(op, i, hh);
        } else {
            if (!children.clones[i])
                children.line(op, i, hh, nullptr);
            if (children.clones[i])
                op->AddDependence(hh, children.clones[i]);
        }
    }
    op->TouchDependenceList();

    int mask = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int const t = children.type(i);
        BaseObject* clone = children.clones[i];
        bool const line = clone && !children.owned[i] && clone->GetType() == Oline;
        if (t == vd::LinkPath || t == vd::LinkPrimitive) {
            vd::BaseNode*& node = t == vd::LinkPath ? params.node1007 : params.node1006;
            Matrix64 m = children.lineMatrices[i];
            // The branch sweeps its cross-section lying in the path's normal plane.
            if (t == vd::LinkPrimitive && op->GetType() == PluginId::BranchObject)
                m = sectionTurn() * m;
            delete node;
            node = line ? new C4dObject(static_cast<LineObject*>(clone), m) : nullptr;
        }
        mask |= t;
    }
    bool const mesh = makesMesh(params);

    std::vector<vd::LinkSegment> links;
    int served = 0;
    vd::GeometryBudget budget = newBudget();
    RebuildScope const counted(budget);
    std::string const name = StdString(op->GetName(), STRINGENCODING_8BIT);
    // The lines of the spline children (a path, a cross-section, a curvature spline's steps) are
    // work of this rebuild, a step a point, whether or not anything is swept along them.
    for (std::size_t i = 0; i < n; ++i) {
        BaseObject const* clone = children.clones[i];
        if (clone && !children.owned[i] && clone->GetType() == Oline)
            budget.takeSteps(static_cast<LineObject const*>(clone)->GetPointCount());
    }
    C4dPolygonMesh polygons;
    if (!budget.exceeded()) {
        vd::OPolygonStream stream(polygons, true);
        stream.setBudget(&budget);
        served = evaluate(params, stream, mask, links, hh->GetLOD());
        stream.flush();
    }
    if (budget.exceeded()) {
        reportBudget(budget, name);
        return nullptr;
    }
    // The stream leaves the spare room of the arrays; trimming it is the mesh's own step.
    polygons.finish();
    // Owned until it is the answer: a placement that throws or crosses the budget frees it.
    std::unique_ptr<BaseObject, FreeObject> result(polygons.ReleasePolygons());
    if (result)
        dressResult(result.get(), op);

    bool const multiply = op->GetDataInstance()->GetBool(kMultiply, true);
    BaseThread* thread = hh->GetThread();
    {
        StatusScope status(op->GetName(), statusTotal(children, links, mesh));
        bool stopped = false;
        for (std::size_t i = 0; i < n; ++i) {
            int const t = children.type(i);
            if (t == vd::LinkPath || (t == vd::LinkPrimitive && mesh))
                continue;
            if (t == 0 || !children.clones[i] || !(served & t) || stopped) {
                children.drop(i);
                continue;
            }
            if (!result) {
                result.reset(BaseObject::Alloc(Onull));
                if (!result)
                    return nullptr;
                dressResult(result.get(), op);
            }
            BaseObject* clone = children.take(i);
            Matrix64 const childMl = clone->GetMl();
            if (!multiply)
                MergeObjectsAlongLinks(op, hh, result.get(), links, t, clone, childMl, op->GetMg(), thread, 1.0,
                                       &stopped, &budget);
            else
                MultiplyObjectsAlongLinks(op, hh, links, t, clone, childMl, result.get(), thread, 1.0, &stopped,
                                          &budget);
        }
    }
    if (budget.exceeded()) {
        reportBudget(budget, name);
        return nullptr;
    }

    if (result && result->GetType() == Onull && result->GetDown() && !result->GetDown()->GetNext()) {
        BaseObject* only = result->GetDown();
        only->Remove();
        result.reset(only);
    }
    if (result)
        result->Message(MSG_UPDATE);
    return result.release();
}

Bool VerdoObjectData::ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, Matrix64 const& op_mg,
                                   Matrix64 const&, Float lod, Int32, BaseThread* thread) {
    return guarded("deformation", Bool(false), [&]() -> Bool {
        if (!op || op->GetType() != Oline || static_cast<LineObject*>(op)->GetPointCount() == 0)
            return true;
        C4dLine line(static_cast<LineObject*>(op), Matrix64(), 0);
        mt::BaseMatrix<double> const m = C4dToVerdo(op_mg);
        C4dParameterSet params;
        params.InitObject(mod, doc);
        if (auto* target = dynamic_cast<BaseObject*>(mod->GetDataInstance()->GetLink(kTarget, doc))) {
            SplineObject* spline = target->GetRealSpline();
            if (LineObject* targetLine = spline ? spline->GetLineObject(doc, lod, thread) : nullptr) {
                // The target's line is read in the world, where the deformed points are compared
                // with it, and the node stands at the target's world position: moving the target
                // moves where it pulls. The node is not turned with the target, since the tangents
                // of a line read in the world are turned already.
                Matrix64 const world = target->GetMg();
                auto* node = new C4dObject(targetLine, world);
                node->line.owned = 1; // the line was made for this node and goes with it
                node->placement.off = world.off;
                params.node7002 = node;
            } else {
                params.node7002 = new C4dObject(target, doc);
            }
        }
        deform(params, line, m);
        return true;
    });
}

SplineObject* VerdoObjectData::GetContour(BaseObject*, BaseDocument*, Float, BaseThread*) {
    return nullptr;
}

Bool VerdoObjectData::GetDDescription(GeListNode* node, Description* description, Int32& flags) {
    return ObjectData::GetDDescription(node, description, flags);
}

Bool VerdoObjectData::GetDParameter(GeListNode* node, DescID const& id, GeData& t_data, Int32& flags) {
    return ObjectData::GetDParameter(node, id, t_data, flags);
}

Bool VerdoObjectData::SetDParameter(GeListNode* node, DescID const& id, GeData const& t_data, Int32& flags) {
    return ObjectData::SetDParameter(node, id, t_data, flags);
}

Bool VerdoObjectData::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                                   BaseContainer const* itemdesc) {
    return ObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
}
