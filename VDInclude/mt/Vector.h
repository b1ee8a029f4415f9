#pragma once
/// Directions and normals, with the vector algebra the geometry code uses.

#include <cmath>

#include "mt/Point.h"

namespace mt {

/// A direction or a difference of points.
class Vector : public Point {
public:
    constexpr Vector() : Point() {}
    constexpr Vector(double x_, double y_, double z_) : Point(x_, y_, z_) {}
    constexpr Vector(Point const& p) : Point(p) {}

    double length() const { return std::sqrt(x * x + y * y + z * z); }

    /// Unit vector; a vector whose components are all within 1e-10 of zero comes back unchanged.
    Vector normalized() const {
        if (hasZeroLength(1e-10))
            return *this;
        double l = length();
        return Vector(x / l, y / l, z / l);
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
