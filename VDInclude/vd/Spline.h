#pragma once
/// The spline interface: a polyline of linear points, each with a parameter t, grouped into
/// segments that may be closed. Points are numbered across all segments: segment s owns the
/// `getSegmentPointCount(s)` points that follow those of segments 0 to s - 1. A closed segment
/// joins its last point back to its first. Within a segment t is expected to rise; the searches
/// by parameter rely on it.
///
/// Readers use the counts, points, tangents, frames and the closest point. Writers of an editable
/// spline call `init` (total points, segments), `setLinearPoint` for every point, `setSegment` for
/// every segment, then `finish`; a spline that is not editable refuses all four.
///
/// Frames: row 0 is the right axis, row 1 the front axis, row 2 the unit tangent (the frame's z
/// axis runs along the spline) and row 3 the position. Every frame built here is orthonormal and
/// right-handed unless its tangent is zero.

#include <span>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

class Spline {
public:
    Spline() = default;
    // The base holds no data: copying it copies nothing.
    Spline(Spline const&) = default;
    Spline& operator=(Spline const&) = default;
    virtual ~Spline() = default;

    /// Non-null exactly when the spline has linear points, so that `if (spline)` asks for points.
    virtual operator void*() const;
    /// True exactly when the spline has no linear points.
    virtual bool operator!() const;

    virtual unsigned int getSegmentCount() const = 0;
    virtual unsigned int getSegmentPointCount(unsigned int segment) const = 0;
    virtual bool isSegmentClosed(unsigned int segment) const = 0;
    /// Position at parameter t on the segment.
    virtual mt::Point uniformPosition(double t, unsigned int segment) const = 0;
    /// Direction of the polyline at t, not normalised; (0, 0, 0) for a missing segment, a segment
    /// of fewer than two points, or t above the parameter of every point of the segment. A
    /// two-point segment answers P1 - P0 for every t. Not smooth: the edge that ends at the first
    /// point whose t is not below t. Smooth: a blend of the unit directions of the two edges at
    /// the point nearest to t, moving from one to the other between the edges' mid-parameters.
    virtual mt::Vector uniformTangent(double t, unsigned int segment, bool smooth) const;
    /// Frame at t built from the tangent alone (no transport between frames): the rotation that
    /// turns +z onto the tangent about the horizontal axis perpendicular to both; row 3 is
    /// `uniformPosition(t, segment)`.
    virtual mt::BaseMatrix<double> uniformSpace(double t, unsigned int segment, bool smooth) const;
    /// Frame at t that keeps `reference`'s front axis made perpendicular to the tangent. When that
    /// front is parallel to the tangent, the front is taken perpendicular to the reference's right
    /// axis instead, or to +x when the reference has no right axis.
    virtual mt::BaseMatrix<double> uniformSpace(double t, mt::BaseMatrix<double> const& reference,
                                                unsigned int segment, bool smooth) const;
    /// `frames[i] = uniformSpace(ts[i], segment, smooth)` for every i (`frames` is as long as
    /// `ts`). Parameters that rise let a spline carry its search from one to the next, so that n
    /// frames along a segment cost one walk along it, not n; any order gives the same frames.
    virtual void uniformSpaces(std::span<double const> ts, unsigned int segment, bool smooth,
                               std::span<mt::BaseMatrix<double>> frames) const;

    virtual unsigned int getLinearPointCount() const;
    /// The parameter and position of linear point i; false, outputs untouched, when there is none.
    virtual bool getLinearPoint(unsigned int i, double& t, mt::Point& p) const;
    /// Direction at linear point i, not normalised, and its parameter. At the ends of an open
    /// segment the direction of the end edge; elsewhere (and everywhere on a closed segment) the
    /// mean of the unit directions of the two edges at the point, halved. A spline of one point
    /// answers t = 0 and (0, 0, 1). False when there is no such point.
    virtual bool getLinearTangent(unsigned int i, double& t, mt::Vector& v) const;
    /// Frame at linear point i built like `uniformSpace` without a reference.
    virtual bool getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const;
    /// Frame at linear point i built like `uniformSpace` with a reference.
    virtual bool getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                                mt::BaseMatrix<double>& m) const;
    /// The segment and parameter of the point of the polyline nearest to p (closing edges of closed
    /// segments included); on ties the earlier edge wins. False when the spline has no edge.
    virtual bool getClosestPointOnSpline(mt::Point const& p, unsigned int& segment, double& t) const;

    virtual bool isEditable() const = 0;
    /// Prepares nPoints points and nSegments segments for writing.
    virtual bool init(unsigned int nPoints, unsigned int nSegments);
    virtual bool finish();
    virtual bool setLinearPoint(unsigned int i, double t, mt::Point const& p);
    virtual bool setSegment(unsigned int segment, unsigned int count, bool closed);

    /// Replaces this spline's points and segments by those of `source` through the writing
    /// operations; false when one of them, or reading a point of `source`, fails.
    bool copyFrom(Spline const& source);
};

/// The distance |b - a|.
double magnitude(mt::Point const& a, mt::Point const& b);

/// Distance from p to the segment from a to b. When given, *u receives the position of the
/// closest point as a fraction 0 to 1 of the way from a to b, and *q the closest point itself.
/// A segment whose ends coincide is the point a (u = 0).
double distancePointLineSegment(mt::Point const& p, mt::Point const& a, mt::Point const& b, double* u,
                                mt::Point* q);

} // namespace vd
