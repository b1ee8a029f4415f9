#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ClassicHorn.h"
#include "ClassicSceneSupport.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"

using classictest::constant;
using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The horn's loader parameters: a straight spine along z (moveZ 1), thickness 1, ribs of scale 1
/// on every frame, no turn, twist or spin.
struct HornSetup {
    double steps = 4, length = 1, zFactor = 1, size = 1;
    bool closeTip = false, wholeLength = true;
    std::map<long, vd::CurveParam> curves = {
        {20405, constant(1)},
        {20406, constant(0)},
        {20407, constant(0)},
        {20408, constant(0)},
        {20409, constant(0)},
        {20410, constant(0)},
        {20411, constant(1)},
        {20412, constant(0)},
        {20413, constant(0)},
        {20414, constant(1)},
        {20415, vd::CurveParam(1, 200, 1, 1, "id")},
    };

    void writeTo(vd::ParameterSet& p) const {
        p.setFloat(20102, size);
        p.setFloat(20105, 0.0); // photo tropism off unless a test turns it on
        p.setFloat(20400, steps);
        p.setFloat(20401, length);
        p.setFloat(20402, zFactor);
        p.setBool(20403, closeTip);
        p.setBool(20404, wholeLength);
        for (auto const& [id, c] : curves)
            p.setCurve(id, c);
    }
};

/// A horn scene: circle cross-section of radius 1 (16 points), a rib marker, a tip marker and a
/// plain marker.
struct HornScene {
    vd::ClassicHorn* horn = new vd::ClassicHorn();
    classictest::Scene scene;

    explicit HornScene(HornSetup const& setup, Matrix const& placement = Matrix()) : scene(horn, placement) {
        setup.writeTo(scene.params());
        scene.addSection(classictest::circle(1.0, 16));
        scene.addMarker("rib");
        scene.addMarker("tip");
        scene.addMarker("plain");
    }

    /// The frames the markers named `name` were placed on, from the evaluated mesh.
    std::vector<classictest::PlacedFrame> placed(vd::MeshData const& mesh, std::string const& name) const {
        std::vector<classictest::PlacedFrame> r;
        std::size_t const n = scene.placements.size();
        for (std::size_t i = 0; i < n; ++i)
            if (scene.placements[i].marker == name)
                r.push_back(classictest::placedFrame(mesh, n, i));
        return r;
    }
};

/// Evaluates the horn on its own with the given state values.
struct Direct {
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> segments;
    int served = 0;
};
Direct evaluateDirect(vd::ClassicHorn& horn, vd::ParameterSetData& p, int mask) {
    Direct d;
    vd::OPolygonStream out(d.mesh, true);
    d.served = horn.evaluate(p, out, mask, d.segments, 1.0);
    out.flush();
    return d;
}

} // namespace

TEST(ClassicHorn, Description) {
    vd::ClassicHorn horn;
    vd::ParameterSetData p;
    ASSERT_TRUE(horn.init(p, 2.5));
    EXPECT_TRUE(p.getBool(20404));
    vd::CurveParam const* spacing = p.getCurve(20415);
    ASSERT_NE(spacing, nullptr);
    EXPECT_EQ(spacing->getMin(), 1.0);
    EXPECT_EQ(spacing->getMax(), 200.0);
    EXPECT_EQ(spacing->evaluate(0.0), 1.0);
    EXPECT_EQ(spacing->evaluate(1.0), 1.0);
    // The shared ids come first; the loader writes the horn's others.
    EXPECT_EQ(p.getFloat(20102), 2.5);
    ASSERT_NE(p.getCurve(20107), nullptr);
    for (long id : {20400L, 20401L, 20402L}) {
        bool found = true;
        p.getFloat(id, &found);
        EXPECT_FALSE(found) << id;
    }
    EXPECT_EQ(p.getCurve(20405), nullptr);

    EXPECT_EQ(horn.type(), "ClassicHorn");
    EXPECT_TRUE(horn.makesMesh(p));
    std::vector<vd::LinkTypeFlag> flags;
    EXPECT_TRUE(horn.getLinkBehaviour(p, flags, 5));
    EXPECT_EQ(flags, (std::vector<vd::LinkTypeFlag>{vd::LinkPrimitive, vd::LinkDistributed, vd::LinkEnd,
                                                    vd::LinkOther, vd::LinkOther}));
    flags.clear();
    EXPECT_TRUE(horn.getLinkBehaviour(p, flags, 0));
    EXPECT_TRUE(flags.empty());
}

TEST(ClassicHorn, MissingCurveAnswersZeroAndWritesNothing) {
    for (long id = 20405; id <= 20415; ++id) {
        HornSetup setup;
        setup.curves.erase(id);
        HornScene s(setup);
        s.scene.params().curves.erase(id); // also the default 20415 of init
        vd::MeshData mesh = s.scene.evaluate();
        EXPECT_TRUE(mesh.points.empty()) << id;
        EXPECT_TRUE(s.scene.placements.empty()) << id;
    }
    // The profile curve of the shared block as well.
    HornScene s{HornSetup()};
    s.scene.params().curves.erase(20107);
    EXPECT_TRUE(s.scene.evaluate().points.empty());
    EXPECT_TRUE(s.scene.placements.empty());
}

TEST(ClassicHorn, StraightHornEndsAtLengthTimesZFactorTimesSize) {
    struct Case {
        const char* why;
        bool wholeLength;
        double steps, length, zFactor, size, end;
    };
    Case const cases[] = {
        {"20401 is the whole length", true, 5, 2, 1.5, 3, 2 * 1.5 * 3},
        {"20401 per step: times the steps", false, 5, 2, 1.5, 3, 2 * 5 * 1.5 * 3},
        {"size 1, zFactor 1: the length itself", true, 5, 2, 1, 1, 2},
        {"per step, size 1", false, 5, 2, 1, 1, 10},
    };
    for (Case const& tc : cases) {
        HornSetup setup;
        setup.wholeLength = tc.wholeLength;
        setup.steps = tc.steps;
        setup.length = tc.length;
        setup.zFactor = tc.zFactor;
        setup.size = tc.size;
        setup.closeTip = true;
        HornScene s(setup);
        vd::MeshData mesh = s.scene.evaluate();
        auto tip = s.placed(mesh, "tip");
        ASSERT_EQ(tip.size(), 1u) << tc.why;
        classictest::expectNear(tip[0].origin, Point(0, 0, tc.end));
        // Six rings of the 16-point circle (seam closed); the first at the base with radius 1, the
        // last collapsed onto the tip.
        std::size_t const surface = 6 * 16;
        ASSERT_EQ(mesh.points.size(), surface + 4 * s.scene.placements.size()) << tc.why;
        for (std::size_t j = 0; j < 16; ++j) {
            Point const& base = mesh.points[j];
            EXPECT_NEAR(base.x * base.x + base.y * base.y, 1.0, 1e-12) << tc.why;
            EXPECT_NEAR(base.z, 0.0, 1e-12) << tc.why;
            classictest::expectNear(mesh.points[5 * 16 + j], Point(0, 0, tc.end));
        }
    }
}

TEST(ClassicHorn, RibsFollowTheSpacing) {
    // Nine frames at z = 0, 1, ..., 8; ribs are considered on frames 0 to 7, frame 0 never gets a
    // link. A rib is made when the spacing is at most the frames skipped since the last one + 1.
    struct Case {
        const char* why;
        double spacing;
        std::vector<int> frames;
    };
    Case const cases[] = {
        {"spacing 1: every frame but the first and the last", 1, {1, 2, 3, 4, 5, 6, 7}},
        {"spacing 2: frame 0 is skipped first, then every second", 2, {1, 3, 5, 7}},
        {"spacing 3: two skipped, then a rib", 3, {2, 5}},
        {"spacing 9: never reached", 9, {}},
    };
    for (Case const& tc : cases) {
        HornSetup setup;
        setup.steps = 8;
        setup.length = 8;
        setup.curves[20415] = vd::CurveParam(1, 200, tc.spacing, tc.spacing, "id");
        HornScene s(setup);
        vd::MeshData mesh = s.scene.evaluate();
        auto ribs = s.placed(mesh, "rib");
        ASSERT_EQ(ribs.size(), tc.frames.size()) << tc.why;
        std::size_t k = 0;
        for (classictest::Placement const& p : s.scene.placements) {
            if (p.marker != "rib")
                continue;
            int const frame = tc.frames[k];
            classictest::expectNear(ribs[k].origin, Point(0, 0, frame));
            EXPECT_EQ(p.index, frame - 1) << tc.why;
            EXPECT_EQ(p.count, 7) << tc.why; // spine size - 2
            ++k;
        }
    }
}

TEST(ClassicHorn, RibFramesAreTurnedSpunAndScaled) {
    // A rib is scale(s) * zrotate(-spin) * xrotate(-pi/2) * frame: by hand, its x axis is
    // s (cos a, 0, sin a) and its y axis s (sin a, 0, -cos a) on an upright frame.
    double const a = 0.6, scale = 0.5;
    HornSetup setup;
    setup.curves[20413] = constant(a);
    setup.curves[20414] = constant(scale);
    HornScene s(setup);
    vd::MeshData mesh = s.scene.evaluate();
    auto ribs = s.placed(mesh, "rib");
    ASSERT_EQ(ribs.size(), 3u);
    for (auto const& r : ribs) {
        classictest::expectNear(r.x, Vector(scale * std::cos(a), 0, scale * std::sin(a)));
        classictest::expectNear(r.y, Vector(scale * std::sin(a), 0, -scale * std::cos(a)));
    }
}

TEST(ClassicHorn, TwistTurnsSurfaceAndRibsButNotTheTip) {
    // Twist b: the ring frames and the ribs turn by -b about their z axis; the tip keeps the
    // untwisted frame. The circle starts at (0, 1, 0), which the twist takes to (sin b, cos b, 0).
    double const b = 0.4;
    HornSetup setup;
    setup.curves[20412] = constant(b);
    HornScene s(setup);
    vd::MeshData mesh = s.scene.evaluate();
    classictest::expectNear(mesh.points[0], Point(std::sin(b), std::cos(b), 0));
    auto ribs = s.placed(mesh, "rib");
    ASSERT_FALSE(ribs.empty());
    classictest::expectNear(ribs[0].x, Vector(std::cos(b), -std::sin(b), 0));
    auto tip = s.placed(mesh, "tip");
    ASSERT_EQ(tip.size(), 1u);
    classictest::expectNear(tip[0].x, Vector(1, 0, 0));
    classictest::expectNear(tip[0].origin, Point(0, 0, 1));
}

TEST(ClassicHorn, ShapeSplineLaysTheSpine) {
    // Keys (0, 0, 0) and (0, 0, 1), steps 4: frames at t = 0, 0.25, 0.5, 0.75 (never at 1), moved
    // by the size; ribs on frames 1 and 2, the tip on the frame at 0.75. With tension 1 the end
    // tangents are the chord, so the segment is the straight line z = t.
    for (double size : {1.0, 2.0}) {
        HornSetup setup;
        setup.size = size;
        HornScene s(setup);
        s.horn->shape.setTension(1.0);
        s.horn->shape.setKey(0, Point(0, 0, 0));
        s.horn->shape.setKey(1, Point(0, 0, 1));
        vd::MeshData mesh = s.scene.evaluate();
        EXPECT_EQ(mesh.points.size(), 4 * 16 + 4 * s.scene.placements.size());
        auto ribs = s.placed(mesh, "rib");
        ASSERT_EQ(ribs.size(), 2u);
        classictest::expectNear(ribs[0].origin, Point(0, 0, 0.25 * size));
        classictest::expectNear(ribs[1].origin, Point(0, 0, 0.5 * size));
        auto tip = s.placed(mesh, "tip");
        ASSERT_EQ(tip.size(), 1u);
        classictest::expectNear(tip[0].origin, Point(0, 0, 0.75 * size));
    }
    // Frames are moved, not turned along the path.
    HornSetup setup;
    HornScene s(setup);
    s.horn->shape.setKey(0, Point(0, 0, 0));
    s.horn->shape.setKey(1, Point(2, 0, 2));
    vd::MeshData mesh = s.scene.evaluate();
    auto tip = s.placed(mesh, "tip");
    ASSERT_EQ(tip.size(), 1u);
    classictest::expectNear(tip[0].x, Vector(1, 0, 0));
    classictest::expectNear(tip[0].origin, s.horn->shape.evaluate(0.75));
}

TEST(ClassicHorn, ShapeWithoutFramesMakesNoSurfaceRibOrTip) {
    // Steps below 1 lay no frame on a shape: nothing to sweep and nothing to hang ribs or a tip
    // on, and nothing read beyond the spine. The plain frame is still answered.
    for (double steps : {0.0, -2.0, kNaN}) {
        HornSetup setup;
        setup.steps = steps;
        HornScene s(setup);
        s.horn->shape.setKey(0, Point(0, 0, 0));
        s.horn->shape.setKey(1, Point(0, 0, 1));
        vd::MeshData mesh = s.scene.evaluate();
        ASSERT_EQ(s.scene.placements.size(), 1u) << steps;
        EXPECT_EQ(s.scene.placements[0].marker, "plain");
        EXPECT_EQ(mesh.points.size(), 4u) << steps;
    }
}

TEST(ClassicHorn, GrownStepsBelowOneCountAsOne) {
    // Zero steps grow one whole step instead of dividing by zero: two frames, a finite tube.
    for (double steps : {0.0, 0.5, kNaN}) {
        HornSetup setup;
        setup.steps = steps;
        setup.length = 2;
        setup.size = 1.5;
        HornScene s(setup);
        vd::MeshData mesh = s.scene.evaluate();
        EXPECT_TRUE(classictest::allFinite(mesh)) << steps;
        auto tip = s.placed(mesh, "tip");
        ASSERT_EQ(tip.size(), 1u) << steps;
        classictest::expectNear(tip[0].origin, Point(0, 0, 3));
        EXPECT_TRUE(s.placed(mesh, "rib").empty()) << steps; // two frames: no inner frame
    }
}

TEST(ClassicHorn, SizeZeroPutsTheSpineAtTheOrigin) {
    // Size scales the positions of the frames; size 0 puts them all at the origin, with no
    // infinity or NaN from the 1 / size of the change of scale.
    HornSetup setup;
    setup.size = 0;
    HornScene s(setup);
    vd::MeshData mesh = s.scene.evaluate();
    EXPECT_TRUE(classictest::allFinite(mesh));
    auto tip = s.placed(mesh, "tip");
    ASSERT_EQ(tip.size(), 1u);
    classictest::expectNear(tip[0].origin, Point(0, 0, 0));
}

TEST(ClassicHorn, PhotoTropismTurnsTheWholeSpine) {
    // At the top of a scene the horn's orientation inverse(1004) * 1005 is the identity. Axis 0
    // with strength 1 turns the x axis fully onto +z: a quarter turn about y that takes z to -x.
    // The horn, 2 long at size 1.5, then ends at (-3, 0, 0), and the plain frame's x axis is +z.
    HornSetup setup;
    setup.length = 2;
    setup.size = 1.5;
    HornScene s(setup);
    s.scene.params().setInt(20103, 0);
    s.scene.params().setFloat(20105, 1.0);
    vd::MeshData mesh = s.scene.evaluate();
    auto tip = s.placed(mesh, "tip");
    ASSERT_EQ(tip.size(), 1u);
    classictest::expectNear(tip[0].origin, Point(-3, 0, 0));
    auto plain = s.placed(mesh, "plain");
    ASSERT_EQ(plain.size(), 1u);
    classictest::expectNear(plain[0].x, Vector(0, 0, 1));
    classictest::expectNear(plain[0].origin, Point(0, 0, 0));

    // Strength 0: no turn, the plain frame is the horn's own.
    s.scene.params().setFloat(20105, 0.0);
    mesh = s.scene.evaluate();
    plain = s.placed(mesh, "plain");
    ASSERT_EQ(plain.size(), 1u);
    classictest::expectNear(plain[0].x, Vector(1, 0, 0));
    classictest::expectNear(s.placed(mesh, "tip")[0].origin, Point(0, 0, 3));
}

TEST(ClassicHorn, LinksHandOnTheStateValues) {
    vd::ClassicHorn horn;
    vd::ParameterSetData p;
    horn.init(p, 1.0);
    HornSetup().writeTo(p);
    p.setState(Matrix(), Matrix(), -1, 0.3, 0.6, 0.9, 2, 5);
    Direct d = evaluateDirect(horn, p, vd::LinkDistributed | vd::LinkEnd | vd::LinkOther | vd::LinkPrimitive);
    EXPECT_EQ(d.served, vd::LinkDistributed | vd::LinkEnd | vd::LinkOther);
    ASSERT_EQ(d.segments.size(), 3u);
    EXPECT_EQ(d.segments[0].type, vd::LinkDistributed);
    ASSERT_EQ(d.segments[0].links.size(), 3u);
    EXPECT_EQ(d.segments[1].type, vd::LinkEnd);
    ASSERT_EQ(d.segments[1].links.size(), 1u);
    for (int s = 0; s < 2; ++s)
        for (vd::Link const& l : d.segments[s].links) {
            EXPECT_TRUE(l.hasState);
            EXPECT_EQ(l.state6000, 0.3);
            EXPECT_EQ(l.state6003, 0.6);
            EXPECT_EQ(l.state6004, 0.9);
        }
    vd::Link const& tip = d.segments[1].links[0];
    EXPECT_EQ(tip.v, 1.0);
    EXPECT_EQ(tip.count, 1);
    EXPECT_EQ(tip.index, 0);
    EXPECT_EQ(d.segments[0].links[1].v, 0.5); // the rib on frame 2 of 5
    EXPECT_EQ(d.segments[2].type, vd::LinkOther);
    ASSERT_EQ(d.segments[2].links.size(), 1u);
    EXPECT_FALSE(d.segments[2].links[0].hasState);
    // No primitive: no surface.
    EXPECT_TRUE(d.mesh.points.empty());

    // Only what the mask asks for.
    d = evaluateDirect(horn, p, vd::LinkEnd);
    EXPECT_EQ(d.served, vd::LinkEnd);
    ASSERT_EQ(d.segments.size(), 1u);
    EXPECT_EQ(d.segments[0].type, vd::LinkEnd);
}
