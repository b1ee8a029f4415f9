#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ClassicHorn.h"
#include "ClassicLeaf.h"
#include "ClassicSceneSupport.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"

using classictest::constant;
using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr unsigned kSection = 12;

/// A straight blade: steps 8, moveZ 1, zFactor 1, width 1, photo tropism off; the blade tropisms
/// keep the defaults of `init` (0).
void writeLeaf(vd::ParameterSet& p, double size) {
    p.setFloat(20102, size);
    p.setFloat(20105, 0.0);
    p.setFloat(20400, 8);
    p.setFloat(20401, 1);
    p.setFloat(20402, 1);
    for (long id = 20405; id <= 20414; ++id)
        p.setCurve(id, constant(id == 20405 || id == 20411 || id == 20414 ? 1 : 0));
}

/// A leaf scene with a circle outline, a tip marker and a plain marker.
struct LeafScene {
    classictest::Scene scene;
    explicit LeafScene(double size, Matrix const& placement = Matrix())
        : scene(new vd::ClassicLeaf(), placement) {
        writeLeaf(scene.params(), size);
        scene.addSection(classictest::circle(0.1, kSection));
        scene.addMarker("tip");
        scene.addMarker("plain");
    }
    /// The frame of the marker placed as the i-th of all markers.
    classictest::PlacedFrame marker(vd::MeshData const& mesh, std::size_t i) const {
        return classictest::placedFrame(mesh, scene.placements.size(), i);
    }
};

} // namespace

TEST(ClassicLeaf, Description) {
    vd::ClassicLeaf leaf;
    vd::ParameterSetData p;
    ASSERT_TRUE(leaf.init(p, 1.0));
    for (long id : {20510L, 20511L}) {
        vd::CurveParam const* c = p.getCurve(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->getMin(), 0.0);
        EXPECT_EQ(c->getMax(), 1.0);
        EXPECT_EQ(c->evaluate(0.0), 0.0);
        EXPECT_EQ(c->evaluate(1.0), 0.0);
    }
    EXPECT_TRUE(p.getBool(20404)); // the horn's defaults come first
    EXPECT_NE(p.getCurve(20415), nullptr);
    EXPECT_EQ(leaf.type(), "ClassicLeaf");
    EXPECT_TRUE(leaf.makesMesh(p));
    std::vector<vd::LinkTypeFlag> flags;
    EXPECT_TRUE(leaf.getLinkBehaviour(p, flags, 4));
    EXPECT_EQ(flags,
              (std::vector<vd::LinkTypeFlag>{vd::LinkPrimitive, vd::LinkEnd, vd::LinkOther, vd::LinkOther}));
}

TEST(ClassicLeaf, StraightBladeEndsAtItsSize) {
    // The spine is 1 long whatever 20401 says; the size scales the positions. The tip is always
    // closed: the last ring collapses onto the tip frame.
    struct Case {
        const char* why;
        double size, moveScale;
    };
    Case const cases[] = {
        {"size 1", 1, 1},
        {"size 2.5", 2.5, 1},
        {"20401 is not read", 2.5, 40},
    };
    for (Case const& tc : cases) {
        LeafScene s(tc.size);
        s.scene.params().setFloat(20401, tc.moveScale);
        s.scene.params().setBool(20403, false); // not read: the blade's tip is closed anyway
        vd::MeshData mesh = s.scene.evaluate();
        ASSERT_EQ(s.scene.placements.size(), 2u) << tc.why;
        classictest::expectNear(s.marker(mesh, 0).origin, Point(0, 0, tc.size));
        ASSERT_EQ(mesh.points.size(), 9 * kSection + 8) << tc.why;
        for (unsigned j = 0; j < kSection; ++j)
            classictest::expectNear(mesh.points[8 * kSection + j], Point(0, 0, tc.size));
    }
}

TEST(ClassicLeaf, GravitropismBendsEveryStepByItsLength) {
    // The leaf lies along world +x (its z axis turned onto x). With 20511 constant 1 each step's
    // heading gains (0, 0, -5 * step length) before it is normalised, and the step that follows
    // goes along the new heading: frame i = frame i-1 + d h(i-1), h(i) = unit(h(i-1) - 5 d z), with
    // d = 1 / 8 and h(0) = +x. The blade is then scaled by its size.
    double const size = 2.0, d = 1.0 / 8.0;
    Matrix const lying = mt::yrotate<double>(kPi / 2);
    LeafScene s(size, lying);
    s.scene.params().setCurve(20511, constant(1));
    vd::MeshData mesh = s.scene.evaluate();

    Vector h(1, 0, 0);
    Point p;
    for (int i = 1; i <= 8; ++i) {
        p = p + h * d;
        h = Vector(h.x, h.y, h.z - 5 * d).normalized();
    }
    Point const tip(p.x * size, p.y * size, p.z * size);
    ASSERT_EQ(s.scene.placements.size(), 2u);
    classictest::expectNear(s.marker(mesh, 0).origin, tip);
    classictest::expectNear(mesh.points[8 * kSection], tip);
    EXPECT_LT(tip.z, -0.5); // it really bent
}

TEST(ClassicLeaf, PhotoTropismIsAppliedWithoutTheParentConjugation) {
    // Placed under a turn Q about z, with axis 0 and strength 1 the photo turn T takes the x axis
    // onto +z. The leaf's plain frame is T itself, so the marker's x axis in the world is
    // (1, 0, 0) T Q = +z. The horn expresses the same turn relative to its parent: its marker's x
    // axis is (1, 0, 0) Q T = (0, sin 0.5, cos 0.5).
    Matrix const q = mt::zrotate<double>(0.5);
    LeafScene leaf(1.0, q);
    leaf.scene.params().setFloat(20105, 1.0);
    vd::MeshData mesh = leaf.scene.evaluate();
    classictest::expectNear(leaf.marker(mesh, 1).x, Vector(0, 0, 1));

    classictest::Scene horn(new vd::ClassicHorn(), q);
    writeLeaf(horn.params(), 1.0);
    horn.params().setFloat(20105, 1.0);
    horn.params().setFloat(20400, 4);
    horn.addMarker("section"); // child 0 is the cross-section slot; the marker there is never placed
    horn.addMarker("rib");
    horn.addMarker("tip");
    horn.addMarker("plain");
    vd::MeshData hornMesh = horn.evaluate();
    ASSERT_EQ(horn.placements.back().marker, "plain");
    classictest::expectNear(
        classictest::placedFrame(hornMesh, horn.placements.size(), horn.placements.size() - 1).x,
        Vector(0, std::sin(0.5), std::cos(0.5)));
}

TEST(ClassicLeaf, MissingCurveAnswersZeroAndWritesNothing) {
    // 20412 and 20413 are not used, but must be there; the blade tropisms are read after the
    // spine is grown and still stop the leaf.
    for (long id : {20405L, 20406L, 20411L, 20412L, 20413L, 20414L, 20510L, 20511L, 20107L}) {
        LeafScene s(1.0);
        s.scene.params().curves.erase(id);
        vd::MeshData mesh = s.scene.evaluate();
        EXPECT_TRUE(mesh.points.empty()) << id;
        EXPECT_TRUE(s.scene.placements.empty()) << id;
    }
}

TEST(ClassicLeaf, TipHandsOnTheStateAndNoRibsAreMade) {
    vd::ClassicLeaf leaf;
    vd::ParameterSetData p;
    leaf.init(p, 1.0);
    writeLeaf(p, 1.0);
    p.setState(Matrix(), Matrix(), -1, 0.3, 0.6, 0.9, 2, 5);
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> segments;
    int served = 0;
    {
        vd::OPolygonStream out(mesh, true);
        served = leaf.evaluate(p, out, vd::LinkDistributed | vd::LinkEnd | vd::LinkOther, segments, 1.0);
    }
    EXPECT_EQ(served, vd::LinkEnd | vd::LinkOther);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].type, vd::LinkEnd);
    ASSERT_EQ(segments[0].links.size(), 1u);
    vd::Link const& tip = segments[0].links[0];
    EXPECT_EQ(tip.v, 1.0);
    EXPECT_EQ(tip.count, 1);
    EXPECT_EQ(tip.index, 0);
    EXPECT_EQ(tip.state6000, 0.3);
    EXPECT_EQ(tip.state6003, 0.6);
    EXPECT_EQ(tip.state6004, 0.9);
    EXPECT_EQ(segments[1].type, vd::LinkOther);
    EXPECT_FALSE(segments[1].links[0].hasState);
}

TEST(ClassicLeaf, StepsBelowOneGrowOneStep) {
    for (double steps : {0.0, -1.0}) {
        LeafScene s(2.0);
        s.scene.params().setFloat(20400, steps);
        vd::MeshData mesh = s.scene.evaluate();
        EXPECT_TRUE(classictest::allFinite(mesh)) << steps;
        ASSERT_EQ(s.scene.placements.size(), 2u) << steps;
        classictest::expectNear(s.marker(mesh, 0).origin, Point(0, 0, 2));
    }
}
