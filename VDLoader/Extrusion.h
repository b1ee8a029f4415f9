#pragma once
/// The two geometry functions the classic components share: a spine of frames grown step by step
/// from turning and moving curves, and the sweep of a cross-section profile along such a spine into
/// a geometry stream. Both work on plain values, so they can be tested without a parameter set.

#include <utility>
#include <vector>

#include "mt/Matrix.h"
#include "mt/Point.h"

namespace vd {

class CurveParam;
class OGeomStream;
class Spline;

/// A spine: frames in order from the base, each with its parameter along the spine (0 at the
/// base, rising; the classic components use a fraction of the length in [0, 1]). Row 2 of a frame
/// is the direction of growth, row 3 its origin.
using SpineFrames = std::vector<std::pair<double, mt::BaseMatrix<double>>>;

/// Grows a spine of floor(steps) + 1 frames with parameters i / floor(steps), starting from the
/// identity. Each step, with the curves read at the step's start, turns the walker about its x, y
/// and z axes by -rotX, +rotY and -rotZ times the step length (radians per unit), then moves it by
/// (moveX, moveY, moveZ * zFactor) times the step length; the step length is length / steps
/// (steps unrounded). Each stored frame is then turned about its own z axis by -twist(t), which
/// does not accumulate. `spare` is not read. A steps value below 1 (or NaN) counts as 1; an
/// infinite one gives no frames, and one beyond `countLimit` (vd/Count.h) counts as that limit.
SpineFrames createCurvature(CurveParam const& rotX, CurveParam const& rotY, CurveParam const& rotZ,
                            CurveParam const& moveX, CurveParam const& moveY, CurveParam const& moveZ,
                            CurveParam const& twist, CurveParam const& spare, double steps, double length,
                            double zFactor);
/// The same spine written into `spine` (emptied first, its room kept). A null `twist` is a twist
/// of 0 everywhere: each frame is turned about z by -0.0, to the last bit as a curve of 0 turns it.
void createCurvature(CurveParam const& rotX, CurveParam const& rotY, CurveParam const& rotZ,
                     CurveParam const& moveX, CurveParam const& moveY, CurveParam const& moveZ,
                     CurveParam const* twist, double steps, double length, double zFactor, SpineFrames& spine);

/// Sweeps each segment of `profile` along `spine` as one bilinear patch with texture coordinates,
/// written to `out`. Only the x and y of the profile's points are used: each point is scaled by
/// 1 + profileCurve(its parameter), taken through `profileMatrix`, then carried by a ring frame.
///
/// Rings: one per spine frame up to the first frame whose parameter reaches `growth` (clamped to
/// [0, 1]); a frame beyond growth is blended with the one before it so that the last ring stands
/// exactly at growth. Ring k is scaled by clamp(thickness(parameter_k / growth), 0, 1) * scale.
/// With `closeTip` the last ring shrinks to its frame's origin. A closed segment repeats its first
/// point at the end of each ring. Texture coordinates: j / spans across the profile, the ring's
/// index along the spine.
///
/// A closed segment whose section turns clockwise about the way its rings advance would face its
/// axis in the host: its patch is written in a group with reversed attributes, so that its
/// polygons take their corners the other way round (points and texture coordinates unchanged).
///
/// Writes nothing for a growth of at most 1e-8 or a spine of fewer than two frames, and no patch
/// for a profile segment that spans nothing. When `rings` is given, every ring written is appended
/// to it. Answers true.
bool makeExtrusionMesh(OGeomStream& out, SpineFrames const& spine, CurveParam const& thickness,
                       Spline const& profile, mt::BaseMatrix<double> const& profileMatrix, double growth,
                       double scale, bool closeTip, CurveParam const& profileCurve,
                       std::vector<std::vector<mt::Point>>* rings);

} // namespace vd
