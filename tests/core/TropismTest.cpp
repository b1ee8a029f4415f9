#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "GeomTestMessages.h"
#include "mt/Matrix.h"
#include "vd/BaseNode.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSetData.h"
#include "vd/SplineData.h"
#include "vd/Tropism.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

double dist(Point const& a, Point const& b) {
    return (b - a).length();
}

// Angle between an edge and a direction, from the dot product of the unit vectors.
double angleTo(Vector const& e, Vector const& d) {
    double c = (e * d) / (e.length() * d.length());
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

vd::TropismDirection constantDirection(Vector d) {
    return [d](Point const&) { return d; };
}

// A constant strength s integrated over an edge.
vd::TropismWeight constantStrength(double s) {
    return [s](double t0, double t1) { return s * (t1 - t0); };
}

std::vector<double> evenParams(std::size_t n) {
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = n > 1 ? double(i) / double(n - 1) : 0.0;
    return t;
}

std::vector<Point> randomPolyline(std::mt19937& rng, std::size_t n) {
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::vector<Point> pts{Point(step(rng), step(rng), step(rng))};
    for (std::size_t i = 1; i < n; ++i) {
        Point p = pts.back();
        p += Vector(step(rng), step(rng), step(rng));
        pts.push_back(p);
    }
    return pts;
}

} // namespace

// Geometry: one edge

TEST(TropismTurn, NoTurnWhenNothingToTurn) {
    struct Case {
        const char* why;
        Vector e, d;
        double w;
    };
    const Case cases[] = {
        {"edge already along the direction", Vector(0, 0, 2), Vector(0, 0, 1), 0.5},
        {"zero weight", Vector(1, 0, 0), Vector(0, 0, 1), 0.0},
        {"zero direction (failed target search)", Vector(1, 0, 0), Vector(0, 0, 0), 0.7},
        {"zero-length edge has no plane to turn in", Vector(0, 0, 0), Vector(0, 0, 1), 0.5},
        {"pull of weight 1 exactly against the edge", Vector(3, 0, 0), Vector(-1, 0, 0), 1.0},
    };
    for (Case const& c : cases) {
        Matrix r = mt::scale<double>(7.0); // must stay untouched
        EXPECT_FALSE(vd::tropismTurn(c.e, c.d, c.w, r)) << c.why;
        EXPECT_EQ(r.at(0, 0), 7.0) << c.why;
    }
}

TEST(TropismTurn, TurnsEdgeOntoWeightedSum) {
    // e along x, pull of weight 0.1 towards +z: the edge turns onto (1, 0, 0.1), by atan(0.1).
    Matrix r;
    ASSERT_TRUE(vd::tropismTurn(Vector(2, 0, 0), Vector(0, 0, 5), 0.1, r));
    Vector turned = r * Vector(1, 0, 0);
    EXPECT_NEAR(turned.x, std::cos(std::atan(0.1)), 1e-12);
    EXPECT_NEAR(turned.y, 0.0, 1e-12);
    EXPECT_NEAR(turned.z, std::sin(std::atan(0.1)), 1e-12);
}

// Geometry: a run of points

TEST(TropismBend, HandWorkedStraightLineTowardsZ) {
    // Points along x at t = 0, 0.5, 1, constant strength 0.2: each edge has weight 0.1. The first
    // edge turns onto (1, 0, 0.1); the second, already lifted by a1, turns onto its unit direction
    // plus (0, 0, 0.1).
    std::vector<Point> pts{Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)};
    std::vector<double> t{0, 0.5, 1};
    vd::bendTowards(pts, t, constantDirection(Vector(0, 0, 1)), constantStrength(0.2));

    double a1 = std::atan(0.1);
    EXPECT_NEAR(a1, 0.0997, 1e-4);
    double a2 = std::atan2(std::sin(a1) + 0.1, std::cos(a1));
    Point p1(std::cos(a1), 0, std::sin(a1));
    Point p2(p1.x + std::cos(a2), 0, p1.z + std::sin(a2));
    EXPECT_EQ(pts[0].x, 0.0);
    EXPECT_EQ(pts[0].z, 0.0);
    EXPECT_NEAR(pts[1].x, p1.x, 1e-12);
    EXPECT_NEAR(pts[1].y, 0.0, 1e-12);
    EXPECT_NEAR(pts[1].z, p1.z, 1e-12);
    EXPECT_NEAR(pts[2].x, p2.x, 1e-12);
    EXPECT_NEAR(pts[2].y, 0.0, 1e-12);
    EXPECT_NEAR(pts[2].z, p2.z, 1e-12);
}

TEST(TropismBend, KeepsEdgeLengthsAndFirstPoint) {
    std::mt19937 rng(4357);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 200; ++round) {
        std::vector<Point> pts = randomPolyline(rng, 2 + round % 12);
        if (round % 5 == 0)
            pts.insert(pts.begin() + 1, pts[1]); // a repeated point: a zero-length edge
        std::vector<double> t = evenParams(pts.size());
        std::vector<Point> before = pts;
        Vector dir(unit(rng), unit(rng), unit(rng));
        double strength = 3.0 * unit(rng);
        Point target(unit(rng) * 5, unit(rng) * 5, unit(rng) * 5);
        vd::TropismDirection towards =
            round % 2 ? constantDirection(dir) : [target](Point const& p) { return target - p; };
        vd::bendTowards(pts, t, towards, constantStrength(strength));

        EXPECT_EQ(pts[0].x, before[0].x);
        EXPECT_EQ(pts[0].y, before[0].y);
        EXPECT_EQ(pts[0].z, before[0].z);
        for (std::size_t i = 1; i < pts.size(); ++i)
            EXPECT_NEAR(dist(pts[i - 1], pts[i]), dist(before[i - 1], before[i]), 1e-9)
                << "round " << round << " edge " << i;
    }
}

TEST(TropismBend, ZeroStrengthMovesNothing) {
    std::mt19937 rng(7);
    std::vector<Point> pts = randomPolyline(rng, 9);
    std::vector<Point> before = pts;
    vd::bendTowards(pts, evenParams(pts.size()), constantDirection(Vector(0.3, -1, 2)),
                    constantStrength(0.0));
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].x, before[i].x);
        EXPECT_EQ(pts[i].y, before[i].y);
        EXPECT_EQ(pts[i].z, before[i].z);
    }
}

TEST(TropismBend, HorizontalLineRisesEdgeByEdge) {
    // A straight horizontal line pulled up: every edge ends nearer +z than it started (the
    // horizontal, pi/2 away), and each nearer than the one before.
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i)
        pts.emplace_back(i, 0.5 * i, 0);
    vd::bendTowards(pts, evenParams(pts.size()), constantDirection(Vector(0, 0, 1)), constantStrength(0.5));
    double previous = std::numbers::pi / 2;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        double a = angleTo(pts[i] - pts[i - 1], Vector(0, 0, 1));
        EXPECT_LT(a, previous) << "edge " << i;
        previous = a;
    }
}

TEST(TropismBend, TurnsWithRotatedInput) {
    // Rotating the points and the direction together rotates the result with them.
    std::mt19937 rng(99);
    Matrix rot = mt::rotate(0.7, Vector(1, 2, -0.5)) * mt::translate<double>(Vector(3, -1, 2));
    std::vector<Point> a = randomPolyline(rng, 8);
    std::vector<Point> b;
    for (Point const& p : a)
        b.push_back(rot * p);
    std::vector<double> t = evenParams(a.size());
    Vector d(0.2, 0.4, 1);
    vd::bendTowards(a, t, constantDirection(d), constantStrength(0.8));
    vd::bendTowards(b, t, constantDirection(rot * d), constantStrength(0.8));
    for (std::size_t i = 0; i < a.size(); ++i) {
        Point ra = rot * a[i];
        EXPECT_NEAR(ra.x, b[i].x, 1e-9);
        EXPECT_NEAR(ra.y, b[i].y, 1e-9);
        EXPECT_NEAR(ra.z, b[i].z, 1e-9);
    }
}

TEST(TropismBend, DirectionAskedAtCurrentEndPoint) {
    // The pull towards a target is asked with each edge end after the earlier turns moved it.
    std::vector<Point> pts{Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)};
    std::vector<Point> asked;
    Point target(0, 0, 5);
    vd::bendTowards(
        pts, std::vector<double>{0, 0.5, 1},
        [&](Point const& p) {
            asked.push_back(p);
            return target - p;
        },
        constantStrength(1.0));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].z, 0.0);
    EXPECT_GT(asked[1].z, 0.0); // carried up by the first turn
}

// Component

namespace {

// An in-memory spline that counts its `finish` calls.
class CountingSpline : public vd::SplineData {
public:
    int finished = 0;
    bool finish() override {
        ++finished;
        return true;
    }
};

// A target object with a given world-to-object matrix and, optionally, a spline.
class Target : public vd::BaseNode {
public:
    Matrix toObject;
    vd::Spline const* spline = nullptr;
    std::string getName() const override { return "target"; }
    Matrix getWorldToObject() const override { return toObject; }
    Matrix getParentToObject() const override { return toObject; }
    vd::Spline const* getObjSpline() const override { return spline; }
    double intersect(Point const&, Vector const&, bool) const override { return -1; }
};

// One open segment through the points, at evenly spaced parameters.
void makeLine(vd::SplineData& s, std::vector<Point> const& pts) {
    s.init(unsigned(pts.size()), 1);
    std::vector<double> t = evenParams(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        s.setLinearPoint(unsigned(i), t[i], pts[i]);
    s.setSegment(0, unsigned(pts.size()), false);
}

std::vector<Point> horizontalLine(int n) {
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(i, 0, 0);
    return pts;
}

Point pointAt(vd::Spline const& s, unsigned int i) {
    double t = 0;
    Point p;
    EXPECT_TRUE(s.getLinearPoint(i, t, p));
    return p;
}

struct TropismSetup {
    vd::Tropism tropism;
    vd::ParameterSetData params;
    TropismSetup() { EXPECT_TRUE(tropism.init(params, 100.0)); }
    void strength(double s) { params.setCurve(7001, vd::CurveParam(-1.0, 1.0, s, s, "id")); }
};

} // namespace

TEST(Tropism, DescribesItself) {
    vd::Tropism t;
    EXPECT_EQ(t.type(), "Tropism");
    EXPECT_EQ(t.isDeformer(), 2);
}

TEST(Tropism, InitWritesDefaults) {
    TropismSetup s;
    bool found = false;
    EXPECT_EQ(s.params.getInt(1101, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(s.params.getInt(7000, &found), 4);
    EXPECT_TRUE(found);
    EXPECT_FALSE(s.params.getBool(7003, &found));
    EXPECT_TRUE(found);
    vd::CurveParam const* c = s.params.getCurve(7001, &found);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMin(), -1.0);
    EXPECT_EQ(c->getMax(), 1.0);
    EXPECT_DOUBLE_EQ(c->evaluate(0.0), 0.2);
    EXPECT_DOUBLE_EQ(c->evaluate(0.7), 0.2);
}

TEST(Tropism, MissingStrengthIsReported) {
    vdtest::MessageRecorder log;
    vd::Tropism t;
    vd::ParameterSetData params;
    CountingSpline s;
    makeLine(s, horizontalLine(3));
    EXPECT_FALSE(t.deform(params, s, Matrix()));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Parameter Retrieval failed!");
    EXPECT_EQ(pointAt(s, 2).z, 0.0);
    EXPECT_EQ(s.finished, 0);
}

TEST(Tropism, DefaultsBendFirstEdgeByHandWorkedAngle) {
    // Along x at t = 0, 0.5, 1 with the default strength 0.2 towards +z: the first edge turns by
    // atan(0.1) and carries the last point along; then the second edge turns again.
    TropismSetup s;
    CountingSpline spline;
    makeLine(spline, horizontalLine(3));
    EXPECT_TRUE(s.tropism.deform(s.params, spline, Matrix()));
    double a1 = std::atan(0.1);
    double a2 = std::atan2(std::sin(a1) + 0.1, std::cos(a1));
    Point p1 = pointAt(spline, 1), p2 = pointAt(spline, 2);
    EXPECT_NEAR(p1.x, std::cos(a1), 1e-12);
    EXPECT_NEAR(p1.z, std::sin(a1), 1e-12);
    EXPECT_NEAR(p2.x, p1.x + std::cos(a2), 1e-12);
    EXPECT_NEAR(p2.z, p1.z + std::sin(a2), 1e-12);
    EXPECT_EQ(spline.finished, 1);
}

TEST(Tropism, AxisChoosesDirection) {
    // An edge along (1, 1, 1) turns towards the chosen axis: its angle to that axis shrinks.
    struct Case {
        const char* why;
        int axis;
        Vector towards;
    };
    const Case cases[] = {
        {"0 is +x", 0, Vector(1, 0, 0)},
        {"1 is -x", 1, Vector(-1, 0, 0)},
        {"2 is +y", 2, Vector(0, 1, 0)},
        {"3 is -y", 3, Vector(0, -1, 0)},
        {"4 is +z", 4, Vector(0, 0, 1)},
        {"5 is -z", 5, Vector(0, 0, -1)},
        {"7 falls back to +z", 7, Vector(0, 0, 1)},
        {"-1 falls back to +z", -1, Vector(0, 0, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        TropismSetup s;
        s.params.setInt(7000, c.axis);
        vd::SplineData spline;
        makeLine(spline, {Point(0, 0, 0), Point(1, 1, 1)});
        s.tropism.deform(s.params, spline, Matrix());
        Vector e = pointAt(spline, 1) - Point();
        double before = angleTo(Vector(1, 1, 1), c.towards);
        double expected = before - std::atan2(0.2 * std::sin(before), 1 + 0.2 * std::cos(before));
        EXPECT_NEAR(angleTo(e, c.towards), expected, 1e-12);
    }
}

TEST(Tropism, ZeroStrengthMovesNothing) {
    TropismSetup s;
    s.strength(0.0);
    vd::SplineData spline;
    makeLine(spline, {Point(0, 0, 0), Point(1, 2, 0), Point(3, 1, -1), Point(4, 4, 4)});
    vd::SplineData before = spline;
    EXPECT_TRUE(s.tropism.deform(s.params, spline, Matrix()));
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(pointAt(spline, i).x, pointAt(before, i).x);
        EXPECT_EQ(pointAt(spline, i).y, pointAt(before, i).y);
        EXPECT_EQ(pointAt(spline, i).z, pointAt(before, i).z);
    }
}

TEST(Tropism, HorizontalSplineRisesEdgeByEdgeKeepingLengths) {
    TropismSetup s;
    s.strength(0.6);
    vd::SplineData spline;
    makeLine(spline, horizontalLine(12));
    EXPECT_TRUE(s.tropism.deform(s.params, spline, Matrix()));
    double previous = std::numbers::pi / 2;
    EXPECT_EQ(pointAt(spline, 0).x, 0.0);
    EXPECT_EQ(pointAt(spline, 0).z, 0.0);
    for (unsigned i = 1; i < 12; ++i) {
        Vector e = pointAt(spline, i) - pointAt(spline, i - 1);
        EXPECT_NEAR(e.length(), 1.0, 1e-12);
        double a = angleTo(e, Vector(0, 0, 1));
        EXPECT_LT(a, previous) << "edge " << i;
        previous = a;
    }
}

TEST(Tropism, EachSegmentKeepsItsFirstPoint) {
    TropismSetup s;
    vd::SplineData spline;
    spline.init(5, 2);
    std::vector<std::pair<double, Point>> pts{{0, Point(0, 0, 0)},
                                              {0.5, Point(1, 0, 0)},
                                              {1, Point(2, 0, 0)},
                                              {0, Point(5, 5, 0)},
                                              {1, Point(5, 6, 0)}};
    for (unsigned i = 0; i < 5; ++i)
        spline.setLinearPoint(i, pts[i].first, pts[i].second);
    spline.setSegment(0, 3, false);
    spline.setSegment(1, 2, false);
    EXPECT_TRUE(s.tropism.deform(s.params, spline, Matrix()));
    EXPECT_EQ(pointAt(spline, 0).z, 0.0);
    EXPECT_EQ(pointAt(spline, 3).x, 5.0);
    EXPECT_EQ(pointAt(spline, 3).y, 5.0);
    EXPECT_EQ(pointAt(spline, 3).z, 0.0);
    // The second segment's only edge turns by atan(0.2): weight 0.2 over t in [0, 1].
    Point p = pointAt(spline, 4);
    EXPECT_NEAR(p.y, 5 + std::cos(std::atan(0.2)), 1e-12);
    EXPECT_NEAR(p.z, std::sin(std::atan(0.2)), 1e-12);
    double t = -1;
    spline.getLinearPoint(4, t, p);
    EXPECT_EQ(t, 1.0); // parameters stay
}

TEST(Tropism, GrowthRelativeStretchesTheStrengthCurve) {
    // Strength rising from 0 to 1; an edge from t = 0 to 0.25. Relative to a growth of 0.5 the
    // curve is integrated over [0, 0.5]: 0.125, instead of 0.03125 over [0, 0.25].
    struct Case {
        const char* why;
        bool relative;
        double growth, parentGrowth, weight;
    };
    const Case cases[] = {
        {"absolute", false, 0.5, 1.0, 0.03125},
        {"relative to growth 0.5", true, 0.5, 1.0, 0.125},
        {"relative to growths 0.5 and 0.5: over [0, 1]", true, 0.5, 0.5, 0.5},
        {"nothing grown: no turn", true, 0.0, 1.0, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        TropismSetup s;
        s.params.setCurve(7001, vd::CurveParam(-1.0, 1.0, 0.0, 1.0, "id"));
        s.params.setBool(7003, c.relative);
        s.params.setState(Matrix(), Matrix(), 0, c.growth, 1.0, 1.0, 0, 1);
        s.params.setFloat(1010, c.parentGrowth);
        vd::SplineData spline;
        spline.init(2, 1);
        spline.setLinearPoint(0, 0.0, Point(0, 0, 0));
        spline.setLinearPoint(1, 0.25, Point(1, 0, 0));
        spline.setSegment(0, 2, false);
        s.tropism.deform(s.params, spline, Matrix());
        Point p = pointAt(spline, 1);
        EXPECT_NEAR(std::atan2(p.z, p.x), std::atan(c.weight), 1e-12);
    }
}

TEST(Tropism, TowardsTargetPositionThroughSplineMatrix) {
    // Mode 1: the edge end is taken into the target's space by m, the pull runs from it to the
    // target's position and comes back through the inverse of m. Two-point spline from (0, 0, 0)
    // to (1, 0, 0), strength 0.2: the edge turns by atan2(0.2 sin b, 1 + 0.2 cos b) towards the
    // pull, b being the angle between the edge and the pull in the spline's space.
    struct Case {
        const char* why;
        Matrix m;
        Point target;
        Vector pull; // worked by hand, in the spline's space
    };
    const Case cases[] = {
        {"same space", Matrix(), Point(1, 0, 5), Vector(0, 0, 5)},
        {"spline shifted by -3 along x", mt::translate<double>(Vector(-3, 0, 0)), Point(1, 0, 5),
         Vector(3, 0, 5)},
        {"spline turned a quarter about z", mt::zrotate(std::numbers::pi / 2), Point(0, 0, 5),
         Vector(-1, 0, 5)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        TropismSetup s;
        Target target;
        target.toObject = mt::translate<double>(c.target - Point());
        s.params.setInt(1101, 1);
        s.params.setObject(7002, &target);
        vd::SplineData spline;
        makeLine(spline, horizontalLine(2));
        EXPECT_TRUE(s.tropism.deform(s.params, spline, c.m));
        double b = angleTo(Vector(1, 0, 0), c.pull);
        double turned = std::atan2(0.2 * std::sin(b), 1 + 0.2 * std::cos(b));
        Vector e = pointAt(spline, 1) - Point();
        EXPECT_NEAR(angleTo(e, Vector(1, 0, 0)), turned, 1e-12);
        EXPECT_NEAR(angleTo(e, c.pull), b - turned, 1e-12);
    }
}

TEST(Tropism, AlongTargetSplineTangent) {
    // Mode 2 along a target spline that runs up z: like the +z axis. Without a target spline, or
    // where no closest point is found, nothing turns.
    vd::SplineData up;
    makeLine(up, {Point(0, 0, 0), Point(0, 0, 10)});
    vd::SplineData single;
    makeLine(single, {Point(0, 0, 0)});
    struct Case {
        const char* why;
        vd::Spline const* targetSpline;
        bool withTarget;
        double turned;
        int finished;
    };
    const Case cases[] = {
        {"tangent of a spline up z", &up, true, std::atan(0.2), 1},
        {"no target: nothing done", nullptr, false, 0.0, 0},
        {"target without spline: nothing done", nullptr, true, 0.0, 0},
        {"no closest point on a one-point spline: no turn", &single, true, 0.0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        TropismSetup s;
        Target target;
        target.spline = c.targetSpline;
        s.params.setInt(1101, 2);
        if (c.withTarget)
            s.params.setObject(7002, &target);
        CountingSpline spline;
        makeLine(spline, horizontalLine(2));
        EXPECT_TRUE(s.tropism.deform(s.params, spline, Matrix()));
        Point p = pointAt(spline, 1);
        EXPECT_NEAR(std::atan2(p.z, p.x), c.turned, 1e-12);
        EXPECT_EQ(spline.finished, c.finished);
    }
}
