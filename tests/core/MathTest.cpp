/*
 * Unit tests for the mt point, vector, colour and matrix types and the vd scalar helpers, pinning
 * the conventions callers rely on. Points are row vectors multiplied on the left of a matrix, so
 * in a product the left factor applies first. The in-place templates pre-multiply, and a singular
 * matrix inverts to the identity. Edge cases are covered too: out-of-range indexing, normalizing
 * tiny, huge, zero and non-finite vectors, and clamp and max with inverted bounds or NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "mt/Color.h"
#include "mt/Matrix.h"
#include "vd/Scalar.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kPi = std::numbers::pi;

// Compares all 16 elements with an absolute tolerance and names the element that fails; an eps of
// 0 demands exact equality.
void expectMatrixNear(Matrix const& a, Matrix const& b, double eps = 1e-12) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), eps) << "element (" << r << ", " << c << ")";
}

// Compares points component by component with an absolute tolerance.
void expectPointNear(Point const& a, Point const& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

// Points, vectors, colours

TEST(Point, IndexingFallsBackToXWhenWritableAndZeroWhenConst) {
    Point p(1, 2, 3);
    EXPECT_EQ(&p[0], &p.x);
    EXPECT_EQ(&p[1], &p.y);
    EXPECT_EQ(&p[2], &p.z);
    // On the writable overload, an index outside 0..2, above or below, yields a reference to x.
    EXPECT_EQ(&p[5], &p.x);
    EXPECT_EQ(&p[-1], &p.x);
    Point const& cp = p;
    EXPECT_EQ(cp[2], 3.0);
    // The const overload returns 0 for those same indices rather than x's value, which would be 1
    // here.
    EXPECT_EQ(cp[5], 0.0);
    EXPECT_EQ(cp[-1], 0.0);
}

TEST(Point, StreamsAsParenthesisedTriple) {
    std::ostringstream os;
    os << Point(1, 2.5, -3);
    // Components use default ostream formatting, so 1.0 prints as "1" and 2.5 as "2.5".
    EXPECT_EQ(os.str(), "(1, 2.5, -3)");
    std::ostringstream oc;
    oc << mt::Color(0.5f, 1.0f, 0.25f);
    EXPECT_EQ(oc.str(), "(0.5, 1, 0.25)");
}

TEST(Vector, NormalizedKeepsTheDirectionOfAVectorOfAnySize) {
    // No fixed size is too small to have a direction: the edges and tangents of a plant at a tiny
    // unit are far below any, and a huge vector's squares must not overflow either.
    struct Row {
        Vector v;
        Point unit;
        char const* why;
    };
    // About 0.7071, each component of the unit vector along the diagonal (1, -1, 0).
    double const h = std::sqrt(0.5);
    Row const rows[] = {
        {Vector(3, 0, 4), Point(0.6, 0, 0.8), "a 3-4-5 triangle"},
        {Vector(0, 0, 2e-10), Point(0, 0, 1), "short"},
        {Vector(1e-11, -1e-11, 0), Point(h, -h, 0), "shorter than the old threshold of 1e-10"},
        {Vector(3e-300, 0, -4e-300), Point(0.6, 0, -0.8), "its squares underflow"},
        {Vector(0, 5e-324, 0), Point(0, 1, 0), "the least double"},
        {Vector(3e300, 4e300, 0), Point(0.6, 0.8, 0), "its squares overflow"},
    };
    // A tolerance of 1e-15 is a few ulps at magnitude 1. Summing squares directly would underflow
    // to 0 for 3e-300 (9e-600) and overflow to infinity for 3e300.
    for (Row const& row : rows) {
        Vector const n = row.v.normalized();
        EXPECT_NEAR(n.x, row.unit.x, 1e-15) << row.why;
        EXPECT_NEAR(n.y, row.unit.y, 1e-15) << row.why;
        EXPECT_NEAR(n.z, row.unit.z, 1e-15) << row.why;
    }
    // Only what has no direction comes back as it is.
    for (Vector const v : {Vector(0, 0, 0), Vector(-0.0, 0, 0), Vector(INFINITY, 1, 0)}) {
        // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign of a zero is not checked here.
        Vector const n = v.normalized();
        EXPECT_EQ(n.x, v.x);
        EXPECT_EQ(n.y, v.y);
        EXPECT_EQ(n.z, v.z);
    }
    // For NaN, the test only requires that x of the result is NaN.
    EXPECT_TRUE(std::isnan(Vector(NAN, 1, 0).normalized().x));
}

TEST(Vector, HasZeroLengthIsPerComponent) {
    // The bound is inclusive: a component of exactly 0.5 counts as zero at 0.5.
    EXPECT_TRUE(Vector(0.5, 0, 0).hasZeroLength(0.5));
    EXPECT_FALSE(Vector(0.5, 0, 0).hasZeroLength(0.4));
    // Length ~0.69 but each component within 0.4.
    EXPECT_TRUE(Vector(0.4, 0.4, -0.4).hasZeroLength(0.4));
}

TEST(Vector, Algebra) {
    Vector a(1, 2, 3), b(4, -5, 6);
    // The * operator is the dot product: 4 - 10 + 18 = 12.
    EXPECT_EQ(a * b, 1 * 4 - 2 * 5 + 3 * 6);
    // The % operator is the cross product; for these vectors it gives (27, 6, -13).
    expectPointNear(a % b, Point(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    // x cross y gives +z, so the axes are right-handed.
    expectPointNear(Vector(1, 0, 0) % Vector(0, 1, 0), Point(0, 0, 1));
    expectPointNear(a + b, Point(5, -3, 9));
    expectPointNear(-a, Point(-1, -2, -3));
    expectPointNear(2.0 * a, a * 2.0);
    expectPointNear(a / 2.0, Point(0.5, 1, 1.5));
    // Dividing by 0.0 follows IEEE rules, so x becomes +infinity.
    EXPECT_TRUE(std::isinf((a / 0.0).x));
    Point p(1, 1, 1);
    p += a;
    expectPointNear(p, Point(2, 3, 4));
    expectPointNear(Point(5, 5, 5) - Point(1, 2, 3), Point(4, 3, 2));
    // sqrt(4 + 9 + 36) = 7 exactly.
    EXPECT_DOUBLE_EQ(Vector(2, 3, 6).length(), 7.0);
}

TEST(Color, Constructors) {
    // A default Color is white, with every channel at 1.
    mt::Color white;
    EXPECT_EQ(white.r(), 1.0f);
    EXPECT_EQ(white.b(), 1.0f);
    mt::Color grey(0.25f);
    EXPECT_EQ(grey.g(), 0.25f);
    // The double-array constructor narrows each channel to float, so 0.1 matches 0.1f.
    double rgb[3] = {0.1, 0.2, 0.3};
    mt::Color c(rgb);
    EXPECT_EQ(c.r(), 0.1f);
    EXPECT_EQ(c.g(), 0.2f);
    EXPECT_EQ(c.b(), 0.3f);
}

TEST(Scalar, ClampTestsLowerBoundFirst) {
    struct Case {
        double x, lo, hi, want;
        const char* why;
    } cases[] = {
        {5, 0, 10, 5, "inside"},
        {-1, 0, 10, 0, "below"},
        {11, 0, 10, 10, "above"},
        {15, 10, 0, 0, "inverted bounds: not below lo, so hi"},
        {5, 10, 0, 10, "inverted bounds: below lo gives lo even above hi"},
        {-1, 10, 0, 10, "inverted bounds: below lo"},
    };
    // Only "below lo" is tested first, so with lo > hi any x that is not below lo gives hi. For
    // bounds (10, 0), 15 gives 0, while 5 gives 10 because it is below 10.
    for (auto const& c : cases)
        EXPECT_EQ(vd::clamp(c.x, c.lo, c.hi), c.want) << c.why;
}

TEST(Scalar, MaxPrefersSecondOnTieAndNaN) {
    EXPECT_EQ(vd::max(2, 1), 2);
    EXPECT_EQ(vd::max(1, 2), 2);
    // max returns the second argument unless the first is greater. NaN compares false, so max(NaN,
    // 3) is 3 and max(3, NaN) is NaN.
    EXPECT_EQ(vd::max(NAN, 3), 3);
    EXPECT_TRUE(std::isnan(vd::max(3, NAN)));
}

// Matrices

TEST(Matrix, RowVectorConventionAndFrameRows) {
    Vector up(0, 0, 1), right(1, 0, 0), front(0, 1, 0);
    // The constructor takes up, right and front, but stores right as row 0, front as row 1 and up
    // as row 2, with the position in row 3.
    Matrix f(Vector(7, 8, 9), Vector(1, 2, 3), Vector(4, 5, 6), Point(10, 11, 12));
    expectPointNear(f.getUp(), Point(7, 8, 9));
    expectPointNear(f.getRight(), Point(1, 2, 3));
    expectPointNear(f.getFront(), Point(4, 5, 6));
    expectPointNear(f.getPosition(), Point(10, 11, 12));
    // Column 3 stays (0, 0, 0, 1), keeping the frame affine.
    EXPECT_EQ(f.at(0, 3), 0.0);
    EXPECT_EQ(f.at(3, 3), 1.0);

    // x*row0 + y*row1 + z*row2 + row3, worked by hand.
    expectPointNear(f * Point(1, 1, 1), Point(1 + 4 + 7 + 10, 2 + 5 + 8 + 11, 3 + 6 + 9 + 12));
    // A direction ignores the translation.
    expectPointNear(f * Vector(1, 1, 1), Point(12, 15, 18));
    (void)up;
    (void)right;
    (void)front;
}

TEST(Matrix, ElementaryRotationsTurnCounterClockwise) {
    double a = 0.3, c = std::cos(a), s = std::sin(a);
    // Each rotation turns the next axis toward the one after it: z turns x toward y, x turns y
    // toward z, and y turns z toward x.
    expectPointNear(mt::zrotate<double>(a) * Point(1, 0, 0), Point(c, s, 0));
    expectPointNear(mt::xrotate<double>(a) * Point(0, 1, 0), Point(0, c, s));
    expectPointNear(mt::yrotate<double>(a) * Point(0, 0, 1), Point(s, 0, c));
    // A quarter turn about z takes +y to -x.
    expectPointNear(mt::zrotate<double>(kPi / 2) * Point(0, 1, 0), Point(-1, 0, 0));
}

TEST(Matrix, ProductAppliesLeftFactorFirst) {
    // p * (translate(t) * zrotate(90deg)): move, then rotate the moved point about the origin.
    Matrix m = mt::translate<double>(Vector(1, 0, 0)) * mt::zrotate<double>(kPi / 2);
    // The point (1,0,0) moves to (2,0,0), and a quarter turn about z then takes it to (0,2,0).
    expectPointNear(m * Point(1, 0, 0), Point(0, 2, 0));
    // The other order rotates first: (1,0,0) -> (0,1,0), then moves to (1,1,0).
    Matrix n = mt::zrotate<double>(kPi / 2) * mt::translate<double>(Vector(1, 0, 0));
    expectPointNear(n * Point(1, 0, 0), Point(1, 1, 0));
}

TEST(Matrix, InPlaceTemplatesPreMultiply) {
    Vector t(1, 2, 3), sv(2, 3, 4);
    double z = 0.7;
    Matrix m = mt::xrotate<double>(0.2);
    Matrix expected = mt::scale<double>(sv) * mt::zrotate<double>(z) * mt::translate<double>(t) * m;
    // Each in-place call pre-multiplies, so the last call's matrix ends up leftmost, matching the
    // order of expected.
    mt::translate(m, t);
    mt::zrotate(m, z);
    mt::scale<double>(m, sv);
    expectMatrixNear(m, expected);

    // translate(m, v) moves m's origin along m's own axes.
    Matrix frame = mt::zrotate<double>(kPi / 2);
    // Pre-multiplying by translate(1,0,0) adds row 0 of the rotated frame, (0,1,0), to its origin.
    mt::translate(frame, Vector(1, 0, 0));
    expectPointNear(frame.getPosition(), Point(0, 1, 0));

    Matrix k;
    // A scalar argument scales all three axes; the two rotations then stack to its left.
    mt::scale<double>(k, 2.0);
    mt::xrotate(k, 0.1);
    mt::yrotate(k, 0.2);
    expectMatrixNear(k, mt::yrotate<double>(0.2) * mt::xrotate<double>(0.1) * mt::scale<double>(2.0));
}

TEST(Matrix, DeterminantAndInverseAgainstClosedForms) {
    // diag(2, 3, 4) with a translation: det 24, inverse diag(1/2, 1/3, 1/4) with row 3 = -t/s.
    Matrix m = mt::scale<double>(Vector(2, 3, 4)) * mt::translate<double>(Vector(5, 6, 7));
    EXPECT_DOUBLE_EQ(m.determinant(), 24.0);
    Matrix inv(0.5, 0, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0, 0.25, 0, -2.5, -2, -1.75, 1);
    expectMatrixNear(m.inverted(), inv);

    expectMatrixNear(mt::translate<double>(Vector(1, -2, 3)).inverted(),
                     mt::translate<double>(Vector(-1, 2, -3)));
    // A rotation's inverse is the rotation by the negated angle.
    expectMatrixNear(mt::zrotate<double>(0.4).inverted(), mt::zrotate<double>(-0.4));

    // An odd permutation of rows has determinant -1.
    Matrix swap(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_DOUBLE_EQ(swap.determinant(), -1.0);

    // A general matrix: M * M^-1 = I.
    Matrix g(2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 0, 1, 2, 3, 1);
    // The 3x3 block of g has determinant 2·11 − 1·4 = 18, so g is invertible.
    expectMatrixNear(g * g.inverted(), Matrix(), 1e-12);
}

TEST(Matrix, SingularInverseIsIdentity) {
    Matrix flat = mt::scale<double>(Vector(1, 0, 1));
    // The zero y scale zeroes a whole row, so the determinant is exactly 0.
    EXPECT_EQ(flat.determinant(), 0.0);
    // With tolerance 0, the singular case must return exactly the identity.
    expectMatrixNear(flat.inverted(), Matrix(), 0.0);
}

TEST(Matrix, InverseIsTheCofactorsOverTheDeterminantToTheLastBit) {
    // Each element as the cofactor expansion gives it, one minor at a time: sharing the 2x2
    // determinants must not change one rounding. Rows with no exact cancellations, a frame with a
    // large translation, and a skewed one.
    Matrix const cases[] = {
        Matrix(0.3, -1.7, 2.9, 0.1, 1.3, 0.7, -0.2, 0.05, -2.2, 0.9, 1.1, -0.3, 4.1, -3.3, 0.6, 1.2),
        mt::rotate<double>(0.7, Vector(1, -2, 0.5)) * mt::translate<double>(Vector(1e5, -3e4, 0.125)),
        Matrix(1, 1e-9, 0, 0, 0.3, 1, 0, 0, 0, 1e-3, 7, 0, -0.1, 0.2, 1.0 / 3, 1),
    };
    for (Matrix const& m : cases) {
        double const det = m.determinant();
        ASSERT_NE(det, 0.0);
        // Element (j, i) of the inverse must equal signed minor (i, j) times the reciprocal 1/det,
        // bit for bit. That is the transposed cofactor matrix, multiplied by the reciprocal rather
        // than divided by det.
        double const inv = 1.0 / det;
        Matrix const got = m.inverted();
        double minor[4][4];
        // minors fills all 16 values at once and must agree exactly with minor3 computed one at a
        // time.
        m.minors(minor);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double const c = m.minor3(i, j);
                EXPECT_EQ(minor[i][j], c) << "minor (" << i << ", " << j << ")";
                EXPECT_EQ(got.at(j, i), (((i + j) % 2 == 0) ? c : -c) * inv) << "element (" << j << ", " << i << ")";
            }
        // A looser check that the result is still an inverse, allowing for the 1e5 translation.
        expectMatrixNear(m * got, Matrix(), 1e-9);
    }
}

TEST(Matrix, RotateAboutAxisMatchesAxisRotations) {
    double a = 1.1;
    // Axis length does not matter: axes of length 2, 3 and 0.5 all give the elementary rotations.
    expectMatrixNear(mt::rotate<double>(a, Vector(0, 0, 2)), mt::zrotate<double>(a));
    expectMatrixNear(mt::rotate<double>(a, Vector(3, 0, 0)), mt::xrotate<double>(a));
    expectMatrixNear(mt::rotate<double>(a, Vector(0, 0.5, 0)), mt::yrotate<double>(a));
    // An angle of 5e-9 must give exactly the identity, with tolerance 0, even though sin(5e-9)
    // itself is not zero.
    expectMatrixNear(mt::rotate<double>(5e-9, Vector(1, 2, 3)), Matrix(), 0.0);

    // A third of a turn about (1,1,1) cycles the axes: x -> y -> z.
    Matrix r = mt::rotate<double>(2 * kPi / 3, Vector(1, 1, 1));
    expectPointNear(r * Point(1, 0, 0), Point(0, 1, 0));
    expectPointNear(r * Point(0, 1, 0), Point(0, 0, 1));

    // The in-place form overwrites only the 3x3 block.
    Matrix t = mt::translate<double>(Vector(4, 5, 6));
    // The translation (4, 5, 6) survives while the 3x3 block is replaced.
    mt::rotate(t, 0.5, Vector(0, 0, 1));
    expectPointNear(t.getPosition(), Point(4, 5, 6));
    expectPointNear(t.getRight(), Point(std::cos(0.5), std::sin(0.5), 0));
}

TEST(Matrix, LerpClampsParameter) {
    Matrix a = mt::translate<double>(Vector(0, 0, 0)), b = mt::translate<double>(Vector(2, 4, 6));
    // The parameter is clamped to [0, 1], so 1.5 gives b and -0.2 gives a.
    expectMatrixNear(mt::lerp(a, b, 1.5), b);
    expectMatrixNear(mt::lerp(a, b, -0.2), a);
    expectPointNear(mt::lerp(a, b, 0.5).getPosition(), Point(1, 2, 3));
    // Halfway between two rotations the axes shrink: cos(45deg) for a quarter turn apart.
    Matrix h = mt::lerp(Matrix(), mt::zrotate<double>(kPi / 2), 0.5);
    // The right row averages (1,0,0) and (0,1,0) to (0.5, 0.5, 0); lerp blends elements and does
    // not renormalize.
    EXPECT_NEAR(h.getRight().length(), std::sqrt(0.5), 1e-12);
}

TEST(Matrix, IsZero3IgnoresTranslation) {
    // Only the 3x3 block is tested, so the translation row (5, 6, 7) does not count.
    Matrix m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1);
    EXPECT_TRUE(m.isZero3(1e-6));
    // A single element of 2e-6 exceeds the 1e-6 tolerance.
    m.at(1, 2) = 2e-6;
    EXPECT_FALSE(m.isZero3(1e-6));
    // The identity has ones on its diagonal, so it is not zero.
    EXPECT_FALSE(Matrix().isZero3(1e-6));
}

TEST(Matrix, TransposeScalarSumArrayConstructor) {
    double a[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    // The array is read row by row: at(2, 1) is a[2][1], which is 10.
    Matrix m(a);
    EXPECT_EQ(m.at(2, 1), 10.0);
    EXPECT_EQ(m.transposed().at(1, 2), 10.0);
    EXPECT_EQ((m * 2.0).at(3, 3), 32.0);
    EXPECT_EQ((m + m).at(0, 1), 4.0);
    // setPosition writes the first three elements of row 3 and leaves at(3, 3), here 16,
    // untouched.
    m.setPosition(Point(-1, -2, -3));
    EXPECT_EQ(m.at(3, 2), -3.0);
    EXPECT_EQ(m.at(3, 3), 16.0);
    m.identity();
    expectMatrixNear(m, Matrix(), 0.0);
}
