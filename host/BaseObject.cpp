#include "BaseObject.h"

#include "Hair.h"
#include "HostState.h"
#include "PointObject.h"

namespace {

/// The info flags of the host's own object types that the stand-in makes.
bool builtinObject(Int32 type, Int32& info) {
    switch (type) {
    case Onull:
    case Osweep:
        info = 0;
        return true;
    default:
        return false;
    }
}

} // namespace

BaseObject::BaseObject(Int32 type, Int32 info) : BaseList2D(Kind::Object, type, info) {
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
    if (builtinObject(type, info))
        return new BaseObject(type, info);
    NodeData* data = host::newPluginData(type, host::RegistrationKind::Object, info);
    return data ? adopt(new BaseObject(type, info), data) : nullptr;
}

void BaseObject::Free(BaseObject*& op) {
    destroy(op);
    op = nullptr;
}

void BaseObject::freeOwned() {
    destroyAll(tags_);
    destroy(cache_);
    cache_ = nullptr;
}

BaseObject* BaseObject::GetCacheParent() const {
    return cacheParent_;
}

BaseObject* BaseObject::cloneOwn() const {
    return GetNodeData() ? nullptr : new BaseObject(GetType(), GetInfo());
}

BaseObject* BaseObject::GetClone() const {
    if (host::allocationFails())
        return nullptr;
    BaseObject* c = cloneOwn();
    if (!c)
        return nullptr;
    c->SetName(GetName());
    c->SetData(GetData(), false);
    c->ml_ = ml_;
    if (cache_)
        host::setCache(c, cache_->GetClone());
    return c;
}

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
    Int32 info = 0;
    NodeData* data = host::newPluginData(type, host::RegistrationKind::Tag, info);
    return data ? adopt(new BaseTag(type, info), data) : nullptr;
}

void BaseTag::Free(BaseTag*& tag) {
    destroy(tag);
    tag = nullptr;
}

BaseObject* BaseTag::GetObject() const {
    GeListNode* owner = list_ ? list_->owner : nullptr;
    return owner && owner->kind_ == Kind::Object ? static_cast<BaseObject*>(owner) : nullptr;
}
