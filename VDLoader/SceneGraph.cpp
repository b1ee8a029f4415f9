#include "vd/SceneGraph.h"

#include <unordered_set>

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

Node::~Node() {
    delete spline_;
    delete object_;
    for (Node* child : children_) {
        if (!child)
            continue;
        if (child->getRefCount() <= 1)
            delete child;
        else
            child->decrementRefCount();
    }
    children_.clear();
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

void Node::debugout(unsigned int indent) const {
    std::string line;
    for (unsigned int i = 0; i < indent; ++i)
        line += "    ";
    line += getName();
    if (object_)
        line += " [" + object_->type() + "]";
    msg.verbatim(line);
    for (Node const* child : children_)
        if (child)
            child->debugout(indent + 1);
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
    if (parentName.empty() || parentName == name_) {
        // Hanging a node under itself or under one of its descendants would make the walk,
        // the print and the destructor run forever.
        if (child && child->reaches(this))
            return -1;
        children_.push_back(child);
        if (child)
            child->incrementRefCount();
        return 1;
    }
    for (Node* c : children_) {
        if (!c)
            continue;
        if (int r = c->insertSearch(child, parentName))
            return r;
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
