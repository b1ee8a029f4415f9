#pragma once
/// 4x4 transform for row vectors: a point is (x, y, z, 1) times the matrix, so row 3 holds the
/// translation and p * (A * B) applies A first. For a frame, rows 0, 1, 2 are its x (right),
/// y (front) and z (up) axes and row 3 its origin.
///
/// The in-place templates pre-multiply (m = T * m): the transform applied last to a matrix acts
/// first on a point, in the matrix's local frame.

#include <cmath>

#include "mt/Point.h"
#include "mt/Vector.h"

namespace mt {

template <typename T> class BaseMatrix {
public:
    /// The identity.
    constexpr BaseMatrix() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    /// Copies a[r][c] to element (r, c).
    explicit BaseMatrix(T (*a)[4]) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                at(r, c) = a[r][c];
    }
    /// Sixteen values in row-major order.
    constexpr BaseMatrix(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22, T m23,
                         T m30, T m31, T m32, T m33)
        : m_{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}
    /// A frame from its axes: `up` becomes row 2, `right` row 0, `front` row 1, `pos` row 3.
    /// Spline frames pass (tangent, right, front, position), so their z axis runs along the spline.
    constexpr BaseMatrix(Vector const& up, Vector const& right, Vector const& front, Point const& pos)
        : m_{right.x, right.y, right.z, 0, front.x, front.y, front.z, 0,
             up.x,    up.y,    up.z,    0, pos.x,   pos.y,   pos.z,   1} {}

    constexpr void set(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22, T m23,
                       T m30, T m31, T m32, T m33) {
        *this = BaseMatrix(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
    }
    constexpr void identity() { *this = BaseMatrix(); }

    /// Element (r, c); no bounds check.
    constexpr T& at(int r, int c) { return m_[4 * r + c]; }
    constexpr T at(int r, int c) const { return m_[4 * r + c]; }

    constexpr Vector getRight() const { return Vector(at(0, 0), at(0, 1), at(0, 2)); }
    constexpr Vector getFront() const { return Vector(at(1, 0), at(1, 1), at(1, 2)); }
    constexpr Vector getUp() const { return Vector(at(2, 0), at(2, 1), at(2, 2)); }
    constexpr Point getPosition() const { return Point(at(3, 0), at(3, 1), at(3, 2)); }
    constexpr void setPosition(Point const& p) {
        at(3, 0) = p.x;
        at(3, 1) = p.y;
        at(3, 2) = p.z;
    }

    /// The point as a row vector with weight 1; column 3 is dropped (no perspective division).
    constexpr Point operator*(Point const& p) const {
        return Point(p.x * at(0, 0) + p.y * at(1, 0) + p.z * at(2, 0) + at(3, 0),
                     p.x * at(0, 1) + p.y * at(1, 1) + p.z * at(2, 1) + at(3, 1),
                     p.x * at(0, 2) + p.y * at(1, 2) + p.z * at(2, 2) + at(3, 2));
    }
    /// The direction as a row vector with weight 0: the translation does not act on it.
    constexpr Vector operator*(Vector const& v) const {
        return Vector(v.x * at(0, 0) + v.y * at(1, 0) + v.z * at(2, 0),
                      v.x * at(0, 1) + v.y * at(1, 1) + v.z * at(2, 1),
                      v.x * at(0, 2) + v.y * at(1, 2) + v.z * at(2, 2));
    }
    /// this * other: applies this first, then other.
    constexpr BaseMatrix operator*(BaseMatrix const& o) const {
        BaseMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.at(i, j) = at(i, 0) * o.at(0, j) + at(i, 1) * o.at(1, j) + at(i, 2) * o.at(2, j) +
                             at(i, 3) * o.at(3, j);
        return r;
    }
    constexpr BaseMatrix operator*(T const& s) const {
        BaseMatrix r(*this);
        for (T& e : r.m_)
            e *= s;
        return r;
    }
    constexpr BaseMatrix operator+(BaseMatrix const& o) const {
        BaseMatrix r(*this);
        for (int i = 0; i < 16; ++i)
            r.m_[i] += o.m_[i];
        return r;
    }

    constexpr BaseMatrix transposed() const {
        BaseMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.at(i, j) = at(j, i);
        return r;
    }

    /// Expansion along column 0.
    constexpr T determinant() const {
        T d = 0;
        for (int i = 0; i < 4; ++i) {
            T term = at(i, 0) * minor3(i, 0);
            d += (i % 2 == 0) ? term : -term;
        }
        return d;
    }

    /// Inverse by cofactors. A determinant of exactly 0 gives the identity, without a warning;
    /// a nearly singular matrix is inverted as it is.
    constexpr BaseMatrix inverted() const {
        T minor[4][4];
        minors(minor);
        // The determinant as `determinant` expands it, from the same minors.
        T d = 0;
        for (int i = 0; i < 4; ++i) {
            T term = at(i, 0) * minor[i][0];
            d += (i % 2 == 0) ? term : -term;
        }
        if (d == 0.0)
            return BaseMatrix();
        T inv = T(1) / d;
        BaseMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.at(j, i) = (((i + j) % 2 == 0) ? minor[i][j] : -minor[i][j]) * inv;
        return r;
    }

    /// 3x3 determinant of the matrix without row `skipRow` and column `skipCol`, expanded along the
    /// first remaining column; minor3(3, 3) is the determinant of the upper-left block.
    constexpr T minor3(int skipRow, int skipCol) const {
        int r[3] = {}, c[3] = {};
        for (int i = 0, k = 0; i < 4; ++i)
            if (i != skipRow)
                r[k++] = i;
        for (int i = 0, k = 0; i < 4; ++i)
            if (i != skipCol)
                c[k++] = i;
        return at(r[0], c[0]) * (at(r[1], c[1]) * at(r[2], c[2]) - at(r[1], c[2]) * at(r[2], c[1])) -
               at(r[1], c[0]) * (at(r[0], c[1]) * at(r[2], c[2]) - at(r[0], c[2]) * at(r[2], c[1])) +
               at(r[2], c[0]) * (at(r[0], c[1]) * at(r[1], c[2]) - at(r[0], c[2]) * at(r[1], c[1]));
    }

    /// All sixteen minors: minor[i][j] is minor3(i, j) to the last bit. The 2x2 determinants the
    /// expansions share are each worked out once, with fixed indices the compiler can unroll.
    constexpr void minors(T (*minor)[4]) const {
        // Without row i (or column j) the remaining three, in order.
        constexpr int rest[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
        // The expansion runs down the first remaining column; its 2x2 determinants take the other
        // two columns, one of the pairs (1, 2), (1, 3), (2, 3) for j = 3, 2 and 0 or 1.
        constexpr int pair[4] = {2, 2, 1, 0};
        constexpr int pairColumns[3][2] = {{1, 2}, {1, 3}, {2, 3}};
        T d[4][4][3] = {}; // rows ra < rb, column pair
        for (int ra = 0; ra < 4; ++ra)
            for (int rb = ra + 1; rb < 4; ++rb)
                for (int q = 0; q < 3; ++q) {
                    int const c1 = pairColumns[q][0], c2 = pairColumns[q][1];
                    d[ra][rb][q] = at(ra, c1) * at(rb, c2) - at(ra, c2) * at(rb, c1);
                }
        for (int i = 0; i < 4; ++i) {
            int const r0 = rest[i][0], r1 = rest[i][1], r2 = rest[i][2];
            for (int j = 0; j < 4; ++j) {
                int const c0 = rest[j][0], q = pair[j];
                minor[i][j] = at(r0, c0) * d[r1][r2][q] - at(r1, c0) * d[r0][r2][q] + at(r2, c0) * d[r0][r1][q];
            }
        }
    }

    /// True when every element of the upper-left 3x3 block is within eps of zero; such a frame is
    /// a degenerate link.
    constexpr bool isZero3(double eps) const {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (!(at(r, c) <= eps && at(r, c) >= -eps))
                    return false;
        return true;
    }

private:
    T m_[16];
};

using Matrix = BaseMatrix<double>;

// Builders. Angles are in radians; a row vector turns counter-clockwise about the positive axis.

template <typename T> BaseMatrix<T> xrotate(T angle) {
    BaseMatrix<T> m;
    T c = std::cos(angle), s = std::sin(angle);
    m.at(1, 1) = c;
    m.at(1, 2) = s;
    m.at(2, 1) = -s;
    m.at(2, 2) = c;
    return m;
}

template <typename T> BaseMatrix<T> yrotate(T angle) {
    BaseMatrix<T> m;
    T c = std::cos(angle), s = std::sin(angle);
    m.at(0, 0) = c;
    m.at(0, 2) = -s;
    m.at(2, 0) = s;
    m.at(2, 2) = c;
    return m;
}

template <typename T> BaseMatrix<T> zrotate(T angle) {
    BaseMatrix<T> m;
    T c = std::cos(angle), s = std::sin(angle);
    m.at(0, 0) = c;
    m.at(0, 1) = s;
    m.at(1, 0) = -s;
    m.at(1, 1) = c;
    return m;
}

template <typename T> BaseMatrix<T> scale(double f) {
    BaseMatrix<T> m;
    m.at(0, 0) = m.at(1, 1) = m.at(2, 2) = f;
    return m;
}

template <typename T> BaseMatrix<T> scale(Vector const& v) {
    BaseMatrix<T> m;
    m.at(0, 0) = v.x;
    m.at(1, 1) = v.y;
    m.at(2, 2) = v.z;
    return m;
}

template <typename T> BaseMatrix<T> translate(Vector const& v) {
    BaseMatrix<T> m;
    m.at(3, 0) = v.x;
    m.at(3, 1) = v.y;
    m.at(3, 2) = v.z;
    return m;
}

/// Writes the rotation about `axis` into m's upper-left 3x3 block and leaves the rest of m as it
/// is; nothing is written for |angle| <= 1e-8. An axis within 1e-10 of zero is used unnormalised.
template <typename T> void rotate(BaseMatrix<T>& m, T angle, Vector const& axis) {
    if (std::fabs(angle) <= 1e-8)
        return;
    Vector a = axis.normalized();
    T x = a.x, y = a.y, z = a.z;
    T c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    m.at(0, 0) = t * x * x + c;
    m.at(1, 1) = t * y * y + c;
    m.at(2, 2) = t * z * z + c;
    m.at(0, 1) = t * x * y + s * z;
    m.at(1, 0) = t * x * y - s * z;
    m.at(0, 2) = t * x * z - s * y;
    m.at(2, 0) = t * x * z + s * y;
    m.at(1, 2) = t * y * z + s * x;
    m.at(2, 1) = t * y * z - s * x;
}

/// Rotation about an arbitrary axis; for the coordinate axes it equals x/y/zrotate.
template <typename T> BaseMatrix<T> rotate(T angle, Vector const& axis) {
    BaseMatrix<T> m;
    rotate(m, angle, axis);
    return m;
}

// In-place forms: m = R * m, the new transform acting in m's local frame.

template <typename T> void xrotate(BaseMatrix<T>& m, T angle) {
    m = xrotate<T>(angle) * m;
}
template <typename T> void yrotate(BaseMatrix<T>& m, T angle) {
    m = yrotate<T>(angle) * m;
}
template <typename T> void zrotate(BaseMatrix<T>& m, T angle) {
    m = zrotate<T>(angle) * m;
}
template <typename T> void scale(BaseMatrix<T>& m, double f) {
    m = scale<T>(f) * m;
}
template <typename T> void scale(BaseMatrix<T>& m, Vector const& v) {
    m = scale<T>(v) * m;
}
template <typename T> void translate(BaseMatrix<T>& m, Vector const& v) {
    m = translate<T>(v) * m;
}

/// Element-wise a * (1 - t) + b * t with t clamped to [0, 1]; rotations are not re-orthonormalised.
template <typename T> BaseMatrix<T> lerp(BaseMatrix<T> const& a, BaseMatrix<T> const& b, double t) {
    if (t > 1)
        t = 1;
    if (t < 0)
        t = 0;
    return a * (1 - t) + b * t;
}

} // namespace mt
