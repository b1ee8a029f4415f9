#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mt/Matrix.h"
#include "vd/BaseNode.h"
#include "vd/MeshData.h"
#include "vd/ParameterSet.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

/// A node that answers the spline and mesh it is given (either may be null).
class FakeNode : public vd::BaseNode {
public:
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
    std::map<long, vd::BaseNode const*> objects;

    bool setString(long, std::string const&) override { return false; }
    bool setFloat(long, double) override { return false; }
    bool setInt(long, int) override { return false; }
    bool setVector(long, Vector const&) override { return false; }
    bool setMatrix(long, Matrix const&) override { return false; }
    bool setCurve(long, vd::CurveParam const&) override { return false; }
    bool setBool(long, bool) override { return false; }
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
    vd::BaseNode const* getObject(long id, bool* found = nullptr) const override {
        auto it = objects.find(id);
        if (found)
            *found = it != objects.end();
        return it != objects.end() ? it->second : nullptr;
    }

private:
    template <typename T> static T miss(T value, bool* found) {
        if (found)
            *found = false;
        return value;
    }
};

} // namespace

// Base node

TEST(BaseNode, StartsBrokenAndAnswersNothingByDefault) {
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
