#pragma once
// A small scene builder for the sweeping classic components: a component node under the world, a
// cross-section child with a spline, and marker children whose unit squares show, in the evaluated
// mesh, the frames they were placed on.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClassicTestSupport.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"
#include "vd/SplineData.h"

namespace classictest {

/// A constant curve whose range holds the value.
inline vd::CurveParam constant(double v) {
    return vd::CurveParam(std::min(v, 0.0) - 1.0, std::max(v, 0.0) + 1.0, v, v, "id");
}

/// What a marker saw when it was placed.
struct Placement {
    std::string marker;
    double s6000, s6003, s6004;
    int index, count;
};

/// Writes the unit square (0,0,0) (1,0,0) (1,1,0) (0,1,0) once per placement: in the mesh its
/// corners are the placing frame's origin, origin + x axis, ... and records the state handed on.
class Marker : public vd::Simple {
public:
    Marker(std::string name, std::vector<Placement>* journal) : name_(std::move(name)), journal_(journal) {}
    int evaluate(vd::ParameterSet const& p, vd::OGeomStream& out, int, std::vector<vd::LinkSegment>&,
                 double) override {
        journal_->push_back(
            {name_, p.getFloat(6000), p.getFloat(6003), p.getFloat(6004), p.getInt(6001), p.getInt(6002)});
        out << vd::KwPolygonList << 1 << '[' << 0 << 1 << 2 << 3 << ']';
        out << '[' << vd::TkPoints << mt::Point(0, 0, 0) << mt::Point(1, 0, 0) << mt::Point(1, 1, 0)
            << mt::Point(0, 1, 0) << ']';
        out << '[' << vd::TkTexCoords << 0.0 << 0.0 << 1.0 << 0.0 << 1.0 << 1.0 << 0.0 << 1.0 << ']';
        return 0;
    }

private:
    std::string name_;
    std::vector<Placement>* journal_;
};

/// A scene of one classic component (node "C" under the world) and its children, in child order.
class Scene {
public:
    vd::SceneGraph root;
    vd::Node* component = nullptr;
    std::vector<Placement> placements;

    /// Takes ownership of `c`; `placement` places the component in the world (its parent-to-object
    /// matrix is the inverse).
    explicit Scene(vd::Simple* c, mt::Matrix const& placement = mt::Matrix()) {
        component = new vd::Node();
        component->setName("C");
        component->setParentToObject(placement.inverted());
        component->setObject(c);
        EXPECT_TRUE(root.insertUnder(component, ""));
    }

    vd::ParameterSetData& params() { return component->getParameters(); }

    /// Adds a cross-section child carrying `spline`, placed by `placement`.
    void addSection(vd::Spline* spline, mt::Matrix const& placement = mt::Matrix()) {
        auto* n = new vd::Node();
        n->setName("section");
        n->setSpline(spline);
        n->setParentToObject(placement.inverted());
        EXPECT_TRUE(component->insertUnder(n, ""));
    }
    /// Adds a marker child named `name`.
    void addMarker(std::string const& name) {
        auto* n = new vd::Node();
        n->setName(name);
        n->setObject(new Marker(name, &placements));
        EXPECT_TRUE(component->insertUnder(n, ""));
    }

    /// Evaluates the scene into a fresh mesh (seams closed, as the scene loader does).
    vd::MeshData evaluate() {
        placements.clear();
        vd::MeshData mesh;
        {
            vd::OPolygonStream out(mesh, true);
            vd::EHierarchyHelp help(vd::progress);
            EXPECT_TRUE(root.evaluate(help, out));
        }
        return mesh;
    }
};

/// A closed circle of n points and radius r as a cross-section.
inline vd::SplineData* circle(double r, unsigned int n) {
    auto* s = new vd::SplineData();
    s->circle(r, n);
    return s;
}

/// The origin and the axes of the frame a marker was placed on, read from its square: the last
/// `markers` squares of the mesh, in placement order; `i` counts from the first of them.
struct PlacedFrame {
    mt::Point origin;
    mt::Vector x, y;
};
inline PlacedFrame placedFrame(vd::MeshData const& mesh, std::size_t markers, std::size_t i) {
    std::size_t const first = mesh.points.size() - 4 * markers + 4 * i;
    mt::Point const o = mesh.points[first];
    return {o, mesh.points[first + 1] - o, mesh.points[first + 3] - o};
}

inline void expectNear(mt::Point const& a, mt::Point const& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// True when every coordinate of every point is finite.
inline bool allFinite(vd::MeshData const& mesh) {
    for (mt::Point const& p : mesh.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

} // namespace classictest
