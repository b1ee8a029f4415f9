#include "Axes.h"

#include <numbers>

Matrix64 const mat0 = MatrixRotX(-std::numbers::pi / 2.0) * MatrixScale(Vector64(1, 1, -1));
Matrix64 const mat1 = mat0;

namespace {

/// Row r of m (its first three columns) with y and z exchanged.
Vector64 swappedRow(mt::BaseMatrix<double> const& m, int r) {
    return Vector64(m.at(r, 0), m.at(r, 2), m.at(r, 1));
}

} // namespace

// The products with the axis matrix only move and exchange components, so they are written out
// as such: the arithmetic form would turn -0 into +0 and an infinity into NaN.

Matrix64 VerdoToC4d(mt::BaseMatrix<double> const& m) {
    return Matrix64(swappedRow(m, 3), swappedRow(m, 0), swappedRow(m, 2), swappedRow(m, 1));
}

mt::BaseMatrix<double> C4dToVerdo(Matrix64 const& h) {
    return mt::BaseMatrix<double>(h.v1.x, h.v1.z, h.v1.y, 0.0, //
                                  h.v3.x, h.v3.z, h.v3.y, 0.0, //
                                  h.v2.x, h.v2.z, h.v2.y, 0.0, //
                                  h.off.x, h.off.z, h.off.y, 1.0);
}

Vector64 VerdoToC4d(mt::Color const& c) {
    return Vector64(c.r(), c.g(), c.b());
}

Matrix64 sectionTurn() {
    return MatrixRotX(-std::numbers::pi / 2.0);
}
