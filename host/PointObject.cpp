#include "PointObject.h"

#include <algorithm>

#include "HostState.h"
#include "VariableTag.h"

PolygonObject* PolygonObject::Alloc(Int32 pcnt, Int32 vcnt) {
    if (pcnt < 0 || vcnt < 0 || host::allocationFails())
        return nullptr;
    auto* op = new PolygonObject();
    op->points_.resize(static_cast<size_t>(pcnt));
    op->polygons_.resize(static_cast<size_t>(vcnt));
    return op;
}

Bool PolygonObject::ResizeObject(Int32 pcnt, Int32 vcnt) {
    if (pcnt < 0 || vcnt < 0 || host::allocationFails())
        return false;
    points_.resize(static_cast<size_t>(pcnt));
    polygons_.resize(static_cast<size_t>(vcnt));
    for (BaseTag* t = GetFirstTag(); t; t = t->GetNext())
        if (t->GetType() == Tuvw)
            static_cast<VariableTag*>(t)->Resize(vcnt);
    return true;
}

BaseObject* PolygonObject::cloneOwn() const {
    auto* c = new PolygonObject();
    c->points_ = points_;
    c->polygons_ = polygons_;
    return c;
}

LineObject* LineObject::Alloc(Int32 pcnt, Int32 scnt) {
    if (pcnt < 0 || scnt < 0 || host::allocationFails())
        return nullptr;
    auto* op = new LineObject();
    op->points_.resize(static_cast<size_t>(pcnt));
    op->segments_.resize(static_cast<size_t>(scnt));
    op->InsertTag(VariableTag::Alloc(Tline, pcnt));
    return op;
}

Float const* LineObject::GetLineR() const {
    return const_cast<LineObject*>(this)->GetLineW();
}

Float* LineObject::GetLineW() {
    auto* t = static_cast<LineTag*>(GetTag(Tline));
    return t ? t->data() : nullptr;
}

BaseObject* LineObject::cloneOwn() const {
    auto* c = new LineObject();
    copyInto(*c);
    return c;
}

SplineObject* SplineObject::Alloc(Int32 pcnt, Int32 type) {
    if (pcnt < 0 || host::allocationFails())
        return nullptr;
    auto* op = new SplineObject(type);
    op->points_.resize(static_cast<size_t>(pcnt));
    return op;
}

Bool SplineObject::ResizeObject(Int32 pcnt, Int32 scnt) {
    if (pcnt < 0 || scnt < 0 || host::allocationFails())
        return false;
    points_.resize(static_cast<size_t>(pcnt));
    segments_.resize(static_cast<size_t>(scnt));
    return true;
}

BaseObject* SplineObject::cloneOwn() const {
    auto* c = new SplineObject(type_);
    copyInto(*c);
    return c;
}
