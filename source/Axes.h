#pragma once
/// Conversions between engine axes and host axes. A point swaps its y and z. A matrix going to
/// the host is framed by the axis matrix on both sides (mat1 * M * mat0), and coming back by its
/// inverse; the axis matrix exchanges y and z and is its own inverse. Both directions are exact:
/// engine to host and back gives the same bits.

#include "HostMath.h"
#include "mt/Color.h"
#include "mt/Matrix.h"
#include "mt/Point.h"

/// The axis matrix, built as MatrixRotX(-pi/2) * MatrixScale(1, 1, -1): v1 = (1, 0, 0),
/// v2 = (0, 0, 1), v3 = (0, 1, 0), offset 0. mat0 and mat1 hold the same value.
extern Matrix64 const mat0;
extern Matrix64 const mat1;

/// The turn with which a sweep reads its cross-section from a host spline: a quarter about the
/// host's x, which lays the spline's xy plane into the plane across the path.
Matrix64 sectionTurn();

/// An engine transform in host form: offset, v1, v2, v3 are rows 3, 0, 2, 1 of m with their y and
/// z exchanged. Column 3 of m is not used.
Matrix64 VerdoToC4d(mt::BaseMatrix<double> const& m);
/// A host matrix in engine form, the inverse of the above: rows 0, 1, 2 are v1, v3, v2 with y and
/// z exchanged, row 3 the offset so exchanged, and column 3 is (0, 0, 0, 1).
mt::BaseMatrix<double> C4dToVerdo(Matrix64 const& h);

/// (p.x, p.z, p.y).
inline Vector64 VerdoToC4d(mt::Point const& p) {
    return Vector64(p.x, p.z, p.y);
}
/// (v.x, v.z, v.y).
inline mt::Point C4dToVerdoPoint(Vector64 const& v) {
    return mt::Point(v.x, v.z, v.y);
}
/// (r, g, b), widened to double.
Vector64 VerdoToC4d(mt::Color const& c);
