#pragma once
// Shared by the classic-component tests: random frames from a fixed seed, plain-vector
// arithmetic that does not go through the array library, and matrix checks.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ClassicMatrix.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace classictest {

using mt::Matrix;
using mt::Point;
using mt::Vector;

inline Vector normalized(Vector const& v) {
    double const l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector(v.x / l, v.y / l, v.z / l);
}

inline double dot(Vector const& a, Vector const& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector row(Matrix const& m, int r) {
    return Vector(m.at(r, 0), m.at(r, 1), m.at(r, 2));
}

Vector const up(0, 0, 1);

/// The axis of a frame that a tropism turns: 0 x, 1 minus y, any other value z.
inline Vector photoAxis(Matrix const& f, unsigned short axis) {
    if (axis == 0)
        return row(f, 0);
    if (axis == 1)
        return row(f, 1) * -1.0;
    return row(f, 2);
}

/// The free turn with plain vectors: normalize((1 - |s|) a + sign(s) |s| z).
inline Vector freeTarget(Vector const& a, double s) {
    double const k = std::fabs(s);
    return normalized(a * (1.0 - k) + up * (s < 0 ? -k : k));
}

/// Fixed-seed source of frames and numbers.
class Dice {
public:
    explicit Dice(unsigned int seed) : gen_(seed) {}
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
    Vector direction() {
        for (;;) {
            Vector v(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            double const l2 = dot(v, v);
            if (l2 > 0.01 && l2 <= 1.0)
                return normalized(v);
        }
    }
    /// An orthonormal frame with a translation.
    Matrix frame() {
        Matrix m = mt::rotate<double>(uniform(-3.1, 3.1), direction());
        m.setPosition(Point(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)));
        return m;
    }
    /// An affine matrix with unequal scales and a shear, well away from singular.
    Matrix affine() {
        Matrix m = mt::scale<double>(Vector(uniform(0.5, 2), uniform(0.5, 2), uniform(0.5, 2))) *
                   mt::rotate<double>(uniform(-3.1, 3.1), direction());
        m.at(1, 0) += uniform(-0.3, 0.3);
        m.setPosition(Point(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)));
        return m;
    }

private:
    std::mt19937 gen_;
};

inline void expectNear(Vector const& got, Vector const& want, double eps, char const* why = "") {
    EXPECT_NEAR(got.x, want.x, eps) << why;
    EXPECT_NEAR(got.y, want.y, eps) << why;
    EXPECT_NEAR(got.z, want.z, eps) << why;
}

inline void expectMatrixNear(Matrix const& got, Matrix const& want, double eps, char const* why = "") {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.at(r, c), want.at(r, c), eps) << why << " element (" << r << ", " << c << ")";
}

/// Every element equal, bit for bit (0.0 and -0.0 count as equal).
inline void expectMatrixEqual(Matrix const& got, Matrix const& want, char const* why = "") {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got.at(r, c), want.at(r, c)) << why << " element (" << r << ", " << c << ")";
}

/// A proper rotation: orthonormal rows, determinant +1, no translation, column 3 = (0, 0, 0, 1).
inline void expectRotation(Matrix const& m, double eps, char const* why = "") {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(dot(row(m, i), row(m, j)), i == j ? 1.0 : 0.0, eps) << why << " rows " << i << ", " << j;
    EXPECT_NEAR(m.determinant(), 1.0, eps) << why;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.at(3, k), 0.0, eps) << why;
        EXPECT_NEAR(m.at(k, 3), 0.0, eps) << why;
    }
    EXPECT_NEAR(m.at(3, 3), 1.0, eps) << why;
}

inline bool allFinite(Matrix const& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.at(r, c)))
                return false;
    return true;
}

/// A classic array holding m.
struct Array {
    double a[4][4];
    Array() : Array(Matrix()) {}
    explicit Array(Matrix const& m) { vd::classicFromMatrix(a, m); }
    Matrix matrix() const { return vd::classicToMatrix(a); }
};

} // namespace classictest
