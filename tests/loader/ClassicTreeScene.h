#pragma once
// The scene of the classic-tree benchmark, built in code: one trunk (40 stations, 10 nodes), 10
// branches on it (20 stations, 10 nodes each) and 100 twigs (10 stations each), every stem swept
// from a 16-point circle. Branch scale and growth are 1 so that every generation grows fully;
// gravitropism and the deformation tropism are on, as in a plant file. Shared by the benchmark
// and the reference test that pins its mesh down.

#include <cstdint>
#include <string>

#include "ClassicTree.h"
#include "vd/CurveParam.h"
#include "vd/SceneGraph.h"
#include "vd/SplineData.h"

namespace treescene {

constexpr int kSectionPoints = 16;

/// The fingerprint (`meshhash::of`) of the scene's mesh, evaluated through a polygon stream that
/// closes seams.
inline constexpr std::uint64_t kFingerprint = 0xa0860688e8fa9bf8ull;

/// One generation's parameters, applied on top of the tree's defaults.
struct Generation {
    double stations, nodes, radius;
};
inline constexpr Generation kTrunk{40, 10, 0.3}, kBranch{20, 10, 0.1}, kTwig{10, 0, 0.03};

inline void setGeneration(vd::ParameterSetData& p, Generation const& g) {
    p.setFloat(vd::ClassicTreeId::Stations, g.stations);
    p.setFloat(vd::ClassicTreeId::NodeCount, g.nodes);
    p.setFloat(vd::ClassicTreeId::Length, 4.0);
    p.setFloat(vd::ClassicId::PhotoStrength, 0.3);
    p.setCurve(vd::ClassicTreeId::Bend, vd::CurveParam(0.0, 1.0, 0.1, 0.2, "id"));
    p.setCurve(vd::ClassicTreeId::BranchScale, vd::CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
    p.setCurve(vd::ClassicTreeId::BranchGrowth, vd::CurveParam(0.0, 1.0, 1.0, 1.0, "id"));
    p.setCurve(vd::ClassicTreeId::Gravitropism, vd::CurveParam(0.0, 1.0, 0.1, 0.1, "id"));
}

/// A stem of generation g with its circle cross-section as child 0.
inline vd::Node* stemNode(std::string const& name, Generation const& g) {
    auto* n = new vd::Node();
    n->setName(name);
    n->setObject(new vd::ClassicTree());
    setGeneration(n->getParameters(), g);
    auto* section = new vd::Node();
    section->setName(name + "_section");
    auto* circle = new vd::SplineData();
    circle->circle(g.radius, kSectionPoints);
    section->setSpline(circle);
    n->insertUnder(section, "");
    return n;
}

/// Hangs the trunk, with its branches and twigs, under `root`.
inline void build(vd::SceneGraph& root) {
    vd::Node* trunk = stemNode("trunk", kTrunk);
    vd::Node* branch = stemNode("branch", kBranch);
    branch->insertUnder(stemNode("twig", kTwig), "");
    trunk->insertUnder(branch, "");
    root.insertUnder(trunk, "");
}

} // namespace treescene
