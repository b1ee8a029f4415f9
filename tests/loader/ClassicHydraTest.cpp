// The classic hydra and wreath: copies' axes against closed forms of their turns, counts that
// drop the fraction, and the wreath's circle with its even steps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../core/CurveDefaults.h"
#include "ClassicHydra.h"
#include "ClassicPhiball.h"
#include "ClassicCopyTestSupport.h"
#include "ClassicWreath.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"

namespace {

using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::ClassicHydraSettings;
using vd::CurveParam;
using vd::Link;
// Serves both the curve ranges, which run from -pi to pi, and the closed-form angles that the
// copies' axes are checked against.
constexpr double pi = std::numbers::pi;

using classictest::EvaluateCase;
using classictest::length;
using classictest::line;
using classictest::lineAt;
using classictest::unchanged;

/// The curves of a hydra, initially the component's defaults.
struct Curves {
    // Spin and twist are flat at zero, the fan sweeps its whole range from -pi to pi, and scale
    // stays at 1; these match the CurveDefault rows checked in ClassicHydra.Defaults, so the plain
    // cases see the component's own defaults.
    CurveParam spin = line(-pi, pi, 0, 0);
    CurveParam twist = line(-pi, pi, 0, 0);
    CurveParam fan = line(-pi, pi, -pi, pi);
    CurveParam scale = line(0, 2, 1, 1);

    // The settings hold pointers into this object, not copies, so it must stay alive while they
    // are used. Each test reassigns a curve before calling this. The three state values differ
    // from one another, so a swapped field would show.
    ClassicHydraSettings settings(double number) const {
        ClassicHydraSettings s;
        s.number = number;
        s.spin = &spin;
        s.twist = &twist;
        s.fan = &fan;
        s.scale = &scale;
        s.state6003 = 0.3;
        s.state6000 = 0.6;
        s.state6004 = 0.9;
        return s;
    }
};

// Compares by the length of the difference rather than per coordinate. It prints the copy index
// and the vector actually found, so a failing copy can be located.
void expectNear(Vector const& got, Vector const& want, char const* why, int copy) {
    EXPECT_NEAR(length(got - want), 0.0, 1e-12) << why << ": copy " << copy << " got (" << got.x << ", "
                                                << got.y << ", " << got.z << ")";
}

// Hydra

TEST(ClassicHydraLinks, DefaultsFanTheCopiesAroundX) {
    Curves curves;
    std::vector<Link> links;
    // Number 8.0 with only the defaults: spin, twist and scale have no effect, so each copy is the
    // z axis turned about x by its fan angle.
    ASSERT_TRUE(vd::classicHydraLinks(curves.settings(8.0), links));
    ASSERT_EQ(links.size(), 8u);
    Vector sum(0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        Link const& l = links[i];
        // At the origin, the z axis turned about x through -pi + 2 pi i / 8: evenly spaced in the
        // y-z plane, the x axis untouched.
        double const a = -pi + 2 * pi * i / 8;
        expectNear(l.frame.getPosition() - Point(), Vector(0, 0, 0), "at the origin", i);
        expectNear(l.frame.getUp(), Vector(0, std::sin(a), std::cos(a)), "z in the y-z plane", i);
        expectNear(l.frame.getRight(), Vector(1, 0, 0), "x untouched", i);
        sum = sum + l.frame.getUp();
        EXPECT_TRUE(l.hasState);
        // v steps by 1/8 (0, 0.125, ... 0.875), so no copy reaches v = 1.
        EXPECT_DOUBLE_EQ(l.v, i / 8.0);
        EXPECT_EQ(l.index, i);
        EXPECT_EQ(l.count, 8);
        EXPECT_EQ(l.state6003, 0.3);
        EXPECT_EQ(l.state6000, 0.6);
        EXPECT_EQ(l.state6004, 0.9);
    }
    // The eight angles run from -pi to 3pi/4 in steps of pi/4, and their unit vectors cancel. If
    // the last copy landed on pi again, which would happen if the step divided by count - 1, the
    // sum would be (0, 0, -2) instead.
    expectNear(sum, Vector(0, 0, 0), "a full turn without repeating the first copy", 8);
}

TEST(ClassicHydraLinks, AxesFollowTheFourCurves) {
    // Scaled by k, spun by s about z, tilted about x by the fan angle f, turned about z by the
    // twist w. The z axis only feels the last two: k (sin f sin w, sin f cos w, cos f). The x
    // axis is k (cos s, -sin s, 0) before the tilt; the tilt takes y to y cos f along y and
    // -y sin f along z, and the twist turns the result about z.
    Curves curves;
    curves.spin = line(-pi, pi, 0.3, -0.9);
    curves.twist = line(-pi, pi, -0.4, 1.1);
    curves.fan = line(-pi, pi, -2.0, 2.5);
    curves.scale = line(0, 2, 0.5, 1.5);
    // 5.7 checks the truncation: five copies are made, but v is still i / 5.7, so copy 4 has v of
    // about 0.70 rather than 0.8. 1.0 checks a single copy.
    for (double n : {5.0, 5.7, 1.0}) {
        std::vector<Link> links;
        ASSERT_TRUE(vd::classicHydraLinks(curves.settings(n), links));
        int const count = static_cast<int>(n);
        ASSERT_EQ(static_cast<int>(links.size()), count);
        for (int i = 0; i < count; ++i) {
            double const t = double(i) / count;
            // Spin, twist and scale are read at u, which reaches 1 on the last copy, while the fan
            // is read at t = i / count, which stops one step short. With a single copy, u is
            // pinned at 0 so there is no division by zero.
            double const u = count > 1 ? double(i) / (count - 1) : 0.0;
            double const k = lineAt(0.5, 1.5, u), s = lineAt(0.3, -0.9, u), w = lineAt(-0.4, 1.1, u),
                         f = lineAt(-2.0, 2.5, t);
            expectNear(links[i].frame.getUp(),
                       Vector(std::sin(f) * std::sin(w), std::sin(f) * std::cos(w), std::cos(f)) * k,
                       "z axis", i);
            // This is the x axis after the spin and fan tilt, before the twist about z mixes x0
            // and y0. The tilt leaves x0 alone and splits the spun y between y and z.
            double const x0 = std::cos(s), y0 = -std::sin(s) * std::cos(f), z0 = std::sin(s) * std::sin(f);
            expectNear(links[i].frame.getRight(),
                       Vector(x0 * std::cos(w) + y0 * std::sin(w), -x0 * std::sin(w) + y0 * std::cos(w), z0) * k,
                       "x axis", i);
            expectNear(links[i].frame.getPosition() - Point(), Vector(0, 0, 0), "at the origin", i);
            // Exact equality holds because the component and the test both form i / n in double.
            EXPECT_DOUBLE_EQ(links[i].v, i / n) << "v divides by the unrounded count";
            EXPECT_EQ(links[i].count, count);
        }
    }
}

TEST(ClassicHydraLinks, CountsDropTheFraction) {
    struct {
        double number;
        std::size_t copies;
        char const* why;
    } const cases[] = {
        {3.9, 3, "the fraction makes no further copy"},
        {1.0, 1, "one copy"},
        {0.5, 0, "a positive number below one: no copy"},
    };
    Curves curves;
    for (auto const& c : cases) {
        std::vector<Link> links;
        // A number of 0.5 still reports success; it just yields no copies.
        EXPECT_TRUE(vd::classicHydraLinks(curves.settings(c.number), links)) << c.why;
        ASSERT_EQ(links.size(), c.copies) << c.why;
        for (Link const& l : links)
            EXPECT_NEAR(length(l.frame.getUp()), 1.0, 1e-12) << c.why << ": no copy is scaled by the fraction";
    }
}

// Wreath

TEST(ClassicWreathLinks, FourCopiesByHand) {
    std::vector<Link> links;
    // Arguments are number 4, radius 2, then the three state values, which the copies must carry
    // unchanged. The wanted origins run clockwise from +y seen from above.
    ASSERT_TRUE(vd::classicWreathLinks(4.0, 2.0, 0.3, 0.6, 0.9, links));
    ASSERT_EQ(links.size(), 4u);
    Vector const want[] = {{0, 2, 0}, {2, 0, 0}, {0, -2, 0}, {-2, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        expectNear(links[i].frame.getPosition() - Point(), want[i], "origin", i);
        // The quarters are exact binary fractions, so exact equality is sound here.
        EXPECT_EQ(links[i].v, i / 4.0);
        EXPECT_EQ(links[i].index, i);
        EXPECT_EQ(links[i].count, 4);
        EXPECT_EQ(links[i].state6003, 0.3);
        EXPECT_EQ(links[i].state6000, 0.6);
        EXPECT_EQ(links[i].state6004, 0.9);
    }
}

TEST(ClassicWreathLinks, CopiesStepEvenlyAroundTheCircle) {
    struct {
        double number, radius;
        int copies;
        char const* why;
    } const cases[] = {
        {2, 1.0, 2, "two copies opposite each other"},
        {3, 2.5, 3, "three"},
        {8, 0.5, 8, "the default count"},
        {12, 7.0, 12, "many"},
        {7.5, 3.0, 7, "a fraction: seven copies 48 degrees apart, a gap after the last"},
    };
    for (auto const& c : cases) {
        std::vector<Link> links;
        // The state values do not matter for positions, so all are 1.
        ASSERT_TRUE(vd::classicWreathLinks(c.number, c.radius, 1, 1, 1, links)) << c.why;
        ASSERT_EQ(static_cast<int>(links.size()), c.copies) << c.why;
        Vector sum(0, 0, 0);
        for (int i = 0; i < c.copies; ++i) {
            Matrix const& f = links[i].frame;
            Vector const o = f.getPosition() - Point();
            EXPECT_NEAR(length(o), c.radius, 1e-12) << c.why << ": on the circle";
            EXPECT_NEAR(o.z, 0.0, 1e-12) << c.why;
            // Clockwise from +y seen from above, in steps of 2 pi / n.
            double const a = 2 * pi * i / c.number;
            expectNear(o, Vector(std::sin(a), std::cos(a), 0) * c.radius, c.why, i);
            expectNear(f.getUp(), Vector(0, 0, 1), c.why, i);
            // Each frame keeps world z as up and points its front outward along the radius.
            expectNear(f.getFront(), o / c.radius, c.why, i);
            sum = sum + o;
        }
        // Only a whole count spaces the copies over the full circle so they cancel; the gap left
        // by 7.5 leaves a nonzero sum.
        if (c.number == std::floor(c.number))
            expectNear(sum, Vector(0, 0, 0), c.why, c.copies);
    }
}

// Zero and 1e-8 give no copies for both copiers. The lambdas adapt each copier to the shared
// helper's signature.
TEST(ClassicHydraAndWreathLinks, NoCopiesForNumbersWithoutACount) {
    std::vector<classictest::NoCount> const own = {{0.0, "none"}, {1e-8, "not above 1e-8"}};
    Curves curves;
    classictest::expectNoCopies(
        [&](double n, std::vector<Link>& out) { return vd::classicHydraLinks(curves.settings(n), out); }, own);
    classictest::expectNoCopies(
        [](double n, std::vector<Link>& out) { return vd::classicWreathLinks(n, 1.0, 1, 1, 1, out); }, own);
}

TEST(ClassicHydraAndWreathLinks, HugeNumbersMakeTheBoundedCount) {
    // v = i / n: the last of the bound's copies stands one copy short of the full turn.
    double const lastV = (vd::countLimit - 1.0) / vd::countLimit;
    Curves curves;
    classictest::expectBoundedCopies(
        [&](double n, std::vector<Link>& out) { return vd::classicHydraLinks(curves.settings(n), out); },
        lastV);
    classictest::expectBoundedCopies(
        [](double n, std::vector<Link>& out) { return vd::classicWreathLinks(n, 1.0, 1, 1, 1, out); }, lastV);
}

// Components

TEST(ClassicHydra, Defaults) {
    // Two sizes, so that values derived from the size are seen to follow it rather than being
    // fixed.
    for (double size : {100.0, 1.0}) {
        vd::ParameterSetData p;
        vd::ClassicHydra hydra;
        ASSERT_TRUE(hydra.init(p, size));
        EXPECT_EQ(hydra.type(), "ClassicHydra");
        EXPECT_FALSE(hydra.makesMesh(p));
        // The shared size parameter 20102 holds the size passed to init.
        EXPECT_DOUBLE_EQ(p.getFloat(20102), size) << "the shared size is written first";
        EXPECT_DOUBLE_EQ(p.getFloat(20600), 8.0);
        // Rows are id, then the same four numbers the Curves struct passes to line for spin,
        // twist, fan and scale.
        CurveDefault const curves[] = {
            {20601, -pi, pi, 0, 0}, {20602, -pi, pi, 0, 0}, {20603, -pi, pi, -pi, pi}, {20604, 0, 2, 1, 1}};
        for (auto const& c : curves)
            expectCurveDefault(p, c);
    }
}

TEST(ClassicWreath, Defaults) {
    for (double size : {100.0, 1.0}) {
        vd::ParameterSetData p;
        vd::ClassicWreath wreath;
        ASSERT_TRUE(wreath.init(p, size));
        EXPECT_EQ(wreath.type(), "ClassicWreath");
        EXPECT_FALSE(wreath.makesMesh(p));
        EXPECT_DOUBLE_EQ(p.getFloat(20102), size);
        EXPECT_DOUBLE_EQ(p.getFloat(20700), 8.0);
        // 100 gives 50 and 1 gives 0.5.
        EXPECT_DOUBLE_EQ(p.getFloat(20701), size / 2) << "the radius is half the size";
    }
}

TEST(ClassicCopiers, LinkBehaviour) {
    vd::ParameterSetData p;
    vd::ClassicHydra hydra;
    vd::ClassicWreath wreath;
    vd::ClassicPhiball ball;
    struct {
        unsigned int children;
        std::vector<vd::LinkTypeFlag> flags;
    } const cases[] = {
        {0, {}}, {1, {vd::LinkDistributed}}, {3, {vd::LinkDistributed, vd::LinkOther, vd::LinkOther}}};
    // All three copiers are seen through the shared ClassicSimple base, so they must agree on this
    // rule.
    for (vd::ClassicSimple const* c : {static_cast<vd::ClassicSimple const*>(&hydra),
                                       static_cast<vd::ClassicSimple const*>(&wreath),
                                       static_cast<vd::ClassicSimple const*>(&ball)})
        for (auto const& k : cases) {
            std::vector<vd::LinkTypeFlag> flags;
            EXPECT_TRUE(c->getLinkBehaviour(p, flags, k.children));
            EXPECT_EQ(flags, k.flags) << c->type() << ", " << k.children << " children";
        }
}

TEST(ClassicHydra, Evaluate) {
    // Compare the rows in pairs: a number of 0 keeps the still frame but drops the copies, while
    // 0.5 still serves the copies as an empty segment. A missing curve leaves nothing served, not
    // even the still frame.
    EvaluateCase const cases[] = {
        {unchanged, 4, 4, 8, "the defaults"},
        {unchanged, 20, 20, 8, "the copies and the still frame"},
        {unchanged, 16, 16, 0, "the still frame alone"},
        {unchanged, 0, 0, 0, "nothing asked"},
        {[](vd::ParameterSetData& p) { p.setFloat(20600, 0.0); }, 20, 16, 0, "no copies: the still frame"},
        {[](vd::ParameterSetData& p) { p.setFloat(20600, 0.5); }, 4, 4, 0,
         "rounded down to no copy: an empty segment"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20601); }, 20, 0, 0, "no spin: not even the still frame"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20602); }, 20, 0, 0, "no twist"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20603); }, 20, 0, 0, "no fan"},
        {[](vd::ParameterSetData& p) { p.curves.erase(20604); }, 20, 0, 0, "no scale"},
    };
    for (auto const& c : cases)
        classictest::checkEvaluate<vd::ClassicHydra>(c);
}

TEST(ClassicWreath, Evaluate) {
    EvaluateCase const cases[] = {
        {unchanged, 4, 4, 8, "the defaults"},
        {unchanged, 20, 20, 8, "the copies and the still frame"},
        {unchanged, 16, 16, 0, "the still frame alone"},
        {[](vd::ParameterSetData& p) { p.setFloat(20700, 1e-9); }, 20, 16, 0, "no copies: the still frame"},
        {[](vd::ParameterSetData& p) { p.setFloat(20700, 0.5); }, 4, 4, 0,
         "rounded down to no copy: an empty segment"},
        {[](vd::ParameterSetData& p) { p.floats.erase(20700); }, 20, 16, 0,
         "a missing count reads as 0: no copies"},
    };
    for (auto const& c : cases)
        classictest::checkEvaluate<vd::ClassicWreath>(c);
}

TEST(ClassicCopiers, EvaluateHandsTheStateOn) {
    // The copies carry the component's own state values with their own index and count.
    struct {
        std::unique_ptr<vd::ClassicSimple> component;
        int copies;
    } const cases[] = {{std::make_unique<vd::ClassicHydra>(), 8},
                       {std::make_unique<vd::ClassicWreath>(), 8},
                       {std::make_unique<vd::ClassicPhiball>(), 50}};
    for (auto const& c : cases) {
        vd::ParameterSetData p;
        ASSERT_TRUE(c.component->init(p, 1.0));
        // After the two frames and the 0, the next three values become state6000, state6003 and
        // state6004 as asserted below. The trailing 3 and 9 are not passed on as index and count.
        p.setState(Matrix(), Matrix(), 0, 0.4, 0.7, 0.2, 3, 9);
        vd::MeshData mesh;
        vd::OPolygonStream out(mesh, false);
        std::vector<vd::LinkSegment> segments;
        std::string const type = c.component->type();
        // Asking for flag 4 alone yields it back, and the copies land in the first segment.
        // Without this assertion, segments[0] could be out of range.
        ASSERT_EQ(c.component->evaluate(p, out, 4, segments, 1.0), 4) << type;
        ASSERT_EQ(static_cast<int>(segments[0].links.size()), c.copies) << type;
        for (int i = 0; i < c.copies; ++i) {
            Link const& l = segments[0].links[i];
            EXPECT_EQ(l.index, i) << type;
            EXPECT_EQ(l.count, c.copies) << type;
            EXPECT_EQ(l.state6000, 0.4) << type;
            EXPECT_EQ(l.state6003, 0.7) << type;
            EXPECT_EQ(l.state6004, 0.2) << type;
        }
    }
}

TEST(ClassicWreath, SceneSetsTheBoxesOnTheCircle) {
    classictest::CopyScene scene(new vd::ClassicWreath());
    // Count 5 and radius 4.
    scene.parameters().setFloat(20700, 5.0);
    scene.parameters().setFloat(20701, 4.0);
    std::vector<Point> const centres = scene.copyCentres();
    ASSERT_EQ(centres.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Same clockwise layout as classicWreathLinks: box centres sit at angles 2 pi i / 5 from
        // +y.
        double const a = 2 * pi * i / 5;
        expectNear(centres[i] - Point(), Vector(std::sin(a), std::cos(a), 0) * 4.0, "box centre", i);
    }
}

TEST(ClassicHydra, SceneTurnsTheBoxesAboutX) {
    // Two copies turned by pi and 0 about x, each box moved up by 2 in its own frame first: one
    // centre lands at (0, 0, -2), the other at (0, 0, 2).
    classictest::CopyScene scene(new vd::ClassicHydra());
    // Two copies read the fan at t = 0 and t = 0.5, which gives -pi and 0.
    scene.parameters().setFloat(20600, 2.0);
    scene.boxParameters().setVector(10600, Vector(1, 1, 1));
    // The raise is applied in the box's own frame before the copy's turn, so a turn by pi about x
    // takes (0, 0, 2) to (0, 0, -2).
    scene.moveBox(mt::translate<double>(Vector(0, 0, 2)));
    std::vector<Point> const centres = scene.copyCentres();
    ASSERT_EQ(centres.size(), 2u);
    expectNear(centres[0] - Point(), Vector(0, 0, -2), "fan -pi", 0);
    expectNear(centres[1] - Point(), Vector(0, 0, 2), "fan 0", 1);
}

} // namespace
