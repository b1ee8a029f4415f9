#include "ClassicPhiball.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

#include "ClassicCopies.h"
#include "mt/Matrix.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idNumber = 20300;
constexpr long idRadius = 20301;
constexpr long idWeighting = 20302;
constexpr long idDivergence = 20303;
constexpr long idPolarLimits = 20304;
constexpr long idScale = 20305;
constexpr long idOffset = 20306;

constexpr double pi = std::numbers::pi;
/// The full turn less the golden angle, as the classic files have it (222.49 degrees).
constexpr double kDivergence = 3.8832221;

/// Below this a ring has no width and weights have no sum.
constexpr double kTiny = 1e-8;

} // namespace

// Placement

PhiballRing phiballRing(double a, double b) {
    double const e0 = a - pi / 2;
    double const e1 = b - pi / 2;
    double const s0 = std::sin(e0), s1 = std::sin(e1);
    if ((s0 <= 0.0 && s1 >= 0.0) || (s0 >= 0.0 && s1 <= 0.0))
        return {};
    double const e = std::abs(std::cos(e0)) > std::abs(std::cos(e1)) ? e0 : e1;
    PhiballRing ring{std::abs(std::cos(e)), std::sin(e)};
    // At a pole the widest ring is a point: R / width would blow the ball up to the size of the
    // rounding error and leave the copies wherever the residue puts them.
    if (!(ring.width >= kTiny))
        return {};
    return ring;
}

Link PhiballChild(double polar, double azimuth, double scale, double radius, double offset, double ringWidth,
                  double ringLift, double v, int count, int index, double state6003, double state6000,
                  double state6004) {
    // Each transform pre-multiplies, so the one applied last acts first on the copy.
    mt::BaseMatrix<double> m;
    mt::translate(m, mt::Vector(0.0, 0.0, ringLift * radius / ringWidth + offset));
    mt::zrotate(m, -azimuth);
    mt::xrotate(m, -polar);
    mt::translate(m, mt::Vector(0.0, 0.0, radius / ringWidth));
    mt::scale(m, scale);
    return Link(m, v, count, index, state6003, state6000, state6004);
}

bool phiballLinks(PhiballSettings const& s, int mask, std::vector<Link>& links) {
    // The number itself is bounded, so the copies' places follow the copies that are made.
    double const n = finiteCount(s.number);
    if (!(n >= 1.0))
        return false;
    int const count = copyCount(n, false);

    CurveParam const& scaleCurve = *s.scale;
    double const m = std::max(n, 1.05);
    double a = s.polarLimits->evaluate(0.0);
    double b = s.polarLimits->evaluate(1.0);
    if (b < a)
        std::swap(a, b);
    double const cosA = std::cos(a);
    double const span = std::abs(std::cos(b) - cosA);
    PhiballRing const ring = phiballRing(a, b);
    double const radius = s.radius * s.size;

    // d runs from span (polar angle b) down to 0 (polar angle a); a fractional count's extra copy
    // goes past a and is held at the pole there.
    auto place = [&](double d, double azimuth, double u, double scale, int index) {
        double const theta = std::asin(std::clamp(d - cosA, -1.0, 1.0));
        links.push_back(PhiballChild(theta + pi / 2, azimuth, scale, radius,
                                     s.offset->evaluate(u) * s.size, ring.width, ring.lift, u, count, index,
                                     s.state6003, s.state6000, s.state6004));
    };
    // A single copy has no row to run along: it stands at the start.
    auto along = [count](int i) { return count > 1 ? double(i) / (count - 1) : 0.0; };

    if (s.weighting == 0.0 || count < 2) {
        links.reserve(links.size() + static_cast<std::size_t>(count) + 1);
        double azimuth = 0.0;
        for (int i = 0; double(i) < n; ++i) {
            double const u = along(i);
            place(((m - i - 1) / (m - 1)) * span, azimuth, u, scaleCurve.evaluate(u), i);
            azimuth += s.divergence->evaluate(u);
        }
        return true;
    }

    // Weighted spacing: copy k takes a share of the polar range by its weight. The sums sample the
    // scale at k / N and the placement at k / (N - 1).
    double const f = s.weighting;
    double maxSq = 0.0;
    for (int k = 0; k + 1 < count; ++k) {
        double const sk = std::abs(scaleCurve.evaluate(double(k) / count));
        maxSq = std::max(maxSq, sk * sk);
    }
    // Without any sampled size there is nothing to weigh the sizes against.
    auto weight = [&](double sk) { return (1.0 - f) + (maxSq > 0.0 ? f * f * sk * sk / maxSq : 0.0); };
    double total = 0.0;
    for (int k = 0; k + 1 < count; ++k)
        total += weight(std::abs(scaleCurve.evaluate(double(k) / count)));
    // Weights that sum to nothing cannot divide the range; equal weights share it evenly.
    bool const even = !(std::abs(total) >= kTiny && std::isfinite(total));
    if (even)
        total = count - 1;

    std::ostringstream curveLine;
    curveLine << scaleCurve << " \"" << scaleCurve.getExpression() << "\"";
    msg.debug(curveLine.str());

    std::size_t const first = links.size();
    links.reserve(first + static_cast<std::size_t>(count));
    double remaining = total;
    double azimuth = 0.0;
    for (int k = 0; k < count; ++k) {
        double const u = along(k);
        double const sk = scaleCurve.evaluate(u);
        if (std::abs(sk) > kTiny)
            place((remaining / total) * span, azimuth, u, sk, k);
        remaining -= even ? 1.0 : weight(std::abs(sk));
        if (remaining < 0.0)
            remaining = 0.0;
        azimuth += s.divergence->evaluate(u);
    }

    std::ostringstream countLine;
    countLine << "nActualElements: " << count << " " << mask
              << " - standard.links.size():" << (links.size() - first);
    msg.debug(countLine.str());
    return true;
}

// Description

bool ClassicPhiball::init(ParameterSet& params, double size) {
    if (!ClassicSimple::init(params, size))
        return false;
    params.setFloat(idNumber, 50.0);
    params.setFloat(idRadius, size / 2.0);
    params.setFloat(idWeighting, 1.0);
    params.setCurve(idPolarLimits, CurveParam(-pi, pi, -pi, pi, "id"));
    params.setCurve(idScale, CurveParam(0.0, 2.0, 1.0, 1.0, "id"));
    params.setCurve(idDivergence, CurveParam(0.0, pi, kDivergence, kDivergence, "id"));
    params.setCurve(idOffset, CurveParam(0.0, 1.0, 0.0, 0.0, "id"));
    return true;
}

std::string ClassicPhiball::type() const {
    return "ClassicPhiball";
}

bool ClassicPhiball::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                      unsigned int nChildren) const {
    copyFirstChild(flags, nChildren);
    return true;
}

// Evaluation

int ClassicPhiball::evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                             std::vector<LinkSegment>& segments, double) {
    PhiballSettings s;
    s.number = params.getFloat(idNumber);
    s.radius = params.getFloat(idRadius);
    s.weighting = params.getFloat(idWeighting);
    s.size = params.getFloat(ClassicId::Size);
    s.divergence = params.getCurve(idDivergence);
    s.polarLimits = params.getCurve(idPolarLimits);
    s.scale = params.getCurve(idScale);
    s.offset = params.getCurve(idOffset);
    if (!s.divergence || !s.polarLimits || !s.scale || !s.offset)
        return 0;
    s.state6003 = params.getFloat(ReservedId::Thickness);
    s.state6000 = params.getFloat(ReservedId::Growth);
    s.state6004 = params.getFloat(ReservedId::Density);

    // Every copy's frame is work, whether or not a child is placed on it: counted as the
    // phyllotaxis object counts it, so that both import modes count a copy alike.
    if (double const n = finiteCount(s.number); n >= 1.0 && !out.takeSteps(copyCount(n, false)))
        return 0;
    // The copies are served whatever the mask asks: the scene places the first child on them.
    LinkSegment copies(LinkDistributed);
    if (!phiballLinks(s, mask, copies.links))
        return 0;
    segments.push_back(std::move(copies));
    return LinkDistributed | appendStillLink(mask, segments);
}

} // namespace vd
