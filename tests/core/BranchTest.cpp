// The branch component: defaults, link behaviour, the frames it offers its
// children, and its surface read back as a mesh through the polygon stream.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "vd/BaseNode.h"
#include "vd/Branch.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SplineData.h"

namespace {

constexpr double pi = std::numbers::pi;

/// A node that answers a spline, and optionally cuts rays at the plane z =
/// cutZ.
class FakeNode : public vd::BaseNode {
public:
    // The node only points at the spline; it neither copies nor owns it.
    explicit FakeNode(vd::Spline const* s = nullptr) : spline(s) {}
    std::string getName() const override { return "fake"; }
    mt::Matrix getWorldToObject() const override { return {}; }
    mt::Matrix getParentToObject() const override { return {}; }
    vd::Spline const* getObjSpline() const override { return spline; }
    // This treats the ray as the segment from o to o + d. It answers the distance along it to the
    // plane z = cutZ, or -1 when cutting is off, when d is parallel to the plane, or when the
    // plane lies outside the segment.
    double intersect(mt::Point const& o, mt::Vector const& d, bool) const override {
        if (!cuts || d.z == 0.0)
            return -1.0;
        // For example, o.z = 0, d = (0, 0, 1) and cutZ = 0.35 give along = 0.35, so the result is
        // 0.35 times the length of d.
        double const along = (cutZ - o.z) / d.z;
        return along >= 0.0 && along <= 1.0 ? along * d.length() : -1.0;
    }

    vd::Spline const* spline;
    // Off by default, so the path and section nodes never cut; only the prune walls switch this
    // on.
    bool cuts = false;
    double cutZ = 0.0;
};

/// The in-memory set, which also answers the path (1007) and can hide
/// parameters.
class BranchParams : public vd::ParameterSetData {
public:
    // Answered for id 1007. When this is null, the path counts as not found.
    vd::BaseNode const* pathNode = nullptr;
    // Ids hidden here are reported as not found by both getObject and getCurve, whatever the base
    // set holds.
    std::set<long> hidden;

    vd::BaseNode const* getObject(long id, bool* found) const override {
        // A hidden id takes priority over the path: hiding 1007 answers null even when pathNode is
        // set.
        if (hidden.count(id) || id == 1007) {
            vd::BaseNode const* node = hidden.count(id) ? nullptr : pathNode;
            if (found)
                *found = node != nullptr;
            return node;
        }
        // Every other id is answered by the base set, from what init and the setters wrote.
        return vd::ParameterSetData::getObject(id, found);
    }
    vd::CurveParam const* getCurve(long id, bool* found) const override {
        if (hidden.count(id)) {
            if (found)
                *found = false;
            return nullptr;
        }
        return vd::ParameterSetData::getCurve(id, found);
    }
};

// Keeps error texts so the tests can match them exactly; every other kind of message is dropped.
class ErrorLog : public vd::MessageHandler {
public:
    std::vector<std::string> errors;
    void error(std::string const& text) override { errors.push_back(text); }
    void warning(std::string const&) override {}
    void info(std::string const&) override {}
    void debug(std::string const&) override {}
    void verbatim(std::string const&) override {}
};

/// One segment through (t, point) pairs.
void setPolyline(vd::SplineData& s, std::vector<std::pair<double, mt::Point>> const& pts, bool closed) {
    // One segment holding all the points, each set with its own parameter t.
    s.init(static_cast<unsigned int>(pts.size()), 1);
    for (unsigned int i = 0; i < pts.size(); ++i)
        s.setLinearPoint(i, pts[i].first, pts[i].second);
    s.setSegment(0, static_cast<unsigned int>(pts.size()), closed);
}

/// n points up the z axis from 0 to 1, at z = t.
void setStraight(vd::SplineData& s, int n) {
    std::vector<std::pair<double, mt::Point>> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({double(i) / (n - 1), mt::Point(0, 0, double(i) / (n - 1))});
    setPolyline(s, pts, false);
}

/// Two open segments of three points up z, at x = 0 and x = 5, each with t = 0, 0.5, 1.
void setTwoSegments(vd::SplineData& s) {
    s.init(6, 2);
    for (unsigned int i = 0; i < 6; ++i)
        s.setLinearPoint(i, (i % 3) * 0.5, mt::Point(i < 3 ? 0 : 5, 0, (i % 3) * 0.5));
    s.setSegment(0, 3, false);
    s.setSegment(1, 3, false);
}

double distance(mt::Point const& a, mt::Point const& b) {
    return (a - b).length();
}

class BranchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler goes in before init, so any error from the very first call is already
        // logged.
        vd::msg.setHandler(&log);
        ASSERT_TRUE(branch.init(params, 1.0));
        // Five points up z to give five rings by default, and a 12-point circle of radius 0.5 as
        // the cross-section.
        setStraight(path, 5);
        section.circle(radius, sectionPoints);
        params.pathNode = &pathNode;
        params.setPrimitive(&sectionNode);
    }
    // Detaches the handler so the global msg keeps no pointer to this fixture's log once it is
    // destroyed.
    void TearDown() override { vd::msg.setHandler(nullptr); }

    int links(int mask) {
        // Cleared first, so each call's segments are read on their own.
        segments.clear();
        return branch.linkCSys(params, mask, segments, 1.0);
    }
    int evaluate(int mask) {
        segments.clear();
        // A fresh mesh each time; the stream writes into it and is gone once evaluate returns.
        mesh = vd::MeshData();
        vd::OPolygonStream out(mesh, true);
        return branch.evaluate(params, out, mask, segments, 1.0);
    }
    // The links of one type gathered from every segment, in segment order.
    std::vector<vd::Link> linksOf(int type) const {
        std::vector<vd::Link> all;
        for (vd::LinkSegment const& s : segments)
            if (s.type == type)
                all.insert(all.end(), s.links.begin(), s.links.end());
        return all;
    }
    std::vector<double> nodeParameters() const {
        std::vector<double> v;
        for (vd::Link const& l : linksOf(vd::LinkDistributed))
            v.push_back(l.v);
        return v;
    }
    // Curve 1104 with the value k at both ends, so the thickness stays k along the whole branch.
    void constantThickness(double k) { params.setCurve(1104, vd::CurveParam(0, 2, k, k, "id")); }
    /// Inherited state values 6000, 6003, 6004.
    void inherit(double growth, double thickness, double density) {
        // The remaining state arguments stay fixed, so only these three values vary between tests.
        params.setState(mt::Matrix(), mt::Matrix(), -1, growth, thickness, density, 0, 1);
    }

    static constexpr double radius = 0.5;
    static constexpr int sectionPoints = 12;
    vd::Branch branch;
    BranchParams params;
    vd::SplineData path, section;
    // The nodes hold the addresses of path and section, which are declared above them, so changes
    // to those splines show up in later calls.
    FakeNode pathNode{&path}, sectionNode{&section};
    ErrorLog log;
    std::vector<vd::LinkSegment> segments;
    vd::MeshData mesh;
};

// Description

TEST(Branch, TypeName) {
    EXPECT_EQ(vd::Branch().type(), "Branch");
}

// Each child adds exactly one flag after the existing entries, chosen by its position; any child
// past the fourth gets LinkOther.
TEST(Branch, ChildrenHangByPosition) {
    using F = vd::LinkTypeFlag;
    struct Case {
        unsigned int children;
        std::vector<F> flags;
        char const* why;
    } const cases[] = {
        {0, {}, "no children, nothing appended"},
        {1, {vd::LinkPrimitive}, "the first child is the cross-section"},
        {4, {vd::LinkPrimitive, vd::LinkPath, vd::LinkDistributed, vd::LinkEnd}, "section, path, nodes, tip"},
        {6,
         {vd::LinkPrimitive, vd::LinkPath, vd::LinkDistributed, vd::LinkEnd, vd::LinkOther, vd::LinkOther},
         "further children are not placed"},
    };
    vd::ParameterSetData params;
    for (auto const& c : cases) {
        // The list starts non-empty, so the test can show that flags are appended rather than
        // replacing what was there.
        std::vector<F> flags = {vd::LinkOther};
        EXPECT_TRUE(vd::Branch().getLinkBehaviour(params, flags, c.children)) << c.why;
        std::vector<F> expected = {vd::LinkOther};
        expected.insert(expected.end(), c.flags.begin(), c.flags.end());
        EXPECT_EQ(flags, expected) << c.why << " (appended after what was there)";
    }
}

// Each case sets both the primitive and the path node, so no case carries over into the next.
TEST_F(BranchTest, MakesMeshOnlyWithBothSplines) {
    struct Case {
        bool sectionThere, pathThere, mesh;
        char const* why;
    } const cases[] = {
        {true, true, true, "both splines"},
        {false, true, false, "no cross-section"},
        {true, false, false, "no path"},
        {false, false, false, "neither"},
    };
    for (auto const& c : cases) {
        params.setPrimitive(c.sectionThere ? &sectionNode : nullptr);
        params.pathNode = c.pathThere ? &pathNode : nullptr;
        EXPECT_EQ(branch.makesMesh(params), c.mesh) << c.why;
    }
}

TEST(Branch, InitWritesTheDefaults) {
    vd::ParameterSetData params;
    // The 37 passed as the size leaves every default checked below unchanged.
    ASSERT_TRUE(vd::Branch().init(params, 37.0));
    bool found = false;
    EXPECT_EQ(params.getFloat(1301, &found), 10.0);
    EXPECT_TRUE(found);
    EXPECT_EQ(params.getInt(1121, nullptr), 1) << "the size argument plays no part";
    EXPECT_EQ(params.getFloat(1103, nullptr), 1.0);
    EXPECT_EQ(params.getInt(1308, nullptr), 1);
    EXPECT_EQ(params.getInt(1311, nullptr), 0);
    for (long id : {1106, 1114, 1134, 1302, 1323, 1330})
        EXPECT_TRUE(params.getBool(id, nullptr)) << id;
    // found must come back true, so these are false values actually written, not a missing entry
    // read as false.
    for (long id : {1130, 1131}) {
        EXPECT_FALSE(params.getBool(id, &found)) << id;
        EXPECT_TRUE(found) << id;
    }

    // The thickness is a quarter cosine baked into five vertices.
    vd::CurveParam const* thickness = params.getCurve(1104, nullptr);
    ASSERT_NE(thickness, nullptr);
    ASSERT_EQ(thickness->getCvCount(), 5u);
    for (unsigned int k = 0; k < 5; ++k) {
        EXPECT_NEAR(thickness->getCv(k)->getX(), k / 4.0, 1e-15);
        EXPECT_NEAR(thickness->getCv(k)->getY(), std::cos(k * pi / 8), 1e-15) << "vertex " << k;
        EXPECT_NEAR(thickness->evaluate(k / 4.0), std::cos(k * pi / 8), 1e-15) << "no formula left";
    }
    // The bounds lie 0.1 beyond the lowest and highest values, cos(pi / 2) and 1.
    EXPECT_NEAR(thickness->getMin(), std::cos(pi / 2) - 0.1, 1e-15);
    EXPECT_NEAR(thickness->getMax(), 1.1, 1e-15);

    struct CurveCase {
        long id;
        double min, max, at0, atHalf, at1;
        char const* why;
    } const curves[] = {
        {1303, 0, 1, 0.5, 0.5, 0, "node growth"},
        {1304, 0, pi, pi / 2, pi / 2, pi / 2, "node angle"},
        {1305, -pi / 2, pi, 0, 0, 0, "node flap"},
        {1306, 0, 1, 0, 0.5, 0.2, "node distribution"},
        {1307, 0, 4, 1, 1, 1, "node scale"},
        {1309, 0, 2 * pi, 3.883221519818898, 3.883221519818898, 3.883221519818898, "golden angle screw"},
        {1310, 0, 4, 1, 1, 1, "node density"},
    };
    // Each default curve is read at 0, 0.5 and 1 against its bounds; 1306, for example, gives 0,
    // 0.5 and 0.2.
    for (auto const& c : curves) {
        vd::CurveParam const* curve = params.getCurve(c.id, nullptr);
        ASSERT_NE(curve, nullptr) << c.why;
        EXPECT_EQ(curve->getMin(), c.min) << c.why;
        EXPECT_EQ(curve->getMax(), c.max) << c.why;
        EXPECT_NEAR(curve->evaluate(0), c.at0, 1e-12) << c.why;
        EXPECT_NEAR(curve->evaluate(0.5), c.atHalf, 1e-12) << c.why;
        EXPECT_NEAR(curve->evaluate(1), c.at1, 1e-12) << c.why;
    }
}

// Failures

TEST_F(BranchTest, MissingParametersAreReported) {
    struct Case {
        std::set<long> hide;
        int mask;
        std::string message;
        int result;
        std::size_t segmentsLeft;
        char const* why;
    } const cases[] = {
        {{1007}, 15, "Branch::pathSpline", 0, 0, "no path"},
        {{1104}, 15, "Branch::thickness", 0, 0, "no thickness"},
        {{1303}, 15, "Branch::nodeGrowth", 0, 0, "no node growth"},
        {{1310}, 15, "Branch::nodeDensity", 0, 0, "no node density"},
        {{1306},
         1,
         "Branch::nodeDistribution,nodeScale,thickness",
         0,
         0,
         "no distribution, even without nodes"},
        {{1307}, 15, "Branch::nodeDistribution,nodeScale,thickness", 0, 0, "no node scale"},
        {{1304}, 15, "Branch::nodeAngle,nodeFlap,nodeScrew", 0, 1, "no angle: the rings stay"},
        {{1305}, 4, "Branch::nodeAngle,nodeFlap,nodeScrew", 0, 0, "no flap"},
        {{1309}, 5, "Branch::nodeAngle,nodeFlap,nodeScrew", 0, 1, "no screw"},
        {{1007, 1104, 1306}, 15, "Branch::pathSpline", 0, 0, "the path is checked first"},
        {{1104, 1306}, 15, "Branch::thickness", 0, 0, "then the thickness"},
        {{1304}, 9, "", 9, 2, "turning curves are not needed without nodes"},
    };
    // Each case starts from its own hidden set and an empty log, so errors and segments are never
    // carried over.
    for (auto const& c : cases) {
        params.hidden = c.hide;
        log.errors.clear();
        EXPECT_EQ(links(c.mask), c.result) << c.why;
        // Rings already made before a curve is found missing remain, which is why some failing
        // cases leave one segment.
        EXPECT_EQ(segments.size(), c.segmentsLeft) << c.why;
        if (c.message.empty()) {
            EXPECT_TRUE(log.errors.empty()) << c.why;
        } else {
            ASSERT_EQ(log.errors.size(), 1u) << c.why;
            // The names follow the fixed prefix directly, with no separator between them.
            EXPECT_EQ(log.errors[0], "Parameter Retrieval failed!" + c.message) << c.why;
        }
    }
}

TEST_F(BranchTest, TurningCurvesAreNeededForAFractionOfANode) {
    // A node count of 0.5 still asks for the turning curves, so hiding 1309 fails with exactly one
    // error.
    params.setFloat(1301, 0.5);
    params.hidden = {1309};
    EXPECT_EQ(links(4), 0);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(BranchTest, NothingServedWithoutGrowthOrBranchTypes) {
    EXPECT_EQ(links(vd::LinkOther | vd::LinkPath), 0) << "a branch makes no frames for types 2 and 16";
    EXPECT_TRUE(segments.empty());
    // Growth 0 serves nothing at all, even with every type asked for, and unlike a missing
    // parameter it logs no error.
    params.setFloat(1103, 0.0);
    EXPECT_EQ(links(15), 0) << "an ungrown branch has no tip either";
    EXPECT_TRUE(segments.empty());
    EXPECT_TRUE(log.errors.empty());
}

// Rings

TEST_F(BranchTest, RingsFollowGrowth) {
    struct Case {
        double growth, inherited;
        bool inherit;
        std::vector<double> rings;
        char const* why;
    } const cases[] = {
        {1.0, 1.0, true, {0, 0.25, 0.5, 0.75, 1}, "fully grown"},
        {0.5, 1.0, true, {0, 0.25, 0.5}, "half grown"},
        {1.0, 0.5, true, {0, 0.25, 0.5}, "inherited growth multiplies"},
        {1.0, 0.5, false, {0, 0.25, 0.5, 0.75, 1}, "inheritance switched off"},
        {3.0, 1.0, true, {0, 0.25, 0.5, 0.75, 1}, "growth is clamped to 1"},
    };
    // Each case sets growth, the inheritance switch and the state again, so every result depends
    // only on its own row.
    for (auto const& c : cases) {
        params.setFloat(1103, c.growth);
        params.setBool(1106, c.inherit);
        inherit(c.inherited, 1.0, 1.0);
        // Half growth keeps the rings at 0, 0.25 and 0.5; an inherited growth of 0.5 times a
        // growth of 1 gives the same cut.
        EXPECT_EQ(links(vd::LinkPrimitive), vd::LinkPrimitive) << c.why;
        ASSERT_EQ(segments.size(), 1u) << c.why;
        EXPECT_FALSE(segments[0].closed) << c.why;
        std::vector<double> v;
        for (vd::Link const& l : segments[0].links)
            v.push_back(l.v);
        EXPECT_EQ(v, c.rings) << c.why;
    }
}

TEST_F(BranchTest, RingsAreScaledByTheInheritedThickness) {
    constantThickness(1.5);
    inherit(1.0, 2.0, 1.0);
    links(vd::LinkPrimitive);
    for (vd::Link const& ring : linksOf(vd::LinkPrimitive))
        EXPECT_NEAR(ring.frame.getRight().length(), 3.0, 1e-12);
    // With 1114 false, the inherited thickness is ignored and the scale falls back to the curve's
    // 1.5.
    params.setBool(1114, false);
    links(vd::LinkPrimitive);
    for (vd::Link const& ring : linksOf(vd::LinkPrimitive))
        EXPECT_NEAR(ring.frame.getRight().length(), 1.5, 1e-12);
}

TEST_F(BranchTest, AnInheritedThicknessBeyondTheBoundScalesAsTheBound) {
    // The largest double times a thickness of 1.5 was infinite; held to the size bound the rings
    // and the sweep stay finite, 1.5e15 across.
    constantThickness(1.5);
    for (double inherited : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(inherited);
        inherit(1.0, inherited, 1.0);
        links(vd::LinkPrimitive);
        ASSERT_FALSE(linksOf(vd::LinkPrimitive).empty());
        for (vd::Link const& ring : linksOf(vd::LinkPrimitive))
            EXPECT_NEAR(ring.frame.getRight().length(), 1.5 * vd::sizeLimit, 1.5);
    }
}

// Nodes

TEST_F(BranchTest, NodesAreSpacedByTheIntegralOfTheDistribution) {
    struct Case {
        vd::CurveParam distribution;
        double count, growth, density;
        std::vector<double> expected;
        char const* why;
    };
    // even(n, of) gives 1 / of, 2 / of, ..., n / of: even(10, 11) places ten nodes at 1/11 to
    // 10/11.
    auto const even = [](int n, double of) {
        std::vector<double> v;
        for (int i = 1; i <= n; ++i)
            v.push_back(i / of);
        return v;
    };
    // A ramp 1 + 2x integrates to x + x^2 (total 2): node i where that reaches 2
    // (i + 1) / 5.
    std::vector<double> ramp;
    for (int i = 1; i <= 4; ++i)
        ramp.push_back((std::sqrt(1 + 8.0 * i / 5) - 1) / 2);
    Case const cases[] = {
        {vd::CurveParam(0, 1, 1, 1, "id"), 10, 1, 1, even(10, 11), "constant: node i at (i + 1) / 11"},
        {vd::CurveParam(0, 1, 1, 1, "id"), 10.5, 1, 1, even(10, 11.5), "fractional count spreads ten nodes"},
        {vd::CurveParam(0, 1, 1, 1, "id"), 5, 1, 2, even(10, 11), "inherited density multiplies the count"},
        {vd::CurveParam(0, 1, 1, 1, "id"), 10, 0.5, 1, even(5, 11), "growth drops the nodes beyond the cut"},
        {vd::CurveParam(0, 1, 1, 3, "id"), 4, 1, 1, ramp, "a linear ramp"},
        {vd::CurveParam(0, 1, 0, 0, "id"), 4, 1, 1, {}, "no density, no nodes"},
    };
    params.setCurve(1304, vd::CurveParam(0, pi, 0, 0, "id"));
    for (auto const& c : cases) {
        params.setCurve(1306, c.distribution);
        params.setFloat(1301, c.count);
        params.setFloat(1103, c.growth);
        inherit(1.0, 1.0, c.density);
        int const served = links(vd::LinkDistributed);
        // The type is reported as served only when at least one node is made.
        EXPECT_EQ(served, c.expected.empty() ? 0 : vd::LinkDistributed) << c.why;
        std::vector<double> const v = nodeParameters();
        ASSERT_EQ(v.size(), c.expected.size()) << c.why;
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(v[i], c.expected[i], 1e-9) << c.why << ", node " << i;
        std::vector<vd::Link> const nodes = linksOf(vd::LinkDistributed);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i].index, int(i)) << c.why;
            // The count field holds floor(count * density): 10.5 gives 10, and 5 * 2 gives 10.
            EXPECT_EQ(nodes[i].count, int(std::floor(c.count * c.density)))
                << c.why << ": the count asked for";
        }
    }
}

TEST_F(BranchTest, PruningDropsOnlyTheNodesBeyondTheCut) {
    params.setCurve(1306, vd::CurveParam(0, 1, 1, 1, "id"));
    params.setFloat(1301, 10);
    links(vd::LinkDistributed | vd::LinkEnd);
    std::vector<double> const whole = nodeParameters();

    FakeNode wall;
    wall.cuts = true;
    wall.cutZ = 0.35;
    // The prune wall is set after the unpruned run, so whole holds all ten parameters for
    // comparison.
    params.setPrune(&wall);
    EXPECT_EQ(links(vd::LinkDistributed | vd::LinkEnd), vd::LinkDistributed | vd::LinkEnd)
        << "rings are walked for the pruning test even when they are not asked "
           "for";
    // Rings are walked for the pruning test, yet none is written out, since the mask does not
    // include them.
    EXPECT_EQ(linksOf(vd::LinkPrimitive).size(), 0u);
    std::vector<double> const pruned = nodeParameters();
    // 3/11 is about 0.273 and 4/11 about 0.364, so the cut at 0.35 keeps exactly three nodes,
    // unmoved.
    ASSERT_EQ(pruned.size(), 3u) << "1/11, 2/11 and 3/11 lie below 0.35";
    for (std::size_t i = 0; i < pruned.size(); ++i)
        EXPECT_DOUBLE_EQ(pruned[i], whole[i]);
    ASSERT_EQ(linksOf(vd::LinkEnd).size(), 1u);
    EXPECT_DOUBLE_EQ(linksOf(vd::LinkEnd)[0].v, 1.0) << "the tip keeps the grown fraction as its parameter";
}

TEST_F(BranchTest, StateValuesHandedToNodeAndTipChildren) {
    // thickness 1 - u, node growth 0.2 + 0.4u, node density 1 + 2x; one node at x
    // = 0.5.
    params.setCurve(1104, vd::CurveParam(0, 1, 1, 0, "id"));
    params.setCurve(1303, vd::CurveParam(0, 1, 0.2, 0.6, "id"));
    params.setCurve(1310, vd::CurveParam(0, 4, 1, 3, "id"));
    params.setCurve(1306, vd::CurveParam(0, 1, 1, 1, "id"));
    params.setFloat(1301, 1);
    params.setBool(1106, false);
    params.setBool(1302, false);
    // Inherited growth 0.8, thickness 2 and density 0.5 are ignored by the curve cases for growth
    // and density, since 1106 and 1302 are off; thickness still multiplies.
    inherit(0.8, 2.0, 0.5);

    struct Case {
        double growth;
        bool useCurves;
        double node6003, node6000, node6004;
        double tip6003, tip6000, tip6004, tipV;
        char const* why;
    } const cases[] = {
        {1.0, true, 1.0, 0.4, 2.0, 0.0, 0.6, 3.0, 1.0, "curves at u = 0.5 for the node and 1 for the tip"},
        {0.75, true, 2.0 / 3, 0.35, 2.0, 0.0, 0.45, 3.0, 0.75,
         "u runs along the grown length; density takes the path parameter; "
         "growth scales by the grown fraction"},
        {1.0, false, 2.0, 0.8, 0.5, 2.0, 0.8, 0.5, 1.0, "switched off: the inherited values pass through"},
    };
    for (auto const& c : cases) {
        params.setFloat(1103, c.growth);
        // These three switches are flipped together, so each case either reads all three curves or
        // passes all three values through.
        for (long id : {1134, 1323, 1330})
            params.setBool(id, c.useCurves);
        EXPECT_EQ(links(vd::LinkDistributed | vd::LinkEnd), vd::LinkDistributed | vd::LinkEnd) << c.why;
        std::vector<vd::Link> const nodes = linksOf(vd::LinkDistributed);
        std::vector<vd::Link> const tips = linksOf(vd::LinkEnd);
        ASSERT_EQ(nodes.size(), 1u) << c.why;
        ASSERT_EQ(tips.size(), 1u) << c.why;
        EXPECT_NEAR(nodes[0].v, 0.5, 1e-12) << c.why;
        EXPECT_NEAR(nodes[0].state6003, c.node6003, 1e-12) << c.why;
        EXPECT_NEAR(nodes[0].state6000, c.node6000, 1e-12) << c.why;
        EXPECT_NEAR(nodes[0].state6004, c.node6004, 1e-12) << c.why;
        EXPECT_NEAR(tips[0].state6003, c.tip6003, 1e-12) << c.why;
        EXPECT_NEAR(tips[0].state6000, c.tip6000, 1e-12) << c.why;
        EXPECT_NEAR(tips[0].state6004, c.tip6004, 1e-12) << c.why;
        // The tip's parameter is the grown fraction: 1 for full growth and 0.75 for three
        // quarters.
        EXPECT_DOUBLE_EQ(tips[0].v, c.tipV) << c.why;
        EXPECT_EQ(tips[0].index, 0) << c.why;
        EXPECT_EQ(tips[0].count, 1) << c.why;
        EXPECT_TRUE(tips[0].hasState) << c.why;
    }
}

TEST_F(BranchTest, PairsAndWhorlsMultiplyTheNodes) {
    params.setCurve(1306, vd::CurveParam(0, 1, 1, 1, "id"));
    params.setFloat(1301, 3);
    struct Case {
        int pairs, whorl;
        std::vector<int> indices;
        int count;
        char const* why;
    } const cases[] = {
        {1, 1, {0, 1, 2, 3, 4, 5}, 6, "pairs: each node and its mirror"},
        {0, 3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, 3, "whorls of three share the node's index"},
        {0, 1, {0, 1, 2}, 3, "single children"},
        {3, 3, {0, 1, 2}, 3, "another arrangement leaves the nodes alone"},
    };
    for (auto const& c : cases) {
        // With pairs set to 1 and no whorl, three nodes become six links; a whorl of 3 repeats
        // each node three times under the same index.
        params.setInt(1311, c.pairs);
        params.setInt(1308, c.whorl);
        links(vd::LinkDistributed);
        std::vector<vd::Link> const nodes = linksOf(vd::LinkDistributed);
        ASSERT_EQ(nodes.size(), c.indices.size()) << c.why;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i].index, c.indices[i]) << c.why;
            EXPECT_EQ(nodes[i].count, c.count) << c.why;
            // Three nodes sit at 1/4, 2/4 and 3/4. With pairs, indices 2i and 2i + 1 both belong
            // to node i, hence the division by 2.
            EXPECT_NEAR(nodes[i].v, (c.indices[i] / (c.pairs == 1 ? 2 : 1) + 1) / 4.0, 1e-12) << c.why;
        }
    }
}

TEST_F(BranchTest, AbsurdNodeCountsAndWhorlsStayBounded) {
    // A count beyond the bound spreads the bound's nodes over the whole path (node i at
    // (i + 1) / (N + 1) of a constant distribution); one without a finite value makes none. A
    // whorl shares the bound with the nodes it repeats, and pairs double a bounded count.
    params.setCurve(1306, vd::CurveParam(0, 1, 1, 1, "id"));
    double const inf = std::numeric_limits<double>::infinity();
    int const limit = vd::countLimit;
    struct Case {
        double count, density;
        int pairs, whorl;
        std::size_t links;
        int count6002;
        char const* why;
    } const cases[] = {
        {1e9, 1, 0, 5, std::size_t(limit), limit, "a billion nodes in whorls of five: the bound's, one each"},
        {10, 1e300, 0, 1, std::size_t(limit), limit, "an inherited density beyond any int"},
        {inf, 1, 0, 1, 0, 0, "infinitely many: none"},
        {std::nan(""), 1, 0, 1, 0, 0, "not a number: none"},
        {3, 1, 0, INT_MAX, 3 * std::size_t(limit / 3), 3, "a whorl of the largest int on three nodes"},
        {1e300, 1, 1, 1, 2 * std::size_t(limit), 2 * limit, "pairs double the bounded count, unwrapped"},
    };
    for (auto const& c : cases) {
        params.setFloat(1301, c.count);
        params.setInt(1311, c.pairs);
        params.setInt(1308, c.whorl);
        inherit(1.0, 1.0, c.density);
        links(vd::LinkDistributed);
        std::vector<vd::Link> const nodes = linksOf(vd::LinkDistributed);
        ASSERT_EQ(nodes.size(), c.links) << c.why;
        if (nodes.empty())
            continue;
        EXPECT_EQ(nodes.back().count, c.count6002) << c.why;
        // The count field counts mirrors, so for pairs the node count used for the spacing is half
        // of it.
        int const nodeCount = c.count6002 / (c.pairs == 1 ? 2 : 1);
        // With a constant distribution, the last of N nodes sits at N / (N + 1).
        EXPECT_NEAR(nodes.back().v, nodeCount / (nodeCount + 1.0), 1e-9) << c.why;
    }
}

TEST_F(BranchTest, ScrewAccumulatesFromHalfATurnOnEachPathSegment) {
    // No tilt or flap, so each node's frame is a turn about z.
    setTwoSegments(path);
    double const c = 0.3;
    params.setCurve(1309, vd::CurveParam(0, 2 * pi, c, c, "id"));
    params.setCurve(1304, vd::CurveParam(0, pi, 0, 0, "id"));
    params.setCurve(1306, vd::CurveParam(0, 1, 1, 1, "id"));
    // Two nodes per path segment; the screw restarts at pi on each segment and adds c per node: pi
    // + 0.3 for the first, pi + 0.6 for the second.
    params.setFloat(1301, 2);
    links(vd::LinkDistributed);
    ASSERT_EQ(segments.size(), 2u);
    for (vd::LinkSegment const& s : segments) {
        ASSERT_EQ(s.links.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            double const screw = pi + (i + 1) * c;
            mt::Vector const right = s.links[i].frame.getRight();
            // A turn by the screw angle about z maps the right vector to (cos(-screw),
            // sin(-screw)), meaning it turns clockwise seen from +z.
            EXPECT_NEAR(right.x, std::cos(-screw), 1e-12) << "node " << i;
            EXPECT_NEAR(right.y, std::sin(-screw), 1e-12) << "node " << i;
        }
    }
}

// Tips

TEST_F(BranchTest, SegmentsGrowOneAfterTheOther) {
    setTwoSegments(path);
    params.setFloat(1103, 0.75);
    // With growth 0.75 of six points, the first segment grows fully and the second reaches its
    // middle point.
    EXPECT_EQ(links(vd::LinkPrimitive | vd::LinkEnd), vd::LinkPrimitive | vd::LinkEnd);
    // The segments alternate per path segment: rings, tip, rings, tip.
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].type, vd::LinkPrimitive);
    EXPECT_EQ(segments[0].links.size(), 3u);
    EXPECT_EQ(segments[1].type, vd::LinkEnd);
    EXPECT_EQ(segments[2].links.size(), 2u) << "the second segment grows to its middle point";
    // The second segment's rings are numbered from 3, so its middle point is ring 4.
    EXPECT_EQ(segments[2].links[1].index, 4) << "rings are numbered among all points";
    std::vector<vd::Link> const tips = linksOf(vd::LinkEnd);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].v, 1.0);
    EXPECT_EQ(tips[1].v, 0.5);
    // The second tip belongs to the second of two path segments, hence index 1 and count 2.
    EXPECT_EQ(tips[1].index, 1);
    EXPECT_EQ(tips[1].count, 2);
}

TEST_F(BranchTest, ClosedPathHasAnEmptyTipSegment) {
    path.circle(2.0, 8);
    // A closed path of eight points gives eight closed rings and a tip segment with no links.
    EXPECT_EQ(links(vd::LinkPrimitive | vd::LinkEnd), vd::LinkPrimitive | vd::LinkEnd);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(segments[0].closed);
    EXPECT_EQ(segments[0].links.size(), 8u);
    EXPECT_EQ(segments[1].type, vd::LinkEnd);
    EXPECT_TRUE(segments[1].links.empty());

    params.setFloat(1103, 0.5);
    // Half growth is read from segments[0] afresh, since links() cleared the earlier result.
    links(vd::LinkPrimitive);
    EXPECT_FALSE(segments[0].closed) << "a partly grown loop is open";
}

// Mesh

TEST_F(BranchTest, StraightSweepKeepsItsDistanceFromThePath) {
    double const k = 1.5;
    constantThickness(k);
    EXPECT_EQ(evaluate(vd::LinkPrimitive), vd::LinkPrimitive);
    int const rings = 5;
    ASSERT_EQ(mesh.getPointCount(), unsigned(rings * sectionPoints)) << "the closed seam drops a column";
    EXPECT_EQ(mesh.getPolyCount(), unsigned((rings - 1) * sectionPoints));
    for (unsigned int i = 0; i < mesh.getPointCount(); ++i) {
        mt::Point const p = mesh.getPoint(i);
        EXPECT_NEAR(std::hypot(p.x, p.y), radius * k, 1e-12) << "point " << i;
        // Integer division gives the ring index, so points 0 to 11 lie at z = 0, points 12 to 23
        // at 0.25, and so on.
        EXPECT_NEAR(p.z, (i / sectionPoints) / 4.0, 1e-12) << "point " << i;
    }
    // The first quad runs from ring 0 to ring 1; s around the section, t along
    // the path. The section circle runs clockwise about the path, so the quad is
    // written turned over (to face away from the path in the host): its corners
    // start on ring 0.
    vd::TexturePolygon const tex = mesh.getTexturePolygon(0);
    // Each column adds 1/12 to s and each ring adds 0.25 to t.
    double const st[4][2] = {{0, 0}, {1.0 / 12, 0}, {1.0 / 12, 0.25}, {0, 0.25}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_NEAR(tex.p[corner].x, st[corner][0], 1e-12) << "corner " << corner;
        EXPECT_NEAR(tex.p[corner].y, st[corner][1], 1e-12) << "corner " << corner;
    }
    // The last quad, number 11, closes the seam: its corner 1 reuses column 0's point yet carries
    // s = 1.
    EXPECT_NEAR(mesh.getTexturePolygon(sectionPoints - 1).p[1].x, 1.0, 1e-12)
        << "the seam quad ends at s = 1";
}

TEST_F(BranchTest, RingsStayPerpendicularAlongAnArc) {
    // A quarter circle of radius R from the origin up z, bending towards +x.
    double const R = 2.0;
    int const n = 9;
    std::vector<std::pair<double, mt::Point>> pts;
    for (int i = 0; i < n; ++i) {
        double const phi = (pi / 2) * i / (n - 1);
        pts.push_back({double(i) / (n - 1), mt::Point(R * (1 - std::cos(phi)), 0, R * std::sin(phi))});
    }
    setPolyline(path, pts, false);
    constantThickness(1.0);
    evaluate(vd::LinkPrimitive);
    // Thickness 1 keeps each ring at the section radius of 0.5, and a zero dot product with the
    // tangent means the ring plane is square to the path.
    ASSERT_EQ(mesh.getPointCount(), unsigned(n * sectionPoints));
    for (int i = 0; i < n; ++i) {
        // Inner points: the tangent of the arc; end points: the direction of their
        // one edge.
        double const phi = (pi / 2) * i / (n - 1);
        mt::Vector tangent(std::sin(phi), 0, std::cos(phi));
        if (i == 0)
            tangent = (pts[1].second - pts[0].second).normalized();
        if (i == n - 1)
            tangent = (pts[n - 1].second - pts[n - 2].second).normalized();
        for (int k = 0; k < sectionPoints; ++k) {
            mt::Vector const offset = mesh.getPoint(i * sectionPoints + k) - pts[i].second;
            EXPECT_NEAR(offset.length(), radius, 1e-12) << "ring " << i;
            EXPECT_NEAR(offset * tangent, 0.0, 1e-12) << "ring " << i << " point " << k;
        }
    }
}

TEST_F(BranchTest, ClosedPathClosesTheBand) {
    path.circle(2.0, 8);
    constantThickness(1.0);
    evaluate(vd::LinkPrimitive);
    // Eight path points give eight bands of 12 quads, one of them closing the loop.
    EXPECT_EQ(mesh.getPolyCount(), unsigned(8 * sectionPoints))
        << "one band of quads per ring, the last back to ring 0";
    // Nine rings of points: the last ring repeats ring 0, as the loop below checks point by point.
    ASSERT_EQ(mesh.getPointCount(), unsigned(9 * sectionPoints));
    for (int k = 0; k < sectionPoints; ++k)
        EXPECT_NEAR(distance(mesh.getPoint(8 * sectionPoints + k), mesh.getPoint(k)), 0.0, 1e-12);
}

TEST_F(BranchTest, CapsCloseTheTubeFacingOutwards) {
    constantThickness(1.0);
    // Both switches on: the start cap comes out as selection C1 at z = 0 and the end cap as C2 at
    // z = 1.
    params.setBool(1130, true);
    params.setBool(1131, true);
    evaluate(vd::LinkPrimitive);
    struct Case {
        char const* name;
        double z, facing;
    } const cases[] = {{"C1", 0.0, -1.0}, {"C2", 1.0, 1.0}};
    for (auto const& c : cases) {
        ASSERT_EQ(mesh.selections.count(c.name), 1u) << c.name;
        std::set<int> const& polys = mesh.selections.at(c.name);
        // A 12-point outline is split into 12 - 2 = 10 triangles.
        EXPECT_EQ(polys.size(), unsigned(sectionPoints - 2)) << c.name;
        double area = 0;
        for (int i : polys) {
            vd::Polygon const p = mesh.getPolygon(i);
            mt::Point const a = mesh.getPoint(p.a), b = mesh.getPoint(p.b), d = mesh.getPoint(p.c);
            EXPECT_NEAR(a.z, c.z, 1e-12) << c.name;
            // The normal as the host takes it, over the points with y and z exchanged; the
            // engine's z is the host's y.
            auto const host = [](mt::Point const& q) { return mt::Point(q.x, q.z, q.y); };
            // The normal is built from two edges of the triangle, so half its length is the
            // triangle's area.
            mt::Vector const normal = (host(b) - host(a)) % (host(d) - host(a));
            EXPECT_GE(normal.y * c.facing, 0.0) << c.name << " faces away from the tube";
            area += normal.length() / 2;
        }
        // The triangles add up to the regular 12-gon.
        EXPECT_NEAR(area, 0.5 * sectionPoints * radius * radius * std::sin(2 * pi / sectionPoints), 1e-12)
            << c.name;
    }
}

TEST_F(BranchTest, PointedEndGetsNoCap) {
    params.setBool(1130, true);
    params.setBool(1131, true);
    evaluate(vd::LinkPrimitive);
    EXPECT_EQ(mesh.selections.count("C1"), 1u);
    // With the default curve, the tip ring shrinks to about nothing, so only the start cap is
    // written.
    EXPECT_EQ(mesh.selections.count("C2"), 0u) << "the default thickness ends at about 6e-17";
}

TEST_F(BranchTest, CutFaceGetsAnEndCap) {
    // Cut at z = 0.45 with curves along the grown length: the end ring is
    // cos(0.45 pi / 2) thick.
    FakeNode wall;
    wall.cuts = true;
    wall.cutZ = 0.45;
    params.setPrune(&wall);
    // With 1121 at 0, the curves are read along the grown length, so the end ring at the cut keeps
    // a thickness and gets a cap.
    params.setInt(1121, 0);
    params.setBool(1131, true);
    evaluate(vd::LinkPrimitive);
    ASSERT_EQ(mesh.selections.count("C2"), 1u);
    for (int i : mesh.selections.at("C2"))
        EXPECT_NEAR(mesh.getPoint(mesh.getPolygon(i).a).z, 0.45, 1e-12);
}

TEST_F(BranchTest, OpenSectionHasNoCaps) {
    std::vector<std::pair<double, mt::Point>> const line = {{0, mt::Point(0, 0, 0)},
                                                            {0.3, mt::Point(1, 0, 0)},
                                                            {0.6, mt::Point(2, 0, 0)},
                                                            {1, mt::Point(3, 0, 0)}};
    setPolyline(section, line, false);
    params.setBool(1130, true);
    params.setBool(1131, true);
    evaluate(vd::LinkPrimitive);
    // Four open points give three quads per band, and five rings give four bands: 12 quads, with
    // no cap selections.
    EXPECT_EQ(mesh.getPolyCount(), 4u * 3u);
    EXPECT_TRUE(mesh.selections.empty());
}

TEST_F(BranchTest, TwoSectionSegmentsGiveTwoPatches) {
    section.init(7, 2);
    for (unsigned int i = 0; i < 7; ++i)
        section.setLinearPoint(i, 0, mt::Point(i, 0, 0));
    section.setSegment(0, 3, false);
    section.setSegment(1, 4, false);
    evaluate(vd::LinkPrimitive);
    // Segments of three and four points give 2 + 3 quads per band over four bands, and 7 points on
    // each of five rings.
    EXPECT_EQ(mesh.getPolyCount(), 4u * (2 + 3));
    EXPECT_EQ(mesh.getPointCount(), 5u * 7);
    // The first patch holds 5 rings of 3 points, so the second begins at point 15, which is
    // section point 3 at x = 3.
    EXPECT_NEAR(mesh.getPoint(5 * 3).x, 3.0, 1e-12) << "the second patch starts at its own first point";
}

TEST_F(BranchTest, MeshNeedsTheRingsAndTheCrossSection) {
    // Asking only for the tip still serves it, yet the mesh stays empty because no rings were
    // made.
    EXPECT_EQ(evaluate(vd::LinkEnd), vd::LinkEnd);
    EXPECT_EQ(mesh.getPointCount(), 0u) << "no rings asked for, nothing to sweep";

    params.setPrimitive(nullptr);
    EXPECT_EQ(evaluate(vd::LinkPrimitive), vd::LinkPrimitive);
    EXPECT_EQ(mesh.getPointCount(), 0u);
    vd::OPolygonStream out(mesh, true);
    // Without a cross-section, getObjMesh refuses to build the mesh.
    EXPECT_FALSE(branch.getObjMesh(params, out, segments));
}

TEST_F(BranchTest, BranchPrunedAtItsStartStaysFinite) {
    // The cut falls on the first ring; curves along the cut length would be read
    // at 0 / 0.
    FakeNode wall;
    wall.cuts = true;
    // The cut lies just above ring 0, so only that ring survives and the grown length is about
    // zero.
    wall.cutZ = 0.00005;
    params.setPrune(&wall);
    params.setBool(1130, true);
    EXPECT_EQ(evaluate(vd::LinkPrimitive | vd::LinkEnd), vd::LinkPrimitive | vd::LinkEnd);
    ASSERT_EQ(linksOf(vd::LinkPrimitive).size(), 1u);
    EXPECT_TRUE(linksOf(vd::LinkEnd).empty()) << "nothing grown, no tip";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(linksOf(vd::LinkPrimitive)[0].frame.at(r, c)));
    for (unsigned int i = 0; i < mesh.getPointCount(); ++i) {
        mt::Point const p = mesh.getPoint(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "point " << i;
    }
}

TEST_F(BranchTest, CapsNeedTheThicknessCurve) {
    // The rings are made while 1104 is still visible; it is hidden only afterwards, so getObjMesh
    // sees rings but no thickness curve.
    links(vd::LinkPrimitive);
    params.hidden = {1104};
    params.setBool(1130, true);
    params.setBool(1131, true);
    {
        vd::OPolygonStream out(mesh, true);
        EXPECT_TRUE(branch.getObjMesh(params, out, segments));
    }
    // The sweep still comes out as four bands of 12 quads, although no cap is written.
    EXPECT_EQ(mesh.getPolyCount(), 4u * sectionPoints) << "the sweep is written";
    EXPECT_TRUE(mesh.selections.empty()) << "without a thickness no end is known to be open";
}

} // namespace
