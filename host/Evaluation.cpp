#include "Evaluation.h"

#include <atomic>
#include <vector>

#include "HostState.h"
#include "PointObject.h"
#include "PrimitiveGeometry.h"
#include "Primitives.h"
#include "SplineForm.h"

Bool BaseThread::TestBreak() {
    host::State& st = host::state();
    // Evaluation threads test at once; the count is the session's.
    Int32 const tests = std::atomic_ref<Int32>(st.breakTests).fetch_add(1) + 1;
    return st.breakAfter >= 0 && tests > st.breakAfter;
}

/// The host's side of generators: running them, their caches, and what they ask of the host
/// about their children.
struct HostEvaluation {
    static ObjectData* generatorData(BaseObject const* op) {
        return op && (op->GetInfo() & OBJECT_GENERATOR) ? static_cast<ObjectData*>(op->GetNodeData()) : nullptr;
    }

    /// The modifiers directly under op, in order.
    static std::vector<BaseObject*> modifiersUnder(BaseObject const* op) {
        std::vector<BaseObject*> out;
        for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
            if ((c->GetInfo() & OBJECT_MODIFIER) && c->GetNodeData())
                out.push_back(c);
        return out;
    }

    /// Lets each modifier say whether it changed (its `CheckDirty`).
    static void checkDirty(std::vector<BaseObject*> const& mods, BaseDocument* doc) {
        for (BaseObject* m : mods)
            static_cast<ObjectData*>(m->GetNodeData())->CheckDirty(m, doc);
    }

    /// Lets each modifier say whether it changed, then answers op's and the modifiers' data and
    /// matrix counts.
    static BaseObject::DependenceList deformKey(BaseObject const* op, std::vector<BaseObject*> const& mods,
                                                BaseDocument* doc) {
        checkDirty(mods, doc);
        BaseObject::DependenceList key;
        key.emplace_back(op->serial_, op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX));
        for (BaseObject const* m : mods)
            key.emplace_back(m->serial_, m->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX));
        return key;
    }

    /// Each modifier in turn works on target, the deformed form of op, with op's and its own
    /// global matrices.
    static void deform(BaseObject const* op, BaseObject* target, std::vector<BaseObject*> const& mods,
                       HierarchyHelp* hh) {
        Matrix64 const opMg = op->GetMg();
        for (BaseObject* m : mods) {
            host::PluginCall const call(m);
            static_cast<ObjectData*>(m->GetNodeData())
                ->ModifyObject(m, docOf(hh), target, opMg, m->GetMg(), lodOf(hh), 0, threadOf(hh));
        }
    }

    static BaseDocument* docOf(HierarchyHelp* hh) { return hh ? hh->GetDocument() : nullptr; }
    static Float lodOf(HierarchyHelp* hh) { return hh ? hh->GetLOD() : 1.0; }
    static BaseThread* threadOf(HierarchyHelp* hh) { return hh ? hh->GetThread() : nullptr; }

    // Free-form deformations

    /// The free-form deformations in force, outermost first: those above an object on the way
    /// down from where the evaluation started.
    using Deformations = std::vector<FfdObject const*>;

    /// op's matrix in the space where the evaluation started: a cache's objects stand where their
    /// generator stands.
    static Matrix64 worldOf(BaseObject const* op) {
        Matrix64 m = op->ml_;
        for (BaseObject const* node = op;;) {
            if (BaseObject const* up = node->GetUp())
                node = up;
            else if (node->cacheParent_)
                node = node->cacheParent_;
            else
                break;
            m = node->ml_ * m;
        }
        return m;
    }

    /// Moves the points of op's deformed form through each deformation in force, the innermost
    /// first (it is closest to what it bends). The points are in op's space.
    static void bend(BaseObject const* op, Vector64* points, Int32 count, Deformations const& ffds) {
        if (ffds.empty() || count <= 0)
            return;
        Matrix64 const opWorld = worldOf(op);
        for (auto it = ffds.rbegin(); it != ffds.rend(); ++it) {
            Matrix64 const toFfd = !worldOf(*it) * opWorld;
            Matrix64 const back = !toFfd;
            for (Int32 i = 0; i < count; ++i) {
                Vector64 p = toFfd * points[i];
                if ((*it)->DeformPoint(p))
                    points[i] = back * p;
            }
        }
    }

    /// The deformations' data and matrix counts, and the matrix counts of the objects from op up
    /// to the outermost of them (their moves move op within the box).
    static void addDeformationKey(BaseObject const* op, Deformations const& ffds, BaseObject::DependenceList& key) {
        if (ffds.empty())
            return;
        for (FfdObject const* f : ffds)
            key.emplace_back(f->serial_, f->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX));
        for (BaseObject const* node = op; node && node != ffds.front();) {
            key.emplace_back(node->serial_, node->GetDirty(DIRTYFLAGS_MATRIX));
            node = node->GetUp() ? node->GetUp() : node->cacheParent_;
        }
    }

    /// The line form of a spline, deformed by the modifiers under it, kept by the spline and
    /// made anew when the spline or one of its modifiers changed (dirty is then set); null for
    /// other objects. A generator reads its spline children so: no deformation above bends them.
    static LineObject* lineForm(BaseObject* op, HierarchyHelp* hh, Bool* dirty) {
        if (!op || !(op->GetInfo() & OBJECT_ISSPLINE))
            return nullptr;
        return lineForm(op, modifiersUnder(op), {}, hh, dirty);
    }

    /// The same for a spline whose modifiers are already known, also bent by the deformations in
    /// force.
    static LineObject* lineForm(BaseObject* op, std::vector<BaseObject*> const& mods, Deformations const& ffds,
                                HierarchyHelp* hh, Bool* dirty) {
        BaseObject::DependenceList key = deformKey(op, mods, docOf(hh));
        addDeformationKey(op, ffds, key);
        if (!op->line_ || op->lineMadeAt_ != key) {
            LineObject* made = nullptr;
            if (op->GetType() == Ospline) {
                made = static_cast<SplineObject*>(op)->GetLineObject(docOf(hh), lodOf(hh), threadOf(hh));
            } else if (SplineObject* spline = host::madeSpline(op, docOf(hh), lodOf(hh), threadOf(hh))) {
                made = spline->GetLineObject(docOf(hh), lodOf(hh), threadOf(hh));
                BaseObject* s = spline;
                BaseObject::Free(s);
            }
            if (made) {
                deform(op, made, mods, hh);
                bend(op, made->GetPointW(), made->GetPointCount(), ffds);
            }
            BaseObject* old = op->line_;
            BaseObject::Free(old);
            op->line_ = made;
            op->lineMadeAt_ = std::move(key);
            if (dirty)
                *dirty = true;
        }
        return op->line_;
    }

    /// The modifiers' and deformations' pass over op: a spline's line form is brought up to date,
    /// a polygon object's deformed copy is made anew.
    static void runModifiers(BaseObject* op, HierarchyHelp* hh, Deformations const& ffds) {
        if (op->GetInfo() & OBJECT_ISSPLINE) {
            std::vector<BaseObject*> const mods = modifiersUnder(op);
            if (!mods.empty() || !ffds.empty())
                lineForm(op, mods, ffds, hh, nullptr);
            return;
        }
        if (op->GetType() != Opolygon)
            return;
        std::vector<BaseObject*> const mods = modifiersUnder(op);
        BaseObject::Free(op->deformed_);
        if (mods.empty() && ffds.empty())
            return;
        checkDirty(mods, docOf(hh));
        op->deformed_ = op->GetClone(COPYFLAGS_NO_HIERARCHY);
        if (!op->deformed_)
            return;
        deform(op, op->deformed_, mods, hh);
        auto* poly = static_cast<PolygonObject*>(op->deformed_);
        bend(op, poly->GetPointW(), poly->GetPointCount(), ffds);
    }

    static BaseObject* deformed(BaseObject const* op) {
        if (!op)
            return nullptr;
        return op->GetInfo() & OBJECT_ISSPLINE ? static_cast<BaseObject*>(op->line_) : op->deformed_;
    }

    // The host's own generators

    /// Objects whose cache the host makes itself: the polygon primitives and the instance.
    static bool hostGenerator(BaseObject const* op) {
        return host::isPolygonPrimitive(op) || op->GetType() == Oinstance;
    }

    static bool isGenerator(BaseObject const* op) { return generatorData(op) || hostGenerator(op); }

    static void noteBuilt(BaseObject* op, HierarchyHelp* hh) {
        op->built_ = true;
        op->builtLod_ = lodOf(hh);
        op->builtData_ = op->dirtyData_;
        op->builtMatrix_ = op->dirtyMatrix_;
    }

    static void giveCache(BaseObject* op, BaseObject* made) {
        if (made == op->cache_)
            return;
        host::setCache(op, made);
        ++op->dirtyCache_;
    }

    // Set when an instance's making met an instance that was being made already (on this
    // thread: documents are evaluated on several at once).
    static inline thread_local bool loopMet = false;

    /// Whether target is op or stands above it (through parents and the generators of caches).
    static bool isSelfOrAbove(BaseObject const* target, BaseObject const* op) {
        for (BaseObject const* node = op; node; node = node->GetUp() ? node->GetUp() : node->cacheParent_)
            if (node == target)
                return true;
        return false;
    }

    /// A primitive's polygons, made anew when its data changed; an instance's copy of the current
    /// state of what it links, made anew when that changed.
    static void runHostGenerator(BaseObject* op, HierarchyHelp* hh) {
        if (op->GetType() != Oinstance) {
            if (!op->built_ || op->builtData_ != op->dirtyData_) {
                giveCache(op, host::primitivePolygons(op));
                noteBuilt(op, hh);
            }
            return;
        }
        if (op->making_) {
            loopMet = true;
            return;
        }
        GeData const* link = op->GetDataInstance()->GetDataPointer(INSTANCEOBJECT_LINK);
        auto* linked = link && link->GetType() == DA_ALIASLINK ? dynamic_cast<BaseObject*>(link->GetLink()) : nullptr;
        if (!linked || isSelfOrAbove(linked, op)) {
            giveCache(op, nullptr);
            noteBuilt(op, hh);
            return;
        }
        bool const outerLoop = loopMet;
        loopMet = false;
        op->making_ = true;
        run(linked, hh, {});
        // Its own data and matrix, not its cache: making the cache moves that count.
        BaseObject::DependenceList now{{op->serial_, op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX)}};
        collect(linked, now);
        if (!op->built_ || now != op->madeFrom_) {
            BaseObject* made = state(linked);
            if (made)
                made->SetMl(Matrix64());
            giveCache(op, made);
            op->madeFrom_ = std::move(now);
            noteBuilt(op, hh);
        }
        op->making_ = false;
        // An instance that leads back to itself stands for nothing.
        if (loopMet) {
            giveCache(op, nullptr);
            op->madeFrom_.clear();
        }
        loopMet = outerLoop || loopMet;
    }

    static void run(BaseObject* op, HierarchyHelp* hh, Deformations const& ffds) {
        runModifiers(op, hh, ffds);
        if (ObjectData* data = generatorData(op)) {
            BaseObject* made = nullptr;
            {
                host::PluginCall const call(op);
                made = data->GetVirtualObjects(op, hh);
            }
            giveCache(op, made);
            noteBuilt(op, hh);
        } else if (hostGenerator(op)) {
            runHostGenerator(op, hh);
        }
        // Generators inside the cache run in their turn.
        if (isGenerator(op) && op->cache_)
            run(op->cache_, hh, ffds);
        if (op->GetInfo() & OBJECT_INPUT)
            return;
        if (op->GetType() != Offd) {
            for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
                run(c, hh, ffds);
            return;
        }
        Deformations inner = ffds;
        inner.push_back(static_cast<FfdObject const*>(op));
        for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
            run(c, hh, inner);
    }

    static void note(BaseObject const* op, BaseObject::DependenceList& out) {
        out.emplace_back(op->serial_, op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX | DIRTYFLAGS_CACHE));
    }

    /// op and every object below it, with their data, matrix and cache counts, each followed by
    /// the objects its container links: a generator in there that is not evaluated on its own
    /// would otherwise change unseen with what it reads through a link.
    static void collect(BaseObject const* op, BaseObject::DependenceList& out) {
        note(op, out);
        BaseContainer const* bc = op->GetDataInstance();
        for (Int32 i = 0; i < bc->GetCount(); ++i) {
            GeData const* v = bc->GetDataPointer(bc->GetIndexId(i));
            if (auto const* linked = v && v->GetType() == DA_ALIASLINK ? dynamic_cast<BaseObject const*>(v->GetLink())
                                                                       : nullptr)
                note(linked, out);
        }
        for (BaseObject const* c = op->GetDown(); c; c = c->GetNext())
            collect(c, out);
    }

    /// A plug-in generator's hierarchical tags (its materials among them) dress all it made, as
    /// they dress its children; the state that stands for it carries them after its own tags. The
    /// host's own generators hand on all their tags, as the polygon object they stand for would
    /// carry them. Where the state has texture tags of its own, the generator's go in front of
    /// them: what it made keeps its own material, as any object does against one from above.
    /// False when a tag cannot be copied.
    static bool takeTags(BaseObject const* op, BaseObject* r) {
        BaseTag* const ownTexture = r->GetTag(Ttexture);
        BaseTag* ownLast = nullptr;
        for (BaseTag* t = r->GetFirstTag(); t; t = t->GetNext())
            ownLast = t;
        bool const copied = hostGenerator(op) ? op->CopyTagsTo(r, NOTOK, NOTOK, NOTOK, nullptr)
                                              : !generatorData(op) || op->CopyTagsTo(r, NOTOK, NOTOK, true, nullptr);
        if (!copied || !ownTexture)
            return copied;
        // Moved one by one as the walk passes them (no list: a failed allocation here would lose
        // the state); each lands before the own ones, behind the walk.
        for (BaseTag* t = ownLast->GetNext(); t;) {
            BaseTag* const next = t->GetNext();
            if (t->GetType() == Ttexture)
                t->InsertBefore(ownTexture);
            t = next;
        }
        return true;
    }

    /// The top that stands for op in its state shows as op's own objects do in the viewport: what
    /// op made, or holds, inherits op's editor and render modes unless it sets its own.
    static void takeVisibility(BaseObject const* op, BaseObject* top) {
        if (top->GetEditorMode() == MODE_UNDEF)
            top->SetEditorMode(op->GetEditorMode());
        if (top->GetRenderMode() == MODE_UNDEF)
            top->SetRenderMode(op->GetRenderMode());
    }

    static BaseObject* state(BaseObject const* op) {
        BaseObject* r = stateWithoutTags(op);
        try {
            if (r && !takeTags(op, r)) {
                BaseObject::Free(r);
                return nullptr;
            }
        } catch (...) {
            // A failed allocation loses nothing made here on its way up.
            BaseObject::Free(r);
            throw;
        }
        return r;
    }

    /// The state of op and its children, before op's tags are added. A polygon object stands as
    /// its deformed form; a free-form deformation as a null, since what it bends carries the
    /// bend already.
    static BaseObject* stateWithoutTags(BaseObject const* op) {
        BaseObject* r = nullptr;
        BaseObject* cs = nullptr;
        try {
            if (op->cache_) {
                r = state(op->cache_);
                if (r) {
                    r->SetMl(op->ml_ * r->ml_);
                    takeVisibility(op, r);
                }
            } else if (!isGenerator(op) && op->GetType() != Offd) {
                r = (op->deformed_ ? op->deformed_ : op)->GetClone(COPYFLAGS_NO_HIERARCHY);
            }
            if (op->GetInfo() & OBJECT_INPUT)
                return r;
            for (BaseObject const* c = op->GetDown(); c; c = c->GetNext()) {
                cs = state(c);
                if (!cs)
                    continue;
                if (!r) {
                    r = BaseObject::Alloc(Onull);
                    if (!r) {
                        BaseObject::Free(cs);
                        return nullptr;
                    }
                    r->SetName(op->GetName());
                    r->SetMl(op->ml_);
                    takeVisibility(op, r);
                }
                cs->InsertUnderLast(r);
                cs = nullptr;
            }
            return r;
        } catch (...) {
            // A failed allocation loses nothing made here on its way up.
            BaseObject::Free(cs);
            BaseObject::Free(r);
            throw;
        }
    }
};

Bool BaseObject::CheckCache(HierarchyHelp* hh) const {
    return !built_ || !hh || builtLod_ != hh->GetLOD();
}

BaseObject* BaseObject::GetHierarchyClone(HierarchyHelp* hh, BaseObject* op, Int32, Bool* dirty, AliasTrans* trans) {
    if (!op)
        return nullptr;
    // A child taken in shows only through the copies made of it, each evaluated where it lands:
    // evaluating the child itself as well would double the work at every level of nesting.
    if (!(GetInfo() & OBJECT_INPUT))
        HostEvaluation::run(op, hh, {});
    DependenceList now;
    HostEvaluation::collect(op, now);
    DependenceList& before = seen_[op->serial_];
    if (dirty && before != now)
        *dirty = true;
    before = std::move(now);
    return op->GetClone(COPYFLAGS_0, trans);
}

LineObject* BaseObject::GetVirtualLineObject(BaseObject* op, HierarchyHelp* hh, Matrix64 const& mloc, Bool, Bool,
                                             Matrix64* mres, Bool* dirty) {
    LineObject* line = HostEvaluation::lineForm(op, hh, dirty);
    if (line && mres)
        *mres = mloc;
    return line;
}

namespace host {

void evaluateObject(BaseObject* op, HierarchyHelp* hh) {
    if (op)
        HostEvaluation::run(op, hh, {});
}

BaseObject* deformedForm(BaseObject const* op) {
    return HostEvaluation::deformed(op);
}

BaseObject* currentState(BaseObject* op, HierarchyHelp* hh) {
    if (!op)
        return nullptr;
    HostEvaluation::run(op, hh, {});
    return HostEvaluation::state(op);
}

} // namespace host
