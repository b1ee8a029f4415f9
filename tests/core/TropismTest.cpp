#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mt/Matrix.h"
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
