/*
 * Checks the conversion between the engine's matrices, points and colours and the host's Matrix64
 * and Vector64, in which y and z trade places. Random affine engine matrices are copied row for
 * row into host form without any swap, so each conversion can be compared with an explicit product
 * with the axis matrices mat0 and mat1. Most checks need exact or bit-identical results, because
 * the conversion only moves values and does no arithmetic on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "Axes.h"

namespace {

using EngineMatrix = mt::BaseMatrix<double>;

// Compares all sixteen entries by their bytes, so -0.0 and 0.0 count as different, and a NaN
// matches a NaN with the same bits, which == would reject.
bool sameBits(EngineMatrix const& a, EngineMatrix const& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double x = a.at(r, c), y = b.at(r, c);
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return false;
        }
    return true;
}

bool sameBits(Matrix64 const& a, Matrix64 const& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// An affine engine matrix (column 3 = 0, 0, 0, 1) of random values.
EngineMatrix randomAffine(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-100.0, 100.0);
    EngineMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m.at(r, c) = d(rng);
    return m;
}

// Row 3 becomes the offset and rows 0 to 2 become v1 to v3, with no exchange of axes.
Matrix64 fromRows(EngineMatrix const& m) {
    auto row = [&m](int r) { return Vector64(m.at(r, 0), m.at(r, 1), m.at(r, 2)); };
    return Matrix64(row(3), row(0), row(1), row(2));
}

void expectNear(Vector64 const& a, Vector64 const& b, double eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expectNear(Matrix64 const& a, Matrix64 const& b, double eps) {
    expectNear(a.off, b.off, eps);
    expectNear(a.v1, b.v1, eps);
    expectNear(a.v2, b.v2, eps);
    expectNear(a.v3, b.v3, eps);
}

} // namespace

TEST(Axes, AxisMatrixExchangesYAndZAndIsItsOwnInverse) {
    // v2 is (0,0,1) and v3 is (0,1,0), so y and z are exchanged; exchanging them twice is the
    // identity, hence the square and inverse checks below.
    Matrix64 const want(Vector64(0, 0, 0), Vector64(1, 0, 0), Vector64(0, 0, 1), Vector64(0, 1, 0));
    EXPECT_TRUE(sameBits(mat0, want)) << "built from a quarter turn and a mirror, exactly";
    EXPECT_TRUE(sameBits(mat1, want));
    EXPECT_EQ(mat0 * mat0, Matrix64());
    EXPECT_EQ(!mat0, mat0);
}

TEST(Axes, ExamplesCrossAsWorkedByHand) {
    EXPECT_EQ(VerdoToC4d(mt::Point(1, 2, 3)), Vector64(1, 3, 2));
    mt::Point const back = C4dToVerdoPoint(Vector64(1, 3, 2));
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.y, 2);
    EXPECT_EQ(back.z, 3);

    // A translation by (1,2,3) carries over as offset (1,3,2) with unit axes.
    Matrix64 const moved = VerdoToC4d(mt::translate<double>(mt::Vector(1, 2, 3)));
    EXPECT_EQ(moved.off, Vector64(1, 3, 2));
    EXPECT_EQ(moved.v1, Vector64(1, 0, 0));
    EXPECT_EQ(moved.v2, Vector64(0, 1, 0));
    EXPECT_EQ(moved.v3, Vector64(0, 0, 1));

    for (double a : {0.7, -2.2, std::numbers::pi / 3})
        EXPECT_EQ(VerdoToC4d(mt::zrotate<double>(a)), MatrixRotY(a))
            << "a turn about the engine's z is the same turn about the host's y";
}

TEST(Axes, WrittenOutFormEqualsTheProductsWithTheAxisMatrix) {
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) {
        EngineMatrix const m = randomAffine(rng);
        // Exact equality holds because multiplying by a permutation matrix only moves entries
        // around.
        EXPECT_EQ(VerdoToC4d(m), mat1 * fromRows(m) * mat0);
        Matrix64 const h = fromRows(randomAffine(rng));
        EngineMatrix const e = C4dToVerdo(h);
        Matrix64 const product = !mat0 * h * !mat1;
        EXPECT_EQ(fromRows(e), product);
        // Column 3 of the engine result is rebuilt as 0 above and 1 in row 3.
        EXPECT_EQ(e.at(0, 3), 0.0);
        EXPECT_EQ(e.at(3, 3), 1.0);
    }
}

TEST(Axes, RoundTripsAreExactBitForBit) {
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; ++i) {
        EngineMatrix const m = randomAffine(rng);
        EXPECT_TRUE(sameBits(C4dToVerdo(VerdoToC4d(m)), m));
        Matrix64 const h = fromRows(randomAffine(rng));
        EXPECT_TRUE(sameBits(VerdoToC4d(C4dToVerdo(h)), h));
    }
    // Values that arithmetic would not carry through: signed zero, infinity, NaN, a subnormal.
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const tiny = std::numeric_limits<double>::denorm_min();
    // Bits are expected to survive the round trip, since the values are only moved and never
    // computed on.
    EngineMatrix const odd(-0.0, inf, nan, 0, tiny, -inf, 1, 0, 2, -0.0, 3, 0, nan, 4, -tiny, 1);
    EXPECT_TRUE(sameBits(C4dToVerdo(VerdoToC4d(odd)), odd));
    mt::Point const p = C4dToVerdoPoint(VerdoToC4d(mt::Point(-0.0, nan, inf)));
    // Both checks are needed because -0.0 == 0.0 is true; signbit tells the negative zero apart.
    EXPECT_TRUE(std::signbit(p.x) && p.x == 0.0);
    EXPECT_TRUE(std::isnan(p.y));
    EXPECT_EQ(p.z, inf);
}

TEST(Axes, TransformsCommuteWithTheConversion) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-10.0, 10.0);
    for (int i = 0; i < 200; ++i) {
        EngineMatrix const a = randomAffine(rng), b = randomAffine(rng);
        mt::Point const p(d(rng), d(rng), d(rng));
        // The tolerance is looser for a * b, because its entries reach about 3 * 100 * 100 and
        // carry more rounding.
        expectNear(VerdoToC4d(a) * VerdoToC4d(p), VerdoToC4d(a * p), 1e-9);
        // The engine's a * b applies a first; the host's product applies its right operand first.
        expectNear(VerdoToC4d(a * b), VerdoToC4d(b) * VerdoToC4d(a), 1e-7);
    }
}

TEST(Axes, ColumnThreeOfAnEngineMatrixDoesNotCross) {
    EngineMatrix m;
    // These values lie outside the affine form; only columns 0 to 2 are converted, so they come
    // back as 0 and 1.
    m.at(0, 3) = 5;
    m.at(3, 3) = 2;
    EngineMatrix const back = C4dToVerdo(VerdoToC4d(m));
    EXPECT_EQ(back.at(0, 3), 0.0);
    EXPECT_EQ(back.at(3, 3), 1.0);
}

TEST(Axes, ColoursWidenWithoutReordering) {
    Vector64 const c = VerdoToC4d(mt::Color(0.25f, 0.1f, 1.0f));
    EXPECT_EQ(c.x, 0.25);
    // 0.1f widens to a double slightly different from 0.1, so an exact comparison against 0.1
    // would fail.
    EXPECT_EQ(c.y, double(0.1f)) << "widened from float, not rounded to 0.1";
    EXPECT_EQ(c.z, 1.0);
}
