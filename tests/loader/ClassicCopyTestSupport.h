#pragma once
// Helpers shared by the tests of the classic phi-ball, hydra, wreath and hyperpatch: straight
// curves, the evaluation of a component into its segments, and a scene of one component over a
// box, evaluated through the scene graph as an import evaluates it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include "LoaderTestSupport.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"
#include "vd/Solid.h"

namespace classictest {

/// A straight curve from y0 at u = 0 to y1 at u = 1.
inline vd::CurveParam line(double min, double max, double y0, double y1) {
    return vd::CurveParam(min, max, y0, y1, "id");
}
inline double lineAt(double y0, double y1, double u) {
    return y0 + (y1 - y0) * u;
}
inline double length(mt::Vector const& v) {
    return std::sqrt(v * v);
}

/// A number of copies of which no copies are made.
struct NoCount {
    double number;
    char const* why;
};

/// Checks that `links(number, out)` answers false and appends nothing for each number of `own`
/// and for the numbers no component can count: negative, not a number, infinite.
template <typename F> void expectNoCopies(F links, std::vector<NoCount> own) {
    double const inf = std::numeric_limits<double>::infinity();
    own.insert(own.end(), {{-3.0, "negative"}, {std::nan(""), "not a number"}, {inf, "infinite: no count"}});
    for (NoCount const& c : own) {
        std::vector<vd::Link> out;
        EXPECT_FALSE(links(c.number, out)) << c.why;
        EXPECT_TRUE(out.empty()) << c.why;
    }
}

/// Checks that `links(number, out)` makes `vd::countLimit` copies for numbers beyond that bound,
/// inside and beyond the int range, and that they are spread as that many copies are: the last
/// one's v is `lastV` of the bound's copies (not crowded at the start).
template <typename F> void expectBoundedCopies(F links, double lastV) {
    double const limit = vd::countLimit;
    for (double n : {limit + 0.5, 1e9, 3e9, 1e300}) {
        std::vector<vd::Link> out;
        EXPECT_TRUE(links(n, out)) << n;
        ASSERT_EQ(out.size(), static_cast<std::size_t>(vd::countLimit)) << n;
        EXPECT_DOUBLE_EQ(out.back().v, lastV) << n;
    }
}

/// One evaluation of a component whose defaults `change` alters, and what it should append.
struct EvaluateCase {
    std::function<void(vd::ParameterSetData&)> change;
    int mask;
    int result;
    std::size_t copies; ///< in the type-4 segment, when there is one
    char const* why;
};

inline void unchanged(vd::ParameterSetData&) {}

/// Evaluates a fresh component of type C, changed by the case, and checks the segments it
/// appends: the copies' open type-4 segment and then the type-16 segment holding one identity
/// link without state values, each only where the result names its type. No geometry, no error.
template <typename C> void checkEvaluate(EvaluateCase const& c) {
    loadertest::CapturedMessages messages;
    vd::ParameterSetData p;
    C component;
    ASSERT_TRUE(component.init(p, 1.0));
    c.change(p);
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> segments;
    {
        vd::OPolygonStream out(mesh, false);
        EXPECT_EQ(component.evaluate(p, out, c.mask, segments, 0.5), c.result) << c.why;
    }
    EXPECT_EQ(mesh.getPointCount(), 0u) << c.why << ": no geometry";
    EXPECT_TRUE(messages.errors.empty()) << c.why;
    std::size_t next = 0;
    if (c.result & vd::LinkDistributed) {
        ASSERT_GT(segments.size(), next) << c.why;
        EXPECT_EQ(segments[next].type, vd::LinkDistributed) << c.why;
        EXPECT_FALSE(segments[next].closed) << c.why;
        EXPECT_EQ(segments[next].links.size(), c.copies) << c.why;
        ++next;
    }
    if (c.result & vd::LinkOther) {
        ASSERT_GT(segments.size(), next) << c.why;
        EXPECT_EQ(segments[next].type, vd::LinkOther) << c.why;
        ASSERT_EQ(segments[next].links.size(), 1u) << c.why;
        EXPECT_FALSE(segments[next].links[0].hasState) << c.why;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(segments[next].links[0].frame.at(r, k), r == k ? 1.0 : 0.0) << c.why;
        ++next;
    }
    EXPECT_EQ(segments.size(), next) << c.why;
}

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
