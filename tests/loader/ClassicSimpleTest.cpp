/*
 * Tests the ClassicSimple and ClassicPrune components: the parameters init writes, their
 * description, the link flags they give each child, and the link frame evaluate returns. Direct
 * calls write into a CountingStream, which proves no geometry is emitted. Scene tests build graphs
 * by hand with Probe leaves, which record the world matrix (1004) and prune node (1120) they are
 * evaluated with. From those records the tests check where children land under photo tropism, and
 * that a prune node places only its last child.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassicPrune.h"
#include "ClassicSimple.h"
#include "ClassicTestSupport.h"
#include "ClassicTropism.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Solid.h"

using namespace classictest;

namespace {

/// Counts everything written to it.
class CountingStream : public vd::OGeomStream {
public:
    // Returns the count before this call, then increments it, like every other write.
    unsigned int declareString(std::string const&) override { return count(); }
    vd::OGeomStream& operator<<(mt::Normal const&) override { return add(); }
    vd::OGeomStream& operator<<(mt::Hpoint const&) override { return add(); }
    vd::OGeomStream& operator<<(mt::Point const&) override { return add(); }
    vd::OGeomStream& operator<<(Matrix const&) override { return add(); }
    vd::OGeomStream& operator<<(std::string const&) override { return add(); }
    vd::OGeomStream& operator<<(int) override { return add(); }
    vd::OGeomStream& operator<<(double) override { return add(); }
    vd::OGeomStream& operator<<(vd::GEKeyWord) override { return add(); }
    vd::OGeomStream& operator<<(vd::GEToken) override { return add(); }
    vd::OGeomStream& operator<<(char) override { return add(); }
    // Total number of writes of any kind. The evaluate tests expect 0.
    unsigned int writes = 0;

private:
    unsigned int count() { return writes++; }
    vd::OGeomStream& add() {
        ++writes;
        return *this;
    }
};

/// The parameters a classic component writes, with the photo tropism set.
vd::ParameterSetData photoParams(vd::ClassicSimple& c, int axis, double strength, int mode) {
    // init runs first because it writes defaults for 20103, 20104 and 20105; the overrides below
    // must come after it to survive.
    vd::ParameterSetData p;
    c.init(p, 1.0);
    p.setInt(20103, axis);
    p.setFloat(20105, strength);
    p.setInt(20104, mode);
    return p;
}

// flags is taken by value so a caller can seed it. getLinkBehaviour appends to it, and the result
// is turned into ints so cases compare plain numbers such as 16 and 0.
std::vector<int> flagsOf(vd::Simple const& c, unsigned int n, std::vector<vd::LinkTypeFlag> flags = {}) {
    vd::ParameterSetData p;
    EXPECT_TRUE(c.getLinkBehaviour(p, flags, n));
    return std::vector<int>(flags.begin(), flags.end());
}

} // namespace

// Description

TEST(ClassicSimple, InitWritesTheSharedParameters) {
    vd::ClassicSimple simple;
    vd::ClassicPrune prune;
    vd::ClassicSimple* const components[] = {&simple, &prune};
    for (vd::ClassicSimple* c : components) {
        vd::ParameterSetData p;
        ASSERT_TRUE(c->init(p, 2.5)) << c->type();
        // Both classes write the same set, with 20102 being the size passed to init (2.5 here).
        EXPECT_EQ(p.floats, (std::map<long, double>{{20100, 0.0}, {20101, 1.0}, {20102, 2.5}, {20105, 1.0}}));
        EXPECT_EQ(p.ints, (std::map<long, int>{{20103, 0}, {20104, 0}}));
        EXPECT_EQ(p.bools, (std::map<long, bool>{{20106, true}}));
        ASSERT_EQ(p.curves.size(), 1u);
        vd::CurveParam const* profile = p.getCurve(20107);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->getMin(), 0.0);
        EXPECT_EQ(profile->getMax(), 1.0);
        // The default profile curve spans [0, 1] and is 0 everywhere sampled.
        for (double u : {0.0, 0.25, 0.5, 1.0})
            EXPECT_EQ(profile->evaluate(u), 0.0) << u;
        EXPECT_TRUE(p.strings.empty());
        EXPECT_TRUE(p.vectors.empty());
    }
}

TEST(ClassicSimple, DescriptionOfThePlainAndThePruneComponent) {
    vd::ClassicSimple simple;
    vd::ClassicPrune prune;
    vd::ParameterSetData p;
    EXPECT_EQ(simple.type(), "ClassicSimple");
    EXPECT_EQ(prune.type(), "ClassicPrune");
    EXPECT_FALSE(simple.makesMesh(p));
    EXPECT_FALSE(prune.makesMesh(p));
    EXPECT_EQ(simple.isDeformer(), 0);
    EXPECT_EQ(prune.isDeformer(), 0);
    // Every switch bit is accepted, including all 32 bits set at once.
    for (unsigned int bit : {0u, 1u, 15u, 31u, 0xffffffffu}) {
        EXPECT_TRUE(simple.checkSwitch(bit)) << bit;
        EXPECT_TRUE(prune.checkSwitch(bit)) << bit;
    }
}

TEST(ClassicSimple, LinkTypesOfTheChildren) {
    vd::ClassicSimple simple;
    vd::ClassicPrune prune;
    struct Case {
        char const* why;
        vd::Simple const* component;
        unsigned int n;
        std::vector<int> want;
    };
    // 16 is the link type the component answers. A prune gives 0 to every child except the last,
    // so only the last is placed.
    Case const cases[] = {
        {"plain: every child on the one link", &simple, 3, {16, 16, 16}},
        {"plain: no children", &simple, 0, {}},
        {"prune: envelopes never placed, the last child on the link", &prune, 3, {0, 0, 16}},
        {"prune: a single child is the last", &prune, 1, {16}},
        {"prune: two children", &prune, 2, {0, 16}},
        {"prune: no children", &prune, 0, {}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(flagsOf(*c.component, c.n), c.want) << c.why;
    // Flags are appended to what the list already holds.
    EXPECT_EQ(flagsOf(prune, 2, {vd::LinkEnd}), (std::vector<int>{8, 0, 16}));
    EXPECT_EQ(flagsOf(simple, 1, {vd::LinkEnd}), (std::vector<int>{8, 16}));
}

// Evaluation

TEST(ClassicSimple, EvaluateServesOnlyLinkType16) {
    vd::ClassicSimple simple;
    vd::ClassicPrune prune;
    vd::ClassicSimple* const components[] = {&simple, &prune};
    for (vd::ClassicSimple* c : components)
        for (int mask : {0, 1, 2, 4, 8, 15}) {
            vd::ParameterSetData p = photoParams(*c, 0, 1.0, 0);
            CountingStream out;
            std::vector<vd::LinkSegment> segments;
            EXPECT_EQ(c->evaluate(p, out, mask, segments, 1.0), 0) << c->type() << " mask " << mask;
            EXPECT_TRUE(segments.empty());
            EXPECT_EQ(out.writes, 0u);
        }
}

TEST(ClassicSimple, WithoutPhotoTropismTheLinkIsExactlyTheIdentity) {
    Dice dice(41);
    vd::ClassicSimple simple;
    vd::ClassicPrune prune;
    vd::ClassicSimple* const components[] = {&simple, &prune};
    for (vd::ClassicSimple* c : components)
        for (double strength : {0.0, 5e-9, -5e-9}) {
            vd::ParameterSetData p = photoParams(*c, 0, strength, 0);
            p.parentToObject = dice.affine();
            p.world = dice.affine() * p.parentToObject;
            CountingStream out;
            std::vector<vd::LinkSegment> segments;
            // Of the requested 16 | 4, only 16 is answered.
            EXPECT_EQ(c->evaluate(p, out, 16 | 4, segments, 0.3), 16);
            ASSERT_EQ(segments.size(), 1u);
            EXPECT_EQ(segments[0].type, vd::LinkOther);
            EXPECT_FALSE(segments[0].closed);
            ASSERT_EQ(segments[0].links.size(), 1u);
            EXPECT_FALSE(segments[0].links[0].hasState);
            expectMatrixEqual(segments[0].links[0].frame, Matrix(), c->type().c_str());
            EXPECT_EQ(out.writes, 0u);
        }
}

TEST(ClassicSimple, LinkTurnsTheOrientationsAxisTowardsUp) {
    // With the node on its parent's frame (1005 the identity) the orientation is the node's frame
    // in the world, inverse(1004), and the link is the turn itself.
    Dice dice(42);
    for (unsigned short axis = 0; axis < 3; ++axis)
        for (double s : {1.0, 0.4, -0.7})
            for (int k = 0; k < 5; ++k) {
                vd::ClassicSimple c;
                vd::ParameterSetData p = photoParams(c, axis, s, 0);
                Matrix const frame = dice.frame();
                // p.world holds the world-to-object matrix, so the frame is stored inverted.
                p.world = frame.inverted();
                CountingStream out;
                std::vector<vd::LinkSegment> segments;
                ASSERT_EQ(c.evaluate(p, out, 16, segments, 1.0), 16);
                Matrix const link = segments.at(0).links.at(0).frame;
                expectRotation(link, 1e-12);
                // The link is a pure rotation, and applying it to the frame turns the chosen axis
                // to where freeTarget puts it for strength s.
                expectNear(photoAxis(link * frame, axis), freeTarget(photoAxis(frame, axis), s), 1e-10);
            }
}

TEST(ClassicSimple, OrientationTropismReadsAxisStrengthAndMode) {
    Dice dice(43);
    struct Case {
        char const* why;
        int axis;
        double strength;
        int mode;
        unsigned short wantAxis;
        unsigned short wantMode;
    };
    // Axis -1 is expected to act as axis 2 (z), and mode 2 as mode 0.
    Case const cases[] = {
        {"defaults: x fully up", 0, 1.0, 0, 0, 0},
        {"minus y, half", 1, 0.5, 0, 1, 0},
        {"z in a plane", 2, 0.3, 1, 2, 1},
        {"a negative axis works like z", -1, 0.8, 0, 2, 0},
        {"mode 2 is the free turn", 1, -0.6, 2, 1, 0},
    };
    for (Case const& c : cases) {
        vd::ClassicSimple simple;
        vd::ParameterSetData p = photoParams(simple, c.axis, c.strength, c.mode);
        Matrix const frame = dice.frame();
        expectMatrixEqual(simple.getOrientationTropism(p, frame),
                          vd::applySimpleTropism(frame, c.wantAxis, c.strength, c.wantMode), c.why);
    }
}

// In a scene

namespace {

/// Records the world matrix (1004) and prune node (1120) of every evaluation.
class Probe : public vd::Simple {
public:
    struct Seen {
        Matrix world;
        vd::BaseNode const* prune;
    };
    explicit Probe(std::vector<Seen>* log) : log_(log) {}
    std::string type() const override { return "Probe"; }
    int evaluate(vd::ParameterSet const& p, vd::OGeomStream& out, int mask, std::vector<vd::LinkSegment>& s,
                 double lod) override {
        // The world matrix and prune node are recorded before delegating, so the probe still
        // answers links as a plain Simple does.
        log_->push_back({p.getMatrix(1004), p.getObject(1120)});
        return Simple::evaluate(p, out, mask, s, lod);
    }

private:
    std::vector<Seen>* log_;
};

/// A hand-built scene: nodes hang under named parents; placements are object-to-parent.
class Scene {
public:
    vd::SceneGraph root;
    std::vector<Probe::Seen> seen;

    // placement is object-to-parent; the node stores parent-to-object, hence the inverse.
    vd::Node& add(std::string const& name, std::string const& parent, vd::Simple* object,
                  Matrix const& placement = Matrix()) {
        auto* n = new vd::Node();
        n->setName(name);
        n->setParentToObject(placement.inverted());
        n->setObject(object);
        EXPECT_TRUE(root.insertUnder(n, parent)) << name;
        return *n;
    }
    vd::Node& probe(std::string const& name, std::string const& parent) {
        return add(name, parent, new Probe(&seen));
    }
    /// A node whose classic component has the given photo tropism.
    vd::Node& classic(std::string const& name, std::string const& parent, vd::ClassicSimple* c, int axis,
                      double strength, Matrix const& placement = Matrix()) {
        vd::Node& n = add(name, parent, c, placement);
        // Only the axis and strength are set here. Mode and the other parameters come from the
        // component's own defaults.
        n.getParameters().setInt(20103, axis);
        n.getParameters().setFloat(20105, strength);
        return n;
    }
    void evaluate() {
        vd::OPolygonStream stream(mesh, true);
        vd::EHierarchyHelp help(vd::progress);
        EXPECT_TRUE(root.evaluate(help, stream));
        stream.flush();
    }
    vd::MeshData mesh;
};

} // namespace

TEST(ClassicSimple, ChildLandsOnTheParentsFrameTurnedUp) {
    // G places the classic node; its child then stands on G's frame with the x axis turned the
    // fraction s towards +z, or, with the node offset along x from G by d, d further along that
    // turned axis.
    Dice dice(44);
    struct Case {
        char const* why;
        double strength;
        double offset;
    };
    Case const cases[] = {
        {"fully up", 1.0, 0.0},
        {"half way", 0.5, 0.0},
        {"away from up", -0.3, 0.0},
        {"offset node, a quarter", 0.25, 2.0},
    };
    for (Case const& c : cases)
        for (int k = 0; k < 4; ++k) {
            Matrix const g = dice.frame();
            Scene s;
            s.add("G", "", new vd::Simple(), g);
            s.classic("N", "G", new vd::ClassicSimple(), 0, c.strength,
                      mt::translate<double>(Vector(c.offset, 0, 0)));
            s.probe("C", "N");
            s.evaluate();
            ASSERT_EQ(s.seen.size(), 1u) << c.why;
            // seen.world maps world to object, so its inverse is the child's placement: row 0 is
            // its x axis and row 3 its origin.
            Matrix const landed = s.seen[0].world.inverted();
            Vector const x = freeTarget(row(g, 0), c.strength);
            expectNear(row(landed, 0), x, 1e-10, c.why);
            // The offset moves along the turned x axis, e.g. offset 2 puts the origin 2 units
            // along x from G's origin.
            expectNear(row(landed, 3), row(g, 3) + x * c.offset, 1e-10, c.why);
            // Position is cleared so that only the 3x3 part is checked for being a rotation.
            Matrix rotation = landed;
            rotation.setPosition(Point(0, 0, 0));
            expectRotation(rotation, 1e-10, c.why);
        }
}

TEST(ClassicSimple, WithoutPhotoTropismTheChildSitsOnTheNodesOwnFrame) {
    Dice dice(45);
    Matrix const g = dice.frame(), n = dice.affine();
    Scene s;
    s.add("G", "", new vd::Simple(), g);
    s.classic("N", "G", new vd::ClassicSimple(), 0, 0.0, n);
    s.probe("C", "N");
    s.probe("D", "G");
    s.evaluate();
    // N was added before D, so seen[0] is C (under N) and seen[1] is D.
    ASSERT_EQ(s.seen.size(), 2u);
    // D, G's direct child, sees G's world; C sees that times N's parent-to-object, exactly.
    expectMatrixEqual(s.seen[0].world, s.seen[1].world * n.inverted());
    // n * g composes N's placement with G's, so C's placement is exactly N's frame in the world.
    expectMatrixNear(s.seen[0].world.inverted(), n * g, 1e-12);
}

TEST(ClassicSimple, PrunePlacesOnlyItsLastChild) {
    struct Case {
        char const* why;
        bool boxFirst;   ///< a box child before the probe
        bool probeLast;  ///< the probe child, last
        bool wantMesh;   ///< the box is placed and makes geometry
        std::size_t wantProbes;
    };
    Case const cases[] = {
        {"envelope box and plant part: only the part is placed", true, true, false, 1},
        {"a single child is the last and is placed", false, true, false, 1},
        {"a box as the only child is placed", true, false, true, 0},
    };
    for (Case const& c : cases) {
        Scene s;
        // Axis 2 with strength 0 means no tropism, so every placed child is expected to see the
        // identity world.
        vd::Node& prune = s.classic("P", "", new vd::ClassicPrune(), 2, 0.0);
        if (c.boxFirst)
            s.add("Box", "P", new vd::Box());
        if (c.probeLast)
            s.probe("Part", "P");
        s.evaluate();
        // Geometry appears only when the box is the last, and so the placed, child.
        EXPECT_EQ(s.mesh.points.empty(), !c.wantMesh) << c.why;
        ASSERT_EQ(s.seen.size(), c.wantProbes) << c.why;
        for (Probe::Seen const& seen : s.seen) {
            // Parameter 1120 points the placed part at its prune node P.
            EXPECT_EQ(seen.prune, &prune) << c.why;
            expectMatrixEqual(seen.world, Matrix(), c.why);
        }
    }
}

TEST(ClassicSimple, PrunePlacesItsLastChildOnThePhotoTropicFrame) {
    // A prune node at the root with the default photo tropism (x fully up): its part stands with
    // the x axis on +z.
    Scene s;
    s.add("P", "", new vd::ClassicPrune());
    s.add("Box", "P", new vd::Box());
    s.probe("Part", "P");
    s.evaluate();
    ASSERT_EQ(s.seen.size(), 1u);
    Matrix const landed = s.seen[0].world.inverted();
    // The default axis 0 with strength 1 turns the part's x axis fully onto +z.
    expectNear(row(landed, 0), Vector(0, 0, 1), 1e-12);
    expectRotation(landed, 1e-12);
}
