/*
 * Checks the host's seeded random numbers, signed noise and hair guides. Random and SNoise are
 * tested for repeatability, range and spread. HairGuides is tested for its allocation limits,
 * point buffer and per-guide roots, and for how a HairObject takes guides either as a clone or as
 * the pointer itself. Root positions and normals are then worked out on a linked PolygonObject,
 * both locally and through the object's matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Hair.h"
#include "PointObject.h"
#include "Random.h"
#include "Session.h"

namespace {

// Absolute tolerance per coordinate for the computed root positions and normals.
Float const kTol = 1e-12;

void expectNear(Vector const& a, Vector const& b) {
    EXPECT_NEAR(a.x, b.x, kTol);
    EXPECT_NEAR(a.y, b.y, kTol);
    EXPECT_NEAR(a.z, b.z, kTol);
}

} // namespace

TEST(HostRandom, SeededSequencesRepeatAndStayInRange) {
    Random a, b;
    a.Init(84564);
    b.Init(84564);
    Float sum = 0;
    // Every draw must match its twin generator seeded alike and fall within [0, 1).
    for (int i = 0; i < 10000; ++i) {
        Float const x = a.Get01();
        EXPECT_EQ(x, b.Get01());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        sum += x;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02) << "spread evenly";
    Random c, d;
    c.Init(7);
    d.Init(7);
    // Get11 maps the same single draw from [0, 1) onto [-1, 1).
    EXPECT_EQ(c.Get11(), 2 * d.Get01() - 1) << "one draw, scaled";
    a.Init(1);
    b.Init(2);
    EXPECT_NE(a.Get01(), b.Get01());
}

TEST(HostRandom, NoiseIsSmoothSignedAndRepeatable) {
    Float lo = 1, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        // The sample points run along a line through both positive and negative coordinates, so
        // the noise can reach both signs.
        Vector const p(i * 0.37, i * 0.11 - 30, 5 - i * 0.23);
        Float const v = SNoise(p);
        EXPECT_EQ(v, SNoise(p));
        EXPECT_GE(v, -1.0);
        EXPECT_LE(v, 1.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // Continuous: a tiny step changes the value a little.
        EXPECT_NEAR(SNoise(p + Vector(1e-7, 0, 0)), v, 1e-5);
    }
    EXPECT_LT(lo, -0.3) << "takes both signs";
    EXPECT_GT(hi, 0.3);
}

TEST(HostHair, GuidesHoldCountsPointsAndRoots) {
    host::Session session;
    // A negative guide count, zero segments and a size past the host's memory each answer null.
    EXPECT_EQ(HairGuides::Alloc(-1, 3), nullptr);
    EXPECT_EQ(HairGuides::Alloc(4, 0), nullptr);
    EXPECT_EQ(HairGuides::Alloc(1 << 24, 4), nullptr) << "past the host's memory";
    // Only the next allocation fails; the identical request right after succeeds.
    session.failNextAllocation();
    EXPECT_EQ(HairGuides::Alloc(4, 3), nullptr);
    HairGuides* g = HairGuides::Alloc(4, 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCount(), 4);
    EXPECT_EQ(g->GetSegmentCount(), 3);
    // There are 4 guides of 3 segments. Writing index 15 and reading it back from the clone needs
    // at least 16 points, one more per guide than segments.
    g->GetPoints()[15] = Vector(1, 2, 3);
    HairRootData root;
    root.m_Type = HAIR_ROOT_TYPE_POLY;
    root.m_ID = 2;
    g->SetRoot(3, root, false);
    // Index 4 is past the last of four guides, so this SetRoot is ignored.
    g->SetRoot(4, root, false);
    EXPECT_EQ(g->GetRoot(3).m_ID, 2);
    EXPECT_EQ(g->GetRoot(4).m_Type, HAIR_ROOT_TYPE_NONE) << "out of range";

    HairObject* hair = HairObject::Alloc();
    // true hands the object a clone, while false hands it the pointer itself.
    hair->SetGuides(g, true);
    ASSERT_NE(hair->GetGuides(), g) << "a clone";
    EXPECT_EQ(hair->GetGuides()->GetPoints()[15], Vector(1, 2, 3));
    hair->SetGuides(g, false);
    EXPECT_EQ(hair->GetGuides(), g);
    BaseObject* op = hair;
    BaseObject::Free(op);
}

TEST(HostHair, RootsLieOnTheLinkedPolygon) {
    host::Session session;
    PolygonObject* poly = PolygonObject::Alloc(5, 2);
    Vector* p = poly->GetPointW();
    p[0] = {0, 0, 0};
    p[1] = {2, 0, 0};
    p[2] = {2, 0, 4};
    p[3] = {0, 0, 4};
    p[4] = {9, 9, 9};
    poly->GetPolygonW()[0] = {0, 1, 2, 3};
    poly->GetPolygonW()[1] = {0, 1, 3};
    // The offset is (1, 2, 3) and the axes are unit, so global root positions are the local ones
    // moved by that offset.
    poly->SetMl(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    HairGuides* g = HairGuides::Alloc(1, 1);
    HairRootData root;
    root.m_Type = HAIR_ROOT_TYPE_POLY;
    root.m_S = 0.25;
    root.m_T = 0.5;
    g->SetRoot(0, root, false);
    Vector pos, n;
    EXPECT_FALSE(g->GetRootData(0, &pos, &n, nullptr, true)) << "not linked";
    g->LinkTo(nullptr, poly);
    struct Row {
        Int32 polygon;
        bool local;
        Vector pos;
        Vector normal;
        char const* why;
    };
    // Quad: a + s(b - a) + t(d - a) = 0.25·(2,0,0) + 0.5·(0,0,4) = (0.5, 0, 2), and the diagonals
    // (2,0,4) × (-2,0,4) = (0,-16,0) give the normal (0,-1,0). Triangle 0,1,3: the edges (2,0,0)
    // and (0,0,4) give the same point, with (0,-8,0) as its normal.
    std::vector<Row> const rows = {
        {0, true, {0.5, 0, 2}, {0, -1, 0}, "quadrangle: bilinear, diagonals' normal"},
        {0, false, {1.5, 2, 5}, {0, -1, 0}, "global: moved by the object's matrix"},
        {1, true, {0.5, 0, 2}, {0, -1, 0}, "triangle: along its edges from a"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        root.m_ID = row.polygon;
        g->SetRoot(0, root, false);
        ASSERT_TRUE(g->GetRootData(0, &pos, &n, nullptr, row.local));
        expectNear(pos, row.pos);
        expectNear(n, row.normal);
    }
    // Only polygons 0 and 1 exist.
    root.m_ID = 2;
    g->SetRoot(0, root, false);
    EXPECT_FALSE(g->GetRootData(0, &pos, &n, nullptr, true)) << "no such polygon";
    // Point 7 is past the object's five points.
    poly->GetPolygonW()[0] = {0, 1, 7, 3};
    root.m_ID = 0;
    g->SetRoot(0, root, false);
    EXPECT_FALSE(g->GetRootData(0, &pos, &n, nullptr, true)) << "a point index out of range";
    HairGuides::Free(g);
    BaseObject* op = poly;
    BaseObject::Free(op);
}
