/*
 * Stores a spline as a vector of (parameter, point) pairs and a vector of segments, each holding a
 * point count and a closed flag. Reads answer straight from those vectors with bounds tests.
 * Tangents and frames use the same shared rules as Spline, but through a DirectSource that reads
 * the vectors without virtual calls. Writing follows init, setLinearPoint, setSegment and finish;
 * circle builds a one-segment closed ring that way.
 */
#include "vd/SplineData.h"

#include <cmath>
#include <exception>
#include <numbers>

#include "SplineTangents.h"

namespace vd {

// Reading

unsigned int SplineData::getSegmentPointCount(unsigned int segment) const {
    // A missing segment reads as having 0 points and as open, as the shared rules expect of a
    // source.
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

// Tangents and frames, by the rules of `Spline`, reading the vectors directly

namespace {

class DirectSource {
public:
    explicit DirectSource(SplineData const& s) : s_(s) {}
    unsigned int count() const { return static_cast<unsigned int>(s_.points.size()); }
    unsigned int segments() const { return static_cast<unsigned int>(s_.segments.size()); }
    unsigned int segmentCount(unsigned int segment) const {
        return segment < s_.segments.size() ? s_.segments[segment].count : 0;
    }
    bool closed(unsigned int segment) const { return segment < s_.segments.size() && s_.segments[segment].closed; }
    bool read(unsigned int i, splinerules::Sample& out) const {
        if (i >= s_.points.size())
            return false;
        out.t = s_.points[i].first;
        out.p = s_.points[i].second;
        return true;
    }

private:
    SplineData const& s_;
};

} // namespace

mt::Vector SplineData::uniformTangent(double t, unsigned int segment, bool smooth) const {
    return splinerules::uniformTangent(DirectSource(*this), t, segment, smooth);
}

void SplineData::uniformSpaces(std::span<double const> ts, unsigned int segment, bool smooth,
                               std::span<mt::BaseMatrix<double>> frames) const {
    // The point search carries over from one parameter to the next while ts rise, so ascending
    // parameters walk the segment about once in all rather than once each.
    splinerules::uniformSpaces(DirectSource(*this), ts, segment, smooth, frames,
                               [&](double t) { return uniformPosition(t, segment); });
}

bool SplineData::getLinearTangent(unsigned int i, double& t, mt::Vector& v) const {
    return splinerules::linearTangent(DirectSource(*this), i, t, v);
}

bool SplineData::getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const {
    // No tangent rule is passed in, so the shared linearTangent over the vectors supplies the
    // tangent.
    return splinerules::linearSpace(DirectSource(*this), i, nullptr, t, m);
}

bool SplineData::getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                                mt::BaseMatrix<double>& m) const {
    return splinerules::linearSpace(DirectSource(*this), i, &reference, t, m);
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
    // reserve has already made room, so resize and assign do not allocate here. Points below
    // nPoints keep their old values, while every segment is reset to its default.
    points.resize(nPoints, {0.0, mt::Point()});
    segments.assign(nSegments, Segment());
    return true;
}

bool SplineData::setLinearPoint(unsigned int i, double t, mt::Point const& p) {
    if (i >= points.size())
        return false;
    // Parameters are not checked for order; the tangent search assumes they rise within a segment.
    points[i] = {t, p};
    return true;
}

bool SplineData::setSegment(unsigned int segment, unsigned int count, bool closed) {
    if (segment >= segments.size())
        return false;
    // count is not checked against the number of points.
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
        // Parameters run evenly over [0, 1) without repeating 1; for n = 4 they are 0, 0.25, 0.5
        // and 0.75. Point 0 is at (0, r, 0) and point 1 at (r, 0, 0), so the ring turns clockwise
        // seen from +z.
        double t = static_cast<double>(i) / n;
        double a = 2.0 * std::numbers::pi * t;
        setLinearPoint(i, t, mt::Point(radius * std::sin(a), radius * std::cos(a), 0.0));
    }
    // Closing the segment joins the last point back to the first.
    setSegment(0, n, true);
    return finish();
}

} // namespace vd
