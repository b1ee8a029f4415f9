#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vd/Count.h"

namespace {

double const kMax = std::numeric_limits<double>::max();
double const kTiny = std::numeric_limits<double>::denorm_min();

} // namespace

TEST(Count, ACountBelowTheFloorIsNoCount) {
    // Whatever a walk divides by the count, the count it is handed is 0 or at least the floor.
    struct Case {
        double in, out;
    };
    Case const cases[] = {
        {kTiny, 0.0},
        {-kTiny, 0.0},
        {std::numeric_limits<double>::min(), 0.0},
        {1e-300, 0.0},
        {std::nextafter(vd::countFloor, 0.0), 0.0},
        {-std::nextafter(vd::countFloor, 0.0), 0.0},
        {vd::countFloor, vd::countFloor},
        {-vd::countFloor, -vd::countFloor},
        {std::nextafter(1.0, 0.0), std::nextafter(1.0, 0.0)},
        {std::nextafter(1.0, 2.0), std::nextafter(1.0, 2.0)},
        {2.5, 2.5},
        {kMax, vd::countLimit},
        {-kMax, -vd::countLimit},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vd::finiteCount(c.in), c.out);
        // 1 divided by it is finite or there is nothing to divide.
        double const n = vd::finiteCount(c.in);
        EXPECT_TRUE(n == 0.0 || std::isfinite(1.0 / n));
    }
    EXPECT_TRUE(std::isnan(vd::finiteCount(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(vd::finiteCount(std::nan(""))));
}

TEST(Count, CopiesOfATinyNumberAreNone) {
    // ceil(5e-324) would be one copy scaled by 5e-324; below the floor there is no copy at all.
    for (bool fractional : {true, false}) {
        EXPECT_EQ(vd::copyCount(kTiny, fractional), 0);
        EXPECT_EQ(vd::copyCount(1e-300, fractional), 0);
    }
    EXPECT_EQ(vd::copyCount(vd::countFloor, true), 1);
    EXPECT_EQ(vd::copyCount(vd::countFloor, false), 0);
    EXPECT_EQ(vd::copyCount(std::nextafter(1.0, 2.0), true), 2);
    EXPECT_EQ(vd::copyCount(std::nextafter(1.0, 0.0), false), 0);
}

TEST(Count, SizesAreHeldToTheirBound) {
    struct Case {
        double in, out;
    };
    Case const cases[] = {
        {kMax, vd::sizeLimit},
        {-kMax, -vd::sizeLimit},
        {std::numeric_limits<double>::infinity(), vd::sizeLimit},
        {1e300, vd::sizeLimit},
        {vd::sizeLimit, vd::sizeLimit},
        {123.25, 123.25},
        {kTiny, kTiny},
        {-0.5, -0.5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vd::boundSize(c.in), c.out);
    }
    EXPECT_TRUE(std::isnan(vd::boundSize(std::nan(""))));
    // A few bounded sizes times a curve's largest value stay finite.
    EXPECT_TRUE(std::isfinite(vd::sizeLimit * vd::sizeLimit * vd::sizeLimit * 1e15 / vd::countFloor));
}
