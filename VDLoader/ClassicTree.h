#pragma once
/// The classic tree: one stem of a classic plant (a trunk or a branch), swept from a cross-section
/// along a spine of frames, with branches on the nodes along it.
///
/// The stem is built in three steps that also serve the conversion of classic trees into other
/// components: `getNodeParameters` places the branching nodes by integrating a density curve,
/// `createTreeSpline` bends a path through them (a bend at every node, a zigzag between nodes) and
/// answers the stations at which frames are made, and `evaluateTreeSpline` walks that path into
/// frames. `evaluate` then bends the frames by the tropisms, cuts them at a prune envelope, sweeps
/// the cross-section along them and hangs branches (type 4) on the nodes, one child at the tip
/// (type 8) and one on the plain frame (type 16).
///
/// Parameters besides the shared ones of `ClassicSimple`, written by `init` (curves on [0, 1]; t is
/// a station parameter, a fraction of the stem's arc length, and L the grown fraction):
///
/// | id | kind | default | meaning |
/// |---|---|---|---|
/// | 20200 | float | 19 | station count: about this many frames along the stem |
/// | 20201 | float | 1 | stem length without a shape spline; with one, the step factor 20201 / 20 |
/// | 20202 | float | 1 | growth G: L = G * state 6000 is the fraction of the stem made |
/// | 20203 | bool | true | close the stem's tip |
/// | 20204 | float | 10 | node count N; floor(N) is the count handed to the branches |
/// | 20205 | curve | 0.8, 0.6, 0 | thickness, at t / L |
/// | 20206 | curve | 0 | bend at a node, a fraction of pi/3 |
/// | 20207 | float | 2 | path density: extra path samples per node gap |
/// | 20208 | curve | 0 | zigzag amplitude between the nodes |
/// | 20209 | curve | 0, 0.2, 0.1 | node density along the stem |
/// | 20210 | curve | 3.8832221 | divergence angle from one node to the next, radians |
/// | 20211 | curve | 0.4 | branch angle, radians, at t |
/// | 20212 | curve | 0.5, 0.5, 0.1 | branch scale, handed on as state 6004 |
/// | 20213 | curve | 0.8, 0.8, 0.3 | branch growth, handed on (times L) as state 6000 |
/// | 20214 | curve | 1 on [0, 2] | scale of a branch frame |
/// | 20215 | int | 0 | arrangement: start angle, divergence and branch pairs (see `evaluate`) |
/// | 20216 | curve | 0 | phototropism along the stem |
/// | 20217 | curve | 0 | gravitropism along the stem |
/// | 20220 | int | 6 | version of the classic tree model |
/// | 20221 | bool | not written | stored by the loader; not read |
///
/// The shared photo-tropism settings 20103 to 20105 steer the tree's deformation tropism, and the
/// size 20102 scales its frames. Counts taken from parameters (nodes, stations, path samples, the
/// count handed to branches) go through `classicCount`, so no value can overflow an int or ask for
/// an unbounded list.

#include <string>
#include <utility>
#include <vector>

#include "ClassicSimple.h"
#include "ClassicSpline.h"
#include "Extrusion.h"
#include "mt/Matrix.h"
#include "vd/Count.h"

namespace vd {

class CurveParam;

namespace ClassicTreeId {
constexpr long Stations = 20200;
constexpr long Length = 20201;
constexpr long Growth = 20202;
constexpr long CloseTip = 20203;
constexpr long NodeCount = 20204;
constexpr long Thickness = 20205;
constexpr long Bend = 20206;
constexpr long PathDensity = 20207;
constexpr long Zigzag = 20208;
constexpr long NodeDensity = 20209;
constexpr long Divergence = 20210;
constexpr long BranchAngle = 20211;
constexpr long BranchScale = 20212;
constexpr long BranchGrowth = 20213;
constexpr long FrameScale = 20214;
constexpr long Arrangement = 20215;
constexpr long Phototropism = 20216;
constexpr long Gravitropism = 20217;
constexpr long Version = 20220;
constexpr long Separator = 20221;
} // namespace ClassicTreeId

/// Stations along a stem: a parameter (first on the node scale, later a fraction of the stem's arc
/// length) and whether the station is a node, a place where branches grow.
using ClassicStations = std::vector<std::pair<double, bool>>;

/// A count taken from a parameter: x held to [-countLimit, countLimit] by `boundCount`
/// (vd/Count.h), infinities included, and truncated towards zero; NaN counts 0. Negative counts
/// stay negative, so the callers' tests for "below 1" keep their meaning.
int classicCount(double x);

/// Spreads `count` extra stations over the gaps of the rising `params`: every parameter but the
/// last becomes a node station, each gap gets in-between stations evenly spaced inside it (a share
/// of the count that follows the gap's length), and the list ends with (1.0, true) whatever the
/// last parameter is. An empty list answers an empty list, a single parameter [(p0, true)], and a
/// count below 1 every parameter as a node station. A count above `countLimit` is taken as
/// the limit.
ClassicStations classicParameterInsertNew(std::vector<double> const& params, int count);
/// The same stations written into `stations` (emptied first, its room kept).
void classicParameterInsertNew(std::vector<double> const& params, int count, ClassicStations& stations);

class ClassicTree : public ClassicSimple {
public:
    /// The stem's shape; without keys the stem is straight along z. Set by the loader.
    ClassicSpline shape;

    ClassicTree() = default;
    ~ClassicTree() override = default;

    /// `ClassicSimple::init` (false: nothing more), then the table above in id order, 20220 last.
    bool init(ParameterSet& params, double size) override;
    /// "ClassicTree".
    std::string type() const override;
    /// True.
    bool makesMesh(ParameterSet const& params) const override;
    /// True without a cross-section (a primitive child with a spline): nothing to sweep.
    bool writesNothing(ParameterSet const& params) const override;
    /// Child 0 type 1 (the cross-section), child 1 type 4 (branches), child 2 type 8 (the tip),
    /// every further child 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// Writes the stem's surface (when the primitive child has a spline) and answers the served
    /// types of `mask` among 4, 8 and 16. Answers 0, with nothing written, when a curve is missing
    /// or the grown length L = 20202 * state 6000 is below 1e-8.
    ///
    /// Branch links sit on the node stations below L: the frame scaled by 20214, turned about z by
    /// the summed divergence (pi - sum before version 6, -sum from 6), tilted by the branch angle
    /// and turned by the start angle. Arrangement 20215: 0 start pi, divergence 20210; 1 start
    /// -pi/2, 20210; 2 start pi, divergence constant pi; 3 start -pi/2, constant pi; 4 and 5 as 2
    /// and 3 with a second, opposite branch per node; other values start pi with 20210, with the
    /// second branch above 5. Version 2 starts at 0, versions 3 to 5 at the start angle - pi.
    /// The tip link stands where the stem reaches L (the last frame when the stem is cut short of
    /// it). Links hand on growth, thickness and scale as states 6000, 6003 and 6004; the type-16
    /// link is the identity without state. A stem without frames (no nodes) makes no surface and
    /// no branch or tip link, but still its type-16 link. `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;

    // The stem's spine

    /// The node parameters in [0, 1]: 0, then the k = trunc(c) places where the integral of
    /// `density` from 0 reaches i / c of its whole, c = N + 1 (divided by `s6004` from version 4
    /// on). The last node is 1 when c is whole. Empty when k < 1 or the integral is below 1e-6.
    static std::vector<double> getNodeParameters(CurveParam const& density, double N, unsigned short version,
                                                 double s6004);
    /// The same parameters written into `nodes` (emptied first, its room kept).
    static void getNodeParameters(CurveParam const& density, double N, unsigned short version, double s6004,
                                  std::vector<double>& nodes);
    /// The stem's path through `nodes` and, in `stations`, where its frames are to be made.
    /// A = station count (divided by `s6004` from version 4 on), B = stem length without shape, C =
    /// path samples per node gap. Between nodes the path zigzags by `zigzag` around the divergence;
    /// at each node it turns by bend * pi/3 (the other way from version 6 on). The path is keyed by
    /// arc-length fraction, and so are the stations when the stem bends; a stem whose bend and
    /// zigzag are three zero vertices keeps its node-scale stations. `length` is the arc length
    /// (the shape's hull length, or B, for such a straight stem). The last station is (1.0, false).
    /// Empty `nodes` give an empty path, no stations and length 0.
    static ClassicSpline createTreeSpline(std::vector<double> const& nodes, double A, double B,
                                          unsigned short version, double C, CurveParam const& zigzag,
                                          CurveParam const& bend, ClassicSpline const& shape,
                                          CurveParam const& divergence, ClassicStations& stations,
                                          double& length, double s6004);
    /// The same path written into `path` (emptied first, its room kept).
    static void createTreeSpline(std::vector<double> const& nodes, double A, double B, unsigned short version,
                                 double C, CurveParam const& zigzag, CurveParam const& bend,
                                 ClassicSpline const& shape, CurveParam const& divergence, ClassicStations& stations,
                                 double& length, double s6004, ClassicSpline& path);
    /// One frame per station: the walker turns towards the path's point at the station and advances
    /// by the station's step (its parameter difference times B with a shape, else times 20, times
    /// `s6004` before version 4, times length / 20); at a node it points along the chord from the
    /// previous node to the next, and its x axis is kept on the path's x axis. The second argument
    /// is not read.
    static SpineFrames evaluateTreeSpline(double B, double, unsigned short version, ClassicSpline const& path,
                                          ClassicStations const& stations, double length,
                                          ClassicSpline const& shape, double s6004);
    /// The same frames written into `frames` (emptied first, its room kept).
    static void evaluateTreeSpline(double B, unsigned short version, ClassicSpline const& path,
                                   ClassicStations const& stations, double length, ClassicSpline const& shape,
                                   double s6004, SpineFrames& frames);

    /// Bends a spine in place by the photo- and gravitropism, and answers true. `frames` are
    /// absolute frames (parameter, matrix) in the stem's space; `base` takes that space into the
    /// one whose +z is up. Each step, the frame relative to the one before, turns in its own frame
    /// towards +z by clamp(photo(t), 0, 1) * scale times its length and away from it by
    /// clamp(gravi(t), 0, 1) * scale times its length, t being the parameter / `length`; the turn
    /// carries every later frame with it. The answer stays in the stem's space: `base` is not part
    /// of it.
    static bool applyClassicTropisms(CurveParam const& photo, CurveParam const& gravi,
                                     std::vector<std::pair<double, mt::BaseMatrix<double>>>& frames,
                                     mt::BaseMatrix<double> const& base, double length, double scale);
};

} // namespace vd
