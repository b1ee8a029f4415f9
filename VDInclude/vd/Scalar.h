#pragma once
/// Scalar helpers whose tie and NaN behaviour the geometry code relies on.

namespace vd {

/// lo when lo > x, else hi when x > hi, else x. The lower bound is tested first, so with
/// lo > hi every x below lo gives lo and every other x gives hi.
constexpr double clamp(double x, double lo, double hi) {
    if (lo > x)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

/// a when a > b, otherwise b (ties and a NaN in a give b).
constexpr double max(double a, double b) {
    return a > b ? a : b;
}

} // namespace vd
