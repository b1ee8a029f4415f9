#include "BaseObject.h"

#include <atomic>
#include <cstddef>
#include <vector>

#include "Hair.h"
#include "HostState.h"
#include "PointObject.h"
#include "Primitives.h"
#include "SplineForm.h"
#include "VariableTag.h"

namespace {

/// The info flags of the host's own object types that the stand-in makes.
bool builtinObject(Int32 type, Int32& info) {
    switch (type) {
    case Onull:
    case Osweep:
        info = 0;
        return true;
    // The host makes their caches itself (rules 150, 151).
    case Osphere:
    case Ocube:
    case Ocone:
    case Odisc:
    case Ocylinder:
    case Osinglepoly:
    case Oinstance:
        info = OBJECT_GENERATOR;
        return true;
    case Onside:
    case Ocircle:
    case Oarc:
        info = OBJECT_ISSPLINE;
        return true;
    default:
        return false;
    }
}

// Objects are made on every thread that evaluates a document.
std::atomic<UInt32> nextSerial = 0;

/// The info flags of the host's own tag types.
Int32 hostTagInfo(Int32 type) {
    switch (type) {
    case Tphong:
    case Tdisplay:
        return TAG_VISIBLE;
    case Ttexture:
        return TAG_VISIBLE | TAG_HIERARCHICAL;
    default:
        return 0;
    }
}

} // namespace

BaseObject::BaseObject(Int32 type, Int32 info) : BaseList2D(Kind::Object, type, info), serial_(++nextSerial) {
    tags_.owner = this;
}

BaseObject* BaseObject::Alloc(Int32 type) {
    if (host::allocationFails())
        return nullptr;
    Int32 info = 0;
    if (type == Opolygon)
        return PolygonObject::Alloc(0, 0);
    if (type == Ohair)
        return HairObject::Alloc();
    if (type == Offd)
        return new FfdObject();
    if (builtinObject(type, info))
        return new BaseObject(type, info);
    NodeData* data = host::newPluginData(type, host::RegistrationKind::Object, info);
    return data ? adopt(new BaseObject(type, info), data) : nullptr;
}

void BaseObject::Free(BaseObject*& op) {
    destroy(op);
    op = nullptr;
}

void BaseObject::takeOwned(std::vector<GeListNode*>& out) {
    takeList(tags_, out);
    auto const give = [&out](auto*& owned) {
        if (owned)
            out.push_back(owned);
        owned = nullptr;
    };
    give(cache_);
    give(line_);
    give(realSpline_);
    give(deformed_);
}

void BaseObject::SetPhong(Bool on, Bool angleLimit, Float angle) {
    if (!on) {
        while (BaseTag* t = GetTag(Tphong))
            BaseTag::Free(t);
        return;
    }
    BaseTag* t = GetTag(Tphong);
    if (!t) {
        t = BaseTag::Alloc(Tphong);
        if (!t)
            return;
        InsertTag(t);
    }
    t->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, angleLimit);
    t->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, angle);
}

BaseObject* BaseObject::GetCacheParent() const {
    // Objects below a cache's top belong to the same cache.
    BaseObject const* top = this;
    while (BaseObject const* up = top->GetUp())
        top = up;
    return top->cacheParent_;
}

BaseObject* BaseObject::cloneOwn() const {
    if (!GetNodeData())
        return new BaseObject(GetType(), GetInfo());
    // A plug-in object's copy gets fresh data from the registered allocator; its Init does not
    // run, as the container is copied over it.
    Int32 info = 0;
    NodeData* data = host::newPluginData(GetType(), host::RegistrationKind::Object, info);
    if (!data)
        return nullptr;
    auto* c = new BaseObject(GetType(), info);
    c->attachCopiedData(data);
    return c;
}

BaseObject* BaseObject::cloneAlone() const {
    BaseObject* c = host::allocationFails() ? nullptr : cloneOwn();
    if (!c)
        return nullptr;
    return filled(c, [this](BaseObject& made) {
        made.copyNameAndDataOf(*this);
        made.ml_ = ml_;
        made.editorMode_ = editorMode_;
        made.renderMode_ = renderMode_;
        made.dirtyData_ = dirtyData_;
        made.dirtyMatrix_ = dirtyMatrix_;
    });
}

BaseObject* BaseObject::GetClone(Int32 flags, AliasTrans* trans) const {
    // An object alone (no children to copy, no cache) is the copy and its tags, in the order the
    // general walk below would make them.
    if (!cache_ && ((flags & COPYFLAGS_NO_HIERARCHY) || !GetDown())) {
        BaseObject* c = cloneAlone();
        if (c && !CopyTagsTo(c, NOTOK, NOTOK, NOTOK, trans))
            BaseObject::Free(c);
        return c;
    }
    // Depth-first with a list of its own: a hierarchy, and the caches inside its caches, can be as
    // deep as a file makes them. The steps come in the order of a call per object: the object,
    // its cache whole, its tags, then each child whole; every copy hangs in the answer as soon as
    // it is made, so that a step that fails frees everything with the answer.
    struct Step {
        BaseObject const* source;
        BaseObject* copy;      ///< whose tags to copy; null for an object to copy
        BaseObject* parent;    ///< the copy to hang the object's copy under
        BaseObject* generator; ///< the copy whose cache the object's copy becomes
        Int32 flags;
    };
    BaseObject* answer = nullptr;
    bool whole = true;
    std::vector<Step> steps{{this, nullptr, nullptr, nullptr, flags}};
    while (whole && !steps.empty()) {
        Step const t = steps.back();
        steps.pop_back();
        if (t.copy) {
            whole = t.source->CopyTagsTo(t.copy, NOTOK, NOTOK, NOTOK, trans);
            continue;
        }
        BaseObject* c = t.source->cloneAlone();
        whole = c != nullptr;
        if (!c)
            continue;
        if (t.parent)
            c->InsertUnderLast(t.parent);
        else if (t.generator)
            host::setCache(t.generator, c);
        else
            answer = c;
        // Pushed in reverse: the children, the tags, the cache. Everything of a clone's own is new
        // to the host: a generator clone runs at its first evaluation, though its cache is copied.
        if (!(t.flags & COPYFLAGS_NO_HIERARCHY))
            for (BaseObject const* child = t.source->GetDownLast(); child; child = child->GetPred())
                steps.push_back({child, nullptr, c, nullptr, t.flags});
        steps.push_back({t.source, c, nullptr, nullptr, 0});
        if (t.source->cache_)
            steps.push_back({t.source->cache_, nullptr, nullptr, c, COPYFLAGS_0});
    }
    if (!whole)
        BaseObject::Free(answer);
    return answer;
}

Bool BaseObject::CopyTagsTo(BaseObject* dest, Int32 visible, Int32 variable, Int32 hierarchical,
                            AliasTrans* trans) const {
    if (!dest)
        return false;
    auto fits = [](Int32 want, bool has) { return want == NOTOK || (want != 0) == has; };
    for (BaseTag* t = GetFirstTag(); t; t = t->GetNext()) {
        Int32 const info = t->GetInfo();
        if (!fits(visible, info & TAG_VISIBLE) || !fits(variable, info & TAG_VARIABLE) ||
            !fits(hierarchical, info & TAG_HIERARCHICAL))
            continue;
        BaseTag* c = t->GetClone(COPYFLAGS_0, trans);
        if (!c)
            return false;
        dest->InsertTag(c, static_cast<BaseTag*>(dest->tags_.last));
    }
    return true;
}

void BaseObject::SetDirty(DIRTYFLAGS flags) {
    if (flags & DIRTYFLAGS_DATA)
        ++dirtyData_;
    if (flags & DIRTYFLAGS_MATRIX)
        ++dirtyMatrix_;
    if (flags & DIRTYFLAGS_CACHE)
        ++dirtyCache_;
}

UInt32 BaseObject::GetDirty(DIRTYFLAGS flags) const {
    UInt32 sum = 0;
    if (flags & DIRTYFLAGS_DATA)
        sum += dirtyData_;
    if (flags & DIRTYFLAGS_MATRIX)
        sum += dirtyMatrix_;
    if (flags & DIRTYFLAGS_CACHE)
        sum += dirtyCache_;
    return sum;
}

Bool BaseObject::IsDirty(DIRTYFLAGS flags) const {
    return ((flags & DIRTYFLAGS_DATA) && dirtyData_ != builtData_) ||
           ((flags & DIRTYFLAGS_MATRIX) && dirtyMatrix_ != builtMatrix_);
}

void BaseObject::NewDependenceList() {
    building_.clear();
}

void BaseObject::AddDependence(HierarchyHelp*, BaseObject* op) {
    if (op)
        building_.emplace_back(op->serial_, op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX | DIRTYFLAGS_CACHE));
}

Bool BaseObject::CompareDependenceList() const {
    return building_ == kept_;
}

void BaseObject::TouchDependenceList() {
    kept_ = building_;
}

AliasTrans* AliasTrans::Alloc() {
    return host::allocationFails() ? nullptr : new AliasTrans();
}

void AliasTrans::Free(AliasTrans*& trans) {
    delete trans;
    trans = nullptr;
}

Bool AliasTrans::Init(BaseDocument*) {
    return true;
}

void AliasTrans::Translate(Bool) {}

void host::setCache(BaseObject* generator, BaseObject* cache) {
    if (!generator || cache == generator->cache_)
        return;
    BaseObject* old = generator->cache_;
    generator->cache_ = nullptr;
    BaseObject::Free(old);
    generator->cache_ = cache;
    if (cache) {
        cache->Remove();
        cache->cacheParent_ = generator;
    }
}

BaseTag* BaseObject::GetFirstTag() const {
    return static_cast<BaseTag*>(tags_.first);
}

BaseTag* BaseObject::GetTag(Int32 type, Int32 nr) const {
    for (BaseTag* t = GetFirstTag(); t; t = t->GetNext())
        if (t->GetType() == type && nr-- == 0)
            return t;
    return nullptr;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred) {
    if (!tag || tag == pred)
        return;
    if (pred && pred->GetObject() != this)
        return;
    tag->link(tags_, pred);
}

Matrix64 BaseObject::GetMg() const {
    Matrix64 m = ml_;
    for (BaseObject const* up = GetUp(); up; up = up->GetUp())
        m = up->ml_ * m;
    return m;
}

void BaseObject::SetMg(Matrix64 const& m) {
    BaseObject const* up = GetUp();
    ml_ = up ? !up->GetMg() * m : m;
}

BaseTag::BaseTag(Int32 type, Int32 info) : BaseList2D(Kind::Tag, type, info) {}

BaseTag* BaseTag::Alloc(Int32 type) {
    if (host::allocationFails())
        return nullptr;
    if (Int32 const hostInfo = hostTagInfo(type))
        return new BaseTag(type, hostInfo);
    Int32 info = 0;
    NodeData* data = host::newPluginData(type, host::RegistrationKind::Tag, info);
    return data ? adopt(new BaseTag(type, info), data) : nullptr;
}

void BaseTag::Free(BaseTag*& tag) {
    destroy(tag);
    tag = nullptr;
}

BaseTag* BaseTag::cloneOwn() const {
    if (!GetNodeData())
        return new BaseTag(GetType(), GetInfo());
    Int32 info = 0;
    NodeData* data = host::newPluginData(GetType(), host::RegistrationKind::Tag, info);
    if (!data)
        return nullptr;
    auto* c = new BaseTag(GetType(), info);
    c->attachCopiedData(data);
    return c;
}

BaseTag* BaseTag::GetClone(Int32, AliasTrans*) const {
    if (host::allocationFails())
        return nullptr;
    BaseTag* c = cloneOwn();
    if (!c)
        return nullptr;
    return filled(c, [this](BaseTag& made) { made.copyNameAndDataOf(*this); });
}

BaseObject* BaseTag::GetObject() const {
    GeListNode* owner = list_ ? list_->owner : nullptr;
    return owner && owner->kind_ == Kind::Object ? static_cast<BaseObject*>(owner) : nullptr;
}

SplineObject* BaseObject::GetRealSpline() {
    if (GetType() == Ospline)
        return static_cast<SplineObject*>(this);
    SplineObject* made = host::madeSpline(this, GetDocument(), 1.0, nullptr);
    destroy(realSpline_);
    realSpline_ = made;
    return made;
}
