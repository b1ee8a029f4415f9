#include "vd/Tropism.h"

#include <cmath>

namespace vd {

// Geometry

bool tropismTurn(mt::Vector const& e, mt::Vector const& d, double w, mt::BaseMatrix<double>& r) {
    mt::Vector ne = e.normalized();
    mt::Vector g = ne + w * d.normalized();
    // Not clamped: a cosine that rounds beyond 1 gives NaN, which the test below treats as no turn.
    double angle = std::acos(ne * g.normalized());
    if (!(angle > 1e-8))
        return false;
    mt::Vector axis = -(g % e);
    // A rotation about a zero axis would be a scaling that collapses the rest of the run onto the
    // edge's start; without a plane to turn in, the edge stays as it is.
    if (axis.hasZeroLength(1e-10))
        return false;
    r = mt::rotate(angle, axis);
    return true;
}

void bendTowards(std::span<mt::Point> points, std::span<double const> params,
                 TropismDirection const& direction, TropismWeight const& weight) {
    // Every turn carries all later points about the edge's start. Instead of rotating the whole
    // tail at each edge, the turns so far are composed into one transform, applied to a point when
    // its edge is reached.
    mt::BaseMatrix<double> carried;
    bool turned = false;
    for (std::size_t k = 1; k < points.size() && k < params.size(); ++k) {
        mt::Point p0 = points[k - 1];
        if (turned)
            points[k] = carried * points[k];
        mt::Point p1 = points[k];
        mt::BaseMatrix<double> r;
        if (!tropismTurn(p1 - p0, direction(p1), weight(params[k - 1], params[k]), r))
            continue;
        mt::Vector offset = p0 - mt::Point();
        mt::BaseMatrix<double> about = mt::translate<double>(-offset) * r * mt::translate<double>(offset);
        carried = turned ? carried * about : about;
        turned = true;
        points[k] = about * p1;
    }
}

} // namespace vd
