/*
 * Tracks polygons, points, objects and steps against limits derived from one polygon maximum. Once
 * any limit is passed, exceeded_ stays set and every later take fails. message names the limits
 * for an error text.
 */
#include "vd/Budget.h"

#include <algorithm>

namespace vd {

// A maximum below 1 is raised to 1.
GeometryBudget::GeometryBudget(long long maxPolygons) : maxPolygons_(std::max(maxPolygons, 1LL)) {}

long long GeometryBudget::maxObjects() const {
    // One object per 25 polygons: 100 gives 4, and 10 gives 1.
    return std::max(maxPolygons_ / 25, 1LL);
}

bool GeometryBudget::take(long long polygons, long long points, long long objects) {
    // Exceeding latches: no later amount is counted.
    if (exceeded_)
        return false;
    // Each count stays at most its bound plus one amount, far from overflow.
    polygons_ += std::max(polygons, 0LL);
    // Negative amounts count as 0, so nothing is given back.
    points_ += std::max(points, 0LL);
    objects_ += std::max(objects, 0LL);
    exceeded_ = polygons_ > maxPolygons_ || points_ > maxPoints() || objects_ > maxObjects();
    return !exceeded_;
}

bool GeometryBudget::takeSteps(long long steps) {
    if (exceeded_)
        return false;
    steps_ += std::max(steps, 0LL);
    exceeded_ = steps_ > maxSteps();
    return !exceeded_;
}

namespace {

/// "1 polygon", "2 polygons".
std::string counted(long long n, char const* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

} // namespace

std::string GeometryBudget::message(std::string const& what) const {
    return "\"" + what + "\" makes more than the geometry budget of " + counted(maxPolygons_, "polygon") +
           " (" + counted(maxPoints(), "point") + ", " + counted(maxObjects(), "object") + ", " +
           counted(maxSteps(), "step") + ")";
}

} // namespace vd
