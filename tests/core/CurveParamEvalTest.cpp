// Curve parameter: the curve's own value, the cubic solver, the Bezier polynomial and range fitting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vd/CurveParam.h"
#include "vd/Message.h"

using vd::CurveParam;
using CVert = vd::CurveParam::CVert;

namespace {

// Installs itself as the handler of vd::msg for as long as it lives and records the text of each
// error; warnings, info, debug and verbatim output are dropped. The destructor sets the handler
// back to null, so error capture ends with the enclosing scope.
class ErrorCounter : public vd::MessageHandler {
public:
    ErrorCounter() { vd::msg.setHandler(this); }
    ~ErrorCounter() override { vd::msg.setHandler(nullptr); }
    void error(std::string const& t) override { errors.push_back(t); }
    void warning(std::string const&) override {}
    void info(std::string const&) override {}
    void debug(std::string const&) override {}
    void verbatim(std::string const&) override {}
    std::vector<std::string> errors;
};

// Bernstein form of the cubic Bezier, kept apart from the library's power form so that each can
// check the other; it gives p0 at t = 0 and p3 at t = 1.
double bernstein(double t, double p0, double p1, double p2, double p3) {
    double const s = 1.0 - t;
    return p0 * s * s * s + 3.0 * p1 * t * s * s + 3.0 * p2 * t * t * s + p3 * t * t * t;
}

/// The curve's value from its geometric definition: find the segment holding u, and for a
/// curved segment solve x(t) = u on the Bezier's parametric form by bisection. Handle x values
/// of a valid curve lie within their segment, so x(t) does not decrease.
double referenceValue(CurveParam const& c, double u) {
    // The reference reads the clamped curve, so u = -0.5 gives the value at 0, as evaluateCurve is
    // expected to.
    u = std::clamp(u, 0.0, 1.0);
    // The scan starts at 1 and stops at the last index, so the segment [k-1, k] always exists (at
    // least two vertices are needed). It stops at the first vertex whose x is not below u, so a u
    // equal to a vertex's x falls in the segment ending at that vertex.
    unsigned k = 1;
    while (k + 1 < c.getCvCount() && c.getCv(k)->getX() < u)
        ++k;
    CVert const& l = *c.getCv(k - 1);
    CVert const& r = *c.getCv(k);
    // A segment is a straight line only when both of its ends are linear; otherwise the handles
    // define a Bezier.
    if (l.getInterpolation() == vd::InterpLinear && r.getInterpolation() == vd::InterpLinear)
        return l.getY() + (r.getY() - l.getY()) * (u - l.getX()) / (r.getX() - l.getX());
    double lo = 0.0, hi = 1.0;
    // Two hundred halvings shrink [0, 1] far below double precision, leaving the t where x(t)
    // crosses u, provided x(t) does not decrease.
    for (int i = 0; i < 200; ++i) {
        double const mid = 0.5 * (lo + hi);
        if (bernstein(mid, l.getX(), l.getOutX(), r.getInX(), r.getX()) < u)
            lo = mid;
        else
            hi = mid;
    }
    // y is read at the solved t from the y coordinates of the same four control points.
    return bernstein(0.5 * (lo + hi), l.getY(), l.getOutY(), r.getInY(), r.getY());
}

/// (0, 0) linear, (0.5, 1) smooth, (1, 0) linear.
CurveParam peak() {
    return CurveParam(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpSmooth);
}

/// A random valid curve mixing all four interpolations, ends included.
CurveParam randomCurve(std::mt19937& gen) {
    std::uniform_real_distribution<double> unit(0.0, 1.0), y(-2.0, 2.0);
    CurveParam c(0.0, 1.0, y(gen), y(gen), "id");
    // Between 0 and 5 inner vertices.
    int const inner = static_cast<int>(gen() % 6);
    for (int k = 0; k < inner; ++k) {
        double const x = 0.05 + 0.9 * unit(gen);
        auto const kind = static_cast<vd::Interpolation>(gen() % 4);
        // The two lowest interpolation kinds go through addCv without handles; the other two get
        // explicit handles through setCv.
        if (kind < 2) {
            c.addCv(x, y(gen), kind);
        } else {
            // Ids from 100 up stay clear of the end ids 0 and 1 and of the small ids given to
            // added vertices (the peak's inner vertex has id 2).
            std::uint32_t const id = 100 + static_cast<std::uint32_t>(k);
            // The in handle lies up to 0.2 left of x and the out handle up to 0.2 right of it.
            c.setCv(CVert(id, x, y(gen), x - 0.2 * unit(gen), y(gen), x + 0.2 * unit(gen), y(gen), kind),
                    true);
        }
    }
    // Each end independently stays as built, becomes smooth, or gets free Bezier handles.
    for (std::uint32_t end : {0u, 1u}) {
        CVert const& e = *c.getCvById(end);
        switch (gen() % 3) {
        case 0:
            break;
        case 1:
            c.setCvInterpolationById(end, vd::InterpSmooth);
            break;
        default: {
            double const w = 0.2 * unit(gen);
            // End handles stay inside [0, 1]: the left end has its in handle at 0 and its out
            // handle at w, and the right end has them at 1 - w and 1.
            double const inX = end == 0 ? 0.0 : 1.0 - w, outX = end == 0 ? w : 1.0;
            c.setCv(CVert(end, e.getX(), e.getY(), inX, y(gen), outX, y(gen), vd::InterpBezierFree), false);
        }
        }
    }
    return c;
}

} // namespace

// Cubic roots and the Bezier polynomial

TEST(CubicRoots, RootsSatisfyTheCubic) {
    // count is what polynomialRoots returns; known holds only the distinct real roots.
    struct Row {
        char const* why;
        double a0, a1, a2, a3;
        int count;                 // 3 also for a double or triple root, written repeatedly
        std::vector<double> known; // the distinct real roots
    };
    // Coefficients run from the constant term to the cubic term, so -6, 11, -6, 1 is t^3 - 6t^2 +
    // 11t - 6 = (t-1)(t-2)(t-3).
    std::vector<Row> const rows = {
        {"three distinct roots 1, 2, 3", -6, 11, -6, 1, 3, {1, 2, 3}},
        {"same roots, scaled leading coefficient", 12, -22, 12, -2, 3, {1, 2, 3}},
        {"one real root: t^3 + t + 1", 1, 1, 0, 1, 1, {-0.6823278038280193}},
        {"double root 1 and root -2: t^3 - 3t + 2", 2, -3, 0, 1, 3, {-2, 1}},
        {"triple root 0.5", -0.125, 0.75, -1.5, 1, 3, {0.5}},
        {"roots -0.5, 0.25, 0.75 of a Bezier-sized cubic", 0.09375, -0.3125, -0.5, 1, 3, {-0.5, 0.25, 0.75}},
        {"one root of a steep cubic", -1000, 0, 0, 1, 1, {10}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.why);
        double roots[3] = {0, 0, 0};
        int const n = vd::polynomialRoots(row.a0, row.a1, row.a2, row.a3, roots);
        ASSERT_EQ(n, row.count);
        for (int i = 0; i < n; ++i) {
            double const r = roots[i];
            // The cubic is evaluated at the root by Horner's rule.
            double const value = ((row.a3 * r + row.a2) * r + row.a1) * r + row.a0;
            // The tolerance grows with |a0|, so the steep row (a0 = -1000) allows a residual of
            // 1e-3.
            EXPECT_NEAR(value, 0.0, 1e-6 * std::max(1.0, std::fabs(row.a0))) << "root " << r;
            double const nearest =
                *std::min_element(row.known.begin(), row.known.end(),
                                  [r](double a, double b) { return std::fabs(a - r) < std::fabs(b - r); });
            // Each root must lie within 1e-4 of some known root; this is loose because double and
            // triple roots come out less precisely.
            EXPECT_NEAR(r, nearest, 1e-4) << "root " << i;
        }
        // Every known root is found.
        for (double k : row.known)
            EXPECT_TRUE(std::any_of(roots, roots + n, [k](double r) { return std::fabs(r - k) < 1e-4; }))
                << k;
    }
}

TEST(CubicRoots, RootOrderOfTheTrigonometricCase) {
    // -t^3 + 2t^2 - 0.5 = 0: the peak curve's first segment at u = 0.25.
    double roots[3] = {0, 0, 0};
    ASSERT_EQ(vd::polynomialRoots(-0.5, 0.0, 2.0, -1.0, roots), 3);
    EXPECT_NEAR(roots[0], 1.85464, 1e-5);
    EXPECT_NEAR(roots[1], -0.45161, 1e-5);
    EXPECT_NEAR(roots[2], 0.59697, 1e-5);
}

TEST(CubicRoots, SingleRootLeavesOtherSlotsUntouched) {
    // With one real root only slot 0 is written, so slots 1 and 2 keep 8 and 9.
    double roots[3] = {7, 8, 9};
    ASSERT_EQ(vd::polynomialRoots(1, 1, 0, 1, roots), 1);
    EXPECT_EQ(roots[1], 8);
    EXPECT_EQ(roots[2], 9);
}

TEST(Bezier, PowerFormMatchesBernsteinForm) {
    // A fixed seed makes the thousand samples the same on each run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> p(-5.0, 5.0), t(0.0, 1.0);
    for (int i = 0; i < 1000; ++i) {
        double const p0 = p(gen), p1 = p(gen), p2 = p(gen), p3 = p(gen), tt = t(gen);
        EXPECT_NEAR(vd::bezier(tt, p0, p1, p2, p3), bernstein(tt, p0, p1, p2, p3), 1e-12);
    }
    // The ends are compared exactly, so the power form must give p0 at t = 0 and p3 at t = 1
    // without rounding.
    EXPECT_EQ(vd::bezier(0.0, 1, 2, 3, 4), 1.0);
    EXPECT_EQ(vd::bezier(1.0, 1, 2, 3, 4), 4.0);
}

// The curve's own value

TEST(CurveValue, SimpleCurves) {
    CurveParam flat;
    CurveParam ramp(0.0, 1.0, 0.0, 1.0, "id");
    // Two smooth ends give the straight line -1 + 4u: 0 at 0.25 and 2.6 at 0.9.
    CurveParam smoothEnds(0.0, 1.0, std::map<double, double>{{0.0, -1.0}, {1.0, 3.0}}, false, "id");
    struct Row {
        char const* why;
        CurveParam const* curve;
        double u, expected;
    };
    std::vector<Row> const rows = {
        {"default curve is zero", &flat, 0.3, 0.0},
        {"default curve is zero at the end", &flat, 1.0, 0.0},
        {"ramp follows u", &ramp, 0.37, 0.37},
        {"ramp below the range is clamped", &ramp, -0.5, 0.0},
        {"ramp above the range is clamped", &ramp, 1.5, 1.0},
        {"two smooth ends: a straight line", &smoothEnds, 0.25, 0.0},
        {"two smooth ends: a straight line, upper part", &smoothEnds, 0.9, 2.6},
    };
    for (auto const& row : rows)
        EXPECT_NEAR(row.curve->evaluateCurve(row.u), row.expected, 1e-14) << row.why;
}

TEST(CurveValue, SmoothPeakSolvesTheCubicOnItsLinearSide) {
    CurveParam c = peak();
    EXPECT_DOUBLE_EQ(c.evaluateCurve(0.5), 1.0);
    // Control points (0, 0), (0, 0), (1/3, 1), (0.5, 1) solved for x = 0.25.
    EXPECT_NEAR(c.evaluateCurve(0.25), 0.64363, 1e-5);
    EXPECT_NEAR(c.evaluateCurve(0.25), referenceValue(c, 0.25), 1e-12);
    // The curve is symmetric about 0.5.
    for (double u : {0.05, 0.1, 0.2, 0.33, 0.49})
        EXPECT_NEAR(c.evaluateCurve(u), c.evaluateCurve(1.0 - u), 1e-12) << u;
}

TEST(CurveValue, VertexPositionsGiveVertexValues) {
    CurveParam c(0.0, 1.0, 0.5, -1.0, "id");
    c.addCv(0.2, 2.0, vd::InterpSmooth);
    c.addCv(0.4, -1.0, vd::InterpLinear);
    // Vertex 50 has free handles at (0.6, 4) and (0.8, 1), so the segments on both of its sides
    // are Beziers.
    c.setCv(CVert(50, 0.7, 3.0, 0.6, 4.0, 0.8, 1.0, vd::InterpBezierFree), true);
    for (unsigned k = 0; k < c.getCvCount(); ++k) {
        CVert const& v = *c.getCv(k);
        EXPECT_NEAR(c.evaluateCurve(v.getX()), v.getY(), 1e-12) << "vertex " << k;
        // Continuity on both sides of the vertex.
        EXPECT_NEAR(c.evaluateCurve(v.getX() - 1e-9), v.getY(), 1e-6) << "vertex " << k;
        EXPECT_NEAR(c.evaluateCurve(v.getX() + 1e-9), v.getY(), 1e-6) << "vertex " << k;
    }
}

TEST(CurveValue, MatchesBisectionOfTheBezierForRandomCurves) {
    // Any solver error during the 300 random curves is captured and fails the test at the end.
    ErrorCounter errors;
    std::mt19937 gen(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worst = 0.0;
    for (int trial = 0; trial < 300; ++trial) {
        CurveParam const c = randomCurve(gen);
        for (int i = 0; i < 200; ++i) {
            double const u = unit(gen);
            double const diff = std::fabs(c.evaluateCurve(u) - referenceValue(c, u));
            worst = std::max(worst, diff);
            // ASSERT stops at the first bad sample and prints the whole curve through its stream
            // operator.
            ASSERT_LT(diff, 1e-8) << "trial " << trial << " u " << u << " curve " << c;
        }
    }
    // The message after << is built only when the check fails, so front() is reached only when
    // errors is not empty.
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    // The largest deviation is written as a property of the test into the test report.
    RecordProperty("worst", std::to_string(worst));
}

TEST(CurveValue, ACurveOfThousandsOfVerticesIsReadRightAtEachAndBetween) {
    // A file's long profile becomes a curve of as many vertices, read at each of them: the
    // segment holding u must be the right one whatever its place in the list.
    constexpr int n = 4000;
    std::map<double, double> points;
    for (int i = 0; i < n; ++i)
        points.emplace(double(i) / (n - 1), std::sin(0.01 * i) + 0.001 * (i % 7));
    // The range -2 to 2 holds every y, which lies between about -1 and 1.006.
    CurveParam const c(-2.0, 2.0, points, false, "id");
    // One vertex per point: none of the 4000 points is merged or dropped.
    ASSERT_EQ(c.getCvCount(), static_cast<unsigned>(n));
    for (auto const& [x, y] : points)
        EXPECT_NEAR(c.evaluateCurve(x), y, 1e-12) << x;
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 2000; ++k) {
        double const u = unit(gen);
        EXPECT_NEAR(c.evaluateCurve(u), referenceValue(c, u), 1e-8) << u;
    }
}

// Range fitting

TEST(CurveRange, EnlargeAndBestFit) {
    // Builds a curve with end values y0 and y1 and range [min, max]. The rows show that limit 1
    // keeps min, limit 2 keeps max and limit 3 keeps both.
    auto twoValues = [](double y0, double y1, double min, double max, vd::Limits limit) {
        CurveParam c(min, max, y0, y1, "id");
        c.setLimit(limit);
        return c;
    };
    struct Row {
        char const* why;
        CurveParam curve;
        bool bestFit; // else enlarge
        double min, max;
    };
    // Worked numbers: values -1 to 3 span 4, so a 10% margin of 0.4 gives -1.4 to 3.4. For the
    // tiny span 0.5 to 0.502, the span is spread to 0.01 around 0.501 (0.496 to 0.506), and 10% of
    // the original span, 0.0002, is added to give 0.4958 to 0.5062.
    std::vector<Row> const rows = {
        {"enlarge: flat curve above the range moves max onto it", twoValues(5, 5, 0, 1, 0), false, 0, 5},
        {"enlarge: both sides with 10% of the span", twoValues(-1, 3, 0, 1, 0), false, -1.4, 3.4},
        {"enlarge never shrinks", twoValues(0.2, 0.4, -5, 5, 0), false, -5, 5},
        {"enlarge keeps a fixed min", twoValues(-1, 3, 0, 1, 1), false, 0, 3.4},
        {"enlarge keeps a fixed max", twoValues(-1, 3, 0, 1, 2), false, -1.4, 1},
        {"best fit: too wide range is pulled in", twoValues(0, 1, -5, 5, 0), true, -0.1, 1.1},
        {"best fit: range within the margins stays", twoValues(0, 1, -0.05, 1.02, 0), true, -0.05, 1.02},
        {"best fit: too narrow range is pushed out", twoValues(0, 1, 0.5, 0.6, 0), true, -0.1, 1.1},
        {"best fit: a tiny span is spread to 0.01 first", twoValues(0.5, 0.502, 0, 1, 0), true, 0.4958,
         0.5062},
        {"best fit: flat curve changes nothing", twoValues(2, 2, 0, 1, 0), true, 0, 1},
        {"best fit keeps both fixed bounds", twoValues(0, 1, -5, 5, 3), true, -5, 5},
    };
    // Each row is copied out of the const table so that its curve can be changed.
    for (auto row : rows) {
        if (row.bestFit)
            row.curve.limitsBestFit();
        else
            row.curve.limitsEnlarge();
        EXPECT_NEAR(row.curve.getMin(), row.min, 1e-12) << row.why;
        EXPECT_NEAR(row.curve.getMax(), row.max, 1e-12) << row.why;
    }
}

TEST(CurveRange, InnerVerticesCount) {
    CurveParam c = peak(); // inner vertex at y 1 above the ends
    // A max of 0.5 lies below the inner vertex's y of 1, so enlarging moves max to 1 plus 10% of
    // the span 0 to 1.
    c.setMax(0.5);
    c.limitsEnlarge();
    EXPECT_NEAR(c.getMax(), 1.1, 1e-12);
}

TEST(CurveValue, UnsolvableNearDoubleRootReportsAndFallsBackToTheLinearGuess) {
    // Handles crowded near the left end make the discriminant fall under the solver's zero
    // threshold at this u: the double root it then reports lies outside (0, 1).
    double const a = 0.00032999808888588321, b = 0.031842256681718702, u = 3.1253546466969027e-05;
    CurveParam c(0.0, 1.0, 0.0, 1.0, "id");
    ASSERT_TRUE(c.setCv(CVert(0, 0.0, 0.0, 0.0, 0.0, a, 0.2, vd::InterpBezierFree), false));
    ASSERT_TRUE(c.setCv(CVert(1, 1.0, 1.0, b, 0.9, 1.0, 1.0, vd::InterpBezierFree), false));

    // Power form of x(t) = Bezier(t; 0, a, b, 1): 3a t + 3(b - 2a) t^2 + (3a - 3b + 1) t^3; -u is
    // the constant term.
    double const c3 = 3 * a - 3 * b + 1, c2 = -6 * a + 3 * b, c1 = 3 * a;
    double roots[3] = {0, 0, 0};
    ASSERT_EQ(vd::polynomialRoots(-u, c1, c2, c3, roots), 3);
    std::ostringstream expected;
    // The expected message lists the three roots, then the coefficients from cubic to constant, at
    // the stream's default precision.
    expected << "Curve Evaluation Problem: [" << roots[0] << " " << roots[1] << " " << roots[2] << "] [" << c3
             << " " << c2 << " " << c1 << " " << -u << "]\n";

    // The counter is created only after the direct solver call, so the one error counted comes
    // from evaluateCurve.
    ErrorCounter errors;
    double const value = c.evaluateCurve(u);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], expected.str());
    // With no usable root the evaluation uses t = u, so the value is the y Bezier at u.
    EXPECT_NEAR(value, bernstein(u, 0.0, 0.2, 0.9, 1.0), 1e-15); // t = u, the linear guess
}
