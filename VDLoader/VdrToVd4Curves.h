#pragma once
// Curves that the version-4 conversions build vertex by vertex, shared by the leaf and the tree
// and open to tests on their own.

#include <utility>
#include <vector>

#include "ClassicTree.h"
#include "mt/Random.h"
#include "vd/CurveParam.h"
#include "vd/Expression.h"

namespace vd {

/// The curve that the default curve CurveParam() becomes when `addCv(x, y, inner)` is called for
/// each point in order, built in one pass instead of one edit per point (each edit recomputes
/// the whole curve, which makes long lists take minutes): a point with x below 1e-8 moves the
/// first vertex, one above 1 - 1e-8 the last, any other becomes an inner vertex unless it comes
/// within 1e-8 of one already there; a point whose x is not a number is dropped. Inner vertices
/// are numbered in x order from 2. `inner` is `InterpLinear` or `InterpSmooth`.
CurveParam curveOfAddedVertices(std::vector<std::pair<double, double>> const& points, Interpolation inner);

/// For a curve that the classic tree reads as it is beyond [lo, hi]: where its values at 0, at
/// the inner samples (as `clampSplineRange` takes them) and at 1 lie beyond that range, the range
/// widens to hold them and the curve is kept; with `holdAbove`, values above hi are held to hi as
/// `clampSplineRange` holds them, and only those below lo widen the range. A curve whose samples
/// lie within [lo, hi] is left as it is. True when the curve was replaced by a polyline.
bool widenSplineRange(CurveParam& curve, std::vector<double> const& samples, double lo, double hi,
                      bool holdAbove);

/// The curve that the branch, reading it at a node's place x along the whole path, reads as the
/// classic stem reads `curve` at the node's place along the stem grown to G: a polyline through
/// curve(x / G) (held to 1) at 0, at the nodes inside (0, 1) and at 1, within the curve's own
/// range and without its formula. A growth of 1, or none, leaves the curve as it is.
CurveParam readAlongTheGrownStem(CurveParam const& curve, std::vector<double> const& nodes, double G);

/// Whether the curve is anything but zero where the classic component reads it: an inner vertex
/// away from zero, or a value (its formula applied) away from zero at 0, at 1 or at one of `at`.
/// A curve made from a range or from a profile of two points has no inner vertex, so its values
/// tell.
bool isNotZeroAt(CurveParam const& curve, std::vector<double> const& at);

/// The strength curve of a converted tree's tropism deformer: a polyline over the station
/// parameters whose area over each step, by the trapezoid rule, equals (p - g) times the length
/// of the step before it, p and g being the photo- and gravitropism (clamped to [0, 1]) at the
/// step's start over G. It runs while the previous station lies at or below G, and stops at the
/// last station that has a frame; a station at the parameter of the one before adds no vertex.
CurveParam treeTropismStrength(ClassicStations const& stations, SpineFrames const& frames, double G,
                               CurveParam const& phototropism, CurveParam const& gravitropism);

/// While it lives, the conversion reads a file's curves as the classic component does, formulas
/// of "rnd" drawing from the one generator; when it ends the generator stands where it stood
/// before. The converted objects keep those formulas and draw when the host evaluates them, so
/// they draw the numbers the classic evaluation drew, not the ones after the conversion's own.
class ReadingsLeaveTheDraws {
public:
    ReadingsLeaveTheDraws() : before_(ExprFuncRnd::random()) {}
    ~ReadingsLeaveTheDraws() { ExprFuncRnd::random() = before_; }
    ReadingsLeaveTheDraws(ReadingsLeaveTheDraws const&) = delete;
    ReadingsLeaveTheDraws& operator=(ReadingsLeaveTheDraws const&) = delete;

private:
    mt::Random const before_;
};

} // namespace vd
