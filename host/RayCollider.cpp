/*
 * Casts rays against a polygon object's faces, splitting each quadrangle into the triangles a b c
 * and a c d and keeping the nearest hit. Init stores the object pointer and clears any hit,
 * Intersect must come after it, and GetNearestIntersection reports only the last Intersect.
 */
#include "RayCollider.h"

#include <cmath>

#include "HostState.h"

namespace {

/// Distance along d from o to triangle (a, b, c), or a negative number for a miss.
Float rayTriangle(Vector64 const& o, Vector64 const& d, Vector64 const& a, Vector64 const& b, Vector64 const& c) {
    // A test through barycentric coordinates u and v. A det near zero means the ray runs parallel
    // to the plane, and det's sign is never tested, so faces are hit from either side.
    Vector64 const e1 = b - a, e2 = c - a;
    Vector64 const p = Cross(d, e2);
    Float const det = Dot(e1, p);
    if (std::abs(det) < 1e-14)
        return -1.0;
    Float const inv = 1.0 / det;
    Vector64 const s = o - a;
    Float const u = Dot(s, p) * inv;
    if (u < 0.0 || u > 1.0)
        return -1.0;
    Vector64 const q = Cross(s, e1);
    Float const v = Dot(d, q) * inv;
    if (v < 0.0 || u + v > 1.0)
        return -1.0;
    return Dot(e2, q) * inv;
}

} // namespace

GeRayCollider* GeRayCollider::Alloc() {
    return host::allocationFails() ? nullptr : new GeRayCollider();
}

void GeRayCollider::Free(GeRayCollider*& rc) {
    delete rc;
    rc = nullptr;
}

Bool GeRayCollider::Init(PolygonObject* op) {
    op_ = op;
    hit_ = false;
    return op != nullptr;
}

Bool GeRayCollider::Intersect(Vector64 const& start, Vector64 const& dir, Float length) {
    hit_ = false;
    if (!op_)
        return false;
    Vector64 const* pts = op_->GetPointR();
    Int32 const n = op_->GetPointCount();
    auto inRange = [n](Int32 i) { return i >= 0 && i < n; };
    for (Int32 f = 0; f < op_->GetPolygonCount(); ++f) {
        CPolygon const& p = op_->GetPolygonR()[f];
        if (!inRange(p.a) || !inRange(p.b) || !inRange(p.c) || !inRange(p.d))
            continue;
        Float const t1 = rayTriangle(start, dir, pts[p.a], pts[p.b], pts[p.c]);
        // A triangle (c equal to d) has no second half, and -1 marks it as a miss.
        Float const t2 = p.c == p.d ? -1.0 : rayTriangle(start, dir, pts[p.a], pts[p.c], pts[p.d]);
        for (Float t : {t1, t2})
            if (t >= 0.0 && t <= length && (!hit_ || t < nearest_.distance)) {
                hit_ = true;
                nearest_ = GeRayColResult{f, start + dir * t, t};
            }
    }
    return hit_;
}

Bool GeRayCollider::GetNearestIntersection(GeRayColResult* res) const {
    if (!hit_ || !res)
        return false;
    *res = nearest_;
    return true;
}
