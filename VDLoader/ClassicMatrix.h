#pragma once
/// The plain-array matrix library of the classic components. A matrix is a 4x4 array of doubles,
/// element [r][c] in row r and column c, with the row-vector convention of `mt::BaseMatrix<double>`:
/// a point (x, y, z) becomes (x, y, z, 1) times the matrix, rows 0 to 2 are a frame's x, y and z
/// axes and row 3 its origin. A vector is an array of three doubles; a 3x3 array turns vectors.
///
/// The classic geometry is reproduced to the last bit with these functions, so each keeps the
/// arithmetic order it documents. Every function reads all of its inputs before it writes its
/// output, so an output may be the same array as any input. None keeps state between calls.

#include "mt/Matrix.h"

/// The 4x4 identity (two names for the same table).
extern double const TSF_Identity[4][4];
extern double const matrixh_Identity[4][4];
/// The 3x3 identity.
extern double const matrix3D_Identity[3][3];
/// (0, 0, 1): +z, the direction towards which every tropism turns.
extern double const vector3D_Z[3];

// Vectors

/// Divides v by its length l and answers 1; when l < 1e-8, leaves v unchanged and answers 0.
int normalize_vector3D(double* v);
/// dst = src.
void copy_vector3D(double* dst, double const* src);
/// out = a + b.
void add_vector3D(double* out, double const* a, double const* b);

// Matrices

/// dst = src (sixteen values).
void copy_matrixh(double (*dst)[4], double const (*src)[4]);
/// out = b * a, the full 4x4 product with b on the left: a point times out is taken by b first,
/// then by a. Element (i, j) sums b[i][k] * a[k][j] for k = 0 to 3 in order.
void mult_matrixh(double (*out)[4], double const (*a)[4], double const (*b)[4]);
/// The affine product b * a: the upper 3x3 block of out is b's block times a's block; out's row 3
/// is (b's row 3 times a's block) + a's row 3; out's column 3 is (0, 0, 0, 1).
void mult_matrix3h(double (*out)[4], double const (*a)[4], double const (*b)[4]);
/// out = the transpose of m.
void transpose_matrixh(double (*out)[4], double const (*m)[4]);
/// The cofactors of m, transposed, each divided by the determinant of m's upper-left 3x3 block:
/// the exact inverse of an affine m (column 3 = (0, 0, 0, 1)). A determinant of 0, or an element
/// that is not finite (an inverse too large to represent, or NaN in m), gives the identity, like
/// `mt::BaseMatrix::inverted` for a singular matrix.
void inverse_matrixh(double (*out)[4], double const (*m)[4]);

// Matrices acting on vectors

/// h = (v, 1) times m over all four columns; out = (h0, h1, h2) when h3 is exactly 1, divided by
/// h3 when |h3| >= 1e-8, else (h0, h1, h2) undivided.
void matrixh_mult_vector3D(double* out, double const (*m)[4], double const* v);
/// out = (v, 1) times m, columns 0 to 2: a point, without division.
void matrix3h_mult_vector3D(double* out, double const (*m)[4], double const* v);
/// out = v times the upper 3x3 block of m: a direction.
void matrix3h_rotate_vector3D(double* out, double const (*m)[4], double const* v);
/// out = v times the 3x3 array m.
void matrix3D_mult_vector3D(double* out, double const (*m)[3], double const* v);

// Turns

/// The turn about z that takes the x axis to v's direction in the xy plane; the identity when
/// sqrt(v.x^2 + v.y^2) <= 1e-8.
void align_x_matrixh(double (*out)[4], double const* v);
/// The turn that takes the z axis to v's direction: a turn about x into the xz plane, then about
/// y. The identity when |v| < 1e-8; the turn about x is left out when sqrt(v.y^2 + v.z^2) <= 1e-8.
void turn_to_point3D_matrixh(double (*out)[4], double const* v);

namespace vd {

/// The two steps of the turn towards a vector v = (x, y, z) with r = |v| and s = sqrt(y^2 + z^2).
/// The turn about x: tx is the identity with [1][1] = z/s, [1][2] = -y/s, [2][1] = y/s,
/// [2][2] = z/s, and rx is the transpose of tx's block, which takes v itself to (x, 0, s).
void classicTurnAboutX(double (*tx)[4], double (*rx)[3], double y, double z, double s);
/// The turn about y for a vector (x, 0, z) of length r: the identity with [0][0] = z/r,
/// [0][2] = -x/r, [2][0] = x/r, [2][2] = z/r.
void classicTurnAboutY(double (*ty)[4], double x, double z, double r);

/// Copies element (r, c) of m to out[r][c].
void classicFromMatrix(double (*out)[4], mt::BaseMatrix<double> const& m);
/// Copies a[r][c] to element (r, c).
mt::BaseMatrix<double> classicToMatrix(double const (*a)[4]);
/// True when every element of a equals the one of b (0.0 and -0.0 count as equal, NaN as
/// different): whether a classic step changed a matrix at all.
bool classicSameMatrix(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b);

} // namespace vd
