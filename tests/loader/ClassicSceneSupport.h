#pragma once
// A scene of one classic component over a box, evaluated through the scene graph as an import
// evaluates it: for the components that copy their first child and for the deformer.

#include <gtest/gtest.h>

#include <vector>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"
#include "vd/Solid.h"

namespace classictest {

class CopyScene {
public:
    /// `component` (owned by the scene) on a node under the world, with a unit box as its child.
    explicit CopyScene(vd::Simple* component) : node_(new vd::Node()), box_(new vd::Node()) {
        node_->setName("classic");
        node_->setObject(component);
        box_->setName("box");
        box_->setObject(new vd::Box());
        EXPECT_TRUE(world_.insertUnder(node_, ""));
        EXPECT_TRUE(node_->insertUnder(box_, ""));
    }

    vd::ParameterSetData& parameters() { return node_->getParameters(); }
    vd::ParameterSetData& boxParameters() { return box_->getParameters(); }
    /// Places the box in its parent's space, as the scene loader does with the inverse placement.
    void moveBox(mt::BaseMatrix<double> const& placement) { box_->setParentToObject(placement.inverted()); }

    vd::MeshData evaluate() {
        vd::MeshData mesh;
        {
            vd::OPolygonStream out(mesh, true);
            vd::EHierarchyHelp help(vd::progress);
            EXPECT_TRUE(world_.evaluate(help, out));
        }
        return mesh;
    }

    /// The centre of each copy of the box, in the order the copies were written.
    std::vector<mt::Point> copyCentres() {
        std::size_t const perBox = boxPointCount();
        vd::MeshData const mesh = evaluate();
        EXPECT_EQ(mesh.points.size() % perBox, 0u);
        std::vector<mt::Point> centres;
        for (std::size_t first = 0; first + perBox <= mesh.points.size(); first += perBox) {
            mt::Point c;
            for (std::size_t i = first; i < first + perBox; ++i)
                c += mesh.points[i] - mt::Point();
            centres.emplace_back(c.x / perBox, c.y / perBox, c.z / perBox);
        }
        return centres;
    }

private:
    std::size_t boxPointCount() {
        vd::Node lone;
        lone.setObject(new vd::Box());
        vd::MeshData mesh;
        {
            vd::OPolygonStream out(mesh, true);
            std::vector<vd::LinkSegment> segments;
            lone.getObject()->evaluate(box_->getParameters(), out, 0, segments, 1.0);
        }
        return mesh.points.size();
    }

    vd::SceneGraph world_;
    vd::Node* node_;
    vd::Node* box_;
};

} // namespace classictest
