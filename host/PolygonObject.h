#pragma once
/// The host's polygon object: points in the object's own space and polygons of four point
/// indices, a triangle repeating its third index as the fourth.

#include <vector>

#include "BaseObject.h"

struct CPolygon {
    Int32 a = 0, b = 0, c = 0, d = 0;
    constexpr CPolygon() = default;
    constexpr CPolygon(Int32 a_, Int32 b_, Int32 c_) : a(a_), b(b_), c(c_), d(c_) {}
    constexpr CPolygon(Int32 a_, Int32 b_, Int32 c_, Int32 d_) : a(a_), b(b_), c(c_), d(d_) {}
    bool IsTriangle() const { return c == d; }
};

class PolygonObject : public BaseObject {
public:
    /// A new polygon object of pointCount zero points and polygonCount zero polygons; null for a
    /// negative count or an allocation fault.
    static PolygonObject* Alloc(Int32 pointCount, Int32 polygonCount);

    Int32 GetPointCount() const { return static_cast<Int32>(points_.size()); }
    Int32 GetPolygonCount() const { return static_cast<Int32>(polygons_.size()); }
    /// The arrays; null when empty.
    Vector const* GetPointR() const { return points_.empty() ? nullptr : points_.data(); }
    Vector* GetPointW() { return points_.empty() ? nullptr : points_.data(); }
    CPolygon const* GetPolygonR() const { return polygons_.empty() ? nullptr : polygons_.data(); }
    CPolygon* GetPolygonW() { return polygons_.empty() ? nullptr : polygons_.data(); }

private:
    PolygonObject(Int32 pointCount, Int32 polygonCount);

    std::vector<Vector> points_;
    std::vector<CPolygon> polygons_;
};
