#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "ClassicTree.h"
#include "ConverterTestSupport.h"
#include "VdrToVd4Curves.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"

// The converter tests share their recording converter and helpers.
using namespace loadertest;
using mt::Point;
using ::testing::ElementsAre;

namespace {


// clampSplineRange

TEST(ClampSplineRange, ValuesInsideTheRangeLeaveTheCurveUntouched) {
    Curve c(0, 1, 0.2, 0.8, "x*0.5");
    Curve const before = c;
    EXPECT_FALSE(vd::clampSplineRange(c, {0.0, 0.3, 0.6, 1.0}, 0.0, 1.0));
    EXPECT_EQ(c, before);
    EXPECT_EQ(c.getExpression(), before.getExpression());
}

TEST(ClampSplineRange, OneValueOutsideMakesAClampedPolylineWithoutFormula) {
    // The formula doubles 0.2 .. 0.8 to 0.4 .. 1.6: above 1 from the middle on.
    Curve c(0, 1, 0.2, 0.8, "x*2");
    EXPECT_TRUE(vd::clampSplineRange(c, {9.0, 0.25, 0.75, 9.0}, 0.0, 1.0));
    expectVertices(c, -0.1, 1.1, {{0, 0.4}, {0.25, 0.7}, {0.75, 1.0}, {1, 1.0}}, "clamped samples");
    EXPECT_EQ(c.getExpression(), Curve().getExpression());
    for (unsigned i = 0; i < c.getCvCount(); ++i)
        EXPECT_EQ(c.getCv(i)->getInterpolation(), vd::InterpLinear);
}

TEST(ClampSplineRange, FewSamplesGiveTheEndsOnly) {
    // The first and last samples are never read, so fewer than three leave only 0 and 1 (an
    // empty list included, whose size - 2 must not wrap).
    std::vector<std::vector<double>> const lists = {{}, {0.5}, {0.25, 0.75}};
    for (auto const& samples : lists) {
        SCOPED_TRACE(samples.size());
        Curve c(0, 1, -1.0, 3.0, "id");
        EXPECT_TRUE(vd::clampSplineRange(c, samples, 0.0, 1.0));
        expectVertices(c, -0.1, 1.1, {{0, 0.0}, {1, 1.0}}, "ends");
    }
}

// widenSplineRange

TEST(WidenSplineRange, SamplesBeyondAnOpenSideWidenTheRangeAndKeepTheCurve) {
    // A line from -0.5 to 1.5, sampled at 0, 0.25, 0.75 and 1: -0.5, 0, 1 and 1.5. Or from 0.2 to
    // -0.4: below 0 from a third on. Or within the range: left as it is.
    struct Row {
        double y0, y1;
        bool holdAbove, replaced;
        double min, max;
        std::vector<std::pair<double, double>> vertices;
        char const* why;
    };
    Row const rows[] = {
        {-0.5, 1.5, false, false, -0.6, 1.6, {{0, -0.5}, {1, 1.5}}, "both sides open: the curve is kept"},
        {0.2, -0.4, true, false, -0.5, 1.0, {{0, 0.2}, {1, -0.4}}, "below only: the minimum widens"},
        {-0.5,
         1.5,
         true,
         true,
         -0.6,
         1.1,
         {{0, -0.5}, {0.25, 0.0}, {0.75, 1.0}, {1, 1.0}},
         "above held: a polyline, held to 1 above and as it is below"},
        {0.2, 0.8, true, false, 0.0, 1.0, {{0, 0.2}, {1, 0.8}}, "within the range: untouched"},
        {0.2, 0.8, false, false, 0.0, 1.0, {{0, 0.2}, {1, 0.8}}, "within the range, both sides open"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Curve c(0, 1, row.y0, row.y1, "id");
        Curve const before = c;
        EXPECT_EQ(vd::widenSplineRange(c, {9.0, 0.25, 0.75, 9.0}, 0.0, 1.0, row.holdAbove), row.replaced);
        expectVertices(c, row.min, row.max, row.vertices, "vertices");
        if (!row.replaced) {
            EXPECT_EQ(c.getExpression(), before.getExpression());
            EXPECT_EQ(c.getCv(0)->getInterpolation(), before.getCv(0)->getInterpolation());
        }
    }
}

// Curves built vertex by vertex

TEST(CurveOfAddedVertices, EqualsTheDefaultCurveEditedOnePointAtATime) {
    // Random lists with ends, points beyond them, near-duplicates within 1e-8 and repeats.
    std::mt19937 random(4357);
    std::uniform_real_distribution<double> unit(-0.2, 1.2);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<double, double>> points;
        int const n = round % 40;
        for (int i = 0; i < n; ++i) {
            double x = unit(random);
            if (i % 7 == 3 && !points.empty())
                x = points.back().first + (i % 2 ? 5e-9 : 0.0);
            if (i % 11 == 5)
                x = i % 2 ? 0.0 : 1.0;
            points.emplace_back(x, value(random));
        }
        for (vd::Interpolation const inner : {vd::InterpLinear, vd::InterpSmooth}) {
            Curve reference;
            for (auto const& [x, y] : points)
                reference.addCv(x, y, inner);
            Curve const built = vd::curveOfAddedVertices(points, inner);
            ASSERT_EQ(built.getCvCount(), reference.getCvCount()) << round;
            for (unsigned i = 0; i < built.getCvCount(); ++i) {
                Curve::CVert const& a = *built.getCv(i);
                Curve::CVert const& b = *reference.getCv(i);
                // An end moved twice lands on its y through a sum: equal within rounding.
                double const coords[][2] = {{a.getX(), b.getX()},     {a.getY(), b.getY()},
                                            {a.getInX(), b.getInX()}, {a.getInY(), b.getInY()},
                                            {a.getOutX(), b.getOutX()}, {a.getOutY(), b.getOutY()}};
                for (auto const& [got, want] : coords)
                    EXPECT_NEAR(got, want, 1e-12) << "round " << round << " vertex " << i;
                EXPECT_EQ(a.getInterpolation(), b.getInterpolation()) << "round " << round << " vertex " << i;
            }
            EXPECT_EQ(built.getMin(), reference.getMin());
            EXPECT_EQ(built.getMax(), reference.getMax());
        }
    }
}

TEST(CurveOfAddedVertices, ManyPointsTakeOnePass) {
    // A hundred thousand stations, as the largest classic stem has, would take hours one edit
    // at a time.
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= 100000; ++i)
        points.emplace_back(i / 100000.0, std::sin(i * 0.001));
    Curve const c = vd::curveOfAddedVertices(points, vd::InterpLinear);
    EXPECT_EQ(c.getCvCount(), 100001u);
    EXPECT_NEAR(c.evaluate(0.5), std::sin(50.0), 1e-12);
}

// Tree

/// The arguments of a classic tree, the classic defaults except a constant node density.
struct Tree {
    vd::ComponentParams params{"T"};
    double A = 19, B = 1, G = 1, N = 10, C = 2;
    Curve thickness = innerCurve(0.8, 0.6, 0.0);
    Curve bend = innerCurve(0, 0, 0);
    Curve zigzag = innerCurve(0, 0, 0);
    Curve nodeDensity = flatCurve(1.0);
    Curve divergence = Curve(0, pi, 3.8832221, 3.8832221, "id");
    Curve angle = innerCurve(0.4, 0.4, 0.4);
    Curve scale = innerCurve(0.5, 0.5, 0.1);
    Curve growth = innerCurve(0.8, 0.8, 0.3);
    Curve frameScale = innerCurve(1, 1, 1, 0, 2);
    std::uint16_t arrangement = 0;
    Curve photo = innerCurve(0, 0, 0), gravi = innerCurve(0, 0, 0);
    std::uint16_t version = 6;
    vd::ClassicSpline shape;

    std::string run(RecordingConverter& loader) const {
        return loader.createClassicTree(params, "T_Tube", 1.0, A, B, G, true, N, thickness, bend, C, zigzag,
                                        nodeDensity, divergence, angle, scale, growth, frameScale, arrangement, photo,
                                        gravi, version, shape, flatCurve(0), false);
    }

    /// The origins of the links of the classic tree with the same values (tropisms and the
    /// deformation tropism off, size 1): its branch links, then its tip link.
    std::vector<Point> classicLinkOrigins() const {
        vd::ClassicTree tree;
        tree.shape = shape;
        vd::ParameterSetData p;
        tree.init(p, 1.0);
        p.setFloat(20105, 0.0);
        p.setFloat(20200, A);
        p.setFloat(20201, B);
        p.setFloat(20202, G);
        p.setFloat(20204, N);
        p.setFloat(20207, C);
        p.setCurve(20206, bend);
        p.setCurve(20208, zigzag);
        p.setCurve(20209, nodeDensity);
        p.setCurve(20210, divergence);
        p.setInt(20215, arrangement);
        p.setInt(20220, version);
        vd::MeshData mesh;
        vd::OPolygonStream out(mesh, true);
        std::vector<vd::LinkSegment> segments;
        tree.evaluate(p, out, vd::LinkDistributed | vd::LinkEnd, segments, 1.0);
        std::vector<Point> origins;
        for (vd::LinkSegment const& s : segments)
            for (vd::Link const& l : s.links)
                origins.push_back(l.frame.getPosition());
        return origins;
    }
};

TEST(VdrToVd4Tree, ArrangementAndVersionSetStartAngleScrewWhorlAndPreset) {
    struct Row {
        std::uint16_t arrangement, version;
        double start;
        bool constantScrew, whorl;
        long preset;
        char const* why;
    };
    Row const rows[] = {
        {0, 6, pi, false, false, 1, "the default"},
        {1, 6, pi / 2, false, false, 2, "a quarter start"},
        {2, 6, pi, true, false, 3, "opposite nodes"},
        {3, 6, pi / 2, true, false, 4, "opposite nodes from a quarter"},
        {4, 6, pi, true, true, 5, "pairs"},
        {5, 6, pi / 2, true, true, 6, "pairs from a quarter"},
        {6, 6, pi, false, true, 0, "above 5 a pair on each node, turned by the divergence"},
        {9, 6, pi, false, true, 0, "above 5 as 6"},
        {7, 3, 0, false, true, 0, "above 5 on an older tree"},
        {4, 3, 0, true, true, 0, "versions 3 to 5 turn back by pi"},
        {1, 5, -pi / 2, false, false, 0, "version 5 from a quarter"},
        {5, 2, 0, true, true, 0, "version 2 starts at 0"},
        {3, 7, pi / 2, true, false, 4, "a later version keeps both"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Tree t;
        t.arrangement = row.arrangement;
        t.version = row.version;
        t.run(loader);
        LoaderCall const b = loader.callsOf("createBranch").at(0);
        expectConstant(b.curves[RC::NodeFlap], -pi, 2 * pi, row.start, "flap");
        if (row.constantScrew)
            expectConstant(b.curves[RC::NodeScrew], 0, 2 * pi, pi, "screw");
        else
            EXPECT_EQ(b.curves[RC::NodeScrew], t.divergence);
        EXPECT_EQ(b.flags[RC::NodeWhorl], row.whorl);
        EXPECT_THAT(b.ints, ElementsAre(row.preset));
    }
}

TEST(VdrToVd4Tree, BelowFullGrowthTheScrewIsReadAlongTheGrownStem) {
    // The classic stem turns the branch at node x by the divergence at x over the grown length G;
    // the branch reads its screw at x along the whole path. Four nodes at 0.2 .. 0.8 (constant
    // density, N = 4) and a divergence 0.2 + 0.7u: grown to 0.5 the screw at the nodes below the
    // cut must be 0.2 + 0.7 x / 0.5; beyond the cut nothing reads it, and it holds the end value.
    struct Row {
        double G;
        std::uint16_t arrangement;
        std::vector<std::pair<double, double>> screwAt;
        char const* why;
    };
    Row const rows[] = {
        {0.5, 0, {{0.2, 0.48}, {0.4, 0.76}, {0.6, 0.9}, {1.0, 0.9}}, "half grown"},
        {0.8, 0, {{0.2, 0.375}, {0.4, 0.55}, {0.6, 0.725}, {0.8, 0.9}}, "four fifths grown"},
        {1.0, 0, {{0.2, 0.34}, {0.5, 0.55}, {0.8, 0.76}}, "full growth reads along the path"},
        {0.5, 2, {{0.2, pi}, {0.4, pi}}, "opposite nodes turn by pi whatever the growth"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Tree t;
        t.G = row.G;
        t.N = 4;
        t.arrangement = row.arrangement;
        t.divergence = Curve(0, 2 * pi, 0.2, 0.9, "id");
        t.run(loader);
        Curve const screw = loader.callsOf("createBranch").at(0).curves[RC::NodeScrew];
        for (auto const& [x, want] : row.screwAt)
            EXPECT_NEAR(screw.evaluate(x), want, 1e-6) << "at " << x;
        if (row.G == 1.0 && row.arrangement == 0) {
            EXPECT_EQ(screw, t.divergence) << "handed over as it is";
        }
    }
}

TEST(VdrToVd4Tree, TheBranchCarriesGrowthCountAndTheFixedSwitches) {
    RC loader;
    Tree t;
    t.G = 0.75;
    t.N = 6.5;
    t.params.primitiveType = "Tube";
    EXPECT_EQ(t.run(loader), "T");
    LoaderCall const b = loader.callsOf("createBranch").at(0);
    EXPECT_EQ(b.other, "T_Tube");
    EXPECT_EQ(b.path, "T_Path");
    EXPECT_THAT(b.numbers, ElementsAre(0.75, 6.5));
    EXPECT_THAT(b.flags, ElementsAre(true, true, true, false, true, true, true));
    EXPECT_EQ(b.curves[RC::NodeDistribution], t.nodeDensity);
    // Curves inside their ranges pass through unchanged.
    EXPECT_EQ(b.curves[RC::Thickness], t.thickness);
    EXPECT_EQ(b.curves[RC::NodeAngle], t.angle);
    EXPECT_EQ(b.curves[RC::NodeScale], t.frameScale);
    EXPECT_EQ(b.curves[RC::NodeGrowth], t.growth);

    RC plain;
    Tree u;
    u.params.primitiveType = "Box";
    u.run(plain);
    EXPECT_FALSE(plain.callsOf("createBranch").at(0).flags[RC::InheritThickness]);
}

TEST(VdrToVd4Tree, AnAngleAndAFrameScaleThatSwingPastTheirRangeReachTheBranchAsTheClassicTreeReadsThem) {
    // Points (0, a) (0.45, a) (0.5, b) (1, b), smooth: the curve dips below a before 0.45 and
    // rises above b after 0.5. With nodes at 0.2 .. 0.8 (N = 4) the classic tree reads there
    // a - 4.5 (b - a) t^2 (1 - t) with t = x / 0.45, and b + 5 (b - a) t (1 - t)^2 with
    // t = (x - 0.5) / 0.5: for the angle 0.1 pi to 0.9 pi, -0.29506 pi, -0.21605 pi, 1.412 pi and
    // 1.284 pi; for the frame scale 0.1 to 0.95, -0.31975, -0.23580, 1.494 and 1.358.
    auto step = [](double a, double b, double max) {
        return Curve(0, max, std::map<double, double>{{0, a}, {0.45, a}, {0.5, b}, {1, b}}, false, "id");
    };
    RC loader;
    Tree t;
    t.N = 4;
    t.angle = step(0.1 * pi, 0.9 * pi, pi);
    t.frameScale = step(0.1, 0.95, 4);
    t.run(loader);
    LoaderCall const b = loader.callsOf("createBranch").at(0);
    Curve const& angle = b.curves[RC::NodeAngle];
    Curve const& scale = b.curves[RC::NodeScale];
    double const x[] = {0.2, 0.4, 0.6, 0.8};
    auto read = [](double a, double b) {
        return std::array<double, 4>{a - 4.5 * (b - a) * 80.0 / 729.0, a - 4.5 * (b - a) * 64.0 / 729.0,
                                     b + 5.0 * (b - a) * 0.128, b + 5.0 * (b - a) * 0.096};
    };
    std::array<double, 4> const angles = read(0.1 * pi, 0.9 * pi);
    std::array<double, 4> const scales = read(0.1, 0.95);
    EXPECT_NEAR(angles[0], -0.29506173 * pi, 1e-7);
    EXPECT_NEAR(scales[2], 1.494, 1e-12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(angle.evaluate(x[i]), angles[i], 1e-6) << "angle at " << x[i];
        EXPECT_NEAR(scale.evaluate(x[i]), scales[i], 1e-6) << "frame scale at " << x[i];
    }
    // Both keep their curves, in ranges that hold what they read at the nodes: the frame scale's
    // points stay within 1, so it swings past 1 as the classic tree reads it.
    EXPECT_EQ(curveVertices(angle), curveVertices(t.angle));
    EXPECT_LE(angle.getMin(), angles[0] - 0.1 + 1e-6);
    EXPECT_GE(angle.getMax(), angles[2] + 0.1 - 1e-6);
    EXPECT_EQ(curveVertices(scale), curveVertices(t.frameScale));
    EXPECT_LE(scale.getMin(), scales[0] - 0.1 + 1e-6);
    EXPECT_GE(scale.getMax(), scales[2] + 0.1 - 1e-6);

    // A frame scale whose own points rise above 1 (0.5 to 1.5) is held to 1 where the branch
    // reads it: the curve becomes a polyline through its held values at 0, the nodes and 1.
    RC held;
    t.frameScale = Curve(0, 4, std::map<double, double>{{0, 0.5}, {1, 1.5}}, false, "id");
    t.run(held);
    Curve const heldScale = held.callsOf("createBranch").at(0).curves[RC::NodeScale];
    std::vector<std::pair<double, double>> const samples = curveVertices(heldScale);
    ASSERT_GE(samples.size(), 3u);
    int heldAtOne = 0;
    for (auto const& [at, value] : samples) {
        EXPECT_NEAR(value, std::min(t.frameScale.evaluate(at), 1.0), 1e-6) << "frame scale at " << at;
        heldAtOne += t.frameScale.evaluate(at) > 1.0;
    }
    EXPECT_GT(heldAtOne, 1) << "the curve rises above 1 at the last samples";
}

TEST(VdrToVd4Tree, ABranchScaleOfZeroGivesADensityOfTwenty) {
    RC loader;
    Tree t;
    t.scale = innerCurve(0, 0, 0);
    t.run(loader);
    Curve const density = loader.callsOf("createBranch").at(0).curves[RC::NodeDensity];
    EXPECT_NEAR(density.getMin(), -0.1, 1e-12);
    EXPECT_NEAR(density.getMax(), 20.1, 1e-12);
    for (auto [x, y] : curveVertices(density))
        EXPECT_NEAR(y, 20.0, 1e-12) << x;
}

TEST(VdrToVd4Tree, OldVersionsRebuildTheGrowthAtTheNodes) {
    // A constant branch scale 0.5 makes the density 2, so version 3 divides the clamped growth
    // by 2 at every node; later versions keep an in-range growth.
    for (std::uint16_t const version : {3, 4, 6}) {
        SCOPED_TRACE(version);
        RC loader;
        Tree t;
        t.version = version;
        t.scale = flatCurve(0.5);
        t.growth = innerCurve(1.4, 0.6, 0.2, 0, 2);
        t.N = 3;
        t.run(loader);
        Curve const growth = loader.callsOf("createBranch").at(0).curves[RC::NodeGrowth];
        if (version < 4) {
            // Constant node density: nodes at 0, 1/4, 1/2, 3/4, 1.
            auto const v = curveVertices(growth);
            ASSERT_EQ(v.size(), 5u);
            for (std::size_t i = 0; i < 5; ++i) {
                double const x = i / 4.0;
                EXPECT_NEAR(v[i].first, x, 1e-6);
                EXPECT_NEAR(v[i].second, std::clamp(t.growth.evaluate(v[i].first), 0.0, 1.0) / 2.0, 1e-12);
            }
            EXPECT_EQ(growth.getCv(2)->getInterpolation(), vd::InterpLinear);
        } else {
            // 1.4 at 0 is out of [0, 1]: clamped at the nodes instead.
            EXPECT_NEAR(growth.evaluate(0.0), 1.0, 1e-12);
            EXPECT_NEAR(growth.getMax(), 1.1, 1e-12);
        }
    }
}

TEST(VdrToVd4Tree, TheDensityHandedDownIsTheInverseOfTheBranchScaleTheClassicStemHandsDown) {
    // The classic stem hands a branch its branch scale held to [0.05, 1]: read at the node from
    // version 5 on, at the node's place along the grown stem (t / L) up to version 4. The branch
    // multiplies its count by the density, the inverse. Branch scale 1.5 - 1.25u, four nodes at
    // 0.2 .. 0.8 (N = 4, constant node density): at full growth 1.25 and 1.0 hold to 1, then
    // 1 / 0.75, 1 / 0.5 and at the end 1 / 0.25. Grown to 0.5, version 4 reads at 2x: 1.0 at 0.2,
    // 0.5 at 0.4, 0.25 from 0.6 on; at 0 the scale 1.5 holds to 1.
    struct Row {
        std::uint16_t version;
        double G;
        std::vector<std::pair<double, double>> densityAt;
        char const* why;
    };
    std::vector<std::pair<double, double>> const atTheNodes = {
        {0, 1}, {0.2, 1}, {0.4, 1}, {0.6, 1 / 0.75}, {0.8, 2}, {1, 4}};
    std::vector<std::pair<double, double>> const alongHalfTheStem = {{0, 1}, {0.2, 1}, {0.4, 2},
                                                                      {0.6, 4}, {0.8, 4}, {1, 4}};
    Row const rows[] = {
        {6, 1.0, atTheNodes, "full growth"},
        {6, 0.5, atTheNodes, "version 6 reads at the node whatever the growth"},
        {5, 0.5, atTheNodes, "so does version 5"},
        {4, 1.0, atTheNodes, "version 4 at full growth"},
        {4, 0.5, alongHalfTheStem, "version 4 grown to half"},
        {3, 0.5, alongHalfTheStem, "version 3 grown to half"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Tree t;
        t.version = row.version;
        t.G = row.G;
        t.N = 4;
        t.scale = Curve(0, 2, 1.5, 0.25, "id");
        t.run(loader);
        LoaderCall const b = loader.callsOf("createBranch").at(0);
        expectVertices(b.curves[RC::NodeDensity], -0.1, 4.1, row.densityAt, "density", 1e-6);
        if (row.version < 4) {
            // The older versions' growth is read along the grown stem by the branch, so it is
            // divided by the density at the node: 1 at 0.4, where the density handed down is 2.
            double const growth = std::clamp(t.growth.evaluate(0.4), 0.0, 1.0);
            EXPECT_NEAR(b.curves[RC::NodeGrowth].evaluate(0.4), growth, 1e-9);
        }
    }
}

TEST(VdrToVd4Tree, PathPointsAreTheClassicFrameOriginsTimesTheUnit) {
    // With switch 2009 clear the path runs through the stem's frames, so every branch and tip
    // link of the classic tree (whose origin is its frame's) lies on it, mirrored below version 6
    // just as the classic tree mirrors its frames.
    struct Row {
        std::uint16_t version;
        Curve bend, zigzag;
        double B;
        char const* why;
    };
    Row const rows[] = {
        {6, innerCurve(0.3, 0.6, 0.2), innerCurve(0.1, 0.2, 0.05), 1.0, "bent, version 6"},
        {5, innerCurve(0.3, 0.6, 0.2), innerCurve(0.1, 0.2, 0.05), 2.0, "bent, version 5: (-x, -y)"},
        {3, innerCurve(0.5, 0.1, 0.4), innerCurve(0.0, 0.3, 0.0), 1.5, "version 3"},
        {6, innerCurve(0, 0, 0), innerCurve(0, 0, 0), 3.0, "straight"},
    };
    double const unit = 10.0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        loader.ownSettings().setFloat(vd::ImportSetting::UnitScale, unit);
        Tree t;
        t.version = row.version;
        t.bend = row.bend;
        t.zigzag = row.zigzag;
        t.B = row.B;
        t.run(loader);
        LoaderCall const path = loader.callsOf("createSpline").at(0);
        EXPECT_EQ(path.name, "T_Path");
        EXPECT_THAT(path.ints, ElementsAre(0, 0));
        std::vector<Point> const points = splinePoints(path);
        std::vector<Point> const origins = t.classicLinkOrigins();
        ASSERT_GT(origins.size(), 3u);
        for (Point const& o : origins) {
            double nearest = std::numeric_limits<double>::infinity();
            for (Point const& p : points)
                nearest = std::min(nearest, (p - Point(o.x * unit, o.y * unit, o.z * unit)).length());
            EXPECT_LT(nearest, 1e-9) << o;
        }
        // The tip is the last point; the straight stem's is at height B.
        expectNear(points.back(), Point(origins.back().x * unit, origins.back().y * unit, origins.back().z * unit),
                   1e-9);
        if (row.bend.isNotZero(0.0) == false)
            expectNear(points.back(), Point(0, 0, row.B * unit), 1e-9);
    }
}

TEST(VdrToVd4Tree, AnInterpolatedPathRunsThroughTheStemsOwnPoints) {
    // Straight stem, no extra samples (C = 0), constant density with N = 3: the stem's points
    // are (0, 0, B * node) at the nodes 0, 1/4, ..., 1; no shape, so the scale B / L is 1.
    RC loader;
    loader.ownSettings().setFloat(vd::ImportSetting::UnitScale, 10.0);
    loader.ownSettings().setBool(vd::ImportSetting::TreePathInterpolated, true);
    Tree t;
    t.B = 2;
    t.C = 0;
    t.N = 3;
    t.run(loader);
    LoaderCall const path = loader.callsOf("createSpline").at(0);
    EXPECT_THAT(path.ints, ElementsAre(1, 0));
    auto const points = splinePoints(path);
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        expectNear(points[i], Point(0, 0, 2.0 * (i / 4.0) * 10.0), 1e-6);

    // A shape of one key has no length to scale by (B / 0): the points keep their own, the
    // shape's only point times the unit.
    RC single;
    single.ownSettings().setFloat(vd::ImportSetting::UnitScale, 10.0);
    single.ownSettings().setBool(vd::ImportSetting::TreePathInterpolated, true);
    t.shape.setKey(0.0, Point(1, 2, 3));
    t.run(single);
    auto const kept = splinePoints(single.callsOf("createSpline").at(0));
    ASSERT_FALSE(kept.empty());
    for (Point const& p : kept)
        expectNear(p, Point(10, 20, 30), 1e-9);
}

TEST(VdrToVd4Tree, ATropismIsMadeOnlyWherePhotoAndGravitropismPullApart) {
    struct Row {
        Curve photo, gravi;
        bool made;
        char const* why;
    };
    Row const rows[] = {
        {flatCurve(0.0), flatCurve(0.0), false, "neither"},
        {flatCurve(0.5), flatCurve(0.5), false, "both blocks left out: 0.5 each, which cancel"},
        {flatCurve(0.5), flatCurve(0.0), true, "a constant photo, ends only"},
        {flatCurve(0.0), flatCurve(0.3), true, "a constant gravi, ends only"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Tree t;
        t.photo = row.photo;
        t.gravi = row.gravi;
        t.bend = innerCurve(0.3, 0.6, 0.2);
        t.run(loader);
        EXPECT_EQ(loader.callsOf("createTropism").size(), row.made ? 1u : 0u);
    }
}

TEST(VdrToVd4Tree, TheTropismHangsUnderThePathWithTheStepAreas) {
    RC loader;
    Tree t;
    t.photo = innerCurve(0.5, 0.5, 0.5);
    t.gravi = innerCurve(0.1, 0.1, 0.1);
    t.bend = innerCurve(0.3, 0.6, 0.2);
    t.run(loader);
    LoaderCall const tropism = loader.callsOf("createTropism").at(0);
    EXPECT_EQ(tropism.name, "T_Tropism");
    EXPECT_THAT(tropism.ints, ElementsAre(0, 4));
    LoaderCall const insert = loader.callsOf("insertUnder").at(0);
    EXPECT_EQ(insert.name, "T_Tropism");
    EXPECT_EQ(insert.other, "T_Path");
    EXPECT_TRUE(finiteCurve(tropism.curves[0]));

    // Without a path the tropism is hung nowhere: the empty name would be the top level.
    RC failing;
    failing.refuse = {"T_Path"};
    t.run(failing);
    EXPECT_EQ(failing.callsOf("createTropism").size(), 1u);
    EXPECT_TRUE(failing.callsOf("insertUnder").empty());
}

/// Stations at the given parameters with frames stepping along z by the given lengths.
struct Stem {
    vd::ClassicStations stations;
    vd::SpineFrames frames;
    Stem(std::vector<double> const& parameters, std::vector<double> const& steps) {
        double z = 0.0;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            stations.emplace_back(parameters[i], false);
            if (i < steps.size()) {
                z += steps[i];
                mt::Matrix m;
                m.setPosition(Point(0, 0, z));
                frames.emplace_back(parameters[i], m);
            }
        }
    }
};

TEST(VdrToVd4Tree, TropismStepAreasEqualTheStrengthTimesThePreviousStep) {
    // photo 0.7, gravi 0.2 everywhere: each step from the third station on has the trapezoid
    // area 0.5 * the length between the two frames before it.
    Stem const stem({0.0, 0.1, 0.3, 0.45, 0.7, 1.0}, {0.0, 1.0, 2.0, 1.5, 2.5, 3.0});
    Curve const t = vd::treeTropismStrength(stem.stations, stem.frames, 1.0, innerCurve(0.7, 0.7, 0.7),
                                            innerCurve(0.2, 0.2, 0.2));
    auto const v = curveVertices(t);
    ASSERT_EQ(v.size(), 6u);
    double const steps[] = {0.0, 1.0, 2.0, 1.5, 2.5, 3.0};
    for (std::size_t k = 2; k < 6; ++k) {
        double const area = (v[k].second + v[k - 1].second) / 2.0 * (v[k].first - v[k - 1].first);
        EXPECT_NEAR(area, 0.5 * steps[k - 1], 1e-12) << k;
    }
}

TEST(VdrToVd4Tree, TheTropismLoopStopsAtTheLastStationAndSkipsStepsOfNoWidth) {
    struct Row {
        std::vector<double> parameters;
        std::size_t frames;
        double G;
        std::size_t vertices;
        char const* why;
    };
    Row const rows[] = {
        {{0.0, 0.2, 0.5, 1.0}, 4, 1.0, 4, "G = 1 and a last station at 1: the loop would run past"},
        {{0.0, 0.2, 0.5, 1.0}, 4, 7.0, 4, "G above every station"},
        {{0.0, 0.2, 0.5, 1.0}, 2, 1.0, 3, "fewer frames than stations: the two ends and 0.2"},
        {{0.0, 0.2, 0.5, 0.8, 1.0}, 5, 0.5, 5, "stops after the first station beyond G"},
        {{0.0, 0.2, 0.5, 0.5, 1.0}, 5, 1.0, 4, "two stations at 0.5"},
        {{0.0, 0.0, 0.0, 0.6, 1.0}, 5, 0.0, 3, "G = 0 and stations at 0: the ends and 0.6"},
        {{}, 0, 1.0, 2, "no station: the default curve"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::vector<double> steps(row.frames, 1.0);
        Stem const stem(row.parameters, steps);
        Curve const t = vd::treeTropismStrength(stem.stations, stem.frames, row.G, innerCurve(0.7, 0.7, 0.7),
                                                innerCurve(0.2, 0.2, 0.2));
        EXPECT_TRUE(finiteCurve(t));
        EXPECT_EQ(t.getCvCount(), row.vertices);
    }
}

TEST(VdrToVd4Tree, TheLargestStemConvertsWithABoundedTropism) {
    // A station count far above the classic limit: the stem keeps at most the limit of stations,
    // and its tropism one vertex per station.
    RC loader;
    Tree t;
    t.A = 1e9;
    t.photo = innerCurve(0.5, 0.5, 0.5);
    t.bend = innerCurve(0.3, 0.6, 0.2);
    t.run(loader);
    Curve const strength = loader.callsOf("createTropism").at(0).curves[0];
    EXPECT_LE(strength.getCvCount(), unsigned(vd::countLimit) + 2);
    EXPECT_GT(strength.getCvCount(), 1000u);
    EXPECT_TRUE(finiteCurve(strength));
}

TEST(VdrToVd4Leaf, TheLargestStepCountConvertsInOnePass) {
    RC loader;
    loader.createClassicLeaf(vd::ComponentParams("L"), "", false, 1.0, 1e12, 1.0, false, vd::ClassicSpline(),
                             innerCurve(1, 0.5, 0.2), flatCurve(0), flatCurve(0), flatCurve(0), flatCurve(0),
                             flatCurve(0), flatCurve(1), flatCurve(0), flatCurve(0), flatCurve(0),
                             innerCurve(0.1, 0.3, 0.2), flatCurve(0), flatCurve(0));
    Curve const thickness = loader.callsOf("createBranch").at(0).curves[RC::Thickness];
    EXPECT_EQ(thickness.getCvCount(), unsigned(vd::countLimit) + 1);
}

TEST(VdrToVd4Tree, AStemWithoutNodesStillConvertsFinitely) {
    RC loader;
    Tree t;
    t.nodeDensity = flatCurve(0.0);
    t.photo = innerCurve(0.5, 0.5, 0.5);
    t.run(loader);
    for (LoaderCall const& c : loader.calls)
        EXPECT_TRUE(finiteCall(c)) << c.op;
    EXPECT_EQ(loader.callsOf("createBranch").size(), 1u);
}

// Phi-ball

struct Ball {
    vd::ComponentParams params{"B"};
    double size = 2.0, n = 5.0, r = 1.5, f = 0.0;
    Curve divergence = flatCurve(2.4, 0, 7), limits = Curve(-4, 4, 0.0, pi, "id"), scale = flatCurve(1.0, 0, 4),
          offset = flatCurve(0.0, -1, 1);

    std::string run(RecordingConverter& loader) const {
        return loader.createClassicPhiball(params, size, n, r, f, divergence, limits, scale, offset);
    }
};

TEST(VdrToVd4Phiball, ArcsForZonesOfTheBall) {
    struct Row {
        double a, b, radius, offset;
        char const* why;
    };
    double const R = 1.5 * 2.0;
    Row const rows[] = {
        {0.0, pi, R, 0.0, "the whole ball"},
        {0.2, 1.0, R / std::sin(1.0), -std::cos(1.0) * R / std::sin(1.0), "the upper half"},
        {1.0, 0.2, R / std::sin(1.0), -std::cos(1.0) * R / std::sin(1.0), "limits given the other way"},
        {2.0, 2.5, R / std::sin(2.0), -std::cos(2.0) * R / std::sin(2.0), "the lower half"},
        {1.0, 2.0, R, 0.0, "a zone across the equator"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Ball b;
        b.limits = Curve(-4, 4, row.a, row.b, "id");
        b.run(loader);
        LoaderCall const arc = loader.callsOf("createArc").at(0);
        EXPECT_EQ(arc.name, "B_Arc");
        double const lo = std::min(row.a, row.b), hi = std::max(row.a, row.b);
        ASSERT_EQ(arc.numbers.size(), 4u);
        EXPECT_NEAR(arc.numbers[0], row.radius, 1e-12);
        EXPECT_NEAR(arc.numbers[1], pi / 2 - lo, 1e-12);
        EXPECT_NEAR(arc.numbers[2], pi / 2 - hi, 1e-12);
        EXPECT_NEAR(arc.numbers[3], row.offset, 1e-12);
        LoaderCall const p = loader.callsOf("createPhyllotaxis").at(0);
        EXPECT_EQ(p.other, "B_Arc");
        EXPECT_THAT(p.flags, ElementsAre(false, false, true));
        // The polar curve runs from the first limit to the second, as given.
        Curve const polar = p.curves[2];
        EXPECT_NEAR(polar.evaluate(0.0), row.a, 1e-12);
        EXPECT_NEAR(polar.evaluate(1.0), row.b, 1e-12);
    }
}

TEST(VdrToVd4Phiball, PolarEntriesSpaceTheCosinesEvenly) {
    RC loader;
    Ball b;
    b.limits = Curve(-4, 4, 0.3, 2.0, "id");
    b.run(loader);
    LoaderCall const p = loader.callsOf("createPhyllotaxis").at(0);
    EXPECT_THAT(p.numbers, ElementsAre(5.0, 0.0));
    EXPECT_EQ(p.curves[0], b.divergence);
    EXPECT_EQ(p.curves[1], b.scale);
    std::vector<std::pair<double, double>> expected;
    for (int k = 0; k < 5; ++k) {
        double const t = k / 4.0;
        expected.emplace_back(t, std::acos(std::cos(0.3) * (1 - t) + std::cos(2.0) * t));
    }
    expectVertices(p.curves[2], 0, pi, expected, "polar", 1e-12);
}

TEST(VdrToVd4Phiball, EqualLimitsMakeAShortLine) {
    RC loader;
    Ball b;
    b.limits = Curve(-4, 4, 0.7, 0.7, "id");
    b.run(loader);
    LoaderCall const s = loader.callsOf("createSpline").at(0);
    EXPECT_EQ(s.name, "B_CS");
    auto const points = splinePoints(s);
    ASSERT_EQ(points.size(), 2u);
    expectNear(points[0], Point(3, 0, 0));
    expectNear(points[1], Point(0, 0, 0));
    EXPECT_EQ(loader.callsOf("createPhyllotaxis").at(0).other, "B_CS");
}

TEST(VdrToVd4Phiball, AnOffsetBallFollowsItsEvaluatedProfile) {
    // Every copy of a ball sits on a sphere of radius R = r * size about its centre lifted by the
    // offset; the profile point (radius, 0, z) and the tilt read from the copy's axis say the same:
    // radius = R sin(tilt), z - offset = -R cos(tilt). A copy scale of 2 must not change the tilt.
    for (double const scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        RC loader;
        Ball b;
        b.n = 9;
        b.offset = innerCurve(0.25, 0.25, 0.25, -1, 1);
        b.scale = flatCurve(scale, 0, 4);
        b.run(loader);
        LoaderCall const s = loader.callsOf("createSpline").at(0);
        EXPECT_EQ(s.name, "B_Spline");
        EXPECT_TRUE(loader.callsOf("createArc").empty());
        auto const points = splinePoints(s);
        ASSERT_EQ(points.size(), 9u);
        LoaderCall const p = loader.callsOf("createPhyllotaxis").at(0);
        EXPECT_EQ(p.other, "B_Spline");
        EXPECT_THAT(p.flags, ElementsAre(false, false, false));
        Curve const tilt = p.curves[2];
        ASSERT_TRUE(finiteCurve(tilt));
        double const R = 3.0;
        for (int k = 0; k < 9; ++k) {
            double const v = k / 8.0;
            double const angle = tilt.evaluate(v);
            Point const q = points[std::size_t(k)];
            EXPECT_NEAR(q.y, 0.0, 1e-12);
            EXPECT_NEAR(q.x, R * std::sin(angle), 1e-9) << k;
            EXPECT_NEAR(q.z - 0.25 * 2.0, -R * std::cos(angle), 1e-9) << k;
        }
    }
}

TEST(VdrToVd4Phiball, CountsBelowTwoGiveFiniteCalls) {
    struct Row {
        double n;
        bool offset;
        char const* why;
    };
    Row const rows[] = {
        {1.0, false, "one copy: no 0 / 0"},
        {1.5, false, "a divisor below 1"},
        {0.5, false, "below one copy"},
        {0.5, true, "below one copy with an offset: no frames to read"},
        {0.0, true, "no copy with an offset"},
        {-2.0, false, "a negative count"},
        {1.0, true, "one copy with an offset"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Ball b;
        b.n = row.n;
        if (row.offset)
            b.offset = innerCurve(0.1, 0.3, 0.2, -1, 1);
        EXPECT_EQ(b.run(loader), "B");
        for (LoaderCall const& c : loader.calls)
            EXPECT_TRUE(finiteCall(c)) << c.op;
    }
}

/// x and y reversed, z and the origin kept.
void expectHalfTurnAboutZ(mt::Matrix const& m) {
    double const want[4][4] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.at(r, c), want[r][c], 1e-12) << "element " << r << ", " << c;
}

TEST(VdrToVd4Tree, AnOlderTreesTipTakesAHalfTurnAboutItsAxis) {
    // The classic stem before version 6 turns its whole spine half about its axis, its tip frame
    // with it; the branch takes its tip frame from its path, unturned.
    RC loader;
    Tree t;
    for (std::uint16_t version : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(version);
        t.params.name = "T" + std::to_string(version);
        t.version = version;
        std::string const made = t.run(loader);
        std::optional<mt::Matrix> const turn = loader.tipTurn(made);
        ASSERT_EQ(turn.has_value(), version < 6);
        if (turn)
            expectHalfTurnAboutZ(*turn);
    }
    EXPECT_FALSE(loader.tipTurn("elsewhere").has_value());
}

TEST(VdrToVd4Tree, AnOlderTreesCrossSectionTakesAHalfTurnAfterItsOwnMove) {
    // The classic stem before version 6 turns its whole spine half about its axis, its rings with
    // it; the branch lays its rings in its path's frames. So the cross-section (a Tube, an Area, a
    // Tube's own Profil), moved by its Transform to (1, 2) at the unit 10, is turned half about
    // its axis after that move: its point (0.5, 0.25) stands at (-1.5, -2.25). A Horn, which has
    // no version, and a tree of version 6 keep the move alone: (1.5, 2.25).
    std::string const moved = "\nTransform {\nTranslation {0.1,-50,50} {0.2,-50,50} {0,-50,50}\n}";
    std::string const profil =
        "\nApplyProfil3D\n" +
        pointBlock("Profil", {Point(0.5, 0.5, 0), Point(-0.5, 0.3, 0), Point(-0.5, -0.5, 0), Point(0.4, -0.5, 0)});
    struct Row {
        std::string primitive;
        char const* op;
    };
    Row const rows[] = {
        {"Type \"Tube\"\nPoints 5" + moved, "createCircle"},
        {"Type \"Area\"" + moved, "createSpline"},
        {"Type \"Tube\"" + profil + moved, "createSpline"},
    };
    for (Row const& row : rows)
        for (int version : {2, 3, 4, 5, 6, 0}) {
            SCOPED_TRACE(row.primitive + (version ? ", version " + std::to_string(version) : ", a horn"));
            Conversion c;
            c.settings.setFloat(vd::ImportSetting::UnitScale, 10.0);
            c.create(version ? componentStruct("Tree", "Version " + std::to_string(version), row.primitive)
                             : componentStruct("Horn", "", row.primitive));
            Point const placed = c.call(row.op).matrix * Point(0.5, 0.25, 0);
            double const side = version > 0 && version < 6 ? -1.0 : 1.0;
            expectNear(placed, Point(side * 1.5, side * 2.25, 0), 1e-12);
        }
}

TEST(LoaderWalk, WhatHangsOnAnOlderTreesTipHangsUnderAHolderTurnedHalfAboutIt) {
    // A tree with one struct in its Children: version 6 hangs it straight on the branch, on its
    // tip after the empty holder of its nodes; an older one under a turned holder there.
    for (int version : {3, 6}) {
        SCOPED_TRACE(version);
        std::string const text = "Version 0.93\nModel {\nStruct {\nName \"X\"\nTree {\nVersion " +
                                 std::to_string(version) +
                                 "\n}\nPrimitive {\nType \"Tube\"\n}\nChildren {\n\"K\"\n}\n}\n"
                                 "Struct {\nName \"K\"\n}\n}\n";
        RC loader;
        vd::ParameterSetData settings;
        loader.init(settings, 100.0);
        std::istringstream in(text);
        ASSERT_TRUE(loader.loadFrom(settings, in));
        std::vector<std::string> underX;
        std::string kUnder;
        for (LoaderCall const& c : loader.callsOf("insertUnder")) {
            if (c.other == "X")
                underX.push_back(c.name);
            if (c.name == "K")
                kUnder = c.other;
        }
        if (version == 6) {
            EXPECT_EQ(kUnder, "X");
            EXPECT_THAT(underX, ElementsAre("Standard_Link", "K"));
        } else {
            EXPECT_EQ(kUnder, "Special_Link");
            EXPECT_THAT(underX, ElementsAre("Standard_Link", "Special_Link"));
            // The calls are a copy: keep the holder's own, not a pointer into it.
            std::optional<LoaderCall> holder;
            for (LoaderCall const& c : loader.callsOf("createNull"))
                if (c.name == "Special_Link")
                    holder = c;
            ASSERT_TRUE(holder.has_value());
            expectHalfTurnAboutZ(holder->params.matrix);
        }
    }
}

// Read from plant-file text

TEST(VdrToVd4Tree, PlantFileTreeAndPhiballArguments) {
    {
        Conversion c;
        c.settings.setFloat(vd::ImportSetting::UnitScale, 10.0);
        c.create(componentStruct("Tree", "Segments {12,1,100}\nLen {2,1,4}\nIniScale {0.5,0,1}\n"
                                         "Branch_Num {4,2,60}\nVersion 6",
                                 "Type \"Tube\""));
        LoaderCall const& b = c.call("createBranch");
        EXPECT_EQ(b.path, "A_Path");
        EXPECT_EQ(b.other, c.call("createCircle").name);
        EXPECT_THAT(b.numbers, ElementsAre(0.5, 4.0));
        EXPECT_TRUE(b.flags[RC::InheritThickness]);
        auto const points = splinePoints(c.call("createSpline"));
        ASSERT_FALSE(points.empty());
        // The stem starts at the tree's origin; every point is finite.
        expectNear(points.front(), Point(0, 0, 0), 1e-9);
        EXPECT_TRUE(finiteCall(c.call("createSpline")));
    }
    {
        // Radius 0.5 of a ball whose size is the unit 10, limits 0.2 and 1.0 from the fan.
        Conversion c;
        c.settings.setFloat(vd::ImportSetting::UnitScale, 10.0);
        c.create(componentStruct("PhiBall", "Number {7,1,500}\nRadius {0.5,0,1}\nFan 0.2,1.0,\"id\",0,4"));
        LoaderCall const& arc = c.call("createArc");
        EXPECT_NEAR(arc.numbers[0], 5.0 / std::sin(1.0), 1e-12);
        EXPECT_EQ(c.call("createPhyllotaxis").numbers[0], 7.0);
    }
}

} // namespace
