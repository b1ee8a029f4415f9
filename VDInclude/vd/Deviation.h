#pragma once
/// The deviation deformer: kinks a spline where the branch above it puts its nodes, so that a
/// stem zig-zags from node to node. The kinks are spaced exactly as the branch spaces its nodes
/// (same count, same distribution curve); at each kink the rest of the spline turns by the
/// deviation angle about the kink frame's x axis, after a screw turn about its z axis.
///
/// Parameters: curve 7001 deviation angle (radians, by the kink's parameter); read from the branch
/// above: float 8301 node count, curve 8306 node distribution, curve 8309 node screw.

#include <span>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Simple.h"

namespace mt {
class Integration;
}

namespace vd {

class Deviation : public virtual Simple {
public:
    ~Deviation() override = default;

    /// Writes the default deviation angle: a constant pi/4 over [0, pi].
    bool init(ParameterSet& params, double size) override;
    /// "Deviation".
    std::string type() const override;
    /// A spline deformer.
    int isDeformer() const override;
    /// Kinks every segment of `spline` in place; without a branch above (8301 not found) or one of
    /// the three curves it leaves the spline alone. Always true; `m` plays no part.
    bool deform(ParameterSet const& params, Spline& spline, mt::BaseMatrix<double> const& m) const override;
};

// Geometry

/// Writes into `xs` (cleared first) the parameters of the kinks, spaced as a branch spaces its
/// nodes: kink i stands where the integral of the distribution from 0 reaches
/// (i + 1) * total / (count + 1), for i below floor(count); a distribution below zero makes the
/// integral fall to those values, so a wholly negative one spaces the kinks like its mirror image.
/// The kinks lie in [0, 1], in increasing order. A distribution whose integral is within 1e-6 of
/// zero gives no kinks.
void kinkParameters(mt::Integration& distribution, double count, std::vector<double>& xs);

/// One kink of a run of points.
struct Kink {
    double x = 0.0;               ///< parameter at which it sits
    mt::BaseMatrix<double> frame; ///< the spline's frame there
    double angle = 0.0;           ///< bend about the frame's x axis, radians
    double screw = 0.0;           ///< turn about the frame's z axis before the bend, radians
};

/// Kinks one run of points in place. `params` holds each point's parameter (same length as
/// `points`); `kinks` come in increasing x. A point belongs to the last kink at or before its
/// parameter and turns about that kink's frame with the turns of all kinks up to it; points before
/// the first kink are not touched.
void kinkPolyline(std::span<mt::Point> points, std::span<double const> params, std::span<Kink const> kinks);

} // namespace vd
