/*
 * Gives gtest assertion helpers for the host adapter tests. samePoint compares engine points
 * exactly, nearPoint compares them within a tolerance, and sameMatrix compares 4x4 matrices cell
 * by cell. On failure each helper reports the values that differ.
 */
#pragma once
// Helpers shared by the tests of the host adapters.

#include <gtest/gtest.h>

#include <cmath>

#include "mt/Matrix.h"
#include "mt/Point.h"

namespace plugintest {

inline testing::AssertionResult samePoint(mt::Point const& got, mt::Point const& want) {
    if (got.x == want.x && got.y == want.y && got.z == want.z)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

// The tolerance applies to each coordinate on its own, not to the distance between the points.
// Outside it, samePoint is called only to build the failure message, which prints both points.
inline testing::AssertionResult nearPoint(mt::Point const& got, mt::Point const& want, double tol = 1e-12) {
    if (std::abs(got.x - want.x) <= tol && std::abs(got.y - want.y) <= tol && std::abs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return samePoint(got, want);
}

inline testing::AssertionResult sameMatrix(mt::BaseMatrix<double> const& got, mt::BaseMatrix<double> const& want,
                                           double tol = 1e-12) {
    // Checks all sixteen cells in row-major order and reports only the first cell that differs by
    // more than tol.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(got.at(r, c) - want.at(r, c)) > tol)
                return testing::AssertionFailure() << "differs at (" << r << ", " << c << "): " << got.at(r, c)
                                                   << " vs " << want.at(r, c);
    return testing::AssertionSuccess();
}

} // namespace plugintest
