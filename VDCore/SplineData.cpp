#include "vd/SplineData.h"

#include <cmath>
#include <exception>
#include <numbers>

namespace vd {

// Reading

unsigned int SplineData::getSegmentPointCount(unsigned int segment) const {
    return segment < segments.size() ? segments[segment].count : 0;
}

bool SplineData::isSegmentClosed(unsigned int segment) const {
    return segment < segments.size() && segments[segment].closed;
}

mt::Point SplineData::uniformPosition(double, unsigned int) const {
    return mt::Point();
}

bool SplineData::getLinearPoint(unsigned int i, double& t, mt::Point& p) const {
    if (i >= points.size())
        return false;
    t = points[i].first;
    p = points[i].second;
    return true;
}

// Writing

bool SplineData::init(unsigned int nPoints, unsigned int nSegments) {
    // Counts come from outside input: a size that cannot be allocated is a refusal, not a throw.
    try {
        points.reserve(nPoints);
        segments.reserve(nSegments);
    } catch (std::exception const&) {
        return false;
    }
    points.resize(nPoints, {0.0, mt::Point()});
    segments.assign(nSegments, Segment());
    return true;
}

bool SplineData::setLinearPoint(unsigned int i, double t, mt::Point const& p) {
    if (i >= points.size())
        return false;
    points[i] = {t, p};
    return true;
}

bool SplineData::setSegment(unsigned int segment, unsigned int count, bool closed) {
    if (segment >= segments.size())
        return false;
    segments[segment].count = count;
    segments[segment].closed = closed;
    return true;
}

// Shapes and transforms

bool SplineData::transform(mt::BaseMatrix<double> const& m) {
    for (auto& point : points)
        point.second = m * point.second;
    return true;
}

bool SplineData::circle(double radius, unsigned int n) {
    if (n < 3)
        n = 3;
    if (!init(n, 1))
        return false;
    for (unsigned int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        double a = 2.0 * std::numbers::pi * t;
        setLinearPoint(i, t, mt::Point(radius * std::sin(a), radius * std::cos(a), 0.0));
    }
    setSegment(0, n, true);
    return finish();
}

} // namespace vd
