#include "Evaluation.h"

#include "HostState.h"
#include "PointObject.h"

Bool BaseThread::TestBreak() {
    host::State& st = host::state();
    ++st.breakTests;
    return st.breakAfter >= 0 && st.breakTests > st.breakAfter;
}

/// The host's side of generators: running them, their caches, and what they ask of the host
/// about their children.
struct HostEvaluation {
    static ObjectData* generatorData(BaseObject const* op) {
        return op && (op->GetInfo() & OBJECT_GENERATOR) ? static_cast<ObjectData*>(op->GetNodeData()) : nullptr;
    }

    static void run(BaseObject* op, HierarchyHelp* hh) {
        if (ObjectData* data = generatorData(op)) {
            BaseObject* made = data->GetVirtualObjects(op, hh);
            if (made != op->cache_) {
                host::setCache(op, made);
                ++op->dirtyCache_;
            }
            op->built_ = true;
            op->builtLod_ = hh->GetLOD();
            op->builtData_ = op->dirtyData_;
            op->builtMatrix_ = op->dirtyMatrix_;
            // Generators inside the new cache run in their turn.
            if (op->cache_)
                run(op->cache_, hh);
        }
        if (!(op->GetInfo() & OBJECT_INPUT))
            for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
                run(c, hh);
    }

    /// op and every object below it, with their data, matrix and cache counts.
    static void collect(BaseObject const* op, BaseObject::DependenceList& out) {
        out.emplace_back(op->serial_, op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX | DIRTYFLAGS_CACHE));
        for (BaseObject const* c = op->GetDown(); c; c = c->GetNext())
            collect(c, out);
    }

    static BaseObject* state(BaseObject const* op) {
        BaseObject* r = nullptr;
        if (op->cache_) {
            r = state(op->cache_);
            if (r)
                r->SetMl(op->ml_ * r->ml_);
        } else if (!generatorData(op)) {
            r = op->GetClone(COPYFLAGS_NO_HIERARCHY);
        }
        if (op->GetInfo() & OBJECT_INPUT)
            return r;
        for (BaseObject const* c = op->GetDown(); c; c = c->GetNext()) {
            BaseObject* cs = state(c);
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
            }
            cs->InsertUnderLast(r);
        }
        return r;
    }
};

Bool BaseObject::CheckCache(HierarchyHelp* hh) const {
    return !built_ || !hh || builtLod_ != hh->GetLOD();
}

BaseObject* BaseObject::GetHierarchyClone(HierarchyHelp* hh, BaseObject* op, Int32, Bool* dirty, AliasTrans* trans) {
    if (!op)
        return nullptr;
    HostEvaluation::run(op, hh);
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
    if (!op || !(op->GetInfo() & OBJECT_ISSPLINE))
        return nullptr;
    UInt32 const key = op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX);
    if (!op->line_ || op->lineMadeAt_ != key) {
        BaseDocument* doc = hh ? hh->GetDocument() : nullptr;
        Float const lod = hh ? hh->GetLOD() : 1.0;
        BaseThread* thread = hh ? hh->GetThread() : nullptr;
        LineObject* made = nullptr;
        if (op->GetType() == Ospline) {
            made = static_cast<SplineObject*>(op)->GetLineObject(doc, lod, thread);
        } else if (ObjectData* data = static_cast<ObjectData*>(op->GetNodeData())) {
            SplineObject* contour = data->GetContour(op, doc, lod, thread);
            if (contour) {
                made = contour->GetLineObject(doc, lod, thread);
                BaseObject* c = contour;
                BaseObject::Free(c);
            }
        }
        destroy(op->line_);
        op->line_ = made;
        op->lineMadeAt_ = key;
        if (dirty)
            *dirty = true;
    }
    if (mres)
        *mres = mloc;
    return op->line_;
}

namespace host {

void evaluateObject(BaseObject* op, HierarchyHelp* hh) {
    if (op)
        HostEvaluation::run(op, hh);
}

BaseObject* currentState(BaseObject* op, HierarchyHelp* hh) {
    if (!op)
        return nullptr;
    HostEvaluation::run(op, hh);
    return HostEvaluation::state(op);
}

} // namespace host
