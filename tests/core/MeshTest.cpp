#include <gtest/gtest.h>

#include <limits>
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
    m.init(4, 0);
    unsigned int fp = 99, fq = 99;
    ASSERT_TRUE(m.enlarge(3, 1, fp, fq));
    EXPECT_EQ(fp, 4u);
    EXPECT_EQ(fq, 0u);
    EXPECT_EQ(m.getPointCount(), 7u);
    ASSERT_EQ(m.getPolyCount(), 1u);
    EXPECT_EQ(m.texturePolygons.size(), 1u);
    Polygon p = m.getPolygon(0);
    EXPECT_EQ(p.a + p.b + p.c + p.d, 0u);
    EXPECT_EQ(p.material, -1);
    expectPointEq(m.getPoint(6), Point(0, 0, 0));
}

TEST(MeshData, InitKeepsExistingEntriesAndSelections) {
    MeshData m = unitQuad(3);
    m.setSelection("C1", {0});
    m.init(6, 2);
    expectPointEq(m.getPoint(2), Point(1, 1, 0));
    EXPECT_EQ(m.getPolygon(0).material, 3);
    EXPECT_EQ(m.getPolygon(1).material, -1);
    EXPECT_EQ(m.selections.at("C1"), std::set<int>{0});
    m.init(2, 0);
    EXPECT_EQ(m.getPointCount(), 2u);
    EXPECT_EQ(m.texturePolygons.size(), 0u);
}

TEST(MeshData, EnlargeThatWouldWrapTheIndexRangeFailsAndKeepsTheMesh) {
    MeshData m = unitQuad(0);
    unsigned int fp = 0, fq = 0;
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
    EXPECT_FALSE(m.setPoint(7, Point(1, 2, 3)));
    EXPECT_EQ(m.getPointCount(), 7u);
    EXPECT_TRUE(m.setPoint(6, Point(1, 2, 3)));
    expectPointEq(m.points[6], Point(1, 2, 3));
    EXPECT_FALSE(m.setPolygon(1, Polygon(1, 2, 3, 3, 0)));
    EXPECT_FALSE(m.setTexturePolygon(1, vd::TexturePolygon()));

    Polygon far = m.getPolygon(99);
    EXPECT_EQ(far.a, 0u);
    EXPECT_EQ(far.d, 0u);
    EXPECT_EQ(far.material, -1);
    expectPointEq(m.getPoint(99), Point(0, 0, 0));
    expectPointEq(m.getTexturePolygon(99).p[3], Point(0, 0, 0));
}

TEST(MeshData, SetSelectionReplacesByName) {
    MeshData m;
    m.setSelection("C1", {1, 2});
    m.setSelection("C1", {5});
    m.setSelection("C2", {});
    EXPECT_EQ(m.selections.at("C1"), std::set<int>{5});
    EXPECT_EQ(m.selections.size(), 2u);
}

TEST(MeshData, BoundsAndTruthValue) {
    MeshData m;
    Point lo(7, 7, 7), hi(7, 7, 7);
    EXPECT_FALSE(m.getBound(lo, hi));
    expectPointEq(lo, Point(7, 7, 7));
    EXPECT_TRUE(!m);
    EXPECT_FALSE(static_cast<void*>(m));

    m.points = {Point(1, -2, 3)};
    ASSERT_TRUE(m.getBound(lo, hi));
    expectPointEq(lo, Point(1, -2, 3));
    expectPointEq(hi, Point(1, -2, 3));
    EXPECT_FALSE(!m);
    EXPECT_TRUE(static_cast<void*>(m));

    m.points = {Point(1, -2, 3), Point(-4, 5, 0), Point(2, 0, -6)};
    ASSERT_TRUE(m.getBound(lo, hi));
    expectPointEq(lo, Point(-4, -2, -6));
    expectPointEq(hi, Point(2, 5, 3));
}

TEST(MeshMerge, AppendsTransformedCopyWithOffsetIndices) {
    MeshData dst = unitQuad(0);
    MeshData src = unitQuad(5);
    src.setSelection("ignored", {0});
    // Turn a quarter about z, then move by (10, 0, 0).
    mt::Matrix m = mt::zrotate<double>(std::numbers::pi / 2) * mt::translate<double>(mt::Vector(10, 0, 0));
    ASSERT_TRUE(dst.merge(src, m, -1));
    ASSERT_EQ(dst.getPointCount(), 8u);
    ASSERT_EQ(dst.getPolyCount(), 2u);
    // (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0), worked by hand.
    Point q = dst.getPoint(5);
    EXPECT_NEAR(q.x, 10, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
    Polygon p = dst.getPolygon(1);
    EXPECT_EQ(p.a, 4u);
    EXPECT_EQ(p.b, 5u);
    EXPECT_EQ(p.c, 6u);
    EXPECT_EQ(p.d, 7u);
    EXPECT_EQ(p.material, 5) << "a negative material keeps the source's";
    // Texture coordinates are copied unchanged, not transformed.
    expectPointEq(dst.getTexturePolygon(1).p[1], Point(1, 0, 0));
    EXPECT_TRUE(dst.selections.empty());
}

TEST(MeshMerge, NonNegativeMaterialReplacesAll) {
    MeshData dst;
    MeshData src = unitQuad(5);
    ASSERT_TRUE(dst.merge(src, mt::Matrix(), 2));
    EXPECT_EQ(dst.getPolygon(0).material, 2);
    ASSERT_TRUE(dst.merge(src, mt::Matrix(), 0));
    EXPECT_EQ(dst.getPolygon(1).material, 0);
}

namespace {
/// A mesh that can never grow, to show that a failed merge writes nothing.
class FullMesh : public MeshData {
public:
    bool enlarge(unsigned int, unsigned int, unsigned int&, unsigned int&) override { return false; }
};
} // namespace

TEST(MeshMerge, FailedEnlargeWritesNothing) {
    FullMesh dst;
    dst.points = {Point(9, 9, 9)};
    EXPECT_FALSE(dst.merge(unitQuad(0), mt::Matrix(), -1));
    EXPECT_EQ(dst.getPointCount(), 1u);
    expectPointEq(dst.getPoint(0), Point(9, 9, 9));
}
