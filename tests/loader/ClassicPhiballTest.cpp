// The classic phi-ball: the ring values against the widest ring worked out by hand, every copy
// on its sphere with evenly stepped cosines and a running azimuth, weighted spacing against
// hand-worked shares, and finite frames where the placement has no defined value.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ClassicPhiball.h"
#include "ClassicCopyTestSupport.h"
#include "ClassicTestSupport.h"
#include "../core/CurveDefaults.h"
#include "LoaderTestSupport.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"

namespace {

using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::CurveParam;
using vd::Link;
using vd::PhiballSettings;
constexpr double pi = std::numbers::pi;

using classictest::length;
using classictest::line;
using classictest::lineAt;
using classictest::unchanged;

/// The curves of a ball, initially the component's defaults.
struct Curves {
    CurveParam divergence = line(0, pi, 3.8832221, 3.8832221);
    CurveParam polar = line(-pi, pi, -pi, pi);
    CurveParam scale = line(0, 2, 1, 1);
    CurveParam offset = line(0, 1, 0, 0);

    PhiballSettings settings(double number, double weighting) const {
        PhiballSettings s;
        s.number = number;
        s.radius = 2.0;
        s.size = 1.5;
        s.weighting = weighting;
        s.divergence = &divergence;
        s.polarLimits = &polar;
        s.scale = &scale;
        s.offset = &offset;
        return s;
    }
};

/// The widest ring of a zone [a, b] (polar angles from +z, 0 <= a <= b <= pi) has radius R on a
/// ball of radius R / sin(c), c the limit farther from the poles; it lies at height 0 when the
/// centre sits at -cos(c) R / sin(c). A zone that holds the equator needs no change.
vd::PhiballRing handRing(double a, double b) {
    if (a <= pi / 2 && b >= pi / 2)
        return {};
    double const c = std::abs(a - pi / 2) > std::abs(b - pi / 2) ? b : a;
    return {std::sin(c), -std::cos(c)};
}

// Ring values

TEST(PhiballRing, WidestRingHasTheBallsRadius) {
    struct {
        double a, b;
        vd::PhiballRing want;
        char const* why;
    } const cases[] = {
        {0.0, pi, {1.0, 0.0}, "the full sphere"},
        {pi / 6, pi / 3, handRing(pi / 6, pi / 3), "a zone of the upper half: the lower limit is widest"},
        {2 * pi / 3, 5 * pi / 6, handRing(2 * pi / 3, 5 * pi / 6), "a zone of the lower half"},
        {pi / 4, pi / 2, {1.0, 0.0}, "a zone that ends on the equator"},
        {pi / 3, 2 * pi / 3, {1.0, 0.0}, "a zone across the equator"},
        {0.0, pi / 3, handRing(0.0, pi / 3), "from the pole: the other limit sets the ring"},
        {-pi, pi, {1.0, 0.0}, "the defaults: both limits on the south pole, no ring to fit"},
        {0.0, 0.0, {1.0, 0.0}, "both limits on the north pole"},
        {pi, pi, {1.0, 0.0}, "both limits on the south pole"},
        {0.0, 2 * pi, {1.0, 0.0}, "a whole turn: both limits on the north pole"},
    };
    for (auto const& c : cases) {
        vd::PhiballRing const got = vd::phiballRing(c.a, c.b);
        EXPECT_NEAR(got.width, c.want.width, 1e-12) << c.why;
        EXPECT_NEAR(got.lift, c.want.lift, 1e-12) << c.why;
    }
}

TEST(PhiballChild, HandWorkedFrame) {
    // Out to 3 along z, a quarter turn about x puts it on +y, a quarter turn about z on +x, then
    // lifted by 1; the copy's z axis points outwards at twice its length.
    Link const l = vd::PhiballChild(pi / 2, pi / 2, 2.0, 3.0, 1.0, 1.0, 0.0, 0.25, 7, 3, 0.1, 0.2, 0.3);
    Point const o = l.frame.getPosition();
    EXPECT_NEAR(o.x, 3.0, 1e-12);
    EXPECT_NEAR(o.y, 0.0, 1e-12);
    EXPECT_NEAR(o.z, 1.0, 1e-12);
    Vector const z = l.frame.getUp();
    EXPECT_NEAR(z.x, 2.0, 1e-12);
    EXPECT_NEAR(z.y, 0.0, 1e-12);
    EXPECT_NEAR(z.z, 0.0, 1e-12);
    EXPECT_TRUE(l.hasState);
    EXPECT_EQ(l.v, 0.25);
    EXPECT_EQ(l.count, 7);
    EXPECT_EQ(l.index, 3);
    EXPECT_EQ(l.state6003, 0.1);
    EXPECT_EQ(l.state6000, 0.2);
    EXPECT_EQ(l.state6004, 0.3);

    // A zone's ring: the ball of radius 4 / 0.5 is lifted by -0.5 * 4 / 0.5 and then by 1.
    Link const r = vd::PhiballChild(0.0, 0.0, 1.0, 4.0, 1.0, 0.5, -0.5, 0.0, 1, 0, 1, 1, 1);
    EXPECT_NEAR(r.frame.getPosition().z, 8.0 - 4.0 + 1.0, 1e-12);
}

// Placement on the sphere

/// What a copy's frame says about where it stands on a ball with the given centre height and
/// radius: the cosine of its polar angle and its azimuth, read from its x axis so that copies on
/// a pole have one too.
struct Seen {
    double distance, cosPolar, azimuth, scale;
};
Seen look(Link const& l, double centreZ) {
    Point const o = l.frame.getPosition();
    Vector const r(o.x, o.y, o.z - centreZ);
    Vector const x = l.frame.getRight();
    double const d = length(r);
    return {d, r.z / d, std::atan2(-x.y, x.x), length(x)};
}

/// The angle between two azimuths, in (-pi, pi].
double turnBetween(double a, double b) {
    return std::remainder(a - b, 2 * pi);
}

struct SphereCase {
    double number, weighting, a, b, offset0, offset1;
    char const* why;
};

TEST(PhiballLinks, CopiesLieOnTheirSphereWithEvenCosines) {
    SphereCase const cases[] = {
        {12, 0, 0, pi, 0, 0, "the full sphere, even spacing"},
        {12, 1, 0, pi, 0, 0, "the full sphere, weighted by a constant scale"},
        {9, 0, pi / 6, pi / 3, 0, 0, "a zone of the upper half: enlarged and lowered"},
        {9, 0, 2 * pi / 3, 5 * pi / 6, 0, 0, "a zone of the lower half: enlarged and raised"},
        {9, 0, pi / 3, pi / 6, 0, 0, "limits given the other way round"},
        {10, 0, pi / 4, 3 * pi / 4, 0.5, 0.5, "a zone across the equator, offset along the axis"},
        {10, 0, 0, pi, -0.2, 0.6, "an offset that grows from the first copy to the last"},
        {5, 0, -pi, pi, 0, 0, "the default limits: every copy on the south pole at distance R"},
        {5, 0, 0, 0, 0, 0, "equal limits on the north pole"},
    };
    for (SphereCase const& c : cases) {
        Curves curves;
        curves.polar = line(-pi, pi, c.a, c.b);
        curves.offset = line(-1, 1, c.offset0, c.offset1);
        curves.divergence = line(0, pi, 1.0, 2.0);
        PhiballSettings const s = curves.settings(c.number, c.weighting);
        std::vector<Link> links;
        ASSERT_TRUE(vd::phiballLinks(s, vd::LinkDistributed, links)) << c.why;
        int const n = static_cast<int>(c.number);
        ASSERT_EQ(static_cast<int>(links.size()), n) << c.why;

        double const a = std::min(c.a, c.b), b = std::max(c.a, c.b);
        bool const onePole = std::abs(std::sin(a)) < 1e-9 && std::abs(std::sin(b)) < 1e-9;
        vd::PhiballRing const ring = onePole ? vd::PhiballRing{} : handRing(a, b);
        double const bigR = s.radius * s.size;
        double const ballR = bigR / ring.width;
        double azimuth = 0.0;
        for (int i = 0; i < n; ++i) {
            double const u = double(i) / (n - 1);
            double const centreZ = ring.lift * ballR + lineAt(c.offset0, c.offset1, u) * s.size;
            Seen const seen = look(links[i], centreZ);
            EXPECT_NEAR(seen.distance, ballR, 1e-9) << c.why << ": copy " << i;
            // From polar angle b at the first copy to a at the last, in equal cosine steps.
            double const wantCos = std::cos(b) + (std::cos(a) - std::cos(b)) * i / (n - 1);
            EXPECT_NEAR(seen.cosPolar, wantCos, 1e-9) << c.why << ": copy " << i;
            EXPECT_NEAR(turnBetween(seen.azimuth, azimuth), 0.0, 1e-9) << c.why << ": copy " << i;
            EXPECT_NEAR(seen.scale, 1.0, 1e-12) << c.why;
            // The copy looks outwards: its z axis runs from the centre through its origin.
            Point const o = links[i].frame.getPosition();
            Vector const out = Vector(o.x, o.y, o.z - centreZ) / ballR;
            Vector const z = links[i].frame.getUp();
            EXPECT_NEAR(length(z - out), 0.0, 1e-9) << c.why << ": copy " << i;
            EXPECT_NEAR(links[i].v, u, 1e-15) << c.why;
            EXPECT_EQ(links[i].index, i) << c.why;
            EXPECT_EQ(links[i].count, n) << c.why;
            azimuth += lineAt(1.0, 2.0, u);
        }
        if (ring.width < 1.0) {
            // The widest ring, at the limit farther from the poles, has radius R at height 0.
            double const c0 = std::abs(a - pi / 2) > std::abs(b - pi / 2) ? b : a;
            Link const& widest = c0 == b ? links.front() : links.back();
            Point const o = widest.frame.getPosition();
            EXPECT_NEAR(std::hypot(o.x, o.y), bigR, 1e-9) << c.why;
            EXPECT_NEAR(o.z, 0.0, 1e-9) << c.why;
        }
    }
}

TEST(PhiballLinks, ConstantScaleWeightingEqualsEvenSpacing) {
    for (double k : {1.0, 0.7, -1.3}) {
        Curves curves;
        curves.polar = line(-pi, pi, 0.3, 2.9);
        curves.scale = line(-2, 2, k, k);
        std::vector<Link> even, weighted;
        ASSERT_TRUE(vd::phiballLinks(curves.settings(17, 0.0), 4, even));
        ASSERT_TRUE(vd::phiballLinks(curves.settings(17, 1.0), 4, weighted));
        ASSERT_EQ(even.size(), 17u);
        ASSERT_EQ(weighted.size(), 17u);
        for (std::size_t i = 0; i < even.size(); ++i)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(weighted[i].frame.at(r, c), even[i].frame.at(r, c), 1e-12)
                        << "scale " << k << ", copy " << i;
    }
}

TEST(PhiballLinks, WeightedSharesFollowTheScale) {
    // Three copies, f = 1, scale 1 + u. The sums sample k / 3 for k = 0, 1: scales 1 and 4/3,
    // so maxSq = 16/9 and the weights are 9/16 and 1, total 25/16. Placed at u = 0, 1/2, 1 with
    // scales 1, 3/2, 2: shares 1, then (25/16 - 9/16) / (25/16) = 16/25, then 1 - 81/64 < 0,
    // held at 0. On the full sphere cos(polar) = 1 - 2 share.
    Curves curves;
    curves.polar = line(-pi, pi, 0.0, pi);
    curves.scale = line(0, 2, 1.0, 2.0);
    curves.divergence = line(0, pi, 0.0, 0.0);
    std::vector<Link> links;
    ASSERT_TRUE(vd::phiballLinks(curves.settings(3, 1.0), 4, links));
    ASSERT_EQ(links.size(), 3u);
    double const share[] = {1.0, 16.0 / 25.0, 0.0};
    double const scale[] = {1.0, 1.5, 2.0};
    for (int k = 0; k < 3; ++k) {
        Seen const seen = look(links[k], 0.0);
        EXPECT_NEAR(seen.distance, 3.0, 1e-12) << k;
        EXPECT_NEAR(seen.cosPolar, 1.0 - 2.0 * share[k], 1e-12) << k;
        EXPECT_NEAR(seen.scale, scale[k], 1e-12) << k;
    }
}

TEST(PhiballLinks, ZeroScaleCopiesGetNoFrame) {
    // Scale 2u - 1 over three copies: u = 0, 1/2, 1 give -1, 0, 1. The sums sample 0 and 1/3:
    // magnitudes 1 and 1/3, weights 1 and 1/9, total 10/9. The middle copy has no frame and,
    // with f = 1, no share: the last stands at share (10/9 - 1 - 0) / (10/9) = 1/10.
    loadertest::CapturedMessages messages;
    Curves curves;
    curves.polar = line(-pi, pi, 0.0, pi);
    curves.scale = line(-1, 1, -1.0, 1.0);
    std::vector<Link> links;
    ASSERT_TRUE(vd::phiballLinks(curves.settings(3, 1.0), 20, links));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].index, 0);
    EXPECT_EQ(links[1].index, 2);
    EXPECT_NEAR(look(links[0], 0.0).cosPolar, -1.0, 1e-12);
    EXPECT_NEAR(look(links[1], 0.0).cosPolar, 1.0 - 2.0 * 0.1, 1e-12);
    EXPECT_EQ(messages.debugs, (std::vector<std::string>{"(0, -1) (1, 1) \"id(x)\"",
                                                         "nActualElements: 3 20 - standard.links.size():2"}));
}

TEST(PhiballLinks, EvenSpacingSendsNoMessages) {
    loadertest::CapturedMessages messages;
    Curves curves;
    std::vector<Link> links;
    ASSERT_TRUE(vd::phiballLinks(curves.settings(6, 0.0), 4, links));
    EXPECT_TRUE(messages.debugs.empty());
}

// Places where the placement has no defined value

bool finite(Link const& l) {
    return classictest::allFinite(l.frame) && std::isfinite(l.v);
}

TEST(PhiballLinks, FramesStayFinite) {
    struct {
        double number, weighting;
        CurveParam scale;
        std::size_t copies;
        char const* why;
    } const cases[] = {
        {1.0, 0.0, line(0, 2, 1, 1), 1, "one copy: u = i / (N - 1) would divide by zero"},
        {1.5, 1.0, line(0, 2, 1, 1), 2, "one whole copy and a fraction: even spacing, both at u = 0"},
        {7.5, 0.0, line(0, 2, 1, 1), 8, "the fraction's copy goes past the pole"},
        {2.0, 1.0, line(0, 2, 0, 1), 1, "no sampled size and f = 1: weights sum to zero"},
        {2.0, 0.5, line(0, 2, 0, 1), 1, "no sampled size: the scale takes no part in the weights"},
        {4.0, 1.0, line(0, 2, 0, 0), 0, "no size anywhere: no frame and nothing divided by zero"},
    };
    for (auto const& c : cases) {
        Curves curves;
        curves.polar = line(-pi, pi, 0.0, pi);
        curves.scale = c.scale;
        std::vector<Link> links;
        ASSERT_TRUE(vd::phiballLinks(curves.settings(c.number, c.weighting), 4, links)) << c.why;
        ASSERT_EQ(links.size(), c.copies) << c.why;
        for (Link const& l : links) {
            EXPECT_TRUE(finite(l)) << c.why << ": copy " << l.index;
            EXPECT_NEAR(look(l, 0.0).distance, 3.0, 1e-12) << c.why << ": copy " << l.index;
        }
    }
}

TEST(PhiballLinks, RandomFiniteSettingsGiveFiniteFrames) {
    // Counts, weightings, limits and curve values drawn at random, some of them degenerate on
    // purpose (zero scales, limits on a pole, weightings that make weights cancel).
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    auto pick = [&](std::vector<double> const& special, double scale) {
        std::uniform_int_distribution<std::size_t> which(0, special.size());
        std::size_t const k = which(gen);
        return k < special.size() ? special[k] : any(gen) * scale;
    };
    for (int run = 0; run < 2000; ++run) {
        Curves curves;
        curves.polar = line(-10, 10, pick({0.0, pi, -pi, 2 * pi}, 10.0), pick({0.0, pi, -pi}, 10.0));
        curves.scale = line(-10, 10, pick({0.0}, 1e3), pick({0.0}, 1e3));
        curves.divergence = line(-10, 10, any(gen) * 1e3, any(gen) * 1e3);
        curves.offset = line(-10, 10, any(gen) * 1e3, any(gen) * 1e3);
        PhiballSettings s = curves.settings(std::abs(pick({1.0, 1.5, 2.0, 2.5}, 60.0)),
                                            pick({0.0, 1.0, 2.0, -1.0}, 1e3));
        s.radius = pick({0.0}, 1e3);
        s.size = pick({0.0, 1.0}, 1e3);
        std::vector<Link> links;
        vd::phiballLinks(s, 4, links);
        for (Link const& l : links)
            ASSERT_TRUE(finite(l)) << "run " << run << ", n " << s.number << ", f " << s.weighting << ", copy "
                                   << l.index;
    }
}

TEST(PhiballLinks, FractionalCountPlacesOneMoreCopy) {
    // n = 7.5: eight copies at u = i / 6; m = 7.5, so copy i stands at cos(polar) =
    // 1 - 2 (6.5 - i) / 6.5, and the eighth, at 1 + 1 / 6.5, is held on the north pole.
    Curves curves;
    curves.polar = line(-pi, pi, 0.0, pi);
    std::vector<Link> links;
    ASSERT_TRUE(vd::phiballLinks(curves.settings(7.5, 0.0), 4, links));
    ASSERT_EQ(links.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(links[i].v, i / 6.0, 1e-15) << i;
        EXPECT_EQ(links[i].count, 7) << i;
        double const want = std::min(1.0, 1.0 - 2.0 * (6.5 - i) / 6.5);
        EXPECT_NEAR(look(links[i], 0.0).cosPolar, want, 1e-12) << i;
    }
}

TEST(PhiballLinks, SingleCopiesStandAtTheStart) {
    // With one copy (u = 0) the divergence, scale and offset are those at u = 0.
    Curves curves;
    curves.polar = line(-pi, pi, 0.0, pi);
    curves.scale = line(0, 2, 0.5, 2.0);
    curves.offset = line(-1, 1, 0.4, -0.4);
    std::vector<Link> links;
    ASSERT_TRUE(vd::phiballLinks(curves.settings(1.0, 1.0), 4, links));
    ASSERT_EQ(links.size(), 1u);
    Seen const seen = look(links[0], 0.4 * 1.5);
    EXPECT_NEAR(seen.scale, 0.5, 1e-12);
    EXPECT_NEAR(seen.cosPolar, -1.0, 1e-12) << "m = 1.05 puts the single copy at b";
    EXPECT_EQ(links[0].v, 0.0);
}

TEST(PhiballLinks, NoCopiesForNumbersWithoutACount) {
    Curves curves;
    for (double f : {0.0, 1.0})
        classictest::expectNoCopies(
            [&](double n, std::vector<Link>& out) { return vd::phiballLinks(curves.settings(n, f), 4, out); },
            {{0.99, "below one"}, {0.0, "none"}});
}

TEST(PhiballLinks, HugeNumbersMakeTheBoundedCount) {
    Curves curves;
    // v = i / (count - 1): the last copy ends the row.
    classictest::expectBoundedCopies(
        [&](double n, std::vector<Link>& out) { return vd::phiballLinks(curves.settings(n, 0.0), 4, out); },
        1.0);
}

// Component

TEST(ClassicPhiball, Defaults) {
    for (double size : {100.0, 1.0}) {
        vd::ParameterSetData p;
        vd::ClassicPhiball ball;
        ASSERT_TRUE(ball.init(p, size));
        EXPECT_EQ(ball.type(), "ClassicPhiball");
        EXPECT_FALSE(ball.makesMesh(p));
        EXPECT_EQ(ball.isDeformer(), 0);
        EXPECT_DOUBLE_EQ(p.getFloat(20102), size) << "the shared size is written first";
        EXPECT_DOUBLE_EQ(p.getFloat(20300), 50.0);
        EXPECT_DOUBLE_EQ(p.getFloat(20301), size / 2) << "the radius is half the size";
        EXPECT_DOUBLE_EQ(p.getFloat(20302), 1.0);
        CurveDefault const curves[] = {{20303, 0, pi, 3.8832221, 3.8832221},
                                       {20304, -pi, pi, -pi, pi},
                                       {20305, 0, 2, 1, 1},
                                       {20306, 0, 1, 0, 0}};
        for (auto const& c : curves)
            expectCurveDefault(p, c);
    }
}

TEST(ClassicPhiball, Evaluate) {
    classictest::EvaluateCase const cases[] = {
        {unchanged, 4, 4, 50, "the defaults"},
        {unchanged, 20, 20, 50, "the copies and the still frame"},
        {unchanged, 16, 20, 50, "the copies come even when the mask lacks 4"},
        {unchanged, 0, 4, 50, "and with no mask at all"},
        {[](vd::ParameterSetData& p) { p.setFloat(20300, 0.5); }, 20, 0, 0, "below one copy: nothing at all"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20303); }, 20, 0, 0, "no divergence curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20304); }, 20, 0, 0, "no polar limits"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20305); }, 20, 0, 0, "no scale curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20306); }, 20, 0, 0, "no offset curve"},
    };
    for (auto const& c : cases)
        classictest::checkEvaluate<vd::ClassicPhiball>(c);
}

TEST(ClassicPhiball, EvaluateReadsTheSize) {
    // The radius and the offset grow with the size 20102.
    vd::ParameterSetData p;
    vd::ClassicPhiball ball;
    ASSERT_TRUE(ball.init(p, 1.0));
    p.setFloat(20102, 4.0);
    p.setFloat(20300, 5.0);
    p.setFloat(20301, 0.5);
    p.setFloat(20302, 0.0);
    p.setCurve(20304, line(-pi, pi, 0.0, pi));
    p.setCurve(20306, line(0, 1, 0.25, 0.25));
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, false);
    std::vector<vd::LinkSegment> segments;
    ASSERT_EQ(ball.evaluate(p, out, 4, segments, 1.0), 4);
    ASSERT_EQ(segments[0].links.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(look(segments[0].links[i], 0.25 * 4.0).distance, 2.0, 1e-12) << i;
}

TEST(ClassicPhiball, SceneSetsACopyOfTheFirstChildOnEveryFrame) {
    // Six unit boxes on a ball of radius 3: each box's centre is its copy's origin.
    classictest::CopyScene scene(new vd::ClassicPhiball());
    vd::ParameterSetData& p = scene.parameters();
    p.setFloat(20300, 6.0);
    p.setFloat(20301, 3.0);
    p.setFloat(20302, 0.0);
    p.setCurve(20304, line(-pi, pi, 0.0, pi));
    std::vector<Point> const centres = scene.copyCentres();
    ASSERT_EQ(centres.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(length(centres[i] - Point()), 3.0, 1e-9) << i;
        EXPECT_NEAR(centres[i].z, 3.0 * (-1.0 + 2.0 * i / 5), 1e-9) << i;
    }
}

} // namespace
