// The classic hyperpatch: the Bernstein basis against its closed form, lattices that reproduce
// affine and constant maps of random meshes, flat boxes, refusals that leave the mesh alone, and
// the fast sum against the plain triple loop, bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "ClassicHyperpatch.h"
#include "ClassicCopyTestSupport.h"
#include "mt/Matrix.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"

namespace {

using mt::Matrix;
using mt::Point;
using mt::Vector;

// Builds the binomial coefficient as a running product that stays whole after each step; for
// example, choose(4, 2) goes 1 to 3 to 6.
double choose(int n, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

/// Random points in a box that is longest along `longAxis`.
vd::MeshData randomMesh(unsigned seed, int count, int longAxis) {
    // A fixed seed keeps every run's mesh the same.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> r(-1.0, 1.0);
    vd::MeshData mesh;
    for (int i = 0; i < count; ++i) {
        // Before the swap, the ranges are x in [1, 5], y in [-2.5, 0.5] and z in [-0.2, 1.2]. The
        // swap moves the widest range, 4 wide, onto longAxis; longAxis 0 leaves the point as is.
        Point p(r(gen) * 2.0 + 3.0, r(gen) * 1.5 - 1.0, r(gen) * 0.7 + 0.5);
        std::swap(p[0], p[longAxis]);
        mesh.points.push_back(p);
    }
    return mesh;
}

/// The box of the points, found here rather than asked of the mesh.
struct Box {
    // The centre c and the longest side e: one length for all three axes, so the map into the unit
    // cube scales uniformly.
    Point c;
    double e;
};
Box boxOf(std::vector<Point> const& points) {
    // Reads points[0], so the list must not be empty.
    Point lo = points[0], hi = points[0];
    for (Point const& p : points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    // Because e is the longest side, the shorter axes fill only a middle band of [0, 1] once
    // mapped.
    double const e = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    return {Point((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2), e};
}

/// The lattice whose point (x, y, z) is `map` of (x, y, z) / (d - 1), x running fastest.
template <typename F> std::vector<Point> lattice(int d, F map) {
    // Point (x, y, z) lands at index z d d + y d + x, the same order plainDeform reads. d must be
    // at least 2, since the step divides by d - 1.
    std::vector<Point> points;
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x)
                points.push_back(map(Vector(x, y, z) * (1.0 / (d - 1))));
    return points;
}
Point identity(Vector const& q) {
    return Point() + q;
}

// Basis

TEST(Bernstein, TableMatchesTheClosedForm) {
    for (int n = 1; n <= 4; ++n) {
        for (int k = 0; k < 5; ++k) {
            // The table is indexed by degree minus one, then k. It has five slots per degree, and
            // any k above the degree must be null.
            vd::BernsteinFunction const f = vd::Bernstein[n - 1][k];
            if (k > n) {
                EXPECT_EQ(f, nullptr) << n << k;
                continue;
            }
            ASSERT_NE(f, nullptr) << n << k;
            // t outside [0, 1] checks that the polynomial itself is stored, not a clamped version.
            for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0, -0.3, 1.4})
                EXPECT_NEAR(f(t), choose(n, k) * std::pow(t, k) * std::pow(1 - t, n - k), 1e-12)
                    << "B" << n << k << "(" << t << ")";
        }
        // The basis functions of one degree must sum to 1 at each t, which is what lets a lattice
        // reproduce constant and affine maps.
        for (double t : {0.0, 0.3, 0.77, 1.0}) {
            double sum = 0.0;
            for (int k = 0; k <= n; ++k)
                sum += vd::Bernstein[n - 1][k](t);
            EXPECT_NEAR(sum, 1.0, 1e-12) << "a partition of unity, degree " << n;
        }
    }
}

TEST(HyperpatchLatticeSize, OnlyWholeCubesFromTwoToFive) {
    struct {
        std::size_t points;
        int size;
    } const cases[] = {{8, 2},  {27, 3}, {64, 4}, {125, 5}, {0, 0},   {1, 0},   {7, 0},
                       {9, 0},  {10, 0}, {26, 0}, {124, 0}, {126, 0}, {216, 0}, {1000, 0}};
    // Only 2 to 5 cubed points give a size. A perfect cube outside that range, such as 1 or 216,
    // gives 0, just like a count that is not a cube at all.
    for (auto const& c : cases)
        EXPECT_EQ(vd::hyperpatchLatticeSize(c.points), c.size) << c.points << " points";
}

// Deformation

TEST(HyperpatchDeform, IdentityLatticeLeavesPointsInPlace) {
    for (int d = 2; d <= 5; ++d)
        for (int axis = 0; axis < 3; ++axis) {
            // Seeds differ with d so each lattice size sees its own mesh.
            vd::MeshData mesh = randomMesh(10u + d, 200, axis);
            std::vector<Point> const before = mesh.points;
            ASSERT_TRUE(vd::hyperpatchDeform(lattice(d, identity), mesh)) << d;
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_NEAR(Vector(mesh.points[i] - before[i]) * Vector(mesh.points[i] - before[i]), 0.0, 1e-24)
                    << "size " << d << ", long axis " << axis << ", point " << i;
        }
}

TEST(HyperpatchDeform, AffineLatticeMapsPointsByTheSameMap) {
    // F in mesh space; the lattice is the identity lattice taken through F and written back in
    // unit-cube coordinates. Bernstein volumes reproduce affine maps, so every point goes to F(p).
    Matrix const f = mt::scale<double>(Vector(1.3, 0.6, 2.0)) * mt::xrotate<double>(0.4) *
                     mt::zrotate<double>(-1.1) * mt::translate<double>(Vector(0.5, -2.0, 1.0));
    for (int d = 2; d <= 5; ++d) {
        // d % 3 cycles the long axis across the four sizes.
        vd::MeshData mesh = randomMesh(20u + d, 300, d % 3);
        std::vector<Point> const before = mesh.points;
        Box const box = boxOf(before);
        // toUnit sends the box centre to (0.5, 0.5, 0.5) and divides by the longest side; fromUnit
        // undoes it. These are the coordinates the deformation is expected to use.
        auto const toUnit = [&](Point const& p) -> Point {
            return Point(0.5, 0.5, 0.5) + (p - box.c) / box.e;
        };
        auto const fromUnit = [&](Vector const& q) -> Point {
            return box.c + (q - Vector(0.5, 0.5, 0.5)) * box.e;
        };
        std::vector<Point> const patch = lattice(d, [&](Vector const& q) { return toUnit(f * fromUnit(q)); });
        ASSERT_TRUE(vd::hyperpatchDeform(patch, mesh)) << d;
        for (std::size_t i = 0; i < before.size(); ++i) {
            Vector const miss = mesh.points[i] - f * before[i];
            // The tolerance is looser than elsewhere because the composed map adds rounding over
            // larger coordinates.
            EXPECT_NEAR(std::sqrt(miss * miss), 0.0, 1e-11) << "size " << d << ", point " << i;
        }
    }
}

TEST(HyperpatchDeform, ConstantLatticeGathersEverythingInOnePoint) {
    Point const k(0.2, 0.9, 0.5);
    for (int d = 2; d <= 5; ++d) {
        vd::MeshData mesh = randomMesh(30u + d, 100, 1);
        Box const box = boxOf(mesh.points);
        // k mapped back out of the unit cube; for example, k.y = 0.9 gives c.y + 0.4 e.
        Point const want = box.c + (k - Point(0.5, 0.5, 0.5)) * box.e;
        ASSERT_TRUE(vd::hyperpatchDeform(std::vector<Point>(d * d * d, k), mesh)) << d;
        for (Point const& p : mesh.points) {
            Vector const miss = p - want;
            EXPECT_NEAR(std::sqrt(miss * miss), 0.0, 1e-12) << d;
        }
    }
    // All eight points at the cube's centre: everything goes to the box's centre.
    vd::MeshData mesh = randomMesh(3u, 50, 2);
    Box const box = boxOf(mesh.points);
    // The smallest lattice with every point at the cube's centre, which maps to the box centre.
    ASSERT_TRUE(vd::hyperpatchDeform(std::vector<Point>(8, Point(0.5, 0.5, 0.5)), mesh));
    for (Point const& p : mesh.points) {
        Vector const miss = p - box.c;
        EXPECT_NEAR(std::sqrt(miss * miss), 0.0, 1e-12);
    }
}

TEST(HyperpatchDeform, FlatBoxStillFeelsBothLayers) {
    // A square in the plane z = 1: q.z is 0.5 for every point, so both z layers weigh in by
    // B11(0.5) = 1/2. The upper layer is moved by 0.2 along x: every point moves by 0.1 box
    // lengths (0.4 here), the lower layer alone would not move it.
    vd::MeshData mesh;
    // The square spans 0 to 4 in x and y, so e = 4 and the z extent is 0. Each point's q.z is
    // therefore exactly 0.5, and 0.5 times 0.2 units times 4 gives the 0.4 checked below.
    mesh.points = {Point(0, 0, 1), Point(4, 0, 1), Point(4, 4, 1), Point(0, 4, 1), Point(1, 3, 1)};
    std::vector<Point> const before = mesh.points;
    std::vector<Point> const patch = lattice(2, [](Vector const& q) -> Point {
        return Point() + q + Vector(q.z * 0.2, 0, 0);
    });
    ASSERT_TRUE(vd::hyperpatchDeform(patch, mesh));
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(mesh.points[i].x, before[i].x + 0.4, 1e-12) << i;
        EXPECT_NEAR(mesh.points[i].y, before[i].y, 1e-12) << i;
        EXPECT_NEAR(mesh.points[i].z, 1.0, 1e-12) << i;
    }
}

TEST(HyperpatchDeform, RefusalsLeaveTheMeshAlone) {
    vd::MeshData const sample = randomMesh(5u, 20, 0);
    vd::MeshData onePoint;
    onePoint.points = {Point(1, 2, 3)};
    vd::MeshData samePlace;
    // Six copies of one point give a box of zero extent, which would otherwise mean dividing by e
    // = 0.
    samePlace.points = std::vector<Point>(6, Point(-1, 0, 4));
    vd::MeshData const none;
    struct {
        vd::MeshData mesh;
        std::size_t latticePoints;
        char const* why;
    } const cases[] = {
        {sample, 10, "10 lattice points make no cube"},
        {sample, 0, "no lattice"},
        {sample, 7, "one point short of the smallest lattice"},
        {sample, 26, "one point short of size 3"},
        {sample, 124, "one point short of size 5: nothing is read beyond the list"},
        {sample, 216, "size 6 is not supported"},
        {onePoint, 8, "a single point has no extent"},
        {samePlace, 27, "points all in one place have no extent"},
        {none, 8, "no points"},
    };
    for (auto const& c : cases) {
        vd::MeshData mesh = c.mesh;
        // Every lattice point is (9, 9, 9), so any deformation that went ahead would visibly move
        // the points.
        EXPECT_FALSE(vd::hyperpatchDeform(std::vector<Point>(c.latticePoints, Point(9, 9, 9)), mesh)) << c.why;
        ASSERT_EQ(mesh.points.size(), c.mesh.points.size()) << c.why;
        for (std::size_t i = 0; i < mesh.points.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(mesh.points[i][k], c.mesh.points[i][k]) << c.why;
    }
}

/// The deformation as a plain triple loop over the table, each basis value found where it is
/// used.
void plainDeform(std::vector<Point> const& patch, vd::MeshData& mesh) {
    // Assumes a valid lattice and a non-empty mesh, since the size feeds the Bernstein row d - 2
    // and boxOf reads the first point.
    Box const box = boxOf(mesh.points);
    int const d = vd::hyperpatchLatticeSize(patch.size());
    for (Point& p : mesh.points) {
        // The same map into the unit cube as toUnit in the affine test.
        Point const q = Point(0.5, 0.5, 0.5) + (p - box.c) / box.e;
        double s[3] = {0, 0, 0};
        for (int a = 0; a < d; ++a)
            for (int b = 0; b < d; ++b)
                for (int g = 0; g < d; ++g) {
                    // Index g d d + b d + a: a runs along x and g along z, matching the lattice's
                    // layout.
                    Point const& lp = patch[g * d * d + b * d + a];
                    for (int k = 0; k < 3; ++k)
                        s[k] = s[k] + lp[k] * vd::Bernstein[d - 2][a](q.x) * vd::Bernstein[d - 2][b](q.y) *
                                          vd::Bernstein[d - 2][g](q.z);
                }
        // Maps the weighted sum back to mesh space about the box centre.
        p = Point(box.c.x + (s[0] - 0.5) * box.e, box.c.y + (s[1] - 0.5) * box.e, box.c.z + (s[2] - 0.5) * box.e);
    }
}

TEST(HyperpatchDeform, SameBitsAsThePlainLoop) {
    std::mt19937 gen(77);
    // Lattice coordinates go beyond [0, 1] so the sum is checked on values outside the cube too.
    std::uniform_real_distribution<double> r(-0.2, 1.2);
    for (int d = 2; d <= 5; ++d) {
        std::vector<Point> patch;
        for (int i = 0; i < d * d * d; ++i)
            patch.emplace_back(r(gen), r(gen), r(gen));
        vd::MeshData fast = randomMesh(40u + d, 500, 2);
        vd::MeshData plain = fast;
        ASSERT_TRUE(vd::hyperpatchDeform(patch, fast));
        plainDeform(patch, plain);
        for (std::size_t i = 0; i < fast.points.size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(fast.points[i][k], plain.points[i][k]) << "size " << d << ", point " << i;
    }
}

// Component

TEST(ClassicHyperpatch, Description) {
    vd::ParameterSetData p;
    vd::ClassicHyperpatch patch;
    ASSERT_TRUE(patch.init(p, 2.0));
    EXPECT_EQ(patch.type(), "ClassicHyperpatch");
    EXPECT_EQ(patch.isDeformer(), vd::Simple::DeformMesh);
    EXPECT_FALSE(patch.makesMesh(p));
    EXPECT_TRUE(patch.patchPoints.empty());
    // The size passed to init, 2, is the only value checked; the hyperpatch adds no parameters of
    // its own.
    EXPECT_DOUBLE_EQ(p.getFloat(20102), 2.0) << "only the shared parameters";
    // Eight entries across all four maps, all of them the shared ones.
    EXPECT_EQ(p.floats.size() + p.ints.size() + p.curves.size() + p.bools.size(), 8u);
    std::vector<vd::LinkTypeFlag> flags;
    EXPECT_TRUE(patch.getLinkBehaviour(p, flags, 2));
    // Two children, and both are LinkOther: no child is distributed.
    EXPECT_EQ(flags, (std::vector<vd::LinkTypeFlag>{vd::LinkOther, vd::LinkOther}));

    vd::MeshData mesh = randomMesh(8u, 30, 0);
    std::vector<Point> const before = mesh.points;
    // With no lattice points the deform refuses, so the mesh keeps its original points.
    EXPECT_FALSE(patch.deform(p, mesh)) << "an empty lattice moves nothing";
    patch.patchPoints = std::vector<Point>(8, Point(0.5, 0.5, 0.5));
    EXPECT_TRUE(patch.deform(p, mesh));
    Box const box = boxOf(before);
    for (Point const& q : mesh.points)
        EXPECT_NEAR(Vector(q - box.c).length(), 0.0, 1e-12);
}

TEST(ClassicHyperpatch, SceneSqueezesItsSubtree) {
    // A box of 2 x 1 x 1 under a lattice that halves x about the cube's centre: the gathered box
    // comes out 1 x 1 x 1, about the same centre.
    auto* patch = new vd::ClassicHyperpatch();
    // The size-3 lattice maps x to 0.25 + 0.5 x, halving about 0.5, and leaves y and z as they
    // are.
    patch->patchPoints = lattice(3, [](Vector const& q) -> Point { return Point(0.25 + 0.5 * q.x, q.y, q.z); });
    classictest::CopyScene scene(patch);
    scene.boxParameters().setVector(10600, Vector(2, 1, 1));
    // The 2 x 1 x 1 box is centred at x = 5, so e = 2. Its corners map to q.x of 0 or 1, then to
    // 0.25 or 0.75, then back to x = 5 ± 0.5, while y and z keep their ±0.5.
    scene.moveBox(mt::translate<double>(Vector(5, 0, 0)));
    vd::MeshData const mesh = scene.evaluate();
    ASSERT_FALSE(mesh.points.empty());
    Box const box = boxOf(mesh.points);
    EXPECT_NEAR(box.c.x, 5.0, 1e-12);
    EXPECT_NEAR(box.e, 1.0, 1e-12);
    for (Point const& q : mesh.points) {
        EXPECT_NEAR(std::abs(q.x - 5.0), 0.5, 1e-12) << "every box corner is on a face";
        EXPECT_NEAR(std::abs(q.y), 0.5, 1e-12);
    }
}

} // namespace
