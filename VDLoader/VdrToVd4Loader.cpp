#include "vd/VdrToVd4Loader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "ClassicHyperpatch.h"
#include "ClassicTree.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

constexpr double pi = std::numbers::pi;

/// A hydra's turn or spin curve as absolute angles. A curve with inner vertices is read as a
/// per-copy increment that itself changes linearly from its value at 0; the increments are summed
/// over the copies. A curve without inner vertices (every curve made from a plain range) is taken
/// as it is.
CurveParam accumulatedAngles(CurveParam const& curve, double number) {
    if (!curve.isNotZero(1e-8))
        return curve;
    double const nn = number > 1.0 ? number : 1.0;
    // Bounded like every count taken from a file, so a huge number cannot exhaust memory.
    int const count = std::max(classicCount(nn), 1);
    double const c0 = curve.evaluateCurve(0.0);
    double const c1 = curve.evaluateCurve(1.0);
    double acc = c0;
    double step = c0;
    double const inc = c0 + (c1 - c0) / nn;
    double lo = 0.0;
    double hi = 0.0;
    std::map<double, double> points;
    for (int k = 0; k < count; ++k) {
        lo = std::min(lo, acc);
        hi = std::max(hi, acc);
        // A single copy has no run to spread over: its value stands at 0 and makes a constant.
        double const x = count > 1 ? double(k) / (count - 1) : 0.0;
        points.emplace(x, acc);
        step += inc;
        acc += step;
    }
    return CurveParam(lo - 0.2, hi + 0.2, points, false, curve.getExpression());
}

} // namespace

bool VdrToVd4Loader::load(ParameterSet const& settings, std::string const& path) {
    settings_ = &settings;
    // The names of an earlier load may name other objects now.
    tipTurns_.clear();
    return VdrLoader::load(settings, path);
}

bool VdrToVd4Loader::setting(long id) const {
    return settings_ && settings_->getBool(id);
}

double VdrToVd4Loader::unitScale() const {
    return settings_ ? settings_->getFloat(ImportSetting::UnitScale) : 1.0;
}

// Plain conversions: what the classic component does at run time has no version-4 counterpart, so
// only its place in the hierarchy is kept.

std::string VdrToVd4Loader::createClassicSimple(ComponentParams const& params) {
    return createNull(params);
}

std::string VdrToVd4Loader::createClassicPruning(ComponentParams const& params, int) {
    return createNull(params);
}

std::string VdrToVd4Loader::createClassicAttractor(ComponentParams const& params) {
    return createNull(params);
}

std::string VdrToVd4Loader::createClassicSimpleAttractor(ComponentParams const& params, double, double, int) {
    return createNull(params);
}

std::string VdrToVd4Loader::createClassicHyperpatch(ComponentParams const& params, Points const& patchPoints) {
    if (hyperpatchLatticeSize(patchPoints.size()) != 0)
        return createFFD(params, patchPoints);
    // The classic hyperpatch bends nothing with such a lattice and still draws what it holds: a
    // grouping object keeps the children in place, and the user hears why nothing bends them.
    msg.warning("HyperPatch \"" + params.name + "\": " + std::to_string(patchPoints.size()) +
                " patch points are no lattice of 8, 27, 64 or 125; its children come in undeformed");
    return createNull(params);
}

std::string VdrToVd4Loader::createClassicHydra(ComponentParams const& params, double, double number,
                                               CurveParam const& spin, CurveParam const& turn,
                                               CurveParam const& tilt, CurveParam const& scale) {
    CurveParam const turnAngles = accumulatedAngles(turn, number);
    CurveParam const spinAngles = accumulatedAngles(spin, number);
    return createHydra(params, std::floor(number), 0.0, false, tilt, turnAngles, 1, spinAngles, scale);
}

std::string VdrToVd4Loader::createClassicWreath(ComponentParams const& params, double number, double radius) {
    ComponentParams turned = params;
    // The quarter turn acts first, in the object's own frame: it lays the hydra's ring, which
    // stands about x, about z as the classic wreath's.
    turned.matrix = mt::yrotate<double>(pi / 2.0) * params.matrix;
    // On that ring a copy at angle a sits at (r cos a, r sin a) turned by a; the classic copy i
    // sits at (r sin b, r cos b) turned by -b, b = 2 pi i / n. So the ring runs from pi/2 against
    // b, and a quarter spin turns the copy back. The hydra steps by a share of its floor(n)
    // copies, the classic wreath by 2 pi / n: the ring spans floor(n) / n of the circle, so a
    // fractional count leaves the classic gap after the last copy.
    double const whole = std::floor(number);
    double const share = number >= 1.0 && std::isfinite(number) ? whole / number : 1.0;
    double const end = pi / 2.0 - 2.0 * pi * share;
    return createHydra(turned, whole, radius, false, CurveParam(end, pi / 2.0, pi / 2.0, end, "id"),
                       CurveParam(0.0, pi, pi / 2.0, pi / 2.0, "id"), 0, CurveParam(0.0, pi, pi / 2.0, pi / 2.0, "id"),
                       CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
}

} // namespace vd
