#pragma once
// The number of copies a generator makes from its float number of copies, shared by the
// generators whose "fractional count" switch means the same.

#include <climits>
#include <cmath>

namespace vd {

/// ceil(number) when `fractional` (the last copy is then scaled by the rest), else floor(number).
/// -1 when the number is NaN or the count does not fit an int, so no conversion leaves the range.
inline int copyCount(double number, bool fractional) {
    double const rounded = fractional ? std::ceil(number) : std::floor(number);
    if (!(rounded > double(INT_MIN) && rounded < double(INT_MAX)))
        return -1;
    return static_cast<int>(rounded);
}

} // namespace vd
