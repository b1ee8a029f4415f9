/*
 * Tests the two host adapters C4dLine and C4dObject. C4dLine reads a host LineObject through a
 * matrix, converting host (x, y, z) to engine (x, z, y), and writes points back without the
 * matrix. C4dObject wraps a host object as an engine node: its name, matrices, mesh or spline, and
 * ray casts. The ray casts go against a polygon current state that the node makes once and keeps.
 * makeLine and makeCube build the host geometry, and objects never inserted into a document are
 * freed with freeObject.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Axes.h"
#include "C4dObject.h"
#include "HostAdapterSupport.h"
#include "Session.h"

using plugintest::nearPoint;
using plugintest::sameMatrix;
using plugintest::samePoint;

namespace {

/// A line of the given segments; point k is (x[k], 0, 0) in host axes with parameter r[k].
LineObject* makeLine(std::vector<Int32> const& segments, std::vector<double> const& x, std::vector<double> const& r) {
    // Allocated with the point count and the segment count. Each segment's cnt is set from
    // segments, and each point's line parameter from r.
    LineObject* l = LineObject::Alloc(static_cast<Int32>(x.size()), static_cast<Int32>(segments.size()));
    for (std::size_t s = 0; s < segments.size(); ++s)
        l->GetSegmentW()[s].cnt = segments[s];
    for (std::size_t k = 0; k < x.size(); ++k) {
        l->GetPointW()[k] = Vector64(x[k], 0, 0);
        l->GetLineW()[k] = r[k];
    }
    return l;
}

/// The cube of corners +-h about the origin, in host axes.
PolygonObject* makeCube(double h) {
    PolygonObject* op = PolygonObject::Alloc(8, 6);
    for (Int32 k = 0; k < 8; ++k)
        op->GetPointW()[k] = Vector64(k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h);
    // Six quads over those corner indices, one per face of the cube.
    CPolygon const faces[6] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (Int32 f = 0; f < 6; ++f)
        op->GetPolygonW()[f] = faces[f];
    return op;
}

// Used only for lines and cubes the test never inserted into a document.
void freeObject(BaseObject* op) {
    BaseObject::Free(op);
}

} // namespace

TEST(Line, UniformPosition) {
    host::Session session;
    // One segment: parameters 0, 0.5, 1 at x = 0, 1, 2.
    LineObject* one = makeLine({3}, {0, 1, 2}, {0, 0.5, 1});
    // Two segments of three points: the second runs x = 10, 11, 12 over parameters 0, 1, 2.
    LineObject* two = makeLine({3, 3}, {0, 1, 2, 10, 11, 12}, {0, 0.5, 1, 0, 1, 2});
    // none is default-constructed with no line behind it; every position it answers is the origin.
    C4dLine a(one, Matrix64(), 0), b(two, Matrix64(), 0), none;
    struct Case {
        char const* why;
        C4dLine const* line;
        double t;
        unsigned segment;
        mt::Point want;
    };
    // Trace for the first row: t = 0.25 lies halfway between the parameters 0 and 0.5, so the
    // position is halfway between x = 0 and x = 1. In segment 1 of b, t = 1.5 lies between the
    // parameters 1 and 2, giving x = 11.5.
    Case const cases[] = {
        {"halfway between the first two points", &a, 0.25, 0, {0.5, 0, 0}},
        {"on a point's own parameter", &a, 0.5, 0, {1, 0, 0}},
        {"past the last parameter: the last point", &a, 2.0, 0, {2, 0, 0}},
        {"before the first parameter: the first point", &a, -1.0, 0, {0, 0, 0}},
        {"a segment that does not exist", &a, 0.5, 1, {0, 0, 0}},
        {"past the end of the second segment: its own last point", &b, 5.0, 1, {12, 0, 0}},
        {"inside the second segment", &b, 1.5, 1, {11.5, 0, 0}},
        {"no line", &none, 0.5, 0, {0, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(nearPoint(c.line->uniformPosition(c.t, c.segment), c.want));
    }
    freeObject(one);
    freeObject(two);
}

TEST(Line, ReadsThroughTheMatrixAndWritesWithout) {
    host::Session session;
    // Segment 0 holds point 0 and segment 1 holds points 1 and 2. Only segment 1 is closed;
    // segment 5 does not exist and reads as open.
    LineObject* l = makeLine({1, 2}, {0, 1, 2}, {0, 0, 1});
    l->GetSegmentW()[1].closed = true;
    l->GetPointW()[1] = Vector64(1, 2, 3);
    Matrix64 const shift(Vector64(0, 0, 10), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1));
    C4dLine line(l, shift, 0);
    EXPECT_EQ(line.getSegmentCount(), 2u);
    EXPECT_EQ(line.getSegmentPointCount(1), 2u);
    EXPECT_EQ(line.getSegmentPointCount(2), 0u);
    EXPECT_TRUE(line.isSegmentClosed(1));
    EXPECT_FALSE(line.isSegmentClosed(0));
    EXPECT_FALSE(line.isSegmentClosed(5));
    double t = -1;
    mt::Point p;
    // getLinearPoint indexes points across all segments. Point 2 has parameter 1.
    ASSERT_TRUE(line.getLinearPoint(2, t, p));
    EXPECT_EQ(t, 1.0);
    // Host (2, 0, 10) is engine (2, 10, 0).
    EXPECT_TRUE(samePoint(p, mt::Point(2, 10, 0)));
    ASSERT_TRUE(line.getLinearPoint(1, t, p));
    // Host (1, 2, 3) shifted to (1, 2, 13) reads as engine (1, 13, 2).
    EXPECT_TRUE(samePoint(p, mt::Point(1, 13, 2)));
    // Past the last point nothing is read.
    EXPECT_FALSE(line.getLinearPoint(3, t, p));

    // Writing does not apply the matrix: what is written reads back shifted.
    EXPECT_TRUE(line.isEditable());
    EXPECT_FALSE(line.init(3, 2));
    // Engine (4, 5, 6) is stored as host (4, 6, 5), without the shift. The parameter 7.0 is not
    // stored: the line's parameter stays 0.0.
    ASSERT_TRUE(line.setLinearPoint(0, 7.0, mt::Point(4, 5, 6)));
    EXPECT_EQ(l->GetPointR()[0], Vector64(4, 6, 5));
    EXPECT_EQ(l->GetLineR()[0], 0.0);
    ASSERT_TRUE(line.getLinearPoint(0, t, p));
    // Read back through the shift, host (4, 6, 15) becomes engine (4, 15, 6).
    EXPECT_TRUE(samePoint(p, mt::Point(4, 15, 6)));
    EXPECT_FALSE(line.setLinearPoint(3, 0, mt::Point()));
    EXPECT_TRUE(line.finish());
    // finish and operator! tell a line-backed C4dLine from a default-constructed one.
    EXPECT_FALSE(C4dLine().finish());
    EXPECT_FALSE(!line);
    EXPECT_TRUE(!C4dLine());
    freeObject(l);
}

// With a null object the node is marked broken, and every query answers an empty or identity value
// or a miss.
TEST(ObjectNode, NullObject) {
    host::Session session;
    C4dObject node(static_cast<BaseObject*>(nullptr), nullptr);
    EXPECT_TRUE(node.broken);
    EXPECT_EQ(node.getName(), "");
    EXPECT_TRUE(sameMatrix(node.getWorldToObject(), mt::BaseMatrix<double>()));
    EXPECT_TRUE(sameMatrix(node.getParentToObject(), mt::BaseMatrix<double>()));
    EXPECT_EQ(node.getObjSpline(), nullptr);
    EXPECT_EQ(node.getObjMesh(), nullptr);
    EXPECT_EQ(node.intersect(mt::Point(), mt::Vector(0, 0, 1), false), -1.0);
}

TEST(ObjectNode, NameMatricesMeshAndSpline) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* parent = BaseObject::Alloc(Onull);
    PolygonObject* cube = makeCube(0.5);
    cube->SetName(String("Cube"));
    doc->InsertObject(parent, nullptr, nullptr);
    doc->InsertObject(cube, parent, nullptr);
    parent->SetMl(Matrix64(Vector64(0, 5, 0), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1)));
    cube->SetMl(Matrix64(Vector64(1, 0, 0), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1)));
    C4dObject node(cube, doc);
    EXPECT_FALSE(node.broken);
    EXPECT_EQ(node.getName(), "Cube");
    // Host offsets (1, 5, 0) and (1, 0, 0) in engine axes.
    EXPECT_TRUE(samePoint(mt::Point(node.getWorldToObject().at(3, 0), node.getWorldToObject().at(3, 1),
                                    node.getWorldToObject().at(3, 2)),
                          mt::Point(1, 0, 5)));
    EXPECT_TRUE(sameMatrix(node.getParentToObject(), C4dToVerdo(cube->GetMl())));
    ASSERT_NE(node.getObjMesh(), nullptr);
    EXPECT_EQ(node.getObjMesh()->getPolyCount(), 6u);
    EXPECT_EQ(node.getObjSpline(), nullptr);

    LineObject* l = makeLine({2}, {0, 1}, {0, 1});
    doc->InsertObject(l, nullptr, nullptr);
    // Over a line the node answers a spline with the line's 2 points and no mesh.
    C4dObject lineNode(l, doc);
    ASSERT_NE(lineNode.getObjSpline(), nullptr);
    EXPECT_EQ(lineNode.getObjSpline()->getLinearPointCount(), 2u);
    EXPECT_EQ(lineNode.getObjMesh(), nullptr);
}

TEST(ObjectNode, IntersectAnswersDistanceAlongTheRayAsGiven) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    // A unit cube scaled by 2 spans -1 to 1 in the world.
    PolygonObject* cube = makeCube(0.5);
    doc->InsertObject(cube, nullptr, nullptr);
    cube->SetMl(MatrixScale(Vector64(2, 2, 2)));
    C4dObject node(cube, doc);
    struct Case {
        char const* why;
        mt::Point origin;
        mt::Vector direction;
        bool limited;
        double want;
    };
    // The limited rows show that the answer is always a world distance, never a fraction of the
    // direction. A direction of length 3 from z = -5 stops at z = -2 when limited and misses. A
    // zero direction always misses.
    Case const cases[] = {
        {"unit direction: world distance to the face", {0, 0, -5}, {0, 0, 1}, false, 4.0},
        {"long direction, limited, reaches the face: still world distance", {0, 0, -5}, {0, 0, 10}, true, 4.0},
        {"limited and too short to reach the face", {0, 0, -5}, {0, 0, 3}, true, -1.0},
        {"unlimited: the same short direction hits", {0, 0, -5}, {0, 0, 3}, false, 4.0},
        {"from inside: the far face", {0, 0, 0}, {1, 0, 0}, false, 1.0},
        {"pointing away", {0, 0, -5}, {0, 0, -1}, false, -1.0},
        {"passing beside", {3, 0, -5}, {0, 0, 1}, false, -1.0},
        {"zero direction", {0, 0, -5}, {0, 0, 0}, false, -1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(node.intersect(c.origin, c.direction, c.limited), c.want, 1e-12);
    }
}

TEST(ObjectNode, IntersectThroughTheCurrentState) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* generator = BaseObject::Alloc(Onull);
    doc->InsertObject(generator, nullptr, nullptr);
    generator->SetMl(Matrix64(Vector64(0, 0, 10), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1)));
    // The generator is a null object, so it has no mesh of its own; the cube in its cache is what
    // the rays hit.
    host::setCache(generator, makeCube(1.0));
    C4dObject node(generator, doc);
    EXPECT_EQ(node.getObjMesh(), nullptr);
    // Engine z is host y... the generator sits at host z = 10, engine y = 10.
    EXPECT_NEAR(node.intersect(mt::Point(0, 5, 0), mt::Vector(0, 2, 0), false), 4.0, 1e-12);
    ASSERT_NE(node.currentState, nullptr);
    PolygonObject* made = node.currentState;
    // Made once: a second cast reuses it.
    EXPECT_NEAR(node.intersect(mt::Point(0, 15, 0), mt::Vector(0, -1, 0), false), 4.0, 1e-12);
    EXPECT_EQ(node.currentState, made);
    // The current state is a polygon object of the node's own, not the generator's cache itself.
    EXPECT_NE(static_cast<BaseObject*>(made), generator->GetCache());

    BaseObject* empty = BaseObject::Alloc(Onull);
    doc->InsertObject(empty, nullptr, nullptr);
    C4dObject emptyNode(empty, doc);
    // An object with nothing in its cache leaves currentState null and misses.
    EXPECT_EQ(emptyNode.intersect(mt::Point(0, 0, -5), mt::Vector(0, 0, 1), false), -1.0);
    EXPECT_EQ(emptyNode.currentState, nullptr);
}

TEST(ObjectNode, ACurrentStateWithoutPolygonsIsMadeOnceToo) {
    // A generator whose current state is a line has nothing to hit. The answer stands for the
    // node's life: a branch pruned by a long spline casts a ray per ring and must not remake the
    // spline for each. Swapping the generator's cache for a cube shows the state is not remade.
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* generator = BaseObject::Alloc(Onull);
    doc->InsertObject(generator, nullptr, nullptr);
    host::setCache(generator, makeLine({2}, {-5, 5}, {0, 1}));
    C4dObject node(generator, doc);
    EXPECT_EQ(node.intersect(mt::Point(0, -5, 0), mt::Vector(0, 1, 0), false), -1.0);
    EXPECT_EQ(node.currentState, nullptr);
    host::setCache(generator, makeCube(1.0));
    EXPECT_EQ(node.intersect(mt::Point(0, -5, 0), mt::Vector(0, 1, 0), false), -1.0);
    EXPECT_EQ(node.currentState, nullptr);
    // A fresh node sees the cube: the miss above was the remembered line, not the ray.
    C4dObject fresh(generator, doc);
    // Trace: the cube spans engine y = -1 to 1, and a ray from y = -5 hits it at 4.
    EXPECT_NEAR(fresh.intersect(mt::Point(0, -5, 0), mt::Vector(0, 1, 0), false), 4.0, 1e-12);
}

TEST(ObjectNode, AHostPrimitiveIsCastAtAsItsPolygons) {
    // The prune casts at what its objects show: a host cube of 2 a side standing at host z = 10
    // (engine y = 10) is hit on its near face, 4 along a ray from engine y = 5.
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* cube = BaseObject::Alloc(Ocube);
    // Id 1100 gets (2, 2, 2), which this test's comment reads as a cube of 2 a side.
    cube->GetDataInstance()->SetVector(1100, Vector64(2, 2, 2));
    doc->InsertObject(cube, nullptr, nullptr);
    cube->SetMl(Matrix64(Vector64(0, 0, 10), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1)));
    C4dObject node(cube, doc);
    EXPECT_NEAR(node.intersect(mt::Point(0, 5, 0), mt::Vector(0, 2, 0), false), 4.0, 1e-12);
    // At engine x = 5 the ray passes beside the cube, whose faces lie at x = +-1.
    EXPECT_EQ(node.intersect(mt::Point(5, 5, 0), mt::Vector(0, 2, 0), false), -1.0) << "a ray beside it";
}

TEST(ObjectNode, NodeOverALineHasNoHits) {
    host::Session session;
    LineObject* l = makeLine({2}, {0, 1}, {0, 1});
    // Built from a line and a matrix instead of a document object: it is broken and has no object,
    // yet still answers the spline.
    C4dObject node(l, Matrix64());
    EXPECT_TRUE(node.broken);
    EXPECT_EQ(node.object, nullptr);
    ASSERT_NE(node.getObjSpline(), nullptr);
    EXPECT_EQ(node.intersect(mt::Point(0, 0, -5), mt::Vector(0, 0, 1), false), -1.0);
    freeObject(l);
}

TEST(ObjectNode, FailedColliderAllocationMisses) {
    host::Session session;
    PolygonObject* cube = makeCube(0.5);
    C4dObject node(cube, nullptr);
    // Only the first cast's allocation fails, and it misses. That failure is not remembered: the
    // second cast allocates and hits the face at z = -0.5, 4.5 from the origin.
    session.failNextAllocation();
    EXPECT_EQ(node.intersect(mt::Point(0, 0, -5), mt::Vector(0, 0, 1), false), -1.0);
    EXPECT_NEAR(node.intersect(mt::Point(0, 0, -5), mt::Vector(0, 0, 1), false), 4.5, 1e-12);
    freeObject(cube);
}
