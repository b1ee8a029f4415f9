#pragma once
/// Directions and normals, with the vector algebra the geometry code uses.

#include <cmath>
#include <limits>

#include "mt/Point.h"

namespace mt {

/// A direction or a difference of points.
class Vector : public Point {
public:
    constexpr Vector() : Point() {}
    constexpr Vector(double x_, double y_, double z_) : Point(x_, y_, z_) {}
    constexpr Vector(Point const& p) : Point(p) {}

    double length() const { return std::sqrt(x * x + y * y + z * z); }

    /// Unit vector in the vector's direction, however short or long the vector is; the zero
    /// vector, and one with a component that is no finite number, come back unchanged.
    Vector normalized() const {
        // No fixed threshold: a plant at a tiny unit has edges and tangents far below any such
        // size, and still a direction.
        double const squared = x * x + y * y + z * z;
        if (squared >= std::numeric_limits<double>::min() && squared <= std::numeric_limits<double>::max()) {
            double const l = std::sqrt(squared);
            return Vector(x / l, y / l, z / l);
        }
        // The squares underflow (or overflow): divided by the largest component first, they
        // cannot.
        double const m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
        if (!(m > 0.0) || !std::isfinite(m) || std::isnan(x + y + z))
            return *this;
        Vector const s(x / m, y / m, z / m);
        double const l = s.length();
        return Vector(s.x / l, s.y / l, s.z / l);
    }

    /// True when every component's magnitude is at most eps (a per-component test).
    constexpr bool hasZeroLength(double eps) const {
        return (x <= eps && x >= -eps) && (y <= eps && y >= -eps) && (z <= eps && z >= -eps);
    }
};

/// A surface normal: a vector that the geometry stream tells apart from other vectors.
class Normal : public Vector {
public:
    constexpr Normal() : Vector() {}
    constexpr Normal(double x_, double y_, double z_) : Vector(x_, y_, z_) {}
    constexpr Normal(Vector const& v) : Vector(v) {}
};

constexpr Vector operator-(Point const& a, Point const& b) {
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr Point& operator+=(Point& p, Vector const& v) {
    p.x += v.x;
    p.y += v.y;
    p.z += v.z;
    return p;
}
constexpr Vector operator+(Vector const& a, Vector const& b) {
    return Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr Vector operator-(Vector const& a) {
    return Vector(-a.x, -a.y, -a.z);
}
constexpr Vector operator*(Vector const& a, double s) {
    return Vector(a.x * s, a.y * s, a.z * s);
}
constexpr Vector operator*(double s, Vector const& a) {
    return Vector(a.x * s, a.y * s, a.z * s);
}
/// No test for zero: a zero divisor gives infinities or NaNs.
constexpr Vector operator/(Vector const& a, double s) {
    return Vector(a.x / s, a.y / s, a.z / s);
}
/// Dot product.
constexpr double operator*(Vector const& a, Vector const& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
/// Cross product.
constexpr Vector operator%(Vector const& a, Vector const& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace mt
