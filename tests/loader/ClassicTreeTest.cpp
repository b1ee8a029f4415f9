// The classic tree component: parameters, evaluation, links, surface, envelope, and whole trees
// evaluated through a scene graph.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ClassicPrune.h"
#include "ClassicSceneSupport.h"
#include "ClassicTestSupport.h"
#include "ClassicTree.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"
#include "vd/Scalar.h"
#include "vd/SceneGraph.h"
#include "vd/Solid.h"

using classictest::constant;
using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::ClassicTree;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kAll = vd::LinkDistributed | vd::LinkEnd | vd::LinkOther;

/// A curve running linearly from y0 at 0 to y1 at 1.
vd::CurveParam ramp(double y0, double y1) {
    return vd::CurveParam(-1.0, 2.0, y0, y1, "id");
}

/// A tree's parameters: the defaults, then what the tests rely on unless they change it: a
/// constant node density (nodes at i / (N + 1), so with N = 10 at i / 11), a constant divergence of
/// 1 radian, and the deformation tropism off. Bend and zigzag keep their zero defaults, so the stem
/// is straight along z with frames at (0, 0, B t).
vd::ParameterSetData treeParams(ClassicTree& tree) {
    vd::ParameterSetData p;
    EXPECT_TRUE(tree.init(p, 1.0));
    p.setFloat(20105, 0.0);
    p.setCurve(20209, constant(1.0));
    p.setCurve(20210, constant(1.0));
    return p;
}

/// The outcome of one direct evaluation.
struct Result {
    int served = 0;
    std::vector<vd::LinkSegment> segments;
    vd::MeshData mesh;

    std::vector<vd::Link> links(vd::LinkTypeFlag type) const {
        std::vector<vd::Link> r;
        for (vd::LinkSegment const& s : segments)
            if (s.type == type)
                r.insert(r.end(), s.links.begin(), s.links.end());
        return r;
    }
};

Result run(ClassicTree& tree, vd::ParameterSetData const& p, int mask = kAll) {
    Result r;
    vd::OPolygonStream out(r.mesh, true);
    r.served = tree.evaluate(p, out, mask, r.segments, 1.0);
    out.flush();
    return r;
}

/// A node carrying a circle of radius r and n points: the tree's cross-section child.
struct Section {
    vd::Node node;
    explicit Section(double r = 1.0, unsigned int n = 8) { node.setSpline(classictest::circle(r, n)); }
};

/// The diagonal frame of versions below 6, which turn the whole spine half about z.
Matrix halfTurn() {
    return mt::scale<double>(Vector(-1, -1, 1));
}

Point centroid(std::vector<Point> const& pts, std::size_t first, std::size_t n) {
    Point c;
    for (std::size_t i = first; i < first + n; ++i) {
        c.x += pts[i].x / n;
        c.y += pts[i].y / n;
        c.z += pts[i].z / n;
    }
    return c;
}

} // namespace

// Description

TEST(ClassicTree, InitWritesTheTableAfterTheSharedBlock) {
    ClassicTree tree;
    vd::ParameterSetData p;
    ASSERT_TRUE(tree.init(p, 2.5));
    EXPECT_EQ(p.getFloat(20102), 2.5);
    struct FloatRow {
        long id;
        double want;
    };
    for (FloatRow const r : {FloatRow{20200, 19.0}, {20201, 1.0}, {20202, 1.0}, {20204, 10.0}, {20207, 2.0}})
        EXPECT_EQ(p.getFloat(r.id), r.want) << r.id;
    EXPECT_TRUE(p.getBool(20203));
    EXPECT_EQ(p.getInt(20215), 0);
    EXPECT_EQ(p.getInt(20220), 6);
    bool found = true;
    p.getBool(20221, &found);
    EXPECT_FALSE(found) << "20221 is the loader's";

    struct CurveRow {
        long id;
        double min, max, y0, yMid, y1;
    };
    CurveRow const curves[] = {
        {20205, 0, 1, 0.8, 0.6, 0.0}, {20206, 0, 1, 0, 0, 0},       {20208, 0, 1, 0, 0, 0},
        {20209, 0, 1, 0, 0.2, 0.1},   {20211, 0, 1, 0.4, 0.4, 0.4}, {20212, 0, 1, 0.5, 0.5, 0.1},
        {20213, 0, 1, 0.8, 0.8, 0.3}, {20214, 0, 2, 1, 1, 1},       {20216, 0, 1, 0, 0, 0},
        {20217, 0, 1, 0, 0, 0},
    };
    for (CurveRow const& r : curves) {
        vd::CurveParam const* c = p.getCurve(r.id);
        ASSERT_NE(c, nullptr) << r.id;
        EXPECT_EQ(c->getCvCount(), 3u) << r.id;
        EXPECT_EQ(c->getMin(), r.min) << r.id;
        EXPECT_EQ(c->getMax(), r.max) << r.id;
        EXPECT_NEAR(c->evaluate(0.0), r.y0, 1e-12) << r.id;
        EXPECT_NEAR(c->evaluate(0.5), r.yMid, 1e-12) << r.id;
        EXPECT_NEAR(c->evaluate(1.0), r.y1, 1e-12) << r.id;
    }
    vd::CurveParam const* divergence = p.getCurve(20210);
    ASSERT_NE(divergence, nullptr);
    EXPECT_EQ(divergence->getMax(), kPi);
    EXPECT_NEAR(divergence->evaluate(0.3), 3.8832221, 1e-12);

    EXPECT_EQ(tree.type(), "ClassicTree");
    EXPECT_TRUE(tree.makesMesh(p));
    std::vector<vd::LinkTypeFlag> flags;
    EXPECT_TRUE(tree.getLinkBehaviour(p, flags, 5));
    EXPECT_EQ(flags, (std::vector<vd::LinkTypeFlag>{vd::LinkPrimitive, vd::LinkDistributed, vd::LinkEnd,
                                                    vd::LinkOther, vd::LinkOther}));
}

// What stops an evaluation

TEST(ClassicTree, NothingGrowsWithoutGrowthOrCurves) {
    struct Row {
        char const* why;
        void (*change)(vd::ParameterSetData&);
    };
    Row const rows[] = {
        {"growth 0", [](vd::ParameterSetData& p) { p.setFloat(20202, 0.0); }},
        {"state 6000 = 0", [](vd::ParameterSetData& p) { p.state6000 = 0.0; }},
        {"growth just below 1e-8", [](vd::ParameterSetData& p) { p.setFloat(20202, 0.9e-8); }},
        {"growth NaN", [](vd::ParameterSetData& p) { p.setFloat(20202, kNaN); }},
        {"no profile curve", [](vd::ParameterSetData& p) { p.curves.erase(20107); }},
    };
    for (Row const& r : rows) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        Section section;
        p.primitive = &section.node;
        r.change(p);
        Result const got = run(tree, p);
        EXPECT_EQ(got.served, 0) << r.why;
        EXPECT_TRUE(got.segments.empty()) << r.why;
        EXPECT_TRUE(got.mesh.points.empty()) << r.why;
    }
    for (long id : {20205L, 20206L, 20208L, 20209L, 20210L, 20211L, 20212L, 20213L, 20214L, 20216L, 20217L}) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.curves.erase(id);
        Result const got = run(tree, p);
        EXPECT_EQ(got.served, 0) << id;
        EXPECT_TRUE(got.segments.empty()) << id;
    }
}

TEST(ClassicTree, WithoutPrimitiveTheStemMakesOnlyLinks) {
    ClassicTree tree;
    vd::ParameterSetData p = treeParams(tree);
    Result const got = run(tree, p);
    EXPECT_EQ(got.served, kAll);
    EXPECT_TRUE(got.mesh.points.empty());
    EXPECT_EQ(got.links(vd::LinkDistributed).size(), 10u);
    EXPECT_EQ(got.links(vd::LinkEnd).size(), 1u);
    ASSERT_EQ(got.links(vd::LinkOther).size(), 1u);
    vd::Link const plain = got.links(vd::LinkOther)[0];
    EXPECT_FALSE(plain.hasState);
    classictest::expectMatrixNear(plain.frame, Matrix(), 0.0, "plain link");
    EXPECT_EQ(run(tree, p, vd::LinkOther).served, vd::LinkOther);
}

TEST(ClassicTree, StemWithoutNodesMakesOnlyItsPlainLink) {
    // A density of zero places no node: the stem has nothing to grow along.
    ClassicTree tree;
    vd::ParameterSetData p = treeParams(tree);
    p.setCurve(20209, constant(0.0));
    Section section;
    p.primitive = &section.node;
    Result const got = run(tree, p);
    EXPECT_EQ(got.served, vd::LinkOther);
    EXPECT_TRUE(got.mesh.points.empty());
    ASSERT_EQ(got.segments.size(), 1u);
    EXPECT_EQ(got.segments[0].type, vd::LinkOther);
}

TEST(ClassicTree, AbsurdCountsStayBounded) {
    struct Row {
        char const* why;
        long id;
        double value;
        std::size_t branches;
        int count;
    };
    Row const rows[] = {
        {"node count far beyond any int: limit nodes, limit handed on", 20204, 1e300,
         static_cast<std::size_t>(vd::countLimit) - 1, vd::countLimit},
        {"node count NaN: no nodes", 20204, kNaN, 0, 0},
        {"station count infinite", 20200, std::numeric_limits<double>::infinity(), 10, 10},
        {"path density NaN", 20207, kNaN, 10, 10},
    };
    for (Row const& r : rows) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setFloat(r.id, r.value);
        Result const got = run(tree, p, vd::LinkDistributed);
        std::vector<vd::Link> const links = got.links(vd::LinkDistributed);
        EXPECT_EQ(links.size(), r.branches) << r.why;
        if (!links.empty()) {
            EXPECT_EQ(links.front().count, r.count) << r.why;
        }
    }
}

// Branch links

TEST(ClassicTree, BranchLinksFollowArrangementAndVersion) {
    // Divergence 1 + 0.5 u (or pi) and frame scale 1.25 + 0.5 u, both read at u = t / L.
    struct Row {
        char const* why;
        int arrangement;
        int version;
        double start; // S0 after the version rule
        bool fixedPi; // divergence constant pi instead of 20210
        bool pairs;
        double growth = 1.0;
    };
    Row const rows[] = {
        {"arrangement 0: start pi, divergence 20210", 0, 6, kPi, false, false},
        {"arrangement 1: start -pi/2", 1, 6, -kPi / 2, false, false},
        {"arrangement 2: divergence fixed at pi", 2, 6, kPi, true, false},
        {"arrangement 3: start -pi/2, divergence pi", 3, 6, -kPi / 2, true, false},
        {"arrangement 4: pairs tilted both ways", 4, 6, kPi, true, true},
        {"arrangement 5: pairs, start -pi/2", 5, 6, -kPi / 2, true, true},
        {"arrangement 7: 20210 with pairs", 7, 6, kPi, false, true},
        {"arrangement -1: 20210 without pairs", -1, 6, kPi, false, false},
        {"version 5 subtracts pi from the start and turns by pi - angle", 0, 5, 0.0, false, false},
        {"version 4 likewise", 1, 4, -1.5 * kPi, false, false},
        {"version 2 starts at 0", 4, 2, 0.0, true, true},
        {"growth 0.8: nodes below L only, curves read at t / L", 0, 6, kPi, false, false, 0.8},
    };
    double const B = 2.0, tilt = 0.3;
    for (Row const& r : rows) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setFloat(20201, B);
        p.setFloat(20202, r.growth);
        p.setInt(20215, r.arrangement);
        p.setInt(20220, r.version);
        p.setCurve(20210, ramp(1.0, 1.5));
        p.setCurve(20214, ramp(1.25, 1.75));
        p.setCurve(20211, constant(tilt));
        std::vector<vd::Link> const links = run(tree, p).links(vd::LinkDistributed);
        int const nodes = static_cast<int>(std::ceil(r.growth * 11)) - 1; // n / 11 < growth
        ASSERT_EQ(links.size(), static_cast<std::size_t>(r.pairs ? 2 * nodes : nodes)) << r.why;

        double angle = kPi;
        std::size_t k = 0;
        for (int n = 1; n <= nodes; ++n) {
            double const t = n / 11.0, u = t / r.growth;
            angle += r.fixedPi ? kPi : 1.0 + 0.5 * u;
            double const turn = r.version < 6 ? kPi - angle : -angle;
            Matrix frame = mt::translate<double>(Vector(0, 0, B * t));
            if (r.version < 6)
                frame = halfTurn() * frame;
            Matrix const base = mt::zrotate<double>(turn) * mt::scale<double>(1.25 + 0.5 * u) * frame;
            for (double side : {-1.0, 1.0}) {
                if (side > 0 && !r.pairs)
                    break;
                vd::Link const& l = links[k];
                std::string const why = std::string(r.why) + ", link " + std::to_string(k);
                classictest::expectMatrixNear(
                    l.frame, mt::zrotate<double>(r.start) * mt::xrotate<double>(side * tilt) * base, 1e-12,
                    why.c_str());
                EXPECT_TRUE(l.hasState) << why;
                EXPECT_NEAR(l.v, t, 1e-12) << why;
                EXPECT_EQ(l.index, static_cast<int>(k)) << why;
                EXPECT_EQ(l.count, 10) << why;
                ++k;
            }
        }
    }
}

TEST(ClassicTree, LinksHandOnGrowthThicknessAndScale) {
    // With G = 0.8 the curves read at t / L and at t differ; state 6004 = 0.5 shows which versions
    // multiply by it.
    double const G = 0.8, s6003 = 0.5, s6004 = 0.5;
    vd::CurveParam const thickness = ramp(1.0, 0.0);
    vd::CurveParam const growth = ramp(0.9, 0.1);
    vd::CurveParam const scale = ramp(0.2, 1.0);
    vd::CurveParam const tilt = ramp(0.1, 0.7);
    for (int version : {3, 4, 5, 6}) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setFloat(20202, G);
        p.setInt(20220, version);
        p.setCurve(20205, thickness);
        p.setCurve(20212, scale);
        p.setCurve(20213, growth);
        p.setCurve(20211, tilt);
        p.state6003 = s6003;
        p.state6004 = s6004;
        Result const got = run(tree, p);
        std::vector<vd::Link> links = got.links(vd::LinkDistributed);
        ASSERT_FALSE(links.empty()) << version;
        for (vd::Link const& l : links) {
            double const t = l.v, tl = t / G;
            std::string const why = "version " + std::to_string(version) + ", t " + std::to_string(t);
            EXPECT_LT(t, G) << why;
            // The branch angle is read at t itself: the link's z axis leans by it from the stem's.
            EXPECT_NEAR(std::acos(l.frame.at(2, 2)), 0.1 + 0.6 * t, 1e-12) << why;
            EXPECT_NEAR(l.state6003, vd::clamp((1.0 - tl) * s6003, 0, 1), 1e-12) << why;
            EXPECT_NEAR(l.state6000, vd::clamp(0.9 - 0.8 * tl, 0, 1) * G, 1e-12) << why;
            double const wantScale = version >= 5   ? vd::clamp(0.2 + 0.8 * t, 0.05, 1)
                                     : version == 4 ? vd::clamp(0.2 + 0.8 * tl, 0.05, 1)
                                                    : vd::clamp(0.2 + 0.8 * tl, 0.05, 1) * s6004;
            EXPECT_NEAR(l.state6004, wantScale, 1e-12) << why;
        }
        // The tip reads the curves at L / L = 1; up to version 4 the scale too.
        std::vector<vd::Link> const tip = got.links(vd::LinkEnd);
        ASSERT_EQ(tip.size(), 1u);
        EXPECT_NEAR(tip[0].state6003, 0.0, 1e-12);
        EXPECT_NEAR(tip[0].state6000, 0.1 * G, 1e-12);
        if (version <= 4) {
            EXPECT_NEAR(tip[0].state6004, version == 4 ? 1.0 : s6004, 1e-12) << version;
        }
        EXPECT_EQ(tip[0].count, 1);
        EXPECT_EQ(tip[0].index, 0);
    }
}

namespace {

/// The stations of the default straight stem: the nodes i / 11 and 7 in-betweens; the end is no
/// node.
vd::ClassicStations defaultStations() {
    std::vector<double> nodes;
    for (int i = 0; i <= 11; ++i)
        nodes.push_back(i / 11.0);
    vd::ClassicStations stations = vd::classicParameterInsertNew(nodes, 7);
    stations.back().second = false;
    return stations;
}

} // namespace

TEST(ClassicTree, TipLinkReadsTheScaleAtTheFirstNodeFromItsFrame) {
    // From version 5 the tip's state 6004 is the branch scale at the first node station at or
    // after the tip's frame (the first frame reaching L); without one, at the tip's own t.
    vd::ClassicStations const stations = defaultStations();
    struct Row {
        char const* why;
        double G;
        int version;
    };
    Row const rows[] = {
        {"L on an in-between station: the node after it", 0.75, 6},
        {"L just below a node", 0.8, 5},
        {"L = 1: the stem's end, no node follows", 1.0, 6},
        {"version 4 reads at t / L = 1 whatever the stations", 0.75, 4},
    };
    for (Row const& r : rows) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setFloat(20202, r.G);
        p.setInt(20220, r.version);
        p.setCurve(20212, ramp(0.2, 1.0));
        std::vector<vd::Link> const tip = run(tree, p).links(vd::LinkEnd);
        ASSERT_EQ(tip.size(), 1u) << r.why;
        std::size_t k = 1;
        while (k + 1 < stations.size() && stations[k].first < r.G)
            ++k;
        double tn = r.G;
        for (std::size_t i = k; i < stations.size(); ++i)
            if (stations[i].second) {
                tn = stations[i].first;
                break;
            }
        EXPECT_NEAR(tip[0].v, stations[k].first, 1e-12) << r.why;
        EXPECT_NEAR(tip[0].state6004, r.version >= 5 ? 0.2 + 0.8 * tn : 1.0, 1e-12) << r.why;
    }
}

TEST(ClassicTree, HalfGrownStemBranchesOnItsLowerHalfAndEndsAtTheInterpolatedFrame) {
    ClassicTree tree;
    vd::ParameterSetData p = treeParams(tree);
    double const B = 3.0, G = 0.45;
    p.setFloat(20201, B);
    p.setFloat(20202, G);
    Section section;
    p.primitive = &section.node;
    Result const got = run(tree, p);

    std::vector<vd::Link> const branches = got.links(vd::LinkDistributed);
    ASSERT_EQ(branches.size(), 4u); // the nodes 1/11 .. 4/11
    for (vd::Link const& l : branches)
        EXPECT_LT(l.v, G);

    // The tip sits at G and names the first station beyond it.
    vd::ClassicStations const stations = defaultStations();
    double beyond = 1.0;
    std::size_t rows = 0;
    for (auto const& [t, node] : stations) {
        ++rows;
        if (t >= G) {
            beyond = t;
            break;
        }
    }
    std::vector<vd::Link> const tip = got.links(vd::LinkEnd);
    ASSERT_EQ(tip.size(), 1u);
    classictest::expectMatrixNear(tip[0].frame, mt::translate<double>(Vector(0, 0, G * B)), 1e-12, "tip");
    EXPECT_NEAR(tip[0].v, beyond, 1e-12);

    // The surface stops there too: rows up to that station, 8 points each.
    EXPECT_EQ(got.mesh.points.size(), rows * 8);
    EXPECT_NEAR(got.mesh.points.back().z, G * B, 1e-12);
}

// The spine's turns

TEST(ClassicTree, VersionsBelowSixTurnTheSpineHalfAboutZ) {
    for (int version : {5, 6}) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setInt(20220, version);
        std::vector<vd::Link> const tip = run(tree, p).links(vd::LinkEnd);
        ASSERT_EQ(tip.size(), 1u);
        Matrix const want = mt::translate<double>(Vector(0, 0, 1));
        classictest::expectMatrixNear(tip[0].frame, version < 6 ? halfTurn() * want : want, 1e-12,
                                      version < 6 ? "mirrored" : "as made");
    }
}

TEST(ClassicTree, VersionFiveBendMirroredEqualsVersionSixBend) {
    // Version 6 bends the other way and does not turn the spine; the half turn about z maps the one
    // bend onto the other, so every frame stands at the same place.
    std::vector<vd::Link> got[2];
    int const versions[2] = {5, 6};
    for (int k = 0; k < 2; ++k) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setCurve(20206, ramp(0.2, 0.6));
        p.setInt(20220, versions[k]);
        Result const r = run(tree, p);
        got[k] = r.links(vd::LinkDistributed);
        got[k].push_back(r.links(vd::LinkEnd).at(0));
    }
    ASSERT_EQ(got[0].size(), got[1].size());
    ASSERT_EQ(got[0].size(), 11u);
    for (std::size_t i = 0; i < got[0].size(); ++i)
        classictest::expectNear(got[0][i].frame.getPosition(), got[1][i].frame.getPosition(), 1e-12);
    // And the bend is real: the tip has left the z axis.
    EXPECT_GT(std::hypot(got[1].back().frame.at(3, 0), got[1].back().frame.at(3, 1)), 0.1);
}

TEST(ClassicTree, DeformationTropismLeansTheStemByItsClosedForm) {
    // Axis 0 of a stem at the world's origin: the frame at t turns about y by a, tan a = 2 s t for a
    // strength s >= 0 and 0.15 s t below 0, so its origin (0, 0, B t) moves to
    // (B t sin a, 0, B t cos a). The size multiplies every position.
    struct Row {
        char const* why;
        int axis;
        double strength, size;
        double factor; // tan a = factor * t
    };
    Row const rows[] = {
        {"axis 0, strength 0.5", 0, 0.5, 1.0, 1.0},
        {"axis 0, strength -1: 0.15 of it, downwards", 0, -1.0, 1.0, -0.15},
        {"axis 2: z already points up", 2, 1.0, 1.0, 0.0},
        {"strength 0 and size 2: only the size", 0, 0.0, 2.0, 0.0},
    };
    double const B = 2.0;
    for (Row const& r : rows) {
        ClassicTree tree;
        vd::ParameterSetData p = treeParams(tree);
        p.setFloat(20201, B);
        p.setInt(20103, r.axis);
        p.setFloat(20105, r.strength);
        p.setFloat(20102, r.size);
        Result const got = run(tree, p);
        std::vector<vd::Link> links = got.links(vd::LinkDistributed);
        links.push_back(got.links(vd::LinkEnd).at(0));
        for (vd::Link const& l : links) {
            double const t = l.v, a = std::atan(r.factor * t);
            classictest::expectNear(l.frame.getPosition(),
                                    Point(r.size * B * t * std::sin(a), 0, r.size * B * t * std::cos(a)),
                                    1e-12);
        }
    }
}

TEST(ClassicTree, PhotoAndGravitropismMirrorAHorizontalStem) {
    // A stem laid along +x: the photo tropism lifts it, the gravitropism of the same strength lowers
    // it by as much.
    Point tips[2];
    for (int k = 0; k < 2; ++k) {
        ClassicTree tree;
        tree.shape.setKey(0.0, Point(0, 0, 0));
        tree.shape.setKey(1.0, Point(2, 0, 0));
        vd::ParameterSetData p = treeParams(tree);
        p.setFloat(20201, 20.0);
        p.setCurve(k == 0 ? 20216 : 20217, constant(0.3));
        tips[k] = run(tree, p).links(vd::LinkEnd).at(0).frame.getPosition();
    }
    EXPECT_GT(tips[0].z, 0.1);
    classictest::expectNear(tips[1], Point(tips[0].x, tips[0].y, -tips[0].z), 1e-12);
}

// Surface

TEST(ClassicTree, SurfaceRingsCarryTheThicknessAlongTheStem) {
    ClassicTree tree;
    vd::ParameterSetData p = treeParams(tree);
    double const B = 4.0, radius = 0.5, s6003 = 0.6;
    unsigned int const nu = 12;
    p.setFloat(20201, B);
    p.setBool(20203, false);
    p.state6003 = s6003;
    Section section(radius, nu);
    p.primitive = &section.node;
    Result const got = run(tree, p);
    vd::CurveParam const& thickness = *p.getCurve(20205);

    // About A = 19 frames (A stations for A at least the node count + 1), a closed ring each.
    std::size_t const rows = 19;
    ASSERT_EQ(got.mesh.points.size(), rows * nu);
    EXPECT_EQ(got.mesh.polygons.size(), (rows - 1) * nu);
    for (std::size_t k = 0; k < rows; ++k) {
        Point const c = centroid(got.mesh.points, k * nu, nu);
        EXPECT_NEAR(c.x, 0.0, 1e-12);
        EXPECT_NEAR(c.y, 0.0, 1e-12);
        double const want = vd::clamp(thickness.evaluate(c.z / B), 0, 1) * s6003 * radius;
        for (std::size_t j = 0; j < nu; ++j)
            EXPECT_NEAR((got.mesh.points[k * nu + j] - c).length(), want, 1e-12) << "row " << k;
    }
}

// Whole trees through the scene graph

namespace {

vd::Node* treeNode(std::string const& name, ClassicTree* tree, double radius) {
    auto* n = new vd::Node();
    n->setName(name);
    n->setObject(tree);
    vd::ParameterSetData& p = n->getParameters();
    p.setFloat(20105, 0.0);
    p.setCurve(20209, constant(1.0));
    p.setCurve(20210, constant(1.0));
    auto* section = new vd::Node();
    section->setName(name + "_section");
    section->setSpline(classictest::circle(radius, 8));
    EXPECT_TRUE(n->insertUnder(section, ""));
    return n;
}

vd::MeshData evaluateScene(vd::SceneGraph& root) {
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, true);
    vd::EHierarchyHelp help(vd::progress);
    EXPECT_TRUE(root.evaluate(help, out));
    out.flush();
    return mesh;
}

} // namespace

TEST(ClassicTreeScene, BranchesHangOnTheirParentsNodes) {
    vd::SceneGraph root;
    double const B = 5.0;
    vd::Node* trunk = treeNode("trunk", new ClassicTree(), 0.5);
    trunk->getParameters().setFloat(20201, B);
    // Branches grow fully at full scale, so each has the stations and rows of its own parameters.
    trunk->getParameters().setCurve(20212, constant(1.0));
    trunk->getParameters().setCurve(20213, constant(1.0));
    vd::Node* branch = treeNode("branch", new ClassicTree(), 0.1);
    branch->getParameters().setFloat(20200, 7.0);
    branch->getParameters().setFloat(20204, 3.0);
    ASSERT_TRUE(trunk->insertUnder(branch, ""));
    std::vector<classictest::Placement> journal;
    auto* tip = new vd::Node();
    tip->setName("tip");
    tip->setObject(new classictest::Marker("tip", &journal));
    ASSERT_TRUE(trunk->insertUnder(tip, ""));
    ASSERT_TRUE(root.insertUnder(trunk, ""));

    vd::MeshData const mesh = evaluateScene(root);
    // Trunk: 19 rows; ten branches of 7 rows; the tip's square.
    std::size_t const trunkPoints = 19 * 8, branchPoints = 7 * 8;
    ASSERT_EQ(mesh.points.size(), trunkPoints + 10 * branchPoints + 4);
    EXPECT_EQ(mesh.polygons.size(), 18u * 8 + 10 * 6 * 8 + 1);

    for (int n = 1; n <= 10; ++n) {
        std::size_t const first = trunkPoints + (n - 1) * branchPoints;
        // The branch starts on its node, at (0, 0, B n / 11), and leaves the trunk at the branch
        // angle 0.4.
        Point const base = centroid(mesh.points, first, 8);
        Point const next = centroid(mesh.points, first + 8, 8);
        classictest::expectNear(base, Point(0, 0, B * n / 11.0), 1e-12);
        Vector const along = next - base;
        EXPECT_NEAR(along.z / along.length(), std::cos(0.4), 1e-12) << "branch " << n;
    }
    ASSERT_EQ(journal.size(), 1u);
    classictest::expectNear(classictest::placedFrame(mesh, 1, 0).origin, Point(0, 0, B), 1e-12);
    EXPECT_EQ(journal[0].count, 1);
}

TEST(ClassicTreeScene, PruneBoxCutsTheStemAtItsFirstFrameOutside) {
    struct Row {
        char const* why;
        double growth;
        Vector boxSize;
        Point boxAt;
        Matrix placement; // of the tree, under the prune node
    };
    Row const rows[] = {
        {"a box round the lower third", 1.0, Vector(1, 1, 2), Point(0, 0, 0), Matrix()},
        {"a lifted box: the base frame outside it does not count", 1.0, Vector(0.5, 0.5, 2), Point(0, 0, 1.2),
         Matrix()},
        {"half grown and cut below its growth: the tip stays on the last frame left", 0.9, Vector(1, 1, 2.4),
         Point(0, 0, 0), Matrix()},
        {"a tilted and moved tree in a moved box: the test is made in the world", 1.0, Vector(1, 1, 2),
         Point(0.1, 0, 0.2), mt::xrotate<double>(0.3) * mt::translate<double>(Vector(0.2, 0, -0.4))},
    };
    double const B = 3.0;
    for (Row const& r : rows) {
        vd::SceneGraph root;
        auto* prune = new vd::Node();
        prune->setName("prune");
        prune->setObject(new vd::ClassicPrune());
        prune->getParameters().setFloat(20105, 0.0);
        auto* box = new vd::Node();
        box->setName("box");
        box->setObject(new vd::Box());
        box->getParameters().setVector(10600, r.boxSize);
        box->getParameters().setInt(10003, 1);
        box->setParentToObject(mt::translate<double>(Vector(-r.boxAt.x, -r.boxAt.y, -r.boxAt.z)));
        vd::Node* tree = treeNode("tree", new ClassicTree(), 0.2);
        tree->setParentToObject(r.placement.inverted());
        tree->getParameters().setFloat(20201, B);
        tree->getParameters().setFloat(20202, r.growth);
        tree->getParameters().setBool(20203, false);
        std::vector<classictest::Placement> journal;
        auto* marker = new vd::Node();
        marker->setName("branch");
        marker->setObject(new classictest::Marker("branch", &journal));
        ASSERT_TRUE(tree->insertUnder(marker, ""));
        auto* tipMarker = new vd::Node();
        tipMarker->setName("tip");
        tipMarker->setObject(new classictest::Marker("tip", &journal));
        ASSERT_TRUE(tree->insertUnder(tipMarker, ""));
        ASSERT_TRUE(prune->insertUnder(box, ""));
        ASSERT_TRUE(prune->insertUnder(tree, ""));
        ASSERT_TRUE(root.insertUnder(prune, ""));

        // The box test, written out: within half of each edge around the box's centre.
        auto inside = [&](Point const& p) {
            return std::fabs(p.x - r.boxAt.x) <= r.boxSize.x / 2 &&
                   std::fabs(p.y - r.boxAt.y) <= r.boxSize.y / 2 &&
                   std::fabs(p.z - r.boxAt.z) <= r.boxSize.z / 2;
        };
        // The stations of the uncut stem: frames at (0, 0, B t), placed in the world.
        vd::ClassicStations const stations = defaultStations();
        auto at = [&](std::size_t k) { return r.placement * Point(0, 0, B * stations[k].first); };
        std::size_t kept = 1;
        while (kept < stations.size() && inside(at(kept)))
            ++kept;
        ASSERT_LT(kept, stations.size()) << r.why;
        ASSERT_GE(kept, 2u) << r.why;
        EXPECT_LT(stations[kept - 1].first, r.growth) << r.why << ": the cut lies below the growth";

        vd::MeshData const mesh = evaluateScene(root);
        std::size_t const markers = journal.size();
        std::size_t branches = 0;
        for (std::size_t k = 1; k + 1 < kept; ++k)
            branches += stations[k].second;
        ASSERT_EQ(markers, branches + 1) << r.why;
        ASSERT_EQ(mesh.points.size(), kept * 8 + 4 * markers) << r.why;
        for (std::size_t k = 0; k < kept; ++k) {
            Point const c = centroid(mesh.points, k * 8, 8);
            classictest::expectNear(c, at(k), 1e-12);
            if (k > 0) {
                EXPECT_TRUE(inside(c)) << r.why << ", row " << k;
            }
        }
        EXPECT_FALSE(inside(at(kept))) << r.why;
        // The tip marker is placed last, on the last frame kept, with that frame's own growth.
        EXPECT_EQ(journal.back().marker, "tip");
        double const tipT = stations[kept - 1].first;
        vd::CurveParam const& branchGrowth = *tree->getParameters().getCurve(20213);
        EXPECT_NEAR(journal.back().s6000, vd::clamp(branchGrowth.evaluate(tipT / r.growth), 0, 1) * r.growth,
                    1e-12)
            << r.why;
        classictest::expectNear(classictest::placedFrame(mesh, markers, markers - 1).origin, at(kept - 1),
                                1e-12);
    }
}
