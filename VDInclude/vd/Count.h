#pragma once
/// The bounds on every count or size that comes from outside: a parameter a user types, a value a
/// plant file holds, a stored record. Each such count passes `boundCount` (or a helper built on
/// it) before it reaches a loop, a reserve or an int sum, so that no single value can ask for
/// more than these, whatever the caller's own settings (which may bound further, as the import's
/// count settings do for fuzzing):
///
/// - `countLimit`, 100,000: what one count lays along a line. The copies of a hydra,
///   phyllotaxis, classic hydra, wreath or phi-ball; the nodes and kinks along a branch, and the
///   children a whorl puts on the nodes of one path segment (nodes times whorl); the steps of a
///   curvature spline, horn, leaf or extrusion; the stations, nodes and samples of a classic tree;
///   a copy index; grass guides, guides per tuft and guide segments; the vertices of a stored
///   curve (a record that claims more is refused).
/// - `resolutionLimit`, 256: the segments along one side of a grid. The segments of the solids
///   (box, sphere, cone, cylinder, disk, plane), a plant-file primitive's Resolution and a tube's
///   Points, so that one grid stays below 66,000 cells and a box below 400,000.
///
/// A finite value beyond a bound is taken as the bound, not refused: a hydra of 1e9 copies makes
/// 100,000. Real plants stay far below both. Where an infinite count means nothing (the copies
/// and steps of the engine's components), `finiteCount` and `copyCount` treat it like NaN.
///
/// Those counts also have a floor, `countFloor`: a count of smaller size makes nothing, as a
/// count of 0 does. The walks divide by the count they are given (a length by its steps, a ring
/// by its copies), and a subnormal count turns any length into infinity.
///
/// Sizes (a length, a radius, a stretch, a factor by which a component scales what it makes) are
/// held to `sizeLimit` by `boundSize`, so that a product of a few of them, of curve values and of
/// a length divided by a count stays finite: the length and z stretch of a curvature spline, the
/// radius of a hydra, the spacing weight and detail compensation of a phyllotaxis, the thickness
/// a branch inherits, and the length, length variation and noise of grass guides.

#include <climits>
#include <cmath>
#include <limits>

namespace vd {

/// The most of anything one count lays along a line.
inline constexpr int countLimit = 100000;
/// The most segments along one side of a grid.
inline constexpr int resolutionLimit = 256;
/// The least size of a count that makes anything.
inline constexpr double countFloor = 1e-8;
/// The largest size of a length or factor; curves hold values of the same bound.
inline constexpr double sizeLimit = 1e15;

/// x held to [-limit, limit]: finite values beyond it and the infinities become the nearer
/// bound, the fraction of a value inside is kept, NaN stays NaN (every count test takes it as
/// nothing).
inline double boundCount(double x, int limit = countLimit) {
    double const l = limit;
    if (x > l)
        return l;
    if (x < -l)
        return -l;
    return x;
}

/// n held to [-limit, limit].
inline int boundCount(int n, int limit = countLimit) {
    if (n > limit)
        return limit;
    if (n < -limit)
        return -limit;
    return n;
}

/// A count whose infinity means nothing: NaN for NaN and the infinities, 0 for a size below
/// `countFloor`, else `boundCount`. What a walk divides by is this value, never the raw one.
inline double finiteCount(double x, int limit = countLimit) {
    if (!std::isfinite(x))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) < countFloor)
        return 0.0;
    return boundCount(x, limit);
}

/// x held to [-sizeLimit, sizeLimit]: finite values beyond it and the infinities become the
/// nearer bound; NaN stays NaN.
inline double boundSize(double x) {
    if (x > sizeLimit)
        return sizeLimit;
    if (x < -sizeLimit)
        return -sizeLimit;
    return x;
}

/// The number of copies a generator makes from its float number of copies: ceil(number) when
/// `fractional` (the last copy is then scaled by the rest), else floor(number), of the number
/// bounded by `finiteCount`; -1 for NaN and the infinities. Callers take the rest from the same
/// bounded number.
inline int copyCount(double number, bool fractional) {
    double const bounded = finiteCount(number);
    if (std::isnan(bounded))
        return -1;
    return static_cast<int>(fractional ? std::ceil(bounded) : std::floor(bounded));
}

} // namespace vd
