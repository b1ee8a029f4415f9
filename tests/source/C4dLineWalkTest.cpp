/*
 * Checks that uniformSpaces, the batch walk of a C4dLine, gives each parameter of a run exactly
 * the bits that the one-parameter calls uniformPosition and uniformSpace give. The first test
 * crosses eight line subjects with twelve runs of parameters in both sharp and smooth modes. The
 * subjects are a bent and turned line, a long path with repeated parameters, several segments, a
 * closed one, a one-point one, a missing index, an overlong segment table and no line at all. The
 * runs come in any order and include NaN, infinities and signed zeros. The second test checks
 * positions against worked numbers. Both tests keep a host::Session alive while lines are built
 * and freed.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "C4dLine.h"
#include "HostAdapterSupport.h"
#include "Session.h"

using plugintest::samePoint;

// A frame per copy along a host line: the frames of a whole run must be the ones asked one
// parameter at a time, to the bit, whatever order the parameters come in.

namespace {

// NaN and the infinities go into the runs so that the walk has to treat them exactly as the single
// calls do.
double const kNaN = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();

/// A line of the given segments; point k is p[k] in host axes with parameter r[k].
LineObject* makeLine(std::vector<Int32> const& segments, std::vector<Vector64> const& p,
                     std::vector<double> const& r) {
    // Alloc takes the point count, then the segment count. r is read at every index of p, so it
    // must be at least as long as p. The caller frees the result through BaseObject::Free.
    LineObject* l = LineObject::Alloc(static_cast<Int32>(p.size()), static_cast<Int32>(segments.size()));
    for (std::size_t s = 0; s < segments.size(); ++s)
        l->GetSegmentW()[s].cnt = segments[s];
    for (std::size_t k = 0; k < p.size(); ++k) {
        l->GetPointW()[k] = p[k];
        l->GetLineW()[k] = r[k];
    }
    return l;
}

/// Points along the host x axis.
std::vector<Vector64> alongX(std::vector<double> const& x) {
    std::vector<Vector64> p;
    for (double v : x)
        p.emplace_back(v, 0, 0);
    return p;
}

// Compares the stored representations, so 0.0 and -0.0 count as different, and NaNs with the same
// bits count as equal, which == would not give.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Passes only on an exact match of every coordinate; otherwise the result comes from samePoint
// with a bitwise note appended.
testing::AssertionResult identicalPoint(mt::Point const& got, mt::Point const& want) {
    if (sameBits(got.x, want.x) && sameBits(got.y, want.y) && sameBits(got.z, want.z))
        return testing::AssertionSuccess();
    return samePoint(got, want) << " (bitwise)";
}

testing::AssertionResult identicalMatrix(mt::BaseMatrix<double> const& got,
                                         mt::BaseMatrix<double> const& want) {
    // Checks all sixteen entries and reports the first row and column that differ, with both
    // values.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!sameBits(got.at(r, c), want.at(r, c)))
                return testing::AssertionFailure() << "differs at (" << r << ", " << c
                                                   << "): " << got.at(r, c) << " vs " << want.at(r, c);
    return testing::AssertionSuccess();
}

std::vector<mt::BaseMatrix<double>> framesOf(C4dLine const& line, std::vector<double> const& ts,
                                             unsigned segment, bool smooth) {
    // The output vector is sized to the run first because uniformSpaces fills the caller's vector,
    // one frame per parameter at the same index.
    std::vector<mt::BaseMatrix<double>> frames(ts.size());
    line.uniformSpaces(ts, segment, smooth, frames);
    return frames;
}

} // namespace

TEST(LineWalk, FramesMatchOneParameterAtATime) {
    host::Session session;

    // Five points off any axis, read through a turned and shifted matrix, so that the blends round.
    LineObject* bent = makeLine(
        {5}, {{0, 0, 0}, {0.37, 0.84, 0.01}, {0.74, 0.91, 0.04}, {1.11, 0.14, 0.09}, {1.48, -0.76, 0.16}},
        {0, 0.13, 0.41, 0.77, 1});
    // The axes (0.6, 0.8, 0) and (-0.8, 0.6, 0) turn the line about z, so the products of the
    // coordinates do not come out exact and any change in the order of the blends would show in
    // the bits.
    Matrix64 const turned(Vector64(0.1, -3.3, 7.7), Vector64(0.6, 0.8, 0), Vector64(-0.8, 0.6, 0),
                          Vector64(0, 0, 1));

    // A long path with uneven steps and runs of equal parameters, like a host line's.
    std::vector<Vector64> longPoints;
    std::vector<double> longParams;
    double r = 0;
    // Steps are 0.001 + 0.01 * ((7k) % 5), from 0.001 to 0.041. When k % 17 == 3 (k = 3, 20, 37,
    // ...) r does not grow, so points k and k+1 share a parameter. k = 199 still grows r, so after
    // the division the parameters run from 0 to just below 1.
    for (int k = 0; k < 200; ++k) {
        longPoints.emplace_back(std::sin(k * 0.3) * 5, k * 0.25, std::cos(k * 0.7));
        longParams.push_back(r);
        if (k % 17 != 3)
            r += 0.001 + 0.01 * ((k * 7) % 5);
    }
    for (double& p : longParams)
        p /= r;
    LineObject* path = makeLine({200}, longPoints, longParams);

    // Two segments, the second closed, then a segment of one point.
    LineObject* parts =
        makeLine({3, 4, 1}, alongX({0, 1, 2, 10, 11, 12, 13, 20}), {0, 0.5, 1, 0, 0.3, 0.6, 1, 0});
    // Segment 1 holds the points at x 10 to 13 with parameters 0, 0.3, 0.6 and 1; segment 2 is the
    // single point at x 20.
    parts->GetSegmentW()[1].closed = true;

    // A segment table that claims more points than the line has.
    LineObject* short_ = makeLine({3}, alongX({0, 1, 2}), {0, 0.5, 1});
    // The table claims five points over three, and the walk must match the single calls whatever
    // they do with this.
    short_->GetSegmentW()[0].cnt = 5;

    // The third argument is 0 for every line; none is built by default and has no host line behind
    // it.
    C4dLine const bentLine(bent, turned, 0), pathLine(path, Matrix64(), 0), partsLine(parts, Matrix64(), 0),
        shortLine(short_, Matrix64(), 0), none;

    struct Subject {
        char const* why;
        C4dLine const* line;
        unsigned segment;
    };
    // partsLine has segments 0 to 2 only, so index 3 asks for a segment that is not there.
    Subject const subjects[] = {
        {"bent line through a matrix", &bentLine, 0},    {"long path with equal parameters", &pathLine, 0},
        {"first of several segments", &partsLine, 0},    {"closed second segment", &partsLine, 1},
        {"segment of one point", &partsLine, 2},         {"missing segment", &partsLine, 3},
        {"segment longer than the line", &shortLine, 0}, {"no line", &none, 0},
    };

    std::vector<double> longRising, longWithFalls;
    // 601 parameters from -0.1 to 1.1 in steps of 0.002, running past both ends.
    for (int k = 0; k <= 600; ++k)
        longRising.push_back(-0.1 + 1.2 * k / 600.0);
    for (int k = 0; k < 600; ++k)
        longWithFalls.push_back(std::fmod(k * 0.0123, 0.5) + (k % 150 == 7 ? 0.6 : 0.0));

    struct Run {
        char const* why;
        std::vector<double> ts;
    };
    Run const runs[] = {
        {"rising", {0, 0.05, 0.13, 0.2, 0.41, 0.5, 0.77, 0.9, 1}},
        {"falling", {1, 0.9, 0.77, 0.5, 0.41, 0.2, 0.13, 0.05, 0}},
        {"mixed", {0.2, 0.8, 0.1, 0.9, 0.45, 0.46, 0.3, 0.99, 0.01}},
        {"beyond both ends", {-1, -0.5, 0.5, 1.5, 2, -3, 0.7, 7}},
        {"repeated equal parameters", {0.3, 0.3, 0.3, 0.6, 0.6, 0.2, 0.2, 1, 1}},
        {"NaN among them", {0.2, kNaN, 0.6, kNaN, kNaN, 0.1, 0.9, kNaN}},
        {"NaN first", {kNaN, 0.4, 0.8}},
        {"infinities and signed zeros", {-kInf, -0.0, 0.0, -0.0, 0.5, kInf, 0.3, -kInf}},
        {"a single parameter", {0.55}},
        {"none", {}},
        {"long rising run", longRising},
        {"long run with falls", longWithFalls},
    };

    for (Subject const& s : subjects) {
        SCOPED_TRACE(s.why);
        for (Run const& run : runs) {
            SCOPED_TRACE(run.why);
            for (bool smooth : {false, true}) {
                SCOPED_TRACE(smooth ? "smooth" : "sharp");
                std::vector<mt::BaseMatrix<double>> const frames =
                    framesOf(*s.line, run.ts, s.segment, smooth);
                for (std::size_t i = 0; i < run.ts.size(); ++i) {
                    SCOPED_TRACE(i);
                    // The single calls are the reference. The position comes from uniformPosition,
                    // which takes no smooth flag, and the frame comes from uniformSpace with the
                    // same flag.
                    EXPECT_TRUE(identicalPoint(frames[i].getPosition(),
                                               s.line->uniformPosition(run.ts[i], s.segment)));
                    EXPECT_TRUE(
                        identicalMatrix(frames[i], s.line->uniformSpace(run.ts[i], s.segment, smooth)));
                }
            }
        }
    }

    // The four host lines are freed only after every check that reads them through a C4dLine.
    for (BaseObject* op : {static_cast<BaseObject*>(bent), static_cast<BaseObject*>(path),
                           static_cast<BaseObject*>(parts), static_cast<BaseObject*>(short_)})
        BaseObject::Free(op);
}

TEST(LineWalk, PositionsByHand) {
    host::Session session;
    // Host points (0, 0, 0), (2, 0, 0), (2, 0, 6) at parameters 0, 0.5, 1, shifted by host
    // (1, 0, 10); engine axes swap y and z. A second segment along x has two points sharing
    // parameter 0.5: the first of them is the one at 0.5.
    LineObject* l =
        makeLine({3, 4}, {{0, 0, 0}, {2, 0, 0}, {2, 0, 6}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0}},
                 {0, 0.5, 1, 0, 0.5, 0.5, 1});
    // Identity axes with offset host (1, 0, 10), so the only change is a shift.
    Matrix64 const shift(Vector64(1, 0, 10), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1));
    C4dLine const line(l, shift, 0);

    struct Case {
        char const* why;
        unsigned segment;
        std::vector<double> ts;
        std::vector<mt::Point> want;
    };
    // On segment 0, t = 0.25 lies halfway from (0, 0, 0) to (2, 0, 0), giving (1, 0, 0); with the
    // shift that is host (2, 0, 10), or engine (2, 10, 0). t = 0.75 gives (2, 0, 3), then (3, 0,
    // 13), then (3, 13, 0). t = -2 gives the first point and t = 3 the last, (3, 16, 0); NaN gives
    // the first. On segment 1, t = 0.75 lies halfway from x 12 to 13, and 12.5 + 1 = 13.5.
    Case const cases[] = {
        {"rising, falling, beyond the ends and NaN on the bent segment",
         0,
         {0.25, 0.75, 0.5, -2, 3, kNaN, 0.75},
         {{2, 10, 0}, {3, 13, 0}, {3, 10, 0}, {1, 10, 0}, {3, 16, 0}, {1, 10, 0}, {3, 13, 0}}},
        {"equal parameters in the line and in the run",
         1,
         {0.25, 0.5, 0.5, 0.75, 0.5},
         {{11.5, 10, 0}, {12, 10, 0}, {12, 10, 0}, {13.5, 10, 0}, {12, 10, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        // Only smooth frames are asked for; each position is checked both through the frame and
        // through uniformPosition.
        std::vector<mt::BaseMatrix<double>> const frames = framesOf(line, c.ts, c.segment, true);
        ASSERT_EQ(c.ts.size(), c.want.size());
        for (std::size_t i = 0; i < c.ts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(samePoint(frames[i].getPosition(), c.want[i]));
            EXPECT_TRUE(samePoint(line.uniformPosition(c.ts[i], c.segment), c.want[i]));
        }
    }
    BaseObject* op = l;
    BaseObject::Free(op);
}
