/*
 * Spreads copies of a child over a profile spline in a spiral, each turned by a divergence angle
 * from the one before. `PhyllotaxisIntegration` samples the profile's circumference at its linear
 * points and weights the spacing along it. `phyllotaxisLinks` walks the profile by those steps and
 * builds one frame per copy with one of the `createNode` overloads. `Phyllotaxis::evaluate` reads
 * the settings and may lower the count for the level of detail. It then charges the copies as work
 * and collects the links. The profile must be present, and every curve read must exist before
 * `phyllotaxisLinks` runs.
 */
#include "vd/Phyllotaxis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vd/Count.h"
#include "vd/GeomStream.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"
#include "vd/Scalar.h"
#include "vd/Spline.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idPath = ReservedId::Path;
constexpr long idFractionalCount = 1105;
constexpr long idNodeGrowth = 1303;
constexpr long idUseNodeGrowth = 1323;
constexpr long idReduceByDetail = 1401;
constexpr long idMinimumNumber = 1406;
constexpr long idDetailCompensation = 1407;
constexpr long idNumber = 1500;
constexpr long idElementScale = 1503;
constexpr long idMakeMesh = 1504;
constexpr long idScaleSpacing = 1505;
constexpr long idDivergenceAngle = 1506;
constexpr long idFollowSpline = 1507;
constexpr long idTiltAngle = 1508;
constexpr long idStateGrowth = ReservedId::Growth;
constexpr long idStateThickness = ReservedId::Thickness;
constexpr long idStateDensity = ReservedId::Density;

constexpr double pi = std::numbers::pi;

/// The divergence that keeps successive copies from lining up: about 222.49 degrees.
constexpr double defaultDivergence = 3.8832221;

/// The growing rest of a fractional count: r when it lies strictly between 0 and 1, else 1.
double rest(double r) {
    // For example, rest(0.4) is 0.4, while rest(0), rest(1.5) and rest(-1) are all 1.
    return r > 0.0 && r < 1.0 ? r : 1.0;
}

} // namespace

// Spacing density

PhyllotaxisIntegration::PhyllotaxisIntegration(Spline const* spline) {
    // Keys each linear point's parameter to the circumference, 2π times its distance from the z
    // axis. Points whose query fails are skipped, and an equal parameter keeps the first value.
    // Without a spline the samples stay empty.
    if (spline) {
        unsigned int const n = spline->getLinearPointCount();
        for (unsigned int i = 0; i < n; ++i) {
            double t = 0.0;
            mt::Point p;
            if (spline->getLinearPoint(i, t, p))
                samples_.emplace(t, 2.0 * pi * std::hypot(p.x, p.y));
        }
    }
    position_ = samples_.begin();
}

void PhyllotaxisIntegration::iterateInit() {
    position_ = samples_.begin();
}

void PhyllotaxisIntegration::goTo(double x) {
    // Moves to the last sample at or before x. Below the first sample it stays at the first, and
    // past every sample it stays at the end, so the next `iterate` fails.
    position_ = samples_.upper_bound(x);
    if (position_ != samples_.begin() && position_ != samples_.end())
        --position_;
}

// Yields the current sample and steps past it. It is false once all samples are used.
bool PhyllotaxisIntegration::iterate(double& x, double& f) {
    if (position_ == samples_.end())
        return false;
    x = position_->first;
    f = position_->second;
    ++position_;
    return true;
}

// Frames

double sqr(double x) {
    return x * x;
}

// Turns about x by a and puts the origin on the y axis at p's distance from the z axis and p's
// height. It then spins about z by b, which acts first on the copy.
mt::BaseMatrix<double> createNode(mt::Point const& p, double a, double b) {
    mt::BaseMatrix<double> m = mt::xrotate<double>(a);
    m.setPosition(mt::Point(0.0, std::hypot(p.x, p.y), p.z));
    return m * mt::zrotate<double>(b);
}

mt::BaseMatrix<double> createNode(mt::BaseMatrix<double> const& m, double b) {
    // Follows the given spline frame, reoriented by fixed quarter turns and spun about z by b plus
    // a quarter turn.
    return mt::zrotate<double>(-pi / 2) * mt::yrotate<double>(pi / 2) * m * mt::zrotate<double>(b + pi / 2);
}

int phyllotaxisLinks(Spline const& profile, PhyllotaxisSettings const& s, std::vector<Link>& links) {
    // The number itself is bounded, so spacing and the rest of the last copy follow the copies
    // that are made.
    double const n = finiteCount(s.number);
    bool const fractional = s.fractionalCount;
    int const count = copyCount(n, fractional);
    // Nothing is made, and the profile is not sampled, when the count is below one.
    if (count < 1)
        return 0;
    double const countD = fractional ? n : count;
    CurveParam const& scaleCurve = *s.elementScale;
    CurveParam const& divergence = *s.divergenceAngle;

    PhyllotaxisIntegration area(&profile);
    double const total = area.integrateOver(0.0, 1.0);

    // Each copy's share of the area grows with its squared scale; a growing last copy weighs
    // only its fractional rest.
    double sumSq = 0.0;
    // Sums the squared scales over the gaps between copies. For a whole count of 5 this is i =
    // 0..3. For n = 5.5 it is i = 0..4, and the last term is weighted by rest(0.5) = 0.5.
    double const last = fractional ? n - 1.0 : count - 1.0;
    for (int i = 0; i < last; ++i) {
        double const u = fractional ? clamp(i / (n - 1.0), 0.0, 1.0) : double(i) / (count - 1);
        double const g = rest(n - 1.0 - i);
        sumSq += sqr(scaleCurve.evaluate(u)) * g;
    }
    double const ratio = total / sumSq;
    // Equal spacing: with a whole count of 5 each of the 4 gaps gets a quarter of the total.
    double const even = total / (countD - 1.0);

    auto const childLink = [&](mt::BaseMatrix<double> const& frame, double x, int index, double uc) {
        double const growth = s.useNodeGrowth ? s.nodeGrowth->evaluate(uc) * s.growth : s.growth;
        // The copies hang at the density the head was handed, as a tree's branches below a
        // classic phi-ball grow as many nodes as they would hung on the stem directly.
        return Link(frame, x, count, index, s.thickness, growth, s.density);
    };
    // Widens x and y only, never the axis along the copy.
    auto const compensate = [&](mt::BaseMatrix<double>& frame) {
        if (s.compensation != 1.0)
            mt::scale(frame, mt::Vector(s.compensation, s.compensation, 1.0));
    };

    links.reserve(links.size() + static_cast<std::size_t>(count));

    // Copy 0 sits at the start of the profile.
    double x = 0.0;
    mt::BaseMatrix<double> reference;
    mt::BaseMatrix<double> frame;
    if (s.followSpline) {
        reference = profile.uniformSpace(0.0, 0, true);
        frame = createNode(reference, 0.0);
    } else {
        frame = createNode(profile.uniformPosition(0.0, 0), s.tiltAngle->evaluate(0.0) + pi, 0.0);
    }
    mt::scale(frame, scaleCurve.evaluate(0.0));
    // A sole growing copy, with n between 0 and 1, is shrunk by n.
    if (n > 0.0 && n < 1.0)
        mt::scale(frame, n);
    compensate(frame);
    links.push_back(childLink(frame, x, 0, 0.0));
    // The turn accumulates: copy i is spun by minus the sum of the divergences of the copies
    // before it.
    double turn = divergence.evaluate(0.0);

    for (int i = 1; i < count; ++i) {
        // Blends equal spacing with spacing by the squared scale of the previous copy. At 1 with a
        // whole count, these steps use the same scales as `sumSq`, so together they add up to
        // `total`. At 0 every step is `even`.
        double step = even;
        if (s.scaleSpacing > 0.0)
            step = (1.0 - s.scaleSpacing) * even +
                   s.scaleSpacing * sqr(scaleCurve.evaluate(double(i - 1) / (count - 1))) * ratio;
        x = area.integrateUntil(x, 1.0, step);
        // The loop runs only when count is at least 2, so count − 1 is never zero. The tilt
        // follows u, while the scale, growth and divergence follow uc.
        double const u = double(i) / (count - 1);
        double const uc = fractional ? clamp(i / n, 0.0, 1.0) : u;

        if (s.followSpline) {
            // Each frame is referred to the one before, so the copies' axes do not flip.
            reference = profile.uniformSpace(x, reference, 0, true);
            frame = createNode(reference, -turn);
        } else {
            frame = createNode(profile.uniformPosition(x, 0), s.tiltAngle->evaluate(u) + pi, -turn);
        }
        mt::scale(frame, scaleCurve.evaluate(uc));
        double const r = n - i;
        if (r > 0.0 && r < 1.0)
            mt::scale(frame, r);
        compensate(frame);
        links.push_back(childLink(frame, x, i, uc));
        turn += divergence.evaluate(uc);
    }
    return count;
}

// Description

bool Phyllotaxis::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setBool(idFractionalCount, true);
    params.setCurve(idNodeGrowth, CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
    params.setBool(idUseNodeGrowth, false);
    params.setInt(idReduceByDetail, 0);
    params.setFloat(idMinimumNumber, 5.0);
    params.setFloat(idDetailCompensation, 0.6);
    params.setFloat(idNumber, 50.0);
    params.setCurve(idElementScale, CurveParam(-1.0, 2.0, 1.0, 1.0, "id"));
    params.setBool(idMakeMesh, false);
    params.setFloat(idScaleSpacing, 1.0);
    params.setCurve(idDivergenceAngle, CurveParam(-10.0, 10.0, defaultDivergence, defaultDivergence, "id"));
    params.setBool(idFollowSpline, true);
    params.setCurve(idTiltAngle, CurveParam(0.0, pi, 0.0, pi, "id"));
    return true;
}

std::string Phyllotaxis::type() const {
    return "Phyllotaxis";
}

// A mesh is made only with a path spline and the make-mesh flag set.
bool Phyllotaxis::makesMesh(ParameterSet const& params) const {
    return params.getSpline(idPath, nullptr) != nullptr && params.getBool(idMakeMesh, nullptr);
}

bool Phyllotaxis::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                   unsigned int nChildren) const {
    // Child 0 follows the path, child 1 is distributed, and any others are linked otherwise.
    static constexpr LinkTypeFlag byPosition[] = {LinkPath, LinkDistributed};
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i < std::size(byPosition) ? byPosition[i] : LinkOther);
    return true;
}

// Reports success and leaves the mesh untouched.
bool Phyllotaxis::getMesh(EditableMesh&) const {
    return true;
}

// Evaluation

int Phyllotaxis::evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& links,
                          double lod) {
    if (!(mask & LinkDistributed))
        return 0;

    PhyllotaxisSettings s;
    s.number = params.getFloat(idNumber, nullptr);
    s.scaleSpacing = boundSize(params.getFloat(idScaleSpacing, nullptr));
    s.fractionalCount = params.getBool(idFractionalCount, nullptr);
    s.followSpline = params.getBool(idFollowSpline, nullptr);
    int const reduceByDetail = params.getInt(idReduceByDetail, nullptr);
    s.growth = params.getFloat(idStateGrowth, nullptr);
    s.useNodeGrowth = params.getBool(idUseNodeGrowth, nullptr);
    s.divergenceAngle = params.getCurve(idDivergenceAngle, nullptr);
    s.elementScale = params.getCurve(idElementScale, nullptr);
    s.nodeGrowth = params.getCurve(idNodeGrowth, nullptr);
    if (!s.followSpline)
        s.tiltAngle = params.getCurve(idTiltAngle, nullptr);
    Spline const* profile = params.getSpline(idPath, nullptr);
    s.thickness = params.getFloat(idStateThickness, nullptr);
    s.density = params.getFloat(idStateDensity, nullptr);

    // The tilt curve is required only when frames do not follow the spline. A number below 1e-08
    // is treated as missing.
    if (!s.elementScale || !s.nodeGrowth || !s.divergenceAngle || !profile ||
        (!s.followSpline && !s.tiltAngle) || s.number < 1e-08) {
        msg.error(ERROR_PARAMETER_MISSING);
        return 0;
    }

    // The count runs from the minimum at lod 0 up to n at lod 1. The minimum is capped at n. For
    // example, n = 50, minimum 5 and lod 0.5 give 25 + 2.5 = 27.5 copies.
    if (reduceByDetail == 1) {
        // Fewer copies at a low level of detail; the remaining ones grow in x and y to cover
        // about the same surface.
        // The counts are bounded first, so the growth of the remaining copies is a finite factor.
        double const n = finiteCount(s.number);
        double const minimum = std::min(finiteCount(params.getFloat(idMinimumNumber, nullptr)), n);
        double const reduced = finiteCount(lod * n + (1.0 - lod) * minimum);
        if (reduced > 0.0) {
            double const p = boundSize(params.getFloat(idDetailCompensation, nullptr));
            // The width factor blends n/reduced with 1 by p. With 27.5 of 50 copies left and p =
            // 0.6: 0.6 × 1.818 + 0.4 ≈ 1.49. A reduced count of zero leaves the compensation
            // unchanged, avoiding the division.
            s.compensation = p * (n / reduced) + (1.0 - p);
        }
        s.number = reduced;
    }

    // Every copy's frame is work, whether or not a child is placed on it.
    if (!out.takeSteps(copyCount(s.number, s.fractionalCount)))
        return 0;
    LinkSegment copies(LinkDistributed);
    if (phyllotaxisLinks(*profile, s, copies.links) == 0)
        return 0;
    links.push_back(std::move(copies));
    return LinkDistributed;
}

} // namespace vd
