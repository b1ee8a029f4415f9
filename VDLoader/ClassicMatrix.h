#pragma once
/// The plain-array matrix library of the classic components. A matrix is a 4x4 array of doubles,
/// element [r][c] in row r and column c, with the row-vector convention of `mt::BaseMatrix<double>`:
/// a point (x, y, z) becomes (x, y, z, 1) times the matrix, rows 0 to 2 are a frame's x, y and z
/// axes and row 3 its origin. A vector is an array of three doubles; a 3x3 array turns vectors.
///
/// The classic geometry is reproduced to the last bit with these functions, so each keeps the
/// arithmetic order it documents. Every function reads all of its inputs before it writes its
/// output, so an output may be the same array as any input. None keeps state between calls.
/// They are defined here, inline: the classic spines call them a few times per frame, where a
/// call and the copies around it would cost more than the arithmetic.

#include <cmath>
#include <cstring>

#include "mt/Matrix.h"

/// The 4x4 identity (two names for the same table).
inline constexpr double TSF_Identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
inline constexpr double matrixh_Identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
/// The 3x3 identity.
inline constexpr double matrix3D_Identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
/// (0, 0, 1): +z, the direction towards which every tropism turns.
inline constexpr double vector3D_Z[3] = {0, 0, 1};

// Vectors

/// Divides v by its length l and answers 1; when l < 1e-8, leaves v unchanged and answers 0.
inline int normalize_vector3D(double* v);
/// dst = src.
inline void copy_vector3D(double* dst, double const* src);
/// out = a + b.
inline void add_vector3D(double* out, double const* a, double const* b);

// Matrices

/// dst = src (sixteen values).
inline void copy_matrixh(double (*dst)[4], double const (*src)[4]);
/// out = b * a, the full 4x4 product with b on the left: a point times out is taken by b first,
/// then by a. Element (i, j) sums b[i][k] * a[k][j] for k = 0 to 3 in order.
inline void mult_matrixh(double (*out)[4], double const (*a)[4], double const (*b)[4]);
/// The affine product b * a: the upper 3x3 block of out is b's block times a's block; out's row 3
/// is (b's row 3 times a's block) + a's row 3; out's column 3 is (0, 0, 0, 1).
inline void mult_matrix3h(double (*out)[4], double const (*a)[4], double const (*b)[4]);
/// out = the transpose of m.
inline void transpose_matrixh(double (*out)[4], double const (*m)[4]);
/// The cofactors of m, transposed, each divided by the determinant of m's upper-left 3x3 block:
/// the exact inverse of an affine m (column 3 = (0, 0, 0, 1)). A determinant of 0, or an element
/// that is not finite (an inverse too large to represent, or NaN in m), gives the identity, like
/// `mt::BaseMatrix::inverted` for a singular matrix.
inline void inverse_matrixh(double (*out)[4], double const (*m)[4]);

// Matrices acting on vectors

/// h = (v, 1) times m over all four columns; out = (h0, h1, h2) when h3 is exactly 1, divided by
/// h3 when |h3| >= 1e-8, else (h0, h1, h2) undivided.
inline void matrixh_mult_vector3D(double* out, double const (*m)[4], double const* v);
/// out = (v, 1) times m, columns 0 to 2: a point, without division.
inline void matrix3h_mult_vector3D(double* out, double const (*m)[4], double const* v);
/// out = v times the upper 3x3 block of m: a direction.
inline void matrix3h_rotate_vector3D(double* out, double const (*m)[4], double const* v);
/// out = v times the 3x3 array m.
inline void matrix3D_mult_vector3D(double* out, double const (*m)[3], double const* v);

// Turns

/// The turn about z that takes the x axis to v's direction in the xy plane; the identity when
/// sqrt(v.x^2 + v.y^2) <= 1e-8.
inline void align_x_matrixh(double (*out)[4], double const* v);
/// The turn that takes the z axis to v's direction: a turn about x into the xz plane, then about
/// y. The identity when |v| < 1e-8; the turn about x is left out when sqrt(v.y^2 + v.z^2) <= 1e-8.
inline void turn_to_point3D_matrixh(double (*out)[4], double const* v);

namespace vd {

/// The two steps of the turn towards a vector v = (x, y, z) with r = |v| and s = sqrt(y^2 + z^2).
/// The turn about x: tx is the identity with [1][1] = z/s, [1][2] = -y/s, [2][1] = y/s,
/// [2][2] = z/s, and rx is the transpose of tx's block, which takes v itself to (x, 0, s).
inline void classicTurnAboutX(double (*tx)[4], double (*rx)[3], double y, double z, double s);
/// The turn about y for a vector (x, 0, z) of length r: the identity with [0][0] = z/r,
/// [0][2] = -x/r, [2][0] = x/r, [2][2] = z/r.
inline void classicTurnAboutY(double (*ty)[4], double x, double z, double r);

/// Copies element (r, c) of m to out[r][c].
inline void classicFromMatrix(double (*out)[4], mt::BaseMatrix<double> const& m);
/// Copies a[r][c] to element (r, c).
inline mt::BaseMatrix<double> classicToMatrix(double const (*a)[4]);
/// a * b of the matrix type (a acts first on a point), to the last bit, two lanes at a time.
inline mt::BaseMatrix<double> classicProduct(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b);
/// The sixteen 3x3 minors of m: minor[i][j] is the determinant of m without row i and column j,
/// expanded as `mt::BaseMatrix::minor3` expands it, to the last bit. The 2x2 determinants the
/// expansions share are each computed once.
inline void classicMinors(double (*minor)[4], double const (*m)[4]);
/// The inverse of m exactly as `mt::BaseMatrix::inverted` computes it: the cofactors times the
/// reciprocal of the determinant expanded along column 0; the identity for a determinant of
/// exactly 0.
inline void classicInverted(double (*out)[4], double const (*m)[4]);
/// True when every element of a equals the one of b (0.0 and -0.0 count as equal, NaN as
/// different): whether a classic step changed a matrix at all.
inline bool classicSameMatrix(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b);

} // namespace vd

// Definitions. Each function builds its result in a local array and copies it out last, so that
// the output may alias an input.

namespace vd::classiclanes {

// Two doubles at a time: each lane rounds exactly as the same scalar operation does, so a product
// written with them keeps every bit of the scalar one while doing half the instructions. Only
// +, -, * and / are used, never a fused multiply-add.
typedef double Lanes __attribute__((vector_size(16)));

inline Lanes load(double const* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(double* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

/// The rows of m, each as its columns (0, 1) and (2, 3).
struct Rows {
    Lanes row[4][2];
    Rows() = default;
    explicit Rows(double const (*m)[4]) {
        for (int k = 0; k < 4; ++k) {
            row[k][0] = load(&m[k][0]);
            row[k][1] = load(&m[k][2]);
        }
    }
    void storeTo(double (*m)[4]) const {
        for (int k = 0; k < 4; ++k) {
            store(&m[k][0], row[k][0]);
            store(&m[k][2], row[k][1]);
        }
    }
};

} // namespace vd::classiclanes

inline int normalize_vector3D(double* v) {
    double const l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l < 1e-8)
        return 0;
    v[0] = v[0] / l;
    v[1] = v[1] / l;
    v[2] = v[2] / l;
    return 1;
}

inline void copy_vector3D(double* dst, double const* src) {
    double const r[3] = {src[0], src[1], src[2]};
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
}

inline void add_vector3D(double* out, double const* a, double const* b) {
    double const r[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    copy_vector3D(out, r);
}

inline void copy_matrixh(double (*dst)[4], double const (*src)[4]) {
    if (dst == src)
        return;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst[r][c] = src[r][c];
}

inline void mult_matrixh(double (*out)[4], double const (*a)[4], double const (*b)[4]) {
    // Element (i, j) is ((b[i][0] a[0][j] + b[i][1] a[1][j]) + b[i][2] a[2][j]) + b[i][3] a[3][j],
    // for columns j, j + 1 at once.
    using namespace vd::classiclanes;
    Rows const A(a);
    Rows r;
    for (int i = 0; i < 4; ++i)
        for (int h = 0; h < 2; ++h)
            r.row[i][h] = b[i][0] * A.row[0][h] + b[i][1] * A.row[1][h] + b[i][2] * A.row[2][h] +
                          b[i][3] * A.row[3][h];
    r.storeTo(out);
}

inline void mult_matrix3h(double (*out)[4], double const (*a)[4], double const (*b)[4]) {
    // As `mult_matrixh` without the terms of row 3 in the block; column 3 is set afterwards.
    using namespace vd::classiclanes;
    Rows const A(a);
    Rows r;
    for (int i = 0; i < 3; ++i)
        for (int h = 0; h < 2; ++h)
            r.row[i][h] = b[i][0] * A.row[0][h] + b[i][1] * A.row[1][h] + b[i][2] * A.row[2][h];
    for (int h = 0; h < 2; ++h)
        r.row[3][h] = (b[3][0] * A.row[0][h] + b[3][1] * A.row[1][h] + b[3][2] * A.row[2][h]) + A.row[3][h];
    r.storeTo(out);
    for (int i = 0; i < 4; ++i)
        out[i][3] = i == 3 ? 1.0 : 0.0;
}

inline void transpose_matrixh(double (*out)[4], double const (*m)[4]) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m[j][i];
    copy_matrixh(out, r);
}

inline void matrixh_mult_vector3D(double* out, double const (*m)[4], double const* v) {
    double h[4];
    for (int c = 0; c < 4; ++c)
        h[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + m[3][c];
    if (h[3] == 1.0) {
        copy_vector3D(out, h);
    } else if (std::fabs(h[3]) >= 1e-8) {
        double const r[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
        copy_vector3D(out, r);
    } else {
        copy_vector3D(out, h);
    }
}

inline void matrix3h_mult_vector3D(double* out, double const (*m)[4], double const* v) {
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + m[3][c];
    copy_vector3D(out, r);
}

inline void matrix3h_rotate_vector3D(double* out, double const (*m)[4], double const* v) {
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
    copy_vector3D(out, r);
}

inline void matrix3D_mult_vector3D(double* out, double const (*m)[3], double const* v) {
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
    copy_vector3D(out, r);
}

inline void align_x_matrixh(double (*out)[4], double const* v) {
    double r[4][4];
    copy_matrixh(r, matrixh_Identity);
    double const l = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (l > 1e-8) {
        r[0][0] = v[0] / l;
        r[0][1] = v[1] / l;
        r[1][0] = -v[1] / l;
        r[1][1] = v[0] / l;
    }
    copy_matrixh(out, r);
}

namespace vd {

inline void classicTurnAboutX(double (*tx)[4], double (*r)[3], double y, double z, double s) {
    copy_matrixh(tx, matrixh_Identity);
    tx[1][1] = z / s;
    tx[1][2] = -y / s;
    tx[2][1] = y / s;
    tx[2][2] = z / s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = matrix3D_Identity[i][j];
    r[1][1] = z / s;
    r[1][2] = y / s;
    r[2][1] = -y / s;
    r[2][2] = z / s;
}

inline void classicTurnAboutY(double (*ty)[4], double x, double z, double r) {
    copy_matrixh(ty, matrixh_Identity);
    ty[0][0] = z / r;
    ty[0][2] = -x / r;
    ty[2][0] = x / r;
    ty[2][2] = z / r;
}

inline void classicFromMatrix(double (*out)[4], mt::BaseMatrix<double> const& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = m.at(r, c);
}

inline mt::BaseMatrix<double> classicToMatrix(double const (*a)[4]) {
    mt::BaseMatrix<double> m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = a[r][c];
    return m;
}

inline bool classicSameMatrix(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(a.at(r, c) == b.at(r, c)))
                return false;
    return true;
}

inline mt::BaseMatrix<double> classicProduct(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b) {
    double x[4][4], y[4][4];
    classicFromMatrix(x, a);
    classicFromMatrix(y, b);
    mult_matrixh(x, y, x);
    return classicToMatrix(x);
}

inline void classicMinors(double (*minor)[4], double const (*m)[4]) {
    classicToMatrix(m).minors(minor);
}

inline void classicInverted(double (*out)[4], double const (*m)[4]) {
    classicFromMatrix(out, classicToMatrix(m).inverted());
}

} // namespace vd

inline void inverse_matrixh(double (*out)[4], double const (*m)[4]) {
    double minor[4][4];
    vd::classicMinors(minor, m);
    double const det = minor[3][3];
    // A singular frame has no inverse, and one too large to represent is no better: both give the
    // identity rather than infinities or NaN that would spread through every later product.
    if (det == 0.0) {
        copy_matrixh(out, matrixh_Identity);
        return;
    }
    using namespace vd::classiclanes;
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[j][i] = ((i + j) % 2 == 0) ? minor[i][j] : -minor[i][j];
    bool finite = true;
    for (int j = 0; j < 4; ++j) {
        store(&r[j][0], load(&r[j][0]) / det);
        store(&r[j][2], load(&r[j][2]) / det);
        for (int i = 0; i < 4; ++i)
            finite = finite && std::isfinite(r[j][i]);
    }
    copy_matrixh(out, finite ? r : matrixh_Identity);
}

inline void turn_to_point3D_matrixh(double (*out)[4], double const* v) {
    double q[3] = {v[0], v[1], v[2]};
    double const r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (r < 1e-8) {
        copy_matrixh(out, matrixh_Identity);
        return;
    }
    double const s = std::sqrt(q[1] * q[1] + q[2] * q[2]);
    double ty[4][4];
    if (s > 1e-8) {
        double tx[4][4], rx[3][3];
        vd::classicTurnAboutX(tx, rx, q[1], q[2], s);
        matrix3D_mult_vector3D(q, rx, q);
        vd::classicTurnAboutY(ty, q[0], q[2], r);
        mult_matrix3h(out, tx, ty);
    } else {
        vd::classicTurnAboutY(ty, q[0], q[2], r);
        copy_matrixh(out, ty);
    }
}
