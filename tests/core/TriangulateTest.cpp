#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "GeomTestMessages.h"
#include "mt/Vector.h"
#include "Triangulate.h"

using mt::Point;
using mt::Vector;

namespace {

using Tri = std::array<int, 3>;
using Shape2 = std::vector<std::array<double, 2>>;

// Runs the triangulation into a buffer of n - 2 triangles.
bool triangulate(std::vector<Point> const& ring, std::vector<Tri>& out, bool optimize = true) {
    std::size_t n = ring.size();
    int(*buf)[3] = n >= 3 ? new int[n - 2][3] : nullptr;
    bool ok = vd::Triangulate(ring, buf, optimize);
    out.clear();
    if (ok)
        for (std::size_t k = 0; k + 2 < n; ++k)
            out.push_back({buf[k][0], buf[k][1], buf[k][2]});
    delete[] buf;
    return ok;
}

// Newell's normal: its length is twice the ring's area, its direction follows the ring's order.
Vector newell(std::vector<Point> const& ring) {
    Vector n;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        n.x += (ring[j].y - ring[i].y) * (ring[j].z + ring[i].z);
        n.y += (ring[j].z - ring[i].z) * (ring[j].x + ring[i].x);
        n.z += (ring[j].x - ring[i].x) * (ring[j].y + ring[i].y);
    }
    return n;
}

// Area of a, b, c along the unit normal u: positive when the triangle turns as the ring does.
double signedArea(Point const& a, Point const& b, Point const& c, Vector const& u) {
    return 0.5 * (((b - a) % (c - a)) * u);
}

// The ring's own invariants for a triangulation: n - 2 triangles of distinct ring indices, each
// turning as the ring does, their areas summing to the ring's, and no ring vertex strictly inside
// a triangle (so no triangle covers a reflex corner).
void expectValidTriangulation(std::vector<Point> const& ring, std::vector<Tri> const& tris) {
    int n = static_cast<int>(ring.size());
    ASSERT_EQ(static_cast<int>(tris.size()), n - 2);
    Vector N = newell(ring);
    double ringArea = 0.5 * N.length();
    Vector u = N / N.length();
    double sum = 0.0;
    for (Tri const& t : tris) {
        for (int k : t)
            ASSERT_TRUE(k >= 0 && k < n);
        ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
        Point const &a = ring[t[0]], &b = ring[t[1]], &c = ring[t[2]];
        double ar = signedArea(a, b, c, u);
        EXPECT_GT(ar, 0.0) << "triangle " << t[0] << " " << t[1] << " " << t[2] << " turns against the ring";
        sum += ar;
        for (int p = 0; p < n; ++p) {
            if (p == t[0] || p == t[1] || p == t[2])
                continue;
            double tol = 1e-9 * ringArea;
            bool strictlyInside = signedArea(a, b, ring[p], u) > tol && signedArea(b, c, ring[p], u) > tol &&
                                  signedArea(c, a, ring[p], u) > tol;
            EXPECT_FALSE(strictlyInside)
                << "vertex " << p << " inside triangle " << t[0] << " " << t[1] << " " << t[2];
        }
    }
    EXPECT_NEAR(sum, ringArea, 1e-9 * ringArea);
}

enum class Plane { XY, XZ, YZ };

std::vector<Point> embed(Shape2 const& s, Plane plane, bool reversed) {
    std::vector<Point> ring;
    for (auto const& [x, y] : s) {
        switch (plane) {
        case Plane::XY:
            ring.emplace_back(x, y, 0.0);
            break;
        case Plane::XZ:
            ring.emplace_back(x, 1.5, y);
            break;
        case Plane::YZ:
            ring.emplace_back(2.0, x, y);
            break;
        }
    }
    if (reversed)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

Shape2 regularPolygon(int n, double radius = 1.0) {
    Shape2 s;
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * std::numbers::pi * i / n;
        s.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return s;
}

struct ShapeCase {
    char const* why;
    Shape2 shape;
};

std::vector<ShapeCase> const kShapes = {
    {"triangle, the smallest ring", {{0, 0}, {1, 0}, {0, 1}}},
    {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {"regular hexagon, convex", regularPolygon(6)},
    {"regular 17-gon, many ears at once", regularPolygon(17)},
    {"L: one reflex corner", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
    {"U: two reflex corners facing each other",
     {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
    {"comb: many reflex corners on one line",
     {{0, 0},
      {7, 0},
      {7, 3},
      {6, 3},
      {6, 1},
      {5, 1},
      {5, 3},
      {4, 3},
      {4, 1},
      {3, 1},
      {3, 3},
      {2, 3},
      {2, 1},
      {1, 1},
      {1, 3},
      {0, 3}}},
    {"comb with slanted teeth",
     {{0, 0},
      {6, 0},
      {6, 2},
      {5.5, 4},
      {5, 1},
      {4, 1.2},
      {3.5, 4},
      {3, 1.1},
      {2, 1.3},
      {1.5, 4},
      {1, 1},
      {0, 3}}},
    {"arrow: a reflex tip", {{0, 0}, {2, 1}, {4, 0}, {2, 4}}},
    {"square with a vertex in the middle of an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
    // Cocircular points tie every flip; rounding once broke the tie both ways and flipped a
    // diagonal back and forth for ever (these two cycled).
    {"regular 32-gon, cocircular: flips tie", regularPolygon(32)},
    {"regular 24-gon of radius 1096.875 (a disk's rim), cocircular: flips tie", regularPolygon(24, 1096.875)},
};

struct Placement {
    Plane plane;
    bool reversed;
};

void PrintTo(ShapeCase const& c, std::ostream* os) {
    *os << c.why;
}
void PrintTo(Placement const& p, std::ostream* os) {
    static char const* const planes[] = {"xy", "xz", "yz"};
    *os << planes[static_cast<int>(p.plane)] << (p.reversed ? " reversed" : "");
}

class TriangulateShapes : public testing::TestWithParam<std::tuple<ShapeCase, Placement>> {};

TEST_P(TriangulateShapes, KeepsTheRingsInvariants) {
    auto const& [c, place] = GetParam();
    std::vector<Point> ring = embed(c.shape, place.plane, place.reversed);
    for (bool optimize : {false, true}) {
        std::vector<Tri> tris;
        ASSERT_TRUE(triangulate(ring, tris, optimize)) << c.why;
        expectValidTriangulation(ring, tris);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriangulateShapes,
    testing::Combine(testing::ValuesIn(kShapes),
                     testing::Values(Placement{Plane::XY, false}, Placement{Plane::XY, true},
                                     Placement{Plane::XZ, false}, Placement{Plane::XZ, true},
                                     Placement{Plane::YZ, false}, Placement{Plane::YZ, true})));

TEST(Triangulate, TheSameTrianglesAtAnySize) {
    // A thin corner is judged at the ring's own size: a cap at a tiny unit is no bad polygon.
    // Scaled by a power of two, which rounds nothing, every ring gives exactly its triangles;
    // scaled by a billionth, still a valid triangulation.
    for (ShapeCase const& c : kShapes) {
        std::vector<Point> const ring = embed(c.shape, Plane::XZ, false);
        std::vector<Tri> want;
        ASSERT_TRUE(triangulate(ring, want)) << c.why;
        for (double k : {std::ldexp(1.0, -30), std::ldexp(1.0, -700), std::ldexp(1.0, 300), 1e-9}) {
            std::vector<Point> scaled;
            for (Point const& p : ring)
                scaled.emplace_back(p.x * k, p.y * k, p.z * k);
            std::vector<Tri> got;
            ASSERT_TRUE(triangulate(scaled, got)) << c.why << " at " << k;
            if (k == 1e-9)
                expectValidTriangulation(scaled, got);
            else
                EXPECT_EQ(got, want) << c.why << " at " << k;
        }
    }
}

TEST(Triangulate, SquareGivesTheFirstEarThenTheRest) {
    // All four Rho values are equal, so no flip.
    std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Tri> tris;
    ASSERT_TRUE(triangulate(square, tris));
    EXPECT_EQ(tris, (std::vector<Tri>{{3, 0, 1}, {1, 2, 3}}));
}

TEST(Triangulate, ClockwiseSquareKeepsTheInputsOrder) {
    std::vector<Point> square = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    std::vector<Tri> tris;
    ASSERT_TRUE(triangulate(square, tris));
    expectValidTriangulation(square, tris);
}

TEST(Triangulate, FlipsToTheShorterDiagonal) {
    // The first ear takes the long diagonal 1-3 with two flat triangles; the short diagonal 0-2
    // makes both rounder.
    std::vector<Point> kite = {{5, -1, 0}, {10, 0, 0}, {5, 1, 0}, {0, 0, 0}};
    auto sharedPair = [](std::vector<Tri> const& t) {
        std::vector<int> shared;
        for (int k : t[0])
            if (std::find(t[1].begin(), t[1].end(), k) != t[1].end())
                shared.push_back(k);
        std::sort(shared.begin(), shared.end());
        return shared;
    };
    std::vector<Tri> plain, optimized;
    ASSERT_TRUE(triangulate(kite, plain, false));
    ASSERT_TRUE(triangulate(kite, optimized, true));
    EXPECT_EQ(sharedPair(plain), (std::vector<int>{1, 3}));
    EXPECT_EQ(sharedPair(optimized), (std::vector<int>{0, 2}));
    expectValidTriangulation(kite, optimized);
}

TEST(Triangulate, RandomStarShapedRingsKeepTheInvariants) {
    // A ring around a centre with random radii is simple; fixed seed.
    std::mt19937 gen(20261214);
    std::uniform_real_distribution<double> radius(0.2, 1.0), tilt(-1.0, 1.0);
    std::uniform_int_distribution<int> count(3, 40);
    for (int round = 0; round < 300; ++round) {
        int n = count(gen);
        Vector ax(1, 0.3 * tilt(gen), 0.2 * tilt(gen)), ay(0.2 * tilt(gen), 1, 0.3 * tilt(gen));
        std::vector<Point> ring;
        for (int i = 0; i < n; ++i) {
            double a = 2.0 * std::numbers::pi * i / n, r = radius(gen);
            Vector p = ax * (r * std::cos(a)) + ay * (r * std::sin(a));
            ring.emplace_back(p.x, p.y, p.z);
        }
        if (round % 2)
            std::reverse(ring.begin(), ring.end());
        std::vector<Tri> tris;
        ASSERT_TRUE(triangulate(ring, tris)) << "round " << round;
        expectValidTriangulation(ring, tris);
    }
}

TEST(Triangulate, FailsQuietlyBelowThreePoints) {
    vdtest::MessageRecorder rec;
    std::vector<Tri> tris;
    EXPECT_FALSE(triangulate({}, tris));
    EXPECT_FALSE(triangulate({{0, 0, 0}, {1, 0, 0}}, tris));
    EXPECT_TRUE(rec.errors.empty());
}

TEST(Triangulate, CollinearPointsAreABadPolygon) {
    vdtest::MessageRecorder rec;
    std::vector<Tri> tris;
    EXPECT_FALSE(triangulate({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, tris));
    EXPECT_EQ(rec.errors, (std::vector<std::string>{"Triangulation: Probable Bad Polygon! 0"}));
}

TEST(Triangulate, SelfIntersectingRingIsABadPolygonAfterItsEars) {
    // A bow tie: after no ear is found the count of triangles made so far is reported.
    vdtest::MessageRecorder rec;
    std::vector<Tri> tris;
    EXPECT_FALSE(triangulate({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, tris));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].rfind("Triangulation: Probable Bad Polygon! ", 0), 0u);
}

// Helpers

struct AxisCase {
    char const* why;
    std::vector<Point> points;
    int axis;
};

TEST(Triangulate, LeastDominantAxis) {
    std::vector<AxisCase> const cases = {
        {"flat in x", {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}}, 0},
        {"flat in y", {{0, 2, 0}, {1, 2, 0}, {0, 2, 1}}, 1},
        {"flat in z", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, 2},
        {"a cube's extents tie and fall to x", {{0, 0, 0}, {1, 1, 1}}, 0},
        {"y and z tie below x: no strict minimum, x", {{0, 0, 0}, {2, 1, 1}}, 0},
        {"thinnest in y", {{0, 0, 0}, {3, 0.5, 2}}, 1},
    };
    for (AxisCase const& c : cases)
        EXPECT_EQ(vd::findLeastDominantAxis(c.points), c.axis) << c.why;
}

TEST(Triangulate, AreaIsSignedInTheProjection) {
    std::vector<Point> ccw = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
    EXPECT_DOUBLE_EQ(vd::area(ccw, 2), 6.0);
    std::vector<Point> cw(ccw.rbegin(), ccw.rend());
    EXPECT_DOUBLE_EQ(vd::area(cw, 2), -6.0);
    // In the plane y = 1 the projection is (x, z).
    std::vector<Point> xz = {{0, 1, 0}, {2, 1, 0}, {2, 1, 3}, {0, 1, 3}};
    EXPECT_DOUBLE_EQ(vd::area(xz, 1), 6.0);
}

TEST(Triangulate, InsideTriangleCountsTheBorder) {
    EXPECT_TRUE(vd::insideTriangle(0, 0, 2, 0, 0, 2, 0.5, 0.5));
    EXPECT_TRUE(vd::insideTriangle(0, 0, 2, 0, 0, 2, 1, 0));
    EXPECT_TRUE(vd::insideTriangle(0, 0, 2, 0, 0, 2, 0, 0));
    EXPECT_FALSE(vd::insideTriangle(0, 0, 2, 0, 0, 2, 1.5, 1.5));
    EXPECT_FALSE(vd::insideTriangle(0, 0, 2, 0, 0, 2, -0.1, 0.5));
}

TEST(Triangulate, RhoIsFourTimesTheSquaredCircumradius) {
    // Equilateral of side 1: R = 1/sqrt(3). Right isosceles with legs 1: R = sqrt(2)/2.
    EXPECT_NEAR(vd::Rho(0, 0, 1, 0, 0.5, std::sqrt(3.0) / 2), 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(vd::Rho(0, 0, 1, 0, 0, 1), 2.0, 1e-12);
    EXPECT_EQ(vd::Rho(0, 0, 0, 1, 1, 0), -1.0);
    EXPECT_EQ(vd::Rho(0, 0, 1, 0, 2, 0), -1.0);
}

TEST(Triangulate, SnipRefusesReflexCornersAndCoveredVertices) {
    // L shape: corner 3 is reflex; the ear at 2 (1, 2, 3) holds no vertex; (4, 5, 0) covers 3? no.
    std::vector<Point> l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    int V[] = {0, 1, 2, 3, 4, 5};
    EXPECT_FALSE(vd::snip(2, 3, 4, 6, V, l, 2)) << "reflex corner";
    EXPECT_TRUE(vd::snip(0, 1, 2, 6, V, l, 2)) << "convex corner with nothing inside";
    // The corner at 0 between 5 and 1 spans a triangle that holds the reflex vertex 3.
    EXPECT_FALSE(vd::snip(5, 0, 1, 6, V, l, 2)) << "triangle covering the reflex vertex";
}

} // namespace
