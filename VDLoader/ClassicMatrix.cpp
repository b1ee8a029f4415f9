/*
 * Out-of-line definitions of the plain-array vector and matrix helpers and their conversions to
 * and from mt::BaseMatrix<double>. Products, inverse and transforms use the row-vector convention,
 * so a point is a row times the matrix and row 3 carries the translation. turn_to_point3D_matrixh
 * is built from the two single-axis turns. inverse_matrixh goes through the matrix type to reuse
 * its 3x3 minors.
 */
#include "ClassicMatrix.h"

#include <cmath>

double const TSF_Identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
double const matrixh_Identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
double const matrix3D_Identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
double const vector3D_Z[3] = {0, 0, 1};

// Each function below builds its result in a local array and copies it out last, so that the
// output may alias an input.

// Vectors

int normalize_vector3D(double* v) {
    // The 1e-8 cut keeps a near-zero vector from being divided into huge or NaN components; v is
    // then left as it was, so callers must check the 0 answer.
    double const l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l < 1e-8)
        return 0;
    v[0] = v[0] / l;
    v[1] = v[1] / l;
    v[2] = v[2] / l;
    return 1;
}

void copy_vector3D(double* dst, double const* src) {
    double const r[3] = {src[0], src[1], src[2]};
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
}

void add_vector3D(double* out, double const* a, double const* b) {
    double const r[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    copy_vector3D(out, r);
}

// Matrices

void copy_matrixh(double (*dst)[4], double const (*src)[4]) {
    if (dst == src)
        return;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst[r][c] = src[r][c];
}

void mult_matrixh(double (*out)[4], double const (*a)[4], double const (*b)[4]) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = b[i][0] * a[0][j] + b[i][1] * a[1][j] + b[i][2] * a[2][j] + b[i][3] * a[3][j];
    copy_matrixh(out, r);
}

void mult_matrix3h(double (*out)[4], double const (*a)[4], double const (*b)[4]) {
    double r[4][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = b[i][0] * a[0][j] + b[i][1] * a[1][j] + b[i][2] * a[2][j];
        r[i][3] = 0.0;
    }
    for (int j = 0; j < 3; ++j)
        r[3][j] = (b[3][0] * a[0][j] + b[3][1] * a[1][j] + b[3][2] * a[2][j]) + a[3][j];
    r[3][3] = 1.0;
    copy_matrixh(out, r);
}

void transpose_matrixh(double (*out)[4], double const (*m)[4]) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m[j][i];
    copy_matrixh(out, r);
}

void inverse_matrixh(double (*out)[4], double const (*m)[4]) {
    mt::BaseMatrix<double> const mm = vd::classicToMatrix(m);
    // Dropping row 3 and column 3 leaves the determinant of the upper-left 3x3 block, which is the
    // full determinant only when column 3 is (0, 0, 0, 1).
    double const det = mm.minor3(3, 3);
    double r[4][4];
    bool finite = det != 0.0;
    for (int i = 0; i < 4 && finite; ++i)
        for (int j = 0; j < 4; ++j) {
            double const c = mm.minor3(i, j);
            // Cofactor (i, j) is stored at r[j][i], transposing as it goes; the outer loop stops
            // after the row holding the first non-finite element.
            r[j][i] = (((i + j) % 2 == 0) ? c : -c) / det;
            finite = finite && std::isfinite(r[j][i]);
        }
    // A singular frame has no inverse, and one too large to represent is no better: both give the
    // identity rather than infinities or NaN that would spread through every later product.
    copy_matrixh(out, finite ? r : matrixh_Identity);
}

// Matrices acting on vectors

void matrixh_mult_vector3D(double* out, double const (*m)[4], double const* v) {
    double h[4];
    for (int c = 0; c < 4; ++c)
        h[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + m[3][c];
    // An exact 1 skips the division, so affine points keep every bit; a w smaller than 1e-8 is
    // left undivided rather than blowing up.
    if (h[3] == 1.0) {
        copy_vector3D(out, h);
    } else if (std::fabs(h[3]) >= 1e-8) {
        double const r[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
        copy_vector3D(out, r);
    } else {
        copy_vector3D(out, h);
    }
}

void matrix3h_mult_vector3D(double* out, double const (*m)[4], double const* v) {
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + m[3][c];
    copy_vector3D(out, r);
}

void matrix3h_rotate_vector3D(double* out, double const (*m)[4], double const* v) {
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
    copy_vector3D(out, r);
}

void matrix3D_mult_vector3D(double* out, double const (*m)[3], double const* v) {
    double r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
    copy_vector3D(out, r);
}

// Turns

void align_x_matrixh(double (*out)[4], double const* v) {
    double r[4][4];
    copy_matrixh(r, matrixh_Identity);
    // Only x and y count, so v's z is ignored. For v = (3, 4, 9), l = 5, row 0 becomes (0.6, 0.8,
    // 0, 0) and row 1 becomes (-0.8, 0.6, 0, 0).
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

void classicTurnAboutX(double (*tx)[4], double (*r)[3], double y, double z, double s) {
    copy_matrixh(tx, matrixh_Identity);
    // s must be nonzero. For y = 3, z = 4, s = 5, rx takes (x, 3, 4) to (x, 0, 5).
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

void classicTurnAboutY(double (*ty)[4], double x, double z, double r) {
    copy_matrixh(ty, matrixh_Identity);
    // r must be nonzero. For (x, z) = (3, 4) and r = 5, row 2 becomes (0.6, 0, 0.8), so the z axis
    // lands on (3, 0, 4)'s direction.
    ty[0][0] = z / r;
    ty[0][2] = -x / r;
    ty[2][0] = x / r;
    ty[2][2] = z / r;
}

} // namespace vd

void turn_to_point3D_matrixh(double (*out)[4], double const* v) {
    double q[3] = {v[0], v[1], v[2]};
    double const r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (r < 1e-8) {
        copy_matrixh(out, matrixh_Identity);
        return;
    }
    double const s = std::sqrt(q[1] * q[1] + q[2] * q[2]);
    double tx[4][4], rx[3][3], ty[4][4];
    bool const turnX = s > 1e-8;
    if (turnX) {
        vd::classicTurnAboutX(tx, rx, q[1], q[2], s);
        matrix3D_mult_vector3D(q, rx, q);
    }
    vd::classicTurnAboutY(ty, q[0], q[2], r);
    // The point is taken by ty first, then by tx. ty turns z onto v's image in the xz plane, and
    // tx, the transpose of rx, turns that back out to v.
    if (turnX)
        mult_matrix3h(out, tx, ty);
    else
        copy_matrixh(out, ty);
}

namespace vd {

void classicFromMatrix(double (*out)[4], mt::BaseMatrix<double> const& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = m.at(r, c);
}

bool classicSameMatrix(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(a.at(r, c) == b.at(r, c)))
                return false;
    return true;
}

mt::BaseMatrix<double> classicToMatrix(double const (*a)[4]) {
    mt::BaseMatrix<double> m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = a[r][c];
    return m;
}

} // namespace vd
