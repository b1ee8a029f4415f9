#pragma once
/// The curvature spline: a component that is itself a spline. Like a turtle it walks a number of
/// steps, turning a little about its own x, y and z axes before each move; turns and moves per
/// step come from curves read at the parameter of the frame before the step. It answers the spline
/// interface over the chain of frames it walked.

#include <functional>
#include <utility>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Link.h"
#include "vd/Simple.h"
#include "vd/Spline.h"

namespace vd {

// Geometry

/// Frames of a walk, in walking order, each with its parameter u in [0, 1].
using CurvatureFrames = std::vector<std::pair<mt::BaseMatrix<double>, double>>;

/// What one step does per unit, read at the parameter u of the frame before it: turns about the
/// walker's x, y and z axes (radians) and a move along its axes.
struct CurvatureRates {
    mt::Vector turn;
    mt::Vector move;
};
using CurvatureRatesAt = std::function<CurvatureRates(double u)>;

/// The vector of three curves at `u`, read z first, then y, then x. A formula's `rnd` draws as
/// its curve is read, so the order is fixed here rather than left to a compiler's order of
/// arguments (which differs between compilers and would change the plant).
template <class Curve> mt::Vector readZYX(Curve const& x, Curve const& y, Curve const& z, double u) {
    double const vz = z.evaluate(u);
    double const vy = y.evaluate(u);
    return mt::Vector(x.evaluate(u), vy, vz);
}

/// Walks `steps` steps from the identity and replaces `frames` by the count + 1 frames met.
/// Turns per step are scaled by length / (steps + 1), moves by length / steps, and the z part of
/// every move also by `zStretch`; the x and z turns are applied negated. With `fractionalCount`
/// there are ceil(steps) steps, the last shortened to the fraction left (its move scaled by the
/// fraction f, its turns by sin(f * pi / 2)), and u = i / steps clamped to [0, 1]; without it there
/// are floor(steps) full steps and u = i / count. The first frame always has u = 0. Steps that are
/// NaN, infinite or below 0 make no frames; steps beyond `countLimit` (vd/Count.h) are taken as
/// that limit, in the turns and moves per step too.
void curvatureWalk(double steps, bool fractionalCount, double zStretch, double length,
                   CurvatureRatesAt const& ratesAt, CurvatureFrames& frames);

// Component

/// The component. Parameters: float 1102 steps, bool 1105 fractional count, float 1201 stretch of
/// the z moves, float 1202 length; curves 1203, 1205, 1204 turns about x, y, z per step (radians)
/// and 1206, 1208, 1207 moves along x, y, z per step.
class CurvatureSpline : public Spline, public virtual Simple {
public:
    CurvatureSpline() = default;
    ~CurvatureSpline() override = default;

    // Spline: answered over the frames of the last walk, as one open segment.
    unsigned int getSegmentCount() const override;
    unsigned int getSegmentPointCount(unsigned int segment) const override;
    bool isSegmentClosed(unsigned int segment) const override;
    /// Position of `uniformSpace(t)`; the segment plays no part.
    mt::Point uniformPosition(double t, unsigned int segment) const override;
    /// z axis of `uniformSpace(t)`, not normalised; segment and smoothing play no part.
    mt::Vector uniformTangent(double t, unsigned int segment, bool smooth) const override;
    using Spline::uniformSpace;
    /// The frame whose parameter is t; between two frames their element-wise blend (not
    /// re-orthonormalised); before the first or after the last, that frame; the identity when
    /// there are none. Segment and smoothing play no part.
    mt::BaseMatrix<double> uniformSpace(double t, unsigned int segment, bool smooth) const override;
    unsigned int getLinearPointCount() const override;
    bool getLinearPoint(unsigned int i, double& t, mt::Point& p) const override;
    using Spline::getLinearSpace;
    bool getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const override;
    /// False: the frames come from the curves only.
    bool isEditable() const override;

    // Component interface
    using Spline::init;
    /// Writes the defaults: 20 steps, fractional, no stretch, length 1, no turns, no x or y move
    /// and a z move of 5 * size per unit over [-5 * size, 10 * size].
    bool init(ParameterSet& params, double size) override;
    /// "Curvature Spline".
    std::string type() const override;
    /// When `mask` has bit 1: rebuilds the frames and appends one open type-1 segment with a link
    /// per frame; returns 1. Otherwise does nothing and returns 0.
    virtual int linkCSys(ParameterSet const& params, int mask, std::vector<LinkSegment>& links, double lod);
    virtual bool linkAllowed() const;
    /// False: the spline makes no mesh.
    bool makesMesh(ParameterSet const& params) const override;
    /// Rebuilds the frames from the parameters; false, frames unchanged, when a curve is missing.
    /// The level of detail plays no part.
    virtual bool create(ParameterSet const& params, double lod);

    /// The frames of the last walk.
    CurvatureFrames const& frames() const { return frames_; }

private:
    CurvatureFrames frames_;
};

} // namespace vd
