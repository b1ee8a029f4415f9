// The attractor deformer: its fall-off against hand-worked cosines, pushes measured in each
// child's frame, several children acting in turn, a point at the centre left in place, and a
// scene whose sphere grows under an attractor primitive.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "mt/Matrix.h"
#include "mt/Vector.h"
#include "vd/Attractor.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Solid.h"

namespace {

using mt::Matrix;
using mt::Point;
using mt::Vector;
constexpr double pi = std::numbers::pi;
// NaN and infinity feed the rows where a distance has no usable direction.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// The fall-off at distance d of a push of radius 50, worked out from the raised cosine.
double falloff(double d) {
    // At distance 0 the weight is 1, at 25 it is (cos(π/2) + 1)/2 = 0.5, and from 50 on it is 0;
    // the deform table works its expected values with it.
    return d >= 50.0 ? 0.0 : (std::cos(d / 50.0 * pi) + 1.0) / 2.0;
}

// Fall-off functions

struct KernelCase {
    // The row's label, which PrintTo hands gtest so a failing row is named by it instead of by its
    // raw bytes.
    char const* why;
    float d, inner, outer;
    double want;
};
void PrintTo(KernelCase const& c, std::ostream* os) {
    *os << c.why;
}

// Between inner and outer the weight is (cos(π(d − inner)/(outer − inner)) + 1)/2: d = 6 with
// inner 2 and outer 10 gives (6 − 2)/8 = 0.5, cos(π/2) = 0, weight 0.5.
std::vector<KernelCase> const kKernels = {
    {"below inner: full", 1.0f, 2.0f, 10.0f, 1.0},
    {"at inner: the cosine starts at 1", 2.0f, 2.0f, 10.0f, 1.0},
    {"halfway: half", 6.0f, 2.0f, 10.0f, 0.5},
    {"a quarter of the way", 25.0f, 0.0f, 100.0f, (std::cos(pi / 4) + 1.0) / 2.0},
    {"three quarters of the way", 75.0f, 0.0f, 100.0f, (std::cos(3 * pi / 4) + 1.0) / 2.0},
    {"at outer: nothing", 10.0f, 2.0f, 10.0f, 0.0},
    {"beyond outer: nothing", 11.0f, 2.0f, 10.0f, 0.0},
    {"a NaN distance is not below outer", std::numeric_limits<float>::quiet_NaN(), 0.0f, 10.0f, 0.0},
};

class Kernels : public testing::TestWithParam<KernelCase> {};

TEST_P(Kernels, FollowTheRaisedCosine) {
    KernelCase const& c = GetParam();
    // The inputs are floats, so the match is only to 1e-6.
    EXPECT_NEAR(vd::Kernel(c.d, c.inner, c.outer), c.want, 1e-6) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Table, Kernels, testing::ValuesIn(kKernels));

TEST(Attractor, LenIsTheEuclideanLength) {
    // 3, 4, 12 gives exactly 13, so exact equality holds.
    EXPECT_EQ(vd::Len(Point(3, 4, 12)), 13.0f);
    EXPECT_EQ(vd::Len(Point(-2, 0, 0)), 2.0f);
    EXPECT_EQ(vd::Len(Point()), 0.0f);
}

struct DirectionCase {
    char const* why;
    Point p, centre, accBefore;
    float radius, strength;
    Point want;
};
void PrintTo(DirectionCase const& c, std::ostream* os) {
    *os << c.why;
}

// Each push adds strength × falloff(d) along the unit direction from centre to point. For (25, 0,
// 0) with strength 10 that is 10 × 0.5 = 5 along +x. With -10 at (0, -25, 0) the direction is -y,
// so y gains 5.
std::vector<DirectionCase> const kDirections = {
    {"distance 25 of 50: half the strength, away from the centre", {25, 0, 0}, {}, {}, 50, 10, {5, 0, 0}},
    {"negative strength pulls", {0, -25, 0}, {}, {}, 50, -10, {0, 5, 0}},
    {"measured from an offset centre", {1, 1, 26}, {1, 1, 1}, {}, 50, 10, {0, 0, 5}},
    {"adds to what the accumulator holds", {25, 0, 0}, {}, {1, 2, 3}, 50, 10, {6, 2, 3}},
    {"at the radius: nothing", {0, 50, 0}, {}, {1, 2, 3}, 50, 10, {1, 2, 3}},
    {"at the centre: no direction, nothing added", {1, 0, 0}, {1, 0, 0}, {1, 2, 3}, 50, 10, {1, 2, 3}},
    {"closer than a float can tell: nothing added", {1e-300, 0, 0}, {}, {}, 50, 10, {}},
    {"a NaN distance has no direction: nothing added", {kNaN, 0, 0}, {}, {1, 2, 3}, 50, 10, {1, 2, 3}},
    {"an infinite distance: nothing added", {kInf, 0, 0}, {}, {1, 2, 3}, 50, 10, {1, 2, 3}},
};

class Directions : public testing::TestWithParam<DirectionCase> {};

TEST_P(Directions, AccumulateThePush) {
    DirectionCase c = GetParam();
    Point acc = c.accBefore;
    // The function answers true in every row, including those that add nothing.
    EXPECT_TRUE(vd::GetDeformDirectionRecursive(c.p, acc, c.centre, c.radius, c.strength)) << c.why;
    EXPECT_LT((acc - c.want).length(), 1e-5) << c.why << ": got " << acc;
}

INSTANTIATE_TEST_SUITE_P(Table, Directions, testing::ValuesIn(kDirections));

TEST(Attractor, CentreByMode) {
    // Modes 1 to 4 give x, y, z and (1, 1, 1); 0 and any other value, here 9 and -1, give the
    // origin.
    Point const want[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}};
    int const modes[] = {0, 1, 2, 3, 4, 9, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((vd::attractorCentre(modes[i]) - want[i]).length(), 0.0) << "mode " << modes[i];
}

// Deform over a node's children

struct ChildSpec {
    // Written to the child as parameter 5001. A strength of 0 leaves the child out of the deform.
    double strength;
    // Written as parameter 5002, choosing the centre as attractorCentre does.
    int mode;
    Matrix placement; ///< where the primitive stands in the attractor node's space
    // Empty nodes put under the child; the debug test reads their count back.
    int grandchildren = 0;
    bool withPrimitive = true; ///< a child without a component is asked all the same
};

/// A node carrying an attractor with the given children.
struct Scene {
    vd::Node node;

    // Builds one child node per spec in order, since the children act in that order.
    explicit Scene(std::vector<ChildSpec> const& children) {
        node.setObject(new vd::Attractor());
        for (ChildSpec const& c : children) {
            auto* child = new vd::Node();
            if (c.withPrimitive)
                child->setObject(new vd::AttractorPrim());
            child->getParameters().setFloat(5001, c.strength);
            child->getParameters().setInt(5002, c.mode);
            // As the scene loader does: a node's parent-to-object matrix is its placement inverted.
            child->setParentToObject(c.placement.inverted());
            for (int i = 0; i < c.grandchildren; ++i)
                child->insertUnder(new vd::Node(), "");
            node.insertUnder(child, "");
        }
    }

    /// Deforms a mesh of the given points through the attractor, as the scene evaluation does.
    std::vector<Point> deform(std::vector<Point> const& points) {
        vd::MeshData mesh;
        mesh.points = points;
        std::vector<vd::LinkSegment> segments;
        // Passes the node itself, whose children are the primitives, with no segments.
        EXPECT_TRUE(node.getObject()->deform(node.getParameters(), mesh, segments, &node));
        return mesh.points;
    }
};

struct DeformCase {
    char const* why;
    std::vector<ChildSpec> children;
    std::vector<Point> points, want;
};
void PrintTo(DeformCase const& c, std::ostream* os) {
    *os << c.why;
}

// The default-constructed Matrix, used as the identity placement.
Matrix const kIdentity;

// Strength 0.1 pushes 10 × falloff(d): at d = 25 that is 5, so (0, 15, 20) goes to (0, 18, 24).
// Scaled by 2, (50, 0, 0) is at d = 25 in the child's frame and moves 5 there, so 10 in node
// space. With two children the second sees the first's result: 25 becomes 30, then the mode 1
// centre (1, 0, 0) gives d = 29 and a pull of 10 × falloff(29).
std::vector<DeformCase> const kDeforms = {
    {"no children: unchanged", {}, {{25, 0, 0}}, {{25, 0, 0}}},
    {"strength 0 leaves the child out", {{0.0, 0, kIdentity}}, {{25, 0, 0}}, {{25, 0, 0}}},
    {"strength 0.1 at distance 25: 5 units outwards",
     {{0.1, 0, kIdentity}},
     {{25, 0, 0}, {0, -25, 0}, {0, 15, 20}},
     {{30, 0, 0}, {0, -30, 0}, {0, 18, 24}}},
    {"at 50 or beyond: unmoved", {{0.1, 0, kIdentity}}, {{50, 0, 0}, {0, 0, -80}}, {{50, 0, 0}, {0, 0, -80}}},
    {"negative strength pulls inwards", {{-0.1, 0, kIdentity}}, {{25, 0, 0}}, {{20, 0, 0}}},
    {"mode 1 centres on (1, 0, 0)", {{0.1, 1, kIdentity}}, {{26, 0, 0}}, {{31, 0, 0}}},
    {"mode 4 centres on (1, 1, 1)", {{0.1, 4, kIdentity}}, {{1, 1, -24}}, {{1, 1, -29}}},
    {"mode 9 acts as mode 0", {{0.1, 9, kIdentity}}, {{25, 0, 0}}, {{30, 0, 0}}},
    {"a point at the centre stays where it is",
     {{0.1, 0, kIdentity}},
     {{0, 0, 0}, {25, 0, 0}},
     {{0, 0, 0}, {30, 0, 0}}},
    {"a point at an offset centre stays where it is", {{0.3, 3, kIdentity}}, {{0, 0, 1}}, {{0, 0, 1}}},
    {"the push is centred where the primitive is placed",
     {{0.1, 0, mt::translate<double>(Vector(10, 0, 0))}},
     {{35, 0, 0}, {10, 0, 0}},
     {{40, 0, 0}, {10, 0, 0}}},
    {"a primitive placed larger widens the radius",
     {{0.1, 0, mt::scale<double>(2.0)}},
     {{50, 0, 0}, {0, 90, 0}},
     {{60, 0, 0}, {0, 90 + 2 * 10 * falloff(45), 0}}},
    {"a frame too thin to invert (its inverse overflows to NaN) moves no point",
     {{0.1, 0, mt::scale<double>(1e-106)}},
     {{25, 0, 0}, {0, 0, 0}},
     {{25, 0, 0}, {0, 0, 0}}},
    {"a child without a component is asked all the same",
     {{0.1, 0, kIdentity, 0, false}},
     {{25, 0, 0}},
     {{30, 0, 0}}},
    {"two children act in turn, the second on the result of the first",
     {{0.1, 0, kIdentity}, {-0.1, 1, kIdentity}},
     {{25, 0, 0}},
     {{30 - 10 * falloff(29), 0, 0}}},
    {"the same children in the other order",
     {{-0.1, 1, kIdentity}, {0.1, 0, kIdentity}},
     {{25, 0, 0}},
     {{25 - 10 * falloff(24) + 10 * falloff(25 - 10 * falloff(24)), 0, 0}}},
};

class Deforms : public testing::TestWithParam<DeformCase> {};

TEST_P(Deforms, MovePointsAsHandWorked) {
    DeformCase const& c = GetParam();
    Scene scene(c.children);
    std::vector<Point> const got = scene.deform(c.points);
    ASSERT_EQ(got.size(), c.want.size()) << c.why;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Every coordinate must be finite, which the thin-frame row relies on: its inverse
        // overflows, yet no point may become NaN.
        EXPECT_TRUE(std::isfinite(got[i].x) && std::isfinite(got[i].y) && std::isfinite(got[i].z))
            << c.why << ": point " << i;
        EXPECT_LT((got[i] - c.want[i]).length(), 1e-5) << c.why << ": point " << i << " got " << got[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Deforms, testing::ValuesIn(kDeforms));

TEST(Attractor, TellsTheDebugChannelAboutPointsAndUsedChildren) {
    // Collects the debug-channel messages sent while it lives.
    loadertest::CapturedMessages messages;
    // The strength-0 child is left out, so only the grandchild counts of the other two, 2 and 0,
    // follow the point count.
    Scene scene({{0.1, 0, kIdentity, 2}, {0.0, 0, kIdentity, 5}, {0.2, 0, kIdentity, 0}});
    scene.deform({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(messages.debugs,
              (std::vector<std::string>{"Attractor::deform points3", " child: 2", " child: 0"}));
}

TEST(Attractor, NullNodeAndNullChildrenAreLeftAlone) {
    vd::Attractor attractor;
    vd::MeshData mesh;
    mesh.points = {{25, 0, 0}};
    std::vector<vd::LinkSegment> segments;
    vd::ParameterSetData params;
    // With no node there are no children: the call still succeeds and the point stays at 25.
    EXPECT_TRUE(attractor.deform(params, mesh, segments, nullptr));
    EXPECT_EQ(mesh.points[0].x, 25.0);

    Scene scene({{0.1, 0, kIdentity}});
    // A null child is skipped, and the real child still pushes 25 to 30.
    scene.node.insertUnder(nullptr, "");
    std::vector<Point> const got = scene.deform({{25, 0, 0}});
    EXPECT_NEAR(got[0].x, 30.0, 1e-5);
}

TEST(Attractor, DescribesItselfAsALinkedMeshDeformerWithoutParameters) {
    vd::Attractor attractor;
    vd::ParameterSetData params;
    EXPECT_TRUE(attractor.init(params, 100.0));
    EXPECT_TRUE(params.floats.empty() && params.ints.empty() && params.vectors.empty() &&
                params.curves.empty());
    EXPECT_EQ(attractor.type(), "Attractor");
    // isDeformer answers 4, and only the overload taking segments and a node moves points; the
    // plain overload answers false.
    EXPECT_EQ(attractor.isDeformer(), 4);
    vd::MeshData mesh;
    EXPECT_FALSE(attractor.deform(params, mesh)) << "the plain mesh deform is not its kind";
}

// In a scene

/// A sphere of radius 25 and an attractor primitive of strength 0.1, both placed by `placement`
/// under an attractor node, evaluated through the scene graph into a mesh.
vd::MeshData sphereUnderAttractor(Matrix const& placement) {
    // Tree: world, then "attract", holding "ball" (a sphere of radius 25) and "pull" (a primitive
    // of strength 0.1), both under the same placement.
    vd::SceneGraph world;
    auto* attractor = new vd::Node();
    attractor->setName("attract");
    attractor->setObject(new vd::Attractor());
    auto* sphere = new vd::Node();
    sphere->setName("ball");
    sphere->setObject(new vd::Sphere());
    sphere->getParameters().setFloat(10100, 25.0);
    // Both nodes get the inverted placement as their parent-to-object matrix, as Scene does.
    sphere->setParentToObject(placement.inverted());
    auto* prim = new vd::Node();
    prim->setName("pull");
    prim->setObject(new vd::AttractorPrim());
    prim->getParameters().setFloat(5001, 0.1);
    prim->setParentToObject(placement.inverted());
    EXPECT_TRUE(world.insertUnder(attractor, ""));
    EXPECT_TRUE(attractor->insertUnder(sphere, ""));
    EXPECT_TRUE(attractor->insertUnder(prim, ""));

    vd::MeshData mesh;
    {
        vd::OPolygonStream out(mesh, true);
        vd::EHierarchyHelp help(vd::progress);
        EXPECT_TRUE(world.evaluate(help, out));
    }
    return mesh;
}

TEST(Attractor, SceneSphereUnderAnAttractorPrimitiveGrows) {
    // Every point of the sphere is pushed 5 units outwards from the primitive's centre, so the
    // result is a sphere of radius 30.
    vd::MeshData const mesh = sphereUnderAttractor(Matrix());
    // The sphere's tessellation gives 20 points and 16 polygons; each point is checked below.
    ASSERT_EQ(mesh.getPointCount(), 20u);
    ASSERT_EQ(mesh.getPolyCount(), 16u);
    for (Point const& p : mesh.points)
        EXPECT_NEAR(Vector(p).length(), 30.0, 1e-5) << p;
}

TEST(Attractor, ScenePushFollowsThePrimitivesPlacement) {
    // Both placed at (100, 0, 0): the sphere grows about its own centre exactly as at the origin.
    vd::MeshData const mesh = sphereUnderAttractor(mt::translate<double>(Vector(100, 0, 0)));
    ASSERT_EQ(mesh.getPointCount(), 20u);
    for (Point const& p : mesh.points)
        EXPECT_NEAR((p - Point(100, 0, 0)).length(), 30.0, 1e-5) << p;
}

} // namespace
