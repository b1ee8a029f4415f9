/*
 * Turns the loader's create calls into scene-graph nodes and hangs them by name. Every create call
 * goes through makeNode, which records the node in made_, stores the inverse of its placement and
 * attaches its component. The call then writes the component's parameters and registers the node
 * under a free name, which it returns. insertUnder hangs registered nodes under each other or
 * under the scene root, and a node hung at the top level leaves the name table. On destruction,
 * each made node that no parent holds is deleted together with whatever only it holds.
 */
#include "vd/VdrSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ClassicHorn.h"
#include "ClassicHydra.h"
#include "ClassicHyperpatch.h"
#include "ClassicLeaf.h"
#include "ClassicPhiball.h"
#include "ClassicPrune.h"
#include "ClassicRevo.h"
#include "ClassicSimple.h"
#include "ClassicTree.h"
#include "ClassicWreath.h"
#include "vd/Attractor.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Message.h"
#include "vd/SceneGraph.h"
#include "vd/Solid.h"
#include "vd/SplineData.h"
#include "vd/Variation.h"

namespace vd {

namespace {

// Parameter ids the loader writes, by component.

constexpr long idAttractorCenter = 5000;
constexpr long idAttractorStrength = 5001;
constexpr long idAttractorMode = 5002;

// Ids for the solids: the cone, cylinder, sphere, plane and disk write the U and V pair through
// writeSegments, while the box writes its own segment id.
constexpr long idSegmentsU = 10000;
constexpr long idSegmentsV = 10001;
constexpr long idBoxSegments = 10003;
constexpr long idSphereRadius = 10100;
constexpr long idConeRadius = 10200;
constexpr long idConeHeight = 10201;
constexpr long idCylinderRadius = 10300;
constexpr long idCylinderHeight = 10301;
constexpr long idPlaneSize = 10400;
constexpr long idPlaneCode = 10401;
constexpr long idDiskRadius = 10500;
constexpr long idBoxSize = 10600;

/// The fewest segments around a cylinder or cone: fewer make a sliver with no inside, where the
/// host's solid and the object import make a triangular prism or pyramid.
constexpr int leastSegmentsAround = 3;

constexpr long idVariationMode = 1000;
constexpr long idVariationSeed = 1001;
constexpr long idVariationIndex = 1002;

// Phiball ids: the count, radius and influence are floats, the other four are curves.
constexpr long idPhiballNumber = 20300;
constexpr long idPhiballRadius = 20301;
constexpr long idPhiballInfluence = 20302;
constexpr long idPhiballAngle = 20303;
constexpr long idPhiballFan = 20304;
constexpr long idPhiballScale = 20305;
constexpr long idPhiballTrans = 20306;

constexpr long idHornSeparator = 20421;

// Hydra ids: the count is a float, the other four are curves.
constexpr long idHydraNumber = 20600;
constexpr long idHydraSpin = 20601;
constexpr long idHydraTwist = 20602;
constexpr long idHydraFan = 20603;
constexpr long idHydraScale = 20604;

constexpr long idWreathNumber = 20700;
constexpr long idWreathRadius = 20701;

constexpr long idPruneMethod = 20800;

/// A leaf's spine always moves by this step and never closes its tip.
constexpr double leafMoveScale = 0.05;

/// The attractor values: centre, strength and mode.
void writeAttractor(ParameterSet& p, double center, double strength, int mode) {
    p.setFloat(idAttractorCenter, center);
    p.setFloat(idAttractorStrength, strength);
    p.setInt(idAttractorMode, mode);
}

/// The attractor values of the components that carry them, from their parameters.
void writeAttractor(ParameterSet& p, ComponentParams const& params) {
    // Only the revo, hydra, wreath and phiball components, and the horn, call this. Leaf, tree and
    // simple components write no attractor values.
    writeAttractor(p, params.attractorCenter, params.attractorStrength, params.attractorMode);
}

/// A solid's segment counts around and along.
void writeSegments(ParameterSet& p, int around, int along) {
    p.setInt(idSegmentsU, around);
    p.setInt(idSegmentsV, along);
}

/// Curves written under consecutive ids from `first` on.
void writeCurves(ParameterSet& p, long first, std::initializer_list<CurveParam const*> curves) {
    // Each pointer must be non-null. Ids follow list order, so the horn's eleven curves take
    // Thickness to Thickness + 10 and the tree's seven take Zigzag to Zigzag + 6. Reordering a
    // list moves every later curve to another id.
    for (CurveParam const* c : curves)
        p.setCurve(first++, *c);
}

/// A count handed to a circle as an int; a negative count is none, and at most `resolutionLimit`.
int count(int n) {
    // Raised to 0 after bounding, so a negative count never reaches createCircle's unsigned cast
    // as a huge value.
    return std::max(boundCount(n, resolutionLimit), 0);
}

/// The name a registered name was made from, and its suffix: "Leaf_12" is ("Leaf", 12). Only a
/// suffix that registration can make (2 or more, written without leading zeros) counts.
bool splitSuffix(std::string const& name, std::string& base, long& k) {
    // rfind takes the last underscore, so "a_b_3" splits into "a_b" and 3. Rejected: no
    // underscore, nothing after it, a leading zero ("Leaf_07", "Leaf_0"), and more than nine
    // digits, which keeps v within a 32-bit long.
    std::size_t const bar = name.rfind('_');
    if (bar == std::string::npos || bar + 1 >= name.size() || name[bar + 1] == '0' || name.size() - bar - 1 > 9)
        return false;
    long v = 0;
    for (std::size_t i = bar + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        v = v * 10 + (name[i] - '0');
    }
    // 0 and 1 are refused here, so unregistering "Leaf_1" frees no suffix.
    if (v < 2)
        return false;
    base = name.substr(0, bar);
    k = v;
    return true;
}

} // namespace

// Placement

mt::BaseMatrix<double> invertPlacement(mt::BaseMatrix<double> const& placement) {
    // Rows 0 to 2 are the placement's right, front and up axes. Their lengths decide whether the
    // plain inverse is used or whether flat axes are first given a small length.
    mt::Vector rows[3] = {placement.getRight(), placement.getFront(), placement.getUp()};
    double lengths[3];
    double longest = 0.0;
    for (int i = 0; i < 3; ++i) {
        lengths[i] = rows[i].length();
        // A non-finite axis leaves nothing to repair, so the plain inverse is returned.
        if (!std::isfinite(lengths[i]))
            return placement.inverted();
        longest = std::max(longest, lengths[i]);
    }
    // An axis at most this long holds no direction of its own: it is set to this length along the
    // direction the other axes leave for it, which keeps the inverse well conditioned.
    double const tiny = longest > 0.0 ? VdrSceneLoader::flatAxis * longest : VdrSceneLoader::flatAxis;
    // Worked example: right (2,0,0), front (0,3,0) and up (0,0,0) give longest 3 and tiny = 3 *
    // flatAxis. When that is below 2, only up is flat.
    int flat[3];
    int nFlat = 0;
    int kept = -1;
    for (int i = 0; i < 3; ++i) {
        if (lengths[i] <= tiny)
            flat[nFlat++] = i;
        else
            kept = i;
    }
    if (nFlat == 0)
        return placement.inverted();
    // All axes flat: the rows become the three axis directions scaled to tiny, so the 3x3 block is
    // tiny times the identity.
    if (nFlat == 3) {
        rows[0] = mt::Vector(tiny, 0.0, 0.0);
        rows[1] = mt::Vector(0.0, tiny, 0.0);
        rows[2] = mt::Vector(0.0, 0.0, tiny);
    } else if (nFlat == 1) {
        // The rotation's axes form a right-handed frame: each is the cross product of the next two.
        int const i = flat[0];
        // In the example, up becomes right × front = (0,0,6), which is then rescaled to
        // (0,0,tiny).
        mt::Vector const d = rows[(i + 1) % 3] % rows[(i + 2) % 3];
        double const l = d.length();
        // Two parallel remaining axes have a zero cross product and give no direction, so the
        // plain inverse is used.
        if (!(l > 0.0))
            return placement.inverted();
        rows[i] = d * (tiny / l);
    } else {
        // Only one axis is left: the turn about it is lost with the two others, so any pair
        // completing a right-handed frame serves.
        mt::Vector const u = rows[kept] / lengths[kept];
        mt::Vector e(1.0, 0.0, 0.0);
        // e is a unit axis along which u's component is smallest in size, so it lies far from
        // parallel to u. For u = (0,0,1) it stays (1,0,0).
        if (std::abs(u.y) < std::abs(u.x) && std::abs(u.y) <= std::abs(u.z))
            e = mt::Vector(0.0, 1.0, 0.0);
        else if (std::abs(u.z) < std::abs(u.x))
            e = mt::Vector(0.0, 0.0, 1.0);
        // Removing e's part along u leaves a unit vector a perpendicular to u, and u × a completes
        // the frame. For u = (0,0,1) these are (1,0,0) and (0,1,0), each then scaled to tiny.
        mt::Vector const a = (e - u * (u * e)).normalized();
        rows[(kept + 1) % 3] = a * tiny;
        rows[(kept + 2) % 3] = (u % a) * tiny;
    }
    // Only the 3x3 block is replaced; the placement's other entries are kept as they are before
    // inverting.
    mt::BaseMatrix<double> m = placement;
    for (int i = 0; i < 3; ++i) {
        m.at(i, 0) = rows[i].x;
        m.at(i, 1) = rows[i].y;
        m.at(i, 2) = rows[i].z;
    }
    return m.inverted();
}

// Lifetime

VdrSceneLoader::VdrSceneLoader(SceneGraph& scene) : scene_(&scene) {}

VdrSceneLoader::~VdrSceneLoader() {
    // A node no parent counts is outside the graph. Deleting it lets go of its children, which
    // are freed with it unless another parent holds them; none of them has a count of 0, so each
    // node of this list is deleted exactly once.
    std::vector<Node*> loose;
    // made_ lists every node makeNode created. Nodes hung under a parent carry a count and are
    // left to that parent, and through it to the scene.
    for (Node* n : made_)
        if (n->getRefCount() == 0)
            loose.push_back(n);
    for (Node* n : loose)
        delete n;
}

bool VdrSceneLoader::init(ParameterSet& settings, double size) {
    return VdrLoader::init(settings, size);
}

bool VdrSceneLoader::sceneLoad(ParameterSet const& settings, std::string const& path) {
    return load(settings, path);
}

// Names

std::string VdrSceneLoader::registerNode(std::string const& name, Node* node) {
    // A free, nonempty name is used unchanged, and no suffix record is created for it.
    std::string candidate = name;
    if (candidate.empty() || nodes_.contains(candidate)) {
        // The smallest free suffix: a freed one below `next` if any still is free, else the first
        // free one from `next` on. Each suffix is looked at a bounded number of times overall.
        Suffixes& s = suffixes_[name];
        bool found = false;
        // A freed suffix that turns out to be taken (a node registered under that literal name) is
        // dropped for good, not put back.
        while (!s.freed.empty() && !found) {
            long const k = *s.freed.begin();
            s.freed.erase(s.freed.begin());
            candidate = name + "_" + std::to_string(k);
            found = !nodes_.contains(candidate);
        }
        while (!found) {
            // next moves past every suffix it tries, so a taken one is not tried twice. For
            // example, with next at 3 and "Leaf_3" taken, this picks "Leaf_4" and leaves next at
            // 5.
            candidate = name + "_" + std::to_string(s.next++);
            found = !nodes_.contains(candidate);
        }
    }
    // The candidate is free at this point, so emplace always inserts.
    nodes_.emplace(candidate, node);
    return candidate;
}

void VdrSceneLoader::unregister(std::string const& name) {
    nodes_.erase(name);
    std::string base;
    long k = 0;
    // A plain name, or one whose suffix splitSuffix refuses, frees no suffix.
    if (!splitSuffix(name, base, k))
        return;
    auto const s = suffixes_.find(base);
    // A suffix at or above next is not recorded, because the counter will reach it on its own.
    if (s != suffixes_.end() && k < s->second.next)
        s->second.freed.insert(k);
}

Node* VdrSceneLoader::findNode(std::string const& name) const {
    auto const it = nodes_.find(name);
    // Returns null for an unknown name.
    return it == nodes_.end() ? nullptr : it->second;
}

std::vector<std::string> VdrSceneLoader::registeredNames() const {
    std::vector<std::string> out;
    out.reserve(nodes_.size());
    for (auto const& [name, node] : nodes_)
        out.push_back(name);
    return out;
}

// Hierarchy

bool VdrSceneLoader::insertUnder(std::string const& child, std::string const& parent) {
    msg.debug("insertUnder(" + child + ", " + parent + ")");
    auto const c = nodes_.find(child);
    if (c == nodes_.end()) {
        msg.debug("object not found in node list");
        return false;
    }
    // An empty parent hangs the child directly on the scene root: with an empty parent name,
    // insertSearch matches the first node it visits, which is the root itself.
    if (parent.empty()) {
        if (!scene_->insertUnder(c->second, std::string())) {
            msg.debug("insertUnder Error");
            return false;
        }
        // A top-level node then leaves the name table and its suffix is freed. Later calls can no
        // longer name it, and a new node may take its name.
        unregister(child);
        return true;
    }
    auto const p = nodes_.find(parent);
    if (p == nodes_.end()) {
        msg.debug("parent not found in node list");
        return false;
    }
    // The parent is called with an empty name for the same reason, so the child goes directly
    // under it. The child stays registered and may be hung under further parents, each one adding
    // to its count.
    if (!p->second->insertUnder(c->second, std::string())) {
        // Failure here means the parent is the child itself or lies below it.
        msg.debug("insertUnder Error");
        return false;
    }
    return true;
}

bool VdrSceneLoader::addMaterial(std::string const& object, VdrMaterial const& material, mt::Vector const&,
                                 mt::Vector const&, int id) {
    msg.debug("addMaterial(" + object + ", " + material.name + ", " + std::to_string(id) + ")");
    Node* const node = findNode(object);
    // An unknown object records nothing.
    if (!node)
        return false;
    node->setMaterialID(id);
    materials_.emplace(id, material);
    // Each call adds a new scene material, even for an id already seen. The scene deletes its
    // materials when it is destroyed.
    auto* record = new Material();
    record->name = material.name;
    record->textureOffset = material.textureOffset;
    record->textureScale = material.textureScale;
    scene_->addMaterial(record);
    return true;
}

// Node making

Node* VdrSceneLoader::makeNode(std::string const& name, Matrix const& placement, Simple* object) {
    auto* node = new Node();
    // Recorded first, so the destructor can still free the node if it is never hung.
    made_.push_back(node);
    node->setName(name);
    // The node stores the inverse of its placement as its parent-to-object transform, with flat
    // axes first lengthened by invertPlacement.
    node->setParentToObject(invertPlacement(placement));
    // Attached last: setObject writes the component's defaults into the node's parameters, and the
    // create calls then overwrite them. A null object, as for splines and circles, writes none.
    node->setObject(object);
    return node;
}

Node* VdrSceneLoader::makeClassic(ComponentParams const& params, Simple* object) {
    Node* const node = makeNode(params.name, params.matrix, object);
    node->setHide(params.hide);
    ParameterSetData& p = node->getParameters();
    // Every classic component carries the phototropism axis, mode and strength from its params.
    p.setInt(ClassicId::PhotoAxis, params.photoAxis);
    p.setInt(ClassicId::PhotoMode, params.photoMode);
    p.setFloat(ClassicId::PhotoStrength, params.photoValue);
    return node;
}

void VdrSceneLoader::placePrimitive(std::string const& primitive, std::string const& component,
                                    std::string const& requested) {
    // The component counts its children by position: without a primitive a plain stand-in keeps
    // the first place, so that the later children keep theirs. Without a component, nothing is hung:
    // the empty parent would be the top level.
    if (component.empty())
        return;
    if (!primitive.empty()) {
        // The create calls reach here before hanging anything else, so the primitive becomes the
        // component's first child. An insert that fails leaves the component without one.
        insertUnder(primitive, component);
        return;
    }
    std::string const standIn = createClassicSimple(ComponentParams(requested + "_Undefined"));
    insertUnder(standIn, component);
}

std::string VdrSceneLoader::createMesh(std::string const& name, bool, Matrix const&, IMesh const&, bool) {
    // Only logs: no node is made or registered. The returned name finds nothing in insertUnder or
    // addMaterial unless another node holds it.
    msg.debug("createMesh");
    return name;
}

std::string VdrSceneLoader::createArc(std::string const& name, double, double, double, double) {
    // Likewise only logs and returns the name.
    msg.debug("createArc");
    return name;
}

// Splines and primitives

std::string VdrSceneLoader::createSpline(std::string const& name, bool, Matrix const& matrix, ImportSplineType,
                                         unsigned int, Spline const& spline) {
    msg.debug("createSpline");
    // The node owns a copy, so the caller's spline may go away once this returns.
    auto* copy = new SplineData();
    copy->copyFrom(spline);
    // A spline node has no component, only the spline.
    Node* const node = makeNode(name, matrix, nullptr);
    node->setSpline(copy);
    // The returned name may carry a suffix when the requested one is taken, and callers must use
    // it rather than the requested one.
    return registerNode(name, node);
}

std::string VdrSceneLoader::createCircle(std::string const& name, Matrix const& matrix, double radius,
                                         int segments) {
    msg.debug("createCircle");
    auto* circle = new SplineData();
    circle->circle(radius, static_cast<unsigned int>(count(segments)));
    Node* const node = makeNode(name, matrix, nullptr);
    node->setSpline(circle);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createBox(std::string const& name, Matrix const& matrix, double size, int segments) {
    msg.debug("createBox");
    Node* const node = makeNode(name, matrix, new Box());
    ParameterSetData& p = node->getParameters();
    // The box takes the count as given, with no lower bound, and one size on all three axes.
    p.setInt(idBoxSegments, segments);
    p.setVector(idBoxSize, mt::Vector(size, size, size));
    return registerNode(name, node);
}

std::string VdrSceneLoader::createCone(std::string const& name, Matrix const& matrix, double height, double radius,
                                       int segmentsAround, int segmentsAlong, int) {
    msg.debug("createCone");
    Node* const node = makeNode(name, matrix, new SolidCone());
    ParameterSetData& p = node->getParameters();
    // At least three segments around, so 2 becomes 3. The count along is written unchanged, and
    // the last argument is ignored.
    writeSegments(p, std::max(leastSegmentsAround, segmentsAround), segmentsAlong);
    p.setFloat(idConeRadius, radius);
    p.setFloat(idConeHeight, height);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createCylinder(std::string const& name, Matrix const& matrix, double radius,
                                           double height, int segments) {
    msg.debug("createCylinder");
    Node* const node = makeNode(name, matrix, new SolidCylinder());
    ParameterSetData& p = node->getParameters();
    // One count serves both ways: 1 gives 3 around and 1 along.
    writeSegments(p, std::max(leastSegmentsAround, segments), segments);
    p.setFloat(idCylinderRadius, radius);
    p.setFloat(idCylinderHeight, height);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createSphere(std::string const& name, Matrix const& matrix, double radius,
                                         int segments) {
    msg.debug("createSphere");
    Node* const node = makeNode(name, matrix, new Sphere());
    ParameterSetData& p = node->getParameters();
    // Bounded before the sum, which must not wrap; the solid bounds what it is handed again.
    int const n = boundCount(segments, resolutionLimit);
    // Around gets four more than asked and along two more, so 8 gives 12 and 10.
    writeSegments(p, n + 4, n + 2);
    p.setFloat(idSphereRadius, radius);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                                        int segments) {
    msg.debug("createPlane");
    Node* const node = makeNode(name, matrix, new Plane());
    ParameterSetData& p = node->getParameters();
    // The plane and the disk write the count unbounded, the same both ways.
    writeSegments(p, segments, segments);
    p.setFloat(idPlaneSize, size);
    p.setInt(idPlaneCode, code);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createDisk(std::string const& name, Matrix const& matrix, double radius, int segments) {
    msg.debug("createDisk");
    Node* const node = makeNode(name, matrix, new Disk());
    ParameterSetData& p = node->getParameters();
    writeSegments(p, segments, segments);
    p.setFloat(idDiskRadius, radius);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createAttractorPrim(std::string const& name, Matrix const& matrix, double center,
                                                double strength, int mode) {
    msg.debug("createAttractorPrim");
    Node* const node = makeNode(name, matrix, new AttractorPrim());
    ParameterSetData& p = node->getParameters();
    // The values go in as given, under the same ids the classic attractors use.
    writeAttractor(p, center, strength, mode);
    return registerNode(name, node);
}

std::string VdrSceneLoader::createVariation(std::string const& name, int mode, int seed, int index) {
    msg.debug("createVariation");
    // A variation has no placement of its own and gets a default-built matrix.
    Node* const node = makeNode(name, Matrix(), new Variation());
    ParameterSetData& p = node->getParameters();
    p.setInt(idVariationMode, mode);
    p.setInt(idVariationSeed, seed);
    p.setInt(idVariationIndex, index);
    return registerNode(name, node);
}

// Classic components

std::string VdrSceneLoader::createClassicSimple(ComponentParams const& params) {
    msg.debug("createClassicSimple(" + params.name + ")");
    return registerNode(params.name, makeClassic(params, new ClassicSimple()));
}

std::string VdrSceneLoader::createClassicPruning(ComponentParams const& params, int method) {
    msg.debug("createClassicPruning(" + params.name + ")");
    Node* const node = makeClassic(params, new ClassicPrune());
    // Written after makeClassic, so it lies over any default setObject wrote.
    node->getParameters().setInt(idPruneMethod, method);
    return registerNode(params.name, node);
}

std::string VdrSceneLoader::createClassicAttractor(ComponentParams const& params) {
    msg.debug("createClassicAttractor(" + params.name + ")");
    // Unlike createClassicSimpleAttractor, this writes no attractor values, so the attractor
    // fields of ComponentParams go unused.
    return registerNode(params.name, makeClassic(params, new Attractor()));
}

std::string VdrSceneLoader::createClassicSimpleAttractor(ComponentParams const& params, double center,
                                                         double strength, int mode) {
    msg.debug("createClassicSimpleAttractor(" + params.name + ")");
    Node* const node = makeClassic(params, new Attractor());
    ParameterSetData& p = node->getParameters();
    writeAttractor(p, center, strength, mode);
    return registerNode(params.name, node);
}

std::string VdrSceneLoader::createClassicHyperpatch(ComponentParams const& params, Points const& patchPoints) {
    msg.debug("createClassicHyperpatch");
    auto* patch = new ClassicHyperpatch();
    // The points go on the component itself, not into the parameters, before the node takes it.
    patch->patchPoints = patchPoints;
    return registerNode(params.name, makeClassic(params, patch));
}

std::string VdrSceneLoader::createClassicRevo(ComponentParams const& params, std::string const& primitive,
                                              Points const& profile, CurveParam const& displace) {
    msg.debug("createClassicRevo");
    auto* revo = new ClassicRevo();
    // The profile points live on the component, while the displacement curve goes under the shared
    // Profile id.
    revo->profile = profile;
    Node* const node = makeClassic(params, revo);
    ParameterSetData& p = node->getParameters();
    p.setCurve(ClassicId::Profile, displace);
    writeAttractor(p, params);
    std::string const name = registerNode(params.name, node);
    placePrimitive(primitive, name, params.name);
    return name;
}

std::string VdrSceneLoader::createClassicHydra(ComponentParams const& params, double unit, double number,
                                               CurveParam const& spin, CurveParam const& twist,
                                               CurveParam const& fan, CurveParam const& scale) {
    msg.debug("createClassicHydra");
    Node* const node = makeClassic(params, new ClassicHydra());
    ParameterSetData& p = node->getParameters();
    p.setFloat(idHydraNumber, number);
    p.setCurve(idHydraSpin, spin);
    p.setCurve(idHydraTwist, twist);
    p.setCurve(idHydraFan, fan);
    p.setCurve(idHydraScale, scale);
    // The unit size goes under the shared Size id, as it does for the phiball, horn, leaf and
    // tree.
    p.setFloat(ClassicId::Size, unit);
    writeAttractor(p, params);
    return registerNode(params.name, node);
}

std::string VdrSceneLoader::createClassicWreath(ComponentParams const& params, double number, double radius) {
    msg.debug("createClassicWreath");
    Node* const node = makeClassic(params, new ClassicWreath());
    ParameterSetData& p = node->getParameters();
    p.setFloat(idWreathNumber, number);
    p.setFloat(idWreathRadius, radius);
    writeAttractor(p, params);
    return registerNode(params.name, node);
}

std::string VdrSceneLoader::createClassicPhiball(ComponentParams const& params, double unit, double number,
                                                 double radius, double influence, CurveParam const& angle,
                                                 CurveParam const& fan, CurveParam const& scale,
                                                 CurveParam const& trans) {
    msg.debug("createClassicPhiball");
    Node* const node = makeClassic(params, new ClassicPhiball());
    ParameterSetData& p = node->getParameters();
    p.setFloat(idPhiballNumber, number);
    p.setFloat(idPhiballRadius, radius);
    p.setFloat(idPhiballInfluence, influence);
    p.setCurve(idPhiballAngle, angle);
    p.setCurve(idPhiballFan, fan);
    p.setCurve(idPhiballScale, scale);
    p.setCurve(idPhiballTrans, trans);
    p.setFloat(ClassicId::Size, unit);
    writeAttractor(p, params);
    return registerNode(params.name, node);
}

std::string VdrSceneLoader::createClassicHorn(ComponentParams const& params, std::string const& primitive,
                                              double unit, double segments, double moveScale, double length,
                                              bool top, bool smooth, ClassicSpline const& spline,
                                              CurveParam const& shape, CurveParam const& rotX,
                                              CurveParam const& rotY, CurveParam const& rotZ, CurveParam const& trX,
                                              CurveParam const& trY, CurveParam const& dense,
                                              CurveParam const& screw, CurveParam const& flap,
                                              CurveParam const& scale, CurveParam const& steps,
                                              CurveParam const& displace, bool separator) {
    msg.debug("createClassicHorn");
    auto* horn = new ClassicHorn();
    // The spline is stored on the component; the curves go into the parameters.
    horn->shape = spline;
    Node* const node = makeClassic(params, horn);
    ParameterSetData& p = node->getParameters();
    // segments, moveScale and length go to Steps, Length and ZFactor in that order, top goes to
    // CloseTip and smooth to WholeLength.
    p.setFloat(ClassicHornId::Steps, segments);
    p.setFloat(ClassicHornId::Length, moveScale);
    p.setFloat(ClassicHornId::ZFactor, length);
    p.setBool(ClassicHornId::CloseTip, top);
    p.setBool(ClassicHornId::WholeLength, smooth);
    // Eleven curves from Thickness on, ending with steps; the leaf writes the same list without
    // it.
    writeCurves(p, ClassicHornId::Thickness,
                {&shape, &rotX, &rotY, &rotZ, &trX, &trY, &dense, &screw, &flap, &scale, &steps});
    p.setBool(idHornSeparator, separator);
    p.setCurve(ClassicId::Profile, displace);
    p.setFloat(ClassicId::Size, unit);
    writeAttractor(p, params);
    std::string const name = registerNode(params.name, node);
    placePrimitive(primitive, name, params.name);
    return name;
}

std::string VdrSceneLoader::createClassicLeaf(ComponentParams const& params, std::string const& primitive, bool,
                                              double unit, double segments, double length, bool smooth,
                                              ClassicSpline const&, CurveParam const& shape, CurveParam const& rotX,
                                              CurveParam const& rotY, CurveParam const& rotZ, CurveParam const& trX,
                                              CurveParam const& trY, CurveParam const& dense,
                                              CurveParam const& screw, CurveParam const& flap,
                                              CurveParam const& scale, CurveParam const& phototropism,
                                              CurveParam const& gravitropism, CurveParam const& displace) {
    msg.debug("createClassicLeaf");
    // The leaf writes no attractor values, and its first bool and its spline are not used.
    Node* const node = makeClassic(params, new ClassicLeaf());
    ParameterSetData& p = node->getParameters();
    // The tropism curves come first, under ids that belong to the leaf.
    p.setCurve(ClassicLeafId::Phototropism, phototropism);
    p.setCurve(ClassicLeafId::Gravitropism, gravitropism);
    p.setFloat(ClassicHornId::Steps, segments);
    // Length always takes leafMoveScale and CloseTip is always false, whatever the call passes.
    p.setFloat(ClassicHornId::Length, leafMoveScale);
    p.setFloat(ClassicHornId::ZFactor, length);
    p.setBool(ClassicHornId::CloseTip, false);
    p.setBool(ClassicHornId::WholeLength, smooth);
    writeCurves(p, ClassicHornId::Thickness,
                {&shape, &rotX, &rotY, &rotZ, &trX, &trY, &dense, &screw, &flap, &scale});
    p.setCurve(ClassicId::Profile, displace);
    p.setFloat(ClassicId::Size, unit);
    std::string const name = registerNode(params.name, node);
    placePrimitive(primitive, name, params.name);
    return name;
}

std::string VdrSceneLoader::createClassicTree(ComponentParams const& params, std::string const& primitive,
                                              double unit, double segments, double length, double iniScale,
                                              bool top, double branchNum, CurveParam const& shape,
                                              CurveParam const& deviate, double kruschtlKnots,
                                              CurveParam const& kruschtl, CurveParam const& branchiness,
                                              CurveParam const& screw, CurveParam const& angle,
                                              CurveParam const& dense, CurveParam const& scale,
                                              CurveParam const& geomScale, std::uint16_t pairs,
                                              CurveParam const& phototropism, CurveParam const& gravitropism,
                                              std::uint16_t version, ClassicSpline const& spline,
                                              CurveParam const& displace, bool separator) {
    msg.debug("createClassicTree " + std::to_string(segments));
    auto* tree = new ClassicTree();
    // As for the horn, the spline goes on the component and everything else into the parameters;
    // no attractor values are written.
    tree->shape = spline;
    Node* const node = makeClassic(params, tree);
    ParameterSetData& p = node->getParameters();
    // segments, length and iniScale go to Stations, Length and Growth, and branchNum, a float,
    // goes to NodeCount.
    p.setFloat(ClassicTreeId::Stations, segments);
    p.setFloat(ClassicTreeId::Length, length);
    p.setFloat(ClassicTreeId::Growth, iniScale);
    p.setBool(ClassicTreeId::CloseTip, top);
    p.setFloat(ClassicTreeId::NodeCount, branchNum);
    p.setCurve(ClassicTreeId::Thickness, shape);
    p.setCurve(ClassicTreeId::Bend, deviate);
    p.setFloat(ClassicTreeId::PathDensity, kruschtlKnots);
    // Seven curves from Zigzag on, with kruschtl first and geomScale last.
    writeCurves(p, ClassicTreeId::Zigzag, {&kruschtl, &branchiness, &screw, &angle, &dense, &scale, &geomScale});
    // pairs and version, both 16-bit, are widened to ints.
    p.setInt(ClassicTreeId::Arrangement, pairs);
    p.setCurve(ClassicTreeId::Phototropism, phototropism);
    p.setCurve(ClassicTreeId::Gravitropism, gravitropism);
    p.setInt(ClassicTreeId::Version, version);
    p.setBool(ClassicTreeId::Separator, separator);
    p.setCurve(ClassicId::Profile, displace);
    p.setFloat(ClassicId::Size, unit);
    std::string const name = registerNode(params.name, node);
    // Hung the same way as for the revo and horn.
    placePrimitive(primitive, name, params.name);
    return name;
}

} // namespace vd
