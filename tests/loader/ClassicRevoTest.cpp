/*
 * Tests ClassicRevo by building a scene with the revo node, a 16-point unit-circle cross-section
 * child and one marker child, then checking the evaluated mesh. The expected mesh holds one ring
 * of kSection points for each profile point, lying on a circle whose radius is the point's x, at
 * height z. The ring points are followed by the marker's four-point square, which shows the frame
 * the marker was placed on. Further cases cover the parameter description, re-evaluation after the
 * profile changes, a scaled cross-section placement, short or missing inputs, and the link
 * answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClassicRevo.h"
#include "ClassicSceneSupport.h"
#include "mt/Matrix.h"
#include "vd/MeshData.h"

using mt::Matrix;
using mt::Point;

namespace {

// Points per ring. It must match the point count passed to classictest::circle, because
// expectRings indexes ring k at k * kSection.
constexpr unsigned kSection = 16;

struct RevoScene {
    // Declared before scene so that it already exists when scene(revo) runs. The Scene takes
    // ownership of it, so the test keeps only this raw pointer for editing the profile.
    vd::ClassicRevo* revo = new vd::ClassicRevo();
    classictest::Scene scene;
    explicit RevoScene(std::vector<Point> profile, bool withSection = true,
                       Matrix const& sectionPlacement = Matrix())
        : scene(revo) {
        revo->profile = std::move(profile);
        // Without a cross-section the first child is still the cross-section slot, with no spline.
        scene.addSection(withSection ? classictest::circle(1.0, kSection) : nullptr, sectionPlacement);
        // The marker is added after the cross-section, so its square is the last four mesh points.
        // That is why expectRings adds 4 and placedFrame reads one marker from the end.
        scene.addMarker("plain");
    }
};

/// Every ring of a unit-circle revo lies on x^2 + y^2 = r^2 at its height.
void expectRings(vd::MeshData const& mesh, std::vector<std::pair<double, double>> const& radiusAndHeight,
                 double scale = 1.0) {
    // For example, three profile points give 3 * 16 + 4 = 52 points.
    ASSERT_EQ(mesh.points.size(), radiusAndHeight.size() * kSection + 4);
    for (std::size_t k = 0; k < radiusAndHeight.size(); ++k) {
        auto const [r, z] = radiusAndHeight[k];
        for (unsigned j = 0; j < kSection; ++j) {
            Point const& p = mesh.points[k * kSection + j];
            // Squared radii are compared, so a point's angle on the ring and its signs do not
            // matter. With scale 2, radius 0.5 expects 0.25 * 4 = 1.
            EXPECT_NEAR(p.x * p.x + p.y * p.y, r * r * scale * scale, 1e-12) << "ring " << k;
            EXPECT_NEAR(p.z, z, 1e-12) << "ring " << k;
        }
    }
}

} // namespace

TEST(ClassicRevo, Description) {
    vd::ClassicRevo revo;
    vd::ParameterSetData p;
    // init writes the given size 3.0 to float 20102 and creates the profile curve 20107.
    ASSERT_TRUE(revo.init(p, 3.0));
    EXPECT_EQ(p.getFloat(20102), 3.0);
    EXPECT_NE(p.getCurve(20107), nullptr);
    EXPECT_EQ(revo.type(), "ClassicRevo");
    EXPECT_TRUE(revo.makesMesh(p));
    std::vector<vd::LinkTypeFlag> flags;
    // For three children, the first (the cross-section slot) is LinkPrimitive and every later
    // child is LinkOther.
    EXPECT_TRUE(revo.getLinkBehaviour(p, flags, 3));
    EXPECT_EQ(flags, (std::vector<vd::LinkTypeFlag>{vd::LinkPrimitive, vd::LinkOther, vd::LinkOther}));
}

TEST(ClassicRevo, RingsFollowTheProfile) {
    struct Case {
        const char* why;
        std::vector<Point> profile;
        std::vector<std::pair<double, double>> rings; // radius, height
    };
    Case const cases[] = {
        {"three points: radii 0.5, 0.25, 0.5 at 0, 1, 2",
         {Point(0.5, 0, 0), Point(0.25, 0, 1), Point(0.5, 0, 2)},
         {{0.5, 0}, {0.25, 1}, {0.5, 2}}},
        {"two points: a cone, the top open", {Point(1, 0, 0), Point(0, 0, 3)}, {{1, 0}, {0, 3}}},
        {"y is not used; heights need not rise evenly",
         {Point(0.2, 7, -1), Point(0.6, -7, 0.5), Point(0.4, 3, 4), Point(0.8, 0, 4.5)},
         {{0.2, -1}, {0.6, 0.5}, {0.4, 4}, {0.8, 4.5}}},
        {"equal radii: a cylinder, its radius curve without extent",
         {Point(0.5, 0, 0), Point(0.5, 0, 2)},
         {{0.5, 0}, {0.5, 2}}},
        {"a radius above 1 is drawn as 1; the smallest as itself",
         {Point(3, 0, 0), Point(0.5, 0, 1)},
         {{1, 0}, {0.5, 1}}},
    };
    // In the last case, radius 3 is expected as a ring of radius 1, while 0.5 stays 0.5.
    for (Case const& tc : cases) {
        SCOPED_TRACE(tc.why);
        RevoScene s(tc.profile);
        vd::MeshData mesh = s.scene.evaluate();
        expectRings(mesh, tc.rings);
        ASSERT_EQ(s.scene.placements.size(), 1u);
        // Whatever the profile, the single marker is expected at the world origin with its x axis
        // unchanged.
        classictest::PlacedFrame plain = classictest::placedFrame(mesh, 1, 0);
        classictest::expectNear(plain.origin, Point(0, 0, 0));
        classictest::expectNear(plain.x, mt::Vector(1, 0, 0));
    }
}

TEST(ClassicRevo, FollowsAProfileChangedBetweenEvaluations) {
    // The radius curve is kept from one evaluation to the next: a changed profile, even one that
    // differs only in the sign of a zero radius, must not be drawn with the old curve.
    RevoScene s({Point(0.5, 0, 0), Point(0.25, 0, 1), Point(0.5, 0, 2)});
    expectRings(s.scene.evaluate(), {{0.5, 0}, {0.25, 1}, {0.5, 2}});
    expectRings(s.scene.evaluate(), {{0.5, 0}, {0.25, 1}, {0.5, 2}});
    s.revo->profile = {Point(0.25, 0, 0), Point(0.75, 0, 3)};
    expectRings(s.scene.evaluate(), {{0.25, 0}, {0.75, 3}});
    s.revo->profile = {Point(0.25, 0, 0), Point(0.75, 0, 3), Point(0.5, 0, 4)};
    expectRings(s.scene.evaluate(), {{0.25, 0}, {0.75, 3}, {0.5, 4}});
    s.revo->profile[1].x = 0.0;
    vd::MeshData const zero = s.scene.evaluate();
    expectRings(zero, {{0.25, 0}, {0, 3}, {0.5, 4}});
    // -0.0 == 0.0, so the value checks alone would pass with the old curve. Comparing sign bits
    // against a freshly built scene catches a curve kept from the previous evaluation.
    s.revo->profile[1].x = -0.0;
    vd::MeshData const negativeZero = s.scene.evaluate();
    RevoScene fresh({Point(0.25, 0, 0), Point(-0.0, 0, 3), Point(0.5, 0, 4)});
    vd::MeshData const expected = fresh.scene.evaluate();
    ASSERT_EQ(negativeZero.points.size(), expected.points.size());
    for (std::size_t i = 0; i < expected.points.size(); ++i) {
        EXPECT_EQ(std::signbit(negativeZero.points[i].x), std::signbit(expected.points[i].x)) << i;
        EXPECT_EQ(negativeZero.points[i].x, expected.points[i].x) << i;
        EXPECT_EQ(negativeZero.points[i].y, expected.points[i].y) << i;
        EXPECT_EQ(negativeZero.points[i].z, expected.points[i].z) << i;
    }
}

TEST(ClassicRevo, CrossSectionIsTakenThroughItsPlacement) {
    // The cross-section node placed at twice its size: every ring twice as wide.
    RevoScene s({Point(0.5, 0, 0), Point(0.25, 0, 1)}, true, mt::scale<double>(2.0));
    // The placement's scale 2 doubles every ring radius, while heights stay the profile's z
    // values.
    expectRings(s.scene.evaluate(), {{0.5, 0}, {0.25, 1}}, 2.0);
}

TEST(ClassicRevo, ProfileOfFewerThanTwoPointsMakesNoSurface) {
    // No ring pair to sweep, and no i / (n - 1) to divide: no surface, still the plain link.
    for (std::vector<Point> profile : {std::vector<Point>{}, std::vector<Point>{Point(0.5, 0, 1)}}) {
        RevoScene s(profile);
        vd::MeshData mesh = s.scene.evaluate();
        // Four points means only the marker's square was written.
        EXPECT_EQ(mesh.points.size(), 4u) << profile.size();
        EXPECT_TRUE(classictest::allFinite(mesh));
        EXPECT_EQ(s.scene.placements.size(), 1u);
    }
}

TEST(ClassicRevo, WithoutCrossSectionOnlyThePlainLink) {
    RevoScene s({Point(0.5, 0, 0), Point(0.25, 0, 1)}, false);
    vd::MeshData mesh = s.scene.evaluate();
    EXPECT_EQ(mesh.points.size(), 4u);
    EXPECT_EQ(s.scene.placements.size(), 1u);
}

TEST(ClassicRevo, WithoutProfileCurveNothing) {
    RevoScene s({Point(0.5, 0, 0), Point(0.25, 0, 1)});
    // With curve 20107 removed, nothing is drawn and the marker is not placed either.
    s.scene.params().curves.erase(20107);
    vd::MeshData mesh = s.scene.evaluate();
    EXPECT_TRUE(mesh.points.empty());
    EXPECT_TRUE(s.scene.placements.empty());
}

TEST(ClassicRevo, AnswersOnlyThePlainLink) {
    vd::ClassicRevo revo;
    revo.profile = {Point(0.5, 0, 0), Point(0.25, 0, 1)};
    vd::ParameterSetData p;
    revo.init(p, 1.0);
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, true);
    std::vector<vd::LinkSegment> segments;
    // A mask without LinkOther returns 0 and adds no segment. With LinkOther it returns that flag
    // and one stateless identity link.
    EXPECT_EQ(revo.evaluate(p, out, vd::LinkDistributed | vd::LinkEnd, segments, 1.0), 0);
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(revo.evaluate(p, out, vd::LinkOther | vd::LinkEnd, segments, 1.0), vd::LinkOther);
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments[0].links.size(), 1u);
    EXPECT_FALSE(segments[0].links[0].hasState);
    classictest::expectMatrixEqual(segments[0].links[0].frame, Matrix());
}
