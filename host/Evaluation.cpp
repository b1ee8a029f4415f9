#include "Evaluation.h"

#include <vector>

#include "HostState.h"
#include "PointObject.h"
#include "SplineForm.h"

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
        for (BaseObject* m : mods)
            static_cast<ObjectData*>(m->GetNodeData())
                ->ModifyObject(m, docOf(hh), target, opMg, m->GetMg(), lodOf(hh), 0, threadOf(hh));
    }

    static BaseDocument* docOf(HierarchyHelp* hh) { return hh ? hh->GetDocument() : nullptr; }
    static Float lodOf(HierarchyHelp* hh) { return hh ? hh->GetLOD() : 1.0; }
    static BaseThread* threadOf(HierarchyHelp* hh) { return hh ? hh->GetThread() : nullptr; }

    /// The line form of a spline, deformed by the modifiers under it, kept by the spline and
    /// made anew when the spline or one of its modifiers changed (dirty is then set); null for
    /// other objects.
    static LineObject* lineForm(BaseObject* op, HierarchyHelp* hh, Bool* dirty) {
        if (!op || !(op->GetInfo() & OBJECT_ISSPLINE))
            return nullptr;
        return lineForm(op, modifiersUnder(op), hh, dirty);
    }

    /// The same for a spline whose modifiers are already known.
    static LineObject* lineForm(BaseObject* op, std::vector<BaseObject*> const& mods, HierarchyHelp* hh,
                                Bool* dirty) {
        BaseObject::DependenceList key = deformKey(op, mods, docOf(hh));
        if (!op->line_ || op->lineMadeAt_ != key) {
            LineObject* made = nullptr;
            if (op->GetType() == Ospline) {
                made = static_cast<SplineObject*>(op)->GetLineObject(docOf(hh), lodOf(hh), threadOf(hh));
            } else if (SplineObject* spline = host::madeSpline(op, docOf(hh), lodOf(hh), threadOf(hh))) {
                made = spline->GetLineObject(docOf(hh), lodOf(hh), threadOf(hh));
                BaseObject* s = spline;
                BaseObject::Free(s);
            }
            if (made)
                deform(op, made, mods, hh);
            BaseObject* old = op->line_;
            BaseObject::Free(old);
            op->line_ = made;
            op->lineMadeAt_ = std::move(key);
            if (dirty)
                *dirty = true;
        }
        return op->line_;
    }

    /// The modifiers' pass over op: a spline's line form is brought up to date, a polygon
    /// object's deformed copy is made anew.
    static void runModifiers(BaseObject* op, HierarchyHelp* hh) {
        if (op->GetInfo() & OBJECT_ISSPLINE) {
            std::vector<BaseObject*> const mods = modifiersUnder(op);
            if (!mods.empty())
                lineForm(op, mods, hh, nullptr);
            return;
        }
        if (op->GetType() != Opolygon)
            return;
        std::vector<BaseObject*> const mods = modifiersUnder(op);
        BaseObject::Free(op->deformed_);
        if (mods.empty())
            return;
        checkDirty(mods, docOf(hh));
        op->deformed_ = op->GetClone(COPYFLAGS_NO_HIERARCHY);
        if (op->deformed_)
            deform(op, op->deformed_, mods, hh);
    }

    static BaseObject* deformed(BaseObject const* op) {
        if (!op)
            return nullptr;
        return op->GetInfo() & OBJECT_ISSPLINE ? static_cast<BaseObject*>(op->line_) : op->deformed_;
    }

    static void run(BaseObject* op, HierarchyHelp* hh) {
        runModifiers(op, hh);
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

    /// A generator's hierarchical tags (its materials among them) dress all it made, as they
    /// dress its children; the state that stands for it carries them after its own tags. False
    /// when a tag cannot be copied.
    static bool takeHierarchicalTags(BaseObject const* op, BaseObject* r) {
        return !generatorData(op) || op->CopyTagsTo(r, NOTOK, NOTOK, true, nullptr);
    }

    static BaseObject* state(BaseObject const* op) {
        BaseObject* r = stateWithoutTags(op);
        if (r && !takeHierarchicalTags(op, r)) {
            BaseObject::Free(r);
            return nullptr;
        }
        return r;
    }

    /// The state of op and its children, before op's hierarchical tags are added.
    static BaseObject* stateWithoutTags(BaseObject const* op) {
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
    // A child taken in shows only through the copies made of it, each evaluated where it lands:
    // evaluating the child itself as well would double the work at every level of nesting.
    if (!(GetInfo() & OBJECT_INPUT))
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
    LineObject* line = HostEvaluation::lineForm(op, hh, dirty);
    if (line && mres)
        *mres = mloc;
    return line;
}

namespace host {

void evaluateObject(BaseObject* op, HierarchyHelp* hh) {
    if (op)
        HostEvaluation::run(op, hh);
}

BaseObject* deformedForm(BaseObject const* op) {
    return HostEvaluation::deformed(op);
}

BaseObject* currentState(BaseObject* op, HierarchyHelp* hh) {
    if (!op)
        return nullptr;
    HostEvaluation::run(op, hh);
    return HostEvaluation::state(op);
}

} // namespace host
