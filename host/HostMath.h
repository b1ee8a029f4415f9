#pragma once
/// The host's vectors and affine matrices. A matrix is an offset and three axis vectors, and acts
/// on column vectors: `m * p` = off + p.x * v1 + p.y * v2 + p.z * v3, so in `a * b` the right
/// operand `b` applies first. The host's axes are left-handed (see host/README.md for the sense
/// of its rotations).

#include "HostTypes.h"

struct Vector64 {
    Float x = 0.0, y = 0.0, z = 0.0;

    constexpr Vector64() = default;
    constexpr Vector64(Float x_, Float y_, Float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector64(Float s) : x(s), y(s), z(s) {}

    constexpr Vector64 operator+(Vector64 const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector64 operator-(Vector64 const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector64 operator-() const { return {-x, -y, -z}; }
    constexpr Vector64 operator*(Float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector64 operator/(Float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector64& operator+=(Vector64 const& o) { return *this = *this + o; }
    constexpr Vector64& operator-=(Vector64 const& o) { return *this = *this - o; }
    constexpr bool operator==(Vector64 const& o) const = default;

    Float GetLength() const;
    /// The unit vector; a zero vector stays zero.
    Vector64 GetNormalized() const;
};

constexpr Vector64 operator*(Float s, Vector64 const& v) {
    return v * s;
}
constexpr Float Dot(Vector64 const& a, Vector64 const& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vector64 Cross(Vector64 const& a, Vector64 const& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using Vector = Vector64;

struct Matrix64 {
    Vector64 off{0, 0, 0};
    Vector64 v1{1, 0, 0};
    Vector64 v2{0, 1, 0};
    Vector64 v3{0, 0, 1};

    /// The identity.
    constexpr Matrix64() = default;
    constexpr Matrix64(Vector64 const& off_, Vector64 const& v1_, Vector64 const& v2_, Vector64 const& v3_)
        : off(off_), v1(v1_), v2(v2_), v3(v3_) {}

    /// The point transform: off + p.x * v1 + p.y * v2 + p.z * v3.
    constexpr Vector64 operator*(Vector64 const& p) const { return off + TransformVector(p); }
    /// The direction transform: the axes act, the offset does not.
    constexpr Vector64 TransformVector(Vector64 const& d) const { return v1 * d.x + v2 * d.y + v3 * d.z; }
    /// The product in which `o` applies first, then this.
    constexpr Matrix64 operator*(Matrix64 const& o) const {
        return {*this * o.off, TransformVector(o.v1), TransformVector(o.v2), TransformVector(o.v3)};
    }
    constexpr bool operator==(Matrix64 const& o) const = default;
};

/// The inverse; a matrix whose axes are linearly dependent (determinant 0) inverts to the zero
/// matrix, offset and axes all zero.
Matrix64 operator!(Matrix64 const& m);

using Matrix = Matrix64;

/// Rotations by w radians about the host's x, y and z axes (column form, host/README.md):
/// MatrixRotX(w) has v2 = (0, cos w, -sin w) and v3 = (0, sin w, cos w). At whole multiples of a
/// quarter turn the sine and cosine are exactly 0 or +-1.
Matrix64 MatrixRotX(Float w);
Matrix64 MatrixRotY(Float w);
Matrix64 MatrixRotZ(Float w);
/// Scaling of the three axes by s.x, s.y and s.z.
Matrix64 MatrixScale(Vector64 const& s);
