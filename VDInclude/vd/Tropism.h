#pragma once
/// The tropism deformer: bends a spline, edge by edge, towards a direction, the way a stem turns
/// towards light or away from gravity. The direction is a fixed axis, the position of a target
/// object or the tangent of a target spline; how far each edge turns is the integral of a strength
/// curve over the edge's parameters. Point counts and parameters never change: it only rotates.
///
/// Parameters: int 1101 mode (0 axis, 1 towards the target's position, 2 along the target
/// spline's tangent), int 7000 axis of mode 0 (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z, other +z),
/// curve 7001 strength, object 7002 target, bool 7003 measure the strength relative to the grown
/// length (floats 6000 * 1010).

#include <functional>
#include <span>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Simple.h"

namespace vd {

class Tropism : public virtual Simple {
public:
    ~Tropism() override = default;

    /// Writes the defaults: mode 0, axis +z, a constant strength of 0.2 over [-1, 1], not
    /// growth-relative. The size is not used.
    bool init(ParameterSet& params, double size) override;
    /// "Tropism".
    std::string type() const override;
    /// A spline deformer.
    int isDeformer() const override;
    /// Bends `spline` in place. `m` maps the spline's points into the space of the target's
    /// matrix; directions found there come back through its inverse. False only when the
    /// strength curve is missing.
    bool deform(ParameterSet const& params, Spline& spline, mt::BaseMatrix<double> const& m) const override;
};

// Geometry

/// Direction towards which the edge ending at `p` turns, in the points' own space.
using TropismDirection = std::function<mt::Vector(mt::Point const& p)>;
/// Weight of the direction over an edge running from parameter t0 to t1.
using TropismWeight = std::function<double(double t0, double t1)>;

/// The turn of one edge `e` towards `d`: into `r` the rotation by the angle between e and
/// normalized(e) + w * normalized(d), about the axis that carries e towards that sum. False, and
/// `r` untouched, when there is no turn: an angle not above 1e-8 (or a cosine that rounds beyond
/// 1), or no plane to turn in (a zero edge, or a pull exactly against the edge).
bool tropismTurn(mt::Vector const& e, mt::Vector const& d, double w, mt::BaseMatrix<double>& r);

/// Bends one run of points in place, edge by edge from the first: each edge turns by
/// `tropismTurn` about its start, which has already been bent, and carries every later point with
/// it. The first point stays. `params` holds the parameter of each point (same length as
/// `points`); `direction` is asked with the current, partly bent position of each edge's end.
void bendTowards(std::span<mt::Point> points, std::span<double const> params,
                 TropismDirection const& direction, TropismWeight const& weight);

// Segments

/// The points of one spline segment with their parameters, read for a spline deformer (tropism,
/// deviation) to bend and then written back; the buffers are reused from segment to segment.
struct SegmentPoints {
    std::vector<mt::Point> points;
    std::vector<double> params;

    /// Replaces the buffers by the `count` linear points from `first` on, stopping early where the
    /// spline has no more points.
    void read(Spline const& spline, unsigned int first, unsigned int count);
    /// Writes the points from index `from` on back to the spline, each with its parameter.
    void write(Spline& spline, unsigned int first, std::size_t from) const;
};

} // namespace vd
