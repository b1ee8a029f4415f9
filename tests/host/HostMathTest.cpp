/*
 * Checks the host's 64-bit vector and matrix math: products, point and direction transforms, axis
 * rotations, scaling and inversion. Exact equality is used where results are whole numbers or
 * exactly computed. expectNear with a tolerance is used where general rotations or random inverses
 * round.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <random>

#include "HostMath.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Compares each component against an absolute tolerance, 1e-12 unless given.
void expectNear(Vector64 const& a, Vector64 const& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Compares the offset and all three axes.
void expectNear(Matrix64 const& a, Matrix64 const& b, double eps = 1e-12) {
    expectNear(a.off, b.off, eps);
    expectNear(a.v1, b.v1, eps);
    expectNear(a.v2, b.v2, eps);
    expectNear(a.v3, b.v3, eps);
}

// Draws the offset and all three axes from [-3, 3].
Matrix64 randomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-3.0, 3.0);
    auto v = [&] { return Vector64(d(rng), d(rng), d(rng)); };
    return Matrix64(v(), v(), v(), v());
}

} // namespace

TEST(HostMath, VectorBasics) {
    EXPECT_EQ(Cross(Vector64(1, 0, 0), Vector64(0, 1, 0)), Vector64(0, 0, 1));
    EXPECT_EQ(Dot(Vector64(1, 2, 3), Vector64(4, -5, 6)), 12.0);
    EXPECT_EQ(Vector64(3, 4, 0).GetLength(), 5.0);
    EXPECT_EQ(Vector64(0, 3, 4).GetNormalized(), Vector64(0, 0.6, 0.8));
    EXPECT_EQ(Vector64().GetNormalized(), Vector64()) << "a zero vector stays zero";
}

TEST(HostMath, PointAndDirectionTransforms) {
    Matrix64 const m(Vector64(10, 20, 30), Vector64(0, 1, 0), Vector64(-1, 0, 0), Vector64(0, 0, 2));
    // off + 1 * v1 + 2 * v2 + 3 * v3, worked by hand.
    EXPECT_EQ(m * Vector64(1, 2, 3), Vector64(8, 21, 36));
    // Only the axes act: 1·(0,1,0) + 2·(-1,0,0) + 3·(0,0,2) = (-2, 1, 6).
    EXPECT_EQ(m.TransformVector(Vector64(1, 2, 3)), Vector64(-2, 1, 6)) << "a direction ignores the offset";
}

TEST(HostMath, ProductAppliesItsRightOperandFirst) {
    Matrix64 const move(Vector64(1, 0, 0), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1));
    Matrix64 const turn = MatrixRotZ(kPi / 2); // takes x to (0, -1, 0)
    Vector64 const p(1, 0, 0);
    EXPECT_EQ((move * turn) * p, Vector64(1, -1, 0)) << "turned, then moved";
    EXPECT_EQ((turn * move) * p, Vector64(0, -2, 0)) << "moved, then turned";
    EXPECT_EQ((move * turn) * p, move * (turn * p));
}

TEST(HostMath, RotationSenseIsLeftHanded) {
    struct Row {
        Matrix64 m;
        Vector64 in, out;
        char const* why;
    } const rows[] = {
        {MatrixRotX(kPi / 2), {0, 1, 0}, {0, 0, -1}, "a quarter turn about x takes y to -z"},
        {MatrixRotX(kPi / 2), {0, 0, 1}, {0, 1, 0}, "and z to y"},
        {MatrixRotY(kPi / 2), {0, 0, 1}, {-1, 0, 0}, "about y, z goes to -x"},
        {MatrixRotY(kPi / 2), {1, 0, 0}, {0, 0, 1}, "and x to z"},
        {MatrixRotZ(kPi / 2), {1, 0, 0}, {0, -1, 0}, "about z, x goes to -y"},
        {MatrixRotZ(kPi / 2), {0, 1, 0}, {1, 0, 0}, "and y to x"},
    };
    // Quarter turns hold only 0 and ±1, so plain equality holds for them.
    for (Row const& r : rows)
        EXPECT_EQ(r.m * r.in, r.out) << r.why;
}

TEST(HostMath, QuarterTurnsAreExact) {
    // The library's cos(pi/2) is 6e-17; the host's quarter turns hold only 0 and +-1.
    Matrix64 const x = MatrixRotX(-kPi / 2);
    // The -pi/2 turn about x takes y to z and z to -y, as its v2 and v3 show.
    EXPECT_EQ(x, Matrix64(Vector64(), Vector64(1, 0, 0), Vector64(0, 0, 1), Vector64(0, -1, 0)));
    EXPECT_EQ(MatrixRotY(kPi),
              Matrix64(Vector64(), Vector64(-1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, -1)));
    EXPECT_EQ(MatrixRotZ(3 * kPi / 2), MatrixRotZ(-kPi / 2));
    // A full turn gives back the identity exactly.
    EXPECT_EQ(MatrixRotZ(2 * kPi), Matrix64());
}

TEST(HostMath, RotationsComposeAndUndo) {
    for (double a : {0.3, -1.1, 2.5}) {
        // Turns about one axis add their angles, a turn and its negative cancel, and an inverse is
        // the negative turn.
        expectNear(MatrixRotX(a) * MatrixRotX(0.7), MatrixRotX(a + 0.7));
        expectNear(MatrixRotY(a) * MatrixRotY(-a), Matrix64());
        expectNear(!MatrixRotZ(a), MatrixRotZ(-a));
    }
}

TEST(HostMath, ScaleActsPerAxis) {
    EXPECT_EQ(MatrixScale(Vector64(2, 3, -1)) * Vector64(1, 1, 1), Vector64(2, 3, -1));
}

TEST(HostMath, InverseUndoesRandomMatrices) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        Matrix64 const a = randomMatrix(rng), b = randomMatrix(rng);
        // Products involving inverses round more, so these use 1e-8, and the two-inverse identity
        // below uses 1e-6.
        expectNear(a * !a, Matrix64(), 1e-8);
        expectNear(!a * a, Matrix64(), 1e-8);
        expectNear(!(a * b), !b * !a, 1e-6);
    }
}

TEST(HostMath, SingularMatrixInvertsToZero) {
    // v3 equals v1 + v2, so the axes span only a plane and the determinant is zero.
    Matrix64 const flat(Vector64(1, 2, 3), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(1, 1, 0));
    Matrix64 const zero{Vector64(), Vector64(), Vector64(), Vector64()};
    // A singular matrix inverts to all zeros, offset included.
    EXPECT_EQ(!flat, zero);
}
