// The classic stem's spine: node placement, station insertion, the bent path and its frames.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ClassicSceneSupport.h"
#include "ClassicSpline.h"
#include "ClassicTestSupport.h"
#include "ClassicTree.h"
#include "vd/CurveParam.h"

using classictest::constant;
using classictest::Dice;
using classictest::dot;
using classictest::normalized;
using classictest::row;
using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::ClassicStations;
using vd::ClassicTree;

namespace {

// Used for the bend test's expected turn of b * pi / 3.
constexpr double kPi = std::numbers::pi;
// NaN and infinity are fed in as counts and parameters to check the clamping.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// A curve through the polyline (0, y0), (1, y1): the integrator reads exactly this.
vd::CurveParam ramp(double y0, double y1) {
    // The range -1 to 2 covers every value the ramps below use (0 to 2), so no value is clamped to
    // the curve's range.
    return vd::CurveParam(-1.0, 2.0, y0, y1, "id");
}

/// The three-vertex zero curve of the tree's defaults, which marks a straight stem.
vd::CurveParam zero3() {
    return vd::CurveParam(0.0, 1.0, 0.0, 0.0, 0.0, vd::InterpSmooth);
}

/// A three-vertex constant curve.
vd::CurveParam constant3(double v) {
    // The range reaches 1 beyond both v and 0, so v is never clamped; for v = 0.3 the range is
    // [-1, 1.3].
    return vd::CurveParam(std::min(v, 0.0) - 1.0, std::max(v, 0.0) + 1.0, v, v, v, vd::InterpSmooth);
}

// k + 1 parameters from 0 to 1 inclusive; evenNodes(4) gives 0, 0.25, 0.5, 0.75, 1.
std::vector<double> evenNodes(int k) {
    std::vector<double> nodes;
    for (int i = 0; i <= k; ++i)
        nodes.push_back(static_cast<double>(i) / k);
    return nodes;
}

/// The stem of a tree with the given node placement: path, stations and length.
struct Stem {
    // Pairs of (parameter, is-node) written by createTreeSpline.
    ClassicStations stations;
    // Starts at -1 so a test can tell whether createTreeSpline wrote it.
    double length = -1;
    vd::ClassicSpline path;
    vd::SpineFrames frames;

    Stem(std::vector<double> const& nodes, double A, double B, unsigned short version, double C,
         vd::CurveParam const& zigzag, vd::CurveParam const& bend, vd::CurveParam const& divergence,
         vd::ClassicSpline const& shape = {}, double s6004 = 1.0) {
        // createTreeSpline returns the path and fills stations and length as outputs; it must run
        // first.
        path = ClassicTree::createTreeSpline(nodes, A, B, version, C, zigzag, bend, shape, divergence,
                                             stations, length, s6004);
        // Reads the stations and length written by the call above, so the two calls cannot swap.
        frames = ClassicTree::evaluateTreeSpline(B, 0.0, version, path, stations, length, shape, s6004);
    }
};

} // namespace

// Nodes

TEST(ClassicTreeNodes, NodesFollowTheIntegralOfTheDensity) {
    struct Row {
        char const* why;
        vd::CurveParam density;
        double N;
        unsigned short version;
        double s6004;
        std::vector<double> want;
    };
    // Builds k + 1 values f(0) through f(k).
    auto byFormula = [](int k, std::function<double(int)> f) {
        std::vector<double> v;
        for (int i = 0; i <= k; ++i)
            v.push_back(f(i));
        return v;
    };
    // Each want lists every node, 0 included. With c = N + 1 (divided by state 6004 from version 4
    // on) there are trunc(c) + 1 nodes, the i-th where the density's integral reaches i / c of its
    // total. Example: N = 2.5 gives c = 3.5 and nodes at 0, 1/3.5, 2/3.5 and 3/3.5, about 0.857.
    std::vector<Row> const rows = {
        {"constant density: nodes at i / (N + 1), the last at 1", ramp(1, 1), 10, 6, 1.0,
         byFormula(11, [](int i) { return i / 11.0; })},
        {"density u: the integral u^2 / 2 reaches i / c of 1/2 at sqrt(i / c)", ramp(0, 1), 3, 6, 1.0,
         byFormula(4, [](int i) { return std::sqrt(i / 4.0); })},
        {"density 2 - u: the integral 2u - u^2 / 2 reaches 1.5 i / c at 2 - sqrt(4 - 3 i / c)", ramp(2, 1), 4,
         6, 1.0, byFormula(5, [](int i) { return 2.0 - std::sqrt(4.0 - 3.0 * i / 5.0); })},
        {"from version 4 the count is divided by state 6004", ramp(1, 1), 10, 4, 0.5,
         byFormula(22, [](int i) { return i / 22.0; })},
        {"up to version 3 state 6004 plays no part", ramp(1, 1), 10, 3, 0.5,
         byFormula(11, [](int i) { return i / 11.0; })},
        {"a fractional c: trunc(c) nodes after 0, the last below 1", ramp(1, 1), 2.5, 6, 1.0,
         byFormula(3, [](int i) { return i / 3.5; })},
        {"density 0 everywhere: no nodes", ramp(0, 0), 10, 6, 1.0, {}},
        {"N = -1: no nodes", ramp(1, 1), -1, 6, 1.0, {}},
        {"N + 1 below 1: no nodes", ramp(1, 1), -0.5, 6, 1.0, {}},
        {"N NaN: no nodes", ramp(1, 1), kNaN, 6, 1.0, {}},
    };
    for (Row const& r : rows) {
        std::vector<double> const got = ClassicTree::getNodeParameters(r.density, r.N, r.version, r.s6004);
        // ASSERT stops the row on a size mismatch before want is indexed past its end.
        ASSERT_EQ(got.size(), r.want.size()) << r.why;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], r.want[i], 1e-12) << r.why << ", node " << i;
    }
}

TEST(ClassicTreeNodes, AbsurdCountsAreClampedToTheLimit) {
    struct Row {
        char const* why;
        double N;
        double s6004;
    };
    Row const rows[] = {
        {"N far beyond any int", 1e300, 1.0},
        {"N infinite", kInf, 1.0},
        {"state 6004 at 0 divides the count by zero", 10, 0.0},
        {"state 6004 tiny", 10, 1e-300},
    };
    for (Row const& r : rows) {
        std::vector<double> const got = ClassicTree::getNodeParameters(ramp(1, 1), r.N, 6, r.s6004);
        // Each absurd count becomes classicCountLimit, which gives that many nodes plus the one at
        // 0.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(vd::classicCountLimit) + 1) << r.why;
        for (std::size_t i = 1; i < got.size(); ++i)
            ASSERT_TRUE(got[i] >= got[i - 1] && got[i] <= 1.0) << r.why << ", node " << i;
    }
}

TEST(ClassicTreeNodes, CountRuleTruncatesAndClamps) {
    struct Row {
        double x;
        int want;
    };
    // Truncation is toward zero and NaN counts as 0. The last two rows place classicCountLimit
    // between 99999 and 100000: 99999.5 keeps its truncation, while 100000.5 ends at the limit.
    Row const rows[] = {{2.9, 2},
                        {-2.9, -2},
                        {0.0, 0},
                        {kNaN, 0},
                        {1e300, vd::classicCountLimit},
                        {-kInf, -vd::classicCountLimit},
                        {99999.5, 99999},
                        {100000.5, vd::classicCountLimit}};
    for (Row const& r : rows)
        EXPECT_EQ(vd::classicCount(r.x), r.want) << r.x;
}

// Station insertion

TEST(ClassicTreeStations, InsertionRows) {
    struct Row {
        char const* why;
        std::vector<double> params;
        int count;
        ClassicStations want;
    };
    // With count > 0 the last parameter is dropped and (1.0, true) closes the list, so the output
    // holds params.size() + count entries; {0, 0.7} with count 5 yields 0, five sixths of 0.7,
    // then 1.0. With count 0, or with fewer than two parameters, the parameters come back as nodes
    // unchanged.
    std::vector<Row> const rows = {
        {"the first gap gets 2 * 0.500005 truncated, the last the rest",
         {0, 0.5, 1},
         2,
         {{0, true}, {0.25, false}, {0.5, true}, {0.75, false}, {1.0, true}}},
        {"the list ends at 1.0, not at the last parameter",
         {0, 0.7},
         5,
         {{0, true},
          {0.7 / 6, false},
          {1.4 / 6, false},
          {2.1 / 6, false},
          {2.8 / 6, false},
          {3.5 / 6, false},
          {1.0, true}}},
        {"a short first gap gets none and carries its length",
         {0, 0.1, 1},
         3,
         {{0, true}, {0.1, true}, {0.325, false}, {0.55, false}, {0.775, false}, {1.0, true}}},
        {"range 4: the carry after a gap with stations is a fraction of the range",
         {0, 1, 2, 3, 4},
         7,
         {{0, true},
          {0.5, false},
          {1, true},
          {1.5, false},
          {2, true},
          {2.5, false},
          {3, true},
          {3.2, false},
          {3.4, false},
          {3.6, false},
          {3.8, false},
          {1.0, true}}},
        {"count 0: the parameters as nodes, no 1.0 appended",
         {0, 0.3, 0.7},
         0,
         {{0, true}, {0.3, true}, {0.7, true}}},
        {"a single parameter", {0.4}, 7, {{0.4, true}}},
        {"no parameters", {}, 3, {}},
    };
    for (Row const& r : rows) {
        ClassicStations const got = vd::classicParameterInsertNew(r.params, r.count);
        ASSERT_EQ(got.size(), r.want.size()) << r.why;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Positions are compared to 1e-12, while the node flags must match exactly.
            EXPECT_NEAR(got[i].first, r.want[i].first, 1e-12) << r.why << ", entry " << i;
            EXPECT_EQ(got[i].second, r.want[i].second) << r.why << ", entry " << i;
        }
    }
}

TEST(ClassicTreeStations, RandomInsertionsKeepTheInvariants) {
    std::mt19937 gen(1913);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<double> params = {0.0};
        // Between 1 and 12 extra parameters, each at least 0.001 past the previous one, so the
        // list strictly rises and may pass 1.
        int const n = 1 + static_cast<int>(unit(gen) * 12);
        for (int i = 0; i < n; ++i)
            params.push_back(params.back() + 0.001 + unit(gen));
        // Counts from 0 to 59.
        int const count = static_cast<int>(unit(gen) * 60);
        ClassicStations const got = vd::classicParameterInsertNew(params, count);
        std::string const why = "trial " + std::to_string(trial);

        // Below 1 nothing is inserted and the output is the parameters alone.
        if (count < 1) {
            ASSERT_EQ(got.size(), params.size()) << why;
            continue;
        }
        ASSERT_EQ(got.size(), params.size() + static_cast<std::size_t>(count)) << why;
        EXPECT_EQ(got.back(), std::make_pair(1.0, true)) << why;
        // Every parameter but the last is a node, in order; between two nodes the in-betweens
        // split the gap into equal parts.
        std::size_t at = 0;
        for (std::size_t i = 0; i + 1 < params.size(); ++i) {
            ASSERT_LT(at, got.size()) << why;
            EXPECT_EQ(got[at], std::make_pair(params[i], true)) << why;
            // k counts the run of in-between entries after the node at position `at`; together
            // they must split the gap into k + 1 equal parts.
            std::size_t k = 0;
            while (at + 1 + k < got.size() && !got[at + 1 + k].second)
                ++k;
            double const gap = params[i + 1] - params[i];
            for (std::size_t j = 1; j <= k; ++j)
                EXPECT_NEAR(got[at + j].first, params[i] + gap * j / (k + 1), 1e-12) << why;
            at += k + 1;
        }
        // After the walk only the closing (1.0, true) entry is left.
        EXPECT_EQ(at, got.size() - 1) << why;
    }
}

TEST(ClassicTreeStations, HugeCountsStopAtTheLimit) {
    // Three parameters drop the last and append 1.0, so the output is three entries plus
    // classicCountLimit in-betweens, not two billion.
    ClassicStations const got = vd::classicParameterInsertNew({0.0, 0.5, 1.0}, 2000000000);
    EXPECT_EQ(got.size(), 3u + static_cast<std::size_t>(vd::classicCountLimit));
}

// The path

TEST(ClassicTreePath, StraightStemKeepsItsPointsAndNodeScaleStations) {
    std::vector<double> const nodes = evenNodes(11);
    double const B = 3.0;
    // A zero bend gives the straight-stem path, where the stations stay parameters instead of
    // arc-length fractions.
    Stem const stem(nodes, 19, B, 6, 2.0, zero3(), zero3(), constant(1.0));

    // A stations: the nodes but the last, A - 12 in-betweens and the end.
    ASSERT_EQ(stem.stations.size(), 19u);
    ClassicStations const want = vd::classicParameterInsertNew(nodes, 19 - 12);
    for (std::size_t i = 0; i + 1 < want.size(); ++i)
        EXPECT_EQ(stem.stations[i], want[i]) << i;
    // The one difference from insertion is the closing flag: insertion ends with (1.0, true), the
    // stem with (1.0, false).
    EXPECT_EQ(stem.stations.back(), std::make_pair(1.0, false));
    // A straight stem's length is exactly B, with no arc measured.
    EXPECT_EQ(stem.length, B);

    // 12 nodes and floor(11 * 2) = 22 samples between them, all on the z axis; without a shape the
    // keys count the samples evenly.
    auto const& keys = stem.path.keys();
    ASSERT_EQ(keys.size(), 12u + 22u);
    ClassicStations const samples = vd::classicParameterInsertNew(nodes, 22);
    std::size_t i = 0;
    for (auto const& [key, p] : keys) {
        // 34 keys, so key i sits at i / 33.
        EXPECT_NEAR(key, static_cast<double>(i) / (keys.size() - 1), 1e-15);
        classictest::expectNear(p, Point(0, 0, B * samples[i].first), 1e-15);
        ++i;
    }

    // Frames: unturned, at (0, 0, B t).
    ASSERT_EQ(stem.frames.size(), stem.stations.size());
    // One frame per station, each a pure translation up the z axis.
    for (std::size_t k = 0; k < stem.frames.size(); ++k) {
        auto const& [t, f] = stem.frames[k];
        EXPECT_EQ(t, stem.stations[k].first);
        Matrix want = mt::translate<double>(Vector(0, 0, B * t));
        classictest::expectMatrixNear(f, want, 1e-12, "straight stem");
    }
}

TEST(ClassicTreePath, SingleNodeBendTurnsTheStemByBTimesASixthTurn) {
    // Nodes 0, 0.5, 1; eight samples split evenly over the two gaps; the bend acts at the node 0.5
    // (and at the end, where nothing follows).
    double const b = 0.3, a = 1.1, B = 2.0;
    for (unsigned short version : {5, 6}) {
        std::string const why = "version " + std::to_string(version);
        // 19 stations and C = 4 give floor(2 * 4) = 8 samples, so with 3 nodes the path has 11
        // keys.
        Stem const stem({0.0, 0.5, 1.0}, 19, B, version, 4.0, zero3(), constant3(b), constant(a));
        auto const& keys = stem.path.keys();
        ASSERT_EQ(keys.size(), 11u) << why;
        std::vector<Point> pts;
        for (auto const& kv : keys)
            pts.push_back(kv.second);

        // Sample 5 is the node at 0.5: four in-betweens fill each of the two gaps.
        Vector const before = pts[5] - pts[0];
        Vector const after = pts[10] - pts[5];
        // The first chord stays straight up the z axis and has length B / 2 = 1.
        classictest::expectNear(pts[5], Point(0, 0, 1), 1e-12);
        // The bend only turns the second chord, so its length stays B / 2.
        EXPECT_NEAR(after.length(), B / 2, 1e-12) << why;
        // With b = 0.3 the turn is 0.3 * 60 = 18 degrees, so the dot product is about 0.951.
        EXPECT_NEAR(dot(normalized(before), normalized(after)), std::cos(b * kPi / 3), 1e-12) << why;
        // The in-between samples stay on the two chords.
        for (int i = 6; i < 10; ++i)
            classictest::expectNear(pts[i], Point(pts[5] + after * ((i - 5) / 5.0)), 1e-12);

        // The turn is about the horizontal axis set by the summed node divergence e = a, one way
        // before version 6 and the other from 6 on.
        double const theta = (version > 5 ? -b : b) * kPi / 3;
        // The stem tilts by theta from z, leaning along (-sin a, -cos a) in the horizontal plane.
        Vector const want(-std::sin(theta) * std::sin(a), -std::sin(theta) * std::cos(a), std::cos(theta));
        classictest::expectNear(normalized(after), want, 1e-12);

        // The stations are arc-length fractions now: the node's halfway along.
        EXPECT_DOUBLE_EQ(stem.length, B) << why;
        for (auto const& [t, node] : stem.stations) {
            // The two chords are equally long, so the inner node's arc-length fraction is 0.5.
            if (node && t > 0) {
                EXPECT_NEAR(t, 0.5, 1e-12) << why;
            }
        }
        EXPECT_EQ(stem.stations.back(), std::make_pair(1.0, false)) << why;
    }
}

TEST(ClassicTreePath, ZigzagMovesInBetweenSamplesAcrossTheStem) {
    struct Row {
        char const* why;
        vd::CurveParam zigzag;
        double amplitude;
    };
    Row const rows[] = {
        {"amplitude 0.1", constant(0.1), 0.1},
        {"amplitude clamped to the curve's range", vd::CurveParam(0.0, 0.2, 0.5, 0.5, "id"), 0.2},
    };
    double const a = 0.7, B = 2.0;
    for (Row const& r : rows) {
        std::vector<double> const nodes = {0.0, 0.5, 1.0};
        Stem const stem(nodes, 19, B, 6, 4.0, r.zigzag, zero3(), constant(a));
        // C = 4 with two gaps gives 8 samples, matching the path's keys one to one.
        ClassicStations const samples = vd::classicParameterInsertNew(nodes, 8);
        auto const& keys = stem.path.keys();
        ASSERT_EQ(keys.size(), samples.size()) << r.why;
        std::size_t i = 0;
        for (auto const& kv : keys) {
            // phi sums the divergence over every sample up to this one.
            double const phi = (i + 1) * a;
            Point const want =
                samples[i].second || i == 0
                    ? Point(0, 0, B * samples[i].first)
                    : Point(r.amplitude * std::sin(phi), r.amplitude * std::cos(phi), B * samples[i].first);
            classictest::expectNear(kv.second, want, 1e-12);
            ++i;
        }
    }
}

TEST(ClassicTreePath, BentStationsSitOnTheirNodesAndSpreadEvenly) {
    Dice dice(77);
    for (int trial = 0; trial < 40; ++trial) {
        std::string const why = "trial " + std::to_string(trial);
        // Random nodes from random ramp densities and counts from 2 to 12.
        std::vector<double> const nodes = ClassicTree::getNodeParameters(
            ramp(dice.uniform(0.1, 2), dice.uniform(0.1, 2)), dice.uniform(2, 12), 6, 1.0);
        double const C = dice.uniform(0, 4);
        Stem const stem(nodes, dice.uniform(10, 40), dice.uniform(0.5, 5), 6, C,
                        constant(dice.uniform(0, 0.2)), constant3(dice.uniform(0, 1)),
                        constant(dice.uniform(0, 3)));
        ASSERT_FALSE(stem.stations.empty()) << why;
        EXPECT_EQ(stem.stations.front().first, 0.0) << why;
        EXPECT_EQ(stem.stations.back(), std::make_pair(1.0, false)) << why;

        // A node station's parameter is the arc length at its node sample, which is the path's
        // key of that sample.
        ClassicStations const samples =
            vd::classicParameterInsertNew(nodes, vd::classicCount(std::floor((nodes.size() - 1) * C)));
        ASSERT_EQ(stem.path.keys().size(), samples.size()) << why;
        std::vector<double> nodeKeys;
        std::size_t i = 0;
        // Collects the path keys of the node samples in order; these are arc-length fractions.
        for (auto const& kv : stem.path.keys())
            if (samples[i++].second)
                nodeKeys.push_back(kv.first);
        std::size_t n = 0;
        // Each node station must equal the matching node sample's key, in the same order.
        for (std::size_t k = 0; k < stem.stations.size(); ++k)
            if (stem.stations[k].second) {
                ASSERT_LT(n, nodeKeys.size()) << why;
                EXPECT_NEAR(stem.stations[k].first, nodeKeys[n++], 1e-12) << why;
            }
        // The last key is the full arc, so it comes to 1.
        EXPECT_NEAR(stem.path.keys().rbegin()->first, 1.0, 1e-12) << why;

        // Between two consecutive nodes the in-betweens are evenly spaced, to single precision.
        std::size_t s = 0;
        // Walks from node to node (or to the last station) and checks that the in-betweens are
        // evenly spaced within the float rounding.
        for (std::size_t k = 1; k < stem.stations.size(); ++k) {
            if (!stem.stations[k].second && k + 1 != stem.stations.size())
                continue;
            double const step = (stem.stations[k].first - stem.stations[s].first) / (k - s);
            for (std::size_t m = s + 1; m < k; ++m)
                EXPECT_NEAR(stem.stations[m].first - stem.stations[m - 1].first, step, 1e-6) << why;
            s = k;
        }
    }
}

TEST(ClassicTreePath, InBetweenStationsAreSpreadInSinglePrecision) {
    // Between two nodes at arc lengths a and b with n - 1 stations between them, station m stands
    // at float(a) + float((b - float(a)) / n) * m, computed in float, then divided by the arc.
    Stem const stem(evenNodes(5), 30, 2.7, 6, 3.0, constant(0.05), constant3(0.35), constant(2.0));
    double const arc = stem.length;
    ASSERT_GT(arc, 2.7);
    std::size_t s = 0, checked = 0;
    for (std::size_t j = 1; j < stem.stations.size(); ++j) {
        if (!stem.stations[j].second && j + 1 != stem.stations.size())
            continue;
        // The end of the span is the next node's arc length, or the whole arc at the last station.
        double const b = j + 1 == stem.stations.size() ? arc : stem.stations[j].first * arc;
        float const start = static_cast<float>(stem.stations[s].first * arc);
        // The start is rounded to float first; the step is divided in double and then rounded to
        // float.
        float const step = static_cast<float>((b - start) / static_cast<double>(j - s));
        for (std::size_t m = s + 1; m < j; ++m, ++checked) {
            // The multiply and add happen in float, as the rule above states.
            float const at = start + step * static_cast<float>(m - s);
            EXPECT_NEAR(stem.stations[m].first, static_cast<double>(at) / arc, 1e-15) << "station " << m;
        }
        s = j;
    }
    // Makes sure the comparisons actually ran and did not pass on an empty loop.
    EXPECT_GT(checked, 10u);
}

TEST(ClassicTreePath, NoNodesMakeNoStem) {
    // Stations and length start with values of their own, to show that createTreeSpline overwrites
    // them.
    ClassicStations stations = {{0.5, true}};
    double length = -1;
    vd::ClassicSpline const path = ClassicTree::createTreeSpline({}, 19, 1, 6, 2, zero3(), zero3(), {},
                                                                 constant(1), stations, length, 1.0);
    // The returned path holds no keys.
    EXPECT_FALSE(path);
    EXPECT_TRUE(stations.empty());
    EXPECT_EQ(length, 0.0);
    // An empty path and empty stations give no frames.
    EXPECT_TRUE(ClassicTree::evaluateTreeSpline(1, 0, 6, path, stations, length, {}, 1.0).empty());
}

TEST(ClassicTreePath, BentStemOfNoLengthStaysFinite) {
    // B = 0 puts every point at the origin: the arc is 0 and the stations keep their values
    // instead of becoming 0 / 0.
    Stem const stem(evenNodes(4), 12, 0.0, 6, 2.0, zero3(), constant3(0.5), constant(1.0));
    ASSERT_FALSE(stem.stations.empty());
    for (auto const& [t, node] : stem.stations)
        EXPECT_TRUE(std::isfinite(t));
    // The closing station stays exactly 1.
    EXPECT_EQ(stem.stations.back().first, 1.0);
    for (auto const& [t, f] : stem.frames)
        EXPECT_TRUE(classictest::allFinite(f));
}

TEST(ClassicTreePath, HugeStemsScaleLikeSmallOnes) {
    // A bent stem is the same shape at every length: its stations are fractions of the arc and its
    // frames' positions grow with B. Arcs beyond the float range (3.4e38) used to overflow the
    // single-precision spread of the in-between stations into NaN.
    Stem const unit(evenNodes(5), 30, 1.0, 6, 3.0, zero3(), constant3(0.35), constant(2.0));
    // 1e30 fits in a float; 1e40 and 1e100 do not.
    for (double const B : {1e30, 1e40, 1e100}) {
        SCOPED_TRACE(B);
        Stem const huge(evenNodes(5), 30, B, 6, 3.0, zero3(), constant3(0.35), constant(2.0));
        ASSERT_EQ(huge.stations.size(), unit.stations.size());
        for (std::size_t k = 0; k < unit.stations.size(); ++k) {
            ASSERT_TRUE(std::isfinite(huge.stations[k].first)) << "station " << k;
            // The float spread rounds to about 1e-7 of the arc.
            EXPECT_NEAR(huge.stations[k].first, unit.stations[k].first, 1e-6) << "station " << k;
            EXPECT_EQ(huge.stations[k].second, unit.stations[k].second);
        }
        ASSERT_EQ(huge.frames.size(), unit.frames.size());
        for (std::size_t k = 0; k < unit.frames.size(); ++k) {
            ASSERT_TRUE(classictest::allFinite(huge.frames[k].second)) << "frame " << k;
            Point const a = unit.frames[k].second.getPosition();
            Point const b = huge.frames[k].second.getPosition();
            // Positions divided by B must match the unit stem's positions.
            EXPECT_NEAR(b.x / B, a.x, 1e-5) << "frame " << k;
            EXPECT_NEAR(b.y / B, a.y, 1e-5) << "frame " << k;
            EXPECT_NEAR(b.z / B, a.z, 1e-5) << "frame " << k;
        }
    }
}

TEST(ClassicTreePath, AbsurdStationAndSampleCountsAreBounded) {
    struct Row {
        char const* why;
        double A, C, s6004;
        unsigned short version;
    };
    Row const rows[] = {
        {"A infinite", kInf, 2, 1, 6}, {"A far beyond any int, version 3", 1e300, 2, 1, 3},
        {"A NaN", kNaN, 2, 1, 6},      {"C far beyond any int", 19, 1e300, 1, 6},
        {"C NaN", 19, kNaN, 1, 6},     {"state 6004 at 0 divides the station count by zero", 19, 2, 0.0, 6},
    };
    // Allows each of the station and sample lists up to twice classicCountLimit, plus a margin of
    // 20.
    std::size_t const bound = 2 * static_cast<std::size_t>(vd::classicCountLimit) + 20;
    for (Row const& r : rows) {
        // The nonzero bend sends every row through the bent path, where both counts are used.
        Stem const stem(evenNodes(8), r.A, 1.0, r.version, r.C, zero3(), constant3(0.2), constant(1.0), {},
                        r.s6004);
        EXPECT_LE(stem.stations.size(), bound) << r.why;
        EXPECT_LE(stem.path.keys().size(), bound) << r.why;
        // Even with absurd inputs, there is one frame per station.
        EXPECT_EQ(stem.frames.size(), stem.stations.size()) << r.why;
    }
}

// Frames

TEST(ClassicTreeFrames, StepLengthsFollowShapeVersionAndLength) {
    struct Row {
        char const* why;
        double B;
        unsigned short version;
        double s6004;
        bool shaped;
        double rise; // the frame at station t stands at (0, 0, rise * t)
    };
    // Each row sets the expected rise per unit of t. The version 3 row halves B = 4 through state
    // 6004, and the two shaped rows differ only in B (20 gives 2, 10 gives 1).
    Row const rows[] = {
        {"no shape: the step is the parameter difference times the length B", 1.0, 6, 1.0, false, 1.0},
        {"no shape, B = 4", 4.0, 6, 1.0, false, 4.0},
        {"before version 4 state 6004 scales the steps", 4.0, 3, 0.5, false, 2.0},
        {"with a shape of hull length 2 and B = 20 the steps are twice the differences", 20.0, 6, 1.0, true,
         2.0},
        {"with a shape, B = 10 halves them", 10.0, 6, 1.0, true, 1.0},
    };
    for (Row const& r : rows) {
        vd::ClassicSpline shape;
        if (r.shaped) {
            // A straight shape up z with hull length 2.
            shape.setKey(0.0, Point(0, 0, 0));
            shape.setKey(1.0, Point(0, 0, 2));
        }
        // A zero bend keeps the path straight, so the frames only translate.
        Stem const stem(evenNodes(6), 15, r.B, r.version, 2.0, zero3(), zero3(), constant(1.0), shape,
                        r.s6004);
        ASSERT_FALSE(stem.frames.empty()) << r.why;
        for (auto const& [t, f] : stem.frames)
            classictest::expectMatrixNear(f, mt::translate<double>(Vector(0, 0, r.rise * t)), 1e-9, r.why);
    }
}

TEST(ClassicTreeFrames, BentFramesAreRotationsAlongTheChordsWithLevelXAxes) {
    Dice dice(5);
    for (int trial = 0; trial < 40; ++trial) {
        std::string const why = "trial " + std::to_string(trial);
        std::vector<double> const nodes = ClassicTree::getNodeParameters(
            ramp(dice.uniform(0.1, 2), dice.uniform(0.1, 2)), dice.uniform(2, 10), 6, 1.0);
        // Versions 5 and 6 alternate, since the turn direction differs between them.
        unsigned short const version = trial % 2 ? 6 : 5;
        Stem const stem(nodes, dice.uniform(10, 30), dice.uniform(0.5, 5), version, dice.uniform(0, 3),
                        constant(dice.uniform(0, 0.1)), constant3(dice.uniform(0, 1)),
                        constant(dice.uniform(0, 3)));
        ASSERT_EQ(stem.frames.size(), stem.stations.size()) << why;
        // The first frame is the identity, with no turn and no offset.
        classictest::expectMatrixNear(stem.frames.front().second, Matrix(), 1e-15, why.c_str());

        std::size_t previousNode = 0;
        for (std::size_t i = 0; i < stem.frames.size(); ++i) {
            Matrix f = stem.frames[i].second;
            // The translation is removed so only the rotation part is checked.
            f.setPosition(Point());
            classictest::expectRotation(f, 1e-9, why.c_str());
            // The roll keeps every frame's y axis across the path's x axis.
            EXPECT_NEAR(f.at(1, 0), 0.0, 1e-9) << why << ", frame " << i;

            // At each inner node, the frame's z row must point along the chord from the previous
            // node to the next one.
            if (i > 0 && stem.stations[i].second) {
                std::size_t next = i + 1;
                while (next < stem.stations.size() && !stem.stations[next].second)
                    ++next;
                // The last node has no next node, so it is skipped.
                if (next < stem.stations.size()) {
                    Vector const chord = stem.path.evaluate(stem.stations[next].first) -
                                         stem.path.evaluate(stem.stations[previousNode].first);
                    EXPECT_NEAR(dot(row(f, 2), normalized(chord)), 1.0, 1e-9) << why << ", node " << i;
                }
                previousNode = i;
            }
        }
    }
}

TEST(ClassicTreeFrames, FramesWalkTowardsThePathPoints) {
    // Each frame turns towards the path's point at its station and advances by its step; on a stem
    // whose steps equal the chords (no shape: step = parameter difference * arc length) the origins
    // stay within the chord-versus-arc difference of the path.
    Stem const stem(evenNodes(5), 40, 2.0, 6, 6.0, zero3(), constant3(0.4), constant(2.0));
    for (auto const& [t, f] : stem.frames)
        classictest::expectNear(f.getPosition(), stem.path.evaluate(t), 1e-2);
}
