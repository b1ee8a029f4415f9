/*
 * Unit tests for the scene node graph. They check that a node owns its component and spline, and
 * that children are shared by reference count and freed with their last parent. They check that
 * insertUnder finds a parent by name depth first and refuses any link that would close a cycle.
 * They also cover debugout's indented printing with its indent bound and line limit, the
 * SceneGraph root and its materials, the copy rules of EHierarchyHelp, and OMeshDummy. The helpers
 * count destructions through a shared Lifetime, so ownership is checked by numbers rather than by
 * leak tools, and VerbatimLog captures printed lines by installing itself as the global message
 * handler.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../SmallStack.h"
#include "mt/Matrix.h"
#include "vd/Message.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

/// Counts its own destruction, so ownership can be checked without leaks going unnoticed.
struct Lifetime {
    // Raised by the Probe and Counted destructors; tests read it after a scope ends or after a
    // delete to tell whether, and how often, an object was freed.
    int destroyed = 0;
};

/// A component that writes one default (id 100) and reports its type.
class Probe : public vd::Simple {
public:
    // life may be null, in which case the destructor skips the count.
    Probe(std::string name, Lifetime* life, double defaultValue = 1.0)
        : name_(std::move(name)), life_(life), default_(defaultValue) {}
    ~Probe() override {
        if (life_)
            ++life_->destroyed;
    }
    bool init(vd::ParameterSet& params, double size) override {
        // Writes default times size under id 100; for example, default 2.5 with size 1.0 stores
        // 2.5, and size 2.0 would store 5.0.
        params.setFloat(100, default_ * size);
        return true;
    }
    // Returns the name given at construction, so tests can tell two components apart and debugout
    // prints it in brackets after the node name.
    std::string type() const override { return name_; }

private:
    std::string name_;
    Lifetime* life_;
    double default_;
};

/// A `Base` that counts its own destruction.
template <typename Base> class Counted : public Base {
public:
    explicit Counted(Lifetime* life) : life_(life) {}
    ~Counted() override { ++life_->destroyed; }

private:
    Lifetime* life_;
};

using CountedSpline = Counted<vd::SplineData>;
using CountedMaterial = Counted<vd::Material>;

// Returns a raw node whose ownership passes to whichever parent it is inserted under; if it is
// never inserted, the caller must delete it.
vd::Node* countedNode(Lifetime* life, std::string const& name = "") {
    auto* n = new Counted<vd::Node>(life);
    n->setName(name);
    return n;
}

/// Collects verbatim messages while installed.
class VerbatimLog : public vd::MessageHandler {
public:
    // Only one log can be installed at a time, and the destructor resets the handler to nullptr,
    // so the log must outlive every debugout call whose lines it should record.
    VerbatimLog() { vd::msg.setHandler(this); }
    ~VerbatimLog() override { vd::msg.setHandler(nullptr); }
    void error(std::string const&) override {}
    void warning(std::string const&) override {}
    void info(std::string const&) override {}
    void debug(std::string const&) override {}
    // Only verbatim text is kept, because debugout's output arrives through this channel; the
    // other levels are dropped.
    void verbatim(std::string const& text) override { lines.push_back(text); }

    std::vector<std::string> lines;
};

// Like countedNode without counting; the node is freed by the parent it is linked under.
vd::Node* named(std::string const& name) {
    auto* n = new vd::Node();
    n->setName(name);
    return n;
}

// Compares exactly, so any rounding in how the matrix is built would fail the test.
void expectIdentity(Matrix const& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.at(r, c), r == c ? 1.0 : 0.0) << "element (" << r << ", " << c << ")";
}

} // namespace

// Node as a reference for components

TEST(SceneNode, StartsEmptyAndUnbroken) {
    vd::Node n;
    EXPECT_EQ(n.getName(), "");
    EXPECT_EQ(n.getObject(), nullptr);
    EXPECT_EQ(n.getObjSpline(), nullptr);
    EXPECT_EQ(n.getRefCount(), 0u);
    EXPECT_TRUE(n.getChildren().empty());
    EXPECT_FALSE(n.broken);
    expectIdentity(n.getParentToObject());
}

TEST(SceneNode, AnswersIdentityWorldNoMeshAndNoHitWhateverItsPlacement) {
    vd::Node n;
    // With row vectors, the bottom row of rotate times translate is the translation row unchanged,
    // so element (3,1) still holds the y offset 2.
    Matrix placement = mt::zrotate<double>(0.5) * mt::translate<double>(Vector(1, 2, 3));
    n.setParentToObject(placement);
    // A shared node has no single world matrix; it exists only during evaluation.
    expectIdentity(n.getWorldToObject());
    EXPECT_EQ(n.getParentToObject().at(3, 1), 2.0);
    EXPECT_EQ(n.getObjMesh(), nullptr);
    // -1 is the miss value, whatever the ray or the placement.
    EXPECT_EQ(n.intersect(Point(0, 0, -5), Vector(0, 0, 1), true), -1.0);
    EXPECT_EQ(n.intersect(Point(1, 2, 3), Vector(1, 0, 0), false), -1.0);
}

// Components and splines

TEST(SceneNode, SetObjectWritesTheComponentDefaults) {
    vd::Node n;
    n.setObject(new Probe("First", nullptr, 2.5));
    bool found = false;
    EXPECT_EQ(n.getParameters().getFloat(100, &found), 2.5); // size 1.0 leaves the default as is
    EXPECT_TRUE(found);
    EXPECT_EQ(n.getObject()->type(), "First");
}

TEST(SceneNode, ReplacingTheObjectDeletesItClearsValuesAndKeepsTheEvaluationState) {
    Lifetime first, second;
    vd::Node n;
    n.setObject(new Probe("First", &first, 2.5));
    n.getParameters().setInt(7, 42);
    // The test later reads ids 6000 and 6002 back as 3.0 and 7, so these evaluation-state entries
    // must survive a change of component while ordinary values do not.
    n.getParameters().setState(Matrix(), Matrix(), 0, 3.0, 4.0, 5.0, 6, 7);

    n.setObject(new Probe("Second", &second, 9.0));

    EXPECT_EQ(first.destroyed, 1);
    EXPECT_EQ(second.destroyed, 0);
    // Preset to true so the test sees getInt actually clear it.
    bool found = true;
    n.getParameters().getInt(7, &found);
    EXPECT_FALSE(found) << "values of the old component must go";
    EXPECT_EQ(n.getParameters().getFloat(100, &found), 9.0);
    EXPECT_TRUE(found);
    EXPECT_EQ(n.getParameters().getFloat(6000, nullptr), 3.0);
    EXPECT_EQ(n.getParameters().getInt(6002, nullptr), 7);
}

TEST(SceneNode, NullObjectDeletesTheOldOneAndLeavesNone) {
    Lifetime life;
    vd::Node n;
    n.setObject(new Probe("Gone", &life));
    n.setObject(nullptr);
    EXPECT_EQ(life.destroyed, 1);
    EXPECT_EQ(n.getObject(), nullptr);
}

TEST(SceneNode, OwnsItsObjectAndSpline) {
    Lifetime object, spline1, spline2;
    {
        vd::Node n;
        n.setObject(new Probe("P", &object));
        auto* s1 = new CountedSpline(&spline1);
        n.setSpline(s1);
        EXPECT_EQ(n.getObjSpline(), s1);
        n.setSpline(new CountedSpline(&spline2));
        EXPECT_EQ(spline1.destroyed, 1) << "a spline set before is deleted";
        EXPECT_EQ(spline2.destroyed, 0);
    }
    // The node's destructor frees both its object and its current spline; spline1 was already
    // counted when it was replaced.
    EXPECT_EQ(object.destroyed, 1);
    EXPECT_EQ(spline2.destroyed, 1);
}

// Insertion by name

TEST(SceneNode, InsertUnderFindsTheParent) {
    // Tree: R -> (A -> (C), B -> (C2 named "C")); the pre-order search meets A's C first.
    struct Row {
        std::string parent;
        std::string expectParent; // name of the node that must receive the child; "" = none
        char const* why;
    };
    // Each row rebuilds the tree, so a failed or successful insertion in one row cannot affect the
    // next.
    Row const rows[] = {
        {"", "R", "an empty name means the node itself"},
        {"R", "R", "the node's own name means the node itself"},
        {"B", "B", "a later sibling is reached"},
        {"C", "A/C", "depth first: A's child comes before B"},
        {"nowhere", "", "no such node: nothing is linked"},
    };
    for (Row const& row : rows) {
        vd::Node root;
        root.setName("R");
        vd::Node* a = named("A");
        vd::Node* b = named("B");
        vd::Node* c = named("C");
        vd::Node* c2 = named("C");
        root.insertUnder(a, "");
        root.insertUnder(b, "");
        a->insertUnder(c, "");
        b->insertUnder(c2, "");

        auto* child = new vd::Node();
        // "A/C" in the table stands for c, the C reached under A; c2 under B must never receive
        // the child.
        bool ok = root.insertUnder(child, row.parent);
        EXPECT_EQ(ok, !row.expectParent.empty()) << row.why;
        std::vector<vd::Node*> holders;
        for (vd::Node* n : std::vector<vd::Node*>{&root, a, b, c, c2})
            for (vd::Node* k : n->getChildren())
                if (k == child)
                    holders.push_back(n);
        if (row.expectParent.empty()) {
            EXPECT_TRUE(holders.empty()) << row.why;
            EXPECT_EQ(child->getRefCount(), 0u) << row.why;
            // An unlinked child has no parent to free it, so the test deletes it here.
            delete child;
            continue;
        }
        ASSERT_EQ(holders.size(), 1u) << row.why;
        vd::Node* want = row.expectParent == "R" ? &root : row.expectParent == "B" ? b : c;
        EXPECT_EQ(holders[0], want) << row.why;
        EXPECT_EQ(child->getRefCount(), 1u) << row.why;
        // The new child must be appended after any existing children.
        EXPECT_EQ(holders[0]->getChildren().back(), child) << row.why;
    }
}

TEST(SceneNode, InsertUnderAppendsInOrderAndAcceptsNull) {
    vd::Node root;
    vd::Node* a = named("A");
    vd::Node* b = named("B");
    EXPECT_TRUE(root.insertUnder(a, ""));
    // A null child is stored as an entry and still counts as success, which keeps the positions of
    // later children.
    EXPECT_TRUE(root.insertUnder(nullptr, ""));
    EXPECT_TRUE(root.insertUnder(b, ""));
    std::vector<vd::Node*> want{a, nullptr, b};
    EXPECT_EQ(root.getChildren(), want);
}

TEST(SceneNode, InsertUnderRefusesCycles) {
    struct Row {
        int cycle; // 0: self, 1: two nodes, 2: three nodes, 3: through a shared node
        char const* why;
    };
    Row const rows[] = {
        {0, "a node under itself"},
        {1, "a node under its own child"},
        {2, "a node under its grandchild"},
        {3, "a shared node under a node of its own subtree, reached through another parent"},
    };
    for (Row const& row : rows) {
        vd::Node root;
        root.setName("World");
        vd::Node* a = named("A");
        vd::Node* b = named("B");
        vd::Node* c = named("C");
        ASSERT_TRUE(root.insertUnder(a, ""));
        ASSERT_TRUE(a->insertUnder(b, ""));
        ASSERT_TRUE(b->insertUnder(c, ""));
        bool ok = true;
        // The node whose reference count is checked; a refused insertion must not add a reference.
        vd::Node* moved = a;
        switch (row.cycle) {
        case 0:
            ok = a->insertUnder(a, "");
            break;
        case 1:
            moved = a;
            ok = b->insertUnder(a, "");
            break;
        case 2:
            // Root looks up C (under A through B) and would hang A below its own grandchild.
            ok = root.insertUnder(a, "C");
            break;
        case 3: {
            // Shared: B hangs under A and under root; asking root to hang B under "C" finds C
            // below B (through A first), which would put B under itself.
            ASSERT_TRUE(root.insertUnder(b, ""));
            moved = b;
            ok = root.insertUnder(b, "C");
            break;
        }
        }
        EXPECT_FALSE(ok) << row.why;
        // In case 3, B already has two parents (A and root) before the refused call.
        unsigned int expectedCount = row.cycle == 3 ? 2u : 1u;
        EXPECT_EQ(moved->getRefCount(), expectedCount) << row.why;
        // Printing walks the whole graph; it ends because no cycle was made.
        VerbatimLog log;
        root.debugout(0);
        // World, A, B and C give 4 lines; in case 3, B and C are printed again under root, giving
        // 6.
        EXPECT_EQ(log.lines.size(), row.cycle == 3 ? 6u : 4u) << row.why;
    }
}

TEST(SceneNode, InstancingAcrossParentsIsNoCycle) {
    vd::Node root;
    vd::Node* p1 = named("P1");
    vd::Node* p2 = named("P2");
    auto* shared = named("S");
    root.insertUnder(p1, "");
    root.insertUnder(p2, "");
    EXPECT_TRUE(root.insertUnder(shared, "P1"));
    EXPECT_TRUE(root.insertUnder(shared, "P2"));
    // The count is 3: two entries under P1 and one under P2.
    EXPECT_TRUE(p1->insertUnder(shared, "")) << "twice under the same parent is still acyclic";
    EXPECT_EQ(shared->getRefCount(), 3u);
}

// Lifetime of shared children

TEST(SceneNode, SharedChildIsDeletedWithItsLastParent) {
    Lifetime life;
    auto* p1 = new vd::Node();
    auto* p2 = new vd::Node();
    auto* child = countedNode(&life, "Leaf");
    p1->insertUnder(child, "");
    p2->insertUnder(child, "");
    EXPECT_EQ(child->getRefCount(), 2u);

    // Deleting one parent only drops its reference; the child is still held by p2.
    delete p1;
    EXPECT_EQ(life.destroyed, 0);
    EXPECT_EQ(child->getRefCount(), 1u);
    delete p2;
    EXPECT_EQ(life.destroyed, 1);
}

TEST(SceneNode, ChildListedTwiceUnderOneParentIsDeletedOnce) {
    Lifetime life;
    {
        vd::Node parent;
        auto* child = countedNode(&life);
        parent.insertUnder(child, "");
        // Two entries give a count of 2, and deleting the parent drops both, so the child is freed
        // once.
        parent.insertUnder(child, "");
    }
    EXPECT_EQ(life.destroyed, 1);
}

TEST(SceneNode, DestroyingAGraphFreesEveryReachableNodeOnce) {
    // A diamond: root -> (A, B), A -> S, B -> S, S -> T.
    Lifetime life;
    {
        vd::SceneGraph root;
        root.insertUnder(countedNode(&life, "A"), "");
        root.insertUnder(countedNode(&life, "B"), "");
        root.insertUnder(countedNode(&life, "S"), "A");
        // children[0] is A, since it was inserted first, and S is A's only child.
        auto children = root.getChildren();
        auto* s = children[0]->getChildren()[0];
        ASSERT_TRUE(root.insertUnder(s, "B"));
        root.insertUnder(countedNode(&life, "T"), "S");
    }
    // A, B, S and T are counted; S is freed once despite having two parents, and the SceneGraph
    // root is not counted.
    EXPECT_EQ(life.destroyed, 4);
}

// Printing

TEST(SceneNode, DebugoutPrintsOneIndentedLinePerPlacement) {
    VerbatimLog log;
    vd::SceneGraph root;
    vd::Node* tree = named("Tree1");
    // Probe is given no Lifetime, so only the printed type matters here.
    tree->setObject(new Probe("ClassicTree", nullptr));
    vd::Node* plain = named("Empty");
    vd::Node* leaf = named("Leaf");
    leaf->setObject(new Probe("ClassicLeaf", nullptr));
    root.insertUnder(tree, "");
    root.insertUnder(plain, "");
    root.insertUnder(leaf, "Tree1");
    root.insertUnder(leaf, "Empty");

    root.debugout(0);

    std::vector<std::string> want{
        "World [Simple]",
        "    Tree1 [ClassicTree]",
        "        Leaf [ClassicLeaf]",
        "    Empty",                  // no object: the name alone
        "        Leaf [ClassicLeaf]", // a shared node is printed under each parent
    };
    EXPECT_EQ(log.lines, want);
}

TEST(SceneNode, DebugoutPastTheIndentedLevelsPrintsTheLevelAsANumber) {
    // A chain World, N1, N2, ...: the indent grows to its bound, then stays and the level shows.
    VerbatimLog log;
    vd::SceneGraph root;
    vd::Node* above = &root;
    // Eleven nodes below World give 12 printed lines, one per level.
    for (int k = 1; k <= 11; ++k) {
        vd::Node* n = named("N" + std::to_string(k));
        above->insertUnder(n, "");
        above = n;
    }
    root.debugout(0);
    ASSERT_EQ(log.lines.size(), 12u);
    // Rows 8 and 9 show that the test expects indentation to stop growing after debugIndentLevels
    // steps of four spaces.
    std::string const widest(4 * vd::Node::debugIndentLevels, ' ');
    struct Row {
        std::size_t level;
        std::string line;
        char const* why;
    };
    Row const rows[] = {
        {1, "    N1", "one level: four spaces"},
        {8, widest + "N8", "the last indented level"},
        {9, widest + "(9) N9", "past it, the indent stays and the level is written"},
        {11, widest + "(11) N11", "and so on down"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(log.lines[r.level], r.line) << r.why;
}

TEST(SceneNode, DebugoutStopsAfterItsLineLimitAndCountsTheRest) {
    // A ladder of shared nodes: World holds A1 and B1, and each of Ak and Bk holds both A(k+1)
    // and B(k+1). A whole print makes a line per path: 1 + 2 + 4 + ... + 2^40 = 2^41 - 1.
    constexpr int rungs = 40;
    VerbatimLog log;
    vd::SceneGraph root;
    std::vector<vd::Node*> above{&root};
    for (int k = 1; k <= rungs; ++k) {
        std::vector<vd::Node*> rung{named("A" + std::to_string(k)), named("B" + std::to_string(k))};
        for (vd::Node* parent : above)
            for (vd::Node* n : rung)
                parent->insertUnder(n, "");
        above = rung;
    }
    root.debugout(0);
    // With 40 rungs the total is 2^41 - 1, which needs 64 bits; the print must stop long before
    // that.
    std::uint64_t const total = (std::uint64_t{1} << (rungs + 1)) - 1;
    // debugLineLimit lines of tree, plus one summary line.
    ASSERT_EQ(log.lines.size(), vd::Node::debugLineLimit + 1);
    // The summary reports every line not printed: the full path count minus the limit.
    EXPECT_EQ(log.lines.back(), "... " + std::to_string(total - vd::Node::debugLineLimit) + " more lines not printed");
    // Depth first: the first lines go straight down through the A's.
    EXPECT_EQ(log.lines[1], "    A1");
    EXPECT_EQ(log.lines[2], "        A2");
}

TEST(SceneNode, AGraphFiftyThousandLevelsDeepIsSearchedPrintedAndFreedWithoutAFramePerLevel) {
    constexpr int depth = 50000;
    Lifetime life;
    // The lambda runs on a small stack, so a walk that used one call frame per level would fail at
    // this depth; the test asserts the result and counts the freed nodes only after it returns.
    bool const ran = testsupport::onSmallStack([&life] {
        VerbatimLog log;
        vd::SceneGraph root;
        vd::Node* above = &root;
        for (int k = 0; k < depth; ++k) {
            vd::Node* n = countedNode(&life, "N" + std::to_string(k));
            above->insertUnder(n, "");
            above = n;
        }
        // Found by name at the very bottom.
        vd::Node* leaf = countedNode(&life, "Leaf");
        // The name search must reach the deepest node.
        EXPECT_TRUE(root.insertUnder(leaf, "N" + std::to_string(depth - 1)));
        EXPECT_EQ(above->getChildren(), std::vector<vd::Node*>{leaf});
        // Hanging the top under the bottom would close a loop.
        EXPECT_FALSE(root.insertUnder(root.getChildren().front(), "Leaf"));
        root.debugout(0);
        EXPECT_EQ(log.lines.size(), vd::Node::debugLineLimit + 1);
        // Root, 50000 chain nodes and Leaf make depth + 2 lines, and all beyond the limit are
        // counted in the summary.
        EXPECT_EQ(log.lines.back(),
                  "... " + std::to_string(depth + 2 - vd::Node::debugLineLimit) + " more lines not printed");
    });
    ASSERT_TRUE(ran);
    // The chain nodes plus Leaf are counted, but the SceneGraph root is not.
    EXPECT_EQ(life.destroyed, depth + 1);
}

// Scene root and materials

TEST(SceneGraph, IsAWorldNodeWithAPlainComponent) {
    vd::SceneGraph g;
    EXPECT_EQ(g.getName(), "World");
    ASSERT_NE(g.getObject(), nullptr);
    EXPECT_EQ(g.getObject()->type(), "Simple");
    EXPECT_TRUE(g.getMaterials().empty());
}

TEST(SceneGraph, KeepsMaterialsInOrderAndFreesThem) {
    Lifetime life;
    {
        vd::SceneGraph g;
        // A null material is refused and not stored.
        EXPECT_FALSE(g.addMaterial(nullptr));
        auto* m1 = new CountedMaterial(&life);
        auto* m2 = new CountedMaterial(&life);
        EXPECT_TRUE(g.addMaterial(m1));
        EXPECT_TRUE(g.addMaterial(m2));
        std::vector<vd::Material*> want{m1, m2};
        EXPECT_EQ(g.getMaterials(), want);
    }
    EXPECT_EQ(life.destroyed, 2);
}

TEST(SceneGraph, MaterialStartsEmpty) {
    vd::Material m;
    EXPECT_EQ(m.name, "");
    EXPECT_EQ(m.textureOffset.x, 0.0);
    EXPECT_EQ(m.textureOffset.y, 0.0);
    EXPECT_EQ(m.textureOffset.z, 0.0);
    EXPECT_EQ(m.textureScale.x, 0.0);
    EXPECT_EQ(m.textureScale.y, 0.0);
    EXPECT_EQ(m.textureScale.z, 0.0);
}

// Traversal state

TEST(EHierarchyHelp, StartsAtTheTopOfTheWalk) {
    vd::Progress channel;
    vd::EHierarchyHelp h(channel);
    expectIdentity(h.world);
    // -1 stands for no material chosen yet at the top of a walk.
    EXPECT_EQ(h.materialID, -1);
    ASSERT_NE(h.selections, nullptr);
    EXPECT_TRUE(h.selections->empty());
    // The original owns the selections map; copies only borrow it.
    EXPECT_TRUE(h.ownsSelections);
    EXPECT_EQ(h.state6000, 1.0);
    EXPECT_EQ(h.state6003, 1.0);
    EXPECT_EQ(h.state6004, 1.0);
    EXPECT_EQ(h.stateIndex, 0);
    EXPECT_EQ(h.stateCount, 1);
    EXPECT_EQ(h.depth, 0u);
    EXPECT_EQ(h.progress, &channel);
    EXPECT_EQ(h.progressStart, 0.0);
    EXPECT_EQ(h.progressRange, 1.0);
    EXPECT_EQ(h.prune, nullptr);
    EXPECT_EQ(h.getLod(), 1.0);
}

TEST(EHierarchyHelp, CopiesShareTheSelectionsAndNeverFreeThem) {
    vd::Progress channel;
    vd::EHierarchyHelp h(channel);
    h.materialID = 4;
    h.depth = 3;
    {
        // A copy points at the same map but does not own it, so its destruction leaves the map
        // alive.
        vd::EHierarchyHelp copy(h);
        EXPECT_EQ(copy.selections, h.selections);
        EXPECT_FALSE(copy.ownsSelections);
        EXPECT_EQ(copy.materialID, 4);
        EXPECT_EQ(copy.depth, 3u);
        (*copy.selections)["Leaf"] = 2;
        vd::EHierarchyHelp copyOfCopy(copy);
        EXPECT_FALSE(copyOfCopy.ownsSelections);
    }
    // The copies are gone; the map must still be there (the sanitizer build checks the access).
    EXPECT_EQ(h.selections->at("Leaf"), 2);
}

// Links-only mesh

TEST(OMeshDummy, AcceptsEverythingAndKeepsNothing) {
    vd::OMeshDummy m;
    unsigned int fp = 7, fq = 9;
    // enlarge reports success and sets both out counts to zero, whatever they held before.
    EXPECT_TRUE(m.enlarge(100, 50, fp, fq));
    EXPECT_EQ(fp, 0u);
    EXPECT_EQ(fq, 0u);
    // An index far beyond any enlarge is accepted, since nothing is stored.
    EXPECT_TRUE(m.setPoint(123456, Point(1, 2, 3)));
    EXPECT_TRUE(m.setPolygon(5, vd::Polygon(0, 1, 2, 3, 1)));
    EXPECT_TRUE(m.setTexturePolygon(5, vd::TexturePolygon()));
    EXPECT_TRUE(m.setSelection("x", {1, 2}));
    EXPECT_TRUE(m.finish());
}
