#pragma once
/// The object-mode import: a plant file rebuilt in a host document as editable objects. The
/// engine's converter walks the file and asks for one object per create operation; this loader
/// answers each by making host objects (nulls, component objects, primitives, splines, polygon
/// objects, free-form deformations) and hangs them under each other in the document, with an
/// instance standing in for an object the file hangs a second time, or, where what the object
/// draws depends on the place it hangs at, a copy of it.
///
/// Every object made is registered under a unique name, the currency of the converter. The loader
/// owns what it made until it hangs in the document; whatever hangs nowhere when the loader goes
/// is freed with it. A load that fails takes back everything it put into the document, objects
/// and materials, so that the document is as it was.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "vd/VdrToVd4Loader.h"

class C4dVdrLoader : public vd::VdrToVd4Loader {
public:
    using vd::VdrToVd4Loader::createSpline;

    /// `document` (may be null: nothing can then be inserted) and `settings` (the import's
    /// settings container, may be null) are not owned. `filterFlags` bit 2 asks for materials.
    C4dVdrLoader(Filename const& file, BaseDocument* document, Int32 filterFlags, BaseContainer* settings);
    /// Frees every object made that hangs neither in the document nor under another object.
    ~C4dVdrLoader() override;

    /// Loads as the converter does, gives each object at the top a data tag with the state the
    /// file's own evaluation starts from, copies the shared objects that draw by their place
    /// (`copyWhereThePlaceCounts`), then fits the free-form deformations it inserted to what they
    /// deform (`ScaleFfdsToBounds`); on failure (or when any step throws, before the exception
    /// goes on) takes back what the load put into the document.
    bool load(vd::ParameterSet const& settings, std::string const& path) override;

    // File-wide values

    /// Sets the document's time range to 0 .. frames at its frame rate; false without a document.
    bool setNFrames(int frames) override;
    /// Prints the colour on the console; false without a document.
    bool setBackgroundColor(mt::Color const& color) override;

    // Hierarchy

    /// A texture tag over a new material (inserted into the document) on the object; true without
    /// doing anything when materials are not asked for.
    bool addMaterial(std::string const& object, vd::VdrMaterial const& material, mt::Vector const& textureScale,
                     mt::Vector const& textureOffset, int id) override;
    /// Hangs the object last under the parent (at the top of the document for an empty parent);
    /// an object hung before is represented by a new instance of it.
    bool insertUnder(std::string const& child, std::string const& parent) override;

    // Geometry

    std::string createMesh(std::string const& name, bool hide, Matrix const& matrix, vd::IMesh const& mesh,
                           bool smooth) override;
    std::string createSpline(std::string const& name, bool profile, Matrix const& matrix,
                             vd::ImportSplineType type, unsigned int subdivision, vd::Spline const& spline) override;

    // Primitives

    std::string createBox(std::string const& name, Matrix const& matrix, double size, int segments) override;
    std::string createCone(std::string const& name, Matrix const& matrix, double height, double radius,
                           int segmentsAround, int segmentsAlong, int capSegments) override;
    /// A cylinder of the radius and height with `segments` segments along and around (at least 3
    /// around), turned about its axis so that its first segment starts where the classic
    /// cylinder's does.
    std::string createCylinder(std::string const& name, Matrix const& matrix, double radius, double height,
                               int segments) override;
    std::string createSphere(std::string const& name, Matrix const& matrix, double radius, int segments) override;
    std::string createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                            int segments) override;
    std::string createDisk(std::string const& name, Matrix const& matrix, double radius, int segments) override;
    /// A circle spline for a segment count that is a multiple of 4, else an n-side spline; "" also
    /// without settings.
    std::string createCircle(std::string const& name, Matrix const& matrix, double radius, int segments) override;
    std::string createArc(std::string const& name, double radius, double endAngle, double startAngle,
                          double offset) override;
    /// A null at the placement: nothing here attracts, and an attractor draws nothing. The
    /// attractor's values are not used.
    std::string createAttractorPrim(std::string const& name, Matrix const& matrix, double center, double strength,
                                    int mode) override;
    std::string createVariation(std::string const& name, int mode, int seed, int index) override;

    // The version-4 objects

    std::string createNull(vd::ComponentParams const& params) override;
    /// A null, as the converter makes it, noted so that its envelopes are hidden after the load.
    std::string createClassicPruning(vd::ComponentParams const& params, int method) override;
    std::string createBranch(vd::ComponentParams const& params, std::string const& crossSection,
                             std::string const& path, double growth, bool inheritGrowth, bool inheritThickness,
                             bool nodeThickness, vd::CurveParam const& thickness, double nodeCount, bool nodeWhorl,
                             bool inheritDensity, vd::CurveParam const& nodeAngle, bool useNodeGrowth,
                             vd::CurveParam const& nodeGrowth, vd::CurveParam const& nodeFlap,
                             vd::CurveParam const& nodeDistribution, vd::CurveParam const& nodeScale,
                             vd::CurveParam const& nodeScrew, bool useNodeDensity, vd::CurveParam const& nodeDensity,
                             int nodePreset) override;
    std::string createPhyllotaxis(vd::ComponentParams const& params, std::string const& path, double number,
                                  vd::CurveParam const& divergenceAngle, vd::CurveParam const& elementScale,
                                  double scaleSpacing, bool fractionalCount, bool makeMesh,
                                  vd::CurveParam const& tiltAngle, bool followSpline) override;
    std::string createHydra(vd::ComponentParams const& params, double number, double radius, bool fractionalCount,
                            vd::CurveParam const& ringAngle, vd::CurveParam const& bendAngle, int hydraMode,
                            vd::CurveParam const& spinAngle, vd::CurveParam const& elementScale) override;
    std::string createTropism(std::string const& name, int tropismMode, int tropismAxis,
                              vd::CurveParam const& tropismStrength) override;
    std::string createCurvature(std::string const& name, double steps, bool fractionalCount, double zStretch,
                                double length, vd::CurveParam const& rotX, vd::CurveParam const& rotY,
                                vd::CurveParam const& rotZ, vd::CurveParam const& tranX, vd::CurveParam const& tranY,
                                vd::CurveParam const& tranZ) override;
    /// "" for a point count other than 8, 27, 64 or 125 (a lattice of 2 to 5 points a side).
    std::string createFFD(vd::ComponentParams const& params, Points const& points) override;
    /// A node over the line form of the named spline object; the node owns that line.
    std::unique_ptr<vd::BaseNode> getObject(std::string const& name) const override;

    // After the load

    /// Fits every free-form deformation at or below obj to the current state of its children:
    /// the lattice scaled to the children's largest extent and centred on them, the children
    /// keeping their places in the world. False without a document or when a child's current
    /// state cannot be made.
    bool ScaleFfdsToBounds(BaseObject* obj);
    /// The objects this loader hung at the top of the document that are still there, in order.
    std::vector<BaseObject*> topObjects() const;

    /// The object registered under name, or null.
    BaseObject* registered(std::string const& name) const;

    BaseDocument* document;
    BaseContainer* settings;
    Filename fileName;
    Int32 filterFlags;
    /// Every object made so far, by unique name.
    std::map<std::string, BaseObject*> objects;
    /// The names of the objects hung already.
    std::set<std::string> inserted;

private:
    /// A new object of the type with the component's name, placement, visibility, existence and
    /// smoothing, registered (its unique name in outName); null without one or without a document.
    BaseObject* CreateComponent(Int32 type, vd::ComponentParams const& p, std::string& outName);
    /// A new object of the type named and placed, registered; "" when it cannot be made.
    BaseObject* createPlain(Int32 type, std::string const& name, Matrix64 const& ml, std::string& outName);
    /// Takes back what the load put into the document.
    void rollBack();
    /// Gives each object at the top of the plant a data tag with the state the file's own
    /// evaluation starts from, so that whatever reads a copy's state there (a switch's variation,
    /// a formula of `i`) sees what mesh mode sees. False when a tag cannot be made.
    bool tagStartState();
    /// Replaces each instance the load made by a copy of the object it links where what that
    /// object draws depends on its place (`drawsByItsPlace`): an instance draws what its object made
    /// where the object stands, with what the object's own place handed it. The copies count
    /// against the import's budget; false when one would cross it or cannot be made.
    bool copyWhereThePlaceCounts();
    /// A copy of op and its hierarchy, its links translated to the copy's own objects; null when
    /// it cannot be made.
    BaseObject* copyOf(BaseObject const* op) const;
    /// Hides, in editor and render, every child of a pruning but its last: its envelopes, which
    /// draw nothing in mesh mode (and here, where nothing prunes, bound nothing either).
    void hideEnvelopes();

    std::vector<BaseObject*> topObjects_;
    std::vector<BaseMaterial*> materials_;
    /// The instance objects made by insertions; they are registered under no name.
    std::vector<BaseObject*> instances_;
    /// The names of the prunings made.
    std::vector<std::string> prunings_;
    /// Per requested name, the suffix its next duplicate's search starts from.
    std::map<std::string, unsigned long> nextSuffix_;
};

/// The name itself when no object is registered under it, else the name followed by the first of
/// first, first + 1, ... that makes it free (`first` at least 1). The empty name, which callers
/// read as no object, always takes a number.
std::string validateName(std::string const& name, std::map<std::string, BaseObject*> const& objects,
                         unsigned long first = 1);
/// Registers the object under its valid name and answers that name. With `next`, the suffix search
/// of each name goes on from where it ended last for that name (a file of thousands of objects of
/// one name is not searched from 1 each time); the caller clears `next` when a name leaves
/// `objects`.
std::string registerObject(std::string const& name, BaseObject* object, std::map<std::string, BaseObject*>& objects,
                           std::map<std::string, unsigned long>* next = nullptr);

/// Widens min and max to hold every point of every polygon object at or below obj, carried into
/// the space of reference (null: the space obj's own matrix is relative to). False for a null
/// obj.
bool FindPolygonHierarchyBound(BaseObject* obj, BaseObject* reference, Vector64& min, Vector64& max);
