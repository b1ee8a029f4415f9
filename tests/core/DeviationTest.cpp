#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/Deviation.h"
#include "vd/ParameterSetData.h"
#include "vd/SplineData.h"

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
        {"density falling 0 to -2: the integral -u^2 falls to -i / 3 at sqrt(i / 3), as its mirror",
         vd::CurveParam(-2, 0, 0, -2, "id"),
         2.0,
         {std::sqrt(1.0 / 3), std::sqrt(2.0 / 3)}},
        {"constant -1: evenly spaced like +1", vd::CurveParam(-1, 0, -1, -1, "id"), 3.0, {0.25, 0.5, 0.75}},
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

// Component

namespace {

// An in-memory spline that also answers positions by parameter, interpolating between the linear
// points of the segment, and counts its `finish` calls.
class PositionedSpline : public vd::SplineData {
public:
    int finished = 0;
    bool finish() override {
        ++finished;
        return true;
    }
    Point uniformPosition(double t, unsigned int segment) const override {
        unsigned first = 0;
        for (unsigned s = 0; s < segment; ++s)
            first += segments[s].count;
        unsigned n = segments[segment].count;
        if (n == 0)
            return Point();
        for (unsigned i = first + 1; i < first + n; ++i) {
            auto const& [t0, p0] = points[i - 1];
            auto const& [t1, p1] = points[i];
            if (t <= t1) {
                double a = (t - t0) / (t1 - t0);
                return Point(p0.x + a * (p1.x - p0.x), p0.y + a * (p1.y - p0.y), p0.z + a * (p1.z - p0.z));
            }
        }
        return points[first + n - 1].second;
    }
};

// One open segment up z, points at z = 0, 1, ..., n - 1 with t = z / (n - 1).
template <class S> void makeUpLine(S& s, int n) {
    s.init(unsigned(n), 1);
    for (int i = 0; i < n; ++i)
        s.setLinearPoint(unsigned(i), double(i) / (n - 1), Point(0, 0, i));
    s.setSegment(0, unsigned(n), false);
}

Point pointAt(vd::SplineData const& s, unsigned int i) {
    return s.points.at(i).second;
}

struct DeviationSetup {
    vd::Deviation deviation;
    vd::ParameterSetData params;
    // A branch above with `count` nodes, an even distribution, no screw, and a bend of `angle`.
    DeviationSetup(double count, double angle, double screw = 0.0) {
        EXPECT_TRUE(deviation.init(params, 100.0));
        params.setFloat(8301, count);
        params.setCurve(8306, vd::CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
        params.setCurve(8309, vd::CurveParam(0.0, 7.0, screw, screw, "id"));
        params.setCurve(7001, vd::CurveParam(0.0, kPi, angle, angle, "id"));
    }
};

} // namespace

TEST(Deviation, DescribesItselfAndWritesDefault) {
    vd::Deviation d;
    EXPECT_EQ(d.type(), "Deviation");
    EXPECT_EQ(d.isDeformer(), 2);
    vd::ParameterSetData params;
    EXPECT_TRUE(d.init(params, 1.0));
    vd::CurveParam const* angle = params.getCurve(7001, nullptr);
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->getMin(), 0.0);
    EXPECT_EQ(angle->getMax(), kPi);
    EXPECT_DOUBLE_EQ(angle->evaluate(0.3), kPi / 4);
}

TEST(Deviation, LeavesSplineAloneWithoutBranchOrTurns) {
    struct Case {
        const char* why;
        bool branchAbove;
        double count, angle, screw;
    };
    const Case cases[] = {
        {"no branch above (8301 not found)", false, 3.0, 1.0, 0.5},
        {"count 0: no kinks", true, 0.0, 1.0, 0.5},
        {"no bend and no screw: kinks change nothing", true, 4.0, 0.0, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        DeviationSetup s(c.count, c.angle, c.screw);
        vd::ParameterSetData params = s.params;
        if (!c.branchAbove) {
            params = vd::ParameterSetData();
            params.setCurve(8306, vd::CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
            params.setCurve(8309, vd::CurveParam(0.0, 7.0, c.screw, c.screw, "id"));
            params.setCurve(7001, vd::CurveParam(0.0, kPi, c.angle, c.angle, "id"));
        }
        PositionedSpline spline;
        makeUpLine(spline, 9);
        EXPECT_TRUE(s.deviation.deform(params, spline, Matrix()));
        for (unsigned i = 0; i < 9; ++i) {
            Point p = pointAt(spline, i);
            EXPECT_NEAR(p.x, 0.0, 1e-12);
            EXPECT_NEAR(p.y, 0.0, 1e-12);
            EXPECT_NEAR(p.z, double(i), 1e-12);
        }
        EXPECT_EQ(spline.finished, 0);
    }
}

TEST(Deviation, MissingCurveLeavesSplineAlone) {
    for (long id : {8306L, 8309L, 7001L}) {
        SCOPED_TRACE(id);
        DeviationSetup s(1.0, 1.0);
        vd::ParameterSetData params;
        params.setFloat(8301, 1.0);
        for (long other : {8306L, 8309L, 7001L})
            if (other != id)
                params.setCurve(other, *s.params.getCurve(other, nullptr));
        PositionedSpline spline;
        makeUpLine(spline, 5);
        EXPECT_TRUE(s.deviation.deform(params, spline, Matrix()));
        EXPECT_EQ(pointAt(spline, 4).z, 4.0);
        EXPECT_EQ(pointAt(spline, 4).y, 0.0);
    }
}

TEST(Deviation, OneKinkAtHalfBendsTheRest) {
    // One kink on an even distribution stands at x = 0.5. The spline runs up z, 5 points at
    // t = 0, 0.25, ..., 1, so the kink frame is the identity turn at the kink's position: at height
    // 2 on a spline that answers positions, at the origin on one that does not. Points before it
    // keep their places exactly; from it on, a point at height z turns by -pi/4 about the frame's
    // x axis: to (0, (z - h) sin a, h + (z - h) cos a) for a frame at height h.
    double a = kPi / 4;
    struct Case {
        const char* why;
        bool positioned;
        double h;
    };
    const Case cases[] = {{"frame at the kink's position", true, 2.0}, {"frame at the origin", false, 0.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        DeviationSetup s(1.0, a);
        PositionedSpline positioned;
        vd::SplineData plain;
        vd::SplineData& spline = c.positioned ? static_cast<vd::SplineData&>(positioned) : plain;
        makeUpLine(spline, 5);
        vd::SplineData before = spline;
        EXPECT_TRUE(s.deviation.deform(s.params, spline, Matrix()));
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_EQ(pointAt(spline, i).x, pointAt(before, i).x);
            EXPECT_EQ(pointAt(spline, i).y, pointAt(before, i).y);
            EXPECT_EQ(pointAt(spline, i).z, pointAt(before, i).z);
        }
        for (unsigned i = 2; i < 5; ++i) {
            double z = i - c.h;
            Point p = pointAt(spline, i);
            EXPECT_NEAR(p.x, 0.0, 1e-12);
            EXPECT_NEAR(p.y, z * std::sin(a), 1e-12);
            EXPECT_NEAR(p.z, c.h + z * std::cos(a), 1e-12);
            double t = -1;
            spline.getLinearPoint(i, t, p);
            EXPECT_EQ(t, i / 4.0); // parameters stay
        }
    }
}

TEST(Deviation, KinksAccumulateWithScrew) {
    // Three kinks at t = 0.25, 0.5, 0.75 (heights 1, 2, 3 of a spline up z, 5 points). A screw of
    // pi/2 at every kink turns each bend a quarter further: the first bend goes towards +x, the
    // second, about the first kink's turned frame, towards +y of that frame, and so on. Checked
    // against the bends chained by hand: each kink turns what follows about its own frame.
    double a = 0.3;
    DeviationSetup s(3.0, a, kPi / 2);
    PositionedSpline spline;
    makeUpLine(spline, 5);
    EXPECT_TRUE(s.deviation.deform(s.params, spline, Matrix()));

    // The walker: position, heading and side axes, turned at each kink by the screw, then the bend.
    Point pos(0, 0, 1);
    Vector up(0, 0, 1), right(1, 0, 0), front(0, 1, 0);
    std::vector<Point> expected{Point(0, 0, 0), pos};
    for (int k = 0; k < 3; ++k) {
        // Screw -pi/2 about the heading (right -> -front... by the row-vector rotation rules).
        Vector r2 = right * std::cos(-kPi / 2) + front * std::sin(-kPi / 2);
        Vector f2 = front * std::cos(-kPi / 2) - right * std::sin(-kPi / 2);
        right = r2;
        front = f2;
        // Bend -a about the right axis: the heading tilts towards the front axis.
        Vector u2 = up * std::cos(a) + front * std::sin(a);
        Vector f3 = front * std::cos(a) - up * std::sin(a);
        up = u2;
        front = f3;
        pos += up;
        expected.push_back(pos);
    }
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Point p = pointAt(spline, i);
        EXPECT_NEAR(p.x, expected[i].x, 1e-12);
        EXPECT_NEAR(p.y, expected[i].y, 1e-12);
        EXPECT_NEAR(p.z, expected[i].z, 1e-12);
    }
}

TEST(Deviation, EachSegmentGetsItsOwnKinks) {
    // Two segments: up z from the origin, and along x from (10, 0, 0), 3 points each at t = 0,
    // 0.5, 1. One kink at 0.5 on each: each segment's last point bends about its own middle point.
    double a = 0.5;
    DeviationSetup s(1.0, a);
    PositionedSpline spline;
    spline.init(6, 2);
    spline.setLinearPoint(0, 0.0, Point(0, 0, 0));
    spline.setLinearPoint(1, 0.5, Point(0, 0, 1));
    spline.setLinearPoint(2, 1.0, Point(0, 0, 2));
    spline.setLinearPoint(3, 0.0, Point(10, 0, 0));
    spline.setLinearPoint(4, 0.5, Point(11, 0, 0));
    spline.setLinearPoint(5, 1.0, Point(12, 0, 0));
    spline.setSegment(0, 3, false);
    spline.setSegment(1, 3, false);
    EXPECT_TRUE(s.deviation.deform(s.params, spline, Matrix()));
    Point p2 = pointAt(spline, 2), p5 = pointAt(spline, 5);
    EXPECT_NEAR(p2.y, std::sin(a), 1e-12);
    EXPECT_NEAR(p2.z, 1 + std::cos(a), 1e-12);
    // The second segment's kink frame has its z axis along +x; a turn about its x axis keeps the
    // edge's length and moves the last point off the x axis by sin(a).
    EXPECT_EQ(pointAt(spline, 3).x, 10.0);
    EXPECT_EQ(pointAt(spline, 4).x, 11.0);
    EXPECT_NEAR((p5 - pointAt(spline, 4)).length(), 1.0, 1e-12);
    EXPECT_NEAR(p5.x, 11 + std::cos(a), 1e-12);
    EXPECT_NEAR(std::hypot(p5.y, p5.z), std::sin(a), 1e-12);
}

TEST(Deviation, KinkStandsWhereTheDistributionPlacesIt) {
    // One kink on a spline up z, 5 points at t = 0, 0.25, ..., 1: the kink frame is the identity
    // turn at height 4x. Points with t < x keep their places; the others turn by a about the
    // frame's x axis, to (0, (z - 4x) sin a, 4x + (z - 4x) cos a).
    double const a = 0.6;
    struct Case {
        const char* why;
        vd::CurveParam distribution;
        double x; // where the integral reaches half the total
    };
    const Case cases[] = {
        {"even distribution: the middle", vd::CurveParam(0, 1, 1, 1, "id"), 0.5},
        {"density rising 0 to 2: u^2 = 1/2", vd::CurveParam(0, 2, 0, 2, "id"), std::sqrt(0.5)},
        {"density falling 0 to -2: -u^2 = -1/2, the kink of its mirror image",
         vd::CurveParam(-2, 0, 0, -2, "id"), std::sqrt(0.5)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        DeviationSetup s(1.0, a);
        s.params.setCurve(8306, c.distribution);
        PositionedSpline spline;
        makeUpLine(spline, 5);
        EXPECT_TRUE(s.deviation.deform(s.params, spline, Matrix()));
        double const h = 4 * c.x;
        for (unsigned i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            double const z = i;
            Point const expected =
                i / 4.0 < c.x ? Point(0, 0, z) : Point(0, (z - h) * std::sin(a), h + (z - h) * std::cos(a));
            expectNear(pointAt(spline, i), expected);
        }
    }
}

TEST(Deviation, FiniteSplineStaysFinite) {
    // Distributions that rise and then fall below zero, so that their integral is negative, once
    // turned every point into NaN. The kinks now stand where the integral falls to its steps: all
    // within [0, 1], in order, and the points before the first kink keep their places.
    struct Case {
        const char* why;
        std::map<double, double> distribution; // smooth inner vertices, linear ends
        double count, angle, screw;
        std::vector<unsigned> counts; // points per segment
        std::vector<bool> closed;
        std::vector<std::pair<double, Point>> points;
        std::vector<Point> expected;
    };
    double const tiny = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {"rise to 1.5 then fall to -2: one point at t = 0 between empty segments, 1000 kinks",
         {{0, 0}, {0.054901960784313725, 1.544}, {0.94117647058823528, -2.043}, {1, -2.043}},
         1000,
         kPi / 4,
         0,
         {0, 1, 0},
         {false, false, true},
         {{0.0, Point(tiny, 0, 0)}},
         {Point(tiny, 0, 0)}},
        {"zero density, a bump, then -30.8: a closed segment shrunk to the origin",
         {{0, 0},
          {0.37647058823529411, 0},
          {0.38039215686274508, 0.048},
          {0.52941176470588236, -30.841},
          {1, -30.841}},
         336.4375,
         0,
         -30.841,
         {3},
         {true},
         {{0.0, Point(0, 0, 0)}, {0.5, Point(0, 0, 0)}, {1.0, Point(0, 0, 0)}},
         {Point(0, 0, 0), Point(0, 0, 0), Point(0, 0, 0)}},
        {"the same shrunk segment under an even distribution: its shape alone was never the cause",
         {{0, 1}, {1, 1}},
         300,
         kPi / 4,
         1,
         {3},
         {true},
         {{0.0, Point(0, 0, 0)}, {0.5, Point(0, 0, 0)}, {1.0, Point(0, 0, 0)}},
         {Point(0, 0, 0), Point(0, 0, 0), Point(0, 0, 0)}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        vd::CurveParam const distribution(-31, 2, c.distribution, true, "id");

        vd::CurveParamIntegration integration(distribution);
        std::vector<double> xs;
        vd::kinkParameters(integration, c.count, xs);
        ASSERT_EQ(xs.size(), std::size_t(std::floor(c.count)));
        EXPECT_GT(xs.front(), 0.0);
        EXPECT_LE(xs.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));

        DeviationSetup s(c.count, c.angle, c.screw);
        s.params.setCurve(8306, distribution);
        PositionedSpline spline;
        spline.init(unsigned(c.points.size()), unsigned(c.counts.size()));
        for (unsigned i = 0; i < c.points.size(); ++i)
            spline.setLinearPoint(i, c.points[i].first, c.points[i].second);
        for (unsigned k = 0; k < c.counts.size(); ++k)
            spline.setSegment(k, c.counts[k], c.closed[k]);
        EXPECT_TRUE(s.deviation.deform(s.params, spline, Matrix()));
        for (unsigned i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pointAt(spline, i).x, c.expected[i].x);
            EXPECT_EQ(pointAt(spline, i).y, c.expected[i].y);
            EXPECT_EQ(pointAt(spline, i).z, c.expected[i].z);
        }
    }
}
