#include "ClassicHydra.h"

#include <numbers>
#include <utility>

#include "ClassicCopies.h"
#include "mt/Matrix.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idNumber = 20600;
constexpr long idSpin = 20601;
constexpr long idTwist = 20602;
constexpr long idFan = 20603;
constexpr long idScale = 20604;

constexpr double pi = std::numbers::pi;

} // namespace

// Placement

bool classicHydraLinks(ClassicHydraSettings const& s, std::vector<Link>& links) {
    // The number itself is bounded, so the copies' places follow the copies that are made.
    double const n = finiteCount(s.number);
    if (!(n > 1e-8))
        return false;
    int const count = copyCount(n, false);

    links.reserve(links.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        double const t = double(i) / count;
        double const u = count > 1 ? double(i) / (count - 1) : 0.0;
        // Each transform pre-multiplies, so the one applied last acts first on the copy.
        mt::BaseMatrix<double> m;
        mt::zrotate(m, -s.twist->evaluate(u));
        mt::xrotate(m, -s.fan->evaluate(t));
        mt::zrotate(m, -s.spin->evaluate(u));
        double const k = s.scale->evaluate(u);
        mt::scale(m, mt::Vector(k, k, k));
        links.emplace_back(m, i / n, count, i, s.state6003, s.state6000, s.state6004);
    }
    return true;
}

// Description

bool ClassicHydra::init(ParameterSet& params, double size) {
    if (!ClassicSimple::init(params, size))
        return false;
    params.setFloat(idNumber, 8.0);
    params.setCurve(idSpin, CurveParam(-pi, pi, 0.0, 0.0, "id"));
    params.setCurve(idTwist, CurveParam(-pi, pi, 0.0, 0.0, "id"));
    params.setCurve(idFan, CurveParam(-pi, pi, -pi, pi, "id"));
    params.setCurve(idScale, CurveParam(0.0, 2.0, 1.0, 1.0, "id"));
    return true;
}

std::string ClassicHydra::type() const {
    return "ClassicHydra";
}

bool ClassicHydra::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                    unsigned int nChildren) const {
    copyFirstChild(flags, nChildren);
    return true;
}

// Evaluation

int ClassicHydra::evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                           std::vector<LinkSegment>& segments, double) {
    ClassicHydraSettings s;
    s.number = params.getFloat(idNumber);
    s.spin = params.getCurve(idSpin);
    s.twist = params.getCurve(idTwist);
    s.fan = params.getCurve(idFan);
    s.scale = params.getCurve(idScale);
    if (!s.spin || !s.twist || !s.fan || !s.scale)
        return 0;
    s.state6003 = params.getFloat(ReservedId::Thickness);
    s.state6000 = params.getFloat(ReservedId::Growth);
    s.state6004 = params.getFloat(ReservedId::Density);

    // Every copy's frame is work, whether or not a child is placed on it: counted as the hydra
    // object counts it, so that both import modes count a copy alike.
    double const n = finiteCount(s.number);
    if ((mask & LinkDistributed) && n > 1e-8 && !out.takeSteps(copyCount(n, false)))
        return 0;
    int result = 0;
    LinkSegment copies(LinkDistributed);
    if ((mask & LinkDistributed) && classicHydraLinks(s, copies.links)) {
        segments.push_back(std::move(copies));
        result |= LinkDistributed;
    }
    return result | appendStillLink(mask, segments);
}

} // namespace vd
