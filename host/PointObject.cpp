/*
 * Allocates, resizes and clones the polygon, line and spline objects. Each Alloc rejects negative
 * counts, and also stops when host::allocationFails() answers true, before anything is built. It
 * then hands the new object to filled with a lambda that sizes its arrays. Clones copy only the
 * geometry arrays through cloneOwn. A line object's per-point parameters live in a Tline
 * VariableTag, which GetLineW finds by type.
 */
#include "PointObject.h"

#include <algorithm>

#include "HostState.h"
#include "VariableTag.h"

PolygonObject* PolygonObject::Alloc(Int32 pcnt, Int32 vcnt) {
    if (pcnt < 0 || vcnt < 0 || host::allocationFails())
        return nullptr;
    return filled(new PolygonObject(), [pcnt, vcnt](PolygonObject& op) {
        op.points_.resize(static_cast<size_t>(pcnt));
        op.polygons_.resize(static_cast<size_t>(vcnt));
    });
}

Bool PolygonObject::ResizeObject(Int32 pcnt, Int32 vcnt) {
    // The checks come before any resize, so a false answer leaves both arrays and the tags as they
    // were.
    if (pcnt < 0 || vcnt < 0 || host::allocationFails())
        return false;
    points_.resize(static_cast<size_t>(pcnt));
    polygons_.resize(static_cast<size_t>(vcnt));
    // Every Tuvw tag is resized to the new polygon count, so its per-polygon data stays in step;
    // shrinking 10 polygons to 6 resizes each such tag to 6.
    for (BaseTag* t = GetFirstTag(); t; t = t->GetNext())
        if (t->GetType() == Tuvw)
            static_cast<VariableTag*>(t)->Resize(vcnt);
    return true;
}

BaseObject* PolygonObject::cloneOwn() const {
    return filled(new PolygonObject(), [this](PolygonObject& c) {
        c.points_ = points_;
        c.polygons_ = polygons_;
    });
}

LineObject* LineObject::Alloc(Int32 pcnt, Int32 scnt) {
    if (pcnt < 0 || scnt < 0 || host::allocationFails())
        return nullptr;
    return filled(new LineObject(), [&](LineObject& op) {
        op.points_.resize(static_cast<size_t>(pcnt));
        op.segments_.resize(static_cast<size_t>(scnt));
        // The line tag gets pcnt entries, one parameter per point.
        op.InsertTag(VariableTag::Alloc(Tline, pcnt));
    });
}

Float const* LineObject::GetLineR() const {
    // The const read reuses GetLineW's lookup through const_cast, and nothing is written.
    return const_cast<LineObject*>(this)->GetLineW();
}

Float* LineObject::GetLineW() {
    auto* t = static_cast<LineTag*>(GetTag(Tline));
    // Null when the object carries no Tline tag.
    return t ? t->data() : nullptr;
}

BaseObject* LineObject::cloneOwn() const {
    return filled(new LineObject(), [this](LineObject& c) { copyInto(c); });
}

SplineObject* SplineObject::Alloc(Int32 pcnt, Int32 type) {
    if (pcnt < 0 || host::allocationFails())
        return nullptr;
    // Only the points are sized; with no segments, the spline counts as one open segment of all
    // its points.
    return filled(new SplineObject(type), [pcnt](SplineObject& op) { op.points_.resize(static_cast<size_t>(pcnt)); });
}

Bool SplineObject::ResizeObject(Int32 pcnt, Int32 scnt) {
    // No tags follow the new sizes here, unlike PolygonObject::ResizeObject.
    if (pcnt < 0 || scnt < 0 || host::allocationFails())
        return false;
    points_.resize(static_cast<size_t>(pcnt));
    segments_.resize(static_cast<size_t>(scnt));
    return true;
}

BaseObject* SplineObject::cloneOwn() const {
    return filled(new SplineObject(type_), [this](SplineObject& c) { copyInto(c); });
}
