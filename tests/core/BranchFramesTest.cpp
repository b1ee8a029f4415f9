// The geometry behind a branch's link frames: growth per path segment, rings along the path
// with pruning, node spacing by a density and node turning.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "BranchFrames.h"
#include "mt/Integration.h"
#include "vd/BaseNode.h"
#include "vd/CurveParam.h"
#include "vd/SplineData.h"

namespace {

using vd::branch::NodeTurn;
constexpr double pi = std::numbers::pi;

// Compares only columns 0 to 2 of a frame row, so a 4×4 frame's last column is ignored. The tests
// read rows 0, 1 and 2 as the right, front and up axes.
void expectRow(mt::Matrix const& m, int row, mt::Vector const& expected, char const* why) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(m.at(row, c), expected[c], 1e-12) << why << ": row " << row << " column " << c;
}

// Growth

struct GrowthCase {
    // growth is the whole path's growth, segments the number of path segments and segment the one
    // asked about; the other three fields are the expected SegmentGrowth result.
    double growth;
    unsigned int segments, segment;
    bool grows, partial;
    double grown;
    char const* why;
};

TEST(BranchSegmentGrowth, SegmentsGrowOneAfterTheOther) {
    // Each of n segments takes 1/n of the growth, one after the other. With 2 segments at 0.75,
    // segment 0 covers 0 to 0.5 and is full, and segment 1 covers 0.5 to 1 and is (0.75 - 0.5) /
    // 0.5 = 0.5 grown. At exactly 0.5, segment 1 has not begun.
    GrowthCase const cases[] = {
        {1.0, 1, 0, true, false, 1.0, "fully grown"},
        {0.5, 1, 0, true, true, 0.5, "half grown"},
        {0.75, 2, 0, true, false, 1.0, "first of two segments is full at 0.75"},
        {0.75, 2, 1, true, true, 0.5, "second of two segments is half grown at 0.75"},
        {0.5, 2, 1, false, false, 0.0, "second segment not started at 0.5"},
        {0.0, 1, 0, false, false, 0.0, "no growth skips the segment"},
        {0.999999995, 1, 0, true, false, 1.0, "within 1e-8 of full counts as full and snaps to 1"},
        {5e-9, 1, 0, false, false, 0.0, "below 1e-8 is not grown at all"},
    };
    for (GrowthCase const& c : cases) {
        vd::branch::SegmentGrowth const g = vd::branch::segmentGrowth(c.growth, c.segments, c.segment);
        EXPECT_EQ(g.grows, c.grows) << c.why;
        // partial and grown are compared only for a segment that grows, so a non-growing case's
        // values there are never checked.
        if (!c.grows)
            continue;
        EXPECT_EQ(g.partial, c.partial) << c.why;
        EXPECT_NEAR(g.grown, c.grown, 1e-12) << c.why;
    }
}

TEST(BranchSegmentGrowth, RelativeParameterOfAZeroLengthIsTheStart) {
    // 0.25 of a length of 0.5 is 0.5 of the way along. A zero length must give 0, the start, and
    // not the result of dividing by zero.
    EXPECT_DOUBLE_EQ(vd::branch::relativeParameter(0.25, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(vd::branch::relativeParameter(0.0, 0.0), 0.0);
}

// Rings

/// One segment through the given (t, point) pairs.
vd::SplineData polyline(std::vector<std::pair<double, mt::Point>> const& pts, bool closed) {
    vd::SplineData s;
    // One segment with room for every point. Each point gets its parameter t and position, then
    // segment 0 spans all of them, and finish() runs only after everything is set.
    s.init(static_cast<unsigned int>(pts.size()), 1);
    for (unsigned int i = 0; i < pts.size(); ++i)
        s.setLinearPoint(i, pts[i].first, pts[i].second);
    s.setSegment(0, static_cast<unsigned int>(pts.size()), closed);
    s.finish();
    return s;
}

/// A straight path up the z axis with points at z = t.
vd::SplineData straightPath(std::vector<double> const& ts) {
    // Because each point's z equals its t, a ring's parameter v and its height can be checked
    // against each other.
    std::vector<std::pair<double, mt::Point>> pts;
    for (double t : ts)
        pts.push_back({t, mt::Point(0, 0, t)});
    return polyline(pts, false);
}

/// A prune surface: the plane z = height; hits are looked for only within the ray's length.
class PlaneNode : public vd::BaseNode {
public:
    explicit PlaneNode(double h) : height(h) {}
    std::string getName() const override { return "plane"; }
    // Both matrices are identity frames, so the plane's height is read directly in world
    // coordinates.
    mt::Matrix getWorldToObject() const override { return {}; }
    mt::Matrix getParentToObject() const override { return {}; }
    double intersect(mt::Point const& origin, mt::Vector const& direction, bool) const override {
        // A ray parallel to the plane never reaches it, and -1 reports no hit.
        if (direction.z == 0.0)
            return -1.0;
        // s is the fraction of the ray vector at which z reaches the plane, and the result is the
        // distance along it. For example, origin z 1.25, direction z 0.25 and height 1.35 give s =
        // 0.4 and a distance of 0.1.
        double const s = (height - origin.z) / direction.z;
        return (s >= 0.0 && s <= 1.0) ? s * direction.length() : -1.0;
    }
    double height;
};

// Collects each ring's parameter v in walk order, for comparing with an expected list.
std::vector<double> ringParameters(std::vector<vd::Link> const& rings) {
    std::vector<double> v;
    for (vd::Link const& r : rings)
        v.push_back(r.v);
    return v;
}

TEST(BranchRings, HalfGrownPathEndsOnAPointWithoutInterpolation) {
    vd::SplineData const path = straightPath({0, 0.25, 0.5, 0.75, 1});
    std::vector<vd::Link> rings;
    // Arguments: first point, point count, closed, partial and growth. The growth 0.5 lands
    // exactly on the third point, so the walk stops there with three rings and adds no
    // interpolated ring.
    double const cut = vd::branch::walkRings(path, 0, 5, false, true, 0.5, {}, rings);
    EXPECT_DOUBLE_EQ(cut, 0.5);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(ringParameters(rings), (std::vector<double>{0, 0.25, 0.5}));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(rings[j].index, j);
        EXPECT_EQ(rings[j].count, 5);
        EXPECT_TRUE(rings[j].hasState);
        EXPECT_NEAR(rings[j].frame.getPosition().z, 0.25 * j, 1e-12);
    }
}

TEST(BranchRings, RingBeyondTheCutIsInterpolatedOntoIt) {
    vd::SplineData const path = straightPath({0, 0.3, 0.6, 1});
    std::vector<vd::Link> rings;
    // The cut 0.5 falls between the points at 0.3 and 0.6, so the third ring is pulled back onto
    // the cut.
    vd::branch::walkRings(path, 0, 4, false, true, 0.5, {}, rings);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_DOUBLE_EQ(rings[2].v, 0.5);
    // The pulled-back ring keeps index 2, the point beyond the cut it replaced.
    EXPECT_EQ(rings[2].index, 2);
    // Along a straight path the interpolated frame sits on the path where t = 0.5.
    EXPECT_NEAR(rings[2].frame.getPosition().z, 0.5, 1e-12);
    expectRow(rings[2].frame, 2, mt::Vector(0, 0, 1), "axis along the path");
}

TEST(BranchRings, ClosedPathGrowsAlongItsClosingEdge) {
    std::vector<std::pair<double, mt::Point>> const square = {{0.0, mt::Point(1, 0, 0)},
                                                              {0.25, mt::Point(0, 1, 0)},
                                                              {0.5, mt::Point(-1, 0, 0)},
                                                              {0.75, mt::Point(0, -1, 0)}};
    vd::SplineData const path = polyline(square, true);

    std::vector<vd::Link> full;
    // At full growth the closing edge adds no ring back at the first point.
    vd::branch::walkRings(path, 0, 4, true, false, 1.0, {}, full);
    EXPECT_EQ(ringParameters(full), (std::vector<double>{0, 0.25, 0.5, 0.75}))
        << "one ring per point, no extra";

    std::vector<vd::Link> partial;
    // Growth 0.9 runs past the last point at 0.75 onto the closing edge from (0,-1,0) to (1,0,0),
    // which spans t 0.75 to 1. (0.9 - 0.75) / 0.25 = 0.6 gives x = 0.6 and y = -1 + 0.6 = -0.4.
    vd::branch::walkRings(path, 0, 4, true, true, 0.9, {}, partial);
    ASSERT_EQ(partial.size(), 5u);
    EXPECT_DOUBLE_EQ(partial[4].v, 0.9);
    // 60 % of the way from the last point back to the first.
    mt::Point const p = partial[4].frame.getPosition();
    EXPECT_NEAR(p.x, 0.6, 1e-12);
    EXPECT_NEAR(p.y, -0.4, 1e-12);
}

TEST(BranchRings, RingsStartAtTheSegmentsFirstPoint) {
    // Two segments; the second's rings are numbered among all points of the path.
    vd::SplineData path;
    path.init(5, 2);
    for (unsigned int i = 0; i < 5; ++i)
        path.setLinearPoint(i, i < 2 ? i : (i - 2) * 0.5, mt::Point(i, 0, 0));
    path.setSegment(0, 2, false);
    path.setSegment(1, 3, false);
    std::vector<vd::Link> rings;
    // The walk is given the second segment's first point, 2, and its count, 3.
    vd::branch::walkRings(path, 2, 3, false, false, 1.0, {}, rings);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].index, 2);
    EXPECT_EQ(rings[2].index, 4);
    EXPECT_NEAR(rings[0].frame.getPosition().x, 2.0, 1e-12);
}

TEST(BranchRings, FailedFrameQueryEndsTheWalk) {
    // The segment claims five points but the spline holds three: the frame at the third point
    // needs the fourth for its tangent, so the walk ends after two rings.
    vd::SplineData path = straightPath({0, 0.5, 1});
    path.setSegment(0, 5, false);
    std::vector<vd::Link> rings;
    vd::branch::walkRings(path, 0, 5, false, false, 1.0, {}, rings);
    EXPECT_EQ(rings.size(), 2u);
}

struct PruneCase {
    double planeZ; ///< in world space; the branch's world matrix lifts it by 1
    std::vector<double> rings;
    double cut;
    char const* why;
};

TEST(BranchRings, PruningLowersTheCut) {
    // The world matrix lifts the path to z 1 to 2, so a plane at height h cuts at t = h - 1. For
    // example, 1.35 gives t 0.35, 40 % along the edge from 0.25 to 0.5. 1.25005 lies within 1e-4
    // of the ring at 0.25, so no extra ring is added. 3.0 lies above the whole path, so there is
    // no hit.
    PruneCase const cases[] = {
        {1.35, {0, 0.25, 0.35}, 0.35, "hit 40 % along the second edge"},
        {1.25005, {0, 0.25}, 0.25, "hit within 1e-4 of a ring ends the walk there"},
        {1.00005, {0}, 0.0, "hit right at the start leaves the first ring"},
        {3.0, {0, 0.25, 0.5, 0.75, 1}, 1.0, "no hit"},
    };
    vd::SplineData const path = straightPath({0, 0.25, 0.5, 0.75, 1});
    for (PruneCase const& c : cases) {
        PlaneNode const plane(c.planeZ);
        vd::branch::PruneTest prune;
        // prune holds the address of plane, which lives only for this loop pass, and it is used
        // only by this pass's walk.
        prune.node = &plane;
        prune.world = mt::translate<double>(mt::Vector(0, 0, 1));
        std::vector<vd::Link> rings;
        double const cut = vd::branch::walkRings(path, 0, 5, false, false, 1.0, prune, rings);
        EXPECT_NEAR(cut, c.cut, 1e-9) << c.why;
        std::vector<double> const v = ringParameters(rings);
        ASSERT_EQ(v.size(), c.rings.size()) << c.why;
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(v[i], c.rings[i], 1e-9) << c.why;
    }
}

TEST(BranchRings, ThicknessScalesAlongTheGivenLength) {
    vd::SplineData const path = straightPath({0, 0.25, 0.5});
    std::vector<vd::Link> rings;
    vd::branch::walkRings(path, 0, 3, false, true, 0.5, {}, rings);
    // Thickness 1 at the base falling linearly to 0; the cut length is 0.5, the factor 2.
    vd::CurveParam const taper(0, 1, 1, 0, "id");
    vd::branch::scaleRings(rings, taper, 2.0, 0.5);
    // Each ring's v divided by the length 0.5 gives 0, 0.5 and 1 along the taper. That means
    // thickness 1, 0.5 and 0, doubled by the factor 2.
    double const expected[] = {2.0, 1.0, 0.0};
    for (int j = 0; j < 3; ++j)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(rings[j].frame.at(axis, axis), expected[j], 1e-12) << "ring " << j;
    EXPECT_NEAR(rings[1].frame.getPosition().z, 0.25, 1e-12) << "scaling keeps the ring on the path";
}

// Nodes

/// The density that runs straight from y0 at 0 to y1 at 1.
vd::CurveParam ramp(double y0, double y1) {
    return vd::CurveParam(0, 1, y0, y1, "id");
}

TEST(BranchNodes, ConstantDensitySpacesNodesEvenly) {
    // Constant density places node i at (i + 1) / (count + 1). Only the whole number of nodes is
    // kept: 10.5 gives 10 nodes but spacing 1 / 11.5. With the cut at 0.5, 5/11 ≈ 0.45 stays and
    // 6/11 ≈ 0.55 is dropped.
    struct Case {
        double count;
        double cut;
        std::size_t nodes;
        double spacing;
        char const* why;
    } const cases[] = {
        {10, 1.0, 10, 1 / 11.0, "ten nodes at 1/11 .. 10/11"},
        {10.5, 1.0, 10, 1 / 11.5, "the unrounded count sets the spacing"},
        {10, 0.5, 5, 1 / 11.0, "a cut drops the nodes beyond it and keeps the others in place"},
        {0.5, 1.0, 0, 0, "less than one node"},
        {1, 1.0, 1, 0.5, "one node in the middle"},
    };
    for (auto const& c : cases) {
        vd::CurveParam const flat = ramp(1, 1);
        vd::CurveParamIntegration density(flat);
        // xs starts non-empty, and the size checks show that nodeParameters replaces its contents
        // instead of appending.
        std::vector<double> xs = {42.0};
        vd::branch::nodeParameters(density, c.count, c.cut, xs);
        ASSERT_EQ(xs.size(), c.nodes) << c.why;
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], (i + 1) * c.spacing, 1e-12) << c.why << ", node " << i;
    }
}

TEST(BranchNodes, LinearRampInvertsTheQuadraticIntegral) {
    // Density 1 + 2x: the integral from 0 is F(x) = x + x^2, total 2, so node i stands where
    // F(x) = 2 (i + 1) / (n + 1), at x = (sqrt(1 + 4F) - 1) / 2.
    vd::CurveParam const rising = ramp(1, 3);
    vd::CurveParamIntegration density(rising);
    int const n = 7;
    std::vector<double> xs;
    vd::branch::nodeParameters(density, n, 1.0, xs);
    ASSERT_EQ(xs.size(), std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // For n = 7 and i = 0: F = 0.25, so x = (√2 - 1) / 2 ≈ 0.207.
        double const F = 2.0 * (i + 1) / (n + 1);
        EXPECT_NEAR(xs[i], (std::sqrt(1 + 4 * F) - 1) / 2, 1e-9) << "node " << i;
    }
}

TEST(BranchNodes, ZeroDensityGivesNoNodes) {
    vd::CurveParam const none = ramp(0, 0);
    vd::CurveParamIntegration density(none);
    std::vector<double> xs;
    // A zero total density leaves nothing to share out, so even a count of 10 yields no node.
    vd::branch::nodeParameters(density, 10, 1.0, xs);
    EXPECT_TRUE(xs.empty());
}

// Turning

struct TurnCase {
    // turn holds the screw, tilt and flap angles in that order. right, front and up are the
    // expected frame rows 0, 1 and 2.
    NodeTurn turn;
    mt::Vector right, front, up;
    char const* why;
};

TEST(BranchTurning, SingleMemberTurnsScrewThenTiltThenFlap) {
    // Hand-worked frames for a node whose frame is the identity (the path runs along z).
    TurnCase const cases[] = {
        {{pi / 2, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, "screw turns about the path, clockwise"},
        {{0, -pi / 2, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, "tilt lays the child's axis down onto +y"},
        {{0, 0, pi / 2}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, "flap turns the child about its own axis"},
        {{pi / 2, -pi / 2, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, "screw acts before the tilt"},
    };
    for (TurnCase const& c : cases) {
        std::vector<vd::Link> out;
        // An identity frame at v 0.5, with count 4, index 2 and all three states 1. A whorl of 1
        // yields a single turned child.
        vd::branch::turnNode(vd::Link(mt::Matrix(), 0.5, 4, 2, 1, 1, 1), c.turn, vd::branch::Whorls, 1, out);
        ASSERT_EQ(out.size(), 1u) << c.why;
        expectRow(out[0].frame, 0, c.right, c.why);
        expectRow(out[0].frame, 1, c.front, c.why);
        expectRow(out[0].frame, 2, c.up, c.why);
        EXPECT_EQ(out[0].index, 2) << c.why;
        EXPECT_EQ(out[0].count, 4) << c.why;
    }
}

TEST(BranchTurning, WhorlMembersAreSpacedEvenlyAboutThePath) {
    double const angle = -pi / 3;
    int const k = 3;
    std::vector<vd::Link> out;
    vd::Link node(mt::translate<double>(mt::Vector(1, 2, 3)), 0.5, 4, 2, 0.3, 0.6, 0.9);
    vd::branch::turnNode(node, {0.7, angle, 0.4}, vd::branch::Whorls, k, out);
    ASSERT_EQ(out.size(), std::size_t(k));
    double previous = 0;
    for (int w = 0; w < k; ++w) {
        mt::Vector const up = out[w].frame.getUp();
        // A tilt of -π/3 leaves each member's up axis with z = cos(π/3) = 0.5.
        EXPECT_NEAR(up.z, std::cos(angle), 1e-12) << "every member tilts by the same angle";
        double const around = std::atan2(up.y, up.x);
        if (w > 0) {
            // std::remainder folds the gap minus 2π/3 into -π to π, so a step that wraps past ±π
            // still compares to 0.
            EXPECT_NEAR(std::remainder(around - previous - 2 * pi / k, 2 * pi), 0.0, 1e-12) << "member " << w;
        }
        previous = around;
        EXPECT_EQ(out[w].index, 2);
        EXPECT_EQ(out[w].count, 4);
        // Each member carries the node's first state, 0.3, and its numbering unchanged.
        EXPECT_DOUBLE_EQ(out[w].state6003, 0.3);
        EXPECT_NEAR(out[w].frame.getPosition().z, 3.0, 1e-12) << "turns keep the node's position";
    }
}

TEST(BranchTurning, PairsMirrorTheSecondChild) {
    std::vector<vd::Link> out;
    // Pairs ignore the whorl value 5. The numbering doubles, so node 1 of 3 gives children 2 and 3
    // of 6.
    vd::branch::turnNode(vd::Link(mt::Matrix(), 0.5, 3, 1, 1, 1, 1), {pi / 2, -pi / 2, 0}, vd::branch::Pairs,
                         5, out);
    ASSERT_EQ(out.size(), 2u);
    expectRow(out[0].frame, 2, mt::Vector(1, 0, 0), "first child leans to +x");
    expectRow(out[1].frame, 2, mt::Vector(-1, 0, 0), "its mirror leans to -x");
    expectRow(out[1].frame, 0, mt::Vector(0, -1, 0), "the mirror keeps the right axis");
    EXPECT_EQ(out[0].index, 2);
    EXPECT_EQ(out[1].index, 3);
    EXPECT_EQ(out[0].count, 6);
    EXPECT_EQ(out[1].count, 6);
}

TEST(BranchTurning, NodesLeftUnturned) {
    struct Case {
        int arrangement, whorl;
        char const* why;
    } const cases[] = {
        {vd::branch::Whorls, 0, "a whorl below 1"},
        {vd::branch::Whorls, -2, "a negative whorl"},
        {2, 3, "an arrangement other than whorls and pairs"},
    };
    mt::Matrix const frame = mt::translate<double>(mt::Vector(1, 2, 3));
    for (auto const& c : cases) {
        std::vector<vd::Link> out;
        // Arrangement 2 is treated by this case as neither whorls nor pairs.
        vd::branch::turnNode(vd::Link(frame, 0.5, 3, 1, 1, 1, 1), {1, 1, 1}, c.arrangement, c.whorl, out);
        ASSERT_EQ(out.size(), 1u) << c.why;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(out[0].frame.at(r, col), frame.at(r, col)) << c.why;
        EXPECT_EQ(out[0].index, 1) << c.why;
    }
}

} // namespace

namespace {

TEST(BranchTurning, ChildrenPerNodeCountsWhatTurningAppends) {
    struct Case {
        int arrangement, whorl;
        std::size_t children;
        char const* why;
    } const cases[] = {
        {vd::branch::Pairs, 4, 2, "a pair, whatever the whorl"},
        {vd::branch::Whorls, 5, 5, "a whorl of five"},
        {vd::branch::Whorls, 0, 1, "an empty whorl keeps the node"},
        {7, 5, 1, "another arrangement keeps the node"},
    };
    for (auto const& c : cases) {
        std::vector<vd::Link> out;
        // A default Link and NodeTurn are enough, since only the number of children appended is
        // compared.
        vd::branch::turnNode(vd::Link(), {}, c.arrangement, c.whorl, out);
        EXPECT_EQ(out.size(), c.children) << c.why;
        // childrenPerNode must predict exactly what turnNode appends: 2 for pairs, the whorl for a
        // positive whorl, and 1 otherwise.
        EXPECT_EQ(vd::branch::childrenPerNode(c.arrangement, c.whorl), c.children) << c.why;
    }
}

} // namespace
