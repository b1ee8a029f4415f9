// Curve parameter: the formula over the curve's value, its state variables, baking and scaling.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "vd/CurveParam.h"

using vd::CurveParam;

namespace {

/// (0, 0) linear, (0.5, 1) smooth, (1, 0) linear.
CurveParam peak() {
    return CurveParam(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpSmooth);
}

CurveParam ramp(std::string const& formula) {
    // A straight line from (0, 0) to (1, 1) with the given formula text.
    return CurveParam(0.0, 1.0, 0.0, 1.0, formula);
}

} // namespace

TEST(CurveFormula, ValueTable) {
    struct Row {
        char const* why;
        CurveParam curve;
        std::map<char, double> state;
        double u, expected;
    };
    // In the formula x is bound to the clamped curve value and u to the raw argument, so "x+u" at
    // 0.25 gives 0.25 + 0.25 = 0.5 whatever the state says for x and u.
    std::vector<Row> const rows = {
        {"default curve is zero", CurveParam(), {}, 0.3, 0.0},
        {"identity ramp follows u", ramp("id"), {}, 0.3, 0.3},
        {"identity sees the clamped curve value below", ramp("id"), {}, -0.5, 0.0},
        {"identity sees the clamped curve value above", ramp("id"), {}, 1.5, 1.0},
        {"u is the argument as given, below", ramp("u"), {}, -0.5, -0.5},
        {"u is the argument as given, above", ramp("u"), {}, 1.5, 1.5},
        {"a formula of u alone ignores the vertices",
         ramp("sin(u*3.14159)"),
         {},
         0.5,
         std::sin(0.5 * 3.14159)},
        {"state variables reach the formula", ramp("t*x+n"), {{'t', 3.0}, {'n', 0.5}}, 0.25, 1.25},
        {"state entries for x and u are overridden", ramp("x+u"), {{'x', 100.0}, {'u', 100.0}}, 0.25, 0.5},
        {"a state variable that the formula does not read changes nothing",
         ramp("x*3"),
         {{'t', 7.0}},
         0.5,
         1.5},
        {"a missing state variable counts as 0", ramp("x+t"), {}, 0.5, 0.5},
    };
    // Each row is copied out of the const table so that setState can change it.
    for (auto row : rows) {
        row.curve.setState(row.state, 0);
        EXPECT_NEAR(row.curve.evaluate(row.u), row.expected, 1e-12) << row.why;
    }
    CurveParam doubled = peak();
    ASSERT_TRUE(doubled.setExpression("x*2"));
    for (double u : {0.1, 0.25, 0.7})
        EXPECT_DOUBLE_EQ(doubled.evaluate(u), 2.0 * doubled.evaluateCurve(u)) << u;
}

TEST(CurveFormula, WithoutFormulaTheValueIsTheCurve) {
    // The text is not accepted as a formula, so hasExpression is false and evaluate falls through
    // to the curve's own value, even outside [0, 1].
    CurveParam c(0.0, 1.0, std::map<double, double>{{0.0, 1.0}, {0.5, 3.0}, {1.0, 2.0}}, true,
                 "not a formula");
    ASSERT_FALSE(c.hasExpression());
    for (double u : {-1.0, 0.2, 0.5, 0.9})
        EXPECT_EQ(c.evaluate(u), c.evaluateCurve(u)) << u;
}

TEST(CurveFormula, SetExpressionKeepsThePreviousFormulaOnFailure) {
    CurveParam c = ramp("x*2");
    CurveParam const copy = c;
    // "x**2" is refused, but the old text "x*2" keeps its value: 0.5 * 2 = 1.
    EXPECT_FALSE(c.setExpression("x**2"));
    EXPECT_EQ(c.getExpression(), "x*2");
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 1.0);
    // Rebuilt from its text: a new tree, so the copy made before no longer compares equal.
    EXPECT_FALSE(c == copy);
    // A bare function name is taken as applied to x and written back as "sin(x)".
    EXPECT_TRUE(c.setExpression("sin"));
    EXPECT_EQ(c.getExpression(), "sin(x)");
}

TEST(CurveFormula, UsedVariablesGatherEveryParse) {
    CurveParam c = ramp("t*x");
    c.setExpression("u");
    // The 'z' placed here is gone afterwards, so the call overwrites the set; t and x survive from
    // the earlier parse of "t*x".
    std::set<char> vars{'z'};
    c.getExprUsedVariables(vars);
    EXPECT_EQ(vars, (std::set<char>{'t', 'u', 'x'}));
}

TEST(CurveFormula, ScaleWrapsTheFormula) {
    CurveParam c;
    c.scale(2.0);
    // The default curve's formula text is "id(x)", and scaling wraps it as factor*(...).
    EXPECT_EQ(c.getExpression(), "2*(id(x))");
    CurveParam r = peak();
    r.scale(-0.5);
    EXPECT_EQ(r.getExpression(), "-0.5*(id(x))");
    // The peak is 1 at 0.5, so the factor -0.5 gives -0.5.
    EXPECT_DOUBLE_EQ(r.evaluate(0.5), -0.5);
    EXPECT_EQ(r.getMax(), 1.0); // the range and vertices stay
    EXPECT_EQ(r.getCvById(2)->getY(), 1.0);
}

TEST(CurveFormula, ScaleByAFactorPrintedWithAnExponentKeepsTheFormula) {
    // These factors print with an exponent, and the wrapped formula must still parse.
    for (double f : {1e6, 2.5e7, 1e-5}) {
        CurveParam c = peak();
        c.scale(f);
        ASSERT_TRUE(c.hasExpression()) << f;
        EXPECT_NEAR(c.evaluate(0.5), f, 1e-9 * f) << f << " " << c.getExpression();
        EXPECT_NEAR(c.evaluate(0.25), f * c.evaluateCurve(0.25), 1e-9 * f) << f;
    }
}

TEST(CurveFormula, ScaleKeepsEveryFactorExactly) {
    // A converter scales its curves by the unit: a tiny unit's factor must not round to 0 (which
    // flattens a path to a point), nor a factor of many digits to six.
    struct Row {
        double f;
        char const* why;
    };
    Row const rows[] = {
        {2e-19, "the move of a leaf at the unit 1e-20"},
        {1e-300, "some 300 zeros after the point"},
        {5e-324, "the least double"},
        {20 * 0.123456789, "more than six digits"},
        {-3.3e-12, "negative and small"},
        {1e300, "huge"},
    };
    for (Row const& row : rows) {
        CurveParam c = peak();
        c.scale(row.f);
        ASSERT_TRUE(c.hasExpression()) << row.why;
        for (double x : {0.25, 0.5, 0.8})
            EXPECT_EQ(c.evaluate(x), row.f * c.evaluateCurve(x)) << row.why << " at " << x << ": " << c.getExpression();
    }
}

TEST(CurveFormula, ScaleWithoutFormulaScalesTheVertices) {
    // An empty formula text means no formula, so scaling falls on the range and the vertices.
    CurveParam c(0.0, 2.0, std::map<double, double>{{0.0, 1.0}, {0.5, 2.0}, {1.0, 3.0}}, true, "");
    ASSERT_FALSE(c.hasExpression());
    c.scale(3.0);
    // max goes from 2 to 6, and the y values 1, 2, 3 become 3, 6, 9; id 2 is the vertex at x =
    // 0.5, and index 2 is the last vertex in x order.
    EXPECT_EQ(c.getMax(), 6.0);
    EXPECT_EQ(c.getCv(0)->getY(), 3.0);
    EXPECT_EQ(c.getCvById(2)->getY(), 6.0);
    EXPECT_EQ(c.getCv(2)->getY(), 9.0);
    EXPECT_FALSE(c.hasExpression());
}

TEST(CurveFormula, BakeSamplesTheFormula) {
    CurveParam c = ramp("u^2");
    // Twenty samples at x = k/19; the ends keep ids 0 and 1 and are linear, while the inner
    // samples get ids k + 1 and the requested interpolation.
    ASSERT_TRUE(c.bakeExpression(20, vd::InterpSmooth));
    ASSERT_EQ(c.getCvCount(), 20u);
    for (unsigned k = 0; k < 20; ++k) {
        auto const* v = c.getCv(k);
        double const x = k / 19.0;
        EXPECT_EQ(v->getId(), k == 0 ? 0u : k == 19 ? 1u : k + 1) << k;
        EXPECT_NEAR(v->getX(), x, 1e-15) << k;
        EXPECT_NEAR(v->getY(), x * x, 1e-15) << k;
        EXPECT_EQ(v->getInterpolation(), k == 0 || k == 19 ? vd::InterpLinear : vd::InterpSmooth) << k;
    }
    // After baking the formula is reset to "id(x)", and the values 0 to 1 give the range -0.1 to
    // 1.1.
    EXPECT_EQ(c.getExpression(), "id(x)");
    EXPECT_NEAR(c.getMin(), -0.1, 1e-15);
    EXPECT_NEAR(c.getMax(), 1.1, 1e-15);
    // The baked curve follows the parabola between its samples too.
    for (double u : {0.1, 0.33, 0.77})
        EXPECT_NEAR(c.evaluate(u), u * u, 1e-3) << u;
}

TEST(CurveFormula, BakeAtGivenParametersCountsSkippedOnes) {
    CurveParam c = ramp("x*2");
    // The doubled values run from 0 to 2, giving the range -0.1 to 2.1 checked below.
    ASSERT_TRUE(c.bakeExpression(std::set<double>{0.0, 0.3, 0.6, 1.0}, vd::InterpLinear));
    ASSERT_EQ(c.getCvCount(), 4u);
    EXPECT_EQ(c.getCv(1)->getId(), 3u); // 0 used counter value 1, so 0.3 is the second parameter
    EXPECT_EQ(c.getCv(2)->getId(), 4u);
    EXPECT_NEAR(c.getCv(2)->getY(), 1.2, 1e-15);
    EXPECT_NEAR(c.getCv(3)->getY(), 2.0, 1e-15);
    EXPECT_NEAR(c.getMin(), -0.1, 1e-15);
    EXPECT_NEAR(c.getMax(), 2.1, 1e-15);
}

TEST(CurveFormula, BakeRefusals) {
    CurveParam c = ramp("t*x");
    CurveParam const before = c;
    // A formula reading the state variable t is not baked: bake returns false and the curve is
    // unchanged.
    EXPECT_FALSE(c.bakeExpression(5, vd::InterpSmooth));
    EXPECT_TRUE(c == before);
    EXPECT_EQ(c.getExpression(), "t*x");
    CurveParam d = ramp("x");
    // A count of 1 is refused and the two original vertices stay.
    EXPECT_FALSE(d.bakeExpression(1, vd::InterpSmooth));
    EXPECT_EQ(d.getCvCount(), 2u);
    // Without a formula there is nothing to bake.
    CurveParam none(0.0, 1.0, std::map<double, double>{{0.5, 1.0}}, true, "");
    CurveParam const noneBefore = none;
    // With no formula, bake reports success and changes nothing.
    EXPECT_TRUE(none.bakeExpression(5, vd::InterpSmooth));
    EXPECT_TRUE(none == noneBefore);
}

TEST(CurveFormula, CopyWithOtherStateStillComparesEqual) {
    CurveParam a = ramp("t*x");
    CurveParam b = a;
    b.setState({{'t', 2.0}}, 1);
    // Equality ignores state: b with t = 2 gives 2 * 0.5 = 1, while a, whose t is missing, gives
    // 0.
    EXPECT_TRUE(a == b);
    EXPECT_DOUBLE_EQ(b.evaluate(0.5), 1.0);
    EXPECT_DOUBLE_EQ(a.evaluate(0.5), 0.0);
}

TEST(CurveFormula, StateAndFormulaMayChangeInEitherOrder) {
    CurveParam c = ramp("x");
    c.setState({{'t', 3.0}}, 0);
    // Worked numbers at 0.5: with t = 3, 3 * 0.5 + 0.5 = 2; with t = 5 it is 3; scaling by 2 gives
    // 6.
    ASSERT_TRUE(c.setExpression("t*x+u"));
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 2.0) << "a state set before the formula reaches it";
    c.setState({{'t', 5.0}}, 0);
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 3.0) << "a new state replaces the old";
    c.scale(2.0);
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 6.0) << "the scaled formula keeps the state";
    EXPECT_FALSE(c.setExpression("t*"));
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 6.0) << "the formula rebuilt after a refusal keeps the state";

    // The copy with t = 1 gives 2 * (0.5 + 0.5) = 2, and after assignment c gives the same.
    CurveParam copy = c;
    copy.setState({{'t', 1.0}}, 0);
    EXPECT_DOUBLE_EQ(copy.evaluate(0.5), 2.0);
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 6.0) << "a copy's state is its own";
    c = copy;
    EXPECT_DOUBLE_EQ(c.evaluate(0.5), 2.0) << "assignment takes the other's state";
}
