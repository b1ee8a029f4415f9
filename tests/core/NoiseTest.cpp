/*
 * Checks the one-dimensional value noise: the cosine falloff that weights lattice points, the
 * 256-entry table filled from a seeded generator, and get, which blends the table entries of the
 * four lattice points around x. Later tests rebuild get from its parts (entries, weights, indices)
 * and compare the two, first at known points, then over wide sampled ranges and at non-finite
 * input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mt/Noise.h"

namespace {

// Table entry i of the default noise, from the published first outputs of the generator.
double publishedEntry(int i) {
    static double const words[] = {3510405877.0, 4290933890.0, 2191955339.0};
    // Maps a word in 0..4294967295 linearly onto 1..-1: word 0 gives 1.0 and the largest word
    // gives -1.0.
    return 1.0 - 2.0 * words[i] / 4294967295.0;
}

} // namespace

// The weight is (cos(d pi / 2) + 1) / 2 for |d| < 2 and 0 from there on; for d = 0.5 that is
// (0.7071068 + 1) / 2 = 0.8535534, and for d = 1 it is (0 + 1) / 2 = 0.5.
TEST(Noise, CosFilterWeights) {
    struct Row {
        double d, weight;
        char const* why;
    };
    Row const rows[] = {
        {0, 1, "full weight at the point"},
        {1, 0.5, "half weight at distance 1"},
        {-1, 0.5, "symmetric"},
        {2, 0, "no weight from distance 2"},
        {-2.5, 0, "no weight beyond 2"},
        {0.5, (std::cos(std::numbers::pi / 4) + 1) / 2, "about 0.853553"},
        {-0.5, 0.8535533905932737, "symmetric, closed form (sqrt(2)/2 + 1) / 2"},
        {1.5, (std::cos(0.75 * std::numbers::pi) + 1) / 2, "about 0.146447"},
    };
    for (Row const& r : rows)
        EXPECT_NEAR(mt::cosfilter(r.d), r.weight, 1e-15) << r.why;
}

TEST(Noise, DefaultTableStartsWithTheFirstDraws) {
    mt::ValueNoise n;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(n.entry(i), publishedEntry(i), 1e-15) << i;
    // Fixed decimals pin the entries independently of publishedEntry, so a change to both at once
    // is still caught.
    EXPECT_NEAR(n.entry(0), -0.6346601200, 1e-10);
    EXPECT_NEAR(n.entry(1), -0.9981217994, 1e-10);
    EXPECT_NEAR(n.entry(2), -0.0207087451, 1e-10);
    // All 256 entries lie in [-1, 1], which keeps every weighted average that get returns in that
    // range too.
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(n.entry(i), -1.0);
        EXPECT_LE(n.entry(i), 1.0);
    }
}

TEST(Noise, KnownValues) {
    mt::ValueNoise n;
    EXPECT_NEAR(n.get(5), -0.3230321, 5e-8);
    EXPECT_NEAR(n.get(0.5), -0.7448215, 5e-8);
    // At an integer the outer points weigh 1/2 and the far one 0.
    EXPECT_NEAR(n.get(5), (0.5 * n.entry(4) + n.entry(5) + 0.5 * n.entry(6)) / 2, 1e-15);
    // Halfway between 0 and 1: -1 and 2 at distance 1.5, 0 and 1 at distance 0.5.
    double wNear = (std::cos(std::numbers::pi / 4) + 1) / 2;
    double wFar = (std::cos(0.75 * std::numbers::pi) + 1) / 2;
    // For x = 0.5 the lattice points are -1, 0, 1 and 2; index -1 is clamped to entry 0, which is
    // why entry(0) appears twice.
    double expected = (wFar * n.entry(0) + wNear * n.entry(0) + wNear * n.entry(1) + wFar * n.entry(2)) /
                      (2 * wNear + 2 * wFar);
    EXPECT_NEAR(n.get(0.5), expected, 1e-15);
}

// From x = -1 down, every lattice point with non-zero weight has a negative index clamped to 0, so
// get returns entry 0; at x = -1 the point 1 sits at distance 2 with weight 0. From x = 1 up, the
// lowest point b - 1 is at least 0, so shifting x by 256 gives the same indices after fmod.
TEST(Noise, FlatBelowMinusOneAndPeriodicAboveOne) {
    mt::ValueNoise n;
    for (double x : {-1.0, -1.25, -3.7, -100.5, -1e9})
        EXPECT_NEAR(n.get(x), n.entry(0), 1e-15) << x;
    for (double x : {1.0, 3.25, 17.5, 200.75, 254.125})
        EXPECT_NEAR(n.get(x + 256), n.get(x), 1e-15) << x;
}

TEST(Noise, StaysWithinRangeAndIsContinuous) {
    mt::ValueNoise n;
    double previous = n.get(-2);
    // Samples x from -1.99 to 398 in steps of 0.01, covering the flat part, the blend around zero
    // and more than one period.
    for (int i = 1; i <= 40000; ++i) {
        double x = -2 + i * 0.01;
        double v = n.get(x);
        ASSERT_GE(v, -1.0) << x;
        ASSERT_LE(v, 1.0) << x;
        // Neighbouring samples 0.01 apart differ little: the curve has no jumps.
        ASSERT_LT(std::fabs(v - previous), 0.05) << x;
        previous = v;
    }
}

TEST(Noise, TableFromAnotherSeed) {
    mt::ValueNoise n;
    // Refilling with seed 7 must give, entry by entry, 1 - 2r, with r drawn in order from a
    // generator seeded the same way; EXPECT_EQ asks for identical doubles.
    EXPECT_TRUE(n.noiseTabInit(7));
    mt::Random r(7);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(n.entry(i), 1.0 - 2.0 * r.get()) << i;
}

TEST(Noise, NonFiniteInputsDoNotReadOutsideTheTable) {
    mt::ValueNoise n;
    // NaN and infinity come back NaN rather than as a table value; 1e300, far beyond the int
    // range, must still yield a blend of entries in [-1, 1].
    EXPECT_TRUE(std::isnan(n.get(std::nan(""))));
    EXPECT_TRUE(std::isnan(n.get(HUGE_VAL)));
    double big = n.get(1e300);
    EXPECT_GE(big, -1.0);
    EXPECT_LE(big, 1.0);
}

TEST(Noise, MatchesAStraightReadingOfTheDefinition) {
    // The definition step by step: four lattice points, cosine weights, fmod-based indices.
    mt::ValueNoise n;
    // ASSERT_EQ below asks for exact equality, so get must perform the same operations in the same
    // order, the pi literal included.
    auto reference = [&n](double x) {
        double b = std::floor(x);
        double s = 0.0;
        double w = 0.0;
        for (double xi : {b - 1, b, b + 1, b + 2}) {
            double d = std::fabs(xi - x);
            double weight = d >= 2 ? 0.0 : (std::cos(d * 3.141592653589793 * 0.5) + 1) * 0.5;
            // fmod keeps the sign of xi, so a negative point such as -3 gives index -3, which is
            // clamped to 0 below; 300 gives 44.
            int index = static_cast<int>(std::fmod(xi, 256.0));
            s += n.entry(index < 0 ? 0 : index) * weight;
            w += weight;
        }
        return s / w;
    };
    mt::Random r(11);
    for (int i = 0; i < 20000; ++i) {
        // The exponent is drawn from 0 to 11 and shifted down by 3, and the factor before it gives
        // x either sign.
        double scale = std::pow(10.0, static_cast<int>(r.get() * 12) - 3); // 1e-3 .. 1e8
        double x = (2 * r.get() - 1) * scale;
        ASSERT_EQ(n.get(x), reference(x)) << x;
    }
    // Period edges, and large doubles that still carry a fraction.
    for (double x : {0.0, 255.0, 255.5, 256.0, 511.75, 4503599627370495.5, 1e15 + 0.25})
        EXPECT_EQ(n.get(x), reference(x)) << x;
}
