/*
 * Places copies of a child in a ring. `Hydra::evaluate` reads the parameters into a
 * `HydraSettings`, charges the copies as work on the output stream and hands the settings to
 * `hydraLinks`. `hydraLinks` builds one `Link` per copy, each with its own frame. The frame is a
 * ring position, a bend, a spin and a scale, each taken from a curve evaluated along the copies.
 * `Hydra::init` must run before evaluation, so that every curve the evaluation reads exists.
 */
#include "vd/Hydra.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vd/Count.h"
#include "vd/GeomStream.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idFractionalCount = 1105;
constexpr long idNodeGrowth = 1303;
constexpr long idUseNodeGrowth = 1323;
constexpr long idNumber = 1500;
constexpr long idRadius = 1501;
constexpr long idElementScale = 1503;
constexpr long idBendAngle = 1601;
constexpr long idSpinAngle = 1602;
constexpr long idRingAngle = 1603;
constexpr long idHydraMode = 1605;
constexpr long idStateGrowth = ReservedId::Growth;
constexpr long idStateThickness = ReservedId::Thickness;
constexpr long idStateDensity = ReservedId::Density;

constexpr double pi = std::numbers::pi;

} // namespace

// Appends one link per copy to `links` and keeps what was already there. It returns false, adding
// nothing, when the bounded number is not positive, which includes NaN.
bool hydraLinks(HydraSettings const& s, std::vector<Link>& links) {
    // The number itself is bounded, so the ring and the rest of the last copy follow the copies
    // that are made.
    double const n = finiteCount(s.number);
    if (!(n > 0.0))
        return false;
    int const count = copyCount(n, s.fractionalCount);

    links.reserve(links.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Where the copy sits on the ring. With a fractional count of 8 this is i/8. A whole count
        // of 8 gives 0, 1/8 … 7/8, so the last copy stops short of the first.
        double const t = s.fractionalCount ? std::min(double(i), n) / n : double(i) / count;
        // Where the copy sits along the curves, from 0 for the first copy to 1 for the last. A
        // single copy takes 0 so that there is no division by zero.
        double const u = count > 1 ? double(i) / (count - 1) : 0.0;

        // Each transform pre-multiplies, so the one applied last acts first on the copy.
        mt::BaseMatrix<double> frame;
        // Mode 0 bends the copy about y first, then pushes it out by the radius along z, then
        // turns it about x to its place on the ring.
        if (s.mode == 0) {
            mt::xrotate(frame, -s.ringAngle->evaluate(t));
            mt::translate(frame, mt::Vector(0.0, 0.0, s.radius));
            mt::yrotate(frame, -s.bendAngle->evaluate(u));
        } else if (s.mode == 1) {
            // Mode 1 pushes the copy out and turns it onto the ring, then bends the whole
            // placement about z. Any other mode adds no ring placement, so every copy stays at the
            // origin.
            mt::zrotate(frame, -s.bendAngle->evaluate(u));
            mt::xrotate(frame, -s.ringAngle->evaluate(t));
            mt::translate(frame, mt::Vector(0.0, 0.0, s.radius));
        }
        // Applied after the placement, so these act on the copy first: the partial-rest scale,
        // then the uniform scale, then the spin about z.
        mt::zrotate(frame, -s.spinAngle->evaluate(u));
        double const k = s.elementScale->evaluate(u);
        mt::scale(frame, mt::Vector(k, k, k));
        // The last copy of a fractional count grows in with its rest. For example, n = 8.5 gives
        // copy 8 a rest of 0.5, so it is scaled to half.
        double const rest = n - i;
        if (rest > 0.0 && rest < 1.0)
            mt::scale(frame, rest);

        // The node-growth curve scales the inherited growth only when it is enabled.
        double const growth = s.useNodeGrowth ? s.nodeGrowth->evaluate(u) * s.growth : s.growth;
        // Each copy hangs at the thickness and density the ring was handed, so a branch below a
        // ring on a branch starts as one hung there directly would.
        links.emplace_back(frame, std::min(double(i), n) / n, count, i, s.thickness, growth, s.density);
    }
    return true;
}

// Description

bool Hydra::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setBool(idFractionalCount, true);
    params.setCurve(idNodeGrowth, CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
    params.setBool(idUseNodeGrowth, false);
    params.setFloat(idNumber, 8.0);
    params.setFloat(idRadius, size / 2.0);
    params.setCurve(idElementScale, CurveParam(-1.0, 2.0, 1.0, 1.0, "id"));
    params.setCurve(idBendAngle, CurveParam(-pi / 2, pi / 2, 0.0, 0.0, "id"));
    params.setCurve(idSpinAngle, CurveParam(-pi, pi, 0.0, 0.0, "id"));
    params.setCurve(idRingAngle, CurveParam(-pi, pi, -pi, pi, "id"));
    params.setInt(idHydraMode, 0);
    return true;
}

std::string Hydra::type() const {
    return "Hydra";
}

// The first child is distributed over the copies, and any further children are linked otherwise.
bool Hydra::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                             unsigned int nChildren) const {
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i == 0 ? LinkDistributed : LinkOther);
    return true;
}

// Evaluation

int Hydra::evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& links,
                    double) {
    HydraSettings s;
    s.number = params.getFloat(idNumber, nullptr);
    s.radius = boundSize(params.getFloat(idRadius, nullptr));
    s.growth = params.getFloat(idStateGrowth, nullptr);
    s.thickness = params.getFloat(idStateThickness, nullptr);
    s.density = params.getFloat(idStateDensity, nullptr);
    s.fractionalCount = params.getBool(idFractionalCount, nullptr);
    s.useNodeGrowth = params.getBool(idUseNodeGrowth, nullptr);
    s.mode = params.getInt(idHydraMode, nullptr);
    s.ringAngle = params.getCurve(idRingAngle, nullptr);
    s.bendAngle = params.getCurve(idBendAngle, nullptr);
    s.elementScale = params.getCurve(idElementScale, nullptr);
    s.nodeGrowth = params.getCurve(idNodeGrowth, nullptr);
    s.spinAngle = params.getCurve(idSpinAngle, nullptr);
    // Checked before the mask, so missing curves are reported even when no distributed link is
    // asked for.
    if (!s.ringAngle || !s.bendAngle || !s.elementScale || !s.nodeGrowth || !s.spinAngle) {
        msg.error(ERROR_PARAMETER_MISSING);
        return 0;
    }
    // Returns 0 without building anything when the caller does not ask for distributed links.
    if (!(mask & LinkDistributed))
        return 0;

    // Every copy's frame is work, whether or not a child is placed on it.
    if (!out.takeSteps(copyCount(s.number, s.fractionalCount)))
        return 0;
    LinkSegment copies(LinkDistributed);
    if (!hydraLinks(s, copies.links))
        return 0;
    links.push_back(std::move(copies));
    return LinkDistributed;
}

} // namespace vd
