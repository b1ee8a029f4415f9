#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "GeomTestMessages.h"
#include "MeshVolume.h"
#include "SplineNode.h"
#include "StreamRuns.h"
#include "mt/Vector.h"
#include "vd/BaseNode.h"
#include "vd/Branch.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/Solid.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using vd::GEKeyWord;
using vd::GEToken;
using vd::MeshData;
using vd::OPolygonStream;

namespace {

constexpr GEKeyWord kw(int k) {
    return static_cast<GEKeyWord>(k);
}
constexpr GEToken tk(int t) {
    return static_cast<GEToken>(t);
}

// A control grid of nu x nv points, u fastest, with optional (s, t) pairs per point.
struct Grid {
    int nu, nv;
    std::vector<Point> points;
    std::vector<double> st;
};

// Rows of a wavy sheet: every point distinct, rows open.
Grid sheet(int nu, int nv) {
    Grid g{nu, nv, {}, {}};
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u)
            g.points.emplace_back(u, 0.1 * u * v, 2.0 * v);
    return g;
}

// Rows around a ring of nu - 1 distinct points, the last repeating the first: a closed band.
Grid band(int nu, int nv, double seamJitter = 0.0) {
    Grid g{nu, nv, {}, {}};
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u) {
            double a = 2.0 * std::numbers::pi * (u % (nu - 1)) / (nu - 1);
            double jitter = u == nu - 1 ? seamJitter : 0.0;
            g.points.emplace_back(std::cos(a) + jitter, std::sin(a), v);
        }
    return g;
}

void withTexture(Grid& g) {
    for (int v = 0; v < g.nv; ++v)
        for (int u = 0; u < g.nu; ++u) {
            g.st.push_back(0.25 * u + 0.01 * v);
            g.st.push_back(0.5 * v + 0.03);
        }
}

// The patch sentence as the solids write it: every header number an int, clamped knots.
void writePatch(vd::OGeomStream& out, Grid const& g, int uorder = 2, int vorder = 2) {
    out << kw(16) << g.nu << uorder << '[';
    for (int k = 0; k < g.nu + uorder; ++k)
        out << k;
    out << ']' << 0 << g.nu << g.nv << vorder << '[';
    for (int k = 0; k < g.nv + vorder; ++k)
        out << k;
    out << ']' << 0.0 << double(g.nv);
    out << tk(1) << '[';
    for (Point const& p : g.points)
        out << p << mt::Normal(0, 0, 1);
    out << ']';
    if (!g.st.empty()) {
        out << tk(2) << '[';
        for (double s : g.st)
            out << s;
        out << ']';
    }
}

void expectPointNear(Point const& a, Point const& b, char const* what, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Checks every quad of a patch written from polygon firstPoly on against the control grid it
// came from: quad (i, j) spans grid points (i, j+1), (i+1, j+1), (i+1, j), (i, j); positions are
// compared, so a closed band's wrapped corner must land on the seam's first point (within the
// seam tolerance). The patch's polygons must be the last ones of the mesh.
void expectQuadsFollowGrid(MeshData const& mesh, unsigned firstPoint, unsigned firstPoly, Grid const& g,
                           int quadsU, int quadsV, Matrix const& T = Matrix(), int material = -1) {
    ASSERT_EQ(mesh.polygons.size(), firstPoly + static_cast<std::size_t>(quadsU * quadsV));
    for (int j = 0; j < quadsV; ++j)
        for (int i = 0; i < quadsU; ++i) {
            vd::Polygon const& q = mesh.polygons[firstPoly + j * quadsU + i];
            int corner[4] = {(j + 1) * g.nu + i, (j + 1) * g.nu + i + 1, j * g.nu + i + 1, j * g.nu + i};
            unsigned idx[4] = {q.a, q.b, q.c, q.d};
            for (int k = 0; k < 4; ++k) {
                ASSERT_GE(idx[k], firstPoint);
                ASSERT_LT(idx[k], mesh.points.size());
                expectPointNear(mesh.points[idx[k]], T * g.points[corner[k]], "corner position", 2e-6);
            }
            EXPECT_EQ(q.material, material);
            vd::TexturePolygon const& tex = mesh.texturePolygons[firstPoly + j * quadsU + i];
            for (int k = 0; k < 4; ++k) {
                Point want;
                if (!g.st.empty()) {
                    want = Point(g.st[2 * corner[k]], g.st[2 * corner[k] + 1], 0);
                } else {
                    int cu = corner[k] % g.nu, cv = corner[k] / g.nu;
                    want = Point(double(cu) / quadsU, double(cv) / quadsV, 0);
                }
                expectPointNear(tex.p[k], want, "texture corner");
            }
        }
}

// The mesh of one patch written alone.
MeshData meshOfPatch(Grid const& g, bool closeSeams = true, int uorder = 2, int vorder = 2) {
    MeshData mesh;
    OPolygonStream s(mesh, closeSeams);
    writePatch(s, g, uorder, vorder);
    s.flush();
    return mesh;
}

// Writes a malformed sentence, then a good 3 x 2 sheet, and checks that only the sheet reached
// the mesh: the dropped sentence left nothing behind.
MeshData onlyGoodPatchAfter(std::function<void(vd::OGeomStream&)> const& bad) {
    Grid good = sheet(3, 2);
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        bad(s);
        writePatch(s, good);
    }
    EXPECT_EQ(mesh.points.size(), 6u);
    expectQuadsFollowGrid(mesh, 0, 0, good, 2, 1);
    EXPECT_TRUE(mesh.selections.empty());
    return mesh;
}

// Patches

struct PatchCase {
    char const* why;
    Grid grid;
    bool closeSeams;
    int uorder, vorder;
    bool expectClosed;
    int quadsU, quadsV;
};

Grid textured(Grid g) {
    withTexture(g);
    return g;
}

// The same grid scaled about the origin: whether a seam closes must not depend on the scale.
Grid scaled(Grid g, double k) {
    for (Point& p : g.points)
        p = Point(p.x * k, p.y * k, p.z * k);
    return g;
}

void PrintTo(PatchCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<PatchCase> const kPatchCases = {
    {"3 x 2 sheet: two cells", sheet(3, 2), true, 2, 2, false, 2, 1},
    {"5 x 3 sheet, rows open", sheet(5, 3), true, 2, 2, false, 4, 2},
    {"5 x 3 band closes its seam", band(5, 3), true, 2, 2, true, 4, 2},
    {"the band keeps all columns without seam closing", band(5, 3), false, 2, 2, false, 4, 2},
    {"a seam off by more than a millionth of the ring's size stays open", band(5, 3, 1e-5), true, 2, 2, false, 4,
     2},
    {"a seam off by less than a millionth of the ring's size closes", band(5, 3, 1e-7), true, 2, 2, true, 4, 2},
    {"a ring a billionth across still closes", scaled(band(5, 3), 1e-9), true, 2, 2, true, 4, 2},
    {"a ring a billion across still closes", scaled(band(5, 3), 1e9), true, 2, 2, true, 4, 2},
    {"a sheet a billionth across stays open, its row ends far closer than 1e-6", scaled(sheet(5, 3), 1e-9), true,
     2, 2, false, 4, 2},
    {"a tiny ring's seam off by a hundred-thousandth of its size stays open", scaled(band(5, 3, 1e-5), 1e-9), true,
     2, 2, false, 4, 2},
    {"a sheet 1e-200 across stays open, where its squared lengths underflow to 0",
     scaled(sheet(5, 3), 1e-200), true, 2, 2, false, 4, 2},
    {"a ring 1e-200 across still closes", scaled(band(5, 3), 1e-200), true, 2, 2, true, 4, 2},
    {"a ring 1e-200 across, its seam off by a hundred-thousandth of its size, stays open",
     scaled(band(5, 3, 1e-5), 1e-200), true, 2, 2, false, 4, 2},
    {"order 4 in both directions meshes the first cell", sheet(4, 4), true, 4, 4, false, 1, 1},
    {"mixed orders", sheet(5, 4), true, 3, 2, false, 3, 3},
    {"given texture pairs on a sheet", textured(sheet(4, 3)), true, 2, 2, false, 3, 2},
    {"given texture pairs on a band keep the seam column's pairs", textured(band(6, 3)), true, 2, 2, true, 5,
     2},
    {"order nu + 1 leaves no cells but writes the points", sheet(3, 3), true, 4, 2, false, 0, 2},
};

class PatchCases : public testing::TestWithParam<PatchCase> {};

TEST_P(PatchCases, EveryQuadFollowsItsControlGrid) {
    PatchCase const& c = GetParam();
    vdtest::MessageRecorder rec;
    MeshData mesh = meshOfPatch(c.grid, c.closeSeams, c.uorder, c.vorder);
    std::size_t rowLength = c.expectClosed ? c.grid.nu - 1 : c.grid.nu;
    EXPECT_EQ(mesh.points.size(), rowLength * c.grid.nv);
    EXPECT_EQ(mesh.texturePolygons.size(), mesh.polygons.size());
    expectQuadsFollowGrid(mesh, 0, 0, c.grid, c.quadsU, c.quadsV);
    EXPECT_TRUE(rec.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PatchCases, testing::ValuesIn(kPatchCases));

TEST(PolygonStream, SmallSheetGeneratesTextureCoordinates) {
    MeshData mesh = meshOfPatch(sheet(3, 2));
    ASSERT_EQ(mesh.points.size(), 6u);
    ASSERT_EQ(mesh.polygons.size(), 2u);
    vd::Polygon q = mesh.polygons[0];
    EXPECT_EQ(q.a, 3u);
    EXPECT_EQ(q.b, 4u);
    EXPECT_EQ(q.c, 1u);
    EXPECT_EQ(q.d, 0u);
    vd::TexturePolygon t = mesh.texturePolygons[0];
    expectPointNear(t.p[0], Point(0, 1, 0), "a");
    expectPointNear(t.p[1], Point(0.5, 1, 0), "b");
    expectPointNear(t.p[2], Point(0.5, 0, 0), "c");
    expectPointNear(t.p[3], Point(0, 0, 0), "d");
}

TEST(PolygonStream, ClosedBandJoinsItsLastColumnToTheFirst) {
    MeshData mesh = meshOfPatch(band(5, 3));
    ASSERT_EQ(mesh.points.size(), 12u);
    ASSERT_EQ(mesh.polygons.size(), 8u);
    for (unsigned j = 0; j < 2; ++j) {
        vd::Polygon last = mesh.polygons[j * 4 + 3];
        EXPECT_EQ(last.a, (j + 1) * 4 + 3);
        EXPECT_EQ(last.b, (j + 1) * 4);
        EXPECT_EQ(last.c, j * 4);
        EXPECT_EQ(last.d, j * 4 + 3);
    }
}

TEST(PolygonStream, PatchesFollowEachOtherInTheMesh) {
    // Doubling the input doubles the counts, and the second copy lies beyond the first.
    Grid g = sheet(4, 3);
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        writePatch(s, g);
        writePatch(s, g);
    }
    ASSERT_EQ(mesh.points.size(), 24u);
    expectQuadsFollowGrid(mesh, 12, 6, g, 3, 2);
}

TEST(PolygonStream, TransformAndMaterialInForceAtTheNextKeywordApply) {
    // The keyword 6 that follows the patch completes it with the transform before the new matrix.
    Matrix shift(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -1, 2, 1);
    Matrix grow(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1);
    Grid g = sheet(3, 3);
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        s << kw(2) << kw(6) << shift << kw(7) << 3;
        writePatch(s, g);
        s << kw(6) << grow;
        writePatch(s, g);
        s << kw(3);
        writePatch(s, g);
    }
    ASSERT_EQ(mesh.polygons.size(), 12u);
    // Checked one patch at a time on a copy that ends with that patch's quads.
    auto upTo = [&](std::size_t nPolys) {
        MeshData part = mesh;
        part.polygons.resize(nPolys);
        part.texturePolygons.resize(nPolys);
        return part;
    };
    expectQuadsFollowGrid(upTo(4), 0, 0, g, 2, 2, shift, 3);
    expectQuadsFollowGrid(upTo(8), 9, 4, g, 2, 2, shift * grow, 3);
    // After the group closes, the third patch is untransformed and without material.
    expectQuadsFollowGrid(mesh, 18, 8, g, 2, 2);
}

TEST(PolygonStream, HpointsDropTheirWeight) {
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        s << kw(16) << 2 << 2 << '[' << ']' << 0 << 1 << 2 << 2 << '[' << ']' << 0 << 1 << tk(1) << '[';
        s << mt::Hpoint(0, 0, 0, 2) << mt::Hpoint(1, 0, 0, 2) << mt::Hpoint(0, 1, 0, 2)
          << mt::Hpoint(1, 1, 0, 2);
        s << ']';
    }
    ASSERT_EQ(mesh.points.size(), 4u);
    expectPointNear(mesh.points[3], Point(1, 1, 0), "weight dropped");
}

struct BadPatchCase {
    char const* why;
    int nu, nv, uorder, vorder;
    int pointsGiven;
};

void PrintTo(BadPatchCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<BadPatchCase> const kBadPatches = {
    {"5 points declared as 2 x 3", 2, 3, 2, 2, 5},
    {"7 points declared as 2 x 3", 2, 3, 2, 2, 7},
    {"order 1 would take a column past the grid", 3, 3, 1, 2, 9},
    {"order 0 in v would take rows past the grid", 3, 3, 2, 0, 9},
    {"orders above the counts would reserve cells that are never filled", 1, 1, 5, 5, 1},
    {"negative counts whose product is positive", -2, -3, 2, 2, 6},
};

class BadPatches : public testing::TestWithParam<BadPatchCase> {};

TEST_P(BadPatches, AreReportedAndDroppedAndTheNextPatchIsWritten) {
    BadPatchCase const& c = GetParam();
    vdtest::MessageRecorder rec;
    onlyGoodPatchAfter([&](vd::OGeomStream& s) {
        s << kw(16) << c.nu << c.uorder << '[' << ']' << 0 << 1 << c.nv << c.vorder << '[' << ']' << 0 << 1;
        s << tk(1) << '[';
        for (int k = 0; k < c.pointsGiven; ++k)
            s << Point(k, 0, 0);
        s << ']' << tk(2) << '[' << 0.5 << 0.5 << ']';
    });
    EXPECT_EQ(rec.errors,
              (std::vector<std::string>{"Wrong Number of Parameters supplied! Patch Data may be invalid."}));
}

INSTANTIATE_TEST_SUITE_P(Table, BadPatches, testing::ValuesIn(kBadPatches));

// Single polygons

// The square's triangles, checked by their corners' positions: together they cover the square.
TEST(PolygonStream, NamedSinglePolygonBecomesTrianglesAndASelection) {
    MeshData mesh;
    std::vector<Point> quad = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    {
        OPolygonStream s(mesh, true);
        writePatch(s, sheet(2, 2)); // one quad first, so the polygon's indices are offset
        s << kw(8) << tk(4) << '[' << std::string("C1") << ']' << kw(7) << 2;
        s << kw(9) << 1 << '[' << 4 << ']' << tk(1) << '[';
        for (Point const& p : quad)
            s << p;
        s << ']' << tk(2) << '[';
        for (Point const& p : quad)
            s << p.x / 2 << p.y;
        s << ']';
    }
    ASSERT_EQ(mesh.points.size(), 8u);
    ASSERT_EQ(mesh.polygons.size(), 3u);
    double areaSum = 0;
    for (unsigned k = 1; k < 3; ++k) {
        vd::Polygon t = mesh.polygons[k];
        EXPECT_EQ(t.c, t.d) << "a triangle repeats its last index";
        EXPECT_EQ(t.material, 2);
        for (unsigned i : {t.a, t.b, t.c}) {
            ASSERT_GE(i, 4u);
            ASSERT_LT(i, 8u);
        }
        Point a = mesh.points[t.a], b = mesh.points[t.b], c = mesh.points[t.c];
        double ar = 0.5 * ((b - a) % (c - a)).z;
        EXPECT_GT(ar, 0) << "turns as the input";
        areaSum += ar;
        // Each corner's texture pair belongs to the vertex it came from.
        vd::TexturePolygon tex = mesh.texturePolygons[k];
        unsigned idx[4] = {t.a, t.b, t.c, t.d};
        for (int n = 0; n < 4; ++n)
            expectPointNear(tex.p[n], Point(mesh.points[idx[n]].x / 2, mesh.points[idx[n]].y, 0), "texture");
    }
    EXPECT_NEAR(areaSum, 2.0, 1e-12);
    ASSERT_EQ(mesh.selections.count("C1"), 1u);
    EXPECT_EQ(mesh.selections["C1"], (std::set<int>{1, 2}));
}

TEST(PolygonStream, UnnamedPolygonMakesNoSelectionAndNoGivenTexture) {
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        s << kw(9) << 1 << '[' << 3 << ']' << tk(1) << '[' << Point(0, 0, 0) << Point(1, 0, 0)
          << Point(0, 0, 1) << ']';
    }
    ASSERT_EQ(mesh.polygons.size(), 1u);
    EXPECT_TRUE(mesh.selections.empty());
    for (Point const& p : mesh.texturePolygons[0].p)
        expectPointNear(p, Point(), "no coordinates given");
}

struct BadPolygonCase {
    char const* why;
    int count;
    std::vector<int> indexList;
    int points;
    bool triangulationError;
};

void PrintTo(BadPolygonCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<BadPolygonCase> const kBadPolygons = {
    {"two vertices cannot be triangulated", 1, {2}, 2, true},
    {"one vertex cannot be triangulated", 1, {1}, 1, true},
    {"vertex count differs from the points", 1, {4}, 3, false},
    {"no vertices", 1, {0}, 0, false},
    {"no index entry at all", 1, {}, 3, false},
    {"a count of 2 would reserve room it never fills", 2, {3}, 3, false},
    {"two index entries would reserve room never filled", 1, {3, 3}, 3, false},
    {"a count of 0", 0, {3}, 3, false},
};

class BadPolygons : public testing::TestWithParam<BadPolygonCase> {};

TEST_P(BadPolygons, WriteNothingAndLeaveTheStreamUsable) {
    BadPolygonCase const& c = GetParam();
    vdtest::MessageRecorder rec;
    onlyGoodPatchAfter([&](vd::OGeomStream& s) {
        s << kw(8) << tk(4) << std::string("Cap") << ']';
        s << kw(9) << c.count << '[';
        for (int i : c.indexList)
            s << i;
        s << ']' << tk(1) << '[';
        for (int k = 0; k < c.points; ++k)
            s << Point(k, k * k, 0);
        s << ']';
    });
    if (c.triangulationError) {
        ASSERT_EQ(rec.debugs.size(), 1u + c.points);
        EXPECT_EQ(rec.debugs[0], "Triangulation Error");
        EXPECT_EQ(rec.debugs[1], "(0, 0, 0)");
    } else {
        EXPECT_TRUE(rec.debugs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadPolygons, testing::ValuesIn(kBadPolygons));

// Polygon lists

// A quad and a triangle over five points, as the scene graph re-emits a mesh.
void writeList(vd::OGeomStream& out, std::vector<int> const& indices, int texValues) {
    out << kw(10) << int(indices.size() / 4) << '[';
    for (int i : indices)
        out << i;
    out << ']' << '[' << tk(1) << Point(0, 0, 0) << Point(1, 0, 0) << Point(1, 1, 0) << Point(0, 1, 0)
        << Point(2, 0, 0) << ']';
    out << '[' << tk(2);
    for (int k = 0; k < texValues; ++k)
        out << 0.1 * (k + 1);
    out << ']';
}

TEST(PolygonStream, PolygonListCopiesPolygonsAndCornerPairs) {
    vdtest::MessageRecorder rec;
    MeshData mesh;
    Matrix up(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 1);
    {
        OPolygonStream s(mesh, true);
        writePatch(s, sheet(2, 2));
        s << kw(6) << up << kw(7) << 4;
        writeList(s, {0, 1, 2, 3, 1, 4, 2, 2}, 16);
    }
    ASSERT_EQ(mesh.points.size(), 9u);
    ASSERT_EQ(mesh.polygons.size(), 3u);
    expectPointNear(mesh.points[8], Point(2, 0, 7), "transformed");
    vd::Polygon tri = mesh.polygons[2];
    EXPECT_EQ(tri.a, 5u);
    EXPECT_EQ(tri.b, 8u);
    EXPECT_EQ(tri.c, 6u);
    EXPECT_EQ(tri.d, 6u);
    EXPECT_EQ(tri.material, 4);
    // Corner pairs in index-list order: polygon 1's corner 3 is values 15 and 16.
    expectPointNear(mesh.texturePolygons[2].p[3], Point(1.5, 1.6, 0), "last corner");
    expectPointNear(mesh.texturePolygons[1].p[0], Point(0.1, 0.2, 0), "first corner");
    EXPECT_EQ(rec.debugs, (std::vector<std::string>{"PolygonStream: Polygons 2 Points 5"}));
    EXPECT_TRUE(mesh.selections.empty());
}

TEST(PolygonStream, ShortTextureBlockGivesZerosBeyondItsEnd) {
    // Eleven values: polygon 0 has its eight, polygon 1 only three, so it gets none of them.
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        writeList(s, {0, 1, 2, 3, 1, 4, 2, 2}, 11);
    }
    ASSERT_EQ(mesh.polygons.size(), 2u);
    expectPointNear(mesh.texturePolygons[0].p[3], Point(0.7, 0.8, 0), "complete group");
    for (Point const& p : mesh.texturePolygons[1].p)
        expectPointNear(p, Point(), "not given");
}

TEST(PolygonStream, ListWithoutTextureBlockGetsZeros) {
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        writeList(s, {0, 1, 2, 3}, 0);
    }
    ASSERT_EQ(mesh.polygons.size(), 1u);
    for (Point const& p : mesh.texturePolygons[0].p)
        expectPointNear(p, Point(), "not given");
}

TEST(PolygonStream, ListIndexOutsideItsPointsDropsTheList) {
    for (int bad : {5, -1}) {
        SCOPED_TRACE(bad);
        onlyGoodPatchAfter([&](vd::OGeomStream& s) { writeList(s, {0, 1, 2, 3, 1, bad, 2, 2}, 16); });
    }
}

// Flushing

TEST(PolygonStream, ExplicitFlushWritesOnceAndTheDestructorAddsNothing) {
    vdtest::MessageRecorder rec;
    MeshData mesh;
    {
        OPolygonStream s(mesh, true);
        writeList(s, {0, 1, 2, 3}, 8);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(mesh.polygons.size(), 1u);
        EXPECT_TRUE(s.flush());
    }
    EXPECT_EQ(mesh.polygons.size(), 1u);
    EXPECT_EQ(rec.debugs.size(), 1u);
}

TEST(PolygonStream, NamedKeywordFlushesAsTheOperatorDoes) {
    MeshData mesh;
    OPolygonStream s(mesh, true);
    writePatch(s, sheet(3, 3));
    EXPECT_TRUE(mesh.points.empty());
    s.AddKeyWord(vd::KwNodeEnd);
    EXPECT_EQ(mesh.points.size(), 9u);
}

// Mirrored output

// A non-convex hexagon (an L) with a texture pair per vertex, named so that its triangles also
// form a selection.
void writeNamedL(vd::OGeomStream& out) {
    std::vector<Point> const l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    out << kw(8) << tk(4) << '[' << std::string("L") << ']';
    out << kw(9) << 1 << '[' << int(l.size()) << ']' << tk(1) << '[';
    for (Point const& p : l)
        out << p;
    out << ']' << tk(2) << '[';
    for (Point const& p : l)
        out << 0.5 * p.x << 0.25 * p.y + 0.1;
    out << ']';
}

struct MirrorCase {
    char const* why;
    std::function<void(vd::OGeomStream&)> write;
};

void PrintTo(MirrorCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<MirrorCase> const kMirrorCases = {
    {"sheet with generated coordinates", [](vd::OGeomStream& s) { writePatch(s, sheet(4, 3)); }},
    {"sheet with given pairs", [](vd::OGeomStream& s) { writePatch(s, textured(sheet(4, 3))); }},
    {"closed band: the wrapped column keeps the seam column's pairs",
     [](vd::OGeomStream& s) { writePatch(s, textured(band(6, 3))); }},
    {"named single polygon, triangulated", writeNamedL},
    {"polygon list of a quad and a triangle",
     [](vd::OGeomStream& s) { writeList(s, {0, 1, 2, 3, 1, 4, 2, 2}, 16); }},
};

// The mesh that `write` gives under the transform M, in a group whose attributes are reversed
// when `reversed` is set.
MeshData meshUnder(Matrix const& M, std::function<void(vd::OGeomStream&)> const& write,
                   bool reversed = false) {
    MeshData mesh;
    OPolygonStream s(mesh, true);
    s << kw(2) << kw(6) << M << kw(7) << 5;
    if (reversed)
        s << vd::KwReverseOrientation;
    write(s);
    s << kw(3);
    return mesh;
}

// Every polygon of `got` has the corners of the same polygon of `plain`, in reverse order when
// `turned` ((d, c, b, a); a triangle (c, b, a, a)), each corner carrying the texture pair it had.
void expectCornersOf(MeshData const& plain, MeshData const& got, bool turned) {
    ASSERT_EQ(got.polygons.size(), plain.polygons.size());
    ASSERT_EQ(got.texturePolygons.size(), plain.texturePolygons.size());
    for (std::size_t k = 0; k < got.polygons.size(); ++k) {
        vd::Polygon const q = got.polygons[k], o = plain.polygons[k];
        EXPECT_EQ(q.material, o.material);
        unsigned const qc[4] = {q.a, q.b, q.c, q.d}, oc[4] = {o.a, o.b, o.c, o.d};
        unsigned const want[4] = {o.c == o.d ? o.c : o.d, o.c == o.d ? o.b : o.c, o.c == o.d ? o.a : o.b,
                                  o.a};
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(qc[n], turned ? want[n] : oc[n]) << "polygon " << k << " corner " << n;
        // A reversed corner carries the pair of the first plain corner at the same point.
        for (int n = 0; n < 4; ++n) {
            int from = turned ? 0 : n;
            while (from < 4 && oc[from] != qc[n])
                ++from;
            ASSERT_LT(from, 4) << "polygon " << k << " corner " << n << " came from no corner";
            expectPointNear(got.texturePolygons[k].p[n], plain.texturePolygons[k].p[from], "corner pair", 0);
        }
    }
}

// Twice the vector area of a polygon (a triangle's repeated corner adds nothing): its normal, by
// the order of its corners.
mt::Vector areaNormal(MeshData const& mesh, vd::Polygon const& q) {
    unsigned const c[4] = {q.a, q.b, q.c, q.d};
    mt::Vector n;
    for (int k = 0; k < 4; ++k)
        n = n + mt::Vector(mesh.points[c[k]]) % mt::Vector(mesh.points[c[(k + 1) % 4]]);
    return n;
}

class MirrorCases : public testing::TestWithParam<MirrorCase> {};

// The same sentence under T and under T followed by a diagonal scale D: every point is the scaled
// point, and every polygon keeps its outward side, so its area normal is the plain normal carried
// over by the scale's cofactor with the sign of |det D| (for D = (1, -1, 1): the mirrored normal).
// A polygon that mirrors has its corners reversed, each keeping the texture pair it had.
TEST_P(MirrorCases, MirroredPolygonsKeepTheirOutwardSideAndTheirCornersPairs) {
    MirrorCase const& c = GetParam();
    Matrix const T = mt::rotate(0.7, mt::Vector(1, 2, 3).normalized()) *
                     mt::scale<double>(mt::Vector(1.5, 0.8, 1.2)) * mt::translate<double>(mt::Vector(3, -2, 1));
    struct Scale {
        mt::Vector d;
        bool mirrors;
    } const scales[] = {
        {{1, -1, 1}, true},   // a mirror across the x-z plane
        {{-2, 0.5, 3}, true}, // one negative component, unequal lengths
        {{-1, -1, 1}, false}, // two negative components: a half turn, not a mirror
        {{-1, -1, -1}, true}, // the point reflection
        {{1, 1, 1}, false},   // nothing at all
    };
    MeshData const plain = meshUnder(T, c.write);
    ASSERT_FALSE(plain.polygons.empty());
    for (Scale const& sc : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << sc.d);
        MeshData const got = meshUnder(T * mt::scale<double>(sc.d), c.write);
        ASSERT_EQ(got.points.size(), plain.points.size());
        for (std::size_t i = 0; i < got.points.size(); ++i) {
            Point const p = plain.points[i];
            expectPointNear(got.points[i], Point(p.x * sc.d.x, p.y * sc.d.y, p.z * sc.d.z), "scaled point", 1e-12);
        }
        EXPECT_EQ(got.selections, plain.selections);
        expectCornersOf(plain, got, sc.mirrors);
        double const absDet = std::fabs(sc.d.x * sc.d.y * sc.d.z);
        for (std::size_t k = 0; k < got.polygons.size() && k < plain.polygons.size(); ++k) {
            vd::Polygon const q = got.polygons[k], o = plain.polygons[k];
            EXPECT_EQ(q.material, 5);
            mt::Vector const np = areaNormal(plain, o), ng = areaNormal(got, q);
            Point const wantNormal(absDet * np.x / sc.d.x, absDet * np.y / sc.d.y, absDet * np.z / sc.d.z);
            expectPointNear(ng, wantNormal, "facing", 1e-9 * (1.0 + np.length()));
        }
    }
}

// Reversed attributes turn the corners as a mirror does, but leave every point where it was; under a
// mirror they turn them back, so the mirror image keeps the plain corner order.
TEST_P(MirrorCases, ReversedAttributesTurnTheCornersAndAMirrorTurnsThemBack) {
    MirrorCase const& c = GetParam();
    Matrix const T =
        mt::rotate(-0.3, mt::Vector(2, -1, 1).normalized()) * mt::translate<double>(mt::Vector(1, 2, -3));
    Matrix const mirror = T * mt::scale<double>(mt::Vector(1, 1, -1));
    struct Row {
        Matrix const* transform;
        bool reversed, turned;
        char const* why;
    } const rows[] = {
        {&T, true, true, "reversed: the other side"},
        {&mirror, true, false, "reversed under a mirror: turned twice"},
        {&mirror, false, true, "a mirror alone turns them"},
    };
    MeshData const plain = meshUnder(T, c.write);
    ASSERT_FALSE(plain.polygons.empty());
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        MeshData const got = meshUnder(*row.transform, c.write, row.reversed);
        MeshData const unturned = meshUnder(*row.transform, c.write);
        ASSERT_EQ(got.points.size(), unturned.points.size());
        for (std::size_t i = 0; i < got.points.size(); ++i)
            expectPointNear(got.points[i], unturned.points[i], "the same point", 0);
        EXPECT_EQ(got.selections, plain.selections);
        expectCornersOf(plain, got, row.turned);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MirrorCases, testing::ValuesIn(kMirrorCases));

TEST(PolygonStream, AGroupsTurnEndsWithTheGroup) {
    // The mirror or the reversed attributes in force when a primitive is completed decide: the
    // group's end completes the patch inside it before it pops them, and after the group the same
    // sentence is written with its own corner order again.
    struct Row {
        std::function<void(OPolygonStream&)> turn;
        char const* why;
    } const rows[] = {
        {[](OPolygonStream& s) { s << kw(6) << mt::scale<double>(mt::Vector(1, -1, 1)); }, "a mirror"},
        {[](OPolygonStream& s) { s << vd::KwReverseOrientation; }, "reversed attributes"},
    };
    Grid const g = sheet(3, 2);
    for (Row const& row : rows) {
        MeshData mesh;
        {
            OPolygonStream s(mesh, true);
            s << kw(2);
            row.turn(s);
            writePatch(s, g);
            s << kw(3);
            writePatch(s, g);
        }
        ASSERT_EQ(mesh.polygons.size(), 4u) << row.why;
        vd::Polygon const turned = mesh.polygons[0], plain = mesh.polygons[2];
        EXPECT_EQ(turned.a, 0u) << row.why;
        EXPECT_EQ(turned.b, 1u) << row.why;
        EXPECT_EQ(turned.c, 4u) << row.why;
        EXPECT_EQ(turned.d, 3u) << row.why;
        EXPECT_EQ(plain.a, 9u) << row.why;
        EXPECT_EQ(plain.b, 10u) << row.why;
        EXPECT_EQ(plain.c, 7u) << row.why;
        EXPECT_EQ(plain.d, 6u) << row.why;
    }
}

// Closed surfaces written by the components themselves.

using vdtest::SplineNode;

/// A component with its parameters, evaluated under a transform.
struct ClosedSurface {
    std::unique_ptr<vd::Simple> component;
    vd::ParameterSetData params;
    vd::SplineData path, section;
    SplineNode pathNode{&path}, sectionNode{&section};
    int mask = 0;

    MeshData under(Matrix const& M) {
        MeshData mesh;
        std::vector<vd::LinkSegment> links;
        OPolygonStream s(mesh, true);
        s << kw(2) << kw(6) << M;
        component->evaluate(params, s, mask, links, 1.0);
        s << kw(3);
        return mesh;
    }
};

// A 2 x 3 x 4 box of two quads along each edge.
std::unique_ptr<ClosedSurface> box() {
    auto c = std::make_unique<ClosedSurface>();
    c->component = std::make_unique<vd::Box>();
    c->component->init(c->params, 1.0);
    c->params.setInt(10003, 2);
    c->params.setVector(10600, mt::Vector(2, 3, 4));
    c->mask = vd::LinkOther;
    return c;
}

// A straight tube of length 2 along z around a regular 12-gon of radius 0.5, capped at both ends.
std::unique_ptr<ClosedSurface> cappedBranch() {
    auto c = std::make_unique<ClosedSurface>();
    c->component = std::make_unique<vd::Branch>();
    c->component->init(c->params, 1.0);
    c->path.init(5, 1);
    for (unsigned i = 0; i < 5; ++i)
        c->path.setLinearPoint(i, i / 4.0, Point(0, 0, i / 2.0));
    c->path.setSegment(0, 5, false);
    c->section.circle(0.5, 12);
    c->params.path = &c->pathNode;
    c->params.setPrimitive(&c->sectionNode);
    c->params.setCurve(1104, vd::CurveParam(0, 2, 1, 1, "id"));
    c->params.setBool(1130, true);
    c->params.setBool(1131, true);
    c->mask = vd::LinkPrimitive;
    return c;
}

TEST(PolygonStream, MirroredClosedSurfacesEncloseTheSameVolume) {
    struct Case {
        char const* why;
        std::function<std::unique_ptr<ClosedSurface>()> make;
        double volume; ///< closed form, untransformed
    } const cases[] = {
        {"box of six patches", box, 24.0},
        {"capped branch: a band and two triangulated caps", cappedBranch,
         2.0 * 0.5 * 12 * 0.25 * std::sin(2 * std::numbers::pi / 12)},
    };
    Matrix const T = mt::rotate(-1.1, mt::Vector(3, -1, 2).normalized()) *
                     mt::scale<double>(mt::Vector(0.5, 2.0, 1.5)) * mt::translate<double>(mt::Vector(-4, 1, 6));
    double const detT = 0.5 * 2.0 * 1.5;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        auto surface = c.make();
        MeshData const plain = surface->under(T);
        MeshData const mirrored = surface->under(T * mt::scale<double>(mt::Vector(1, -1, 1)));
        double const vPlain = vdtest::signedVolume(plain), vMirrored = vdtest::signedVolume(mirrored);
        EXPECT_NEAR(std::fabs(vPlain), c.volume * detT, 1e-9);
        EXPECT_NEAR(vMirrored, vPlain, 1e-9) << "the mirror image faces the way the original does";
        ASSERT_EQ(mirrored.points.size(), plain.points.size());
        for (std::size_t i = 0; i < plain.points.size(); ++i) {
            Point const p = plain.points[i];
            expectPointNear(mirrored.points[i], Point(p.x, -p.y, p.z), "mirror image", 1e-12);
        }
    }
}

// Blocks and values

// Everything a writer sends, kept so that it can be sent again in other ways.
using Value = std::variant<int, double, char, GEKeyWord, GEToken, std::string, Matrix, Point, mt::Hpoint, mt::Normal>;

class Tape : public vd::OGeomStream {
public:
    std::vector<Value> values;
    unsigned int declareString(std::string const&) override { return 0; }
    OGeomStream& operator<<(mt::Normal const& v) override { return keep(v); }
    OGeomStream& operator<<(mt::Hpoint const& v) override { return keep(v); }
    OGeomStream& operator<<(Point const& v) override { return keep(v); }
    OGeomStream& operator<<(Matrix const& v) override { return keep(v); }
    OGeomStream& operator<<(std::string const& v) override { return keep(v); }
    OGeomStream& operator<<(int v) override { return keep(v); }
    OGeomStream& operator<<(double v) override { return keep(v); }
    OGeomStream& operator<<(GEKeyWord v) override { return keep(v); }
    OGeomStream& operator<<(GEToken v) override { return keep(v); }
    OGeomStream& operator<<(char v) override { return keep(v); }

private:
    template <typename T> OGeomStream& keep(T const& v) {
        values.emplace_back(v);
        return *this;
    }
};

// Sends values[from, to) with each run of ints, doubles or points in one call.
void sendRuns(vd::OGeomStream& out, std::vector<Value> const& values, std::size_t from, std::size_t to) {
    vdtest::sendRuns(out, values, from, to,
                     [](vd::OGeomStream& o, Value const& v) { std::visit([&](auto const& x) { o << x; }, v); });
}

/// A mesh that knows only `enlarge` and the single setters, as a host's mesh may.
class SingleOpsMesh : public vd::OMesh {
public:
    MeshData data;
    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& fp, unsigned int& fq) override {
        return data.enlarge(addPoints, addPolys, fp, fq);
    }
    bool finish() override { return true; }
    bool setPoint(unsigned int i, Point const& p) override { return data.setPoint(i, p); }
    bool setPolygon(unsigned int i, vd::Polygon const& p) override { return data.setPolygon(i, p); }
    bool setTexturePolygon(unsigned int i, vd::TexturePolygon const& t) override {
        return data.setTexturePolygon(i, t);
    }
    bool setSelection(std::string const& name, std::set<int> const& polys) override {
        return data.setSelection(name, polys);
    }
};

bool sameBits(Point const& a, Point const& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

void expectIdentical(MeshData const& got, MeshData const& want) {
    ASSERT_EQ(got.points.size(), want.points.size());
    ASSERT_EQ(got.polygons.size(), want.polygons.size());
    ASSERT_EQ(got.texturePolygons.size(), want.texturePolygons.size());
    for (std::size_t i = 0; i < got.points.size(); ++i)
        EXPECT_TRUE(sameBits(got.points[i], want.points[i])) << "point " << i;
    for (std::size_t i = 0; i < got.polygons.size(); ++i) {
        vd::Polygon const &p = got.polygons[i], &q = want.polygons[i];
        EXPECT_TRUE(p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.material == q.material)
            << "polygon " << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(sameBits(got.texturePolygons[i].p[k], want.texturePolygons[i].p[k])) << "texture " << i;
    }
    EXPECT_EQ(got.selections, want.selections);
}

// One evaluation's worth of sentences of every kind, with their edge cases.
std::vector<Value> everySentence() {
    Tape t;
    // Points without normals between them, so that they form runs.
    Grid sheetWithPairs = textured(sheet(5, 4));
    t << kw(16);
    vd::writeLinearAxis(t, sheetWithPairs.nu - 1);
    vd::writeLinearAxis(t, sheetWithPairs.nv - 1);
    t << tk(1) << '[';
    for (Point const& p : sheetWithPairs.points)
        t << p;
    t << ']' << tk(2) << '[';
    for (double v : sheetWithPairs.st)
        t << v;
    t << ']';
    // A mirrored closed band, ranges written as doubles, normals between the points.
    t << kw(2) << kw(6) << mt::scale<double>(mt::Vector(1, -1, 1)) << kw(7) << 4;
    writePatch(t, textured(band(6, 3)));
    writeNamedL(t);
    t << kw(3);
    writeList(t, {0, 1, 2, 3, 1, 4, 2, 2}, 16);
    // Too few points for the header, then patches of higher order and of weighted points.
    t << kw(16) << 2 << 2 << '[' << ']' << 0 << 1 << 3 << 2 << '[' << ']' << 0 << 1 << tk(1) << '[';
    for (int k = 0; k < 5; ++k)
        t << Point(k, 0, 0);
    t << ']';
    writePatch(t, sheet(5, 4), 3, 2);
    t << kw(16) << 2 << 2 << '[' << ']' << 0 << 1 << 2 << 2 << '[' << ']' << 0 << 1 << tk(1) << '[';
    t << mt::Hpoint(0, 0, 0, 2) << mt::Hpoint(1, 0, 0, 2) << mt::Hpoint(0, 1, 0, 2) << mt::Hpoint(1, 1, 0, 2) << ']';
    // A double where the header wants a count, and a texture block sent before the points.
    t << kw(16) << 1.5;
    t << kw(9) << 1 << '[' << 3 << ']' << tk(2) << '[' << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << 1.0 << ']' << tk(1)
      << '[' << Point(0, 0, 0) << Point(1, 0, 0) << Point(0, 1, 0) << ']';
    t << kw(1);
    return std::move(t.values);
}

TEST(PolygonStream, BlocksAndSingleValuesMakeTheSameMesh) {
    std::vector<Value> const values = everySentence();
    auto run = [&](vd::OMesh& mesh, std::function<void(OPolygonStream&)> const& send) {
        vdtest::MessageRecorder rec;
        {
            OPolygonStream s(mesh, true);
            send(s);
        }
        return std::make_pair(rec.errors, rec.debugs);
    };
    MeshData want;
    auto const wantMessages = run(want, [&](OPolygonStream& s) {
        for (Value const& v : values)
            std::visit([&](auto const& x) { s << x; }, v);
    });
    ASSERT_FALSE(wantMessages.first.empty()) << "the script's errors are part of what must match";

    struct Way {
        char const* why;
        std::function<void(OPolygonStream&)> send;
    };
    std::mt19937 random(27);
    std::vector<std::size_t> cuts = {0, values.size()};
    for (int k = 0; k < 40; ++k)
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, values.size())(random));
    std::sort(cuts.begin(), cuts.end());
    Way const ways[] = {
        {"each run of one kind in one call", [&](OPolygonStream& s) { sendRuns(s, values, 0, values.size()); }},
        {"runs cut at random places",
         [&](OPolygonStream& s) {
             for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
                 sendRuns(s, values, cuts[k], cuts[k + 1]);
         }},
    };
    for (Way const& way : ways) {
        SCOPED_TRACE(way.why);
        MeshData got;
        EXPECT_EQ(run(got, way.send), wantMessages);
        expectIdentical(got, want);
    }
    // A mesh without the filling road gets every value through its single setters.
    SingleOpsMesh single;
    EXPECT_EQ(run(single, ways[0].send), wantMessages);
    expectIdentical(single.data, want);
}

} // namespace
