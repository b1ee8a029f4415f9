/*
 * Checks the parameter sets that a node reads its inputs from. Two fakes come first: FakeNode
 * hands back whatever spline and mesh it is given, and ObjectsOnly stores only objects, so the
 * base ParameterSet's getSpline and getMesh can be seen reaching a spline or mesh through
 * getObject. The in-memory ParameterSetData is then filled under the same ids for every kind, so
 * each getter shows whether an id answers the placement state from setState, one of the primitive,
 * prune or path slots, or the stored value. Further tests cover a fresh set's defaults,
 * replacement, clear, copying and stored curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

#include "mt/Matrix.h"
#include "vd/BaseNode.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/ParameterSet.h"
#include "vd/ParameterSetData.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

/// A node that answers the spline and mesh it is given (either may be null).
class FakeNode : public vd::BaseNode {
public:
    // Both start null, so a default FakeNode answers no spline and no mesh, as the 'neither' row
    // relies on.
    vd::Spline const* spline = nullptr;
    vd::IMesh const* mesh = nullptr;

    std::string getName() const override { return "fake"; }
    Matrix getWorldToObject() const override { return Matrix(); }
    Matrix getParentToObject() const override { return Matrix(); }
    vd::Spline const* getObjSpline() const override { return spline; }
    vd::IMesh const* getObjMesh() const override { return mesh; }
    using vd::BaseNode::getObjMesh;
    double intersect(Point const&, Vector const&, bool) const override { return -1.0; }
};

/// A set that holds objects only; every other kind is missing.
class ObjectsOnly : public vd::ParameterSet {
public:
    // Holds null as well as node pointers: an id stored with null is still present in the map.
    std::map<long, vd::BaseNode const*> objects;

    bool setString(long, std::string const&) override { return false; }
    bool setFloat(long, double) override { return false; }
    bool setInt(long, int) override { return false; }
    bool setVector(long, Vector const&) override { return false; }
    bool setMatrix(long, Matrix const&) override { return false; }
    bool setCurve(long, vd::CurveParam const&) override { return false; }
    bool setBool(long, bool) override { return false; }
    // Replaces any earlier object under the same id and always reports success.
    bool setObject(long id, vd::BaseNode const* value) override {
        objects[id] = value;
        return true;
    }
    std::string getString(long, bool* found = nullptr) const override { return miss(std::string(), found); }
    double getFloat(long, bool* found = nullptr) const override { return miss(0.0, found); }
    int getInt(long, bool* found = nullptr) const override { return miss(0, found); }
    Vector getVector(long, bool* found = nullptr) const override { return miss(Vector(), found); }
    Matrix getMatrix(long, bool* found = nullptr) const override { return miss(Matrix(), found); }
    vd::CurveParam const* getCurve(long, bool* found = nullptr) const override {
        return miss<vd::CurveParam const*>(nullptr, found);
    }
    bool getBool(long, bool* found = nullptr) const override { return miss(false, found); }
    // found is written only when given; a missing id and a stored null both return null, and only
    // found tells them apart.
    vd::BaseNode const* getObject(long id, bool* found = nullptr) const override {
        auto it = objects.find(id);
        if (found)
            *found = it != objects.end();
        return it != objects.end() ? it->second : nullptr;
    }

private:
    // Shared answer for every kind this set does not hold: it clears found when given and returns
    // the kind's default.
    template <typename T> static T miss(T value, bool* found) {
        if (found)
            *found = false;
        return value;
    }
};

} // namespace

// Base node

TEST(BaseNode, StartsBrokenAndAnswersNothingByDefault) {
    // Overrides only the four members every node must supply, so spline, mesh and broken keep
    // BaseNode's defaults.
    class Bare : public vd::BaseNode {
    public:
        std::string getName() const override { return ""; }
        Matrix getWorldToObject() const override { return Matrix(); }
        Matrix getParentToObject() const override { return Matrix(); }
        double intersect(Point const&, Vector const&, bool) const override { return -1.0; }
    } node;
    EXPECT_TRUE(node.broken);
    EXPECT_EQ(node.getObjSpline(), nullptr);
    EXPECT_EQ(node.getObjMesh(), nullptr);
    // setBroken returns the value it was given in both calls here, and broken follows it.
    EXPECT_FALSE(node.setBroken(false));
    EXPECT_FALSE(node.broken);
    EXPECT_TRUE(node.setBroken(true));
    EXPECT_TRUE(node.broken);
}

// Spline and mesh through an object

TEST(ParameterSet, SplineAndMeshThroughTheObjectTable) {
    vd::SplineData spline;
    vd::MeshData mesh;
    FakeNode both, neither;
    both.spline = &spline;
    both.mesh = &mesh;
    ObjectsOnly set;
    // Ids 1 to 3 cover an object with both, an object with neither and a stored null; id 4 is
    // never set.
    set.setObject(1, &both);
    set.setObject(2, &neither);
    set.setObject(3, nullptr);
    struct Row {
        char const* why;
        long id;
        vd::Spline const* spline;
        vd::IMesh const* mesh;
    };
    Row const rows[] = {
        {"the object's spline and mesh", 1, &spline, &mesh},
        {"an object without either: not found", 2, nullptr, nullptr},
        {"a null object stored: not found", 3, nullptr, nullptr},
        {"no object under the id: not found", 4, nullptr, nullptr},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        // found starts at the opposite of the expected answer, so a getter that leaves it
        // untouched fails the next check.
        bool found = r.spline == nullptr;
        EXPECT_EQ(set.getSpline(r.id, &found), r.spline);
        EXPECT_EQ(found, r.spline != nullptr);
        found = r.mesh == nullptr;
        EXPECT_EQ(set.getMesh(r.id, &found), r.mesh);
        EXPECT_EQ(found, r.mesh != nullptr);
        // found is optional.
        EXPECT_EQ(set.getSpline(r.id), r.spline);
        EXPECT_EQ(set.getMesh(r.id, nullptr), r.mesh);
    }
}

// In-memory set: reserved ids

namespace {

/// A set with a placement state that differs from the defaults everywhere, and a value stored
/// under every id of the tables below, reserved or not, for every kind.
struct Filled {
    // Compared by address only: primitive and prune fill the set's own node slots, while stored is
    // the object kept under every listed id.
    FakeNode primitive, prune, stored, other;
    Matrix parent = mt::translate<double>(Vector(1, 2, 3));
    Matrix world = mt::zrotate<double>(0.5);
    vd::ParameterSetData set;

    Filled() {
        // Parent and world go under 1005 and 1004, then growth 0.25 (6000), thickness 0.5 (6003),
        // density 0.75 (6004), copy index 4 (6001) and copy count 9 (6002); none of these is a
        // default, so a default answer would show.
        set.setState(parent, world, 3, 0.25, 0.5, 0.75, 4, 9);
        set.setPrimitive(&primitive);
        set.setPrune(&prune);
        // Each value encodes its id, reserved or not: 4711 stores string s4711, float 4711.5, int
        // 9422 and vector (4711, 0, 0), so a stored answer can be told apart from a state answer.
        for (long id : {1000L, 1001L, 1002L, 1003L, 1004L, 1005L, 1006L, 1007L, 1010L, 1120L, 6000L, 6001L,
                        6002L, 6003L, 6004L, 7002L, 8301L, 4711L}) {
            set.setString(id, "s" + std::to_string(id));
            set.setFloat(id, id + 0.5);
            set.setInt(id, static_cast<int>(2 * id));
            set.setVector(id, Vector(static_cast<double>(id), 0, 0));
            set.setMatrix(id, mt::scale<double>(2.0));
            set.setBool(id, true);
            set.setObject(id, &stored);
        }
    }
};

/// One getter call: the id asked, the value expected and whether the set answers it.
template <typename T> struct Answer {
    char const* why;
    long id;
    T value;
    bool found;
};

/// Calls get(id, &found) for every row, starting found at the opposite of the expectation, and
/// again without found.
template <typename T, typename Get> void expectAnswers(std::initializer_list<Answer<T>> rows, Get get) {
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        bool found = !r.found;
        EXPECT_EQ(get(r.id, &found), r.value);
        EXPECT_EQ(found, r.found);
        // A null found must give the same value.
        EXPECT_EQ(get(r.id, nullptr), r.value);
    }
}

} // namespace

TEST(ParameterSetData, ReservedFloatsAndIntsTable) {
    Filled f;
    // 6000 answers 0.25 from the state rather than the stored 6000.5, while 6001 and 6002,
    // reserved only among ints, fall through to their stored floats.
    expectAnswers<double>(
        {
            {"6000 is the growth state, not the stored value", 6000, 0.25, true},
            {"6003 is the thickness state", 6003, 0.5, true},
            {"6004 is the density state", 6004, 0.75, true},
            {"6001 is reserved for ints only", 6001, 6001.5, true},
            {"6002 is reserved for ints only", 6002, 6002.5, true},
            {"1010 is answered from the stored values here", 1010, 1010.5, true},
            {"8301 is answered from the stored values here", 8301, 8301.5, true},
            {"an ordinary id", 4711, 4711.5, true},
            {"missing", 5, 0.0, false},
        },
        [&](long id, bool* found) { return f.set.getFloat(id, found); });
    // The reverse holds for ints: 6001 and 6002 answer the state, while 6000 gives its stored int,
    // 2 * 6000 = 12000.
    expectAnswers<int>(
        {
            {"6001 is the copy index, not the stored value", 6001, 4, true},
            {"6002 is the copy count", 6002, 9, true},
            {"6000 is reserved for floats only", 6000, 12000, true},
            {"1000 to 1002 are free for ints (the variation uses them)", 1000, 2000, true},
            {"missing", 5, 0, false},
        },
        [&](long id, bool* found) { return f.set.getInt(id, found); });
}

TEST(ParameterSetData, ReservedMatricesAndObjectsTable) {
    Filled f;
    struct MatrixRow {
        char const* why;
        long id;
        Matrix value;
        bool found;
    };
    // Only the two state matrices are kept: the setMatrix calls in Filled leave nothing to find
    // under 4711, and the empty answer is the default Matrix().
    MatrixRow const matrices[] = {
        {"1004 is the world matrix", 1004, f.world, true},
        {"1005 is the parent matrix", 1005, f.parent, true},
        {"a matrix set elsewhere is not kept", 4711, Matrix(), false},
        {"missing", 5, Matrix(), false},
    };
    for (auto const& r : matrices) {
        SCOPED_TRACE(r.why);
        bool found = !r.found;
        Matrix m = f.set.getMatrix(r.id, &found);
        // Compared entry by entry through at().
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(m.at(row, c), r.value.at(row, c));
        EXPECT_EQ(found, r.found);
    }
    // 1007 was never given a node, yet it is found with null, unlike the missing id 5, which is
    // null and not found.
    expectAnswers<vd::BaseNode const*>(
        {
            {"1006 is the primitive node", 1006, &f.primitive, true},
            {"1007 is the path node, never set: null yet found", 1007, nullptr, true},
            {"1120 is the prune node", 1120, &f.prune, true},
            {"7002 is answered from the stored values here", 7002, &f.stored, true},
            {"an ordinary id", 4711, &f.stored, true},
            {"missing", 5, nullptr, false},
        },
        [&](long id, bool* found) { return f.set.getObject(id, found); });
}

TEST(ParameterSetData, UnreservedKindsAnswerStoredValuesTable) {
    Filled f;
    struct Row {
        char const* why;
        long id;
        bool found;
    };
    // Strings, vectors and bools have no reserved ids here: 1000 to 1003 and 6000 all answer what
    // Filled stored.
    Row const rows[] = {
        {"1000, the name, is stored here", 1000, true},
        {"1001 to 1003, the placement vectors, are stored here", 1002, true},
        {"a number reserved for other kinds", 6000, true},
        {"missing", 5, false},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        bool found = !r.found;
        // A missing id gives the empty string, a zero vector and false.
        EXPECT_EQ(f.set.getString(r.id, &found), r.found ? "s" + std::to_string(r.id) : "");
        EXPECT_EQ(found, r.found);
        found = !r.found;
        Vector v = f.set.getVector(r.id, &found);
        EXPECT_EQ(v.x, r.found ? static_cast<double>(r.id) : 0.0);
        EXPECT_EQ(v.y, 0.0);
        EXPECT_EQ(v.z, 0.0);
        EXPECT_EQ(found, r.found);
        found = !r.found;
        EXPECT_EQ(f.set.getBool(r.id, &found), r.found);
        EXPECT_EQ(found, r.found);
    }
}

// In-memory set: life cycle

TEST(ParameterSetData, FreshSetAnswersTheDefaultState) {
    vd::ParameterSetData set;
    bool found = false;
    // Before any setState the state reads growth, thickness and density 1.0, copy index 0 and copy
    // count 1, all reported as found.
    EXPECT_EQ(set.getFloat(6000, &found), 1.0);
    EXPECT_TRUE(found);
    EXPECT_EQ(set.getFloat(6003), 1.0);
    EXPECT_EQ(set.getFloat(6004), 1.0);
    found = false;
    EXPECT_EQ(set.getInt(6001, &found), 0);
    EXPECT_TRUE(found);
    found = false;
    EXPECT_EQ(set.getInt(6002, &found), 1);
    EXPECT_TRUE(found);
    found = true;
    EXPECT_EQ(set.getFloat(5, &found), 0.0);
    EXPECT_FALSE(found);
    // Both state matrices start as the identity.
    for (long id : {1004L, 1005L}) {
        Matrix m = set.getMatrix(id, &found);
        EXPECT_TRUE(found);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(m.at(r, c), r == c ? 1.0 : 0.0);
    }
    // The three node slots start null and still count as found.
    for (long id : {1006L, 1007L, 1120L}) {
        found = false;
        EXPECT_EQ(set.getObject(id, &found), nullptr);
        EXPECT_TRUE(found);
    }
}

TEST(ParameterSetData, StoredValuesAreReplaced) {
    vd::ParameterSetData set;
    // A second set under the same id succeeds and overwrites the first.
    EXPECT_TRUE(set.setFloat(10, 1.0));
    EXPECT_TRUE(set.setFloat(10, 2.0));
    EXPECT_EQ(set.getFloat(10), 2.0);
    FakeNode a;
    EXPECT_TRUE(set.setObject(11, &a));
    EXPECT_TRUE(set.setObject(11, nullptr));
    bool found = false;
    EXPECT_EQ(set.getObject(11, &found), nullptr);
    EXPECT_TRUE(found) << "a stored null is still a stored value";
}

TEST(ParameterSetData, ClearKeepsTheStateAndDropsStoredValues) {
    Filled f;
    // clear empties every stored kind, including the name under 1000 and the object under 7002,
    // but leaves the state, the two matrices and the primitive and prune nodes as Filled set them.
    f.set.clear();
    bool found = true;
    EXPECT_EQ(f.set.getFloat(4711, &found), 0.0);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(f.set.getString(1000, &found), "");
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(f.set.getObject(7002, &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(f.set.getFloat(6000), 0.25);
    EXPECT_EQ(f.set.getFloat(6003), 0.5);
    EXPECT_EQ(f.set.getFloat(6004), 0.75);
    EXPECT_EQ(f.set.getInt(6001), 4);
    EXPECT_EQ(f.set.getInt(6002), 9);
    EXPECT_EQ(f.set.getMatrix(1005).getPosition().z, 3.0) << "the first matrix of setState is 1005";
    // The world matrix zrotate(0.5) has sin(0.5) at row 0, column 1.
    EXPECT_EQ(f.set.getMatrix(1004).at(0, 1), std::sin(0.5));
    EXPECT_EQ(f.set.getObject(1006), &f.primitive);
    EXPECT_EQ(f.set.getObject(1120), &f.prune);
}

TEST(ParameterSetData, CopiesCarryEverythingAndStayApart) {
    Filled f;
    // The copy starts with every stored value, the state and the node slots of the original.
    vd::ParameterSetData copy(f.set);
    EXPECT_EQ(copy.getFloat(4711), 4711.5);
    EXPECT_EQ(copy.getString(1000), "s1000");
    EXPECT_EQ(copy.getFloat(6000), 0.25);
    EXPECT_EQ(copy.getInt(6002), 9);
    EXPECT_EQ(copy.getObject(1006), &f.primitive);
    EXPECT_EQ(copy.getObject(1120), &f.prune);
    EXPECT_EQ(copy.getMatrix(1005).getPosition().x, 1.0);
    // One placement's state never reaches the original.
    copy.setState(Matrix(), Matrix(), 0, 2.0, 2.0, 2.0, 7, 8);
    copy.setFloat(4711, -1.0);
    // The original still answers its own state and its stored float after the copy changed both.
    EXPECT_EQ(f.set.getFloat(6000), 0.25);
    EXPECT_EQ(f.set.getInt(6001), 4);
    EXPECT_EQ(f.set.getFloat(4711), 4711.5);
}

TEST(ParameterSetData, SplineAndMeshOfThePrimitive) {
    vd::ParameterSetData set;
    bool found = true;
    // A fresh set has no primitive, so the spline under 1006 is null and not found.
    EXPECT_EQ(set.getSpline(1006, &found), nullptr);
    EXPECT_FALSE(found) << "no primitive";
    vd::SplineData spline;
    FakeNode node;
    node.spline = &spline;
    // With a primitive set, 1006 reaches its spline; its mesh is null and so is reported as not
    // found.
    set.setPrimitive(&node);
    EXPECT_EQ(set.getSpline(1006, &found), &spline);
    EXPECT_TRUE(found);
    EXPECT_EQ(set.getMesh(1006, &found), nullptr);
    EXPECT_FALSE(found) << "the primitive has no mesh";
}

TEST(ParameterSetData, CurvesAreStoredCopiesTable) {
    vd::ParameterSetData set;
    vd::CurveParam grandparent(-2.0, 3.0, 0.0, 1.0, "id");
    vd::CurveParam plain(0.0, 7.0, 0.5, 0.5, "id");
    // Curve ids behave like stored values: 8306 is not reserved, a later setCurve replaces the
    // earlier one, and 6000 is free for curves.
    set.setCurve(8306, grandparent);
    set.setCurve(20107, plain);
    set.setCurve(20107, grandparent); // replaces
    set.setCurve(6000, plain);        // 6000 is reserved for floats only
    grandparent.setMin(-100.0);       // the set holds its own copy
    struct Row {
        char const* why;
        long id;
        double min; // identifies the stored curve; NaN for none
        bool found;
    };
    double const none = std::nan("");
    Row const rows[] = {
        {"8306 is answered from the stored values here", 8306, -2.0, true},
        {"a later set replaces the earlier curve", 20107, -2.0, true},
        {"a number reserved for another kind", 6000, 0.0, true},
        {"missing", 5, none, false},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.why);
        bool found = !r.found;
        vd::CurveParam const* c = set.getCurve(r.id, &found);
        EXPECT_EQ(found, r.found);
        if (!r.found) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getMin(), r.min);
        // getCurve hands out a pointer to the set's own copy, and repeated calls give the same
        // pointer.
        EXPECT_EQ(set.getCurve(r.id), c) << "the same stored curve on every call";
    }
    // clear drops curves as well, so the curve under 8306 is then null and not found.
    set.clear();
    bool found = true;
    EXPECT_EQ(set.getCurve(8306, &found), nullptr);
    EXPECT_FALSE(found);
}
