// The conversions that run part of the classic geometry first: the tree on a path through its
// classic stem, the phi-ball on a meridian path; and the resampling of a curve into a range that
// they share with the leaf.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

#include "ClassicPhiball.h"
#include "ClassicTree.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/Scalar.h"
#include "vd/SceneGraph.h"
#include "vd/VdrToVd4Loader.h"
#include "VdrToVd4Curves.h"

namespace vd {

namespace {

constexpr double pi = std::numbers::pi;

/// Calls f at 0, at the inner entries samples[1] .. samples[size - 2] (none for fewer than
/// three) and at 1: where a curve converted for the branch's nodes is sampled.
template <typename F> void forNodeSamples(std::vector<double> const& samples, F&& f) {
    f(0.0);
    for (std::size_t k = 1; k + 1 < samples.size(); ++k)
        f(samples[k]);
    f(1.0);
}

/// A polyline through the points, in the range [lo, hi], without a formula.
CurveParam polyline(std::map<double, double> const& points, double lo, double hi) {
    CurveParam curve(lo, hi, points, false, "id");
    curve.setInterpolation(InterpLinear);
    return curve;
}

/// What the arrangement says of the branches on each node.
struct Arrangement {
    double startAngle = pi;
    bool constantScrew = false;
    bool whorl = false;
    int preset = 1;
};

Arrangement arrangementOf(std::uint16_t arrangement, std::uint16_t version) {
    Arrangement a;
    if (arrangement >= 1 && arrangement <= 5) {
        a.startAngle = arrangement % 2 == 1 ? pi / 2.0 : pi;
        a.constantScrew = arrangement >= 2;
        a.whorl = arrangement >= 4;
        a.preset = arrangement + 1;
    } else if (arrangement > 5) {
        // The classic tree hangs a pair on each node for these as for 4 and 5, turned by the
        // divergence; no preset holds a whorl of two with it.
        a.whorl = true;
        a.preset = 0;
    }
    if (version == 2) {
        a.startAngle = 0.0;
        a.preset = 0;
    } else if (version >= 3 && version <= 5) {
        a.startAngle -= pi;
        a.preset = 0;
    }
    return a;
}

/// Older trees stand mirrored about their own axis.
mt::Point turnedForVersion(mt::Point const& p, std::uint16_t version) {
    return version < 6 ? mt::Point(-p.x, -p.y, p.z) : p;
}

mt::Point times(mt::Point const& p, double f) {
    return {p.x * f, p.y * f, p.z * f};
}

} // namespace

bool clampSplineRange(CurveParam& curve, std::vector<double> const& samples, double lo, double hi) {
    std::map<double, double> values;
    bool outside = false;
    auto sample = [&](double x) {
        double const v = curve.evaluate(x);
        outside = outside || v < lo || v > hi;
        values.emplace(x, clamp(v, lo, hi));
    };
    forNodeSamples(samples, sample);
    if (!outside)
        return false;
    curve = polyline(values, lo - 0.1, hi + 0.1);
    return true;
}

bool widenSplineRange(CurveParam& curve, std::vector<double> const& samples, double lo, double hi,
                      bool holdAbove) {
    double low = lo;
    double high = hi;
    auto sample = [&](double x) {
        double const v = curve.evaluate(x);
        if (!std::isfinite(v))
            return;
        low = std::min(low, v);
        if (!holdAbove)
            high = std::max(high, v);
    };
    forNodeSamples(samples, sample);
    if (clampSplineRange(curve, samples, low, high))
        return true;
    if (low < lo)
        curve.setMin(std::min(curve.getMin(), low - 0.1));
    if (high > hi)
        curve.setMax(std::max(curve.getMax(), high + 0.1));
    return false;
}

CurveParam curveOfAddedVertices(std::vector<std::pair<double, double>> const& points, Interpolation inner) {
    constexpr double eps = 1e-8;
    double first = 0.0;
    double last = 0.0;
    std::map<double, double> inside;
    for (auto const& [x, y] : points) {
        if (x < eps) {
            first = y;
        } else if (x > 1.0 - eps) {
            last = y;
        } else if (!std::isnan(x)) {
            auto const next = inside.lower_bound(x);
            bool const crowded = (next != inside.end() && next->first - x < eps) ||
                                 (next != inside.begin() && x - std::prev(next)->first < eps);
            if (!crowded)
                inside.emplace(x, y);
        }
    }
    inside.emplace(0.0, first);
    inside.emplace(1.0, last);
    CurveParam curve(0.0, 1.0, inside, true, "id");
    // The ends are linear already.
    if (inner == InterpLinear)
        curve.setInterpolation(InterpLinear);
    return curve;
}

CurveParam readAlongTheGrownStem(CurveParam const& curve, std::vector<double> const& nodes, double G) {
    if (!(G > 0.0) || G == 1.0)
        return curve;
    std::map<double, double> values;
    auto sample = [&](double x) { values.emplace(x, curve.evaluate(std::min(x / G, 1.0))); };
    // Every node, the last one inside too.
    sample(0.0);
    for (double const x : nodes)
        if (x > 0.0 && x < 1.0)
            sample(x);
    sample(1.0);
    return polyline(values, curve.getMin(), curve.getMax());
}

bool isNotZeroAt(CurveParam const& curve, std::vector<double> const& at) {
    constexpr double tolerance = 1e-8;
    if (curve.isNotZero(tolerance))
        return true;
    auto away = [&](double u) { return std::abs(curve.evaluate(u)) > tolerance; };
    return away(0.0) || away(1.0) || std::any_of(at.begin(), at.end(), away);
}

// Tree

CurveParam treeTropismStrength(ClassicStations const& stations, SpineFrames const& frames, double G,
                               CurveParam const& phototropism, CurveParam const& gravitropism) {
    std::vector<std::pair<double, double>> vertices;
    double prevX = 0.0;
    double prevY = 0.0;
    std::size_t const count = std::min(stations.size(), frames.size());
    for (std::size_t k = 0; k < count && prevX <= G; ++k) {
        double const x = stations[k].first;
        double y = 0.0;
        if (k > 1) {
            // Two stations at one parameter make a step of no width, which holds no area.
            if (!(x > prevX))
                continue;
            double const t = G > 0.0 ? prevX / G : 0.0;
            double const p = clamp(phototropism.evaluate(t), 0.0, 1.0);
            double const g = clamp(gravitropism.evaluate(t), 0.0, 1.0);
            // The step's length in file units: the unit scale cancels out of the area.
            double const d = (frames[k - 1].second.getPosition() - frames[k - 2].second.getPosition()).length();
            y = (p - g) * d * 2.0 / (x - prevX) - prevY;
        }
        vertices.emplace_back(x, y);
        prevY = y;
        prevX = x;
    }
    return curveOfAddedVertices(vertices, InterpLinear);
}

std::string VdrToVd4Loader::createClassicTree(
    ComponentParams const& params, std::string const& primitive, double, double A, double B, double G, bool,
    double N, CurveParam const& thickness, CurveParam const& bend, double C, CurveParam const& zigzag,
    CurveParam const& nodeDensity, CurveParam const& divergence, CurveParam const& branchAngle,
    CurveParam const& branchScale, CurveParam const& branchGrowth, CurveParam const& frameScale,
    std::uint16_t arrangement, CurveParam const& phototropism, CurveParam const& gravitropism,
    std::uint16_t version, ClassicSpline const& shape, CurveParam const&, bool) {
    Arrangement const arranged = arrangementOf(arrangement, version);
    CurveParam const flap(-pi, 2.0 * pi, arranged.startAngle, arranged.startAngle, "id");

    // The classic stem, with the density state 1 throughout.
    std::vector<double> const nodes = ClassicTree::getNodeParameters(nodeDensity, N, version, 1.0);
    // The classic stem turns each branch by the divergence at its place along the grown stem; the
    // branch reads its screw at the node's place along the whole path.
    CurveParam const screw = arranged.constantScrew ? CurveParam(0.0, 2.0 * pi, pi, pi, "id")
                                                    : readAlongTheGrownStem(divergence, nodes, G);
    ClassicStations stations;
    double length = 0.0;
    ClassicSpline const stem =
        ClassicTree::createTreeSpline(nodes, A, B, version, C, zigzag, bend, shape, divergence, stations, length, 1.0);
    SpineFrames const frames = ClassicTree::evaluateTreeSpline(B, G, version, stem, stations, length, shape, 1.0);

    CurveParam stemThickness = thickness;
    clampSplineRange(stemThickness, nodes, 0.0, 1.0);
    bool const tube = params.primitiveType == "Tube" || params.primitiveType == "Area";
    // The classic tree tilts each branch by the angle as it reads it, past 0 and pi too (a
    // smooth curve swings beyond its points where two stand close), as the branch does.
    CurveParam angle = branchAngle;
    widenSplineRange(angle, nodes, 0.0, pi, false);

    // Density: the inverse of the branch scale the classic stem hands down, which it holds to
    // [0.05, 1]: a scale above 1 leaves a branch's count as it is. Up to version 4 the classic
    // stem reads the scale at a node's place along its grown length, later versions at the node;
    // the branch reads the density at the node. The older versions' growth below is rebuilt at
    // the node and read by the branch along its grown length, so it takes the scale at the node.
    auto inverseScaleAt = [&](double x) { return 1.0 / clamp(branchScale.evaluate(x), 0.05, 1.0); };
    bool const alongTheGrownStem = version < 5 && G > 0.0 && G != 1.0;
    std::map<double, double> atTheNode;
    std::map<double, double> handed;
    forNodeSamples(nodes, [&](double x) {
        atTheNode[x] = inverseScaleAt(x);
        handed[x] = alongTheGrownStem ? inverseScaleAt(std::min(x / G, 1.0)) : atTheNode[x];
    });
    // Each value is at least 1.
    auto densityCurve = [](std::map<double, double> const& values) {
        double hi = 1.0;
        for (auto const& [x, d] : values)
            hi = std::max(hi, d);
        return CurveParam(-0.1, hi + 0.1, values, false, "id");
    };
    CurveParam const density = densityCurve(handed);

    CurveParam growth = branchGrowth;
    if (version < 4) {
        CurveParam const densityAtTheNode = densityCurve(atTheNode);
        std::map<double, double> perNode;
        for (double const x : nodes)
            perNode.emplace(x, clamp(growth.evaluate(x), 0.0, 1.0) / densityAtTheNode.evaluate(x));
        growth = polyline(perNode, 0.0, 1.0);
    } else {
        clampSplineRange(growth, nodes, 0.0, 1.0);
    }
    // The classic tree scales each branch's frame by the frame scale as it reads it, below 0 too
    // (the frame turned inside out), as the branch does. A curve whose own points rise above 1 is
    // held to 1; one whose points stay within it but that swings past 1 between two close points
    // reaches the branch as it swings, as the classic tree reads it.
    CurveParam scale = frameScale;
    bool pointsAboveOne = false;
    for (unsigned i = 0; i < scale.getCvCount(); ++i)
        if (CurveParam::CVert const* cv = scale.getCv(i); cv && scale.evaluate(cv->getX()) > 1.0)
            pointsAboveOne = true;
    widenSplineRange(scale, nodes, 0.0, 1.0, pointsAboveOne);

    double const unit = unitScale();
    Points points;
    std::string path;
    if (setting(ImportSetting::TreePathInterpolated)) {
        // A shape of no length leaves the stem at its own size.
        double const hull = shape ? shape.hullLength() : B;
        double const f = hull > 0.0 ? B / hull : 1.0;
        for (auto const& [t, p] : stem.keys())
            points.push_back(times(turnedForVersion(p, version), f * unit));
        path = createSpline(params.name + "_Path", false, Matrix(), ImportSplineType::Interpolated, false, 0, points);
    } else {
        points.reserve(frames.size());
        for (auto const& [t, frame] : frames)
            points.push_back(times(turnedForVersion(frame.getPosition(), version), unit));
        path = createSpline(params.name + "_Path", false, Matrix(), ImportSplineType::Linear, false, 0, points);
    }

    // The stem bends by its photo- less its gravitropism; where the two pull alike (both blocks
    // left out hold 0.5 each) there is nothing to bend by.
    CurveParam const strength = treeTropismStrength(stations, frames, G, phototropism, gravitropism);
    if (isNotZeroAt(strength, {})) {
        std::string const made = createTropism(params.name + "_Tropism", 0, 4, strength);
        // Without a path the empty name would hang the tropism at the top.
        if (!path.empty())
            insertUnder(made, path);
    }

    std::string const made = createBranch(params, primitive, path, G, true, tube, true, stemThickness, N,
                                          arranged.whorl, true, angle, true, growth, flap, nodeDensity, scale,
                                          screw, true, density, arranged.preset);
    // The classic stem of an older tree turns its whole spine half about its axis, its tip with it.
    if (version < 6 && !made.empty())
        tipTurns_[made] = mt::zrotate<double>(pi);
    return made;
}

std::optional<VdrLoader::Matrix> VdrToVd4Loader::tipTurn(std::string const& stem) const {
    auto const turn = tipTurns_.find(stem);
    if (turn == tipTurns_.end())
        return std::nullopt;
    return turn->second;
}

std::optional<VdrLoader::Matrix> VdrToVd4Loader::treeSectionTurn(std::uint16_t version) const {
    if (version >= 6)
        return std::nullopt;
    return mt::zrotate<double>(pi);
}

// Phi-ball

std::string VdrToVd4Loader::createClassicPhiball(ComponentParams const& params, double size, double n, double r,
                                                 double f, CurveParam const& divergence,
                                                 CurveParam const& polarLimits, CurveParam const& scale,
                                                 CurveParam const& offset) {
    // The phyllotaxis draws for its own curves when the host evaluates it, and the classic ball
    // below reads its curves from where the file's evaluation starts, as mesh mode's does.
    std::optional<ReadingsLeaveTheDraws> kept(std::in_place);
    double a = polarLimits.evaluate(0.0);
    double b = polarLimits.evaluate(1.0);

    // The polar angle from a to b with its cosine changing linearly: equal areas per copy.
    std::map<double, double> polarAngles;
    int const samples = n > 0.0 ? classicCount(std::ceil(std::min(n, double(countLimit)))) : 0;
    for (int k = 0; k < samples && k < n; ++k) {
        // A single copy has no run: it stands at the start.
        double const t = n > 1.0 ? clamp(k / (n - 1.0), 0.0, 1.0) : 0.0;
        polarAngles[t] = std::acos(std::cos(a) * (1.0 - t) + std::cos(b) * t);
    }
    CurveParam polar(0.0, pi, polarAngles, false, "id");
    bool follow = true;

    std::string path;
    // The classic ball lifts copy i by the offset at i / (N - 1).
    std::vector<double> copies;
    int const whole = n >= 1.0 ? classicCount(std::min(n, double(countLimit))) : 0;
    for (int i = 0; i < samples && i < n; ++i)
        copies.push_back(whole > 1 ? i / (whole - 1.0) : 0.0);
    bool const offsetAlong = isNotZeroAt(offset, copies);
    // Set back here, for the ball, and once more at the end.
    kept.emplace();
    if (offsetAlong) {
        // The ball is evaluated for its frames only; its profile in the plane of its axis is the
        // path, and the polar curve is read from the frames' axes.
        ClassicPhiball ball;
        ParameterSetData set;
        set.setFloat(20300, n);
        set.setFloat(20301, r);
        set.setFloat(20302, f);
        set.setCurve(20303, divergence);
        set.setCurve(20304, polarLimits);
        set.setCurve(20305, scale);
        set.setCurve(20306, offset);
        set.setFloat(ClassicId::Size, size);
        set.setInt(ClassicId::PhotoAxis, params.photoAxis);
        set.setInt(ClassicId::PhotoMode, params.photoMode);
        set.setFloat(ClassicId::PhotoStrength, params.photoValue);
        OMeshDummy discard;
        std::vector<LinkSegment> segments;
        {
            OPolygonStream out(discard, true);
            ball.evaluate(set, out, LinkDistributed, segments, 1.0);
        }
        // A ball of no copies has no profile to follow; it keeps the meridian below.
        if (!segments.empty()) {
            Points profile;
            std::map<double, double> tilt;
            for (Link const& link : segments.front().links) {
                mt::Point const o = link.frame.getPosition();
                profile.emplace_back(std::sqrt(o.x * o.x + o.y * o.y), 0.0, o.z);
                // The axis is scaled with the copy; its direction alone gives the tilt.
                mt::Vector const up = link.frame.getUp().normalized();
                tilt[link.v] = std::acos(clamp(-up.z, -1.0, 1.0));
            }
            path = createSpline(params.name + "_Spline", false, Matrix(), ImportSplineType::Linear, false, 0,
                                profile);
            polar = CurveParam(0.0, pi, tilt, false, "id");
            follow = false;
        }
    }
    if (follow) {
        if (b < a)
            std::swap(a, b);
        if (b - a > 1e-6) {
            // A zone that lies in one half of the ball is widened so that its widest ring keeps
            // the ball's radius, and moved so that ring stays at height 0.
            double R = r * size;
            double lift = 0.0;
            if (b < pi / 2.0) {
                R = R / std::sin(b);
                lift = -std::sin(pi / 2.0 - b) * R;
            } else if (a > pi / 2.0) {
                R = R / std::sin(a);
                lift = -std::sin(pi / 2.0 - a) * R;
            }
            path = createArc(params.name + "_Arc", R, pi / 2.0 - a, pi / 2.0 - b, lift);
        } else {
            path = createSpline(params.name + "_CS", false, Matrix(), ImportSplineType::Linear, false, 0,
                                {mt::Point(r * size, 0.0, 0.0), mt::Point(0.0, 0.0, 0.0)});
        }
    }

    return createPhyllotaxis(params, path, n, divergence, scale, f, false, false, polar, follow);
}

} // namespace vd
