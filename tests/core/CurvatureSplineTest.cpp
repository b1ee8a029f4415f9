#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "GeomTestMessages.h"
#include "mt/Matrix.h"
#include "vd/Count.h"
#include "vd/CurvatureSpline.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSetData.h"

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

TEST(CurvatureWalk, StepsWithoutACountMakeNoFrames) {
    // Like NaN, an infinite count of steps is no count: nothing is walked, and the frames of an
    // earlier walk are gone.
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* why;
        double steps;
    };
    const Case cases[] = {
        {"not a number", std::nan("")},
        {"infinitely many", inf},
        {"minus infinity", -inf},
        {"negative", -3.0},
    };
    for (bool fractional : {true, false}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.why);
            vd::CurvatureFrames frames;
            vd::curvatureWalk(5.0, fractional, 1.0, 1.0, constantRates(Vector(), Vector(0, 0, 1)), frames);
            vd::curvatureWalk(c.steps, fractional, 1.0, 1.0, constantRates(Vector(), Vector(0, 0, 1)),
                              frames);
            EXPECT_TRUE(frames.empty());
        }
    }
}

TEST(CurvatureWalk, HugeStepCountsWalkTheBoundedCountOverTheSameLength) {
    // Steps beyond the bound are the bound's steps, each length / bound long: the walk still ends
    // where the whole length takes it (500 along z), with u running to 1.
    for (bool fractional : {true, false}) {
        for (double steps : {1e9, 3e9, 1e300}) {
            SCOPED_TRACE(steps);
            vd::CurvatureFrames frames;
            vd::curvatureWalk(steps, fractional, 1.0, 1.0, constantRates(Vector(), Vector(0, 0, 500)),
                              frames);
            ASSERT_EQ(frames.size(), static_cast<std::size_t>(vd::countLimit) + 1);
            EXPECT_EQ(frames.back().second, 1.0);
            expectNear(positionOf(frames.back().first), Point(0, 0, 500), 1e-6);
        }
    }
}

TEST(CurvatureWalk, StepCountsBelowTheFloorMakeOnlyTheStart) {
    // The length is divided by the steps: a subnormal count (5e-324 turned 1 into infinity) walks
    // no step, as a count of 0 does; the walk is its start alone.
    double const counts[] = {std::numeric_limits<double>::denorm_min(), 1e-310, std::numeric_limits<double>::min(),
                             1e-300, 0.99 * vd::countFloor, -std::numeric_limits<double>::denorm_min()};
    for (bool fractional : {true, false}) {
        for (double steps : counts) {
            SCOPED_TRACE(steps);
            vd::CurvatureFrames frames;
            vd::curvatureWalk(steps, fractional, 1.0, 1.0, constantRates(Vector(1, 1, 1), Vector(0, 0, 500)),
                              frames);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].second, 0.0);
            expectNear(positionOf(frames[0].first), Point(0, 0, 0));
        }
    }
}

TEST(CurvatureWalk, TheSmallestCountWalksTheWholeLengthInOneShortStep) {
    // At the floor a fractional count makes one step shortened to the fraction N of a step L / N:
    // N * L / N = L, so the walk still ends L times the move, 500, from the start, turned about x
    // by a = sin(N pi / 2) * L / (N + 1), about N pi / 2. The fraction 1 - (1 - N) is exact only
    // to about 5e-9 of N.
    double const n = vd::countFloor;
    double const a = std::sin(n * kPi / 2) / (n + 1.0);
    vd::CurvatureFrames frames;
    vd::curvatureWalk(n, true, 1.0, 1.0, constantRates(Vector(1, 0, 0), Vector(0, 0, 500)), frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].second, 1.0);
    Point const end = positionOf(frames[1].first);
    EXPECT_NEAR(end.x, 0.0, 1e-12);
    EXPECT_NEAR(end.y, 500 * std::sin(a), 1e-12);
    EXPECT_NEAR(end.z, 500 * std::cos(a), 500 * 1e-8);
}

TEST(CurvatureWalk, SizesBeyondTheBoundWalkAsTheBound) {
    // The largest doubles as length or stretch: every move is finite, and the walk is the walk of
    // the bound itself.
    double const max = std::numeric_limits<double>::max();
    struct Case {
        const char* why;
        double zStretch, length, boundZStretch, boundLength;
    };
    const Case cases[] = {
        {"the largest length", 1.0, max, 1.0, vd::sizeLimit},
        {"the most negative length", 1.0, -max, 1.0, -vd::sizeLimit},
        {"the largest stretch", max, 1.0, vd::sizeLimit, 1.0},
        {"the most negative stretch", -max, 1.0, -vd::sizeLimit, 1.0},
        {"both", max, max, vd::sizeLimit, vd::sizeLimit},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        vd::CurvatureFrames frames, bound;
        auto const rates = constantRates(Vector(0.3, 0.2, 0.1), Vector(1, 2, 500));
        vd::curvatureWalk(20.0, true, c.zStretch, c.length, rates, frames);
        vd::curvatureWalk(20.0, true, c.boundZStretch, c.boundLength, rates, bound);
        ASSERT_EQ(frames.size(), 21u);
        ASSERT_EQ(bound.size(), 21u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            Point const p = positionOf(frames[i].first);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(frames[i].first.at(r, k), bound[i].first.at(r, k)) << i << ": " << r << ", " << k;
        }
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

// Component

namespace {

struct CurvatureSetup {
    vd::CurvatureSpline spline;
    vd::ParameterSetData params;
    explicit CurvatureSetup(double size = 100.0) { EXPECT_TRUE(spline.init(params, size)); }
    void constant(long id, double value) {
        params.setCurve(id, vd::CurveParam(-10.0, 10.0, value, value, "id"));
    }
};

void expectMatrixNear(Matrix const& a, Matrix const& b, double eps = 1e-12) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), eps) << "element (" << r << ", " << c << ")";
}

} // namespace

TEST(CurvatureSpline, DescribesItself) {
    vd::CurvatureSpline s;
    vd::ParameterSetData params;
    EXPECT_EQ(s.type(), "Curvature Spline");
    EXPECT_FALSE(s.makesMesh(params));
    EXPECT_TRUE(s.linkAllowed());
    EXPECT_FALSE(s.isEditable());
    EXPECT_EQ(s.isDeformer(), 0);
    // Not editable: the writing side refuses.
    EXPECT_FALSE(s.init(3u, 1u));
    EXPECT_FALSE(s.setLinearPoint(0, 0.0, Point()));
    // Nothing walked yet: one empty segment, identity frames.
    EXPECT_EQ(s.getSegmentCount(), 1u);
    EXPECT_EQ(s.getLinearPointCount(), 0u);
    EXPECT_TRUE(!s);
    expectMatrixNear(s.uniformSpace(0.5, 0, true), Matrix());
}

TEST(CurvatureSpline, InitWritesDefaults) {
    CurvatureSetup s(100.0);
    bool found = false;
    EXPECT_EQ(s.params.getFloat(1102, &found), 20.0);
    EXPECT_TRUE(found);
    EXPECT_TRUE(s.params.getBool(1105, &found));
    EXPECT_EQ(s.params.getFloat(1201, &found), 1.0);
    EXPECT_EQ(s.params.getFloat(1202, &found), 1.0);
    struct Curve {
        long id;
        double min, max, value;
    };
    double const pi = kPi;
    const Curve curves[] = {{1203, -pi, pi, 0}, {1205, -pi, pi, 0}, {1204, -pi, pi, 0},
                            {1206, -5, 5, 0},   {1208, -5, 5, 0},   {1207, -500, 1000, 500}};
    for (Curve const& c : curves) {
        SCOPED_TRACE(c.id);
        vd::CurveParam const* curve = s.params.getCurve(c.id, &found);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->getMin(), c.min);
        EXPECT_EQ(curve->getMax(), c.max);
        EXPECT_EQ(curve->evaluate(0.0), c.value);
        EXPECT_EQ(curve->evaluate(1.0), c.value);
    }
}

TEST(CurvatureSpline, DefaultsStandOnZAxis) {
    // Size 100: 21 frames at u = 0, 0.05, ..., 1, each step moving 500 / 20 = 25 up z, no turn.
    CurvatureSetup s(100.0);
    EXPECT_TRUE(s.spline.create(s.params, 1.0));
    ASSERT_EQ(s.spline.getLinearPointCount(), 21u);
    EXPECT_EQ(s.spline.getSegmentPointCount(0), 21u);
    EXPECT_EQ(s.spline.getSegmentPointCount(1), 0u);
    EXPECT_FALSE(s.spline.isSegmentClosed(0));
    for (unsigned i = 0; i < 21; ++i) {
        double t = -1;
        Point p;
        ASSERT_TRUE(s.spline.getLinearPoint(i, t, p));
        EXPECT_NEAR(t, i * 0.05, 1e-15);
        EXPECT_NEAR(p.x, 0.0, 1e-12);
        EXPECT_NEAR(p.y, 0.0, 1e-12);
        EXPECT_NEAR(p.z, 25.0 * i, 1e-9);
        Matrix m;
        ASSERT_TRUE(s.spline.getLinearSpace(i, t, m));
        expectMatrixNear(m, mt::translate<double>(Vector(0, 0, 25.0 * i)), 1e-9);
    }
    double t = 0;
    Point p;
    Matrix m;
    EXPECT_FALSE(s.spline.getLinearPoint(21, t, p));
    EXPECT_FALSE(s.spline.getLinearSpace(21, t, m));
}

TEST(CurvatureSpline, ConstantXTurnStepsByAFixedRelativeTurn) {
    // curv_rota_x of 1, length 1, 20 steps: each frame is the one before turned by -1/21 about its
    // own x axis and moved along its new z axis.
    CurvatureSetup s(1.0);
    s.constant(1203, 1.0);
    ASSERT_TRUE(s.spline.create(s.params, 1.0));
    auto const& frames = s.spline.frames();
    ASSERT_EQ(frames.size(), 21u);
    // Written as the frame relative to the one before: F_i * inverse(F_(i-1)).
    for (std::size_t i = 1; i < frames.size(); ++i) {
        Matrix rel = frames[i].first * frames[i - 1].first.inverted();
        // Rotation block: xrotate(-1/21); row 3: the move (0, 0, 0.25) turned by it.
        EXPECT_NEAR(rel.at(1, 1), std::cos(1.0 / 21), 1e-12);
        EXPECT_NEAR(rel.at(1, 2), -std::sin(1.0 / 21), 1e-12);
        EXPECT_NEAR(rel.at(2, 1), std::sin(1.0 / 21), 1e-12);
        EXPECT_NEAR(rel.at(0, 0), 1.0, 1e-12);
        EXPECT_NEAR(rel.at(3, 1), 0.25 * std::sin(1.0 / 21), 1e-12);
        EXPECT_NEAR(rel.at(3, 2), 0.25 * std::cos(1.0 / 21), 1e-12);
    }
}

TEST(CurvatureSpline, FractionalAndWholeCounts) {
    struct Case {
        const char* why;
        double steps;
        bool fractional;
        std::vector<double> u;
        std::vector<double> z; // heights, with a move of 1 per unit and length 1
    };
    const Case cases[] = {
        {"2.5 fractional: 3 steps, the last half as long", 2.5, true, {0, 0.4, 0.8, 1}, {0, 0.4, 0.8, 1.0}},
        {"2.5 whole: 2 full steps", 2.5, false, {0, 0.5, 1}, {0, 0.4, 0.8}},
        {"0.5 whole: no step, the single frame at u = 0", 0.5, false, {0}, {0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        CurvatureSetup s(1.0);
        s.params.setFloat(1102, c.steps);
        s.params.setBool(1105, c.fractional);
        s.constant(1207, 1.0);
        ASSERT_TRUE(s.spline.create(s.params, 1.0));
        ASSERT_EQ(s.spline.getLinearPointCount(), c.u.size());
        for (unsigned i = 0; i < c.u.size(); ++i) {
            double t = -1;
            Point p;
            s.spline.getLinearPoint(i, t, p);
            EXPECT_NEAR(t, c.u[i], 1e-15);
            EXPECT_NEAR(p.z, c.z[i], 1e-12);
        }
    }
}

TEST(CurvatureSpline, MissingCurvesReportedAndFramesKept) {
    struct Case {
        const char* why;
        long missing;
        const char* message;
    };
    const Case cases[] = {
        {"turn about y", 1205, "Parameter Retrieval failed!CurvatureSpline::curv_rota_x,y,z"},
        {"move along z", 1207, "Parameter Retrieval failed!CurvatureSpline::curv_tran_x,y,z"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        CurvatureSetup s(100.0);
        ASSERT_TRUE(s.spline.create(s.params, 1.0));
        vd::ParameterSetData params;
        for (long id : {1102L, 1201L, 1202L})
            params.setFloat(id, s.params.getFloat(id));
        params.setFloat(1102, 4.0);
        for (long id : {1203L, 1204L, 1205L, 1206L, 1207L, 1208L})
            if (id != c.missing)
                params.setCurve(id, *s.params.getCurve(id));
        vdtest::MessageRecorder log;
        EXPECT_FALSE(s.spline.create(params, 1.0));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0], c.message);
        EXPECT_EQ(s.spline.getLinearPointCount(), 21u);
    }
}

TEST(CurvatureSpline, LinkFramesOnlyForPrimitiveBit) {
    CurvatureSetup s(100.0);
    std::vector<vd::LinkSegment> links;
    EXPECT_EQ(s.spline.linkCSys(s.params, 4, links, 1.0), 0);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(s.spline.getLinearPointCount(), 0u); // not rebuilt

    s.params.setFloat(1102, 4.0);
    EXPECT_EQ(s.spline.linkCSys(s.params, 1 | 4, links, 1.0), 1);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].type, vd::LinkPrimitive);
    EXPECT_FALSE(links[0].closed);
    ASSERT_EQ(links[0].links.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        vd::Link const& l = links[0].links[k];
        EXPECT_TRUE(l.hasState);
        EXPECT_EQ(l.v, k * 0.25);
        EXPECT_EQ(l.index, k);
        EXPECT_EQ(l.count, 5);
        EXPECT_EQ(l.state6000, 1.0);
        EXPECT_EQ(l.state6003, 1.0);
        EXPECT_EQ(l.state6004, 1.0);
        expectMatrixNear(l.frame, mt::translate<double>(Vector(0, 0, 125.0 * k)), 1e-9);
    }
}

TEST(CurvatureSpline, UniformSpaceBlendsNeighbouringFrames) {
    // Steps 2 with a z turn: frames at u = 0, 0.5, 1, each twisted further about z.
    CurvatureSetup s(1.0);
    s.params.setFloat(1102, 2.0);
    s.constant(1204, 1.5);
    ASSERT_TRUE(s.spline.create(s.params, 1.0));
    auto const& f = s.spline.frames();
    ASSERT_EQ(f.size(), 3u);
    struct Case {
        const char* why;
        double t;
        Matrix expected;
    };
    const Case cases[] = {
        {"at a frame's parameter: that frame", 0.5, f[1].first},
        {"a quarter of the way between frames 1 and 2", 0.625, f[1].first * 0.75 + f[2].first * 0.25},
        {"halfway between frames 0 and 1", 0.25, f[0].first * 0.5 + f[1].first * 0.5},
        {"before the first: the first", -0.5, f[0].first},
        {"beyond the last: the last", 1.5, f[2].first},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        expectMatrixNear(s.spline.uniformSpace(c.t, 0, true), c.expected);
        expectMatrixNear(s.spline.uniformSpace(c.t, 7, false), c.expected); // segment plays no part
        Point p = s.spline.uniformPosition(c.t, 0);
        EXPECT_NEAR(p.z, c.expected.at(3, 2), 1e-12);
        Vector up = s.spline.uniformTangent(c.t, 0, false);
        EXPECT_NEAR(up.x, c.expected.at(2, 0), 1e-12);
        EXPECT_NEAR(up.y, c.expected.at(2, 1), 1e-12);
        EXPECT_NEAR(up.z, c.expected.at(2, 2), 1e-12);
    }
}
