#pragma once
/// Points and homogeneous points: plain double-precision values, copied freely.

#include <ostream>

namespace mt {

/// A position (x, y, z). Also the base of `Vector` and `Hpoint`.
class Point {
public:
    double x, y, z;

    constexpr Point() : x(0.0), y(0.0), z(0.0) {}
    constexpr Point(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Point(double s) : x(s), y(s), z(s) {}

    /// Index 1 is y, 2 is z; 0 and every out-of-range index designate x.
    constexpr double& operator[](int i) {
        if (i == 1)
            return y;
        if (i == 2)
            return z;
        return x;
    }
    /// Index 0, 1, 2 read x, y, z; any other index reads 0.
    constexpr double operator[](int i) const {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            return 0.0;
        }
    }
};

/// A homogeneous control point (x, y, z, w), as the geometry stream accepts it.
class Hpoint : public Point {
public:
    double w;

    constexpr Hpoint() : Point(), w(1.0) {}
    constexpr Hpoint(Point const& p) : Point(p), w(1.0) {}
    constexpr Hpoint(double x_, double y_, double z_, double w_) : Point(x_, y_, z_), w(w_) {}
};

inline std::ostream& operator<<(std::ostream& os, Point const& p) {
    return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

} // namespace mt
