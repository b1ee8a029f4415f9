#pragma once
/// The in-memory editable spline: linear points with their parameters and a list of segments,
/// nothing more. Tangents, frames, the closest point and `copyFrom` are those of `Spline`; the
/// tangents and the frames at linear points are computed by the same rules straight from the two
/// vectors, without a virtual call per point, so a subclass that answers points or segments its
/// own way overrides them too. The segment counts are not checked against the number of points;
/// writers make them add up.

#include <utility>
#include <vector>

#include "vd/Spline.h"

namespace vd {

class SplineData : public Spline {
public:
    class Segment {
    public:
        unsigned int count = 0; ///< number of linear points
        bool closed = false;
    };

    /// Parameter and position of each linear point, in order across all segments.
    std::vector<std::pair<double, mt::Point>> points;
    std::vector<Segment> segments;

    SplineData() = default;
    SplineData(SplineData const&) = default;
    SplineData& operator=(SplineData const&) = default;

    unsigned int getSegmentCount() const override { return static_cast<unsigned int>(segments.size()); }
    /// 0 when the segment does not exist.
    unsigned int getSegmentPointCount(unsigned int segment) const override;
    /// false when the segment does not exist.
    bool isSegmentClosed(unsigned int segment) const override;
    /// Always the origin: this spline gives no positions by parameter, so its `uniformSpace`
    /// frames sit at the origin. Callers that need positions use the linear operations.
    mt::Point uniformPosition(double t, unsigned int segment) const override;

    unsigned int getLinearPointCount() const override { return static_cast<unsigned int>(points.size()); }
    bool getLinearPoint(unsigned int i, double& t, mt::Point& p) const override;

    mt::Vector uniformTangent(double t, unsigned int segment, bool smooth) const override;
    /// Carries the search for each tangent on from the previous parameter while they rise; the
    /// positions are this spline's `uniformPosition`.
    void uniformSpaces(std::span<double const> ts, unsigned int segment, bool smooth,
                       std::span<mt::BaseMatrix<double>> frames) const override;
    bool getLinearTangent(unsigned int i, double& t, mt::Vector& v) const override;
    bool getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const override;
    bool getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                        mt::BaseMatrix<double>& m) const override;

    bool isEditable() const override { return true; }
    /// Resizes to nPoints points (existing points stay, new ones are the origin at t = 0) and
    /// nSegments segments, and resets every segment to 0 points, open. False, with the spline
    /// unchanged, when the room cannot be made.
    bool init(unsigned int nPoints, unsigned int nSegments) override;
    bool finish() override { return true; }
    /// Never grows the spline: false when i is out of range.
    bool setLinearPoint(unsigned int i, double t, mt::Point const& p) override;
    /// False when the segment does not exist.
    bool setSegment(unsigned int segment, unsigned int count, bool closed) override;

    /// Replaces every point p by m * p (row vectors); parameters stay.
    bool transform(mt::BaseMatrix<double> const& m);
    /// Makes this spline one closed circle of n points (at least 3) in the xy plane, centred on the
    /// origin: it starts at (0, radius, 0) and runs clockwise seen from +z, point i at t = i / n.
    /// The first point is not repeated.
    bool circle(double radius, unsigned int n);
};

} // namespace vd
