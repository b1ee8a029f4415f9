#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "mt/Matrix.h"
#include "vd/CurvatureSpline.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kPi = std::numbers::pi;

vd::CurvatureRatesAt constantRates(Vector turn, Vector move) {
    return [=](double) { return vd::CurvatureRates{turn, move}; };
}

Point positionOf(Matrix const& m) {
    return m * Point();
}

void expectNear(Point const& a, Point const& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

// Geometry: the walk

TEST(CurvatureWalk, StraightDefaultWalk) {
    // Steps 20, length 1, a move of 500 along z per unit: 21 frames at u = i / 20, standing on the z
    // axis 500 / 20 = 25 apart, none turned.
    vd::CurvatureFrames frames;
    vd::curvatureWalk(20.0, true, 1.0, 1.0, constantRates(Vector(), Vector(0, 0, 500)), frames);
    ASSERT_EQ(frames.size(), 21u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].second, i / 20.0, 1e-15);
        expectNear(positionOf(frames[i].first), Point(0, 0, 25.0 * i));
        EXPECT_NEAR(frames[i].first.getUp().z, 1.0, 1e-15);
    }
}

TEST(CurvatureWalk, ConstantTurnsWalkCircularArcs) {
    // A constant turn theta per step and a step d: the walker heads at angle k * theta after step k,
    // so it runs along a circle of radius R = d / (2 sin(theta / 2)). From the sums of sines and
    // cosines, frame i stands at R (sin((i + 1/2) theta) - sin(theta / 2)) along the start heading
    // and R (cos(theta / 2) - cos((i + 1/2) theta)) to the side it turns to.
    struct Case {
        const char* why;
        Vector turn;
        Vector side; // the side the walk bends to
    };
    const Case cases[] = {
        {"x turn (applied negated) bends towards +y", Vector(2, 0, 0), Vector(0, 1, 0)},
        {"negative x turn bends towards -y", Vector(-2, 0, 0), Vector(0, -1, 0)},
        {"y turn bends towards +x", Vector(0, 2, 0), Vector(1, 0, 0)},
    };
    double steps = 20, length = 3, zMove = 4;
    double theta = 2.0 * length / (steps + 1); // turn rate 2 scaled by L / (N + 1)
    double d = zMove * length / steps;
    double radius = d / (2 * std::sin(theta / 2));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        vd::CurvatureFrames frames;
        vd::curvatureWalk(steps, true, 1.0, length, constantRates(c.turn, Vector(0, 0, zMove)), frames);
        ASSERT_EQ(frames.size(), 21u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            double along = radius * (std::sin((i + 0.5) * theta) - std::sin(theta / 2));
            double aside = radius * (std::cos(theta / 2) - std::cos((i + 0.5) * theta));
            expectNear(positionOf(frames[i].first), Point() + (Vector(0, 0, along) + c.side * aside));
            // The heading (frame z axis) has turned by i * theta.
            Vector up = frames[i].first.getUp();
            EXPECT_NEAR(up * Vector(0, 0, 1), std::cos(i * theta), 1e-12);
            EXPECT_NEAR(up * c.side, std::sin(i * theta), 1e-12);
        }
    }
}

TEST(CurvatureWalk, ZTurnSpinsFrameWithoutMovingOffLine) {
    // A turn about the walker's own heading (applied negated) twists the frame but leaves it on z.
    vd::CurvatureFrames frames;
    vd::curvatureWalk(4.0, true, 1.0, 5.0, constantRates(Vector(0, 0, 1), Vector(0, 0, 2)), frames);
    ASSERT_EQ(frames.size(), 5u);
    double step = 5.0 / 5.0; // turn rate 1 scaled by L / (N + 1)
    for (std::size_t i = 0; i < frames.size(); ++i) {
        expectNear(positionOf(frames[i].first), Point(0, 0, 2.5 * i));
        Vector right = frames[i].first.getRight();
        EXPECT_NEAR(right.x, std::cos(i * step), 1e-12);
        EXPECT_NEAR(right.y, -std::sin(i * step), 1e-12);
    }
}

TEST(CurvatureWalk, StretchActsOnZMovesOnly) {
    vd::CurvatureFrames frames;
    vd::curvatureWalk(2.0, true, 3.0, 2.0, constantRates(Vector(), Vector(1, 2, 1)), frames);
    ASSERT_EQ(frames.size(), 3u);
    expectNear(positionOf(frames[2].first), Point(2, 4, 6)); // moves scaled by L / N = 1
}

TEST(CurvatureWalk, FractionalCountShortensLastStep) {
    // Steps 2.5 with the fractional count: 3 steps, frames at u = 0, 0.4, 0.8, 1. The last step
    // moves half as far and turns by sin(pi / 4) of a full turn.
    double steps = 2.5, length = 1.0, rate = 1.5, zMove = 2.0;
    vd::CurvatureFrames frames;
    vd::curvatureWalk(steps, true, 1.0, length, constantRates(Vector(rate, 0, 0), Vector(0, 0, zMove)),
                      frames);
    ASSERT_EQ(frames.size(), 4u);
    const double u[] = {0.0, 0.4, 0.8, 1.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(frames[i].second, u[i], 1e-15);

    double turn = rate * length / (steps + 1);
    double d = zMove * length / steps;
    // Headings after each step, measured from z towards +y, and step lengths.
    double h1 = turn, h2 = 2 * turn, h3 = 2 * turn + turn * std::sin(kPi / 4);
    Point p(0, 0, 0);
    Point expected[4] = {p, p, p, p};
    expected[1] = Point(0, d * std::sin(h1), d * std::cos(h1));
    expected[2] = Point(0, expected[1].y + d * std::sin(h2), expected[1].z + d * std::cos(h2));
    expected[3] = Point(0, expected[2].y + 0.5 * d * std::sin(h3), expected[2].z + 0.5 * d * std::cos(h3));
    for (int i = 0; i < 4; ++i)
        expectNear(positionOf(frames[i].first), expected[i]);
}

TEST(CurvatureWalk, WholeCountTakesFullSteps) {
    // Steps 2.5 without the fractional count: 2 full steps at u = 0, 0.5, 1, each moving L / N.
    vd::CurvatureFrames frames;
    vd::curvatureWalk(2.5, false, 1.0, 1.0, constantRates(Vector(), Vector(0, 0, 5)), frames);
    ASSERT_EQ(frames.size(), 3u);
    const double u[] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].second, u[i]);
        expectNear(positionOf(frames[i].first), Point(0, 0, 2.0 * i));
    }
}

TEST(CurvatureWalk, NoStepGivesSingleFrameAtParameterZero) {
    // Fewer steps than one: no step is taken. The single frame is the start, at u = 0, where i /
    // count would be 0 / 0.
    struct Case {
        const char* why;
        double steps;
        bool fractional;
    };
    const Case cases[] = {
        {"whole count of half a step", 0.5, false},
        {"whole count of almost one step", 0.999, false},
        {"fractional count of zero steps", 0.0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        vd::CurvatureFrames frames;
        vd::curvatureWalk(c.steps, c.fractional, 1.0, 1.0, constantRates(Vector(1, 1, 1), Vector(1, 1, 1)),
                          frames);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].second, 0.0);
        expectNear(positionOf(frames[0].first), Point(0, 0, 0));
    }
}

TEST(CurvatureWalk, CurvesReadAtParameterBeforeEachStep) {
    std::vector<double> asked;
    vd::CurvatureFrames frames;
    vd::curvatureWalk(
        4.0, true, 1.0, 1.0,
        [&](double u) {
            asked.push_back(u);
            return vd::CurvatureRates{Vector(), Vector(0, 0, 1)};
        },
        frames);
    std::vector<double> expected{0.0, 0.25, 0.5, 0.75};
    EXPECT_EQ(asked, expected);
}

TEST(CurvatureWalk, ReplacesEarlierFrames) {
    vd::CurvatureFrames frames(7);
    vd::curvatureWalk(1.0, true, 1.0, 1.0, constantRates(Vector(), Vector(0, 0, 1)), frames);
    EXPECT_EQ(frames.size(), 2u);
}
