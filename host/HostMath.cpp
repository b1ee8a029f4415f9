#include "HostMath.h"

#include <cmath>
#include <numbers>

Float Vector64::GetLength() const {
    return std::sqrt(Dot(*this, *this));
}

Vector64 Vector64::GetNormalized() const {
    Float const l = GetLength();
    return l > 0.0 ? *this / l : *this;
}

Matrix64 operator!(Matrix64 const& m) {
    // The axes are the columns of the 3x3 part; its inverse is the transposed cofactors over the
    // determinant, and the offset is carried back through it.
    Vector64 const c1 = Cross(m.v2, m.v3), c2 = Cross(m.v3, m.v1), c3 = Cross(m.v1, m.v2);
    Float const det = Dot(m.v1, c1);
    if (det == 0.0)
        return Matrix64(Vector64(), Vector64(), Vector64(), Vector64());
    // Rows of the inverse are c1, c2, c3 divided by det; the matrix stores columns.
    Vector64 const r1 = c1 / det, r2 = c2 / det, r3 = c3 / det;
    Matrix64 inv(Vector64(), Vector64(r1.x, r2.x, r3.x), Vector64(r1.y, r2.y, r3.y),
                 Vector64(r1.z, r2.z, r3.z));
    inv.off = -inv.TransformVector(m.off);
    return inv;
}

namespace {

/// Sine and cosine that are exact at whole quarter turns, where the library's values are off by
/// a rounding error (cos(pi/2) is 6e-17, not 0).
void sinCos(Float w, Float& s, Float& c) {
    Float const quarters = w / (std::numbers::pi / 2.0);
    if (std::isfinite(quarters) && quarters == std::nearbyint(quarters)) {
        static constexpr Float kSin[4] = {0, 1, 0, -1};
        static constexpr Float kCos[4] = {1, 0, -1, 0};
        long long const q = static_cast<long long>(std::fmod(quarters, 4.0));
        int const k = static_cast<int>((q % 4 + 4) % 4);
        s = kSin[k];
        c = kCos[k];
        return;
    }
    s = std::sin(w);
    c = std::cos(w);
}

} // namespace

Matrix64 MatrixRotX(Float w) {
    Float s, c;
    sinCos(w, s, c);
    return {Vector64(), Vector64(1, 0, 0), Vector64(0, c, -s), Vector64(0, s, c)};
}

Matrix64 MatrixRotY(Float w) {
    Float s, c;
    sinCos(w, s, c);
    return {Vector64(), Vector64(c, 0, s), Vector64(0, 1, 0), Vector64(-s, 0, c)};
}

Matrix64 MatrixRotZ(Float w) {
    Float s, c;
    sinCos(w, s, c);
    return {Vector64(), Vector64(c, -s, 0), Vector64(s, c, 0), Vector64(0, 0, 1)};
}

Matrix64 MatrixScale(Vector64 const& s) {
    return {Vector64(), Vector64(s.x, 0, 0), Vector64(0, s.y, 0), Vector64(0, 0, s.z)};
}
