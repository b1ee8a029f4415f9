/*
 * Checks the classic array-based matrix and vector helpers against the mt matrix type. An Array
 * holds the same sixteen elements as a plain double[4][4], so each test builds Matrix values,
 * often random ones from a seeded Dice, runs a helper on the arrays and converts the result back
 * with matrix() to compare. Products, transposes and point transforms are compared exactly.
 * Inverses are compared within tolerances or bit for bit against the matrix type's minors. The
 * turn helpers are judged by where they send the axes, and each helper is also run with its output
 * aliasing its inputs.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ClassicMatrix.h"
#include "ClassicTestSupport.h"

using namespace classictest;

namespace {

double const notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Conversions

TEST(ClassicMatrix, ConversionsCopyElementsBothWays) {
    // Row-major order: element (r, c) is 4r + c + 1, so a.a[1][2] is 7. The loop pins that layout,
    // and matrix() must give back the same matrix.
    Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Array a(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(a.a[r][c], 4 * r + c + 1);
    expectMatrixEqual(a.matrix(), m);
}

TEST(ClassicMatrix, TablesAreTheIdentitiesAndUp) {
    // The default Matrix serves as the identity here: both classic identity tables must convert to
    // it, and the 3x3 table must have ones only on its diagonal.
    expectMatrixEqual(vd::classicToMatrix(TSF_Identity), Matrix());
    expectMatrixEqual(vd::classicToMatrix(matrixh_Identity), Matrix());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(matrix3D_Identity[r][c], r == c ? 1.0 : 0.0);
    EXPECT_EQ(vector3D_Z[0], 0.0);
    EXPECT_EQ(vector3D_Z[1], 0.0);
    EXPECT_EQ(vector3D_Z[2], 1.0);
}

// Products

TEST(ClassicMatrix, FullProductPutsTheSecondArgumentFirst) {
    // mult_matrixh(out, a, b) is b * a: compared with the matrix type's own product, bit for bit,
    // since both sum the same four terms in the same order.
    Dice dice(11);
    for (int k = 0; k < 50; ++k) {
        Matrix a = dice.affine(), b = dice.affine();
        // One entry of column 3 is set, so the full product is also checked with a non-affine
        // first argument.
        a.at(0, 3) = dice.uniform(-1, 1); // a full 4x4, not only affine
        Array out, aa(a), bb(b);
        mult_matrixh(out.a, aa.a, bb.a);
        expectMatrixEqual(out.matrix(), b * a);
    }
    // A point taken by out goes through b first: translate then scale.
    Array t(mt::translate<double>(Vector(1, 0, 0))), s(mt::scale<double>(2.0)), out;
    // This gives out = t * s in the matrix type, whose left factor acts on a point first. The
    // origin moves to (1, 0, 0) and is then doubled to (2, 0, 0); the other order would give x =
    // 1.
    mult_matrixh(out.a, s.a, t.a);
    Point const moved = out.matrix() * Point(0, 0, 0);
    EXPECT_EQ(moved.x, 2.0);
    EXPECT_EQ(moved.y, 0.0);
    EXPECT_EQ(moved.z, 0.0);
}

TEST(ClassicMatrix, AffineProductMatchesTheFullOneForAffineMatrices) {
    Dice dice(12);
    for (int k = 0; k < 50; ++k) {
        Matrix a = dice.affine(), b = dice.affine();
        Array out, aa(a), bb(b);
        mult_matrix3h(out.a, aa.a, bb.a);
        expectMatrixEqual(out.matrix(), b * a);
    }
    // Column 3 of the inputs is ignored and comes out (0, 0, 0, 1).
    Matrix a = dice.affine(), b = dice.affine();
    Array aa(a), bb(b), out;
    // Column 3 of both inputs, including the (3, 3) weight, gets values the affine product must
    // ignore. The expected value is still b * a of the untouched matrices.
    aa.a[0][3] = 7;
    bb.a[3][3] = 9;
    bb.a[1][3] = 5;
    mult_matrix3h(out.a, aa.a, bb.a);
    expectMatrixEqual(out.matrix(), b * a);
}

TEST(ClassicMatrix, EveryHelperMayWriteOverItsOwnInput) {
    // Each helper computed into a fresh array is the reference; the same call with the output
    // aliasing an input must give the same values.
    Dice dice(13);
    Matrix const a = dice.affine(), b = dice.affine();
    struct Case {
        char const* why;
        std::function<void(double (*)[4], double const (*)[4], double const (*)[4])> op;
    };
    // Helpers with fewer inputs ignore the extra lambda arguments, so one signature covers all
    // five.
    Case const cases[] = {
        {"full product", [](auto o, auto x, auto y) { mult_matrixh(o, x, y); }},
        {"affine product", [](auto o, auto x, auto y) { mult_matrix3h(o, x, y); }},
        {"transpose", [](auto o, auto x, auto) { transpose_matrixh(o, x); }},
        {"inverse", [](auto o, auto x, auto) { inverse_matrixh(o, x); }},
        {"copy", [](auto o, auto x, auto) { copy_matrixh(o, x); }},
    };
    for (Case const& c : cases) {
        Array x(a), y(b), fresh;
        c.op(fresh.a, x.a, y.a);
        Array outIsFirst(a);
        // The output aliases the first input, so a helper that overwrote an element before reading
        // all it needs from that input would differ from fresh.
        c.op(outIsFirst.a, outIsFirst.a, y.a);
        expectMatrixEqual(outIsFirst.matrix(), fresh.matrix(), c.why);
        Array outIsSecond(b);
        c.op(outIsSecond.a, x.a, outIsSecond.a);
        expectMatrixEqual(outIsSecond.matrix(), fresh.matrix(), c.why);

        Array freshSquare, all(a);
        // With all three pointers the same, the reference is x times itself computed into a
        // separate array, not fresh.
        c.op(freshSquare.a, x.a, x.a);
        c.op(all.a, all.a, all.a);
        expectMatrixEqual(all.matrix(), freshSquare.matrix(), c.why);
    }

    // The vector helpers, with the output over the input vector.
    Array m(a);
    double const v[3] = {0.3, -1.2, 2.5};
    struct VectorCase {
        char const* why;
        std::function<void(double*, double const*)> op;
    };
    VectorCase const vcases[] = {
        {"point with division", [&](double* o, double const* x) { matrixh_mult_vector3D(o, m.a, x); }},
        {"point", [&](double* o, double const* x) { matrix3h_mult_vector3D(o, m.a, x); }},
        {"direction", [&](double* o, double const* x) { matrix3h_rotate_vector3D(o, m.a, x); }},
        {"3x3", [](double* o, double const* x) { matrix3D_mult_vector3D(o, matrix3D_Identity, x); }},
        {"sum", [](double* o, double const* x) { add_vector3D(o, x, x); }},
    };
    for (VectorCase const& c : vcases) {
        // over starts as a copy of v and serves as both input and output.
        double fresh[3], over[3] = {v[0], v[1], v[2]};
        c.op(fresh, v);
        c.op(over, over);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(over[i], fresh[i]) << c.why;
    }
}

TEST(ClassicMatrix, TransposeSwapsRowsAndColumns) {
    Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Array a(m), out;
    transpose_matrixh(out.a, a.a);
    expectMatrixEqual(out.matrix(), m.transposed());
}

// Inverse

TEST(ClassicMatrix, InverseOfAnAffineMatrixUndoesIt) {
    Dice dice(14);
    for (int k = 0; k < 100; ++k) {
        Matrix const m = dice.affine();
        Array a(m), inv;
        inverse_matrixh(inv.a, a.a);
        // Both orders of the product must give the identity within 1e-12; only affine matrices are
        // drawn here.
        expectMatrixNear(inv.matrix() * m, Matrix(), 1e-12, "inverse times m");
        expectMatrixNear(m * inv.matrix(), Matrix(), 1e-12, "m times inverse");
        expectMatrixNear(inv.matrix(), m.inverted(), 1e-12, "agrees with the matrix type");
    }
    // By hand: a translation and a scale.
    Matrix const m = mt::scale<double>(Vector(2, 4, 0.5)) * mt::translate<double>(Vector(1, 2, 3));
    Array a(m), inv;
    inverse_matrixh(inv.a, a.a);
    expectMatrixNear(inv.matrix(), Matrix(0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 2, 0, -0.5, -0.5, -6, 1), 1e-15);
}

namespace {

/// Same bits, not merely equal values: -0.0 against 0.0 counts. Any NaN matches any NaN: which
/// operand's sign and payload a NaN result carries is the compiler's choice (it may swap the
/// operands of a product), in the matrix type as much as here.
void expectSameBits(double got, double want, char const* why, int r, int c) {
    if (std::isnan(got) && std::isnan(want))
        return;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
        << why << " element (" << r << ", " << c << "): " << got << " against " << want;
}

/// Matrices of every kind the classic spines meet, and some they should not: frames, affine maps
/// with shears, full 4x4 matrices, exact zeros of both signs, singular ones and non-finite ones.
std::vector<Matrix> matrixZoo() {
    // Seed 43 fixes the 608 matrices: six fixed ones, two non-finite ones, and 200 each of frames,
    // affine maps and full 4x4 matrices.
    Dice dice(43);
    std::vector<Matrix> zoo = {Matrix(), mt::scale<double>(Vector(1, 0, 1)), mt::scale<double>(1e-110),
                               mt::scale<double>(Vector(-1, 1, 1)), mt::zrotate<double>(-0.0),
                               Matrix(-0.0, 0, 0, 0, 0, -0.0, 1, 0, 0, 1, -0.0, 0, -0.0, -0.0, -0.0, 1)};
    Matrix withNan, withInfinity;
    withNan.at(1, 1) = notANumber;
    withInfinity.at(3, 0) = std::numeric_limits<double>::infinity();
    zoo.push_back(withNan);
    zoo.push_back(withInfinity);
    for (int k = 0; k < 200; ++k) {
        zoo.push_back(dice.frame());
        zoo.push_back(dice.affine());
        Matrix full;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                full.at(r, c) = dice.uniform(-3, 3);
        zoo.push_back(full);
    }
    return zoo;
}

} // namespace

TEST(ClassicMatrix, MinorsAndInversesAreThoseOfTheMatrixTypeToTheLastBit) {
    // The shared 2x2 determinants must not change one product or sum of the expansions.
    for (Matrix const& m : matrixZoo()) {
        Array a(m);
        double minor[4][4];
        // Each minor must equal minor3 of the same row and column exactly, so the shared 2x2
        // determinants must enter every expansion with the same products and sums.
        vd::classicMinors(minor, a.a);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                expectSameBits(minor[r][c], m.minor3(r, c), "minor", r, c);
        Array inv;
        vd::classicInverted(inv.a, a.a);
        Matrix const want = m.inverted();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                expectSameBits(inv.a[r][c], want.at(r, c), "inverse", r, c);
        // The affine inverse: the matrix type's cofactors over its upper-left determinant.
        Matrix affine;
        // Reference affine inverse: element (j, i) is minor (i, j), negated when i + j is odd,
        // divided by the upper-left determinant minor3(3, 3). The (3, 3) element is that
        // determinant over itself, 1. A zero determinant or any non-finite quotient turns the
        // reference into the identity.
        bool finite = m.minor3(3, 3) != 0.0;
        for (int i = 0; i < 4 && finite; ++i)
            for (int j = 0; j < 4; ++j) {
                affine.at(j, i) = (((i + j) % 2 == 0) ? m.minor3(i, j) : -m.minor3(i, j)) / m.minor3(3, 3);
                finite = finite && std::isfinite(affine.at(j, i));
            }
        if (!finite)
            affine = Matrix();
        inverse_matrixh(inv.a, a.a);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                expectSameBits(inv.a[r][c], affine.at(r, c), "affine inverse", r, c);
    }
}

TEST(ClassicMatrix, InverseOfASingularOrUnrepresentableMatrixIsTheIdentity) {
    struct Case {
        char const* why;
        Matrix m;
    };
    // Row 1 is twice row 0, (2, 4, 6) against (1, 2, 3), so the upper-left 3x3 determinant is 0.
    Matrix shear(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 5, 5, 5, 1);
    Matrix farAway = mt::scale<double>(Vector(1e-10, 1, 1));
    // The inverse translation would be about -1e300 / 1e-10 = -1e310, beyond the largest double of
    // about 1.8e308.
    farAway.setPosition(Point(1e300, 0, 0));
    Matrix withNan;
    withNan.at(1, 1) = notANumber;
    // In the underflow case, 1e-110 cubed is 1e-330, below the smallest subnormal, so the
    // determinant becomes 0.
    Case const cases[] = {
        {"a flattened frame: scale (1, 0, 1)", mt::scale<double>(Vector(1, 0, 1))},
        {"all zeros", Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"two parallel axes", shear},
        {"a determinant that underflows to 0", mt::scale<double>(1e-110)},
        {"an inverse translation beyond the largest double", farAway},
        {"NaN in the frame", withNan},
    };
    for (Case const& c : cases) {
        // inv starts as all 2s, so an output left unwritten cannot pass as the identity.
        Array a(c.m), inv(Matrix(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2));
        inverse_matrixh(inv.a, a.a);
        expectMatrixEqual(inv.matrix(), Matrix(), c.why);
    }
    // A tiny but regular frame still has its true inverse.
    Array tiny(mt::scale<double>(1e-100)), inv;
    inverse_matrixh(inv.a, tiny.a);
    expectMatrixNear(inv.matrix(), mt::scale<double>(1e100), 1e88);
}

// Vectors

TEST(ClassicMatrix, NormaliseKeepsTooShortVectors) {
    struct Case {
        char const* why;
        double v[3];
        int answer;
        double want[3];
    };
    // normalize_vector3D returns 1 after scaling to unit length. It returns 0 and leaves the
    // vector as it was when the length is below 1e-8, as for 5e-9 and for zero.
    Case const cases[] = {
        {"3-4-5", {3, 0, 4}, 1, {0.6, 0, 0.8}},
        {"already unit", {0, -1, 0}, 1, {0, -1, 0}},
        {"below 1e-8 stays", {0, 0, 5e-9}, 0, {0, 0, 5e-9}},
        {"zero stays", {0, 0, 0}, 0, {0, 0, 0}},
    };
    for (Case const& c : cases) {
        double v[3] = {c.v[0], c.v[1], c.v[2]};
        EXPECT_EQ(normalize_vector3D(v), c.answer) << c.why;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.want[i], 1e-16) << c.why;
    }
}

TEST(ClassicMatrix, PointTimesMatrixDividesOnlyByAUsableWeight) {
    // Column 3 = (0, 0, w, 1) gives the point (1, 2, 3) the weight 3w + 1.
    struct Case {
        char const* why;
        double w;
        double divisor;
    };
    // Weight 4 turns the translated point (11, 22, 33) into (2.75, 5.5, 8.25). With w = -1/3 +
    // 1e-9/3 the weight 3w + 1 is 1e-9, so the point comes out undivided.
    Case const cases[] = {
        {"weight exactly 1: no division", 0.0, 1.0},
        {"weight 4: divided", 1.0, 4.0},
        {"weight -2: divided", -1.0, -2.0},
        {"weight 1e-9: too small to divide by", -1.0 / 3.0 + 1e-9 / 3.0, 1.0},
    };
    Matrix m = mt::translate<double>(Vector(10, 20, 30));
    for (Case const& c : cases) {
        Array a(m);
        // a.a[2][3] is the column-3 entry that the point's z = 3 multiplies. Translate leaves the
        // other column-3 entries 0 and (3, 3) at 1.
        a.a[2][3] = c.w;
        double const v[3] = {1, 2, 3};
        double out[3];
        matrixh_mult_vector3D(out, a.a, v);
        EXPECT_NEAR(out[0], 11 / c.divisor, 1e-12) << c.why;
        EXPECT_NEAR(out[1], 22 / c.divisor, 1e-12) << c.why;
        EXPECT_NEAR(out[2], 33 / c.divisor, 1e-12) << c.why;
    }
}

TEST(ClassicMatrix, PointsAndDirectionsAgreeWithTheMatrixType) {
    Dice dice(15);
    for (int k = 0; k < 30; ++k) {
        Matrix const m = dice.affine();
        Array a(m);
        double const v[3] = {dice.uniform(-3, 3), dice.uniform(-3, 3), dice.uniform(-3, 3)};
        double p[3], d[3];
        matrix3h_mult_vector3D(p, a.a, v);
        matrix3h_rotate_vector3D(d, a.a, v);
        Point const wantP = m * Point(v[0], v[1], v[2]);
        Vector const wantD = m * Vector(v[0], v[1], v[2]);
        // Exact comparisons: both helpers must match the matrix type bit for bit.
        EXPECT_EQ(p[0], wantP.x);
        EXPECT_EQ(p[1], wantP.y);
        EXPECT_EQ(p[2], wantP.z);
        EXPECT_EQ(d[0], wantD.x);
        EXPECT_EQ(d[1], wantD.y);
        EXPECT_EQ(d[2], wantD.z);
    }
    double const m3[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    double const v[3] = {1, 0, -1};
    double out[3];
    // The 3x3 helper treats v as a row, so out[j] is row 0 minus row 2 of m3, which is -6 in each
    // column. A column product would give (-2, -2, -2).
    matrix3D_mult_vector3D(out, m3, v);
    EXPECT_EQ(out[0], -6);
    EXPECT_EQ(out[1], -6);
    EXPECT_EQ(out[2], -6);
}

// Turns

TEST(ClassicMatrix, TurnToPointTakesZToTheDirection) {
    Dice dice(16);
    for (int k = 0; k < 200; ++k) {
        // Random directions at lengths from 1e-3 to 50: the result must be a rotation and send (0,
        // 0, 1) to v's unit direction whatever the length.
        Vector const v = dice.direction() * dice.uniform(1e-3, 50);
        double const a[3] = {v.x, v.y, v.z};
        Array u;
        turn_to_point3D_matrixh(u.a, a);
        expectRotation(u.matrix(), 1e-12);
        expectNear(u.matrix() * Vector(0, 0, 1), normalized(v), 1e-12);
    }
}

TEST(ClassicMatrix, TurnToPointEdgeCases) {
    struct Case {
        char const* why;
        Vector v;
        Vector wantZ; ///< where (0, 0, 1) goes
    };
    // The -x case's y of 1e-9 lies within the 1e-8 tolerance, so its expected image holds whether
    // or not the helper keeps that y. Vectors shorter than 1e-8, zero included, must give the
    // identity.
    Case const cases[] = {
        {"along +z: no turn", Vector(0, 0, 3), Vector(0, 0, 1)},
        {"along -z: a half turn", Vector(0, 0, -2), Vector(0, 0, -1)},
        {"along x: only the turn about y", Vector(4, 0, 0), Vector(1, 0, 0)},
        {"along -x with a y below the threshold", Vector(-1, 1e-9, 0), Vector(-1, 1e-9, 0)},
        {"shorter than 1e-8: the identity", Vector(5e-9, 0, 0), Vector(0, 0, 1)},
        {"zero: the identity", Vector(0, 0, 0), Vector(0, 0, 1)},
    };
    for (Case const& c : cases) {
        double const a[3] = {c.v.x, c.v.y, c.v.z};
        Array u;
        turn_to_point3D_matrixh(u.a, a);
        expectRotation(u.matrix(), 1e-12, c.why);
        expectNear(u.matrix() * Vector(0, 0, 1), c.wantZ, 1e-8, c.why);
    }
}

TEST(ClassicMatrix, AlignXTurnsAboutZOnly) {
    struct Case {
        char const* why;
        double v[3];
        Vector wantX;
    };
    // x goes to the unit horizontal part of v, and v's z is ignored: (1, 1, -3) gives (sqrt 0.5,
    // sqrt 0.5, 0). A horizontal part of length 1e-9 gives the identity.
    Case const cases[] = {
        {"along y", {0, 2, 7}, Vector(0, 1, 0)},
        {"diagonal", {1, 1, -3}, Vector(std::sqrt(0.5), std::sqrt(0.5), 0)},
        {"along -x", {-3, 0, 0}, Vector(-1, 0, 0)},
        {"vertical: the identity", {1e-9, 0, 1}, Vector(1, 0, 0)},
    };
    for (Case const& c : cases) {
        Array a;
        align_x_matrixh(a.a, c.v);
        expectRotation(a.matrix(), 1e-15, c.why);
        expectNear(a.matrix() * Vector(1, 0, 0), c.wantX, 1e-15, c.why);
        // Zero tolerance: (0, 0, 1) must come back bit-exact.
        expectNear(a.matrix() * Vector(0, 0, 1), Vector(0, 0, 1), 0.0, c.why);
    }
}
