/*
 * Implements hair guides and the hair object. HairGuides::Alloc refuses bad counts, a simulated
 * allocation fault and oversized guides before it constructs anything. The constructor sizes the
 * point array to count * (segments + 1) and keeps one root per guide. GetRootData evaluates a
 * polygon root on the linked polygon object, interpolating the polygon's corners at (s, t), and
 * can move the result into global space. HairObject holds its guides through a unique_ptr with a
 * deleting deleter, so replacing them frees the old ones.
 */
#include "Hair.h"

#include <new>

#include "HostState.h"
#include "PointObject.h"

namespace {

/// More guide points than this the stand-in refuses, as a host out of memory would.
constexpr Int64 kMaxGuidePoints = Int64{1} << 26;

} // namespace

HairGuides::HairGuides(Int32 count, Int32 segments)
    : count_(count), segments_(segments),
      points_(static_cast<std::size_t>(count) * static_cast<std::size_t>(segments + 1)),
      roots_(static_cast<std::size_t>(count)) {}

HairGuides* HairGuides::Alloc(Int32 count, Int32 segments) {
    if (count < 0 || segments < 1 || host::allocationFails())
        return nullptr;
    // The product is taken in Int64 so it cannot overflow Int32. For example, 2^20 guides of 63
    // segments give exactly 2^26 points and are accepted, while 64 segments are refused.
    if (Int64{count} * (Int64{segments} + 1) > kMaxGuidePoints)
        return nullptr;
    // Nothrow new answers null instead of throwing when memory runs out.
    return new (std::nothrow) HairGuides(count, segments);
}

void HairGuides::Free(HairGuides*& guides) {
    delete guides;
    // Clears the caller's pointer so the same guides cannot be freed twice.
    guides = nullptr;
}

void HairGuides::LinkTo(BaseDocument*, BaseObject* op) {
    link_ = op;
}

void HairGuides::SetRoot(Int32 index, HairRootData const& root, Bool) {
    if (index >= 0 && index < count_)
        roots_[static_cast<std::size_t>(index)] = root;
}

HairRootData HairGuides::GetRoot(Int32 index) const {
    return index >= 0 && index < count_ ? roots_[static_cast<std::size_t>(index)] : HairRootData();
}

Bool HairGuides::GetRootData(Int32 index, Vector* p, Vector* n, Vector*, Bool local) const {
    HairRootData const root = GetRoot(index);
    auto const* poly = dynamic_cast<PolygonObject const*>(link_);
    // Refuses a root that is not on a polygon, a link that is no polygon object, or a polygon
    // index out of range, leaving p and n untouched.
    if (root.m_Type != HAIR_ROOT_TYPE_POLY || !poly || root.m_ID < 0 || root.m_ID >= poly->GetPolygonCount())
        return false;
    CPolygon const& q = poly->GetPolygonR()[root.m_ID];
    Int32 const pc = poly->GetPointCount();
    // All four corners are checked, d of a triangle included, before any point is read.
    for (Int32 i : {q.a, q.b, q.c, q.d})
        if (i < 0 || i >= pc)
            return false;
    Vector const* pts = poly->GetPointR();
    Vector const a = pts[q.a], b = pts[q.b], c = pts[q.c], d = pts[q.d];
    // On a quadrangle, s = t = 0.5 weighs each corner by 0.25, which gives the centre of the four.
    Float const s = root.m_S, t = root.m_T;
    Vector pos, normal;
    if (q.IsTriangle()) {
        // Triangle: s and t run along its two edges from a; s + t <= 1 stays inside.
        pos = a + (b - a) * s + (c - a) * t;
        normal = Cross(b - a, c - a);
    } else {
        // Quadrangle: bilinear over a, b, c, d; the normal is that of the diagonals.
        pos = a * ((1 - s) * (1 - t)) + b * (s * (1 - t)) + c * (s * t) + d * ((1 - s) * t);
        normal = Cross(c - a, d - b);
    }
    if (!local) {
        // The position takes the whole global matrix; the normal goes through TransformVector, so
        // translation never moves it.
        Matrix const mg = poly->GetMg();
        pos = mg * pos;
        normal = mg.TransformVector(normal);
    }
    if (p)
        *p = pos;
    // The normal is normalized only here, after any transform, so scaling cannot leave it off unit
    // length.
    if (n)
        *n = normal.GetNormalized();
    return true;
}

HairObject::HairObject() : BaseObject(Ohair, 0), guides_(nullptr, [](HairGuides* g) { delete g; }) {}

HairObject* HairObject::Alloc() {
    if (host::allocationFails())
        return nullptr;
    return new (std::nothrow) HairObject;
}

void HairObject::SetGuides(HairGuides* guides, Bool clone) {
    // With clone and null guides nothing changes. Without clone, a null clears the held guides. A
    // clone goes through HairGuides' copy constructor, so it carries the points, the roots and the
    // link.
    if (clone && guides)
        guides_.reset(new HairGuides(*guides));
    else if (!clone)
        guides_.reset(guides);
}
