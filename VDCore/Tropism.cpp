#include "vd/Tropism.h"

#include <cmath>
#include <vector>

#include "vd/BaseNode.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"
#include "vd/Spline.h"

namespace vd {

namespace {

constexpr long idMode = 1101;
constexpr long idAxis = 7000;
constexpr long idStrength = 7001;
constexpr long idTarget = ReservedId::DeformerLink;
constexpr long idGrowthRelative = 7003;

enum Mode : int { AlongAxis = 0, TowardsTarget = 1, AlongTargetSpline = 2 };

/// The direction of axis choice 0 to 5 (+x, -x, +y, -y, +z, -z); +z for any other value.
mt::Vector axisDirection(int axis) {
    switch (axis) {
    case 0:
        return mt::Vector(1, 0, 0);
    case 1:
        return mt::Vector(-1, 0, 0);
    case 2:
        return mt::Vector(0, 1, 0);
    case 3:
        return mt::Vector(0, -1, 0);
    case 5:
        return mt::Vector(0, 0, -1);
    default:
        return mt::Vector(0, 0, 1);
    }
}

} // namespace

// Component

bool Tropism::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idMode, AlongAxis);
    params.setInt(idAxis, 4);
    params.setCurve(idStrength, CurveParam(-1.0, 1.0, 0.2, 0.2, "id"));
    params.setBool(idGrowthRelative, false);
    return true;
}

std::string Tropism::type() const {
    return "Tropism";
}

int Tropism::isDeformer() const {
    return DeformSpline;
}

bool Tropism::deform(ParameterSet const& params, Spline& spline, mt::BaseMatrix<double> const& m) const {
    int const mode = params.getInt(idMode);
    int const axis = params.getInt(idAxis);
    double scale = 1.0;
    if (params.getBool(idGrowthRelative))
        scale = params.getFloat(ReservedId::Growth) * params.getFloat(ReservedId::Inherited);
    CurveParam const* strength = params.getCurve(idStrength);
    BaseNode const* target = params.getObject(idTarget);
    Spline const* targetSpline = params.getSpline(idTarget);
    if (!strength) {
        msg.error(ERROR_PARAMETER_MISSING);
        return false;
    }
    CurveParamIntegration integration(*strength);
    mt::BaseMatrix<double> const toTarget = target ? target->getWorldToObject() : mt::BaseMatrix<double>();
    if (mode == AlongTargetSpline && !targetSpline)
        return true;

    // Directions are found in the target's space and brought back into the spline's.
    mt::BaseMatrix<double> const back = m.inverted();
    mt::Vector fixed = mode == AlongAxis ? axisDirection(axis) : mt::Vector(0, 0, 1);
    if (target)
        fixed = toTarget * fixed;
    mt::Vector const fixedHere = back * fixed;
    mt::Point const targetPosition = toTarget * mt::Point();
    TropismDirection const direction = [&](mt::Point const& p) -> mt::Vector {
        if (mode == TowardsTarget)
            return back * (targetPosition - m * p);
        if (mode == AlongTargetSpline) {
            unsigned int segment = 0;
            double t = 0.0;
            // No closest point: no pull, so the edge does not turn.
            if (!targetSpline->getClosestPointOnSpline(m * p, segment, t))
                return mt::Vector();
            return back * (toTarget * targetSpline->uniformTangent(t, segment, true));
        }
        return fixedHere;
    };
    // Relative to the grown length the strength curve is read at t / scale. With nothing grown the
    // bounds would be infinite: nothing turns then.
    TropismWeight const weight = [&](double t0, double t1) {
        if (scale == 0.0)
            return 0.0;
        double const inv = 1.0 / scale;
        return integration.integrateOver(t0 * inv, t1 * inv);
    };

    SegmentPoints run;
    unsigned int first = 0;
    for (unsigned int s = 0; s < spline.getSegmentCount(); ++s) {
        unsigned int const count = spline.getSegmentPointCount(s);
        run.read(spline, first, count);
        bendTowards(run.points, run.params, direction, weight);
        // The first point of every segment stays.
        run.write(spline, first, 1);
        first += count;
    }
    spline.finish();
    return true;
}

// Geometry

bool tropismTurn(mt::Vector const& e, mt::Vector const& d, double w, mt::BaseMatrix<double>& r) {
    mt::Vector const ne = e.normalized();
    mt::Vector const g = ne + w * d.normalized();
    // Not clamped: a cosine that rounds beyond 1 gives NaN, which the test below treats as no turn.
    double const angle = std::acos(ne * g.normalized());
    if (!(angle > 1e-8))
        return false;
    mt::Vector const axis = -(g % e);
    // A rotation about a zero axis would be a scaling that collapses the rest of the run onto the
    // edge's start; without a plane to turn in, the edge stays as it is.
    if (axis.hasZeroLength(1e-10))
        return false;
    r = mt::rotate(angle, axis);
    return true;
}

void bendTowards(std::span<mt::Point> points, std::span<double const> params,
                 TropismDirection const& direction, TropismWeight const& weight) {
    // Every turn carries all later points about the edge's start. Instead of rotating the whole
    // tail at each edge, the turns so far are composed into one transform, applied to a point when
    // its edge is reached.
    mt::BaseMatrix<double> carried;
    bool turned = false;
    for (std::size_t k = 1; k < points.size() && k < params.size(); ++k) {
        mt::Point const p0 = points[k - 1];
        if (turned)
            points[k] = carried * points[k];
        mt::Point const p1 = points[k];
        mt::BaseMatrix<double> r;
        if (!tropismTurn(p1 - p0, direction(p1), weight(params[k - 1], params[k]), r))
            continue;
        mt::Vector const offset = p0 - mt::Point();
        mt::BaseMatrix<double> const about =
            mt::translate<double>(-offset) * r * mt::translate<double>(offset);
        carried = turned ? carried * about : about;
        turned = true;
        points[k] = about * p1;
    }
}

// Segments

void SegmentPoints::read(Spline const& spline, unsigned int first, unsigned int count) {
    points.clear();
    params.clear();
    for (unsigned int i = 0; i < count; ++i) {
        double t = 0.0;
        mt::Point p;
        // Segment counts that run past the points end the run where the points end.
        if (!spline.getLinearPoint(first + i, t, p))
            break;
        points.push_back(p);
        params.push_back(t);
    }
}

void SegmentPoints::write(Spline& spline, unsigned int first, std::size_t from) const {
    for (std::size_t i = from; i < points.size(); ++i)
        spline.setLinearPoint(first + static_cast<unsigned int>(i), params[i], points[i]);
}

} // namespace vd
