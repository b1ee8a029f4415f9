#pragma once
/// A host line object (the evaluated polyline of a host spline) read and edited as an engine
/// spline. Points are read through `matrix` and in engine axes; parameters come from the line's
/// own per-point data. Points are written back in engine axes without `matrix` and their
/// parameters are not stored: the host computes those itself.
///
/// The adapter is small on purpose: the line's layout (points, segments) is the host's, so only
/// point positions can be edited.

#include "c4d.h"
#include "vd/Spline.h"

class C4dLine : public vd::Spline {
public:
    /// Identity matrix, no line.
    C4dLine() = default;
    /// Over `line`, read through `m`; the destructor frees the line only when owned is non-zero.
    C4dLine(LineObject* line, Matrix64 const& m, int owned);
    C4dLine(C4dLine const&) = default;
    /// Copies every field, ownership included.
    C4dLine& operator=(C4dLine const&) = default;
    ~C4dLine() override;

    /// Whether a line object is held.
    operator void*() const override { return line; }
    bool operator!() const override { return line == nullptr; }

    // Reading
    unsigned int getSegmentCount() const override;
    unsigned int getSegmentPointCount(unsigned int segment) const override;
    bool isSegmentClosed(unsigned int segment) const override;
    unsigned int getLinearPointCount() const override;
    /// The point through `matrix` in engine axes and the line's parameter for it; false without a
    /// line or past the last point.
    bool getLinearPoint(unsigned int i, double& t, mt::Point& p) const override;
    /// The point of the segment at parameter t, blended linearly between the points around t;
    /// (0, 0, 0) for a missing or empty segment.
    mt::Point uniformPosition(double t, unsigned int segment) const override;
    // The tangents and frames are the interface's, read from the line's arrays without a virtual
    // call per point: a generator asks for a frame per copy, each a walk along the line.
    mt::Vector uniformTangent(double t, unsigned int segment, bool smooth) const override;
    /// Carries the search for each tangent and position on from the previous parameter while
    /// they rise, so a rising run costs one walk along the segment.
    void uniformSpaces(std::span<double const> ts, unsigned int segment, bool smooth,
                       std::span<mt::BaseMatrix<double>> frames) const override;
    bool getLinearTangent(unsigned int i, double& t, mt::Vector& v) const override;
    bool getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const override;
    bool getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                        mt::BaseMatrix<double>& m) const override;

    // Writing
    bool isEditable() const override { return true; }
    /// The layout cannot change: always false.
    bool init(unsigned int nPoints, unsigned int nSegments) override;
    /// Stores the point in host axes (not through `matrix`); t is not kept.
    bool setLinearPoint(unsigned int i, double t, mt::Point const& p) override;
    /// Tells the line it changed; false without a line.
    bool finish() override;

    Matrix64 matrix;
    LineObject* line = nullptr;
    int owned = 0;

private:
    /// Point i in engine axes, through `matrix`.
    mt::Point point(Int32 i) const;
    /// The line indices [start, end) of `segment`'s points; false for a missing or empty segment,
    /// or one the line's points do not reach.
    bool segmentRange(unsigned int segment, Int32& start, Int32& end) const;
    /// `uniformPosition` over the segment of points [start, end), its search for the first point
    /// whose parameter is not below t starting at `from` (the caller vouches that every point
    /// before `from` has a parameter below t); `from` receives where the search ended.
    mt::Point positionBetween(double t, Int32 start, Int32 end, Int32& from) const;
};
