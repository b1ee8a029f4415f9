#include "vd/SceneGraph.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vd/Message.h"
#include "vd/Simple.h"
#include "vd/Spline.h"

namespace vd {

// Traversal state

EHierarchyHelp::EHierarchyHelp(Progress const& channel)
    : selections(new std::map<std::string, int>()), progress(&channel) {}

EHierarchyHelp::EHierarchyHelp(EHierarchyHelp const& other)
    : world(other.world), materialID(other.materialID), selections(other.selections), ownsSelections(false),
      state6000(other.state6000), state6003(other.state6003), state6004(other.state6004),
      stateIndex(other.stateIndex), stateCount(other.stateCount), depth(other.depth),
      progress(other.progress), progressStart(other.progressStart), progressRange(other.progressRange),
      prune(other.prune) {}

EHierarchyHelp::~EHierarchyHelp() {
    if (ownsSelections)
        delete selections;
}

// Node lifetime

Node::Node() {
    setBroken(false);
}

namespace {

/// Lets go of every child in `children`: the last count of a child puts it on `doomed`, any other
/// count is only given back.
void release(std::vector<Node*>& children, std::vector<Node*>& doomed) {
    for (Node* child : children) {
        if (!child)
            continue;
        if (child->getRefCount() <= 1)
            doomed.push_back(child);
        else
            child->decrementRefCount();
    }
    children.clear();
}

} // namespace

Node::~Node() {
    delete spline_;
    delete object_;
    // Deleting a child here would delete its children in turn, a stack frame per level of a
    // graph as deep as a file makes it; each doomed node hands over its children before it goes.
    std::vector<Node*> doomed;
    release(children_, doomed);
    while (!doomed.empty()) {
        Node* const n = doomed.back();
        doomed.pop_back();
        release(n->children_, doomed);
        delete n;
    }
}

// Reference interface

std::string Node::getName() const {
    return name_;
}

mt::BaseMatrix<double> Node::getWorldToObject() const {
    return mt::BaseMatrix<double>();
}

mt::BaseMatrix<double> Node::getParentToObject() const {
    return parentToObject_;
}

Spline const* Node::getObjSpline() const {
    return spline_;
}

IMesh const* Node::getObjMesh() const {
    return nullptr;
}

double Node::intersect(mt::Point const&, mt::Vector const&, bool) const {
    return -1.0;
}

namespace {

/// One line of the print: the indent (or, past the indented levels, the level as a number), the
/// name, and the component's type.
std::string debugLine(Node const& node, unsigned int level) {
    unsigned int const indented = level < Node::debugIndentLevels ? level : Node::debugIndentLevels;
    std::string line(4 * static_cast<std::size_t>(indented), ' ');
    if (level > Node::debugIndentLevels) {
        line += '(';
        line += std::to_string(level);
        line += ") ";
    }
    line += node.getName();
    if (Simple const* object = node.getObject()) {
        line += " [";
        line += object->type();
        line += ']';
    }
    return line;
}

std::uint64_t addSaturated(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

/// The lines a whole print of these subtrees would make: one per path to each node, which a
/// shared node multiplies. Counted once per node, not per path.
std::uint64_t printedLines(std::vector<Node const*> const& tops) {
    std::unordered_map<Node const*, std::uint64_t> lines;
    std::vector<std::pair<Node const*, bool>> pending;
    for (Node const* top : tops)
        pending.emplace_back(top, false);
    while (!pending.empty()) {
        auto [node, childrenDone] = pending.back();
        if (lines.contains(node)) {
            pending.pop_back();
            continue;
        }
        std::vector<Node*> const children = node->getChildren();
        if (childrenDone) {
            pending.pop_back();
            std::uint64_t sum = 1;
            for (Node const* c : children)
                if (c)
                    sum = addSaturated(sum, lines.at(c));
            lines.emplace(node, sum);
            continue;
        }
        pending.back().second = true;
        for (Node const* c : children)
            if (c && !lines.contains(c))
                pending.emplace_back(c, false);
    }
    std::uint64_t total = 0;
    for (Node const* top : tops)
        total = addSaturated(total, lines.at(top));
    return total;
}

} // namespace

void Node::debugout(unsigned int indent) const {
    // Depth-first with a list of its own: a file decides how deep the graph goes.
    std::vector<std::pair<Node const*, unsigned int>> pending{{this, indent}};
    std::size_t printed = 0;
    while (!pending.empty() && printed < debugLineLimit) {
        auto const [node, level] = pending.back();
        pending.pop_back();
        msg.verbatim(debugLine(*node, level));
        ++printed;
        for (auto c = node->children_.rbegin(); c != node->children_.rend(); ++c)
            if (*c)
                pending.emplace_back(*c, level + 1);
    }
    if (pending.empty())
        return;
    std::vector<Node const*> rest;
    rest.reserve(pending.size());
    for (auto const& item : pending)
        rest.push_back(item.first);
    msg.verbatim("... " + std::to_string(printedLines(rest)) + " more lines not printed");
}

// Setup

void Node::setName(std::string const& name) {
    name_ = name;
}

void Node::setMaterialID(int id) {
    materialID_ = id;
}

void Node::setHide(bool hide) {
    hide_ = hide;
}

void Node::setParentToObject(mt::BaseMatrix<double> const& m) {
    parentToObject_ = m;
}

void Node::setObject(Simple* object) {
    if (object_) {
        delete object_;
        parameters_.clear();
    }
    object_ = object;
    // The component's defaults come first; everything the loader writes goes on top of them.
    if (object_)
        object_->init(parameters_, 1.0);
}

Simple* Node::getObject() const {
    return object_;
}

void Node::setSpline(Spline* spline) {
    if (spline == spline_)
        return;
    delete spline_;
    spline_ = spline;
}

// Hierarchy

std::vector<Node*> Node::getChildren() const {
    return children_;
}

bool Node::reaches(Node const* target) const {
    // Shared subtrees would be walked once per path; the visited set keeps this linear.
    std::unordered_set<Node const*> visited;
    std::vector<Node const*> pending{this};
    while (!pending.empty()) {
        Node const* n = pending.back();
        pending.pop_back();
        if (n == target)
            return true;
        if (!visited.insert(n).second)
            continue;
        for (Node const* c : n->children_)
            if (c)
                pending.push_back(c);
    }
    return false;
}

int Node::insertSearch(Node* child, std::string const& parentName) {
    // Depth-first, pre-order, with a list of its own (a file decides the depth). A node met
    // again along another path holds no match below it, or the search would have ended there.
    std::vector<Node*> pending{this};
    std::unordered_set<Node const*> visited;
    while (!pending.empty()) {
        Node* const n = pending.back();
        pending.pop_back();
        if (parentName.empty() || parentName == n->name_) {
            // Hanging a node under itself or under one of its descendants would make the walk,
            // the print and the destructor run forever. A node that hangs nowhere is nobody's
            // descendant and a node without children nobody's ancestor: a graph built from the
            // bottom up is then checked without walking the subtrees it hangs.
            if (child && (child == n || (n->refCount_ > 0 && !child->children_.empty() && child->reaches(n))))
                return -1;
            n->children_.push_back(child);
            if (child)
                child->incrementRefCount();
            return 1;
        }
        if (!visited.insert(n).second)
            continue;
        for (auto c = n->children_.rbegin(); c != n->children_.rend(); ++c)
            if (*c)
                pending.push_back(*c);
    }
    return 0;
}

bool Node::insertUnder(Node* child, std::string const& parentName) {
    return insertSearch(child, parentName) > 0;
}

// Scene root and materials

Material::Material() : textureOffset(0, 0, 0), textureScale(0, 0, 0) {}

SceneGraph::SceneGraph() {
    setName("World");
    setObject(new Simple());
}

SceneGraph::~SceneGraph() {
    for (Material* m : materials_)
        delete m;
    materials_.clear();
}

bool SceneGraph::addMaterial(Material* material) {
    if (!material)
        return false;
    materials_.push_back(material);
    return true;
}

bool OMeshDummy::enlarge(unsigned int, unsigned int, unsigned int& firstPoint, unsigned int& firstPoly) {
    firstPoint = 0;
    firstPoly = 0;
    return true;
}

} // namespace vd
