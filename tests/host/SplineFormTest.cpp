/*
 * Tests how the host turns spline primitives and spline objects into line objects. For circles,
 * n-sides, arcs and plain splines under each interpolation setting, it checks point and segment
 * counts, positions and the 0..1 line values, as well as the caps on parts per span and which
 * objects have a real spline. The SplineForms fixture gets a new document from its own session for
 * each test and inserts each primitive or spline into it. It keeps every line object it asks for
 * so that TearDown frees them. Table tests run one row per case under SCOPED_TRACE, so a failure
 * names its row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "c4d.h"
#include "Session.h"
#include "SplineForm.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Degrees to radians, for the angle settings and arc ends.
constexpr double kDeg = kPi / 180.0;

class SplineForms : public ::testing::Test {
protected:
    // Each test gets a new document from the fixture's own session.
    void SetUp() override { doc = session.newDocument(); }
    void TearDown() override {
        // Only the line objects gathered by lineOf are freed here; the inserted objects are not.
        for (BaseObject* o : owned)
            BaseObject::Free(o);
    }
    /// The line form of op's real spline, freed with the test.
    LineObject* lineOf(BaseObject* op) {
        // Objects with no real spline give null. Otherwise the line form is built and kept for
        // TearDown.
        SplineObject* s = op->GetRealSpline();
        if (!s)
            return nullptr;
        LineObject* l = s->GetLineObject(doc, 1.0, nullptr);
        owned.push_back(l);
        return l;
    }
    BaseObject* primitive(Int32 type) {
        BaseObject* op = BaseObject::Alloc(type);
        doc->InsertObject(op, nullptr, nullptr);
        return op;
    }
    SplineObject* spline(std::vector<Vector64> const& points, Int32 type) {
        // Allocates with the point count and fills the points. Segments are left as the allocation
        // made them, so tests that need several or closed segments resize afterwards.
        SplineObject* s = SplineObject::Alloc(static_cast<Int32>(points.size()), type);
        for (std::size_t i = 0; i < points.size(); ++i)
            s->GetPointW()[i] = points[i];
        doc->InsertObject(s, nullptr, nullptr);
        return s;
    }

    host::Session session;
    BaseDocument* doc = nullptr;
    std::vector<BaseObject*> owned;
};

/// The two in-plane coordinates of p (cosine side first) and the one across the plane.
struct InPlane {
    double c, s, across;
};
// Plane 1 reads the point as zy (z on the cosine side) and plane 2 as xz; any other value means
// xy. The check then wants c = r cos a, s = r sin a and across = 0.
InPlane inPlane(Int32 plane, Vector64 const& p) {
    switch (plane) {
    case 1:
        return {p.z, p.y, p.x};
    case 2:
        return {p.x, p.z, p.y};
    default:
        return {p.x, p.y, p.z};
    }
}

TEST_F(SplineForms, ACirclesPointsStandEvenlyOnItsRadiusInItsPlane) {
    struct Row {
        Int32 mode;
        Int32 count;
        double angle;
        Int32 plane;
        double radius;
        Int32 points;
        char const* why;
    };
    // Worked counts: 90/20 = 4.5 rounds up to 5 parts a quarter, and 4 × 5 = 20 points; 90/30 = 3
    // exactly gives 3 parts and 12 points. One intermediate point a quarter makes 2 parts, so 8
    // points. The defaults give 18 parts a quarter, so 72 points.
    std::vector<Row> const rows = {
        {3, 0, 20 * kDeg, 0, 20.0, 20, "a branch's cross-section: 90/20 rounds up to 5 parts a quarter"},
        {3, 0, 30 * kDeg, 0, 5.0, 12, "a whole multiple of the angle is not cut once more"},
        {2, 1, 0.0, 0, 7.0, 8, "one intermediate point a quarter: an imported 8-segment circle"},
        {1, 0, 0.0, 1, 3.0, 4, "a number of 0 points: the four quarter points; zy plane"},
        {0, 9, 0.0, 2, 3.0, 4, "no intermediate points whatever the number; xz plane"},
        {-1, 0, 0.0, 0, 200.0, 72, "nothing written: radius 200 and 5 degrees, 18 parts a quarter"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* circle = primitive(Ocircle);
        BaseContainer* bc = circle->GetDataInstance();
        // Mode -1 writes no settings at all, so the circle's own defaults are what is tested.
        if (r.mode >= 0) {
            bc->SetInt32(SPLINEOBJECT_INTERPOLATION, r.mode);
            bc->SetInt32(SPLINEOBJECT_SUB, r.count);
            bc->SetFloat(SPLINEOBJECT_ANGLE, r.angle);
            bc->SetInt32(PRIM_PLANE, r.plane);
            bc->SetFloat(PRIM_CIRCLE_RADIUS, r.radius);
        }
        LineObject* line = lineOf(circle);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->GetPointCount(), r.points);
        ASSERT_EQ(line->GetSegmentCount(), 1);
        EXPECT_TRUE(line->GetSegmentR()[0].closed);
        EXPECT_EQ(line->GetSegmentR()[0].cnt, r.points);
        for (Int32 k = 0; k < r.points; ++k) {
            InPlane const q = inPlane(r.plane, line->GetPointR()[k]);
            // A closed line repeats no end point, so point k of n sits at angle 2πk/n, its line
            // value is k/n, and the values never reach 1.
            double const a = 2 * kPi * k / r.points;
            // The tolerance scales with the radius, so radius 200 is held to the same relative
            // accuracy as radius 3.
            EXPECT_NEAR(q.c, r.radius * std::cos(a), 1e-9 * r.radius) << k;
            EXPECT_NEAR(q.s, r.radius * std::sin(a), 1e-9 * r.radius) << k;
            EXPECT_EQ(q.across, 0.0) << k;
            EXPECT_NEAR(line->GetLineR()[k], static_cast<double>(k) / r.points, 1e-12) << k;
        }
    }
}

TEST_F(SplineForms, AnNSidesVerticesStandAtWholeFractionsOfATurn) {
    struct Row {
        Int32 sides;
        Int32 mode;
        Int32 count;
        Int32 corners;
        Int32 points;
        char const* why;
    };
    // Each edge carries points/corners points, its start vertex first: with count 2 that is 15/5 =
    // 3, the vertex plus two. Two sides are raised to three corners.
    std::vector<Row> const rows = {
        {5, 3, 0, 5, 5, "straight edges are never cut by angle"},
        {5, 2, 2, 5, 15, "two points on each edge"},
        {2, 0, 0, 3, 3, "fewer than three sides make a triangle"},
        {6, 1, 0, 6, 6, "a number of 0 points"},
    };
    double const r = 10.0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseObject* nside = primitive(Onside);
        BaseContainer* bc = nside->GetDataInstance();
        bc->SetInt32(PRIM_NSIDE_SIDES, row.sides);
        bc->SetFloat(PRIM_NSIDE_RADIUS, r);
        bc->SetInt32(SPLINEOBJECT_INTERPOLATION, row.mode);
        bc->SetInt32(SPLINEOBJECT_SUB, row.count);
        LineObject* line = lineOf(nside);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->GetPointCount(), row.points);
        EXPECT_TRUE(line->GetSegmentR()[0].closed);
        // Points per edge, counting the start vertex and not the end one, which belongs to the
        // next edge.
        Int32 const per = row.points / row.corners;
        for (Int32 k = 0; k < row.corners; ++k) {
            double const a0 = 2 * kPi * k / row.corners;
            double const a1 = 2 * kPi * (k + 1) / row.corners;
            // Vertex k stands at angle 2πk/corners on radius r in the xy plane, so vertex 0 is (r,
            // 0, 0).
            Vector64 const v0(r * std::cos(a0), r * std::sin(a0), 0);
            Vector64 const v1(r * std::cos(a1), r * std::sin(a1), 0);
            for (Int32 i = 0; i < per; ++i) {
                // The i-th of the edge's points lies i/per of the way from vertex k to vertex k+1.
                Vector64 const want = v0 + (v1 - v0) * (static_cast<double>(i) / per);
                Vector64 const got = line->GetPointR()[k * per + i];
                EXPECT_NEAR((got - want).GetLength(), 0.0, 1e-9) << k << " " << i;
            }
        }
    }
}

TEST_F(SplineForms, AnArcRunsFromItsStartAngleToItsEndAngle) {
    struct Row {
        double from, to;
        Int32 mode;
        Int32 count;
        Int32 points;
        char const* why;
    };
    // Worked counts: the default -90° to 90° is two quarter spans of 18 parts, 36 parts and 37
    // points. A 30° span with 3 intermediates has 4 parts and 5 points. 100° is more than a
    // quarter, so it becomes two spans, 3 points without intermediates.
    std::vector<Row> const rows = {
        {-90 * kDeg, 90 * kDeg, -1, 0, 37, "a new phyllotaxis's arc: two quarter spans of 18 parts at 5 degrees"},
        {0, 30 * kDeg, 2, 3, 5, "a span under a quarter turn, cut in four"},
        {90 * kDeg, 0, 0, 0, 2, "backwards and without intermediate points: its two ends"},
        {0, 100 * kDeg, 0, 0, 3, "just over a quarter turn needs two spans"},
        {0.3, 0.3, 3, 0, 2, "no sweep: both ends at one place"},
    };
    double const r = 100.0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseObject* arc = primitive(Oarc);
        BaseContainer* bc = arc->GetDataInstance();
        bc->SetFloat(PRIM_ARC_RADIUS, r);
        bc->SetFloat(PRIM_ARC_START, row.from);
        bc->SetFloat(PRIM_ARC_END, row.to);
        if (row.mode >= 0) {
            bc->SetInt32(SPLINEOBJECT_INTERPOLATION, row.mode);
            bc->SetInt32(SPLINEOBJECT_SUB, row.count);
        }
        LineObject* line = lineOf(arc);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->GetPointCount(), row.points);
        // An arc is open, so both ends are points and the line values run from exactly 0 to
        // exactly 1.
        EXPECT_FALSE(line->GetSegmentR()[0].closed);
        Int32 const n = row.points - 1;
        for (Int32 k = 0; k <= n; ++k) {
            // Points are spread evenly in angle from "from" to "to", which covers a backwards
            // sweep and, when from equals to, two points at one place.
            double const a = row.from + (row.to - row.from) * k / n;
            Vector64 const p = line->GetPointR()[k];
            EXPECT_NEAR(p.x, r * std::cos(a), 1e-9) << k;
            EXPECT_NEAR(p.y, r * std::sin(a), 1e-9) << k;
            EXPECT_EQ(p.z, 0.0);
        }
        EXPECT_EQ(line->GetLineR()[0], 0.0);
        EXPECT_EQ(line->GetLineR()[n], 1.0);
    }
}

TEST_F(SplineForms, ASplineObjectsSpansAreCutAsItsSettingsAsk) {
    // A straight row up y: linear or cubic, nine points a span make 21 points 20 apart.
    for (Int32 type : {SPLINETYPE_LINEAR, SPLINETYPE_CUBIC}) {
        SCOPED_TRACE(type);
        // The cubic spline is held to the same evenly spaced points as the linear one, since its
        // three points are collinear and equally spaced.
        SplineObject* s = spline({{0, 0, 0}, {0, 200, 0}, {0, 400, 0}}, type);
        s->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_UNIFORM);
        s->GetDataInstance()->SetInt32(SPLINEOBJECT_SUB, 9);
        LineObject* line = lineOf(s);
        ASSERT_EQ(line->GetPointCount(), 21);
        for (Int32 i = 0; i < 21; ++i) {
            EXPECT_NEAR(line->GetPointR()[i].y, 20.0 * i, 1e-9) << i;
            EXPECT_EQ(line->GetPointR()[i].x, 0.0) << i;
            EXPECT_NEAR(line->GetLineR()[i], i / 20.0, 1e-12) << i;
        }
    }
}

TEST_F(SplineForms, ACubicSpanPassesThroughItsPointsAndIsCutByItsTurn) {
    // A closed square: every Catmull-Rom span turns from one diagonal to the next, a quarter turn.
    std::vector<Vector64> const square = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    SplineObject* s = spline(square, SPLINETYPE_CUBIC);
    // One segment, written as closed over all four points, so the span from the last point back to
    // the first is cut as well.
    s->ResizeObject(4, 1);
    s->GetSegmentW()[0] = Segment{4, true};
    s->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_ADAPTIVE);
    s->GetDataInstance()->SetFloat(SPLINEOBJECT_ANGLE, 12 * kDeg);
    LineObject* line = lineOf(s);
    // ceil(7.5) = 8 parts a span, and four spans of a closed segment share their ends, so 32
    // points.
    ASSERT_EQ(line->GetPointCount(), 4 * 8) << "90/12 = 7.5: eight parts a span";
    for (Int32 j = 0; j < 4; ++j) {
        EXPECT_EQ(line->GetPointR()[8 * j], square[j]) << "each span starts at its point";
        // Line values run over the whole closed segment, so span j starts at j/4.
        EXPECT_DOUBLE_EQ(line->GetLineR()[8 * j], j / 4.0);
    }
    // Symmetry: a quarter turn of the square maps the line onto itself, part for part.
    for (Int32 i = 0; i < 32; ++i) {
        Vector64 const p = line->GetPointR()[i];
        // Point i + 8 must be point i turned a quarter about z: (x, y) becomes (-y, x).
        Vector64 const q = line->GetPointR()[(i + 8) % 32];
        EXPECT_NEAR(q.x, -p.y, 1e-12) << i;
        EXPECT_NEAR(q.y, p.x, 1e-12) << i;
    }
    // The same points as a linear spline: straight spans are not cut by angle.
    SplineObject* flat = spline(square, SPLINETYPE_LINEAR);
    // Copies the adaptive settings onto the linear spline, so only the type differs.
    flat->SetData(s->GetData(), false);
    EXPECT_EQ(lineOf(flat)->GetPointCount(), 4);
}

TEST_F(SplineForms, EachSegmentRunsFromZeroAndCountsAreBounded) {
    SplineObject* s = spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}, {6, 0, 0}}, SPLINETYPE_LINEAR);
    s->ResizeObject(5, 2);
    s->GetSegmentW()[0] = Segment{3, false};
    s->GetSegmentW()[1] = Segment{2, false};
    s->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_NATURAL);
    // One intermediate a span: segment 0's two spans give 4 parts and 5 points, and segment 1's
    // one span gives 2 parts and 3 points.
    s->GetDataInstance()->SetInt32(SPLINEOBJECT_SUB, 1);
    LineObject* line = lineOf(s);
    ASSERT_EQ(line->GetSegmentCount(), 2);
    EXPECT_EQ(line->GetSegmentR()[0].cnt, 5);
    EXPECT_EQ(line->GetSegmentR()[1].cnt, 3);
    std::vector<double> const t(line->GetLineR(), line->GetLineR() + 8);
    // Line values restart at 0 in each segment and reach 1 at its end.
    EXPECT_EQ(t, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 0, 0.5, 1}));
    // Point 6 is the midpoint of segment 1's span from x = 5 to x = 6.
    EXPECT_EQ(line->GetPointR()[6], Vector64(5.5, 0, 0));

    // A huge number of points, or an angle of 0 on a turning span, stops at 1024 parts a span.
    SplineObject* two = spline({{0, 0, 0}, {1, 0, 0}}, SPLINETYPE_LINEAR);
    two->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_UNIFORM);
    // A count at Int32's maximum is held to kMaxSpanParts parts, so one span yields kMaxSpanParts
    // + 1 points.
    two->GetDataInstance()->SetInt32(SPLINEOBJECT_SUB, 2147483647);
    EXPECT_EQ(lineOf(two)->GetPointCount(), host::kMaxSpanParts + 1);
    SplineObject* bent = spline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, SPLINETYPE_CUBIC);
    bent->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_ADAPTIVE);
    // With an angle of 0 each of the two turning cubic spans stops at kMaxSpanParts parts; they
    // share the middle point.
    bent->GetDataInstance()->SetFloat(SPLINEOBJECT_ANGLE, 0.0);
    EXPECT_EQ(lineOf(bent)->GetPointCount(), 2 * host::kMaxSpanParts + 1);
}

TEST_F(SplineForms, RealSplinesOfSplinesPrimitivesAndOthers) {
    SplineObject* s = spline({{0, 0, 0}, {1, 0, 0}}, SPLINETYPE_LINEAR);
    EXPECT_EQ(s->GetRealSpline(), s) << "a spline object is its own";
    BaseObject* circle = primitive(Ocircle);
    SplineObject* real = circle->GetRealSpline();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->GetInterpolationType(), SPLINETYPE_LINEAR);
    // The default circle's real spline is linear and holds the 72 points of its line form.
    EXPECT_EQ(real->GetPointCount(), 72);
    // Written settings reach the next real spline without a dirty mark.
    circle->GetDataInstance()->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_NONE);
    // Interpolation none leaves only the four quarter points.
    EXPECT_EQ(circle->GetRealSpline()->GetPointCount(), 4);
    // Neither a null object nor a sphere has a real spline.
    EXPECT_EQ(primitive(Onull)->GetRealSpline(), nullptr);
    EXPECT_EQ(primitive(Osphere)->GetRealSpline(), nullptr);

    // A primitive's line form reaches a generator's question as well.
    BaseObject* asker = primitive(Onull);
    HierarchyHelp hh(doc, 1.0, nullptr);
    Matrix64 mres;
    Bool dirty = false;
    // Asked through another object, the circle's line form comes back marked dirty and built from
    // its current settings, 4 points.
    LineObject* line = asker->GetVirtualLineObject(circle, &hh, circle->GetMl(), false, false, &mres, &dirty);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(dirty);
    EXPECT_EQ(line->GetPointCount(), 4);

    // The next allocation fails, so building the real spline gives null.
    session.failNextAllocation();
    EXPECT_EQ(circle->GetRealSpline(), nullptr) << "no spline could be made";
}

} // namespace
