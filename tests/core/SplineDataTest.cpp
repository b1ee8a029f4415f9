/*
 * Checks the editable spline store through its public calls: circle() building one closed ring,
 * init() resizing the point list while clearing segment records, bounds-checked reads and writes,
 * transform() and copy construction. Most tests start from threePointSegment(), which follows the
 * write order init, setLinearPoint for each (parameter, point) pair, setSegment, then finish. The
 * points member is read directly as (parameter, position) pairs so results can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mt/Matrix.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::SplineData;

namespace {

// Compares each coordinate within eps; passing 0.0 demands exact equality, used where values are
// only stored, never computed.
void expectPointNear(Point const& a, Point const& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// One closed segment of three points at parameters 0, 0.5 and 1, returned by value so each test
// owns a separate copy.
SplineData threePointSegment() {
    SplineData s;
    s.init(3, 1);
    s.setLinearPoint(0, 0.0, Point(1, 0, 0));
    s.setLinearPoint(1, 0.5, Point(2, 0, 0));
    s.setLinearPoint(2, 1.0, Point(3, 1, 0));
    s.setSegment(0, 3, true);
    s.finish();
    return s;
}

} // namespace

// Circles

TEST(SplineData, CircleTable) {
    struct Row {
        char const* why;
        double radius;
        unsigned int n;
        unsigned int expectedCount;
    };
    // The rows expect point counts below three to come back as three, so both 0 and 2 land on 3.
    Row const rows[] = {
        {"four points", 2.0, 4, 4},
        {"no points asked: raised to three", 1.0, 0, 3},
        {"two points asked: raised to three", 1.0, 2, 3},
        {"many points", 0.5, 64, 64},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        SplineData s;
        ASSERT_TRUE(s.circle(r.radius, r.n));
        ASSERT_EQ(s.getSegmentCount(), 1u);
        EXPECT_EQ(s.getSegmentPointCount(0), r.expectedCount);
        EXPECT_TRUE(s.isSegmentClosed(0));
        ASSERT_EQ(s.getLinearPointCount(), r.expectedCount);
        // The first point sits on +y at (0, r, 0).
        expectPointNear(s.points[0].second, Point(0, r.radius, 0));
        double area = 0.0; // shoelace: negative for a clockwise ring seen from +z
        for (unsigned int i = 0; i < r.expectedCount; ++i) {
            Point p = s.points[i].second, q = s.points[(i + 1) % r.expectedCount].second;
            // Point i of n gets parameter i/n: for n = 4 that is 0, 0.25, 0.5, 0.75, so parameter
            // 1 is never repeated.
            EXPECT_DOUBLE_EQ(s.points[i].first, static_cast<double>(i) / r.expectedCount);
            EXPECT_NEAR(Vector(p).length(), r.radius, 1e-12);
            EXPECT_EQ(p.z, 0.0);
            // Neighbours of a regular n-gon on radius r are 2 r sin(pi/n) apart; for r = 2, n = 4
            // that is 4 sin(pi/4) ≈ 2.83.
            EXPECT_NEAR(vd::magnitude(p, q), 2 * r.radius * std::sin(std::numbers::pi / r.expectedCount),
                        1e-12)
                << "equal chords";
            // The wrap with % includes the closing edge from the last point back to the first.
            area += p.x * q.y - q.x * p.y;
        }
        EXPECT_LT(area, 0.0);
    }
}

TEST(SplineData, CircleOfRadiusTwoInFourPoints) {
    SplineData s;
    ASSERT_TRUE(s.circle(2, 4));
    // Starting on +y and stepping a quarter turn clockwise each time.
    Point const expected[] = {{0, 2, 0}, {2, 0, 0}, {0, -2, 0}, {-2, 0, 0}};
    for (unsigned int i = 0; i < 4; ++i) {
        double t = -1;
        Point p;
        ASSERT_TRUE(s.getLinearPoint(i, t, p));
        EXPECT_DOUBLE_EQ(t, 0.25 * i);
        expectPointNear(p, expected[i]);
    }
}

TEST(SplineData, CircleReplacesEarlierContent) {
    SplineData s = threePointSegment();
    // After this init the store holds ten points and three segments; circle must still leave
    // exactly five points and one segment.
    s.init(10, 3);
    ASSERT_TRUE(s.circle(1, 5));
    EXPECT_EQ(s.getLinearPointCount(), 5u);
    EXPECT_EQ(s.getSegmentCount(), 1u);
}

// Writing

TEST(SplineData, InitKeepsPointsAndResetsSegments) {
    SplineData s = threePointSegment();
    // Existing pairs survive the resize; the two new pairs must be zeroed and both segment records
    // empty and open.
    ASSERT_TRUE(s.init(5, 2));
    ASSERT_EQ(s.getLinearPointCount(), 5u);
    EXPECT_EQ(s.points[1].first, 0.5);
    expectPointNear(s.points[2].second, Point(3, 1, 0), 0.0);
    EXPECT_EQ(s.points[4].first, 0.0);
    expectPointNear(s.points[4].second, Point(), 0.0);
    ASSERT_EQ(s.getSegmentCount(), 2u);
    for (unsigned int k = 0; k < 2; ++k) {
        EXPECT_EQ(s.getSegmentPointCount(k), 0u);
        EXPECT_FALSE(s.isSegmentClosed(k));
    }
}

TEST(SplineData, OutOfRangeAccessTable) {
    SplineData s = threePointSegment();
    double t = 42;
    Point p(4, 4, 4);
    EXPECT_FALSE(s.getLinearPoint(3, t, p)) << "reading past the points";
    // The sentinels 42 and (4, 4, 4) must survive the failed read.
    EXPECT_EQ(t, 42.0) << "no output on failure";
    expectPointNear(p, Point(4, 4, 4), 0.0);
    EXPECT_FALSE(s.setLinearPoint(3, 0, Point())) << "writing never grows the list";
    EXPECT_EQ(s.getLinearPointCount(), 3u);
    EXPECT_FALSE(s.setSegment(1, 2, true)) << "no such segment";
    EXPECT_EQ(s.getSegmentPointCount(1), 0u);
    EXPECT_FALSE(s.isSegmentClosed(1));
    EXPECT_TRUE(s.isEditable());
}

TEST(SplineData, UniformPositionIsTheOrigin) {
    SplineData s = threePointSegment();
    // The store answers every uniform position with the origin, and uniformSpace places its frame
    // there.
    expectPointNear(s.uniformPosition(0.5, 0), Point(), 0.0);
    expectPointNear(s.uniformSpace(0.25, 0, true).getPosition(), Point(), 0.0);
}

TEST(SplineData, TransformMovesPointsAndKeepsParameters) {
    SplineData s = threePointSegment();
    SplineData moved = s;
    ASSERT_TRUE(moved.transform(mt::translate<double>(Vector(1, 0, 0))));
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(moved.points[i].first, s.points[i].first);
        Point expected = s.points[i].second;
        expected.x += 1;
        expectPointNear(moved.points[i].second, expected);
    }
    // Row vectors: the matrix applied to a point is p * M, so a quarter turn about z takes x to y.
    SplineData turned = s;
    ASSERT_TRUE(turned.transform(mt::zrotate<double>(std::numbers::pi / 2)));
    // (1, 0, 0) turned a quarter about z lands on (0, 1, 0); the segment record is left alone.
    expectPointNear(turned.points[0].second, Point(0, 1, 0));
    EXPECT_EQ(turned.getSegmentPointCount(0), 3u);
    EXPECT_TRUE(turned.isSegmentClosed(0));
}

TEST(SplineData, CopiesAreIndependent) {
    SplineData s = threePointSegment();
    SplineData copy(s);
    // Edits to the copy must leave the source's parameter, count and closure as they were.
    copy.setLinearPoint(0, 9, Point(9, 9, 9));
    copy.setSegment(0, 2, false);
    EXPECT_EQ(s.points[0].first, 0.0);
    EXPECT_EQ(s.getSegmentPointCount(0), 3u);
    EXPECT_TRUE(s.isSegmentClosed(0));
}
