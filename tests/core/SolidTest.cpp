// The solids: their surfaces through a seam-closing polygon stream (welded at coincident poles
// and seams, every edge shared by two quads in opposite directions where the surface is closed,
// every point on the analytic surface, the box's volume), inside tests against closed forms on
// integer grids, segment counts below 1, defaults and link behaviour.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GeomTestMessages.h"
#include "MeshVolume.h"
#include "mt/Vector.h"
#include "vd/Count.h"
#include "vd/GeomStream.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/Solid.h"

namespace {

using mt::Point;
using mt::Vector;
using vd::MeshData;
using vd::ParameterSetData;

// Lets the tables name a solid while make() builds a fresh instance for each case.
enum class Kind { Box, Sphere, Cone, Cylinder, Disk, Plane, AttractorPrim };

// Returns nullptr only for a value outside the enum, which would make the callers dereference
// null.
std::unique_ptr<vd::Simple> make(Kind k) {
    switch (k) {
    case Kind::Box:
        return std::make_unique<vd::Box>();
    case Kind::Sphere:
        return std::make_unique<vd::Sphere>();
    case Kind::Cone:
        return std::make_unique<vd::SolidCone>();
    case Kind::Cylinder:
        return std::make_unique<vd::SolidCylinder>();
    case Kind::Disk:
        return std::make_unique<vd::Disk>();
    case Kind::Plane:
        return std::make_unique<vd::Plane>();
    case Kind::AttractorPrim:
        return std::make_unique<vd::AttractorPrim>();
    }
    return nullptr;
}

/// The solid's defaults for `size`, then the case's own values.
ParameterSetData paramsFor(vd::Simple& solid, double size,
                           std::function<void(ParameterSetData&)> const& set) {
    ParameterSetData params;
    // Writes the defaults first, so a case's setter only overrides what differs. A null setter
    // keeps the defaults as they are.
    solid.init(params, size);
    if (set)
        set(params);
    return params;
}

/// The solid evaluated through a seam-closing polygon stream, as every caller does.
MeshData meshOf(vd::Simple& solid, ParameterSetData const& params) {
    MeshData mesh;
    std::vector<vd::LinkSegment> segments;
    {
        // The braces end the stream before the mesh is returned. Only the LinkOther type is asked
        // for.
        vd::OPolygonStream out(mesh, true);
        solid.evaluate(params, out, vd::LinkOther, segments, 1.0);
    }
    return mesh;
}

// Distance from the z axis, used by the cone and cylinder checks.
double radial(Point const& p) {
    return std::hypot(p.x, p.y);
}

// Welded topology

/// Edges of the mesh after points at the same place (within tol) are taken as one. Degenerate
/// edges (both ends at one place, as at a collapsed pole) are left out.
struct EdgeReport {
    std::vector<std::pair<Point, Point>> boundary; ///< used by one quad only
    int misused = 0;                               ///< used twice in one direction
};

EdgeReport weldedEdges(MeshData const& mesh, double tol) {
    // Maps each point to the first earlier point within tol, which already maps to its group's
    // lowest index. For the default sphere, the four south-pole points 0 to 3 all become 0, so
    // edges between them are degenerate and skipped. The cost is quadratic, which suits these
    // small meshes.
    std::vector<unsigned int> weld(mesh.points.size());
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        weld[i] = static_cast<unsigned int>(i);
        for (std::size_t j = 0; j < i; ++j)
            if ((mesh.points[i] - mesh.points[j]).length() <= tol) {
                weld[i] = weld[j];
                break;
            }
    }
    std::map<std::pair<unsigned int, unsigned int>, int> directed;
    for (vd::Polygon const& q : mesh.polygons) {
        // Corners are read as the cycle a, b, c, d. A quad with two welded corners drops that
        // zero-length side through the check below.
        unsigned int const c[4] = {weld[q.a], weld[q.b], weld[q.c], weld[q.d]};
        for (int k = 0; k < 4; ++k)
            if (c[k] != c[(k + 1) % 4])
                ++directed[{c[k], c[(k + 1) % 4]}];
    }
    EdgeReport r;
    // A count above 1 means two quads ran the edge the same way. Otherwise an edge missing its
    // reverse is open, and an edge met once each way is shared inside. Misused edges are not
    // counted as open as well.
    for (auto const& [e, n] : directed) {
        if (n > 1)
            ++r.misused;
        else if (!directed.contains({e.second, e.first}))
            r.boundary.emplace_back(mesh.points[e.first], mesh.points[e.second]);
    }
    return r;
}

// Surfaces

struct SurfaceCase {
    char const* why;
    Kind kind;
    double size;
    std::function<void(ParameterSetData&)> set;
    // Counts as the stream wrote them, before welding.
    unsigned int points, quads;
    /// Distance of a point from the analytic surface.
    std::function<double(Point const&)> offSurface;
    /// Boundary edges expected: the open rims, each nu edges long.
    std::size_t boundaryEdges;
    /// Where a boundary edge may lie.
    std::function<bool(Point const&)> onRim;
    /// Expected |enclosed volume|; negative when not checked.
    double volume;
};
// Lets gtest name each table case by its why text.
void PrintTo(SurfaceCase const& c, std::ostream* os) {
    *os << c.why;
}

double offBox(Point const& p, double sx, double sy, double sz) {
    // The largest ratio of a coordinate to its half edge is exactly 1 on the surface. For example,
    // (1, 0.5, 2) in a 2 x 4 x 6 box gives max(1, 0.25, 0.67) = 1, so 0 off.
    double const m =
        std::max({std::fabs(p.x) / (sx / 2), std::fabs(p.y) / (sy / 2), std::fabs(p.z) / (sz / 2)});
    return std::fabs(m - 1.0);
}
/// Height within [-h/2, h/2], or its overshoot.
double offHeight(Point const& p, double h) {
    // Zero anywhere within the slab |z| <= h/2.
    return std::max(0.0, std::fabs(p.z) - h / 2);
}
double offCone(Point const& p, double r, double h) {
    // The radius shrinks linearly from r at z = -h/2 to 0 at the apex at +h/2. With r 50 and h
    // 100, z = 0 expects a radial distance of 25.
    return std::fabs(radial(p) - r * (0.5 - p.z / h)) + offHeight(p, h);
}

std::function<void(ParameterSetData&)> ints(std::vector<std::pair<long, int>> values) {
    // The lambda copies the pairs, so a table entry keeps its values after the argument vector is
    // gone.
    return [values](ParameterSetData& p) {
        for (auto [id, v] : values)
            p.setInt(id, v);
    };
}

// The closed seam shares one column. A sphere of a around and b rows therefore writes a(b + 1)
// points and ab quads: 4 and 4 give 20 and 16. A box of s segments writes 6(s + 1)^2 points and
// 6s^2 quads. The open-edge counts are rim lengths: 4 for the default cone's base, and 8 + 8 for
// the default cylinder's two rims.
std::vector<SurfaceCase> const kSurfaces = {
    {"default sphere: 5 x 5 patch, pole rows collapsed", Kind::Sphere, 100.0, nullptr, 20, 16,
     [](Point const& p) { return std::fabs(Vector(p).length() - 50.0); }, 0, nullptr, -1.0},
    {"odd counts on a small sphere", Kind::Sphere, 1.0,
     [](ParameterSetData& p) {
         // 7 around and 5 rows give 7 x 6 = 42 points and 35 quads, on the radius 2.5 that the
         // check uses.
         p.setInt(10000, 7);
         p.setInt(10001, 5);
         p.setFloat(10100, 2.5);
     },
     42, 35, [](Point const& p) { return std::fabs(Vector(p).length() - 2.5); }, 0, nullptr, -1.0},
    {"default cone: apex at +h/2, base open at -h/2", Kind::Cone, 100.0, nullptr, 20, 16,
     [](Point const& p) { return offCone(p, 50.0, 100.0); }, 4,
     [](Point const& p) { return std::fabs(p.z + 50.0) < 1e-9; }, -1.0},
    {"cone of its own radius and height", Kind::Cone, 1.0,
     [](ParameterSetData& p) {
         // 6 around and 3 rows give 24 points and 18 quads, with the base rim of 6 edges at z =
         // -2.5.
         ints({{10000, 6}, {10001, 3}})(p);
         p.setFloat(10200, 2.0);
         p.setFloat(10201, 5.0);
     },
     24, 18, [](Point const& p) { return offCone(p, 2.0, 5.0); }, 6,
     [](Point const& p) { return std::fabs(p.z + 2.5) < 1e-9; }, -1.0},
    {"default cylinder: both rims open", Kind::Cylinder, 100.0, nullptr, 40, 32,
     [](Point const& p) { return std::fabs(radial(p) - 50.0) + offHeight(p, 100.0); }, 16,
     [](Point const& p) { return std::fabs(std::fabs(p.z) - 50.0) < 1e-9; }, -1.0},
    {"one ring of a thin cylinder", Kind::Cylinder, 1.0,
     [](ParameterSetData& p) {
         // One ring of 5 gives 10 points and 5 quads, and all 10 edges lie on the rims at |z| =
         // 1.5.
         ints({{10000, 5}, {10001, 1}})(p);
         p.setFloat(10300, 0.5);
         p.setFloat(10301, 3.0);
     },
     10, 5, [](Point const& p) { return std::fabs(radial(p) - 0.5) + offHeight(p, 3.0); }, 10,
     [](Point const& p) { return std::fabs(std::fabs(p.z) - 1.5) < 1e-9; }, -1.0},
    {"unit cube of one quad a face", Kind::Box, 1.0, ints({{10003, 1}}), 24, 6,
     [](Point const& p) { return offBox(p, 1, 1, 1); }, 0, nullptr, 1.0},
    {"unequal edges: each face takes the lengths along its own axes", Kind::Box, 1.0,
     [](ParameterSetData& p) {
         // 3 segments a face give 6 x 16 = 96 points and 6 x 9 = 54 quads, enclosing 2 x 4 x 6 =
         // 48.
         p.setInt(10003, 3);
         p.setVector(10600, Vector(2.0, 4.0, 6.0));
     },
     96, 54, [](Point const& p) { return offBox(p, 2, 4, 6); }, 0, nullptr, 48.0},
    {"flat slab, longest along y", Kind::Box, 1.0,
     [](ParameterSetData& p) {
         // 2 segments a face give 6 x 9 = 54 points and 24 quads, enclosing 3 x 7 x 0.5 = 10.5.
         p.setInt(10003, 2);
         p.setVector(10600, Vector(3.0, 7.0, 0.5));
     },
     54, 24, [](Point const& p) { return offBox(p, 3, 7, 0.5); }, 0, nullptr, 10.5},
};

class Surfaces : public testing::TestWithParam<SurfaceCase> {};

TEST_P(Surfaces, AreClosedWhereTheSolidIsAndLieOnTheAnalyticSurface) {
    SurfaceCase const& c = GetParam();
    auto solid = make(c.kind);
    ParameterSetData const params = paramsFor(*solid, c.size, c.set);
    MeshData const mesh = meshOf(*solid, params);

    ASSERT_EQ(mesh.getPointCount(), c.points) << c.why;
    ASSERT_EQ(mesh.getPolyCount(), c.quads) << c.why;
    for (Point const& p : mesh.points)
        EXPECT_LT(c.offSurface(p), 1e-9) << c.why << ": " << p;

    // Uses the same 1e-9 as the surface check, so poles and seams weld while distinct grid points
    // stay apart.
    EdgeReport const edges = weldedEdges(mesh, 1e-9);
    EXPECT_EQ(edges.misused, 0) << c.why << ": neighbouring quads must run their shared edge oppositely";
    EXPECT_EQ(edges.boundary.size(), c.boundaryEdges) << c.why;
    for (auto const& [a, b] : edges.boundary)
        EXPECT_TRUE(c.onRim && c.onRim(a) && c.onRim(b)) << c.why << ": open edge " << a << " " << b;
    if (c.volume >= 0.0) {
        // The magnitude is compared because the sign of the signed volume follows the winding,
        // which this test does not fix.
        EXPECT_NEAR(std::fabs(vdtest::signedVolume(mesh)), c.volume, 1e-9) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Surfaces, testing::ValuesIn(kSurfaces));

TEST(Box, FacesSpanTheEdgeLengthsOnEveryAxis) {
    // Six faces with a shared frame would reach sz/2 on x and y too; the bounds show the lengths.
    vd::Box box;
    ParameterSetData const params = paramsFor(box, 1.0, [](ParameterSetData& p) {
        p.setInt(10003, 2);
        p.setVector(10600, Vector(2.0, 4.0, 6.0));
    });
    Point lo, hi;
    ASSERT_TRUE(meshOf(box, params).getBound(lo, hi));
    // With 2 segments a face, the bound must reach exactly the half edges on each axis.
    Point const half(1.0, 2.0, 3.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], -half[k], 1e-12) << "axis " << k;
        EXPECT_NEAR(hi[k], half[k], 1e-12) << "axis " << k;
    }
}

TEST(Sphere, RowsRunFromTheSouthPoleAndStartOnTheYAxis) {
    vd::Sphere sphere;
    MeshData const mesh = meshOf(sphere, paramsFor(sphere, 100.0, nullptr));
    // 4 points a row over 5 rows, so row r starts at index 4r: index 0 is the south pole, 19 the
    // north, and 8 begins the equator.
    ASSERT_EQ(mesh.getPointCount(), 20u);
    EXPECT_NEAR(mesh.points[0].z, -50.0, 1e-9);
    EXPECT_NEAR(mesh.points[19].z, 50.0, 1e-9);
    // Row 2 is the equator; its first point has longitude 0, the next a quarter turn on, towards -x.
    EXPECT_NEAR((mesh.points[8] - Point(0, 50, 0)).length(), 0.0, 1e-9);
    EXPECT_NEAR((mesh.points[9] - Point(-50, 0, 0)).length(), 0.0, 1e-9);
}

// Patch sentences

/// Counts the patches a writer opens; stores no geometry.
class PatchCounter : public vd::OBaseGeomStream {
public:
    // Number of KwPatch keywords seen. No point is kept.
    int patches = 0;
    using OBaseGeomStream::operator<<;
    vd::OGeomStream& operator<<(Point const&) override { return *this; }
    void AddKeyWord(vd::GEKeyWord k) override {
        if (k == vd::KwPatch)
            ++patches;
        // Every keyword is still passed to the base, so its own handling goes on.
        OBaseGeomStream::AddKeyWord(k);
    }
};

TEST(Box, WritesSixPatchesAndTellsTheDebugChannel) {
    vdtest::MessageRecorder messages;
    vd::Box box;
    ParameterSetData const params = paramsFor(box, 1.0, ints({{10003, 2}}));
    PatchCounter out;
    std::vector<vd::LinkSegment> segments;
    // Asking for LinkOther must return 16 with 2 segments a face.
    EXPECT_EQ(box.evaluate(params, out, vd::LinkOther, segments, 1.0), 16);
    EXPECT_EQ(out.patches, 6);
    // Exactly one debug line is expected for the whole evaluation.
    EXPECT_EQ(messages.debugs, std::vector<std::string>{"Box::evaluate"});
    EXPECT_TRUE(messages.errors.empty()) << "the stream accepted every value of the patches";
}

// Segment counts below 1

struct CountCase {
    char const* why;
    Kind kind;
    std::vector<long> ids;
    bool erase; ///< remove the ids instead of writing `count`
    int count;
};
void PrintTo(CountCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<CountCase> const kCounts = {
    {"box without a segment count", Kind::Box, {10003}, true, 0},
    {"box of 0 segments", Kind::Box, {10003}, false, 0},
    {"box of negative segments", Kind::Box, {10003}, false, -4},
    {"sphere of 0 by 0", Kind::Sphere, {10000, 10001}, false, 0},
    {"cone of 0 rows", Kind::Cone, {10001}, false, 0},
    {"cylinder of -2 around", Kind::Cylinder, {10000}, false, -2},
    {"plane of 0 by 0", Kind::Plane, {10000, 10001}, false, 0},
};

class SegmentCounts : public testing::TestWithParam<CountCase> {};

TEST_P(SegmentCounts, BelowOneActAsOne) {
    // Without a floor, u / n would be 0 / 0 and put NaN points into the mesh.
    CountCase const& c = GetParam();
    auto solid = make(c.kind);
    ParameterSetData params = paramsFor(*solid, 10.0, nullptr);
    // The copy shares every default, so the two meshes differ only in the counts under test.
    ParameterSetData ones = params;
    for (long id : c.ids) {
        if (c.erase)
            params.ints.erase(id);
        else
            params.setInt(id, c.count);
        ones.setInt(id, 1);
    }
    vdtest::MessageRecorder messages;
    // Both meshes go through the same seam-closing stream.
    MeshData const got = meshOf(*solid, params), want = meshOf(*solid, ones);
    EXPECT_TRUE(messages.errors.empty()) << c.why;
    // At least one quad must come out, so an empty mesh cannot pass as equal.
    ASSERT_GT(got.getPolyCount(), 0u) << c.why;
    ASSERT_EQ(got.getPointCount(), want.getPointCount()) << c.why;
    ASSERT_EQ(got.getPolyCount(), want.getPolyCount()) << c.why;
    for (std::size_t i = 0; i < got.points.size(); ++i) {
        EXPECT_TRUE(std::isfinite(got.points[i].x) && std::isfinite(got.points[i].y) &&
                    std::isfinite(got.points[i].z))
            << c.why << ": point " << i;
        // Exact equality is required, not a tolerance: a count below 1 must follow the same
        // arithmetic as 1.
        EXPECT_EQ((got.points[i] - want.points[i]).length(), 0.0) << c.why << ": point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentCounts, testing::ValuesIn(kCounts));

// Segment counts beyond the bound

/// Counts the points a solid writes and the ints of its patch headers, keeping nothing.
class PointCounter : public vd::OGeomStream {
public:
    std::size_t points = 0;
    std::size_t ints = 0;
    // Always hands out 0, as no string is kept.
    unsigned int declareString(std::string const&) override { return 0; }
    OGeomStream& operator<<(mt::Normal const&) override { return *this; }
    OGeomStream& operator<<(mt::Hpoint const&) override { return *this; }
    OGeomStream& operator<<(Point const& p) override {
        // Stays false once any point had a NaN or infinite coordinate.
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        ++points;
        return *this;
    }
    OGeomStream& operator<<(mt::BaseMatrix<double> const&) override { return *this; }
    OGeomStream& operator<<(std::string const&) override { return *this; }
    OGeomStream& operator<<(int) override {
        // Counts every int written, headers included.
        ++ints;
        return *this;
    }
    OGeomStream& operator<<(double) override { return *this; }
    OGeomStream& operator<<(vd::GEKeyWord) override { return *this; }
    OGeomStream& operator<<(vd::GEToken) override { return *this; }
    OGeomStream& operator<<(char) override { return *this; }
    bool finite = true;
};

TEST(SegmentCounts, BeyondTheBoundActAsTheBound) {
    // A count a file or a user can give (a plant file's Resolution 3e9 reaches the solid as the
    // largest int) writes the patches of the bound: (n + 1) points along each side of a patch
    // whose sides are bounded, and no header whose sum wraps.
    int const n = vd::resolutionLimit;
    // Held in size_t so products such as 6 * side * side cannot overflow int.
    std::size_t const side = static_cast<std::size_t>(n) + 1;
    struct Row {
        char const* why;
        Kind kind;
        std::vector<long> ids;
        std::size_t points; ///< with every id at the bound
    } const rows[] = {
        {"box: six square patches", Kind::Box, {10003}, 6 * side * side},
        {"sphere around", Kind::Sphere, {10000}, side * 5},
        {"cone along", Kind::Cone, {10001}, 5 * side},
        {"cylinder around", Kind::Cylinder, {10000}, side * 5},
        {"plane both ways", Kind::Plane, {10000, 10001}, side * side},
    };
    for (Row const& r : rows) {
        // INT_MAX, one past the bound and 3000000 must all clamp to n.
        for (int huge : {INT_MAX, n + 1, 3000000}) {
            auto solid = make(r.kind);
            ParameterSetData params = paramsFor(*solid, 10.0, nullptr);
            // Every other count at 4, so that only the bounded one decides.
            for (long id : {10000L, 10001L})
                params.setInt(id, 4);
            for (long id : r.ids)
                params.setInt(id, huge);
            PointCounter out;
            std::vector<vd::LinkSegment> segments;
            // PointCounter closes no seam, so every written point counts. Sphere around, for
            // example, writes side points on each of 5 rows (4 rows + 1).
            solid->evaluate(params, out, vd::LinkOther, segments, 1.0);
            EXPECT_EQ(out.points, r.points) << r.why << ", " << huge;
            EXPECT_TRUE(out.finite) << r.why << ", " << huge;
        }
    }
}

// Inside tests

struct InsideCase {
    char const* why;
    Kind kind;
    std::function<void(ParameterSetData&)> set;
    /// The closed form, in exact integer arithmetic.
    std::function<bool(int x, int y, int z)> inside;
};
void PrintTo(InsideCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<InsideCase> const kInside = {
    {"box (2, 4, 6): faces at 1, 2 and 3 included", Kind::Box,
     [](ParameterSetData& p) { p.setVector(10600, Vector(2, 4, 6)); },
     [](int x, int y, int z) { return std::abs(x) <= 1 && std::abs(y) <= 2 && std::abs(z) <= 3; }},
    {"negative edge lengths count by their magnitude", Kind::Box,
     [](ParameterSetData& p) { p.setVector(10600, Vector(-2, 4, -6)); },
     [](int x, int y, int z) { return std::abs(x) <= 1 && std::abs(y) <= 2 && std::abs(z) <= 3; }},
    {"flat box of zero height holds its middle plane", Kind::Box,
     [](ParameterSetData& p) { p.setVector(10600, Vector(4, 4, 0)); },
     [](int x, int y, int z) { return std::abs(x) <= 2 && std::abs(y) <= 2 && z == 0; }},
    {"sphere of radius 5: (3, 4, 0) and (5, 0, 0) on the surface", Kind::Sphere,
     [](ParameterSetData& p) { p.setFloat(10100, 5.0); },
     [](int x, int y, int z) { return x * x + y * y + z * z <= 25; }},
    {"sphere of negative radius holds nothing", Kind::Sphere,
     [](ParameterSetData& p) { p.setFloat(10100, -5.0); }, [](int, int, int) { return false; }},
    {"cylinder of radius 5, height 6", Kind::Cylinder,
     [](ParameterSetData& p) {
         p.setFloat(10300, 5.0);
         p.setFloat(10301, 6.0);
     },
     [](int x, int y, int z) { return x * x + y * y <= 25 && std::abs(z) <= 3; }},
    {"cylinder of negative height counts its magnitude", Kind::Cylinder,
     [](ParameterSetData& p) {
         p.setFloat(10300, 3.0);
         p.setFloat(10301, -4.0);
     },
     [](int x, int y, int z) { return x * x + y * y <= 9 && std::abs(z) <= 2; }},
    {"cone answers for its bounding cylinder, apex region included", Kind::Cone,
     [](ParameterSetData& p) {
         // The height -6 counts as 6, so |z| <= 3. The bounding cylinder puts (4, 0, 3) beside the
         // apex inside.
         p.setFloat(10200, 5.0);
         p.setFloat(10201, -6.0);
     },
     [](int x, int y, int z) { return x * x + y * y <= 25 && std::abs(z) <= 3; }},
};

class Inside : public testing::TestWithParam<InsideCase> {};

TEST_P(Inside, MatchesTheClosedFormOnAGrid) {
    InsideCase const& c = GetParam();
    auto solid = make(c.kind);
    // The reference cast throws std::bad_cast for a kind that is not a vd::Solid. Every kind in
    // the table is one.
    auto const& s = dynamic_cast<vd::Solid const&>(*solid);
    ParameterSetData const params = paramsFor(*solid, 1.0, c.set);
    // 13^3 = 2197 grid points. ASSERT_EQ stops at the first mismatch and reports its coordinates.
    for (int x = -6; x <= 6; ++x)
        for (int y = -6; y <= 6; ++y)
            for (int z = -6; z <= 6; ++z)
                ASSERT_EQ(s.isInside(params, Point(x, y, z)), c.inside(x, y, z))
                    << c.why << " at (" << x << ", " << y << ", " << z << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, Inside, testing::ValuesIn(kInside));

struct PointCase {
    char const* why;
    Kind kind;
    std::function<void(ParameterSetData&)> set;
    Point p;
    bool inside;
};
void PrintTo(PointCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<PointCase> const kPoints = {
    {"on the top rim of a unit cylinder", Kind::Cylinder,
     [](ParameterSetData& p) {
         // Radius 1 and height 2: (0.5, 0.5, 1) lies 0.707 from the axis with z exactly h/2, so a
         // point on the rim counts as inside.
         p.setFloat(10300, 1.0);
         p.setFloat(10301, 2.0);
     },
     Point(0.5, 0.5, 1.0), true},
    {"beyond the radius of a unit cylinder", Kind::Cylinder,
     [](ParameterSetData& p) {
         // 0.8, 0.8 lies 1.131 from the axis, beyond radius 1.
         p.setFloat(10300, 1.0);
         p.setFloat(10301, 2.0);
     },
     Point(0.8, 0.8, 0.0), false},
    {"a corner of the box is inside", Kind::Box,
     [](ParameterSetData& p) { p.setVector(10600, Vector(2, 4, 6)); }, Point(1, -2, 3), true},
    {"just above the box's top face", Kind::Box,
     [](ParameterSetData& p) { p.setVector(10600, Vector(2, 4, 6)); }, Point(0, 0, 3.5), false},
    {"beside the apex of a cone, inside its bounding cylinder", Kind::Cone,
     [](ParameterSetData& p) {
         // At z = 0.95 the cone's own radius is 1 x (0.5 - 0.475) = 0.025, so 0.9 is outside the
         // cone but inside its bounding cylinder.
         p.setFloat(10200, 1.0);
         p.setFloat(10201, 2.0);
     },
     Point(0.9, 0.0, 0.95), true},
    {"a default sphere of size 2 just outside", Kind::Sphere, nullptr, Point(0.6, 0.6, 0.6), false},
};

class InsidePoints : public testing::TestWithParam<PointCase> {};

TEST_P(InsidePoints, AnswerAsHandWorked) {
    PointCase const& c = GetParam();
    auto solid = make(c.kind);
    // Size 2 sets the defaults a case leaves alone. The sphere's point (0.6, 0.6, 0.6) lies about
    // 1.039 from the centre.
    ParameterSetData const params = paramsFor(*solid, 2.0, c.set);
    EXPECT_EQ(dynamic_cast<vd::Solid const&>(*solid).isInside(params, c.p), c.inside) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Table, InsidePoints, testing::ValuesIn(kPoints));

// Plane

struct PlaneCase {
    char const* why;
    int orientation;
    std::vector<Point> corners; ///< mesh points in order
};
void PrintTo(PlaneCase const& c, std::ostream* os) {
    *os << c.why;
}

std::vector<PlaneCase> const kPlanes = {
    {"flat, x falling along a row, y rising across the rows",
     0,
     {{0.5, -0.5, 0}, {-0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}},
    {"orientation 3 turns y into +z", 3, {{0.5, 0, -0.5}, {-0.5, 0, -0.5}, {0.5, 0, 0.5}, {-0.5, 0, 0.5}}},
    {"orientation 2 turns y into -z", 2, {{0.5, 0, 0.5}, {-0.5, 0, 0.5}, {0.5, 0, -0.5}, {-0.5, 0, -0.5}}},
    {"any other orientation stays flat", 1, {{0.5, -0.5, 0}, {-0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}},
};

class Planes : public testing::TestWithParam<PlaneCase> {};

TEST_P(Planes, DefaultSquareIsOneQuadCentredOnTheOrigin) {
    PlaneCase const& c = GetParam();
    vd::Plane plane;
    MeshData const mesh =
        meshOf(plane, paramsFor(plane, 1.0, [&](ParameterSetData& p) { p.setInt(10401, c.orientation); }));
    ASSERT_EQ(mesh.getPolyCount(), 1u) << c.why;
    ASSERT_EQ(mesh.getPointCount(), 4u) << c.why;
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_LT((mesh.points[i] - c.corners[i]).length(), 1e-12) << c.why << ": corner " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, Planes, testing::ValuesIn(kPlanes));

TEST(Plane, SegmentsDivideTheSquareEvenly) {
    vd::Plane plane;
    // Size 6 with 2 by 3 segments gives 3 x 4 = 12 points and 6 quads. x falls 3, 0, -3 along a
    // row and y rises by 2 from -3.
    MeshData const mesh = meshOf(plane, paramsFor(plane, 6.0, ints({{10000, 2}, {10001, 3}})));
    ASSERT_EQ(mesh.getPointCount(), 12u);
    ASSERT_EQ(mesh.getPolyCount(), 6u);
    for (int v = 0; v <= 3; ++v)
        for (int u = 0; u <= 2; ++u)
            EXPECT_LT((mesh.points[v * 3 + u] - Point(3.0 - 3.0 * u, -3.0 + 2.0 * v, 0.0)).length(), 1e-12)
                << "u " << u << " v " << v;
}

// Description and link behaviour

struct DescriptionCase {
    Kind kind;
    std::string type;
    std::size_t flagsForThreeChildren; ///< the box keeps the base behaviour, type 16 per child
};
void PrintTo(DescriptionCase const& c, std::ostream* os) {
    *os << c.type;
}

std::vector<DescriptionCase> const kDescriptions = {
    {Kind::Box, "Box", 3},
    {Kind::Sphere, "Sphere", 0},
    {Kind::Cone, "Cone", 0},
    {Kind::Cylinder, "Cylinder", 0},
    {Kind::Disk, "Disk", 0},
    {Kind::Plane, "Plane", 0},
    {Kind::AttractorPrim, "AttractorPrim", 0},
};

class Descriptions : public testing::TestWithParam<DescriptionCase> {};

TEST_P(Descriptions, MakeAMeshAndServeNoChildren) {
    DescriptionCase const& c = GetParam();
    auto solid = make(c.kind);
    // The same segment count is set for every kind.
    ParameterSetData const params = paramsFor(*solid, 1.0, ints({{10003, 1}}));
    EXPECT_EQ(solid->type(), c.type);
    EXPECT_TRUE(solid->makesMesh(params)) << c.type;
    EXPECT_EQ(solid->isDeformer(), 0) << c.type;

    std::vector<vd::LinkTypeFlag> flags;
    // Three children: the box appends three LinkOther flags, the other solids none.
    EXPECT_TRUE(solid->getLinkBehaviour(params, flags, 3)) << c.type;
    EXPECT_EQ(flags, std::vector<vd::LinkTypeFlag>(c.flagsForThreeChildren, vd::LinkOther)) << c.type;

    // Every solid returns 16 whatever the mask, even 0, where the plain component returns 0. No
    // segment is ever added.
    for (int mask : {16, 0, 31}) {
        MeshData mesh;
        std::vector<vd::LinkSegment> segments;
        // Declared in the loop body, so each stream ends with its iteration.
        vd::OPolygonStream out(mesh, true);
        EXPECT_EQ(solid->evaluate(params, out, mask, segments, 1.0), 16) << c.type << " mask " << mask;
        EXPECT_TRUE(segments.empty()) << c.type << " mask " << mask;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Descriptions, testing::ValuesIn(kDescriptions));

TEST(Solids, DiskAndAttractorPrimitiveWriteNoGeometry) {
    // Both report makesMesh() true, yet must write no point and no quad.
    for (Kind k : {Kind::Disk, Kind::AttractorPrim}) {
        auto solid = make(k);
        MeshData const mesh = meshOf(*solid, paramsFor(*solid, 10.0, nullptr));
        EXPECT_EQ(mesh.getPointCount(), 0u) << solid->type();
        EXPECT_EQ(mesh.getPolyCount(), 0u) << solid->type();
    }
}

struct DefaultCase {
    Kind kind;
    std::map<long, int> ints;
    std::map<long, double> floats;
};

// At size 100 every radius is 50 and every height and plane size is 100, while the segment counts
// are fixed. Box and AttractorPrim write no ints or floats.
std::vector<DefaultCase> const kDefaults = {
    {Kind::Sphere, {{10000, 4}, {10001, 4}}, {{10100, 50.0}}},
    {Kind::Cone, {{10000, 4}, {10001, 4}, {10002, 1}}, {{10200, 50.0}, {10201, 100.0}}},
    {Kind::Cylinder, {{10000, 8}, {10001, 4}, {10002, 1}}, {{10300, 50.0}, {10301, 100.0}}},
    {Kind::Disk, {{10000, 4}, {10001, 4}}, {{10200, 50.0}, {10201, 100.0}}},
    {Kind::Plane, {{10000, 1}, {10001, 1}}, {{10400, 100.0}}},
    {Kind::Box, {}, {}},
    {Kind::AttractorPrim, {}, {}},
};

class Defaults : public testing::TestWithParam<DefaultCase> {};

TEST_P(Defaults, InitWritesExactlyTheDefaultsForItsSize) {
    DefaultCase const& c = GetParam();
    auto solid = make(c.kind);
    ParameterSetData params;
    EXPECT_TRUE(solid->init(params, 100.0));
    EXPECT_EQ(params.ints, c.ints) << solid->type();
    EXPECT_EQ(params.floats, c.floats) << solid->type();
    // No other map may gain an entry.
    EXPECT_TRUE(params.strings.empty() && params.curves.empty() && params.bools.empty() &&
                params.objects.empty());
    if (c.kind == Kind::Box) {
        // The box's edge lengths do not follow the size.
        ASSERT_EQ(params.vectors.size(), 1u);
        EXPECT_EQ((params.vectors.at(10600) - Vector(1, 1, 1)).length(), 0.0);
    } else {
        EXPECT_TRUE(params.vectors.empty()) << solid->type();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Defaults, testing::ValuesIn(kDefaults));

} // namespace
