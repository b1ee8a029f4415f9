#include "vd/Deviation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "BranchFrames.h"

#include "vd/CurveParam.h"
#include "vd/ParameterSet.h"
#include "vd/Spline.h"
#include "vd/Tropism.h"

namespace vd {

namespace {

constexpr long idAngle = 7001;
constexpr long idKinkCount = ReservedId::GrandparentFloat;
constexpr long idDistribution = ReservedId::GrandparentCurveA;
constexpr long idScrew = ReservedId::GrandparentCurveB;

} // namespace

// Component

bool Deviation::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    double const quarter = std::numbers::pi / 4;
    params.setCurve(idAngle, CurveParam(0.0, std::numbers::pi, quarter, quarter, "id"));
    return true;
}

std::string Deviation::type() const {
    return "Deviation";
}

int Deviation::isDeformer() const {
    return DeformSpline;
}

bool Deviation::deform(ParameterSet const& params, Spline& spline, mt::BaseMatrix<double> const&) const {
    bool branchAbove = false;
    double const count = params.getFloat(idKinkCount, &branchAbove);
    CurveParam const* distribution = params.getCurve(idDistribution);
    CurveParam const* screw = params.getCurve(idScrew);
    CurveParam const* angle = params.getCurve(idAngle);
    // Without a branch above there is nothing to kink by; this is not an error.
    if (!branchAbove || !distribution || !screw || !angle)
        return true;

    CurveParamIntegration integration(*distribution);
    std::vector<double> xs;
    kinkParameters(integration, count, xs);
    std::vector<Kink> kinks(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        kinks[i].x = xs[i];
        kinks[i].angle = angle->evaluate(xs[i]);
        kinks[i].screw = screw->evaluate(xs[i]);
    }

    SegmentPoints run;
    unsigned int first = 0;
    for (unsigned int s = 0; s < spline.getSegmentCount(); ++s) {
        unsigned int const n = spline.getSegmentPointCount(s);
        // Every segment has its kinks at the same parameters, over its own range.
        for (Kink& k : kinks)
            k.frame = spline.uniformSpace(k.x, s, true);
        run.read(spline, first, n);
        kinkPolyline(run.points, run.params, kinks);
        run.write(spline, first, 0);
        first += n;
    }
    return true;
}

// Geometry

void kinkParameters(mt::Integration& distribution, double count, std::vector<double>& xs) {
    // Kinks are spaced exactly as a fully grown branch spaces its nodes.
    branch::nodeParameters(distribution, count, std::numeric_limits<double>::infinity(), xs);
}

void kinkPolyline(std::span<mt::Point> points, std::span<double const> params, std::span<Kink const> kinks) {
    if (kinks.empty())
        return;
    // Each kink's frame relative to the one before, turned by its bend and screw: chained from the
    // first, they rebuild the kink frames with every earlier turn carried along.
    std::vector<mt::BaseMatrix<double>> relative;
    std::vector<mt::BaseMatrix<double>> toLocal;
    relative.reserve(kinks.size());
    toLocal.reserve(kinks.size());
    for (std::size_t i = 0; i < kinks.size(); ++i) {
        toLocal.push_back(kinks[i].frame.inverted());
        mt::BaseMatrix<double> const q = i == 0 ? kinks[0].frame : kinks[i].frame * toLocal[i - 1];
        relative.push_back(mt::xrotate(-kinks[i].angle) * mt::zrotate(-kinks[i].screw) * q);
    }

    mt::BaseMatrix<double> chained;
    std::ptrdiff_t applied = -1;
    auto const beforeKink = [](double t, Kink const& k) { return t < k.x; };
    for (std::size_t k = 0; k < points.size() && k < params.size(); ++k) {
        // The last kink whose parameter does not exceed the point's; -1 before the first.
        std::ptrdiff_t const j =
            std::upper_bound(kinks.begin(), kinks.end(), params[k], beforeKink) - kinks.begin() - 1;
        while (applied < j) {
            ++applied;
            chained = relative[applied] * chained;
        }
        if (applied < 0)
            continue;
        mt::Point const local = j < 0 ? points[k] : toLocal[j] * points[k];
        points[k] = chained * local;
    }
}

} // namespace vd
