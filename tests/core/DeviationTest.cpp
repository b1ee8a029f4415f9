#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/Deviation.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kPi = std::numbers::pi;

// Points on the z axis at z = 0, 1, ..., n - 1 with t = z / (n - 1).
struct Line {
    std::vector<Point> pts;
    std::vector<double> t;
    explicit Line(int n) {
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(0, 0, i);
            t.push_back(double(i) / (n - 1));
        }
    }
};

vd::Kink kinkAt(double x, Point where, double angle, double screw = 0.0) {
    vd::Kink k;
    k.x = x;
    k.frame = mt::translate<double>(where - Point());
    k.angle = angle;
    k.screw = screw;
    return k;
}

void expectNear(Point const& a, Point const& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(KinkPolyline, NoKinksNoChange) {
    Line l(5);
    std::vector<Point> before = l.pts;
    vd::kinkPolyline(l.pts, l.t, {});
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(l.pts[i].z, before[i].z);
}

TEST(KinkPolyline, WithoutTurnsEveryPointStays) {
    // Kink frames that are real rotations and translations, but no bend and no screw.
    Line l(7);
    std::vector<Point> before = l.pts;
    vd::Kink a = kinkAt(0.3, Point(0.2, 0, 2), 0.0);
    a.frame = mt::rotate(0.4, Vector(1, 1, 0)) * a.frame;
    vd::Kink b = kinkAt(0.7, Point(0, -1, 4), 0.0);
    b.frame = mt::zrotate(1.1) * b.frame;
    std::vector<vd::Kink> kinks{a, b};
    vd::kinkPolyline(l.pts, l.t, kinks);
    for (std::size_t i = 0; i < before.size(); ++i)
        expectNear(l.pts[i], before[i]);
}

TEST(KinkPolyline, OneKinkBendsTheRestAboutItsXAxis) {
    // Straight line along z, 5 points (t = 0, 0.25, ..., 1), one kink at t = 0.5 sitting at
    // (0, 0, 2) with bend pi/4. Points before t = 0.5 keep their places exactly; from the kink on,
    // a point at height z turns to (0, (z - 2) sin a, 2 + (z - 2) cos a).
    Line l(5);
    double a = kPi / 4;
    std::vector<vd::Kink> kinks{kinkAt(0.5, Point(0, 0, 2), a)};
    std::vector<Point> before = l.pts;
    vd::kinkPolyline(l.pts, l.t, kinks);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(l.pts[i].x, before[i].x);
        EXPECT_EQ(l.pts[i].y, before[i].y);
        EXPECT_EQ(l.pts[i].z, before[i].z);
    }
    for (std::size_t i = 2; i < 5; ++i) {
        double h = before[i].z - 2.0;
        expectNear(l.pts[i], Point(0, h * std::sin(a), 2 + h * std::cos(a)));
    }
}

TEST(KinkPolyline, PointAtKinkParameterTurnsWithIt) {
    // The kink frame sits at the origin (as frames of a spline without positions do), so the point
    // at t = 0.5, at height 2, visibly moves when it belongs to the kink.
    Line l(5);
    double a = 0.3;
    std::vector<vd::Kink> kinks{kinkAt(0.5, Point(0, 0, 0), a)};
    vd::kinkPolyline(l.pts, l.t, kinks);
    expectNear(l.pts[1], Point(0, 0, 1));
    expectNear(l.pts[2], Point(0, 2 * std::sin(a), 2 * std::cos(a)));
}

TEST(KinkPolyline, TurnsOfEarlierKinksAreCarriedAlong) {
    // Line of 4 points at z = 0..3, kinks at t = 1/3 and 2/3 (heights 1 and 2), each bending by a:
    // after the first kink the line heads at angle a from z towards +y, after the second at 2a.
    Line l(4);
    double a = 0.4;
    std::vector<vd::Kink> kinks{kinkAt(1.0 / 3, Point(0, 0, 1), a), kinkAt(2.0 / 3, Point(0, 0, 2), a)};
    // The parameters are exactly at the kinks: both belong to them.
    l.t = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
    vd::kinkPolyline(l.pts, l.t, kinks);
    expectNear(l.pts[0], Point(0, 0, 0));
    expectNear(l.pts[1], Point(0, 0, 1));
    expectNear(l.pts[2], Point(0, std::sin(a), 1 + std::cos(a)));
    expectNear(l.pts[3], Point(0, std::sin(a) + std::sin(2 * a), 1 + std::cos(a) + std::cos(2 * a)));
}

TEST(KinkPolyline, ScrewTurnsTheBendPlane) {
    // Screw pi/2 before a bend a: the bend that went towards +y now goes towards +x.
    struct Case {
        const char* why;
        double screw;
        Point expected; // of the point one unit past the kink
    };
    double a = 0.5;
    const Case cases[] = {
        {"no screw: bend towards +y", 0.0, Point(0, std::sin(a), 1 + std::cos(a))},
        {"quarter screw: bend towards +x", kPi / 2, Point(std::sin(a), 0, 1 + std::cos(a))},
        {"half screw: bend towards -y", kPi, Point(0, -std::sin(a), 1 + std::cos(a))},
    };
    for (Case const& c : cases) {
        Line l(3);
        std::vector<vd::Kink> kinks{kinkAt(0.5, Point(0, 0, 1), a, c.screw)};
        vd::kinkPolyline(l.pts, l.t, kinks);
        SCOPED_TRACE(c.why);
        expectNear(l.pts[2], c.expected);
    }
}

TEST(KinkParameters, SpacedLikeBranchNodes) {
    struct Case {
        const char* why;
        vd::CurveParam distribution;
        double count;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"even distribution, 3 kinks at quarters", vd::CurveParam(0, 1, 1, 1, "id"), 3.0, {0.25, 0.5, 0.75}},
        {"fractional count: still 3, at multiples of 1 / 4.5",
         vd::CurveParam(0, 1, 1, 1, "id"),
         3.5,
         {1 / 4.5, 2 / 4.5, 3 / 4.5}},
        {"rising density 2u: integral u^2 reaches i / 3 at sqrt(i / 3)",
         vd::CurveParam(0, 2, 0, 2, "id"),
         2.0,
         {std::sqrt(1.0 / 3), std::sqrt(2.0 / 3)}},
        {"no kinks for count 0", vd::CurveParam(0, 1, 1, 1, "id"), 0.0, {}},
        {"no kinks for a negative count", vd::CurveParam(0, 1, 1, 1, "id"), -2.0, {}},
        {"no kinks for a distribution that integrates to 0", vd::CurveParam(0, 1, 0, 0, "id"), 4.0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        vd::CurveParamIntegration integration(c.distribution);
        std::vector<double> xs{42.0}; // replaced, not appended to
        vd::kinkParameters(integration, c.count, xs);
        ASSERT_EQ(xs.size(), c.expected.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.expected[i], 1e-12);
    }
}
