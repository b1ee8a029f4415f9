/*
 * Builds a single open path by walking. curvatureWalk starts from a default matrix and, at each
 * step, applies turns about x, y and z and a move, at rates read from six curves at the previous
 * step's parameter, then stores the accumulated frame with its parameter. create reads the
 * parameters and fills frames_ through that walk; linkCSys calls create and hands each frame out
 * as a link. Every spline query reads frames_, so it reflects the last create.
 */
#include "vd/CurvatureSpline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"
#include "vd/Scalar.h"

namespace vd {

namespace {

constexpr long idSteps = 1102;
constexpr long idFractionalCount = 1105;
constexpr long idZStretch = 1201;
constexpr long idLength = 1202;
constexpr long idTurnX = 1203;
constexpr long idTurnZ = 1204;
constexpr long idTurnY = 1205;
constexpr long idMoveX = 1206;
constexpr long idMoveZ = 1207;
constexpr long idMoveY = 1208;

} // namespace

// Geometry

void curvatureWalk(double steps, bool fractionalCount, double zStretch, double length,
                   CurvatureRatesAt const& ratesAt, CurvatureFrames& frames) {
    frames.clear();
    // An infinite walk is no walk; a long one is bounded as a whole, so the shape keeps its length.
    // The steps divide the length: below the floor there is no step, as with a count of 0.
    steps = finiteCount(steps);
    zStretch = boundSize(zStretch);
    length = boundSize(length);
    // Turns divide the length by steps + 1 and moves divide it by steps: with 4 steps and length
    // 1, a turn step is 0.2 and a move step 0.25.
    double turnStep = length / (steps + 1.0);
    double moveStep = length / steps;
    double count = fractionalCount ? std::ceil(steps) : std::floor(steps);
    // A negative or NaN count makes no frames at all.
    if (!(count >= 0.0))
        return;
    // One frame per step plus the start frame.
    frames.reserve(static_cast<std::size_t>(count) + 1);
    mt::BaseMatrix<double> m;
    double previous = 0.0;
    for (double i = 0.0; i <= count; i += 1.0) {
        // The first frame is the start of the walk, parameter 0, even when there is no step at
        // all and i / count would be 0 / 0.
        double u = 0.0;
        if (i > 0.0)
            u = fractionalCount ? clamp(i / steps, 0.0, 1.0) : i / count;
        if (i > 0.0) {
            // The last partial step is shortened: with 2.5 steps, step 3 has f 0.5, so it moves
            // half a move step and turns sin(pi/4), about 0.71, of a turn step.
            double f = i <= steps ? 1.0 : 1.0 - (i - steps);
            double turn = std::sin(f * std::numbers::pi / 2) * turnStep;
            double move = f * moveStep;
            // Rates come from the previous parameter, so the first step uses the rates at 0.
            CurvatureRates r = ratesAt(previous);
            // The x and z turns are negated and the y turn is not; only the z move is stretched.
            mt::xrotate(m, -r.turn.x * turn);
            mt::yrotate(m, r.turn.y * turn);
            mt::zrotate(m, -r.turn.z * turn);
            mt::translate(m, mt::Vector(r.move.x * move, r.move.y * move, r.move.z * move * zStretch));
        }
        frames.emplace_back(m, u);
        previous = u;
    }
}

// Spline

unsigned int CurvatureSpline::getSegmentCount() const {
    // A single segment, always open.
    return 1;
}

unsigned int CurvatureSpline::getSegmentPointCount(unsigned int segment) const {
    return segment == 0 ? getLinearPointCount() : 0;
}

bool CurvatureSpline::isSegmentClosed(unsigned int) const {
    return false;
}

mt::Point CurvatureSpline::uniformPosition(double t, unsigned int segment) const {
    // The position is the frame applied to the origin.
    return uniformSpace(t, segment, false) * mt::Point();
}

mt::Vector CurvatureSpline::uniformTangent(double t, unsigned int segment, bool smooth) const {
    // The tangent is the frame's z axis.
    return uniformSpace(t, segment, smooth) * mt::Vector(0, 0, 1);
}

mt::BaseMatrix<double> CurvatureSpline::uniformSpace(double t, unsigned int, bool) const {
    // With no frames, a default matrix is returned.
    if (frames_.empty())
        return mt::BaseMatrix<double>();
    // Parameters at or before the first frame, and NaN, give the first frame.
    if (!(t > frames_.front().second))
        return frames_.front().first;
    if (!(t < frames_.back().second))
        return frames_.back().first;
    // The first frame beyond t; the one before it is at or below t.
    auto after = std::upper_bound(frames_.begin(), frames_.end(), t,
                                  [](double v, auto const& frame) { return v < frame.second; });
    auto before = after - 1;
    if (before->second == t)
        return before->first;
    // The two frames are blended entry by entry: t 0.5 between 0.4 and 0.8 gives a = 0.25.
    double a = (t - before->second) / (after->second - before->second);
    return before->first * (1.0 - a) + after->first * a;
}

unsigned int CurvatureSpline::getLinearPointCount() const {
    return static_cast<unsigned int>(frames_.size());
}

bool CurvatureSpline::getLinearPoint(unsigned int i, double& t, mt::Point& p) const {
    // Out of range returns false and leaves t and p as they were.
    if (i >= frames_.size())
        return false;
    t = frames_[i].second;
    p = frames_[i].first * mt::Point();
    return true;
}

bool CurvatureSpline::getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const {
    if (i >= frames_.size())
        return false;
    t = frames_[i].second;
    m = frames_[i].first;
    return true;
}

bool CurvatureSpline::isEditable() const {
    return false;
}

// Component

bool CurvatureSpline::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    double const pi = std::numbers::pi;
    params.setFloat(idSteps, 20.0);
    params.setBool(idFractionalCount, true);
    params.setFloat(idZStretch, 1.0);
    params.setFloat(idLength, 1.0);
    params.setCurve(idTurnX, CurveParam(-pi, pi, 0.0, 0.0, "id"));
    params.setCurve(idTurnY, CurveParam(-pi, pi, 0.0, 0.0, "id"));
    params.setCurve(idTurnZ, CurveParam(-pi, pi, 0.0, 0.0, "id"));
    params.setCurve(idMoveX, CurveParam(-5.0, 5.0, 0.0, 0.0, "id"));
    params.setCurve(idMoveY, CurveParam(-5.0, 5.0, 0.0, 0.0, "id"));
    // Only the z move default is scaled by size.
    params.setCurve(idMoveZ, CurveParam(-5.0 * size, 10.0 * size, 5.0 * size, 5.0 * size, "id"));
    return true;
}

std::string CurvatureSpline::type() const {
    return "Curvature Spline";
}

int CurvatureSpline::linkCSys(ParameterSet const& params, int mask, std::vector<LinkSegment>& links,
                              double lod) {
    // Without LinkPrimitive, nothing is created and frames_ stays as it was.
    if (!(mask & LinkPrimitive))
        return 0;
    create(params, lod);
    LinkSegment segment(LinkPrimitive);
    int count = static_cast<int>(frames_.size());
    segment.links.reserve(frames_.size());
    for (int k = 0; k < count; ++k)
        segment.links.emplace_back(frames_[k].first, frames_[k].second, count, k, 1.0, 1.0, 1.0);
    links.push_back(std::move(segment));
    return LinkPrimitive;
}

bool CurvatureSpline::linkAllowed() const {
    return true;
}

bool CurvatureSpline::makesMesh(ParameterSet const&) const {
    return false;
}

bool CurvatureSpline::create(ParameterSet const& params, double) {
    double steps = params.getFloat(idSteps);
    double zStretch = params.getFloat(idZStretch);
    double length = params.getFloat(idLength);
    bool fractional = params.getBool(idFractionalCount);
    CurveParam const* turnX = params.getCurve(idTurnX);
    CurveParam const* turnY = params.getCurve(idTurnY);
    CurveParam const* turnZ = params.getCurve(idTurnZ);
    CurveParam const* moveX = params.getCurve(idMoveX);
    CurveParam const* moveY = params.getCurve(idMoveY);
    CurveParam const* moveZ = params.getCurve(idMoveZ);
    if (!turnX || !turnY || !turnZ) {
        msg.error(std::string(ERROR_PARAMETER_MISSING) + "CurvatureSpline::curv_rota_x,y,z");
        return false;
    }
    if (!moveX || !moveY || !moveZ) {
        msg.error(std::string(ERROR_PARAMETER_MISSING) + "CurvatureSpline::curv_tran_x,y,z");
        return false;
    }
    // The rates lambda reads the three turn curves and the three move curves at the parameter the
    // walk passes in.
    curvatureWalk(
        steps, fractional, zStretch, length,
        [&](double u) {
            CurvatureRates rates;
            rates.turn = readZYX(*turnX, *turnY, *turnZ, u);
            rates.move = readZYX(*moveX, *moveY, *moveZ, u);
            return rates;
        },
        frames_);
    return true;
}

} // namespace vd
