// The converter reads a classic component's curves to build its objects; formulas of "rnd" draw
// from the one generator as they are read. The host draws again when it evaluates the converted
// objects, and must draw the numbers the classic component draws: the conversion leaves the
// generator where it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "mt/Random.h"
#include "vd/Expression.h"

using namespace loadertest;

namespace {

/// The next `n` numbers the generator would give, without drawing them.
std::vector<double> nextDraws(std::size_t n) {
    mt::Random copy = vd::ExprFuncRnd::random();
    std::vector<double> out;
    for (std::size_t k = 0; k < n; ++k)
        out.push_back(copy.get());
    return out;
}

/// A curve of the constant `v` under "rnd": each reading is (2r - 1) v for the next draw r.
Curve randomCurve(double v, double min, double max) {
    return Curve(min, max, v, v, "rnd");
}

TEST(ConversionDraws, TheHornLeafAndPhiBallLeaveTheGeneratorWhereTheyFoundIt) {
    struct Row {
        char const* why;
        void (*convert)(RecordingConverter&);
    };
    Row const rows[] = {
        {"a horn reading its twist and thickness",
         [](RecordingConverter& loader) {
             Curve const twist = randomCurve(2.0, -10, 10), thickness = randomCurve(0.8, 0, 1);
             loader.createClassicHorn(vd::ComponentParams("H"), "H_Tube", 1.0, 6.0, 1.0, 1.0, true, false,
                                      vd::ClassicSpline(), thickness, flatCurve(0.1), flatCurve(0.2),
                                      flatCurve(0.3), randomCurve(0.4, -1, 1), flatCurve(0.5), flatCurve(0.6),
                                      twist, flatCurve(0.7), flatCurve(0.8), flatCurve(0.9), flatCurve(1.0),
                                      true);
         }},
        {"a leaf reading its widths and its moves for its tropisms",
         [](RecordingConverter& loader) {
             loader.createClassicLeaf(
                 vd::ComponentParams("L"), "L_Tube", false, 1.0, 6.0, 1.0, false, vd::ClassicSpline(),
                 randomCurve(0.8, 0, 1), flatCurve(0.1), flatCurve(0.2), flatCurve(0.3),
                 randomCurve(3.0, -20, 20), flatCurve(0.5), flatCurve(1.0), flatCurve(0.0), flatCurve(0.0),
                 flatCurve(0.0), innerCurve(0.0, 0.5, 0.5), flatCurve(0.0), flatCurve(0.0));
         }},
        {"a phi-ball evaluating the classic ball for its profile",
         [](RecordingConverter& loader) {
             loader.createClassicPhiball(vd::ComponentParams("B"), 2.0, 12.0, 1.5, 1.0,
                                         randomCurve(2.4, -10, 10), randomCurve(2.0, -4, 4),
                                         randomCurve(1.0, 0, 5), randomCurve(0.5, -10, 10));
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // Wherever the generator stands: a few numbers drawn first.
        for (int k = 0; k < 3; ++k)
            vd::ExprFuncRnd::random().get();
        std::vector<double> const before = nextDraws(8);
        RC loader;
        row.convert(loader);
        EXPECT_EQ(nextDraws(8), before);
        EXPECT_FALSE(loader.callsOf("createBranch").empty() && loader.callsOf("createPhyllotaxis").empty());
    }
}

TEST(ConversionDraws, TheLeafsWidthsUnderRndAreTheDrawsInTheOrderOfItsRings) {
    // The classic sweep reads the thickness at ring k = 0 .. N (at k / N) in that order, each
    // reading of "rnd" giving (2 r_k - 1) 0.8 for the k-th number r_k the generator gives. A width
    // at the tip away from 0 makes the branch's thickness a polyline through the rings' widths
    // held to [0, 1], its tip at 0.
    for (double steps : {1.0, 4.0, 6.0}) {
        SCOPED_TRACE(steps);
        std::size_t const n = static_cast<std::size_t>(steps);
        std::vector<double> draws;
        // The tip's width must be away from 0 for the polyline; find a start that gives one.
        for (;;) {
            draws = nextDraws(n + 1);
            if (std::abs((2.0 * draws[n] - 1.0) * 0.8) > 1e-3)
                break;
            vd::ExprFuncRnd::random().get();
        }
        RC loader;
        loader.createClassicLeaf(vd::ComponentParams("L"), "L_Tube", false, 1.0, steps, 1.0, false,
                                 vd::ClassicSpline(), randomCurve(0.8, 0, 1), flatCurve(0.1), flatCurve(0.2),
                                 flatCurve(0.3), flatCurve(0.4), flatCurve(0.5), flatCurve(1.0),
                                 flatCurve(0.0), flatCurve(0.0), flatCurve(0.0), flatCurve(0.0),
                                 flatCurve(0.0), flatCurve(0.0));
        auto const got = curveVertices(loader.callsOf("createBranch").at(0).curves[RC::Thickness]);
        ASSERT_EQ(got.size(), n + 1);
        for (std::size_t k = 0; k <= n; ++k) {
            double const width = k == n ? 0.0 : std::clamp((2.0 * draws[k] - 1.0) * 0.8, 0.0, 1.0);
            EXPECT_NEAR(got[k].first, double(k) / steps, 1e-12) << k;
            EXPECT_NEAR(got[k].second, width, 1e-12) << k;
        }
    }
}

TEST(ConversionDraws, APhiBallsProfileUnderARndOffsetIsTheClassicBallsFromTheSameNumbers) {
    // A ball of 5 copies (size 2, radius 1.5: R = 3) between the poles (limits 0 and pi), evenly
    // spaced (weighting 0), its offset 0.4 under "rnd": copy k takes the generator's k-th number
    // r_k, its lift (2 r_k - 1) 0.4 * 2. The cosine of its polar angle runs evenly from -1 to 1,
    // cos = 1 - 2 (4 - k) / 4, so it stands at height R cos + lift, at R sqrt(1 - cos^2) from
    // the axis. The conversion's own readings of the offset come first and must not shift them.
    std::vector<double> const draws = nextDraws(5);
    RC loader;
    loader.createClassicPhiball(vd::ComponentParams("B"), 2.0, 5.0, 1.5, 0.0, flatCurve(2.4, 0, 7),
                                Curve(-4, 4, 0.0, pi, "id"), flatCurve(1.0, 0, 4), randomCurve(0.4, -1, 1));
    auto const points = splinePoints(loader.callsOf("createSpline").at(0));
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        double const c = 1.0 - 2.0 * (4.0 - double(k)) / 4.0;
        EXPECT_NEAR(points[k].x, 3.0 * std::sqrt(std::max(0.0, 1.0 - c * c)), 1e-9);
        EXPECT_NEAR(points[k].z, 3.0 * c + (2.0 * draws[k] - 1.0) * 0.4 * 2.0, 1e-9);
    }
}

} // namespace
