/*
 * Exercises the derived queries of the spline interface: tangents by parameter and at linear
 * points, orientation frames with and without a reference matrix, closest-point search and
 * copyFrom, mostly on SplineData built by makeSpline. Table tests pin exact answers on small
 * shapes, while seeded random polylines check properties such as right-handed frames along the
 * tangent, agreement with brute-force sampling and turning together with a rotated spline. Small
 * subclasses override single accessors: MarkedSpline fixes the uniform position, ReadOnlySpline
 * can report more points than it holds and records any read past that count, and ThroughInterface
 * forwards only the basic accessors so the interface's own derived queries can be compared bit for
 * bit with SplineData's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Spline.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::SplineData;

namespace {

constexpr double kPi = std::numbers::pi;

// One input point: its parameter t and its position.
struct Vertex {
    double t;
    Point p;
};

/// A spline from segments of (t, point) lists.
SplineData makeSpline(std::vector<std::vector<Vertex>> const& segs, std::vector<bool> const& closed = {}) {
    SplineData s;
    // All segments share one flat point list, so init needs the total count first.
    unsigned int total = 0;
    for (auto const& seg : segs)
        total += static_cast<unsigned int>(seg.size());
    s.init(total, static_cast<unsigned int>(segs.size()));
    // i keeps running across segments: segment k's points follow those of segment k - 1 in the
    // list.
    unsigned int i = 0;
    for (unsigned int k = 0; k < segs.size(); ++k) {
        for (auto const& v : segs[k])
            s.setLinearPoint(i++, v.t, v.p);
        // A segment with no entry in closed is open, so the default empty vector makes every
        // segment open.
        s.setSegment(k, static_cast<unsigned int>(segs[k].size()), k < closed.size() && closed[k]);
    }
    s.finish();
    return s;
}

/// Answers a fixed position for every parameter, so that row 3 of a `uniformSpace` frame can be
/// told apart from the origin.
class MarkedSpline : public SplineData {
public:
    // Every coordinate is nonzero and distinct, so a frame placed here can't be mistaken for one
    // at the origin.
    Point marker{7, -8, 9};
    // Overriding this alone moves every frame built from uniform positions onto marker.
    Point uniformPosition(double, unsigned int) const override { return marker; }
};

/// A read-only spline over a fixed list, used as a copy target and as a source that lies about
/// its size.
class ReadOnlySpline : public vd::Spline {
public:
    std::vector<Vertex> pts;
    unsigned int claimed = 0; ///< point count reported; may exceed pts.size()
    // Mutable so the const reader can record an over-count read; the last test expects it to stay
    // false.
    mutable bool readPastCount = false;

    unsigned int getSegmentCount() const override { return 1; }
    unsigned int getSegmentPointCount(unsigned int) const override { return claimed; }
    bool isSegmentClosed(unsigned int) const override { return false; }
    Point uniformPosition(double, unsigned int) const override { return Point(); }
    unsigned int getLinearPointCount() const override { return claimed; }
    bool getLinearPoint(unsigned int i, double& t, Point& p) const override {
        // Recorded before the bounds check, so even a read that then fails is noticed.
        if (i >= claimed)
            readPastCount = true;
        // Indices between pts.size() and claimed fail, which lets a source promise more points
        // than it can give.
        if (i >= pts.size())
            return false;
        t = pts[i].t;
        p = pts[i].p;
        return true;
    }
    bool isEditable() const override { return false; }
};

void expectVecNear(Vector const& a, Vector const& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// Rows 0 to 2 unit and pairwise perpendicular, right x front = up, column 3 = (0, 0, 0, 1).
void expectRightHandedFrame(Matrix const& m, double eps = 1e-9) {
    Vector r = m.getRight(), f = m.getFront(), u = m.getUp();
    EXPECT_NEAR(r.length(), 1.0, eps);
    EXPECT_NEAR(f.length(), 1.0, eps);
    EXPECT_NEAR(u.length(), 1.0, eps);
    // Operator * is the dot product here; each pair of axes must be perpendicular.
    EXPECT_NEAR(r * f, 0.0, eps);
    EXPECT_NEAR(r * u, 0.0, eps);
    EXPECT_NEAR(f * u, 0.0, eps);
    // Operator % is the cross product: right × front must equal up, which rules out a left-handed
    // frame.
    EXPECT_LT((r % f - u).length(), eps);
    // Column 3 must be exactly (0, 0, 0, 1), as for a pure rotation plus translation in row
    // vectors.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(m.at(row, 3), row == 3 ? 1.0 : 0.0);
}

/// Row 2 runs along `tangent`, in its direction.
void expectAlong(Matrix const& m, Vector const& tangent, double eps = 1e-9) {
    Vector T = tangent.normalized();
    // A cross product near zero means parallel; the positive dot product then rules out pointing
    // against the tangent.
    EXPECT_LT((m.getUp() % T).length(), eps);
    EXPECT_GT(m.getUp() * T, 0.0);
}

/// The reference's front made perpendicular to T, by projection.
Vector projectedFront(Matrix const& reference, Vector const& tangent) {
    Vector T = tangent.normalized();
    Vector F = reference.getFront();
    // Subtracts F's component along T, F - (F·T)T, then normalises: F = (0, 1, 1)/√2 with T = +z
    // gives (0, 1, 0).
    return (F + T * -(F * T)).normalized();
}

/// Random spline of 1 to 3 segments of 2 to 7 points in [-1, 1]^3 with rising parameters.
SplineData randomSpline(std::mt19937& rng) {
    // Steps of at least 0.1 keep parameters strictly rising within a segment; the first parameter
    // lies in [-0.4, 0.5).
    std::uniform_real_distribution<double> coord(-1.0, 1.0), step(0.1, 1.0);
    std::uniform_int_distribution<int> nSegs(1, 3), nPts(2, 7), coin(0, 1);
    std::vector<std::vector<Vertex>> segs(nSegs(rng));
    std::vector<bool> closed;
    for (auto& seg : segs) {
        double t = step(rng) - 0.5;
        int n = nPts(rng);
        for (int k = 0; k < n; ++k, t += step(rng))
            seg.push_back({t, Point(coord(rng), coord(rng), coord(rng))});
        // Only segments of three or more points are ever closed.
        closed.push_back(n >= 3 && coin(rng) == 1);
    }
    return makeSpline(segs, closed);
}

/// A random rotation with a random translation.
Matrix randomRotation(std::mt19937& rng) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0), angle(-kPi, kPi);
    // The small +z offset keeps an all-zero draw of the axis from giving a zero axis.
    Matrix m = mt::rotate(angle(rng), Vector(coord(rng), coord(rng), coord(rng)) + Vector(0, 0, 1e-3));
    m.setPosition(Point(coord(rng), coord(rng), coord(rng)));
    return m;
}

/// Where a segment's parameter range lies, read from its points.
void segmentRange(SplineData const& s, unsigned int seg, double& lo, double& hi) {
    // A segment's first index is the sum of the earlier segments' counts; its first and last
    // parameters are its range because randomSpline makes them rise.
    unsigned int first = 0;
    for (unsigned int k = 0; k < seg; ++k)
        first += s.getSegmentPointCount(k);
    lo = s.points[first].first;
    hi = s.points[first + s.getSegmentPointCount(seg) - 1].first;
}

} // namespace

// Free helpers

TEST(SplineHelpers, MagnitudeIsTheEuclideanDistance) {
    // A 3-4-5 triangle in the plane z = 1.
    EXPECT_DOUBLE_EQ(vd::magnitude(Point(1, 1, 1), Point(4, 5, 1)), 5.0);
    EXPECT_DOUBLE_EQ(vd::magnitude(Point(2, 0, 0), Point(2, 0, 0)), 0.0);
}

TEST(SplineHelpers, DistancePointLineSegmentTable) {
    struct Row {
        char const* why;
        Point p, a, b;
        double dist, u;
        Point q;
    };
    // u is the fraction along a to b, clamped to [0, 1], and q the nearest point; in the fourth
    // row (1.5 - (-1)) / 3 = 2.5/3.
    Row const rows[] = {
        {"projection inside the segment", {1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 2.0, 0.25, {1, 0, 0}},
        {"before a: clamped to a", {-3, 4, 0}, {0, 0, 0}, {4, 0, 0}, 5.0, 0.0, {0, 0, 0}},
        {"beyond b: clamped to b", {7, 0, 4}, {0, 0, 0}, {4, 0, 0}, 5.0, 1.0, {4, 0, 0}},
        {"on the segment", {0, 0, 1.5}, {0, 0, -1}, {0, 0, 2}, 0.0, 2.5 / 3.0, {0, 0, 1.5}},
        {"ends coincide: the segment is the point a",
         {1, 2, 2},
         {1, 0, 0},
         {1, 0, 0},
         std::sqrt(8.0),
         0.0,
         {1, 0, 0}},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        // Sentinels show that both outputs are written on every call.
        double u = -1;
        Point q(99, 99, 99);
        EXPECT_NEAR(vd::distancePointLineSegment(r.p, r.a, r.b, &u, &q), r.dist, 1e-12);
        EXPECT_NEAR(u, r.u, 1e-12);
        expectVecNear(q, r.q);
        // Both outputs are optional.
        EXPECT_NEAR(vd::distancePointLineSegment(r.p, r.a, r.b, nullptr, nullptr), r.dist, 1e-12);
    }
}

// Emptiness

TEST(Spline, EmptinessFollowsTheLinearPointCount) {
    SplineData empty;
    // Both negation and boolean conversion report emptiness by the linear point count.
    EXPECT_TRUE(!empty);
    EXPECT_FALSE(empty ? true : false);
    // A single point counts as non-empty even though it has no edge.
    SplineData one = makeSpline({{{0, Point()}}});
    EXPECT_FALSE(!one);
    EXPECT_TRUE(one ? true : false);
}

// Tangents by parameter

TEST(Spline, UniformTangentTable) {
    // Edges (2, 0, 0) then (0, 3, 0): lengths differ so that the smooth blend must normalise.
    SplineData corner = makeSpline({{{0, {0, 0, 0}}, {1, {2, 0, 0}}, {2, {2, 3, 0}}}});
    // One edge of (0, 2, 1); its raw vector answers both t = -5 and t = 9.
    SplineData two = makeSpline({{{0, {1, 1, 1}}, {1, {1, 3, 2}}}});
    // The second segment reuses the first's parameters, so only the segment index decides which
    // points are read.
    SplineData withSecond = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}}, {{0, {0, 0, 0}}, {1, {0, 0, 5}}}});
    SplineData lonely = makeSpline({{{0, {0, 0, 0}}}});
    // Three points sharing one parameter (a writer that set no parameters).
    SplineData flat = makeSpline({{{0, {0, 0, 0}}, {0, {1, 0, 0}}, {0, {1, 1, 0}}}});
    struct Row {
        char const* why;
        SplineData const* s;
        double t;
        unsigned int seg;
        bool smooth;
        Vector expected;
    };
    // Unsmoothed, the answer is the raw vector of the edge t falls in, not normalised. Smoothed on
    // the corner, the mid-parameters are 0.5 and 1.5: at t = 0.75, a quarter of the way between
    // them, the unit edges (1, 0, 0) and (0, 1, 0) blend 0.75 to 0.25. Below the first
    // mid-parameter or above the last, the raw end edge comes back unchanged.
    Row const rows[] = {
        {"two points, before the start", &two, -5, 0, false, {0, 2, 1}},
        {"two points, past the end: still the edge", &two, 9, 0, true, {0, 2, 1}},
        {"first edge, not smooth", &corner, 0.5, 0, false, {2, 0, 0}},
        {"second edge, not smooth: not normalised", &corner, 1.5, 0, false, {0, 3, 0}},
        {"t on a point ends the edge before it", &corner, 1.0, 0, false, {2, 0, 0}},
        {"t below the first parameter: first edge", &corner, -1.0, 0, false, {2, 0, 0}},
        {"past every parameter: zero", &corner, 2.5, 0, false, {0, 0, 0}},
        {"past every parameter, smooth: zero", &corner, 2.5, 0, true, {0, 0, 0}},
        {"smooth at the middle point: even blend of unit edges", &corner, 1.0, 0, true, {0.5, 0.5, 0}},
        {"smooth a quarter past the first mid-parameter", &corner, 0.75, 0, true, {0.75, 0.25, 0}},
        {"smooth nearest the first point: first edge", &corner, 0.2, 0, true, {2, 0, 0}},
        {"smooth nearest the last point: last edge", &corner, 1.9, 0, true, {0, 3, 0}},
        {"the second segment's own points", &withSecond, 0.5, 1, false, {0, 0, 5}},
        {"missing segment: zero", &corner, 0.5, 1, false, {0, 0, 0}},
        {"one-point segment: zero", &lonely, 0.0, 0, true, {0, 0, 0}},
        {"no span between mid-parameters: even blend, not NaN", &flat, 0.0, 0, true, {0.5, 0.5, 0}},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        // The segment index and smoothing flag are passed per row; the zero rows must not produce
        // NaN.
        expectVecNear(r.s->uniformTangent(r.t, r.seg, r.smooth), r.expected);
    }
}

// Tangents at linear points

TEST(Spline, LinearTangentTable) {
    // Open: a right angle with edges of different lengths; closed: a square.
    SplineData s = makeSpline({{{0.5, {0, 0, 0}}, {1.5, {2, 0, 0}}, {2.5, {2, 3, 0}}},
                               {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 1, 0}}, {3, {0, 1, 0}}},
                               {{4, {5, 5, 5}}, {5, {5, 5, 9}}}},
                              {false, true, false});
    struct Row {
        char const* why;
        unsigned int i;
        double t;
        Vector expected;
    };
    double h = 0.5;
    // Interior points get the halved sum of the unit edges in and out. Closed point 3 sees edge
    // (0, -1, 0) coming from (0, 1, 0) and (1, 0, 0) leaving, giving (h, -h, 0). Open end points
    // get the raw end edge. Indices are global: the third segment starts at 3 + 4 = 7.
    Row const rows[] = {
        {"open start: first edge", 0, 0.5, {2, 0, 0}},
        {"open interior: halved sum of unit edges", 1, 1.5, {h, h, 0}},
        {"open end: last edge", 2, 2.5, {0, 3, 0}},
        {"closed start wraps to the last point", 3, 0, {h, -h, 0}},
        {"closed interior", 4, 1, {h, h, 0}},
        {"closed end wraps to the first point", 6, 3, {-h, -h, 0}},
        {"first point of a later open segment uses that segment", 7, 4, {0, 0, 4}},
        {"last point of a later open segment", 8, 5, {0, 0, 4}},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        double t = -99;
        Vector v;
        ASSERT_TRUE(s.getLinearTangent(r.i, t, v));
        // t comes back as the point's own parameter.
        EXPECT_DOUBLE_EQ(t, r.t);
        expectVecNear(v, r.expected);
    }
    double t = 0;
    Vector v;
    EXPECT_FALSE(s.getLinearTangent(9, t, v)) << "past the last point";
    EXPECT_FALSE(SplineData().getLinearTangent(0, t, v)) << "no points";
}

TEST(Spline, LinearTangentOfASinglePointIsUp) {
    SplineData s = makeSpline({{{0.7, {1, 2, 3}}}});
    double t = -1;
    Vector v;
    ASSERT_TRUE(s.getLinearTangent(0, t, v));
    // A lone point reports t = 0 and the tangent +z, not its own parameter 0.7.
    EXPECT_EQ(t, 0.0);
    expectVecNear(v, Vector(0, 0, 1));
    EXPECT_FALSE(s.getLinearTangent(1, t, v)) << "there is no second point";
}

TEST(Spline, LinearTangentRefusesPointsBeyondTheSegments) {
    // Segment counts that cover fewer points than the spline holds.
    SplineData s = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}}});
    // Pushed after finish, so the segment counts cover only two of the three points and index 2
    // must be refused.
    s.points.push_back({2, Point(2, 0, 0)});
    double t = 0;
    Vector v;
    EXPECT_FALSE(s.getLinearTangent(2, t, v));
}

// Frames without a reference

TEST(Spline, FramesOnAStraightUpwardLineAreTranslations) {
    // The tangent is +z at every point, which needs no tilt, so each frame is a pure translation
    // and t is the point's parameter.
    SplineData s = makeSpline({{{0, {0, 0, 0}}, {1, {0, 0, 1}}, {2, {0, 0, 2}}}});
    for (unsigned int i = 0; i < 3; ++i) {
        double t = -1;
        Matrix m;
        ASSERT_TRUE(s.getLinearSpace(i, t, m));
        Matrix expected = mt::translate<double>(Vector(0, 0, i));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m.at(r, c), expected.at(r, c), 1e-12) << i << ": (" << r << ", " << c << ")";
        EXPECT_EQ(t, static_cast<double>(i));
    }
}

TEST(Spline, FrameClosedFormsTable) {
    // A frame tilts +z onto the tangent about the horizontal axis perpendicular to both, so the
    // axis of the tilt keeps its direction.
    struct Row {
        char const* why;
        Vector tangent;
        Vector right, front, up;
    };
    // With tangent +x, tilting +z onto +x is a quarter turn about +y: x goes to -z (right) while y
    // (front) stays. Tangent length is ignored, so (3, 0, 0) acts like (1, 0, 0).
    Row const rows[] = {
        {"along +x: tilt about +y", {3, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"along -x: tilt about -y", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"along +y: tilt about -x", {0, 2, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"along -y: tilt about +x", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        // Straight down: the tilt axis is taken as -y (phi = pi/2), so x turns over.
        {"along -z: half turn about the y axis", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        SplineData s = makeSpline({{{0, {1, 2, 3}}, {1, Point(1, 2, 3) + r.tangent}}});
        double t = 0;
        Matrix m;
        ASSERT_TRUE(s.getLinearSpace(0, t, m));
        expectVecNear(m.getRight(), r.right);
        expectVecNear(m.getFront(), r.front);
        expectVecNear(m.getUp(), r.up);
        // The frame sits at the first point, not at the point the edge leads to.
        expectVecNear(m.getPosition(), Point(1, 2, 3));
        expectRightHandedFrame(m);
    }
}

TEST(Spline, FramesOfDegenerateTangents) {
    // Fewer than two points: zero tangent, the tilt of a quarter turn about the -y axis.
    MarkedSpline lonely;
    lonely.init(1, 1);
    lonely.setLinearPoint(0, 0, Point(4, 5, 6));
    lonely.setSegment(0, 1, false);
    // uniformSpace takes its position from the overridden uniformPosition, so it lands on marker
    // rather than (4, 5, 6).
    Matrix m = lonely.uniformSpace(0.0, 0, false);
    // A quarter turn about -y sends x to +z (right) and z to -x (up).
    expectVecNear(m.getRight(), Vector(0, 0, 1));
    expectVecNear(m.getFront(), Vector(0, 1, 0));
    expectVecNear(m.getUp(), Vector(-1, 0, 0));
    expectVecNear(m.getPosition(), lonely.marker);

    // A single linear point has the tangent +z: the identity rotation at the point.
    double t = -1;
    // getLinearSpace places its frame at the stored point itself, not at uniformPosition.
    ASSERT_TRUE(lonely.getLinearSpace(0, t, m));
    expectVecNear(m.getRight(), Vector(1, 0, 0));
    expectVecNear(m.getFront(), Vector(0, 1, 0));
    expectVecNear(m.getUp(), Vector(0, 0, 1));
    expectVecNear(m.getPosition(), Point(4, 5, 6));
}

TEST(Spline, UniformSpaceSitsAtTheUniformPosition) {
    MarkedSpline s;
    s.init(2, 1);
    s.setLinearPoint(0, 0, Point(0, 0, 0));
    s.setLinearPoint(1, 1, Point(1, 0, 0));
    s.setSegment(0, 2, false);
    expectVecNear(s.uniformSpace(0.5, 0, true).getPosition(), s.marker);
    // Both overloads, with and without a reference, take the same position.
    expectVecNear(s.uniformSpace(0.5, Matrix(), 0, true).getPosition(), s.marker);
}

TEST(Spline, LinearSpaceFailsWithoutThePoint) {
    SplineData s = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}}});
    double t = 0;
    Matrix m;
    // Index 2 is past the two points, for both overloads, and an empty spline has no point 0.
    EXPECT_FALSE(s.getLinearSpace(2, t, m));
    EXPECT_FALSE(s.getLinearSpace(2, Matrix(), t, m));
    EXPECT_FALSE(SplineData().getLinearSpace(0, t, m));
}

// Frames with a reference

TEST(Spline, ReferenceFrameFallbacksTable) {
    // The tangent is +y; every reference below has its front parallel to it.
    Matrix keepsRight(Vector(0, 0, 1), Vector(0, 0, 1), Vector(0, 3, 0), Point());
    // A zero right axis, so the fallback can't use it.
    Matrix noRight(Vector(0, 0, 1), Vector(0, 0, 0), Vector(0, 2, 0), Point());
    Matrix reversed(Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0), Point());
    struct Row {
        char const* why;
        Matrix reference;
        Vector right, front;
    };
    Row const rows[] = {
        // right axis (0, 0, 1): front = T x r = y x z = x, right = front x T = x x y = z
        {"front parallel: the reference's right axis is used", keepsRight, {0, 0, 1}, {1, 0, 0}},
        // r = +x: front = y x x = -z, right = -z x y = x
        {"front parallel and no right axis: +x is used", noRight, {1, 0, 0}, {0, 0, -1}},
        // right axis (0, 0, 1) again, with the front pointing against the tangent
        {"front anti-parallel: the right axis too", reversed, {0, 0, 1}, {1, 0, 0}},
    };
    // A single edge along +y, so the tangent is +y at both points and along the edge.
    SplineData s = makeSpline({{{0, {0, 0, 0}}, {1, {0, 1, 0}}}});
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        double t = 0;
        Matrix m;
        ASSERT_TRUE(s.getLinearSpace(0, r.reference, t, m));
        expectVecNear(m.getRight(), r.right);
        expectVecNear(m.getFront(), r.front);
        expectVecNear(m.getUp(), Vector(0, 1, 0));
        expectRightHandedFrame(m);
        // The fallback keeps the frame's right axis perpendicular to the axis that stood in.
        Matrix u = s.uniformSpace(0.5, r.reference, 0, false);
        // The uniform tangent on the edge is also +y, so the uniform frame repeats the linear
        // front.
        expectVecNear(u.getFront(), r.front);
    }
}

TEST(Spline, ReferenceFrameKeepsAnUprightReferenceOnAStraightLine) {
    // A reference that already runs along the line comes back as it is, moved to the point.
    SplineData s = makeSpline({{{0, {0, 0, 0}}, {1, {0, 0, 1}}, {2, {0, 0, 2}}}});
    // A turn about z leaves up on +z, already along the line.
    Matrix reference = mt::zrotate<double>(0.3);
    for (unsigned int i = 0; i < 3; ++i) {
        double t = 0;
        Matrix m;
        ASSERT_TRUE(s.getLinearSpace(i, reference, t, m));
        expectVecNear(m.getRight(), reference.getRight());
        expectVecNear(m.getFront(), reference.getFront());
        expectVecNear(m.getPosition(), Point(0, 0, i));
    }
}

// Frames on random polylines

TEST(SplineFrames, LinearFramesAreRightHandedAlongTheTangent) {
    // Fixed seeds make each trial's random spline and reference repeatable.
    std::mt19937 rng(20261214);
    for (int trial = 0; trial < 200; ++trial) {
        SplineData s = randomSpline(rng);
        Matrix reference = randomRotation(rng);
        for (unsigned int i = 0; i < s.getLinearPointCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", point " << i);
            double t = 0;
            Vector v;
            ASSERT_TRUE(s.getLinearTangent(i, t, v));
            // A hairpin of a closed ring can cancel the tangent; such a frame has no direction.
            if (v.length() < 1e-3)
                continue;
            Matrix m, r;
            ASSERT_TRUE(s.getLinearSpace(i, t, m));
            ASSERT_TRUE(s.getLinearSpace(i, reference, t, r));
            // t is the point's own parameter.
            EXPECT_EQ(t, s.points[i].first);
            for (Matrix const* f : {&m, &r}) {
                expectRightHandedFrame(*f);
                expectAlong(*f, v);
                expectVecNear(f->getPosition(), s.points[i].second);
            }
            // Without a reference: the shortest turn of +z onto the tangent.
            Vector T = v.normalized();
            // Near ±z the tilt axis z × T shrinks to nothing, so the closed form is only checked
            // away from there.
            if (std::fabs(T.z) < 0.999) {
                // acos(T.z) is the angle from +z to T and z × T the axis of that turn; the
                // rotation part must match it.
                Matrix tilt = mt::rotate(std::acos(T.z), Vector(0, 0, 1) % T);
                for (int row = 0; row < 3; ++row)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(m.at(row, c), tilt.at(row, c), 1e-9);
            }
            // With a reference: its front, as far as perpendicularity allows.
            if ((reference.getFront() % T).length() > 1e-3)
                expectVecNear(r.getFront(), projectedFront(reference, v), 1e-9);
        }
    }
}

TEST(SplineFrames, UniformFramesAreRightHandedAlongTheTangent) {
    std::mt19937 rng(4357);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        SplineData s = randomSpline(rng);
        Matrix reference = randomRotation(rng);
        for (unsigned int seg = 0; seg < s.getSegmentCount(); ++seg) {
            double lo = 0, hi = 0;
            segmentRange(s, seg, lo, hi);
            for (int k = 0; k < 10; ++k) {
                // A random parameter inside the segment's range; odd k asks for the smoothed
                // tangent.
                double t = lo + (hi - lo) * unit(rng);
                bool smooth = k % 2 == 1;
                SCOPED_TRACE(testing::Message() << "trial " << trial << ", t " << t << ", smooth " << smooth);
                Vector v = s.uniformTangent(t, seg, smooth);
                if (v.length() < 1e-3)
                    continue;
                Matrix m = s.uniformSpace(t, seg, smooth);
                Matrix r = s.uniformSpace(t, reference, seg, smooth);
                for (Matrix const* f : {&m, &r}) {
                    expectRightHandedFrame(*f);
                    expectAlong(*f, v);
                }
                if ((reference.getFront() % v.normalized()).length() > 1e-3)
                    expectVecNear(r.getFront(), projectedFront(reference, v), 1e-9);
            }
        }
    }
}

TEST(SplineFrames, ReferenceFramesTurnWithTheSpline) {
    // Rotating the polyline and the reference together rotates every frame with them.
    std::mt19937 rng(77);
    for (int trial = 0; trial < 50; ++trial) {
        SplineData s = randomSpline(rng);
        Matrix reference = randomRotation(rng);
        Matrix turn = randomRotation(rng);
        SplineData turned = s;
        turned.transform(turn);
        for (unsigned int i = 0; i < s.getLinearPointCount(); ++i) {
            double t = 0;
            Vector v;
            s.getLinearTangent(i, t, v);
            // Skips degenerate tangents and references whose front is parallel to the tangent,
            // where a fallback rather than projection builds the frame.
            if (v.length() < 1e-3 || (reference.getFront() % v.normalized()).length() < 1e-3)
                continue;
            Matrix a, b;
            ASSERT_TRUE(s.getLinearSpace(i, reference, t, a));
            // Row vectors: the turned reference is reference * turn, and each frame is expected to
            // be the original frame times turn.
            ASSERT_TRUE(turned.getLinearSpace(i, reference * turn, t, b));
            Matrix expected = a * turn;
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(b.at(row, c), expected.at(row, c), 1e-9)
                        << "trial " << trial << ", point " << i;
        }
    }
}

// Closest point

TEST(Spline, ClosestPointTable) {
    std::vector<Vertex> square = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 1, 0}}, {3, {0, 1, 0}}};
    SplineData ring = makeSpline({square}, {true});
    SplineData open = makeSpline({square});
    // The same edge twice under different parameters.
    SplineData twins = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}}, {{5, {0, 0, 0}}, {6, {1, 0, 0}}}});
    SplineData later = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}}, {{10, {0, 5, 0}}, {12, {4, 5, 0}}}});
    // One point closed on itself: its only edge has no length.
    SplineData dot = makeSpline({{{0.4, {1, 2, 3}}}}, {true});
    struct Row {
        char const* why;
        SplineData const* s;
        Point p;
        unsigned int seg;
        double t;
    };
    // On the ring the closing edge runs from (0, 1, 0) at t = 3 back to (0, 0, 0) at t = 0; the
    // query projects 0.75 of the way along, so t = 3 + 0.75 × (0 - 3) = 0.75. On the later spline,
    // (1, 4) projects a quarter along the edge from t = 10 to 12, giving 10.5.
    Row const rows[] = {
        {"closing edge of a ring, walked from the last point to the first", &ring, {-0.5, 0.25, 0}, 0, 0.75},
        {"the same point on the open square: its first corner", &open, {-0.5, 0.25, 0}, 0, 0.0},
        {"inside an edge", &open, {0.3, -2, 0}, 0, 0.3},
        {"tie between segments: the earlier wins", &twins, {0.5, 1, 0}, 0, 0.5},
        {"nearest in the second segment", &later, {1, 4, 0}, 1, 10.5},
        {"an edge of no length is its point", &dot, {0, 0, 0}, 0, 0.4},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        unsigned int seg = 99;
        double t = -99;
        ASSERT_TRUE(r.s->getClosestPointOnSpline(r.p, seg, t));
        EXPECT_EQ(seg, r.seg);
        EXPECT_NEAR(t, r.t, 1e-12);
    }
    unsigned int seg = 0;
    double t = 0;
    EXPECT_FALSE(SplineData().getClosestPointOnSpline(Point(), seg, t)) << "no points";
    // One open point has no edge to project onto.
    EXPECT_FALSE(makeSpline({{{0, {1, 1, 1}}}}).getClosestPointOnSpline(Point(), seg, t)) << "no edge";
}

TEST(Spline, ClosestPointMatchesBruteForceSampling) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> coord(-1.5, 1.5);
    // Edges are at most 2√3 ≈ 3.46 long, so samples lie about 1.7e-3 apart and the nearest misses
    // by at most about 0.87e-3.
    constexpr int kSamples = 2000; // per edge
    for (int trial = 0; trial < 100; ++trial) {
        SplineData s = randomSpline(rng);
        Point p(coord(rng), coord(rng), coord(rng));
        SCOPED_TRACE(testing::Message() << "trial " << trial);

        // The distance to the nearest of many points sampled along every edge.
        double bruteBest = std::numeric_limits<double>::max();
        unsigned int first = 0;
        for (unsigned int seg = 0; seg < s.getSegmentCount(); first += s.getSegmentPointCount(seg), ++seg) {
            unsigned int n = s.getSegmentPointCount(seg);
            // A closed segment has n edges, the last one closing back to the first point.
            unsigned int edges = s.isSegmentClosed(seg) ? n : n - 1;
            for (unsigned int e = 0; e < edges; ++e) {
                // When e + 1 == n the edge's end wraps to the segment's first point.
                Point a = s.points[first + e].second, b = s.points[e + 1 == n ? first : first + e + 1].second;
                for (int k = 0; k <= kSamples; ++k) {
                    Point q = a;
                    q += (b - a) * (static_cast<double>(k) / kSamples);
                    bruteBest = std::min(bruteBest, vd::magnitude(p, q));
                }
            }
        }

        unsigned int seg = 99;
        double t = 0;
        ASSERT_TRUE(s.getClosestPointOnSpline(p, seg, t));
        ASSERT_LT(seg, s.getSegmentCount());
        // The answer names a point of the segment whose distance is the brute-force minimum.
        // Parameters rise along the edges, so t picks one point per edge it falls on (the closing
        // edge runs back over the whole range).
        first = 0;
        for (unsigned int k = 0; k < seg; ++k)
            first += s.getSegmentPointCount(k);
        unsigned int n = s.getSegmentPointCount(seg);
        unsigned int edges = s.isSegmentClosed(seg) ? n : n - 1;
        double answered = std::numeric_limits<double>::max();
        for (unsigned int e = 0; e < edges; ++e) {
            auto const& A = s.points[first + e];
            auto const& B = s.points[e + 1 == n ? first : first + e + 1];
            // Inverts each edge's linear parameter map; on the closing edge B.first is the
            // smallest parameter, so u still falls in [0, 1] for t in range.
            double u = (t - A.first) / (B.first - A.first);
            if (u < -1e-12 || u > 1 + 1e-12)
                continue;
            Point q = A.second;
            q += (B.second - A.second) * u;
            answered = std::min(answered, vd::magnitude(p, q));
        }
        // The answered distance is the true minimum, so it can't exceed any sampled distance.
        EXPECT_LE(answered, bruteBest + 1e-12);
        // Sampling misses the true minimum by at most half a sample spacing.
        EXPECT_GE(answered, bruteBest - 1e-3);
    }
}

// Copying

TEST(Spline, CopyFromKeepsSegmentsPointsAndParameters) {
    SplineData source =
        makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {2, 0, 0}}},
                    {{3, {0, 1, 0}}, {4, {1, 1, 0}}, {5, {2, 1, 0}}, {6, {3, 1, 0}}, {7, {4, 1, 1}}}},
                   {false, true});
    // The target starts with different contents, so every count, flag and point must be
    // overwritten.
    SplineData target = makeSpline({{{9, {9, 9, 9}}}}, {true});
    ASSERT_TRUE(target.copyFrom(source));
    ASSERT_EQ(target.getSegmentCount(), 2u);
    EXPECT_EQ(target.getSegmentPointCount(0), 3u);
    EXPECT_EQ(target.getSegmentPointCount(1), 5u);
    EXPECT_FALSE(target.isSegmentClosed(0));
    EXPECT_TRUE(target.isSegmentClosed(1));
    ASSERT_EQ(target.getLinearPointCount(), 8u);
    for (unsigned int i = 0; i < 8; ++i) {
        EXPECT_EQ(target.points[i].first, source.points[i].first);
        expectVecNear(target.points[i].second, source.points[i].second, 0.0);
    }
}

TEST(Spline, CopyFromItselfChangesNothing) {
    SplineData s = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {2, 0, 0}}}}, {true});
    // Copying onto itself must leave counts, closure and points intact.
    ASSERT_TRUE(s.copyFrom(s));
    ASSERT_EQ(s.getSegmentCount(), 1u);
    EXPECT_EQ(s.getSegmentPointCount(0), 3u);
    EXPECT_TRUE(s.isSegmentClosed(0));
    EXPECT_EQ(s.getLinearPointCount(), 3u);
}

TEST(Spline, CopyFromReportsFailures) {
    ReadOnlySpline readOnly;
    readOnly.pts = {{0, {0, 0, 0}}, {1, {1, 0, 0}}};
    readOnly.claimed = 2;
    SplineData source = makeSpline({{{0, {0, 0, 0}}, {1, {1, 0, 0}}}});
    // ReadOnlySpline reports isEditable false, and copyFrom must fail on it.
    EXPECT_FALSE(readOnly.copyFrom(source)) << "a read-only target refuses init";

    // A source that claims more points than it can give.
    readOnly.claimed = 3;
    SplineData target;
    EXPECT_FALSE(target.copyFrom(readOnly));
}

/// Answers everything from a `SplineData` through the virtual accessors alone, so that its
/// tangents and frames are the interface's own.
class ThroughInterface : public vd::Spline {
public:
    // Holds only a reference, so the SplineData must outlive it.
    explicit ThroughInterface(SplineData const& d) : d_(d) {}
    unsigned int getSegmentCount() const override { return d_.getSegmentCount(); }
    unsigned int getSegmentPointCount(unsigned int s) const override { return d_.getSegmentPointCount(s); }
    bool isSegmentClosed(unsigned int s) const override { return d_.isSegmentClosed(s); }
    Point uniformPosition(double t, unsigned int s) const override { return d_.uniformPosition(t, s); }
    unsigned int getLinearPointCount() const override { return d_.getLinearPointCount(); }
    bool getLinearPoint(unsigned int i, double& t, Point& p) const override { return d_.getLinearPoint(i, t, p); }
    bool isEditable() const override { return false; }

private:
    SplineData const& d_;
};

bool sameBits(Matrix const& a, Matrix const& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double const x = a.at(r, c), y = b.at(r, c);
            // Byte comparison tells -0.0 from 0.0 and matches NaNs with equal bits, neither of
            // which == does.
            if (std::memcmp(&x, &y, sizeof(double)) != 0)
                return false;
        }
    return true;
}
bool sameBits(Vector const& a, Vector const& b) {
    // Puts each vector in the first row of an otherwise zero matrix to reuse the matrix
    // comparison.
    return sameBits(Matrix(a, Vector(), Vector(), Point()), Matrix(b, Vector(), Vector(), Point()));
}

TEST(SplineData, TangentsAndFramesAreTheInterfacesBitForBit) {
    // Random segments, open and closed, with repeated parameters and parameters that fall back,
    // read directly and through the interface, at every point and at parameters in and around
    // [0, 1].
    std::mt19937 random(25);
    std::uniform_real_distribution<double> coordinate(-2.0, 2.0), step(0.0, 0.3);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::vector<Vertex>> segs;
        std::vector<bool> closed;
        for (int k = 0; k < 1 + trial % 3; ++k) {
            std::vector<Vertex> seg;
            double t = 0.0;
            // One to nine points, so one-point segments are among the cases.
            int const n = 1 + static_cast<int>(random() % 9);
            for (int i = 0; i < n; ++i) {
                seg.push_back({t, Point(coordinate(random), coordinate(random), coordinate(random))});
                // About one step in seven repeats the parameter, some of the rest step back by
                // 0.1, and the others rise by up to 0.3.
                t += (random() % 7 == 0) ? 0.0 : (random() % 11 == 0 ? -0.1 : step(random));
            }
            segs.push_back(seg);
            closed.push_back(random() % 2 == 0);
        }
        SplineData const direct = makeSpline(segs, closed);
        ThroughInterface const virt(direct);
        Matrix const reference = mt::rotate(0.4 * trial, Vector(1, 2, 3).normalized());
        // Runs one past the last index so the failing out-of-range calls are compared too.
        for (unsigned int i = 0; i <= direct.getLinearPointCount(); ++i) {
            double t0 = -1, t1 = -1;
            Vector v0, v1;
            EXPECT_EQ(direct.getLinearTangent(i, t0, v0), virt.getLinearTangent(i, t1, v1));
            EXPECT_TRUE(sameBits(v0, v1) && t0 == t1) << "tangent at point " << i;
            // nullptr selects the overload without a reference.
            for (Matrix const* ref : {static_cast<Matrix const*>(nullptr), &reference}) {
                Matrix m0, m1;
                double a = -1, b = -1;
                bool const ok0 = ref ? direct.getLinearSpace(i, *ref, a, m0) : direct.getLinearSpace(i, a, m0);
                bool const ok1 = ref ? virt.getLinearSpace(i, *ref, b, m1) : virt.getLinearSpace(i, b, m1);
                EXPECT_EQ(ok0, ok1);
                EXPECT_TRUE(sameBits(m0, m1) && a == b) << "frame at point " << i;
            }
        }
        // Parameters rising (with repeats), then in any order and with a NaN among them: the frames
        // of one call are the frames asked for one at a time.
        std::vector<double> ts;
        for (double t = -0.2; t < 2.6; t += 0.07)
            ts.push_back(t);
        // Inserts three copies of the tenth parameter, giving four equal values in a row.
        ts.insert(ts.begin() + 9, 3, ts[9]);
        std::vector<double> shuffled = ts;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // The NaN lands at index 5 of the shuffled order.
        shuffled.insert(shuffled.begin() + 5, std::numeric_limits<double>::quiet_NaN());
        // Runs one past the last segment so a missing segment is compared too.
        for (unsigned int seg = 0; seg <= direct.getSegmentCount(); ++seg)
            for (bool smooth : {false, true}) {
                for (double t : ts)
                    EXPECT_TRUE(sameBits(direct.uniformTangent(t, seg, smooth), virt.uniformTangent(t, seg, smooth)))
                        << "segment " << seg << " at " << t;
                for (std::vector<double> const* order : {&ts, &shuffled}) {
                    std::vector<Matrix> frames(order->size());
                    // uniformSpaces fills frames in the order of the input, each expected to equal
                    // the interface's uniformSpace for that parameter.
                    direct.uniformSpaces(*order, seg, smooth, frames);
                    for (std::size_t i = 0; i < order->size(); ++i)
                        EXPECT_TRUE(sameBits(frames[i], virt.uniformSpace((*order)[i], seg, smooth)))
                            << "segment " << seg << " at " << (*order)[i];
                }
            }
    }
}

TEST(SplineData, FramesInOneCallSitAtTheSplinesOwnPositions) {
    MarkedSpline s;
    s.init(3, 1);
    for (unsigned int i = 0; i < 3; ++i)
        s.setLinearPoint(i, 0.5 * i, Point(i, i * i, 0));
    s.setSegment(0, 3, false);
    std::vector<double> const ts = {0.1, 0.7};
    std::vector<Matrix> frames(2);
    // Frames from one call must also take their positions from the overridden uniformPosition.
    s.uniformSpaces(ts, 0, true, frames);
    for (Matrix const& m : frames)
        expectVecNear(m.getPosition(), s.marker);
}

TEST(Spline, ReadsStayBelowTheLinearPointCount) {
    // Segment counts that claim more points than exist: every reader must stop at the count.
    class Overclaiming : public ReadOnlySpline {
    public:
        // Each segment claims five points while only three exist.
        unsigned int getSegmentPointCount(unsigned int) const override { return 5; }
    } over;
    over.pts = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 1, 0}}};
    over.claimed = 3;
    unsigned int seg = 0;
    double t = 0;
    EXPECT_TRUE(over.getClosestPointOnSpline(Point(0.5, -1, 0), seg, t));
    // Only the three counted points are searched: (0.5, -1) projects to the middle of the first
    // edge, t = 0.5.
    EXPECT_NEAR(t, 0.5, 1e-12);
    // Past every parameter the smoothed tangent must be zero.
    expectVecNear(over.uniformTangent(5.0, 0, true), Vector(0, 0, 0));
    Vector v;
    EXPECT_FALSE(over.getLinearTangent(3, t, v));
    // Under the claimed five, point 2 would be interior, but its next point, index 3, is past the
    // count, so the call fails instead of reading it.
    EXPECT_FALSE(over.getLinearTangent(2, t, v)) << "an interior point whose next point is missing";
    // No reader may have asked for an index at or past the reported count.
    EXPECT_FALSE(over.readPastCount);
}
