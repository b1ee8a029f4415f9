// Exact integration of piecewise-linear densities: over an interval and up to a target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "mt/Integration.h"
#include "vd/CurveParam.h"

using vd::CurveParam;

namespace {

/// Samples from a plain list, for the integrator without a curve.
class Samples : public mt::Integration {
public:
    explicit Samples(std::vector<std::pair<double, double>> s) : s_(std::move(s)) {}
    void iterateInit() override { i_ = 0; }
    void goTo(double x) override {
        i_ = 0;
        while (i_ + 1 < s_.size() && s_[i_ + 1].first <= x)
            ++i_;
    }
    bool iterate(double& x, double& f) override {
        if (i_ >= s_.size())
            return false;
        x = s_[i_].first;
        f = s_[i_].second;
        ++i_;
        return true;
    }

private:
    std::vector<std::pair<double, double>> s_;
    std::size_t i_ = 0;
};

/// Curve through the given vertices, all linear.
CurveParam polyline(std::vector<std::pair<double, double>> const& v) {
    CurveParam c(0.0, 1.0, v.front().second, v.back().second, "id");
    for (std::size_t k = 1; k + 1 < v.size(); ++k)
        c.addCv(v[k].first, v[k].second, vd::InterpLinear);
    return c;
}

/// Closed form: the antiderivative of the polyline from its first sample to x, each piece a
/// trapezoid whose right side is the line's value at min(x, piece end).
double antiderivative(std::vector<std::pair<double, double>> const& v, double x) {
    double sum = 0.0;
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        auto [x0, f0] = v[k];
        auto [x1, f1] = v[k + 1];
        if (x <= x0)
            break;
        double const xe = std::min(x, x1);
        double const fe = f0 + (f1 - f0) * (xe - x0) / (x1 - x0);
        sum += 0.5 * (f0 + fe) * (xe - x0);
    }
    return sum;
}

/// A random polyline over [0, 1]: end vertices and fewer than `maxInner` inner ones at least 1e-6
/// apart, every value uniform in [lo, hi].
std::vector<std::pair<double, double>> randomVertices(std::mt19937& gen, unsigned maxInner, double lo,
                                                      double hi) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto const value = [&] { return lo + (hi - lo) * unit(gen); };
    std::vector<std::pair<double, double>> v{{0.0, value()}};
    unsigned const inner = gen() % maxInner;
    std::vector<double> xs;
    for (unsigned k = 0; k < inner; ++k)
        xs.push_back(0.01 + 0.98 * unit(gen));
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end(), [](double p, double q) { return q - p < 1e-6; }), xs.end());
    for (double x : xs)
        v.emplace_back(x, value());
    v.emplace_back(1.0, value());
    return v;
}

} // namespace

TEST(Integration, HandWorkedCases) {
    struct Row {
        char const* why;
        std::vector<std::pair<double, double>> vertices;
        double a, b, over;
    };
    std::vector<Row> const rows = {
        {"unit density over the whole curve", {{0, 1}, {1, 1}}, 0, 1, 1},
        {"unit density over a middle part", {{0, 1}, {1, 1}}, 0.25, 0.75, 0.5},
        {"ramp 0 to 2", {{0, 0}, {1, 2}}, 0, 1, 1},
        {"one segment clipped on both sides", {{0, 1}, {0.5, 1}, {1, 1}}, 0.2, 0.4, 0.2},
        {"ramp clipped on both sides: trapezoid 0.4..0.8 over 0.2", {{0, 0}, {1, 2}}, 0.2, 0.4, 0.12},
        {"tent: two triangles", {{0, 0}, {0.5, 2}, {1, 0}}, 0, 1, 1},
        {"tent from its peak on", {{0, 0}, {0.5, 2}, {1, 0}}, 0.5, 1, 0.5},
        {"empty interval", {{0, 0}, {0.5, 2}, {1, 0}}, 0.3, 0.3, 0},
        {"beyond the curve counts nothing", {{0, 1}, {1, 1}}, 0.5, 2, 0.5},
    };
    for (auto const& row : rows) {
        CurveParam const c = polyline(row.vertices);
        vd::CurveParamIntegration in(c);
        EXPECT_NEAR(in.integrateOver(row.a, row.b), row.over, 1e-14) << row.why;
    }
}

TEST(Integration, UntilHandWorkedCases) {
    struct Row {
        char const* why;
        std::vector<std::pair<double, double>> vertices;
        double a, b, target, expected;
    };
    std::vector<Row> const rows = {
        {"unit density: position = target", {{0, 1}, {1, 1}}, 0, 1, 0.3, 0.3},
        {"ramp 0 to 2 solves d^2 = 0.25", {{0, 0}, {1, 2}}, 0, 1, 0.25, 0.5},
        {"target beyond the integral gives b", {{0, 1}, {1, 1}}, 0, 0.6, 5, 0.6},
        {"target beyond the integral with b past the curve gives 1", {{0, 1}, {1, 1}}, 0, 3, 5, 1},
        {"zero target from a point inside a rising segment", {{0, 0}, {1, 2}}, 0.5, 1, 0, 0.5},
        {"zero target from a point inside a falling segment", {{0, 2}, {1, 0}}, 0.5, 1, 0, 0.5},
        {"target met exactly at a segment end", {{0, 1}, {0.5, 1}, {1, 2}}, 0, 1, 0.5, 0.5},
        {"falling density takes the smaller root", {{0, 2}, {1, 0}}, 0, 1, 0.75, 0.5},
        {"start in the middle of the curve", {{0, 1}, {0.5, 1}, {1, 1}}, 0.6, 1, 0.2, 0.8},
        // Densities below zero: the running total falls, and a negative target is met on the way
        // down, where the mirrored density would meet the positive one.
        {"constant -1: the total falls to -0.3 at 0.3", {{0, -1}, {1, -1}}, 0, 1, -0.3, 0.3},
        {"ramp 0 to -2 mirrors the ramp 0 to 2: -d^2 = -0.25", {{0, 0}, {1, -2}}, 0, 1, -0.25, 0.5},
        {"flat zero piece first: no division by its zero density",
         {{0, 0}, {0.5, 0}, {1, -2}},
         0,
         1,
         -0.25,
         0.5 + 0.5 * std::sqrt(0.5)},
        {"rise, then a fall below the start: met in the falling piece",
         {{0, 2}, {0.25, 2}, {0.5, -2}, {1, -2}},
         0,
         1,
         -0.25,
         0.875},
        {"positive target after a dip: -d + 6 d^2 = 0.75 in the rising piece",
         {{0, -1}, {0.5, -1}, {1, 5}},
         0,
         1,
         0.25,
         0.5 + (1.0 + std::sqrt(19.0)) / 12.0},
        {"negative target never met by a positive density: b", {{0, 1}, {1, 1}}, 0, 0.6, -0.5, 0.6},
        {"negative target never met by a density rising from zero: b", {{0, 0}, {1, 2}}, 0, 1, -0.25, 1},
    };
    for (auto const& row : rows) {
        CurveParam const c = polyline(row.vertices);
        vd::CurveParamIntegration in(c);
        EXPECT_NEAR(in.integrateUntil(row.a, row.b, row.target), row.expected, 1e-12) << row.why;
    }
}

TEST(Integration, UntilIsTheSameForADensityOfAnySize) {
    // A density k times as large reaches k times the target at the same place: a phi-ball's
    // rings at a tiny unit are spaced as at the default one. Ramp 0 to 2 solves d^2 = 0.25.
    struct Row {
        double k;
        char const* why;
    };
    Row const rows[] = {
        {1.0, "the hand-worked size"},
        {1e-9, "a slope of 2e-9, below the old fixed threshold of 1e-8, taken as flat"},
        {1e-300, "near the least normal double"},
        {1e12, "large"},
    };
    for (Row const& row : rows) {
        Samples ramp({{0, 0}, {1, 2 * row.k}});
        EXPECT_NEAR(ramp.integrateUntil(0, 1, 0.25 * row.k), 0.5, 1e-15) << row.why;
        // From a point inside: the piece starts at density k, d + d^2 = 0.25 past it.
        EXPECT_NEAR(ramp.integrateUntil(0.5, 1, 0.25 * row.k), 0.5 + (std::sqrt(2.0) - 1.0) / 2.0, 1e-15)
            << row.why;
    }
}

TEST(Integration, NoSamples) {
    Samples none({});
    EXPECT_EQ(none.integrateOver(0.0, 1.0), 0.0);
    EXPECT_EQ(none.integrateUntil(0.25, 1.0, 0.5), 0.25);
}

TEST(Integration, SamplesBeyondTheUnitInterval) {
    Samples s({{-1, 1}, {2, 1}, {4, 3}});
    EXPECT_NEAR(s.integrateOver(0.0, 3.0), 3.5, 1e-14);
    EXPECT_NEAR(s.integrateUntil(0.0, 10.0, 100.0), 4.0, 1e-14); // never reached: the last sample
}

TEST(Integration, CurvedSegmentsAndFormulaDoNotChangeTheIntegral) {
    CurveParam smooth(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpSmooth);
    smooth.addCv(0.8, 0.5, vd::InterpBezierFree);
    CurveParam linear(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpLinear);
    linear.addCv(0.8, 0.5, vd::InterpLinear);
    vd::CurveParamIntegration a(smooth), b(linear);
    for (double hi : {0.3, 0.5, 0.9, 1.0})
        EXPECT_EQ(a.integrateOver(0.1, hi), b.integrateOver(0.1, hi)) << hi;
    // Tent 0..0.5 (area 0.25), then 1 -> 0.5 over 0.3, then 0.5 -> 0 over 0.2.
    EXPECT_NEAR(a.integrateOver(0.0, 1.0), 0.25 + 0.225 + 0.05, 1e-14);
}

TEST(Integration, SampleSequenceOfACurve) {
    CurveParam c = polyline({{0, 1}, {0.25, 2}, {0.5, 3}, {1, 4}});
    vd::CurveParamIntegration in(c);
    struct Row {
        double goTo, x, f;
    };
    for (Row r : {Row{-1, 0, 1}, Row{0, 0, 1}, Row{0.1, 0, 1}, Row{0.25, 0.25, 2}, Row{0.7, 0.5, 3},
                  Row{1, 1, 4}, Row{5, 1, 4}}) {
        in.goTo(r.goTo);
        double x = -1, f = -1;
        ASSERT_TRUE(in.iterate(x, f)) << r.goTo;
        EXPECT_EQ(x, r.x) << r.goTo;
        EXPECT_EQ(f, r.f) << r.goTo;
    }
    in.goTo(1.0);
    double x, f;
    ASSERT_TRUE(in.iterate(x, f));
    EXPECT_FALSE(in.iterate(x, f));
    in.iterateInit();
    ASSERT_TRUE(in.iterate(x, f));
    EXPECT_EQ(x, 0.0);
}

TEST(Integration, RandomPolylinesMatchClosedFormAndInvert) {
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        auto const v = randomVertices(gen, 8, 0.0, 2.0);
        CurveParam const c = polyline(v);
        ASSERT_EQ(c.getCvCount(), v.size());
        vd::CurveParamIntegration in(c);

        double a = unit(gen), b = unit(gen);
        if (a > b)
            std::swap(a, b);
        double const total = antiderivative(v, b) - antiderivative(v, a);
        ASSERT_NEAR(in.integrateOver(a, b), total, 1e-12) << "trial " << trial;

        // Integrating back to the answer of integrateUntil gives the target.
        double const target = total * unit(gen);
        double const x = in.integrateUntil(a, b, target);
        ASSERT_GE(x, a - 1e-12);
        ASSERT_LE(x, b + 1e-12);
        EXPECT_NEAR(in.integrateOver(a, x), target, 1e-9) << "trial " << trial;
    }
}

TEST(Integration, SignedPolylinesStayWithinTheInterval) {
    // Densities of either sign and targets the running total really takes somewhere in [a, b]:
    // the answer lies in [a, b] whatever happens, and where it is short of b the integral up to
    // it is the target.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int found = 0;
    for (int trial = 0; trial < 500; ++trial) {
        auto const v = randomVertices(gen, 6, -2.0, 2.0);
        CurveParam const c = polyline(v);
        vd::CurveParamIntegration in(c);

        double a = unit(gen), b = unit(gen);
        if (a > b)
            std::swap(a, b);
        double const target = antiderivative(v, a + (b - a) * unit(gen)) - antiderivative(v, a);
        double const x = in.integrateUntil(a, b, target);
        ASSERT_TRUE(std::isfinite(x)) << "trial " << trial;
        ASSERT_GE(x, a) << "trial " << trial;
        ASSERT_LE(x, b) << "trial " << trial;
        if (x < b) {
            ++found;
            EXPECT_NEAR(in.integrateOver(a, x), target, 1e-9) << "trial " << trial;
        }
    }
    // Most targets are met within the interval; only a total that passes the target and turns
    // back inside one straight piece goes unseen.
    EXPECT_GT(found, 400);
}
