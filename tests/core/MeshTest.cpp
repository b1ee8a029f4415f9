/*
 * Unit tests for vd::MeshData, the in-memory mesh, and the vd::OMesh filling calls. enlarge grows
 * points, polygons and texture polygons together, reports the first new index of each, and refuses
 * growth that would wrap the unsigned indices. The single setters write only inside the current
 * counts, while setPoints and setPolygons may also append exactly at the end. enlargeToFill only
 * reserves space, so the fills must arrive in order. merge appends a transformed copy of another
 * mesh, and two small subclasses log single operations or refuse all growth.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>
#include <numbers>

#include "vd/MeshData.h"

using mt::Point;
using vd::MeshData;
using vd::Polygon;

namespace {

void expectPointEq(Point const& a, Point const& b) {
    EXPECT_DOUBLE_EQ(a.x, b.x);
    EXPECT_DOUBLE_EQ(a.y, b.y);
    EXPECT_DOUBLE_EQ(a.z, b.z);
}

/// A unit quad in the xy plane, corner (0,0,0), with texture coordinates equal to its positions.
MeshData unitQuad(int material) {
    MeshData m;
    m.points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
    m.polygons = {Polygon(0, 1, 2, 3, material)};
    m.texturePolygons = {vd::TexturePolygon(m.points[0], m.points[1], m.points[2], m.points[3])};
    return m;
}

} // namespace

TEST(MeshData, EnlargeReportsFirstIndicesAndZeroFills) {
    MeshData m;
    // init(4, 0) leaves 4 zeroed points and no polygons, so the first new indices are 4 and 0.
    m.init(4, 0);
    unsigned int fp = 99, fq = 99;
    // Both indices start at 99, so the test sees that enlarge overwrites them.
    ASSERT_TRUE(m.enlarge(3, 1, fp, fq));
    EXPECT_EQ(fp, 4u);
    EXPECT_EQ(fq, 0u);
    EXPECT_EQ(m.getPointCount(), 7u);
    ASSERT_EQ(m.getPolyCount(), 1u);
    // Each new polygon brings a texture polygon, keeping the two arrays the same length.
    EXPECT_EQ(m.texturePolygons.size(), 1u);
    Polygon p = m.getPolygon(0);
    // New polygons have all four indices at 0 and material -1.
    EXPECT_EQ(p.a + p.b + p.c + p.d, 0u);
    EXPECT_EQ(p.material, -1);
    expectPointEq(m.getPoint(6), Point(0, 0, 0));
}

TEST(MeshData, InitKeepsExistingEntriesAndSelections) {
    MeshData m = unitQuad(3);
    m.setSelection("C1", {0});
    // Growing keeps the leading entries and the selections, and gives new polygons material -1.
    m.init(6, 2);
    expectPointEq(m.getPoint(2), Point(1, 1, 0));
    EXPECT_EQ(m.getPolygon(0).material, 3);
    EXPECT_EQ(m.getPolygon(1).material, -1);
    EXPECT_EQ(m.selections.at("C1"), std::set<int>{0});
    // Shrinking truncates: the texture polygons go along with the polygons.
    m.init(2, 0);
    EXPECT_EQ(m.getPointCount(), 2u);
    EXPECT_EQ(m.texturePolygons.size(), 0u);
}

TEST(MeshData, EnlargeThatWouldWrapTheIndexRangeFailsAndKeepsTheMesh) {
    MeshData m = unitQuad(0);
    unsigned int fp = 0, fq = 0;
    // Adding UINT_MAX to 4 existing points would wrap, so enlarge returns false and neither count
    // changes.
    EXPECT_FALSE(m.enlarge(std::numeric_limits<unsigned int>::max(), 0, fp, fq));
    EXPECT_EQ(m.getPointCount(), 4u);
    EXPECT_EQ(m.getPolyCount(), 1u);
}

TEST(MeshData, ManySmallEnlargesReallocateOnlyLogarithmicallyOften) {
    // A writer adds one quad at a time; copying the whole mesh on every enlarge would make
    // filling it quadratic.
    MeshData m;
    int reallocations = 0;
    std::size_t capacity = m.points.capacity();
    // There are 10000 calls of 4 points each. With geometric growth, the reallocations stay near
    // log2(40000) ≈ 15, under the bound of 20.
    for (int i = 0; i < 10000; ++i) {
        unsigned int fp = 0, fq = 0;
        ASSERT_TRUE(m.enlarge(4, 1, fp, fq));
        if (m.points.capacity() != capacity) {
            ++reallocations;
            capacity = m.points.capacity();
        }
    }
    EXPECT_EQ(m.getPointCount(), 40000u);
    EXPECT_LE(reallocations, 20);
}

TEST(MeshData, SettersNeverGrowAndGettersReadDefaultsOutOfRange) {
    MeshData m;
    m.init(7, 1);
    // Index 7 equals the count, so setPoint fails rather than grow; index 6 is the last valid
    // slot.
    EXPECT_FALSE(m.setPoint(7, Point(1, 2, 3)));
    EXPECT_EQ(m.getPointCount(), 7u);
    EXPECT_TRUE(m.setPoint(6, Point(1, 2, 3)));
    expectPointEq(m.points[6], Point(1, 2, 3));
    // With one polygon, index 1 is out of range for both the polygon setter and the texture
    // setter.
    EXPECT_FALSE(m.setPolygon(1, Polygon(1, 2, 3, 3, 0)));
    EXPECT_FALSE(m.setTexturePolygon(1, vd::TexturePolygon()));

    // Out-of-range getters return defaults: zero indices, material -1 and origin points.
    Polygon far = m.getPolygon(99);
    EXPECT_EQ(far.a, 0u);
    EXPECT_EQ(far.d, 0u);
    EXPECT_EQ(far.material, -1);
    expectPointEq(m.getPoint(99), Point(0, 0, 0));
    expectPointEq(m.getTexturePolygon(99).p[3], Point(0, 0, 0));
}

// Filling

namespace {

/// Fills the same slots of two meshes, one through `enlarge` and the single setters, the other
/// through the filling road, in the given split of calls: both must end equal.
struct Fill {
    // How many slots enlarge and enlargeToFill reserve, of each kind.
    unsigned int points, polys;
    std::vector<unsigned int> pointRuns, polyRuns; ///< lengths of the successive calls
};

Point pointAt(unsigned int i) {
    // Gives each index distinct coordinates so a misplaced point shows; 1/(i+1) stays finite at i
    // = 0.
    return Point(i, -0.5 * i, 1.0 / (i + 1));
}
Polygon polygonAt(unsigned int i, unsigned int base) {
    // For odd i the fourth corner repeats the third, making a triangle; the material cycles
    // through -1, 0 and 1.
    return Polygon(base + i, base + i + 1, base + i + 2, base + (i % 2 ? i + 2 : i + 3), int(i % 3) - 1);
}
vd::TexturePolygon textureAt(unsigned int i) {
    return vd::TexturePolygon(Point(i, 0, 0), Point(0, i, 0), Point(i, i, 0), Point(0.5, i, 0));
}

void expectSameMesh(MeshData const& a, MeshData const& b) {
    // Sizes are asserted first, so the loops below never index past the shorter mesh.
    ASSERT_EQ(a.points.size(), b.points.size());
    ASSERT_EQ(a.polygons.size(), b.polygons.size());
    ASSERT_EQ(a.texturePolygons.size(), b.texturePolygons.size());
    for (std::size_t i = 0; i < a.points.size(); ++i)
        expectPointEq(a.points[i], b.points[i]);
    for (std::size_t i = 0; i < a.polygons.size(); ++i) {
        Polygon const &p = a.polygons[i], &q = b.polygons[i];
        EXPECT_TRUE(p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.material == q.material) << i;
        for (int k = 0; k < 4; ++k)
            expectPointEq(a.texturePolygons[i].p[k], b.texturePolygons[i].p[k]);
    }
}

} // namespace

TEST(MeshData, FillingEndsInTheMeshThatEnlargeAndTheSettersMake) {
    struct Case {
        char const* why;
        Fill fill;
    } const cases[] = {
        {"one call each", {5, 3, {5}, {3}}},
        {"point by point and polygon by polygon", {4, 3, {1, 1, 1, 1}, {1, 1, 1}}},
        {"uneven runs", {9, 7, {2, 0, 7}, {4, 3}}},
        {"points only", {3, 0, {3}, {}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.why);
        // Both meshes start from the same quad, so the first new indices are 4 and 1, not 0.
        MeshData byEnlarge = unitQuad(2), byFill = unitQuad(2);
        // These start at 9, so a first index left unset would differ from the enlarge results.
        unsigned int fp0 = 0, fq0 = 0, fp1 = 9, fq1 = 9;
        ASSERT_TRUE(byEnlarge.enlarge(c.fill.points, c.fill.polys, fp0, fq0));
        for (unsigned int i = 0; i < c.fill.points; ++i)
            byEnlarge.setPoint(fp0 + i, pointAt(i));
        for (unsigned int i = 0; i < c.fill.polys; ++i) {
            byEnlarge.setPolygon(fq0 + i, polygonAt(i, fp0));
            byEnlarge.setTexturePolygon(fq0 + i, textureAt(i));
        }

        // The reported first indices must match enlarge's, even though the slots only appear as
        // the runs arrive.
        ASSERT_TRUE(byFill.enlargeToFill(c.fill.points, c.fill.polys, fp1, fq1));
        EXPECT_EQ(fp1, fp0);
        EXPECT_EQ(fq1, fq0);
        unsigned int next = 0;
        // Each run starts where the last one ended; a run of length 0 must succeed and store
        // nothing.
        for (unsigned int n : c.fill.pointRuns) {
            std::vector<Point> run;
            for (unsigned int k = 0; k < n; ++k)
                run.push_back(pointAt(next + k));
            EXPECT_TRUE(byFill.setPoints(fp1 + next, run));
            next += n;
        }
        next = 0;
        for (unsigned int n : c.fill.polyRuns) {
            std::vector<Polygon> polys;
            std::vector<vd::TexturePolygon> texs;
            for (unsigned int k = 0; k < n; ++k) {
                polys.push_back(polygonAt(next + k, fp1));
                texs.push_back(textureAt(next + k));
            }
            // Each polygon run comes with a texture run of the same length.
            EXPECT_TRUE(byFill.setPolygons(fq1 + next, polys, texs));
            next += n;
        }
        expectSameMesh(byFill, byEnlarge);
    }
}

TEST(MeshData, FillingOverwritesBelowTheCountAppendsAtItAndRefusesGaps) {
    MeshData m = unitQuad(0);
    std::vector<Point> const two = {Point(7, 7, 7), Point(8, 8, 8)};
    // Starting at index 3 of 4 points: the first overwrites the last point, the second appends.
    EXPECT_TRUE(m.setPoints(3, two));
    ASSERT_EQ(m.getPointCount(), 5u);
    expectPointEq(m.points[3], Point(7, 7, 7));
    expectPointEq(m.points[4], Point(8, 8, 8));
    // A start beyond the count would leave a hole: refused, nothing stored.
    EXPECT_FALSE(m.setPoints(6, two));
    EXPECT_EQ(m.getPointCount(), 5u);

    std::vector<Polygon> const poly = {Polygon(1, 2, 3, 4, 5)};
    std::vector<vd::TexturePolygon> const none;
    // The sizes must match: one polygon with no texture polygon is refused.
    EXPECT_FALSE(m.setPolygons(1, poly, none)) << "every polygon comes with its texture polygon";
    // Index 2 with only one polygon would leave slot 1 empty; afterwards both counts are still 1.
    EXPECT_FALSE(m.setPolygons(2, poly, std::vector<vd::TexturePolygon>(1))) << "a gap";
    EXPECT_EQ(m.getPolyCount(), 1u);
    EXPECT_EQ(m.texturePolygons.size(), 1u);
}

TEST(MeshData, EnlargeToFillGrowsNothingAndRefusesAWrappingCount) {
    MeshData m = unitQuad(0);
    unsigned int fp = 0, fq = 0;
    // Nothing is added yet, but capacity is reserved for the final 104 points and 51 texture
    // polygons.
    ASSERT_TRUE(m.enlargeToFill(100, 50, fp, fq));
    EXPECT_EQ(fp, 4u);
    EXPECT_EQ(fq, 1u);
    EXPECT_EQ(m.getPointCount(), 4u) << "the slots come with the fills";
    EXPECT_GE(m.points.capacity(), 104u);
    EXPECT_GE(m.texturePolygons.capacity(), 51u);
    // UINT_MAX more points would wrap, so this call fails as well.
    EXPECT_FALSE(m.enlargeToFill(std::numeric_limits<unsigned int>::max(), 0, fp, fq));
}

namespace {

/// A mesh that knows only the single operations, as a host's mesh may: every value written is
/// logged, so the default filling road can be seen to go through them.
class SingleOpsMesh : public vd::OMesh {
public:
    std::vector<std::string> log;
    // points and polys track the indices handed out; setPoint refuses any index from refuseFrom
    // upward, 1000 by default.
    unsigned int points = 0, polys = 0, refuseFrom = 1000;
    // Logs the call and hands out the running counts as the first indices.
    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& fp, unsigned int& fq) override {
        log.push_back("enlarge " + std::to_string(addPoints) + " " + std::to_string(addPolys));
        fp = points;
        fq = polys;
        points += addPoints;
        polys += addPolys;
        return true;
    }
    bool finish() override { return true; }
    bool setPoint(unsigned int i, Point const&) override {
        log.push_back("point " + std::to_string(i));
        // Refusal depends only on the index, never on the point's value.
        return i < refuseFrom;
    }
    bool setPolygon(unsigned int i, Polygon const&) override {
        log.push_back("polygon " + std::to_string(i));
        return true;
    }
    bool setTexturePolygon(unsigned int i, vd::TexturePolygon const&) override {
        log.push_back("texture " + std::to_string(i));
        return true;
    }
    bool setSelection(std::string const&, std::set<int> const&) override { return true; }
};

} // namespace

TEST(OMesh, TheDefaultFillingRoadIsEnlargeAndTheSingleSetters) {
    SingleOpsMesh m;
    unsigned int fp = 0, fq = 0;
    // The default enlargeToFill calls enlarge directly, as the first log entry shows.
    ASSERT_TRUE(m.enlargeToFill(2, 1, fp, fq));
    std::vector<Point> const pts(2);
    EXPECT_TRUE(m.setPoints(fp, pts));
    std::vector<Polygon> const polys(1);
    std::vector<vd::TexturePolygon> const texs(1);
    EXPECT_TRUE(m.setPolygons(fq, polys, texs));
    // Points are written one by one in index order, then each polygon followed by its texture
    // polygon.
    EXPECT_EQ(m.log, (std::vector<std::string>{"enlarge 2 1", "point 0", "point 1", "polygon 0", "texture 0"}));

    // A refused point fails the call, and the points after it are still offered.
    m.log.clear();
    m.refuseFrom = 1;
    // Point 0 is accepted and point 1 refused, so the whole call returns false.
    EXPECT_FALSE(m.setPoints(0, pts));
    EXPECT_EQ(m.log, (std::vector<std::string>{"point 0", "point 1"}));
}

TEST(MeshData, SetSelectionReplacesByName) {
    MeshData m;
    // A second set under the same name replaces the first, and an empty set still creates an
    // entry.
    m.setSelection("C1", {1, 2});
    m.setSelection("C1", {5});
    m.setSelection("C2", {});
    EXPECT_EQ(m.selections.at("C1"), std::set<int>{5});
    EXPECT_EQ(m.selections.size(), 2u);
}

TEST(MeshData, BoundsAndTruthValue) {
    MeshData m;
    Point lo(7, 7, 7), hi(7, 7, 7);
    // With no points, getBound returns false and leaves lo and hi untouched.
    EXPECT_FALSE(m.getBound(lo, hi));
    expectPointEq(lo, Point(7, 7, 7));
    EXPECT_TRUE(!m);
    // The void* conversion is null for an empty mesh and non-null once it has a point; operator!
    // gives the reverse.
    EXPECT_FALSE(static_cast<void*>(m));

    m.points = {Point(1, -2, 3)};
    // With one point, both bounds equal that point.
    ASSERT_TRUE(m.getBound(lo, hi));
    expectPointEq(lo, Point(1, -2, 3));
    expectPointEq(hi, Point(1, -2, 3));
    EXPECT_FALSE(!m);
    EXPECT_TRUE(static_cast<void*>(m));

    m.points = {Point(1, -2, 3), Point(-4, 5, 0), Point(2, 0, -6)};
    ASSERT_TRUE(m.getBound(lo, hi));
    // Bounds are taken per axis, so lo mixes coordinates from different points.
    expectPointEq(lo, Point(-4, -2, -6));
    expectPointEq(hi, Point(2, 5, 3));
}

TEST(MeshMerge, AppendsTransformedCopyWithOffsetIndices) {
    MeshData dst = unitQuad(0);
    MeshData src = unitQuad(5);
    src.setSelection("ignored", {0});
    // Turn a quarter about z, then move by (10, 0, 0).
    mt::Matrix m = mt::zrotate<double>(std::numbers::pi / 2) * mt::translate<double>(mt::Vector(10, 0, 0));
    // Material -1 keeps each source polygon's own material.
    ASSERT_TRUE(dst.merge(src, m, -1));
    // The counts become 4 + 4 points and 1 + 1 polygons.
    ASSERT_EQ(dst.getPointCount(), 8u);
    ASSERT_EQ(dst.getPolyCount(), 2u);
    // (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0), worked by hand.
    Point q = dst.getPoint(5);
    EXPECT_NEAR(q.x, 10, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
    Polygon p = dst.getPolygon(1);
    // The source's indices 0..3 are shifted by the 4 points already in dst.
    EXPECT_EQ(p.a, 4u);
    EXPECT_EQ(p.b, 5u);
    EXPECT_EQ(p.c, 6u);
    EXPECT_EQ(p.d, 7u);
    EXPECT_EQ(p.material, 5) << "a negative material keeps the source's";
    // Texture coordinates are copied unchanged, not transformed.
    expectPointEq(dst.getTexturePolygon(1).p[1], Point(1, 0, 0));
    // The source's selections are not carried over.
    EXPECT_TRUE(dst.selections.empty());
}

TEST(MeshMerge, NonNegativeMaterialReplacesAll) {
    MeshData dst;
    MeshData src = unitQuad(5);
    // A material of 2, and also 0, replaces the source's 5; 0 counts as non-negative.
    ASSERT_TRUE(dst.merge(src, mt::Matrix(), 2));
    EXPECT_EQ(dst.getPolygon(0).material, 2);
    ASSERT_TRUE(dst.merge(src, mt::Matrix(), 0));
    EXPECT_EQ(dst.getPolygon(1).material, 0);
}

namespace {
/// A mesh that can never grow, to show that a failed merge writes nothing.
class FullMesh : public MeshData {
public:
    // Refuses every enlarge, so merge must fail before anything is written.
    bool enlarge(unsigned int, unsigned int, unsigned int&, unsigned int&) override { return false; }
};
} // namespace

TEST(MeshMerge, FailedEnlargeWritesNothing) {
    FullMesh dst;
    dst.points = {Point(9, 9, 9)};
    // merge returns false, and the single existing point stays as it was.
    EXPECT_FALSE(dst.merge(unitQuad(0), mt::Matrix(), -1));
    EXPECT_EQ(dst.getPointCount(), 1u);
    expectPointEq(dst.getPoint(0), Point(9, 9, 9));
}
