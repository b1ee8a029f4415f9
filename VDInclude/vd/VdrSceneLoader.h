#pragma once
/// The loader that turns a classic plant file into a scene graph, for the import as one mesh.
/// Every create call makes one `vd::Node` with its component (or spline) and parameter values and
/// keeps it under a unique name until the walk hangs it under another node or at the top level,
/// under the graph's root. `addMaterial` marks a node with a material ID and records the material.
///
/// Ownership: a node hung anywhere in the graph belongs to the graph (by reference count). The
/// nodes that no insertion reached into the graph (a primitive that its component neither takes
/// nor holds, an object dropped by a cancel or a failed branch) stay the loader's and are freed
/// with it, so the loader must be destroyed before the graph it fills.
///
/// Placements: a node's parent-to-object matrix is the inverse of its placement. An axis of the
/// placement that is scaled to nothing (its length at most `flatAxis` times that of the longest
/// axis; a scale of zero) is given that small length along the direction its rotation gives it,
/// so that the inverse exists: the object is flattened as the file asks and keeps its
/// translation and rotation.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "vd/VdrLoader.h"

namespace vd {

class Node;
class SceneGraph;
class Simple;

class VdrSceneLoader : public VdrLoader {
public:
    using VdrLoader::createSpline;

    /// Relative length given to an axis of a placement that is scaled to nothing.
    static constexpr double flatAxis = 1e-6;

    /// A loader over `scene`, which must outlive it.
    explicit VdrSceneLoader(SceneGraph& scene);
    /// Frees the nodes it made that the graph does not hold (and, with them, what hangs only
    /// under them).
    ~VdrSceneLoader() override;

    /// The same writes as the base: float 2011 := size, int 2005 := 1, bools 2007 to 2009 := false.
    bool init(ParameterSet& settings, double size) override;
    /// Loads the plant file at `path` into the graph; the answer of `load`.
    bool sceneLoad(ParameterSet const& settings, std::string const& path);

    bool setNFrames(int) override { return true; }
    bool setBackgroundColor(mt::Color const&) override { return true; }

    /// Enters `node` under `name`, or under name + "_" + k for the smallest k from 2 on that no
    /// node in the map holds, and answers the name it was entered under. Only the current map
    /// counts: a name whose node was hung at the top level is free again. The empty name, which
    /// callers read as a failed creation, always takes a suffix ("_2", "_3" ...).
    std::string registerNode(std::string const& name, Node* node);

    /// Hangs the registered `child` under the registered `parent` (the child stays registered,
    /// so that it can be hung again: a shared node), or at the top level for an empty parent
    /// (the child then leaves the map). False, with a debug message, when either is unknown.
    bool insertUnder(std::string const& child, std::string const& parent) override;
    /// Gives the registered `object` the material ID `id`, keeps the first material given for
    /// each ID and adds a material record to the graph. The texture scale and offset are not
    /// used: the host lays textures from the material map itself.
    bool addMaterial(std::string const& object, VdrMaterial const& material, mt::Vector const& textureScale,
                     mt::Vector const& textureOffset, int id) override;

    /// The material given first for each material ID.
    std::map<int, VdrMaterial> const& getMaterials() const { return materials_; }
    /// The node registered under `name`; null when there is none.
    Node* findNode(std::string const& name) const;
    /// Every registered name, in order.
    std::vector<std::string> registeredNames() const;

    // Make no node: the mesh and the arc serve the version-4 conversion only. Both answer `name`.

    std::string createMesh(std::string const& name, bool hide, Matrix const& matrix, IMesh const& mesh,
                           bool smooth) override;
    std::string createArc(std::string const& name, double radius, double endAngle, double startAngle,
                          double offset) override;

    // Splines and primitives: visible nodes

    /// A node carrying a copy of `spline`; the flag, the type and the subdivision are not used.
    std::string createSpline(std::string const& name, bool profile, Matrix const& matrix, ImportSplineType type,
                             unsigned int subdivision, Spline const& spline) override;
    std::string createBox(std::string const& name, Matrix const& matrix, double size, int segments) override;
    std::string createCone(std::string const& name, Matrix const& matrix, double height, double radius,
                           int segmentsAround, int segmentsAlong, int capSegments) override;
    std::string createCylinder(std::string const& name, Matrix const& matrix, double radius, double height,
                               int segments) override;
    std::string createSphere(std::string const& name, Matrix const& matrix, double radius, int segments) override;
    std::string createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                            int segments) override;
    std::string createDisk(std::string const& name, Matrix const& matrix, double radius, int segments) override;
    std::string createCircle(std::string const& name, Matrix const& matrix, double radius, int segments) override;
    std::string createAttractorPrim(std::string const& name, Matrix const& matrix, double center,
                                    double strength, int mode) override;
    /// A visible node at the identity.
    std::string createVariation(std::string const& name, int mode, int seed, int index) override;

    // Classic components: hidden as their parameters say

    std::string createClassicSimple(ComponentParams const& params) override;
    std::string createClassicPruning(ComponentParams const& params, int method) override;
    std::string createClassicAttractor(ComponentParams const& params) override;
    std::string createClassicSimpleAttractor(ComponentParams const& params, double center, double strength,
                                             int mode) override;
    std::string createClassicHyperpatch(ComponentParams const& params, Points const& patchPoints) override;
    std::string createClassicRevo(ComponentParams const& params, std::string const& primitive,
                                  Points const& profile, CurveParam const& displace) override;
    std::string createClassicHydra(ComponentParams const& params, double unit, double number,
                                   CurveParam const& spin, CurveParam const& twist, CurveParam const& fan,
                                   CurveParam const& scale) override;
    std::string createClassicWreath(ComponentParams const& params, double number, double radius) override;
    std::string createClassicPhiball(ComponentParams const& params, double unit, double number, double radius,
                                     double influence, CurveParam const& angle, CurveParam const& fan,
                                     CurveParam const& scale, CurveParam const& trans) override;
    std::string createClassicHorn(ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double moveScale, double length, bool top, bool smooth,
                                  ClassicSpline const& spline, CurveParam const& shape, CurveParam const& rotX,
                                  CurveParam const& rotY, CurveParam const& rotZ, CurveParam const& trX,
                                  CurveParam const& trY, CurveParam const& dense, CurveParam const& screw,
                                  CurveParam const& flap, CurveParam const& scale, CurveParam const& steps,
                                  CurveParam const& displace, bool separator) override;
    std::string createClassicLeaf(ComponentParams const& params, std::string const& primitive, bool hasChildren,
                                  double unit, double segments, double length, bool smooth,
                                  ClassicSpline const& spline, CurveParam const& shape, CurveParam const& rotX,
                                  CurveParam const& rotY, CurveParam const& rotZ, CurveParam const& trX,
                                  CurveParam const& trY, CurveParam const& dense, CurveParam const& screw,
                                  CurveParam const& flap, CurveParam const& scale, CurveParam const& phototropism,
                                  CurveParam const& gravitropism, CurveParam const& displace) override;
    std::string createClassicTree(ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double length, double iniScale, bool top, double branchNum,
                                  CurveParam const& shape, CurveParam const& deviate, double kruschtlKnots,
                                  CurveParam const& kruschtl, CurveParam const& branchiness,
                                  CurveParam const& screw, CurveParam const& angle, CurveParam const& dense,
                                  CurveParam const& scale, CurveParam const& geomScale, std::uint16_t pairs,
                                  CurveParam const& phototropism, CurveParam const& gravitropism,
                                  std::uint16_t version, ClassicSpline const& spline, CurveParam const& displace,
                                  bool separator) override;

private:
    /// A new node named `name`, placed at the inverse of `placement`, carrying `object` (which
    /// writes its defaults); kept so that the loader can free it if the graph never takes it.
    Node* makeNode(std::string const& name, Matrix const& placement, Simple* object);
    /// `makeNode` for a classic component: hidden as `params` say, placed by its matrix, with
    /// the photo values written.
    Node* makeClassic(ComponentParams const& params, Simple* object);
    /// Hangs the primitive under a tree, horn, leaf or revo as its first child, or a plain
    /// stand-in named after the component when there is none.
    void placePrimitive(std::string const& primitive, std::string const& component, std::string const& requested);
    /// Takes `name` out of the map and frees its suffix for later registrations.
    void unregister(std::string const& name);

    /// Registration state per requested name: every suffix from 2 below `next` is taken, except
    /// perhaps those in `freed` (their nodes left the map).
    struct Suffixes {
        long next = 2;
        std::set<long> freed;
    };

    std::map<std::string, Node*> nodes_;
    std::map<int, VdrMaterial> materials_;
    SceneGraph* scene_;
    std::map<std::string, Suffixes> suffixes_;
    /// Every node made, for freeing those the graph never took.
    std::vector<Node*> made_;
};

/// The inverse of a placement whose axes scaled to nothing (at most `VdrSceneLoader::flatAxis`
/// times the longest axis) were first given that relative length along the direction their
/// rotation gives them; a placement of three such axes keeps only its translation, at that
/// length. A placement with a non-finite axis is inverted as it is.
mt::BaseMatrix<double> invertPlacement(mt::BaseMatrix<double> const& placement);

} // namespace vd
