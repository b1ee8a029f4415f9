#pragma once
/// The curvature spline: a component that is itself a spline. Like a turtle it walks a number of
/// steps, turning a little about its own x, y and z axes before each move; turns and moves per
/// step come from curves read at the parameter of the frame before the step. It answers the spline
/// interface over the chain of frames it walked.

#include <functional>
#include <utility>
#include <vector>

#include "mt/Matrix.h"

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

/// Walks `steps` steps from the identity and replaces `frames` by the count + 1 frames met.
/// Turns per step are scaled by length / (steps + 1), moves by length / steps, and the z part of
/// every move also by `zStretch`; the x and z turns are applied negated. With `fractionalCount`
/// there are ceil(steps) steps, the last shortened to the fraction left (its move scaled by the
/// fraction f, its turns by sin(f * pi / 2)), and u = i / steps clamped to [0, 1]; without it there
/// are floor(steps) full steps and u = i / count. The first frame always has u = 0.
void curvatureWalk(double steps, bool fractionalCount, double zStretch, double length,
                   CurvatureRatesAt const& ratesAt, CurvatureFrames& frames);

} // namespace vd
