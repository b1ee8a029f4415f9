#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../core/MeshVolume.h"
#include "../core/SplineNode.h"
#include "mt/Matrix.h"
#include "vd/Branch.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/MeshData.h"
#include "vd/Budget.h"
#include "vd/Message.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"
#include "vd/Solid.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

vd::GEKeyWord kw(int k) {
    return static_cast<vd::GEKeyWord>(k);
}
vd::GEToken tok(int t) {
    return static_cast<vd::GEToken>(t);
}

Matrix translation(double x, double y, double z) {
    return mt::translate<double>(Vector(x, y, z));
}

// Streams

/// Records everything written as short text events ("K2", "T4", "I3", "D0.5", "[", "]", "P(x,y,z)",
/// "M" with the matrix kept aside, "S:text"), optionally passing it on to another stream. It
/// also checks that every name index it receives is one it declared itself.
class Recorder : public vd::OGeomStream {
public:
    explicit Recorder(vd::OGeomStream* next = nullptr) : next_(next) {}

    unsigned int declareString(std::string const& s) override {
        declared.push_back(s);
        if (next_)
            next_->declareString(s);
        return static_cast<unsigned int>(declared.size() - 1);
    }
    vd::OGeomStream& operator<<(mt::Normal const& n) override { return pass("N", n); }
    vd::OGeomStream& operator<<(mt::Hpoint const& h) override { return pass("H", h); }
    vd::OGeomStream& operator<<(mt::Point const& p) override {
        std::ostringstream os;
        os << "P(" << p.x << "," << p.y << "," << p.z << ")";
        return pass(os.str(), p);
    }
    vd::OGeomStream& operator<<(Matrix const& m) override {
        matrices.push_back(m);
        return pass("M", m);
    }
    vd::OGeomStream& operator<<(std::string const& s) override { return pass("S:" + s, s); }
    vd::OGeomStream& operator<<(int i) override {
        if (events.size() >= 2 && events.back() == "T4" && events[events.size() - 2] == "K8") {
            if (i < 0 || i >= static_cast<int>(declared.size()))
                badNames.push_back(i);
            else
                names.push_back(declared[static_cast<std::size_t>(i)]);
        }
        return pass("I" + std::to_string(i), i);
    }
    vd::OGeomStream& operator<<(double d) override {
        std::ostringstream os;
        os << "D" << d;
        return pass(os.str(), d);
    }
    vd::OGeomStream& operator<<(vd::GEKeyWord k) override { return pass("K" + std::to_string(int(k)), k); }
    vd::OGeomStream& operator<<(vd::GEToken t) override { return pass("T" + std::to_string(int(t)), t); }
    vd::OGeomStream& operator<<(char c) override { return pass(std::string(1, c), c); }

    /// The name most recently given with keyword 8.
    std::string currentName() const { return names.empty() ? std::string() : names.back(); }

    std::vector<std::string> events;
    std::vector<Matrix> matrices;
    std::vector<std::string> declared;
    std::vector<std::string> names; ///< names resolved from keyword 8 indices, in order
    std::vector<int> badNames;      ///< indices this stream never declared

private:
    template <typename T> vd::OGeomStream& pass(std::string e, T const& value) {
        events.push_back(std::move(e));
        if (next_)
            *next_ << value;
        return *this;
    }
    vd::OGeomStream* next_;
};

/// The name and material in force in a stream, whatever kind of stream it is.
std::string nameInForce(vd::OGeomStream& out) {
    if (auto* r = dynamic_cast<Recorder*>(&out))
        return r->currentName();
    if (auto* b = dynamic_cast<vd::OBaseGeomStream*>(&out))
        return b->getCurrentAttributes().name;
    return "?";
}

// Components written for these tests

/// What a component saw in one evaluation.
struct Seen {
    std::string node; ///< the component's label
    Matrix world, parent;
    double s6000 = 0, s6003 = 0, s6004 = 0;
    int i6001 = 0, i6002 = 0;
    vd::BaseNode const* primitive = nullptr;
    vd::BaseNode const* prune = nullptr;
    int mask = 0;
    std::string name; ///< name in force in the stream
};

struct DeformCall {
    std::string node;
    unsigned int points = 0;
    vd::ParameterSet const* params = nullptr;
    void* sceneNode = nullptr;
    std::size_t segments = 0;
};

struct Journal {
    std::vector<Seen> seen;
    std::vector<DeformCall> deforms;

    std::vector<std::string> order() const {
        std::vector<std::string> r;
        for (Seen const& s : seen)
            r.push_back(s.node);
        return r;
    }
    Seen const* find(std::string const& label) const {
        for (Seen const& s : seen)
            if (s.node == label)
                return &s;
        return nullptr;
    }
};

/// Writes the unit square (0,0,0) (1,0,0) (1,1,0) (0,1,0) as one polygon list with texture
/// corners (0,0) (1,0) (1,1) (0,1).
void writeUnitQuad(vd::OGeomStream& out) {
    out << kw(10) << 1 << '[' << 0 << 1 << 2 << 3 << ']';
    out << '[' << tok(1) << Point(0, 0, 0) << Point(1, 0, 0) << Point(1, 1, 0) << Point(0, 1, 0) << ']';
    out << '[' << tok(2) << 0.0 << 0.0 << 1.0 << 0.0 << 1.0 << 1.0 << 0.0 << 1.0 << ']';
}

/// A configurable component: emits the unit square, answers chosen flags and segments (the
/// plain component's behaviour when none are chosen), and may deform the gathered mesh by
/// moving its points.
class TestComponent : public vd::Simple {
public:
    TestComponent(std::string label, Journal* journal) : label_(std::move(label)), journal_(journal) {}

    std::string typeName = "Test";
    bool quad = true;
    std::optional<std::vector<vd::LinkTypeFlag>> flags;
    std::optional<std::vector<vd::LinkSegment>> segments;
    int kind = 0;
    Vector move{0, 0, 0};
    /// Claims to write nothing (set it only together with `quad = false`).
    bool silent = false;

    std::string type() const override { return typeName; }
    int isDeformer() const override { return kind; }
    bool writesNothing(vd::ParameterSet const&) const override { return silent; }

    bool getLinkBehaviour(vd::ParameterSet const& p, std::vector<vd::LinkTypeFlag>& out,
                          unsigned int nChildren) const override {
        if (!flags)
            return Simple::getLinkBehaviour(p, out, nChildren);
        out.insert(out.end(), flags->begin(), flags->end());
        return true;
    }

    int evaluate(vd::ParameterSet const& p, vd::OGeomStream& out, int mask,
                 std::vector<vd::LinkSegment>& segs, double lod) override {
        Seen s;
        s.node = label_;
        s.world = p.getMatrix(1004, nullptr);
        s.parent = p.getMatrix(1005, nullptr);
        s.s6000 = p.getFloat(6000, nullptr);
        s.s6003 = p.getFloat(6003, nullptr);
        s.s6004 = p.getFloat(6004, nullptr);
        s.i6001 = p.getInt(6001, nullptr);
        s.i6002 = p.getInt(6002, nullptr);
        s.primitive = p.getObject(1006, nullptr);
        s.prune = p.getObject(1120, nullptr);
        s.mask = mask;
        s.name = nameInForce(out);
        journal_->seen.push_back(s);
        if (quad)
            writeUnitQuad(out);
        if (!segments)
            return Simple::evaluate(p, out, mask, segs, lod);
        int served = 0;
        for (vd::LinkSegment const& seg : *segments) {
            segs.push_back(seg);
            served |= seg.type;
        }
        return served & mask;
    }

    bool deform(vd::ParameterSet const& p, vd::EditableMesh& mesh) const override {
        record(p, mesh, nullptr, 0);
        return movePoints(mesh);
    }
    bool deform(vd::ParameterSet const& p, vd::EditableMesh& mesh, std::vector<vd::LinkSegment>& segs,
                void* node) const override {
        record(p, mesh, node, segs.size());
        return movePoints(mesh);
    }

private:
    void record(vd::ParameterSet const& p, vd::EditableMesh const& mesh, void* node,
                std::size_t nSegs) const {
        journal_->deforms.push_back({label_, mesh.getPointCount(), &p, node, nSegs});
    }
    bool movePoints(vd::EditableMesh& mesh) const {
        for (unsigned int i = 0; i < mesh.getPointCount(); ++i)
            mesh.setPoint(i, mesh.getPoint(i) + move);
        return true;
    }

    std::string label_;
    Journal* journal_;
};

/// A scene built by hand: nodes are named after their labels and carry a TestComponent.
class Scene {
public:
    vd::SceneGraph root;
    Journal journal;

    /// Adds a node under `parent` (empty: the root), placed by `placement` (the loader stores its
    /// inverse as parent-to-object).
    TestComponent& add(std::string const& label, std::string const& parent = "",
                       Matrix const& placement = Matrix()) {
        vd::Node* n = node(label, placement);
        auto* c = new TestComponent(label, &journal);
        n->setObject(c);
        EXPECT_TRUE(root.insertUnder(n, parent)) << label;
        return *c;
    }
    /// Adds a node without a component.
    vd::Node& addEmpty(std::string const& label, std::string const& parent = "") {
        vd::Node* n = node(label, Matrix());
        EXPECT_TRUE(root.insertUnder(n, parent)) << label;
        return *n;
    }
    vd::Node* find(std::string const& label) { return nodes_.at(label); }

    /// Evaluates the whole scene into `mesh` through a polygon stream; keeps the tokens too.
    void evaluateInto(vd::MeshData& mesh, vd::Progress const& channel = vd::progress) {
        vd::OPolygonStream stream(mesh, true);
        recorder.emplace(&stream);
        vd::EHierarchyHelp help(channel);
        EXPECT_TRUE(root.evaluate(help, *recorder));
        stream.flush();
    }

    std::optional<Recorder> recorder;

private:
    vd::Node* node(std::string const& label, Matrix const& placement) {
        auto* n = new vd::Node();
        n->setName(label);
        n->setParentToObject(placement.inverted());
        nodes_[label] = n;
        return n;
    }
    std::map<std::string, vd::Node*> nodes_;
};

vd::LinkSegment segmentOf(vd::LinkTypeFlag type, std::vector<vd::Link> links) {
    vd::LinkSegment s(type);
    s.links = std::move(links);
    return s;
}

/// The point count and the points of the i-th placed unit square, which must be the square
/// moved by `offset`.
void expectSquareAt(vd::MeshData const& mesh, unsigned int i, Vector const& offset, char const* why = "") {
    ASSERT_GE(mesh.points.size(), 4u * (i + 1)) << why;
    Point const square[4] = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
    for (unsigned int k = 0; k < 4; ++k) {
        Point want = square[k] + offset;
        Point got = mesh.points[4 * i + k];
        EXPECT_NEAR(got.x, want.x, 1e-12) << why << " square " << i << " corner " << k;
        EXPECT_NEAR(got.y, want.y, 1e-12) << why << " square " << i << " corner " << k;
        EXPECT_NEAR(got.z, want.z, 1e-12) << why << " square " << i << " corner " << k;
    }
}

void expectMatrixNear(Matrix const& a, Matrix const& b, double eps = 1e-12) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), eps) << "element (" << r << ", " << c << ")";
}

class ProgressLog : public vd::ProgressHandler {
public:
    void init(std::string const&) override {}
    void clear() override {}
    void spin() override {}
    void setVal(double v) override { values.push_back(v); }
    bool getCancel() const override { return false; }
    std::vector<double> values;
};

} // namespace

// The walk's own wrapper

TEST(SceneEvaluate, EmptySceneWritesOnlyTheRootWrapper) {
    vd::SceneGraph root;
    Recorder out;
    ProgressLog log;
    vd::Progress channel;
    channel.setHandler(&log);
    vd::EHierarchyHelp help(channel);

    EXPECT_TRUE(root.evaluate(help, out));

    std::vector<std::string> want{"K2", "K6", "M", "K8", "T4", "I0", "K3"};
    EXPECT_EQ(out.events, want);
    ASSERT_EQ(out.matrices.size(), 1u);
    expectMatrixNear(out.matrices[0], Matrix());
    EXPECT_EQ(out.declared, std::vector<std::string>{"World"});
    EXPECT_EQ(log.values, std::vector<double>{0.0});
}

TEST(SceneEvaluate, RootChildLandsAtItsPlacement) {
    Scene s;
    s.add("A", "", translation(1, 2, 3));
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(mesh.points.size(), 4u);
    expectSquareAt(mesh, 0, Vector(1, 2, 3));
    // The child's world-to-object matrix is its own parent-to-object matrix.
    Seen const* a = s.journal.find("A");
    ASSERT_NE(a, nullptr);
    expectMatrixNear(a->world, translation(-1, -2, -3));
    expectMatrixNear(a->parent, translation(-1, -2, -3));
    // Its geometry is wrapped with its placement in the world (the root's wrapper comes first).
    ASSERT_EQ(s.recorder->matrices.size(), 2u);
    expectMatrixNear(s.recorder->matrices[1], translation(1, 2, 3));
    EXPECT_EQ(mesh.polygons.size(), 1u) << "the root's plain component writes no geometry";
}

TEST(SceneEvaluate, PlacementComposesNodeLinkAndParentTransforms) {
    // Parent at x = 10; its link frame has the axes right = +y, front = -x, up = +z at (0, 5, 0);
    // the child sits 1 up in that frame. A local point p lands at p * B * F * A:
    // (1, 0, 0) -> (1, 0, 1) -> (0, 1, 1) + (0, 5, 0) -> (10, 6, 1).
    Scene s;
    TestComponent& p = s.add("P", "", translation(10, 0, 0));
    p.quad = false;
    Matrix frame(Vector(0, 0, 1), Vector(0, 1, 0), Vector(-1, 0, 0), Point(0, 5, 0));
    p.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, {vd::Link(frame, false)})};
    s.add("C", "P", translation(0, 0, 1));
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(mesh.points.size(), 4u);
    Point const want[4] = {Point(10, 5, 1), Point(10, 6, 1), Point(9, 6, 1), Point(9, 5, 1)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(mesh.points[k].x, want[k].x, 1e-12) << k;
        EXPECT_NEAR(mesh.points[k].y, want[k].y, 1e-12) << k;
        EXPECT_NEAR(mesh.points[k].z, want[k].z, 1e-12) << k;
    }
    // The child's world-to-object matrix maps a world point back into its own coordinates.
    Seen const* c = s.journal.find("C");
    ASSERT_NE(c, nullptr);
    Point back = c->world * Point(9, 6, 1);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    EXPECT_NEAR(back.z, 0, 1e-12);
    expectMatrixNear(c->parent, translation(0, 0, -1));
}

// Instancing

TEST(SceneEvaluate, SharedChildIsEvaluatedUnderEachParent) {
    Scene s;
    s.add("P1", "", translation(10, 0, 0)).quad = false;
    s.add("P2", "", translation(20, 0, 0)).quad = false;
    s.add("S", "P1");
    ASSERT_TRUE(s.root.insertUnder(s.find("S"), "P2"));
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(mesh.points.size(), 8u);
    expectSquareAt(mesh, 0, Vector(10, 0, 0), "under P1");
    expectSquareAt(mesh, 1, Vector(20, 0, 0), "under P2");
    std::vector<std::string> order{"P1", "S", "P2", "S"};
    EXPECT_EQ(s.journal.order(), order);
    // Both placements carry the same name, declared once.
    EXPECT_EQ(s.journal.seen[1].name, "S");
    EXPECT_EQ(s.journal.seen[3].name, "S");
    EXPECT_EQ(std::count(s.recorder->declared.begin(), s.recorder->declared.end(), "S"), 1);
}

// Materials

TEST(SceneEvaluate, MaterialsAreInheritedAndOverridden) {
    struct Row {
        char const* node;
        int own;      // the node's material ID
        int expected; // the material of its polygons
        char const* why;
    };
    // Chain: World -> A -> B -> C, and World -> D beside it.
    Row const rows[] = {
        {"A", 3, 3, "its own material"},
        {"B", -1, 3, "inherits A's"},
        {"C", 5, 5, "overrides the inherited one"},
        {"D", -1, -1, "nothing in force: no material"},
    };
    Scene s;
    s.add("A");
    s.add("B", "A");
    s.add("C", "B");
    s.add("D");
    for (Row const& row : rows)
        s.find(row.node)->setMaterialID(row.own);
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(s.journal.order(), (std::vector<std::string>{"A", "B", "C", "D"}));
    ASSERT_EQ(mesh.polygons.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(mesh.polygons[i].material, rows[i].expected) << rows[i].node << ": " << rows[i].why;
    // Only nodes with a material in force write keyword 7.
    EXPECT_EQ(std::count(s.recorder->events.begin(), s.recorder->events.end(), "K7"), 3);
}

// Hidden subtrees

TEST(SceneEvaluate, HiddenSubtreeContributesNothing) {
    Scene s;
    ProgressLog log;
    vd::Progress channel;
    channel.setHandler(&log);
    s.add("H", "", translation(5, 0, 0));
    s.add("Below", "H");
    s.add("Sibling", "", translation(7, 0, 0));
    s.find("H")->setHide(true);
    vd::MeshData mesh;
    s.evaluateInto(mesh, channel);

    EXPECT_EQ(s.journal.order(), std::vector<std::string>{"Sibling"});
    ASSERT_EQ(mesh.points.size(), 4u);
    expectSquareAt(mesh, 0, Vector(7, 0, 0));
    // The root and the sibling report progress; the hidden node does not.
    EXPECT_EQ(log.values.size(), 2u);
    EXPECT_EQ(std::count(s.recorder->declared.begin(), s.recorder->declared.end(), "H"), 0);
}

// Prune nodes

TEST(SceneEvaluate, PruneNodeIsSeenByItselfAndEverythingBelow) {
    Scene s;
    s.add("P").typeName = "ClassicPrune";
    s.add("Q", "P");
    s.add("R", "Q");
    s.add("Other");
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    vd::Node const* prune = s.find("P");
    struct Row {
        char const* node;
        vd::BaseNode const* expected;
    };
    Row const rows[] = {{"P", prune}, {"Q", prune}, {"R", prune}, {"Other", nullptr}};
    for (Row const& row : rows) {
        Seen const* seen = s.journal.find(row.node);
        ASSERT_NE(seen, nullptr) << row.node;
        EXPECT_EQ(seen->prune, row.expected) << row.node;
    }
}

// Link types and placements

TEST(SceneEvaluate, PrimitiveChildIsHandedOverAndLeftOutOfTheMask) {
    Scene s;
    TestComponent& b = s.add("B");
    b.flags = std::vector<vd::LinkTypeFlag>{vd::LinkPrimitive, vd::LinkDistributed, vd::LinkEnd};
    b.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkDistributed, {vd::Link()})};
    s.add("X", "B");
    s.add("Y", "B");
    s.add("Z", "B");
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    Seen const* seen = s.journal.find("B");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->primitive, s.find("X"));
    EXPECT_EQ(seen->mask, vd::LinkDistributed | vd::LinkEnd);
    // X has no type-1 segment and Z no type-8 segment: only Y is placed.
    EXPECT_EQ(s.journal.order(), (std::vector<std::string>{"B", "Y"}));
}

TEST(SceneEvaluate, LaterPrimitiveChildReplacesEarlierOne) {
    Scene s;
    TestComponent& b = s.add("B");
    b.flags = std::vector<vd::LinkTypeFlag>{vd::LinkPrimitive, vd::LinkPrimitive};
    s.add("X", "B");
    s.add("Y", "B");
    vd::MeshData mesh;
    s.evaluateInto(mesh);
    EXPECT_EQ(s.journal.find("B")->primitive, s.find("Y"));
    EXPECT_EQ(s.journal.find("B")->mask, 0);
}

TEST(SceneEvaluate, ChildrenArePlacedOnEverySegmentOfTheirTypeInOrder) {
    Scene s;
    TestComponent& p = s.add("P");
    p.quad = false;
    p.flags = std::vector<vd::LinkTypeFlag>{vd::LinkDistributed, vd::LinkOther};
    // A frame is where the copy goes in the component's space.
    auto at = [](double x) { return vd::Link(translation(x, 0, 0), false); };
    p.segments = std::vector<vd::LinkSegment>{
        segmentOf(vd::LinkDistributed, {at(1)}),
        segmentOf(vd::LinkOther, {at(100)}),
        segmentOf(vd::LinkDistributed, {at(2), at(3)}),
    };
    s.add("D", "P");
    s.add("O", "P");
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(mesh.points.size(), 16u);
    expectSquareAt(mesh, 0, Vector(1, 0, 0), "first segment first");
    expectSquareAt(mesh, 1, Vector(2, 0, 0), "second type-4 segment");
    expectSquareAt(mesh, 2, Vector(3, 0, 0), "its second link");
    expectSquareAt(mesh, 3, Vector(100, 0, 0), "the type-16 child comes after");
}

TEST(SceneEvaluate, DegenerateLinksPlaceNothingAndTakeNoShare) {
    Scene s;
    ProgressLog log;
    vd::Progress channel;
    channel.setHandler(&log);
    TestComponent& p = s.add("P");
    p.quad = false;
    Matrix flat = translation(4, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            flat.at(r, c) = (r == c) ? 1e-7 : 0.0; // zero within 1e-6
    p.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, {vd::Link(flat, false), vd::Link()})};
    s.add("C", "P");
    vd::MeshData mesh;
    s.evaluateInto(mesh, channel);

    ASSERT_EQ(mesh.points.size(), 4u);
    expectSquareAt(mesh, 0, Vector(0, 0, 0), "only the identity link places");
    // Root (0), P at depth 1 (own 1/512, one placement), C at depth 2 with the whole share.
    double shareP = 1.0 / (1.0 + 1.0 / 512);
    std::vector<double> want{0.0, 1.0 / 512, 1.0 / 512 + 2.0 / 512 * shareP};
    ASSERT_EQ(log.values.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(log.values[i], want[i], 1e-15) << i;
}

TEST(SceneEvaluate, ChildrenWithoutAFlagAreNotPlaced) {
    struct Row {
        std::vector<vd::LinkTypeFlag> flags;
        std::vector<std::string> placed;
        char const* why;
    };
    Row const rows[] = {
        {{vd::LinkOther}, {"X"}, "one flag for two children: the second is placed nowhere"},
        {{}, {}, "a solid gives no flags: no child is evaluated"},
        {{vd::LinkOther, vd::LinkOther, vd::LinkOther}, {"X", "Y"}, "extra flags change nothing"},
    };
    for (Row const& row : rows) {
        Scene s;
        TestComponent& p = s.add("P");
        p.flags = row.flags;
        s.add("X", "P");
        s.add("Y", "P");
        vd::MeshData mesh;
        s.evaluateInto(mesh);
        std::vector<std::string> want{"P"};
        want.insert(want.end(), row.placed.begin(), row.placed.end());
        EXPECT_EQ(s.journal.order(), want) << row.why;
        EXPECT_EQ(mesh.polygons.size(), want.size()) << row.why;
    }
}

TEST(SceneEvaluate, NodeWithoutComponentPlacesNoChildren) {
    Scene s;
    s.addEmpty("E");
    s.add("Below", "E");
    vd::MeshData mesh;
    s.evaluateInto(mesh);
    EXPECT_TRUE(s.journal.seen.empty());
    EXPECT_TRUE(mesh.points.empty());
}

// State handed along links

TEST(SceneEvaluate, LinkStateReachesTheChildAndItsSubtree) {
    Scene s;
    TestComponent& p = s.add("P");
    p.quad = false;
    // v 0.25, count 7, index 3, then the 6003, 6000 and 6004 values.
    p.segments = std::vector<vd::LinkSegment>{
        segmentOf(vd::LinkOther, {vd::Link(Matrix(), 0.25, 7, 3, 0.5, 2.0, 4.0), vd::Link()})};
    s.add("C", "P");
    s.add("G", "C"); // placed by the plain link of C: keeps what C was given
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(s.journal.order(), (std::vector<std::string>{"P", "C", "G", "C", "G"}));
    Seen const& root = s.journal.seen[0];
    EXPECT_EQ(root.s6000, 1.0);
    EXPECT_EQ(root.i6002, 1);
    for (int i : {1, 2}) {
        Seen const& seen = s.journal.seen[i];
        EXPECT_EQ(seen.s6000, 2.0) << seen.node;
        EXPECT_EQ(seen.s6003, 0.5) << seen.node;
        EXPECT_EQ(seen.s6004, 4.0) << seen.node;
        EXPECT_EQ(seen.i6001, 3) << seen.node;
        EXPECT_EQ(seen.i6002, 7) << seen.node;
    }
    for (int i : {3, 4}) {
        Seen const& seen = s.journal.seen[i];
        EXPECT_EQ(seen.s6000, 1.0) << "a link without state hands on the parent's: " << seen.node;
        EXPECT_EQ(seen.i6001, 0) << seen.node;
        EXPECT_EQ(seen.i6002, 1) << seen.node;
    }
}

// Deformers

TEST(SceneEvaluate, MeshDeformerGathersThreeChildrenAndAddsThemOnce) {
    Scene s;
    TestComponent& d = s.add("D", "", translation(5, 0, 0));
    d.kind = vd::Simple::DeformMesh;
    d.move = Vector(0, 0, 1);
    // The link frame is dropped while gathering: children stay in the deformer's coordinates.
    d.segments =
        std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, {vd::Link(translation(0, 0, 100), false)})};
    for (int i = 0; i < 3; ++i) {
        std::string label = "C" + std::to_string(i + 1);
        s.add(label, "D", translation(2.0 * i, 0, 0));
        s.find(label)->setMaterialID(i + 1);
    }
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    // The deformer's own square is dropped; the three squares are moved up by 1, then placed.
    ASSERT_EQ(mesh.points.size(), 12u);
    for (unsigned int i = 0; i < 3; ++i)
        expectSquareAt(mesh, i, Vector(5 + 2.0 * i, 0, 1));
    ASSERT_EQ(mesh.polygons.size(), 3u);
    for (vd::Polygon const& poly : mesh.polygons)
        EXPECT_EQ(poly.material, 3) << "the last child's material";
    for (vd::TexturePolygon const& t : mesh.texturePolygons) {
        EXPECT_EQ(t.p[2].x, 1.0);
        EXPECT_EQ(t.p[2].y, 1.0);
        EXPECT_EQ(t.p[3].x, 0.0);
        EXPECT_EQ(t.p[3].y, 1.0);
    }

    ASSERT_EQ(s.journal.deforms.size(), 1u);
    EXPECT_EQ(s.journal.deforms[0].points, 12u);
    EXPECT_EQ(s.journal.deforms[0].params, &s.find("D")->getParameters()) << "the node's own parameters";

    // One polygon list, wrapped once, under the third child's name and material.
    Recorder const& r = *s.recorder;
    auto k10 = std::find(r.events.begin(), r.events.end(), "K10");
    ASSERT_NE(k10, r.events.end());
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "K10"), 1);
    ASSERT_GE(k10 - r.events.begin(), 8);
    std::vector<std::string> head(k10 - 8, k10 + 3);
    std::vector<std::string> want{"K2", "K6", "M", "K8", "T4", head[5], "K7", "I3", "K10", "I3", "["};
    EXPECT_EQ(head, want);
    EXPECT_EQ(r.names.back(), "C3");
    EXPECT_EQ(r.events.back(), "K3");
    EXPECT_TRUE(r.badNames.empty());
}

TEST(SceneEvaluate, LinkedDeformerSeesItsNodeAndSegments) {
    Scene s;
    TestComponent& d = s.add("D");
    d.kind = vd::Simple::DeformMeshLinked;
    d.move = Vector(0, 3, 0);
    d.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, {vd::Link()}),
                                              segmentOf(vd::LinkDistributed, {vd::Link()})};
    s.add("C", "D");
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    ASSERT_EQ(s.journal.deforms.size(), 1u);
    DeformCall const& call = s.journal.deforms[0];
    EXPECT_EQ(call.sceneNode, static_cast<void*>(s.find("D")));
    EXPECT_EQ(call.segments, 2u);
    EXPECT_EQ(call.params, &s.find("D")->getParameters());
    ASSERT_EQ(mesh.points.size(), 4u);
    expectSquareAt(mesh, 0, Vector(0, 3, 0));
}

TEST(SceneEvaluate, DeformerWithoutPlacedChildrenSendsNoName) {
    Scene s;
    TestComponent& d = s.add("D");
    d.kind = vd::Simple::DeformMesh;
    d.flags = std::vector<vd::LinkTypeFlag>{};
    s.add("C", "D"); // no flag: never placed
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    Recorder const& r = *s.recorder;
    std::vector<std::string> want{"K2", "K6", "M",  "K7", "I-1", "K10", "I0", "[",
                                  "]",  "[",  "T1", "]",  "[",   "T2",  "]",  "K3"};
    ASSERT_GE(r.events.size(), want.size());
    std::vector<std::string> tail(r.events.end() - static_cast<long>(want.size()), r.events.end());
    EXPECT_EQ(tail, want);
    EXPECT_TRUE(r.badNames.empty());
    EXPECT_EQ(r.names, std::vector<std::string>{"World"});
    EXPECT_TRUE(mesh.points.empty());
    EXPECT_EQ(s.journal.deforms.size(), 1u);
}

TEST(SceneEvaluate, NamesInsideADeformerResolveInTheStreamTheyAreWrittenTo) {
    // World -> Outer, World -> D -> (Leaf, D2 -> Leaf2). Outer and the root are declared in the
    // output stream; Leaf and Leaf2 are written into gathering streams of their own.
    Scene s;
    s.add("Outer");
    TestComponent& d = s.add("D");
    d.kind = vd::Simple::DeformMesh;
    s.add("Leaf", "D");
    TestComponent& d2 = s.add("D2", "D");
    d2.kind = vd::Simple::DeformMesh;
    s.add("Leaf2", "D2");
    vd::MeshData mesh;
    s.evaluateInto(mesh);

    for (char const* label : {"Outer", "Leaf", "Leaf2"}) {
        Seen const* seen = s.journal.find(label);
        ASSERT_NE(seen, nullptr) << label;
        EXPECT_EQ(seen->name, label) << "the name in force while " << label << " writes";
    }
    Recorder const& r = *s.recorder;
    EXPECT_TRUE(r.badNames.empty());
    // D's gathered mesh goes out under its last placed child, D2, resolved in the output stream.
    EXPECT_EQ(r.names, (std::vector<std::string>{"World", "Outer", "D2"}));
}

TEST(SceneEvaluate, SharedNodeInsideAndOutsideADeformerKeepsItsName) {
    // The same node is written once into the output stream and once into a deformer's
    // gathering stream; each stream must be given an index it declared itself.
    struct Row {
        bool deformerFirst;
        char const* why;
    };
    Row const rows[] = {
        {false, "declared in the output first, then written while gathering"},
        {true, "declared while gathering first, then written to the output"},
    };
    for (Row const& row : rows) {
        Scene s;
        auto addDeformer = [&s] {
            TestComponent& d = s.add("D");
            d.kind = vd::Simple::DeformMesh;
            d.quad = false;
        };
        if (row.deformerFirst)
            addDeformer();
        s.add("Leaf");
        if (!row.deformerFirst)
            addDeformer();
        ASSERT_TRUE(s.root.insertUnder(s.find("Leaf"), "D"));
        vd::MeshData mesh;
        s.evaluateInto(mesh);

        ASSERT_EQ(s.journal.seen.size(), 3u) << row.why;
        for (Seen const& seen : s.journal.seen) {
            if (seen.node == "Leaf") {
                EXPECT_EQ(seen.name, "Leaf") << row.why;
            }
        }
        Recorder const& r = *s.recorder;
        EXPECT_TRUE(r.badNames.empty()) << row.why;
        // The root, the top-level leaf and the deformer's gathered mesh (named after the leaf).
        EXPECT_EQ(r.names, (std::vector<std::string>{"World", "Leaf", "Leaf"})) << row.why;
    }
}

// Work that makes nothing

TEST(SceneEvaluate, ASubtreeThatMakesNothingIsNotWalkedPerLink) {
    struct Row {
        char const* why;
        bool bottomDraws;
        bool underDeformer;
        std::vector<std::string> order;
    } const rows[] = {
        {"B and C write nothing: B is never placed", false, false, {"A", "D", "D", "D"}},
        {"C draws: B and C are walked at every link", true, false, {"A", "B", "C", "C", "B", "C", "C", "B", "C", "C", "D", "D", "D"}},
        {"under a deformer each placement of B is walked (it names the gathered mesh); C still is not",
         false, true, {"A", "B", "B", "B", "D", "D", "D"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // A places B and D on three links each; B places C on two.
        Scene s;
        TestComponent& a = s.add("A");
        a.quad = false;
        a.kind = row.underDeformer ? vd::Simple::DeformMesh : 0;
        a.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, std::vector<vd::Link>(3))};
        TestComponent& b = s.add("B", "A");
        b.quad = false;
        b.silent = true;
        b.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, std::vector<vd::Link>(2))};
        TestComponent& c = s.add("C", "B");
        c.quad = row.bottomDraws;
        c.silent = !row.bottomDraws;
        s.add("D", "A");
        vd::MeshData mesh;
        s.evaluateInto(mesh);
        EXPECT_EQ(s.journal.order(), row.order);
        EXPECT_EQ(mesh.polygons.size(), row.bottomDraws ? 9u : 3u) << "one quad per D, and per C when it draws";
    }
}

TEST(SceneEvaluate, EveryNodeWalkedIsAStepOfTheBudget) {
    // The root, A, and B at each of A's ten links: twelve steps, none of which makes anything.
    auto walk = [](long long budgetSize, vd::GeometryBudget& budget) {
        Scene s;
        TestComponent& a = s.add("A");
        a.quad = false;
        a.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, std::vector<vd::Link>(10))};
        s.add("B", "A").quad = false;
        budget = vd::GeometryBudget(budgetSize);
        vd::MeshData mesh;
        vd::OPolygonStream stream(mesh, true);
        stream.setBudget(&budget);
        vd::EHierarchyHelp help(vd::progress);
        return s.root.evaluate(help, stream);
    };
    // A budget of N polygons holds 2N steps.
    vd::GeometryBudget budget;
    EXPECT_TRUE(walk(6, budget));
    EXPECT_EQ(budget.steps(), 12);
    EXPECT_FALSE(budget.exceeded());
    EXPECT_FALSE(walk(5, budget));
    EXPECT_TRUE(budget.exceeded());
    EXPECT_EQ(budget.crossedBy(), "B") << "the node whose placement crossed it";
}

// Progress

TEST(SceneEvaluate, ProgressSharesFollowDepthAndPlacements) {
    // World -> A -> B, and B places C on four links: B is at depth 2 with four placements.
    Scene s;
    ProgressLog log;
    vd::Progress channel;
    channel.setHandler(&log);
    s.add("A").quad = false;
    TestComponent& b = s.add("B", "A");
    std::vector<vd::Link> four(4);
    b.segments = std::vector<vd::LinkSegment>{segmentOf(vd::LinkOther, four)};
    s.add("C", "B");
    vd::MeshData mesh;
    s.evaluateInto(mesh, channel);

    // Root: own 0, one placement, so A gets [0, 1]. A: own 1/512 of that and one placement.
    double const rangeB = 1.0 / (1.0 + 1.0 / 512);
    double const startB = 1.0 / 512;
    double const reportB = startB + rangeB * 2.0 / 512;
    double const shareC = rangeB / (4 + 2.0 / 512);
    std::vector<double> want{0.0, 1.0 / 512, reportB};
    for (int k = 0; k < 4; ++k)
        want.push_back(reportB + k * shareC + shareC * 3.0 / 512);
    ASSERT_EQ(log.values.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(log.values[i], want[i], 1e-15) << i;
    EXPECT_EQ(mesh.points.size(), 4u * 5);
}

// Cycles cannot be built, so the walk ends

TEST(SceneEvaluate, RefusedCycleLeavesAFiniteWalk) {
    Scene s;
    s.add("A");
    s.add("B", "A");
    EXPECT_FALSE(s.find("B")->insertUnder(s.find("A"), ""));
    EXPECT_FALSE(s.root.insertUnder(s.find("B"), "B"));
    vd::MeshData mesh;
    s.evaluateInto(mesh);
    EXPECT_EQ(s.journal.order(), (std::vector<std::string>{"A", "B"}));
}

// Mesh re-emission

// Mirrored placements

using vdtest::SplineNode;

/// The parameters a component is given, with `path` answered under 1007 as the host answers it.
/// Reads only: the component does not write.
class WithPath : public vd::ParameterSet {
public:
    WithPath(vd::ParameterSet const& params, vd::BaseNode const* path) : params_(params), path_(path) {}
    bool setString(long, std::string const&) override { return false; }
    bool setFloat(long, double) override { return false; }
    bool setInt(long, int) override { return false; }
    bool setVector(long, Vector const&) override { return false; }
    bool setMatrix(long, Matrix const&) override { return false; }
    bool setCurve(long, vd::CurveParam const&) override { return false; }
    bool setBool(long, bool) override { return false; }
    bool setObject(long, vd::BaseNode const*) override { return false; }
    std::string getString(long id, bool* found) const override { return params_.getString(id, found); }
    double getFloat(long id, bool* found) const override { return params_.getFloat(id, found); }
    int getInt(long id, bool* found) const override { return params_.getInt(id, found); }
    Vector getVector(long id, bool* found) const override { return params_.getVector(id, found); }
    Matrix getMatrix(long id, bool* found) const override { return params_.getMatrix(id, found); }
    vd::CurveParam const* getCurve(long id, bool* found) const override { return params_.getCurve(id, found); }
    bool getBool(long id, bool* found) const override { return params_.getBool(id, found); }
    vd::BaseNode const* getObject(long id, bool* found) const override {
        if (id != vd::ReservedId::Path)
            return params_.getObject(id, found);
        if (found)
            *found = true;
        return path_;
    }

private:
    vd::ParameterSet const& params_;
    vd::BaseNode const* path_;
};

/// A branch as the host evaluates it: its path answered under 1007 and the cross-section's link
/// type in the mask. A scene graph hands over neither, so a plain branch there makes no surface.
class HostedBranch : public vd::Branch {
public:
    explicit HostedBranch(vd::BaseNode const* path) : path_(path) {}
    int evaluate(vd::ParameterSet const& params, vd::OGeomStream& out, int mask, std::vector<vd::LinkSegment>& links,
                 double lod) override {
        WithPath const hosted(params, path_);
        return vd::Branch::evaluate(hosted, out, mask | vd::LinkPrimitive, links, lod);
    }

private:
    vd::BaseNode const* path_;
};

TEST(SceneEvaluate, PairedTwigsAllFaceOutward) {
    // A trunk without a surface of its own carries three nodes in pairs; each pair's second twig
    // is placed by a mirrored frame. Every twig is a capped tube, a closed surface.
    vd::SplineData trunkPath, twigPath, section;
    trunkPath.init(11, 1);
    for (unsigned int i = 0; i < 11; ++i)
        trunkPath.setLinearPoint(i, i / 10.0, Point(0.1 * std::sin(double(i)), 0, i));
    trunkPath.setSegment(0, 11, false);
    twigPath.init(4, 1);
    for (unsigned int i = 0; i < 4; ++i)
        twigPath.setLinearPoint(i, i / 3.0, Point(0.2 * i * i, 0, i));
    twigPath.setSegment(0, 4, false);
    section.circle(0.25, 8);
    SplineNode const trunkPathNode(&trunkPath), twigPathNode(&twigPath);

    vd::SceneGraph root;
    auto* trunk = new vd::Node();
    trunk->setName("trunk");
    trunk->setObject(new HostedBranch(&trunkPathNode));
    trunk->getParameters().setFloat(1301, 3.0);
    trunk->getParameters().setInt(1311, 1);
    trunk->getParameters().setBool(1323, false); // twigs fully grown, so all of one shape
    ASSERT_TRUE(root.insertUnder(trunk, ""));
    // Children by position: the cross-section (none here), the path slot, the node children.
    for (char const* name : {"noSection", "pathSlot"}) {
        auto* n = new vd::Node();
        n->setName(name);
        ASSERT_TRUE(root.insertUnder(n, "trunk"));
    }
    auto* twig = new vd::Node();
    twig->setName("twig");
    twig->setObject(new HostedBranch(&twigPathNode));
    twig->getParameters().setCurve(1104, vd::CurveParam(0, 2, 1, 1, "id"));
    twig->getParameters().setBool(1130, true);
    twig->getParameters().setBool(1131, true);
    twig->getParameters().setFloat(1301, 0.0);
    ASSERT_TRUE(root.insertUnder(twig, "trunk"));
    auto* sectionNode = new vd::Node();
    sectionNode->setName("section");
    sectionNode->setSpline(new vd::SplineData(section));
    ASSERT_TRUE(root.insertUnder(sectionNode, "twig"));

    vd::MeshData mesh;
    {
        vd::OPolygonStream stream(mesh, true);
        vd::EHierarchyHelp help(vd::progress);
        ASSERT_TRUE(root.evaluate(help, stream));
    }
    // Six twigs of one shape one after the other, each a band and two caps of 6 triangles.
    constexpr unsigned int twigs = 6;
    ASSERT_EQ(mesh.polygons.size() % twigs, 0u);
    unsigned int const perTwig = static_cast<unsigned int>(mesh.polygons.size()) / twigs;
    ASSERT_GT(perTwig, 12u);
    std::vector<double> volumes;
    for (unsigned int k = 0; k < twigs; ++k)
        volumes.push_back(vdtest::hostSignedVolume(mesh, k * perTwig, (k + 1) * perTwig));
    for (unsigned int k = 0; k < twigs; ++k) {
        EXPECT_GT(volumes[k], 0.0) << "twig " << k << " faces outward in the host";
        if (k % 2 == 1) {
            EXPECT_NEAR(volumes[k], volumes[k - 1], 1e-12 * volumes[k - 1])
                << "twig " << k << " mirrors twig " << k - 1;
        }
    }
}

TEST(SceneEvaluate, APlacementThatMirrorsKeepsASolidsOutwardSide) {
    // A plant file's Scale with negative components reaches the scene as a node placement; it
    // mirrors when an odd number of them is negative. A 2 x 3 x 4 box encloses 24 before scaling.
    Matrix const turn = mt::rotate(0.4, Vector(1, -2, 2).normalized()) * mt::translate<double>(Vector(2, -1, 3));
    auto const boxUnder = [](Matrix const& placement) {
        vd::SceneGraph root;
        auto* node = new vd::Node();
        node->setName("box");
        node->setObject(new vd::Box());
        node->getParameters().setInt(10003, 2);
        node->getParameters().setVector(10600, Vector(2, 3, 4));
        node->setParentToObject(placement.inverted());
        EXPECT_TRUE(root.insertUnder(node, ""));
        vd::MeshData mesh;
        {
            vd::OPolygonStream stream(mesh, true);
            vd::EHierarchyHelp help(vd::progress);
            EXPECT_TRUE(root.evaluate(help, stream));
        }
        return mesh;
    };
    vd::MeshData const plain = boxUnder(Matrix());
    // Only the size is checked here: which sign the box's own faces give is its own rule.
    double const plainVolume = vdtest::signedVolume(plain);
    ASSERT_NEAR(std::fabs(plainVolume), 24.0, 1e-9);
    struct Row {
        Vector scale;
        char const* why;
    } const rows[] = {
        {{1, 1, 1}, "turned and moved only"},
        {{1, -1, 1}, "one negative component: a mirror"},
        {{-2, 0.5, 3}, "a mirror of unequal lengths"},
        {{-1, -1, 1}, "two negative components: a half turn"},
        {{-1, -1, -1}, "three: the point reflection"},
    };
    for (Row const& row : rows) {
        // The scale acts first on a point, as a file's Scale does before its rotation and move.
        Matrix const placement = mt::scale<double>(row.scale) * turn;
        vd::MeshData const got = boxUnder(placement);
        double const size = std::fabs(row.scale.x * row.scale.y * row.scale.z);
        EXPECT_NEAR(vdtest::signedVolume(got), plainVolume * size, 1e-9) << row.why << ": the same side outward";
        ASSERT_EQ(got.points.size(), plain.points.size()) << row.why;
        for (std::size_t i = 0; i < got.points.size(); ++i) {
            Point const want = placement * plain.points[i];
            EXPECT_NEAR(got.points[i].x, want.x, 1e-12) << row.why << ", point " << i;
            EXPECT_NEAR(got.points[i].y, want.y, 1e-12) << row.why << ", point " << i;
            EXPECT_NEAR(got.points[i].z, want.z, 1e-12) << row.why << ", point " << i;
        }
    }
}

TEST(AddToStream, WritesOnePolygonList) {
    vd::MeshData m;
    unsigned int fp = 0, fq = 0;
    m.enlarge(3, 1, fp, fq);
    m.setPoint(0, Point(0, 0, 0));
    m.setPoint(1, Point(2, 0, 0));
    m.setPoint(2, Point(0, 2, 0));
    m.setPolygon(0, vd::Polygon(0, 1, 2, 2, 7));
    m.setTexturePolygon(0,
                        vd::TexturePolygon(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 1, 0)));
    Recorder r;
    vd::AddToStream(r, m);
    std::vector<std::string> want{"K10", "I1",       "[",        "I0",       "I1", "I2", "I2", "]",  "[",
                                  "T1",  "P(0,0,0)", "P(2,0,0)", "P(0,2,0)", "]",  "[",  "T2", "D0", "D0",
                                  "D1",  "D0",       "D0",       "D1",       "D0", "D1", "]"};
    EXPECT_EQ(r.events, want);
}

TEST(AddToStream, RoundTripsThroughAPolygonStream) {
    // Two quads sharing an edge, with distinct texture corners.
    vd::MeshData src;
    unsigned int fp = 0, fq = 0;
    src.enlarge(6, 2, fp, fq);
    for (unsigned int i = 0; i < 6; ++i)
        src.setPoint(i, Point(i % 3, i / 3, 0.5 * i));
    src.setPolygon(0, vd::Polygon(0, 1, 4, 3, -1));
    src.setPolygon(1, vd::Polygon(1, 2, 5, 4, -1));
    for (unsigned int k = 0; k < 2; ++k)
        src.setTexturePolygon(k, vd::TexturePolygon(Point(k, 0, 0), Point(k + 0.5, 0, 0),
                                                    Point(k + 0.5, 1, 0), Point(k, 1, 0)));
    vd::MeshData dst;
    {
        vd::OPolygonStream out(dst, true);
        vd::AddToStream(out, src);
    }
    ASSERT_EQ(dst.points.size(), 6u);
    ASSERT_EQ(dst.polygons.size(), 2u);
    for (unsigned int i = 0; i < 6; ++i) {
        EXPECT_EQ(dst.points[i].x, src.points[i].x);
        EXPECT_EQ(dst.points[i].y, src.points[i].y);
        EXPECT_EQ(dst.points[i].z, src.points[i].z);
    }
    for (unsigned int k = 0; k < 2; ++k) {
        EXPECT_EQ(dst.polygons[k].a, src.polygons[k].a);
        EXPECT_EQ(dst.polygons[k].b, src.polygons[k].b);
        EXPECT_EQ(dst.polygons[k].c, src.polygons[k].c);
        EXPECT_EQ(dst.polygons[k].d, src.polygons[k].d);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(dst.texturePolygons[k].p[c].x, src.texturePolygons[k].p[c].x);
            EXPECT_EQ(dst.texturePolygons[k].p[c].y, src.texturePolygons[k].p[c].y);
        }
    }
}
