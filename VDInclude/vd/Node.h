#pragma once
/// A scene-graph node: one component with its parameters, a placement relative to the parent, a
/// material, a hide flag, an optional spline and a list of children. Subtrees may be shared: a
/// node standing in k child lists has a reference count of k and is deleted with the last parent
/// that holds it. The graph is kept acyclic: `insertUnder` refuses a child that would end up
/// under itself.
///
/// `evaluate` walks a node's subtree and drives every component into one geometry stream, placing
/// each child once per link frame of its link type. The traversal state travels in an
/// `EHierarchyHelp`, copied for every placement.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "vd/BaseNode.h"
#include "vd/ParameterSetData.h"

namespace vd {

class Simple;
class Spline;
class OGeomStream;
class MeshData;
class Progress;
class Node;

/// The state the evaluation hands from a node to its children. Copies share the selections map
/// of the object the constructor made; only that object frees it.
class EHierarchyHelp {
public:
    /// World-to-object matrix of the node being evaluated.
    mt::BaseMatrix<double> world;
    /// The material in force; negative means none.
    int materialID = -1;
    /// Node name -> index under which that name was declared in the stream being written.
    std::map<std::string, int>* selections;
    /// Whether this object frees `selections`.
    bool ownsSelections = true;
    /// The per-copy values handed to parameters 6000, 6003 and 6004.
    double state6000 = 1.0, state6003 = 1.0, state6004 = 1.0;
    int stateIndex = 0; ///< handed to parameter 6001
    int stateCount = 1; ///< handed to parameter 6002
    /// Nesting depth of the node being evaluated; 0 for the root.
    unsigned int depth = 0;
    Progress const* progress;
    /// This subtree's share of the progress range, [progressStart, progressStart + progressRange].
    double progressStart = 0.0;
    double progressRange = 1.0;
    /// The nearest ancestor (or the node itself) carrying a "ClassicPrune" component; null for none.
    Node const* prune = nullptr;

    /// A fresh state with a new, empty selections map that this object owns.
    explicit EHierarchyHelp(Progress const& channel);
    /// Copies every field but shares the map without owning it.
    EHierarchyHelp(EHierarchyHelp const& other);
    // Assigning would have to decide who frees which map; nothing needs it.
    EHierarchyHelp& operator=(EHierarchyHelp const&) = delete;
    virtual ~EHierarchyHelp();

    /// Level of detail handed to components; always 1.0.
    double getLod() const { return 1.0; }
};

class Node : public BaseNode {
public:
    Node();
    /// Deletes the spline and the object, then each child whose reference count is 1 or less;
    /// the other children only lose one count. Takes no stack per level of the graph.
    ~Node() override;
    // A node owns its object, spline and (shared) children; a copy would free them twice.
    Node(Node const&) = delete;
    Node& operator=(Node const&) = delete;

    // Reference interface for components

    std::string getName() const override;
    /// Always the identity: a shared node has no single world matrix. The world matrix exists
    /// only during evaluation and reaches components as parameter 1004.
    mt::BaseMatrix<double> getWorldToObject() const override;
    /// Maps the parent's coordinates into this node's.
    mt::BaseMatrix<double> getParentToObject() const override;
    /// The node's spline, null when there is none.
    Spline const* getObjSpline() const override;
    /// Always null: a scene node keeps no mesh.
    IMesh const* getObjMesh() const override;
    using BaseNode::getObjMesh;
    /// -1.0 (no hit) for every ray.
    double intersect(mt::Point const& origin, mt::Vector const& direction, bool flag) const override;
    /// Prints this node's line (indented by four spaces per level, name, " [type]" when it has a
    /// component) as one verbatim message, then its children one level deeper, a shared node
    /// under each parent. Past `debugIndentLevels` levels the indent stays and the line begins
    /// with its level in parentheses, "(12) "; after `debugLineLimit` lines one last line counts
    /// the lines left out. So the text grows with the graph, never with the square of its depth
    /// or with the paths through shared nodes.
    virtual void debugout(unsigned int indent) const;
    static constexpr unsigned int debugIndentLevels = 8;
    static constexpr std::size_t debugLineLimit = 1000;

    // Setup

    void setName(std::string const& name);
    /// Negative means: inherit the material in force.
    void setMaterialID(int id);
    /// A hidden node contributes nothing, and neither does its subtree.
    void setHide(bool hide);
    void setParentToObject(mt::BaseMatrix<double> const& m);
    /// Takes ownership of `object` (null allowed). A previous object is deleted and the
    /// parameters cleared (the evaluation state stays); the new object then writes its defaults.
    void setObject(Simple* object);
    /// The component, null when there is none; owned by the node.
    Simple* getObject() const;
    /// Takes ownership of `spline`; a previous one is deleted.
    void setSpline(Spline* spline);
    /// The component's parameters as stored: defaults, then what the loader wrote.
    ParameterSetData& getParameters() { return parameters_; }
    ParameterSetData const& getParameters() const { return parameters_; }

    // Hierarchy

    /// The children in insertion order; a shared child appears in several parents' lists.
    std::vector<Node*> getChildren() const;
    /// Appends `child` to the first node named `parentName` in depth-first pre-order from this
    /// node, or to this node itself when `parentName` is empty or its own name, and counts the
    /// reference. False when no such node is reachable, or when that node is `child` itself or
    /// lies below it (the graph would get a cycle); the child is then not linked.
    bool insertUnder(Node* child, std::string const& parentName);
    unsigned int getRefCount() const { return refCount_; }
    void incrementRefCount() { ++refCount_; }
    void decrementRefCount() { --refCount_; }

    // Evaluation

    /// Evaluates this node and its subtree into `out`. Updates `help` (world matrix, material,
    /// prune node); each placed child gets a copy of its own. A child whose subtree is known to
    /// make nothing (see `makesNothing`) is not walked, except under a deformer. Each node walked
    /// counts a step against the stream's geometry budget. False when a deformer's local mesh
    /// cannot be made, or when the stream's geometry budget is crossed (the walk then stops, and
    /// the budget names the innermost node that noticed); true otherwise, also for a hidden node.
    bool evaluate(EHierarchyHelp& help, OGeomStream& out) const;

private:
    /// True when `target` is this node or lies in its subtree.
    bool reaches(Node const* target) const;
    /// True when a placement of this node is known to make nothing and to place nothing that makes
    /// anything: it is hidden, has no component, or has one that writes nothing and deforms
    /// nothing, and each child it may place makes nothing in turn. Kept per walk.
    bool makesNothing() const;
    /// 1 when inserted, 0 when no node of that name was found, -1 when the match was refused.
    int insertSearch(Node* child, std::string const& parentName);

    Spline* spline_ = nullptr;
    ParameterSetData parameters_;
    unsigned int refCount_ = 0;
    std::string name_;
    mt::BaseMatrix<double> parentToObject_;
    int materialID_ = -1;
    bool hide_ = false;
    std::vector<Node*> children_;
    Simple* object_ = nullptr;
};

/// Writes `mesh` into `out` as one polygon list: its polygons' point indices (not their
/// materials), its points, and the (s, t) pairs of every polygon's four texture corners.
void AddToStream(OGeomStream& out, MeshData const& mesh);

} // namespace vd
