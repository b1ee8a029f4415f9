/*
 * Checks vd::ClassicSpline and vd::hermite against a cubic Hermite basis written out by hand. Keys
 * are set by parameter, a repeated parameter replaces its point, and a parameter that is not
 * finite is refused. evaluate() clamps its argument to [0, 1] and runs it through the cubic of the
 * segment that holds it. End and inner tangents are worked out from the tension and compared with
 * hand values. Random splines check that keys are interpolated and that shifting every key shifts
 * the curve. Two bit-exact tests show that the order of setKey, setKeys and setTension calls
 * leaves no trace in the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "ClassicSpline.h"

using mt::Point;
using vd::ClassicSpline;

namespace {

// The cubic Hermite basis, written independently of the spline code.
double h00(double u) {
    // Weight of the start point: 1 at u = 0, 0 at u = 1, and 0.5 at u = 0.5 (0.25 - 0.75 + 1).
    return 2 * u * u * u - 3 * u * u + 1;
}
double h10(double u) {
    // Weight of the start tangent: 0 at both ends, with slope 1 at u = 0; at u = 0.5 it is 0.125.
    return u * u * u - 2 * u * u + u;
}
double h01(double u) {
    // Equal to 1 - h00, so the two point weights always sum to 1.
    return -2 * u * u * u + 3 * u * u;
}
double h11(double u) {
    // Weight of the end tangent: at u = 0.5 it is -0.125, the negative of h10(0.5).
    return u * u * u - u * u;
}
double basis(double p0, double m0, double p1, double m1, double u) {
    // One coordinate of the cubic; a u outside [0, 1] extrapolates it, which the random test uses
    // with u in [-0.5, 1.5].
    return p0 * h00(u) + m0 * h10(u) + p1 * h01(u) + m1 * h11(u);
}

// The tolerance applies to each coordinate on its own; an eps of 0 demands exact equality.
void expectNear(Point const& a, Point const& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two keys on the x axis with the default tension, the base of several tests below.
ClassicSpline line01() {
    ClassicSpline s;
    s.setKey(0, Point(0, 0, 0));
    s.setKey(1, Point(1, 0, 0));
    return s;
}

TEST(Hermite, MatchesTheBasisFunctions) {
    // A fixed seed makes every failure repeat with the same numbers.
    std::mt19937 rng(4357);
    std::uniform_real_distribution<double> value(-10, 10), param(-0.5, 1.5);
    for (int i = 0; i < 1000; ++i) {
        double p0 = value(rng), m0 = value(rng), p1 = value(rng), m1 = value(rng), u = param(rng);
        EXPECT_NEAR(vd::hermite(p0, m0, p1, m1, u), basis(p0, m0, p1, m1, u), 1e-9);
    }
}

TEST(ClassicSpline, TwoKeysUseTheChordOverTheTensionAsEndTangents) {
    ClassicSpline s = line01();
    // EXPECT_EQ on a double: the default tension must be exactly 1.325, not merely close to it.
    EXPECT_EQ(s.tension(), 1.325);
    // With two keys each end tangent is the chord (1, 0, 0) divided by the tension, so m is about
    // 0.7547.
    double m = 1 / 1.325;
    // At u = 0.5 the tangent terms cancel (0.125 m - 0.125 m), so the midpoint is 0.5 whatever the
    // tension.
    expectNear(s.evaluate(0.5), Point(0.5, 0, 0));
    // Worked value: h01(0.25) = 0.15625 and h10 + h11 = 0.140625 - 0.046875 = 0.09375, so x is
    // about 0.15625 + 0.0708 = 0.2270.
    expectNear(s.evaluate(0.25), Point(basis(0, m, 1, m, 0.25), 0, 0));
    expectNear(s.evaluate(0), Point(0, 0, 0));
    expectNear(s.evaluate(1), Point(1, 0, 0));
}

TEST(ClassicSpline, InnerKeysTakeTheMeanOfBothChordDirections) {
    // Tension 1. First segment (0,0,0)-(2,0,0): the end tangent is the chord (2,0,0); the
    // inner key's tangent is (2 + 2) / 4 * ((1,0,0) + (0,1,0)) = (1,1,0). At u = 0.5:
    // x = 2/8 + 2/2 - 1/8 = 1.125, y = -1/8.
    ClassicSpline s;
    // Tension 1 makes each tangent equal to the chord itself, so the hand numbers below need no
    // division.
    s.setTension(1);
    s.setKey(0, Point(0, 0, 0));
    s.setKey(0.5, Point(2, 0, 0));
    s.setKey(1, Point(2, 2, 0));
    // Parameter 0.25 lies halfway into the first segment [0, 0.5], so the cubic is evaluated at u
    // = 0.5.
    expectNear(s.evaluate(0.25), Point(1.125, -0.125, 0));
    // Second segment mirrored: tangent (1,1,0) at the inner key, (0,2,0) at the end.
    expectNear(s.evaluate(0.75), Point(basis(2, 1, 2, 0, 0.5), basis(0, 1, 2, 2, 0.5), 0));
}

TEST(ClassicSpline, ParametersOutsideTheUnitIntervalClamp) {
    ClassicSpline s = line01();
    // A third key inside the interval checks the clamping on a spline with more than one segment.
    s.setKey(0.4, Point(0.2, 0.7, -1));
    expectNear(s.evaluate(-3), s.evaluate(0));
    expectNear(s.evaluate(7), s.evaluate(1));
}

TEST(ClassicSpline, ABeforeTheFirstKeyExtrapolatesTheFirstSegment) {
    ClassicSpline s;
    // The first key sits at 0.2, so parameter 0 falls before the first segment [0.2, 1].
    s.setKey(0.2, Point(0, 0, 0));
    s.setKey(1, Point(1, 0, 0));
    double m = 1 / 1.325;
    // u = (0 - 0.2) / (1 - 0.2) = -0.25: the parameter is not pinned to the first key but is run
    // through the first segment's cubic at a negative u.
    expectNear(s.evaluate(0), Point(basis(0, m, 1, m, -0.25), 0, 0));
}

TEST(ClassicSpline, OneKeyOrNoneIsConstant) {
    ClassicSpline empty;
    // Converted to bool, a spline reports whether it holds any key.
    EXPECT_FALSE(empty);
    // With no keys, evaluate returns the origin.
    expectNear(empty.evaluate(0.3), Point(0, 0, 0));
    ClassicSpline one;
    one.setKey(0.6, Point(1, 2, 3));
    EXPECT_TRUE(one);
    // With one key, every parameter, inside or outside [0, 1], gives that key's point.
    for (double t : {-1.0, 0.0, 0.6, 2.0})
        expectNear(one.evaluate(t), Point(1, 2, 3));
}

TEST(ClassicSpline, HullLengthSumsTheChords) {
    ClassicSpline s;
    // No keys and one key both give 0, since there is no chord to measure.
    EXPECT_EQ(s.hullLength(), 0);
    s.setKey(0.5, Point(3, 4, 0));
    EXPECT_EQ(s.hullLength(), 0);
    s.setKey(0, Point(0, 0, 0));
    s.setKey(1, Point(3, 4, 12));
    // The chords follow parameter order, not insertion order: (0,0,0) to (3,4,0) is 5, then
    // (3,4,0) to (3,4,12) is 12.
    EXPECT_DOUBLE_EQ(s.hullLength(), 17); // 5 + 12
}

TEST(ClassicSpline, NonFiniteParametersNeverBecomeKeys) {
    ClassicSpline s = line01();
    // A refused key returns false and leaves the key list as it was.
    EXPECT_FALSE(s.setKey(std::numeric_limits<double>::quiet_NaN(), Point(5, 5, 5)));
    EXPECT_FALSE(s.setKey(std::numeric_limits<double>::infinity(), Point(5, 5, 5)));
    EXPECT_FALSE(s.setKey(-std::numeric_limits<double>::infinity(), Point(5, 5, 5)));
    EXPECT_EQ(s.keys().size(), 2u);
    // An existing parameter is replaced, not duplicated, and the call reports true.
    EXPECT_TRUE(s.setKey(1, Point(2, 0, 0)));
    EXPECT_EQ(s.keys().size(), 2u);
    expectNear(s.evaluate(1), Point(2, 0, 0));
}

TEST(ClassicSpline, CopiesKeysAndTension) {
    ClassicSpline s = line01();
    s.setTension(2);
    ClassicSpline c;
    // Copy assignment into a spline already built must carry tension 2 across rather than keep
    // 1.325.
    c = s;
    EXPECT_EQ(c.tension(), 2);
    EXPECT_EQ(c.keys().size(), 2u);
    expectNear(c.evaluate(0.3), s.evaluate(0.3));
}

TEST(ClassicSpline, RandomSplinesPassThroughTheirKeysAndMoveWithThem) {
    std::mt19937 rng(4357);
    std::uniform_real_distribution<double> coord(-5, 5), unit(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        ClassicSpline s, moved;
        Point shift(coord(rng), coord(rng), coord(rng));
        // Between 2 and 7 keys, cycling with the trial number.
        int n = 2 + trial % 6;
        for (int i = 0; i < n; ++i) {
            // The first key at 0 and the last at 1 put all of [0, 1] inside segments, so nothing
            // is extrapolated.
            double t = i == 0 ? 0.0 : (i == n - 1 ? 1.0 : unit(rng));
            Point p(coord(rng), coord(rng), coord(rng));
            s.setKey(t, p);
            moved.setKey(t, Point(p.x + shift.x, p.y + shift.y, p.z + shift.z));
        }
        // Each key, evaluated at its own parameter, must give back its point.
        for (auto const& [t, p] : s.keys())
            expectNear(s.evaluate(t), p, 1e-9);
        // The tangents come from chords, which a shift leaves unchanged, so the shifted spline
        // must equal the shifted curve at each of 21 samples.
        for (int k = 0; k <= 20; ++k) {
            Point a = s.evaluate(k / 20.0), b = moved.evaluate(k / 20.0);
            expectNear(Point(a.x + shift.x, a.y + shift.y, a.z + shift.z), b, 1e-9);
        }
    }
}

TEST(ClassicSpline, TheOrderOfEditsDoesNotChangeOneBit) {
    // Keys set in any order, replaced, or given before or after the tension: the same keys and
    // tension evaluate to the same bits everywhere.
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> coord(-5, 5), unit(0, 1);
    for (int trial = 0; trial < 100; ++trial) {
        int const n = 2 + trial % 7;
        std::vector<std::pair<double, Point>> keys;
        for (int i = 0; i < n; ++i)
            keys.emplace_back(i == 0 ? 0.0 : (i == n - 1 ? 1.0 : unit(rng)), Point(coord(rng), coord(rng), coord(rng)));
        // Sorting gives `rising` its keys in increasing parameter order; `shuffled` gets them at
        // random.
        std::sort(keys.begin(), keys.end(), [](auto const& a, auto const& b) { return a.first < b.first; });

        ClassicSpline rising, shuffled;
        rising.setTension(1.1);
        for (auto const& [t, p] : keys)
            rising.setKey(t, p);
        std::vector<std::pair<double, Point>> order = keys;
        std::shuffle(order.begin(), order.end(), rng);
        for (auto const& [t, p] : order) {
            // Every key is first set with x off by 1 and then replaced, so a replacement must
            // leave no trace in the segments.
            shuffled.setKey(t, Point(p.x + 1, p.y, p.z)); // replaced below
            shuffled.setKey(t, p);
        }
        shuffled.setTension(1.1);

        ASSERT_EQ(shuffled.keys().size(), rising.keys().size());
        // k / 40 runs from -0.05 to 1.05, so clamped parameters are compared too.
        for (int k = -2; k <= 42; ++k) {
            Point const a = rising.evaluate(k / 40.0), b = shuffled.evaluate(k / 40.0);
            // bit_cast compares the exact bits, so even a last-place rounding difference fails the
            // test.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.x), std::bit_cast<std::uint64_t>(b.x)) << trial << " " << k;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.y), std::bit_cast<std::uint64_t>(b.y)) << trial << " " << k;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.z), std::bit_cast<std::uint64_t>(b.z)) << trial << " " << k;
        }
    }
}

TEST(ClassicSpline, SetKeysIsSetKeyOneByOne) {
    // setKeys places the keys as setKey does and works the segments out once: the same keys, and
    // the same bits everywhere, as the keys set one at a time.
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char const* why;
        std::vector<std::pair<double, Point>> before; // keys set first, one by one
        // These keys go to setKeys on one spline and to setKey, one at a time, on the other.
        std::vector<std::pair<double, Point>> keys;
    };
    Case const cases[] = {
        {"rising keys, the stem path's case", {}, {{0, Point(0, 0, 0)}, {0.3, Point(1, 2, 0)}, {0.7, Point(0, 1, 3)}, {1, Point(2, 2, 2)}}},
        {"a parameter given twice: the later point replaces the first",
         {},
         {{0, Point(0, 0, 0)}, {0.5, Point(1, 0, 0)}, {0.5, Point(1, 1, 0)}, {1, Point(0, 0, 4)}}},
        {"keys out of order are inserted where they belong",
         {},
         {{1, Point(0, 0, 4)}, {0, Point(0, 0, 0)}, {0.6, Point(3, 0, 1)}, {0.2, Point(-1, 1, 0)}}},
        {"parameters that are not finite are refused",
         {},
         {{0, Point(0, 0, 0)}, {nan, Point(9, 9, 9)}, {0.4, Point(1, 1, 1)}, {inf, Point(9, 9, 9)}, {1, Point(2, 0, 0)}}},
        {"added to keys already there, between and after them",
         {{0, Point(0, 0, 0)}, {1, Point(1, 1, 1)}},
         {{0.5, Point(0, 2, 0)}, {1, Point(1, 1, 2)}, {1.5, Point(3, 3, 3)}}},
        {"a single key, and none", {}, {{0.25, Point(1, 2, 3)}}},
        {"nothing to set", {{0, Point(0, 0, 0)}, {1, Point(1, 0, 0)}}, {}},
    };
    for (Case const& tc : cases) {
        // Labels every failure in this iteration with the case's description.
        SCOPED_TRACE(tc.why);
        ClassicSpline one, all;
        one.setTension(1.2);
        all.setTension(1.2);
        for (auto const& [t, p] : tc.before) {
            one.setKey(t, p);
            all.setKey(t, p);
        }
        for (auto const& [t, p] : tc.keys)
            one.setKey(t, p);
        // setKeys receives the whole list as it stands, including repeated and non-finite
        // parameters.
        all.setKeys(tc.keys);

        ASSERT_EQ(all.keys().size(), one.keys().size());
        for (std::size_t k = 0; k < one.keys().size(); ++k) {
            EXPECT_EQ(all.keys()[k].first, one.keys()[k].first);
            // eps 0: the stored points must match exactly.
            expectNear(all.keys()[k].second, one.keys()[k].second, 0.0);
        }
        for (int k = -2; k <= 42; ++k) {
            Point const a = one.evaluate(k / 40.0), b = all.evaluate(k / 40.0);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.x), std::bit_cast<std::uint64_t>(b.x)) << k;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.y), std::bit_cast<std::uint64_t>(b.y)) << k;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.z), std::bit_cast<std::uint64_t>(b.z)) << k;
        }
    }
}

TEST(ClassicSpline, ClearKeepsTheTension) {
    ClassicSpline s = line01();
    s.setTension(2);
    // clear drops the keys but leaves the tension.
    s.clear();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.tension(), 2);
    // After clear the spline is empty and evaluates to the origin.
    expectNear(s.evaluate(0.5), Point(0, 0, 0));
    s.setKey(0, Point(0, 0, 0));
    s.setKey(1, Point(1, 0, 0));
    expectNear(s.evaluate(1), Point(1, 0, 0));
}

} // namespace
