#pragma once
/// The host's ray collider over a polygon object: rays in the object's own coordinates against
/// its polygons (a quadrangle as the triangles a b c and a c d).

#include "PointObject.h"

struct GeRayColResult {
    Int32 face_id = -1;
    Vector64 hitpos;
    /// Along the ray, in the units of the ray's (normalised) direction.
    Float distance = 0.0;
};

class GeRayCollider {
public:
    /// Null when allocation fails.
    static GeRayCollider* Alloc();
    static void Free(GeRayCollider*& rc);

    /// Takes the object's polygons as they are now; false for a null object.
    Bool Init(PolygonObject* op);
    /// Casts a ray from start along the unit direction dir up to length; true when it hits a
    /// polygon (either side).
    Bool Intersect(Vector64 const& start, Vector64 const& dir, Float length);
    /// The hit of the last cast nearest to its start; false when it hit nothing.
    Bool GetNearestIntersection(GeRayColResult* res) const;

private:
    GeRayCollider() = default;
    PolygonObject* op_ = nullptr;
    bool hit_ = false;
    GeRayColResult nearest_;
};
