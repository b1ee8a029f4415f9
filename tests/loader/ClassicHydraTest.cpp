// The classic hydra and wreath: copies' axes against closed forms of their turns, counts that
// drop the fraction, and the wreath's circle with its even steps.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "mt/Matrix.h"
#include "vd/ClassicHydra.h"
#include "vd/ClassicWreath.h"
#include "vd/CurveParam.h"

namespace {

using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::ClassicHydraSettings;
using vd::CurveParam;
using vd::Link;
constexpr double pi = std::numbers::pi;

CurveParam line(double min, double max, double y0, double y1) {
    return CurveParam(min, max, y0, y1, "id");
}
double lineAt(double y0, double y1, double u) {
    return y0 + (y1 - y0) * u;
}
double length(Vector const& v) {
    return std::sqrt(v * v);
}

/// The curves of a hydra, initially the component's defaults.
struct Curves {
    CurveParam spin = line(-pi, pi, 0, 0);
    CurveParam twist = line(-pi, pi, 0, 0);
    CurveParam fan = line(-pi, pi, -pi, pi);
    CurveParam scale = line(0, 2, 1, 1);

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

void expectNear(Vector const& got, Vector const& want, char const* why, int copy) {
    EXPECT_NEAR(length(got - want), 0.0, 1e-12) << why << ": copy " << copy << " got (" << got.x << ", "
                                                << got.y << ", " << got.z << ")";
}

// Hydra

TEST(ClassicHydraLinks, DefaultsFanTheCopiesAroundX) {
    Curves curves;
    std::vector<Link> links;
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
        EXPECT_DOUBLE_EQ(l.v, i / 8.0);
        EXPECT_EQ(l.index, i);
        EXPECT_EQ(l.count, 8);
        EXPECT_EQ(l.state6003, 0.3);
        EXPECT_EQ(l.state6000, 0.6);
        EXPECT_EQ(l.state6004, 0.9);
    }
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
    for (double n : {5.0, 5.7, 1.0}) {
        std::vector<Link> links;
        ASSERT_TRUE(vd::classicHydraLinks(curves.settings(n), links));
        int const count = static_cast<int>(n);
        ASSERT_EQ(static_cast<int>(links.size()), count);
        for (int i = 0; i < count; ++i) {
            double const t = double(i) / count;
            double const u = count > 1 ? double(i) / (count - 1) : 0.0;
            double const k = lineAt(0.5, 1.5, u), s = lineAt(0.3, -0.9, u), w = lineAt(-0.4, 1.1, u),
                         f = lineAt(-2.0, 2.5, t);
            expectNear(links[i].frame.getUp(),
                       Vector(std::sin(f) * std::sin(w), std::sin(f) * std::cos(w), std::cos(f)) * k,
                       "z axis", i);
            double const x0 = std::cos(s), y0 = -std::sin(s) * std::cos(f), z0 = std::sin(s) * std::sin(f);
            expectNear(links[i].frame.getRight(),
                       Vector(x0 * std::cos(w) + y0 * std::sin(w), -x0 * std::sin(w) + y0 * std::cos(w), z0) * k,
                       "x axis", i);
            expectNear(links[i].frame.getPosition() - Point(), Vector(0, 0, 0), "at the origin", i);
            EXPECT_DOUBLE_EQ(links[i].v, i / n) << "v divides by the unrounded count";
            EXPECT_EQ(links[i].count, count);
        }
    }
}

TEST(ClassicHydraLinks, CountsDropTheFraction) {
    double const inf = std::numeric_limits<double>::infinity();
    struct {
        double number;
        bool made;
        std::size_t copies;
        char const* why;
    } const cases[] = {
        {3.9, true, 3, "the fraction makes no further copy"},
        {1.0, true, 1, "one copy"},
        {0.5, true, 0, "a positive number below one: no copy"},
        {1e-8, false, 0, "not above 1e-8"},
        {-2.0, false, 0, "negative"},
        {std::nan(""), false, 0, "not a number"},
        {inf, false, 0, "infinite: no int count"},
        {1e12, false, 0, "a count beyond the int range"},
    };
    Curves curves;
    for (auto const& c : cases) {
        std::vector<Link> links;
        EXPECT_EQ(vd::classicHydraLinks(curves.settings(c.number), links), c.made) << c.why;
        ASSERT_EQ(links.size(), c.copies) << c.why;
        for (Link const& l : links)
            EXPECT_NEAR(length(l.frame.getUp()), 1.0, 1e-12) << c.why << ": no copy is scaled by the fraction";
    }
}

// Wreath

TEST(ClassicWreathLinks, FourCopiesByHand) {
    std::vector<Link> links;
    ASSERT_TRUE(vd::classicWreathLinks(4.0, 2.0, 0.3, 0.6, 0.9, links));
    ASSERT_EQ(links.size(), 4u);
    Vector const want[] = {{0, 2, 0}, {2, 0, 0}, {0, -2, 0}, {-2, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        expectNear(links[i].frame.getPosition() - Point(), want[i], "origin", i);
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
            expectNear(f.getFront(), o / c.radius, c.why, i);
            sum = sum + o;
        }
        if (c.number == std::floor(c.number))
            expectNear(sum, Vector(0, 0, 0), c.why, c.copies);
    }
}

TEST(ClassicWreathLinks, NoCopiesForNumbersWithoutACount) {
    for (double n : {0.0, 1e-9, -1.0, std::nan(""), 1e12}) {
        std::vector<Link> links;
        EXPECT_FALSE(vd::classicWreathLinks(n, 1.0, 1, 1, 1, links)) << n;
        EXPECT_TRUE(links.empty()) << n;
    }
}

} // namespace
