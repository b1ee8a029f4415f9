#pragma once
/// The conversion of classic plant-file values into what the create operations of a loader take:
/// ranges into curve parameters, classic expressions into formulas, point lists into value maps,
/// curves and classic splines, placement triples into matrices, and a struct into its creation
/// parameters. Every function depends only on its arguments; none fails or reports.

#include <map>
#include <string>
#include <vector>

#include "ClassicSpline.h"
#include "Records.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"
#include "vd/ComponentParams.h"
#include "vd/CurveParam.h"
#include "vd/VdrLoader.h"

namespace vd {

/// The curve from the range's start to its end value over [minimum, maximum], with the
/// converted expression. A "cos" (or "cos(x)") range from 0 to 0 is the constant 1 over [-1, 2]
/// instead.
CurveParam rangeConvert(RangeData const& range);

/// A classic expression in the formula syntax: the classic variables "frame", "ftime", "iter",
/// "chdrn" and "rec" become "f", "a", "i", "n" and "0", and the token after each is dropped
/// (so "frame()*2" gives "f*2" and "frame*2" gives "f2"). Reading stops at the first blank.
std::string expressionConvert(std::string const& classic);

/// True for the operator characters '+', '-', '*' and '/'.
bool isOp(char c);

/// The points as (x, y) pairs keyed by x, the first of equal keys counting. With `collapse` set,
/// points whose y all lie within 1e-8 of the first give the two pairs {0: y0, 1: y0}.
std::map<double, double> splineConvert(std::vector<mt::Point> const& points, bool collapse);
/// The collapsed map with every value y rescaled from [a, b] to [c, d]: (y - a) / (b - a) (d - c) + c.
std::map<double, double> splineConvert(double a, double b, double c, double d,
                                       std::vector<mt::Point> const& points);

/// A profile as a curve: the run of the points along `axis` (1 y, 2 z; others clamped to these)
/// becomes the parameter 0 to 1 and their x the value, over [least x, greatest x]. Fewer than two
/// points, or points without extent along the axis, give the constant 1 over [-0.1, 1.1].
CurveParam shapeToCurve(std::vector<mt::Point> const& points, int axis, bool linearEnds);

/// A path as a classic spline: each point, times size / 20, keyed by the share of the path's
/// length walked to it (by i / (n - 1) when the path has no length; a single point at 0).
ClassicSpline classicSplineCreate(std::vector<mt::Point> const& points, double size);

/// The placement scale(s) xrotate(-r.x) yrotate(r.y) zrotate(-r.z) translate(t unit): a point is
/// scaled, turned about x, y and z (radians; x and z negated) and moved by t times the unit scale.
mt::BaseMatrix<double> getTransformation(mt::Vector const& translation, mt::Vector const& rotation,
                                         mt::Vector const& scale, double unit);

/// The creation parameters a struct gives every create operation: hide (the struct's, or the
/// hierarchy's), existence, name, the given placement, switch words, primitive type and smooth
/// flag. Photo, attractor and primitive placement fields keep their defaults.
ComponentParams getInitialComponentParams(StructData const& data, HierarchyHelp const& help,
                                          mt::BaseMatrix<double> const& matrix);

} // namespace vd
