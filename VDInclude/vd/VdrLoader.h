#pragma once
/// The abstract reader of classic plant files. It never builds anything itself: for every object
/// of a file it calls one create operation, which a concrete loader implements, and it hangs the
/// created objects under each other with `insertUnder`. Objects are named by strings: every
/// create operation answers the name of what it made (a loader may make a requested name
/// unique), or the empty string when it made nothing, and later calls use the answered name.
///
/// A loader serves one import: `load` is called once and the loader is then discarded.

#include <cstdint>
#include <cstring>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mt/Color.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"
#include "vd/ComponentParams.h"
#include "vd/LoadRecord.h"
#include "vd/VdrMaterial.h"

namespace vd {

class ClassicSpline;
class CurveParam;
class IMesh;
class ParameterSet;
class Progress;
class Spline;

/// The import settings the engine knows, by id.
namespace ImportSetting {
/// float: multiplies every position and length taken from a file.
constexpr long UnitScale = 2011;
/// int: read by the host's circle creation only.
constexpr long CircleMode = 2005;
/// bool: curvature splines of converted horns and leaves count fractional steps.
constexpr long CurvatureFractional = 2007;
/// bool: a converted horn's path is interpolated through its spine's own points.
constexpr long HornSplineInterpolated = 2008;
/// bool: a converted tree's path is interpolated through its stem spline's own points.
constexpr long TreePathInterpolated = 2009;
// Bounds for runs that must finish in bounded time on any file (fuzzing): a file may
// legitimately ask for billions of elements, which no such run can wait for. Hosts never set
// them, and an absent or non-positive value bounds nothing.
/// int: every count a file gives (segments, branch, knot and copy numbers, primitive resolutions
/// and circle points) is clamped to [-n, n]; NaN stays.
constexpr long CountBound = 2100;
/// int: every profile and lattice keeps at most its first n points, and a struct at most its
/// first ceil(n / 16) switch words.
constexpr long PointBound = 2101;
/// int: the walk stops, and the load fails, once it has made more than n objects, as with a
/// loader out of room.
constexpr long ObjectBound = 2102;
} // namespace ImportSetting

/// The kind of spline asked of `createSpline`. A concrete loader may treat both alike.
enum class ImportSplineType : int {
    /// A polyline through the points.
    Linear = 0,
    /// A smooth spline through the points, drawn with the given subdivision count.
    Interpolated = 1,
};

/// The struct-name to object-name map of a load.
using ObjectNameMap = std::map<std::string, std::string>;

/// The state handed down a plant file's hierarchy while loading; every child gets a copy. The
/// material list, the object map and the progress channel are not owned and must outlive every
/// copy.
class HierarchyHelp {
public:
    /// The state of a root: appends the default material to `materials` and makes it current
    /// with its index as ID. Each root appends its own "Default", so later IDs count them.
    HierarchyHelp(std::vector<VdrMaterial>& materials, ObjectNameMap& objects, Progress& progress,
                  bool hide = false);

    /// Set for a root that starts hidden; every descendant inherits it.
    bool hide = false;

    VdrMaterial const& getCurrentMaterial() const { return material_; }
    int getCurrentMaterialID() const { return materialId_; }
    /// Makes the material current. Its ID is the index of the first material of the list with the
    /// same name; a name not in the list is appended and takes the new index.
    void setCurrentMaterial(VdrMaterial const& material);

    std::vector<VdrMaterial>& materials() const { return *materials_; }
    ObjectNameMap& objects() const { return *objects_; }
    Progress& progress() const { return *progress_; }

private:
    VdrMaterial material_;
    int materialId_ = 0;
    std::vector<VdrMaterial>* materials_;
    ObjectNameMap* objects_;
    Progress* progress_;
};

/// The abstract loader. Operations are listed in slot order; all create operations but the
/// point-list `createSpline` are pure. A loader that overrides one `createSpline` form and calls
/// the other through its own type writes `using VdrLoader::createSpline;`.
class VdrLoader {
public:
    using Matrix = mt::BaseMatrix<double>;
    using Points = std::vector<mt::Point>;

    VdrLoader() = default;
    VdrLoader(VdrLoader const&) = delete;
    VdrLoader& operator=(VdrLoader const&) = delete;
    virtual ~VdrLoader() = default;

    /// Writes the settings' defaults: float 2011 := size, int 2005 := 1, bools 2007, 2008 and
    /// 2009 := false. Always true.
    virtual bool init(ParameterSet& settings, double size);

    /// The header test: true exactly when `size` is at least 12 and the first 12 bytes are
    /// "Version 0.93". Later bytes are not examined. `probe` may be null when `size` is 0.
    virtual bool identify(unsigned char const* probe, unsigned int size) const {
        static constexpr char header[] = "Version 0.93";
        constexpr unsigned int length = sizeof(header) - 1;
        return size >= length && std::memcmp(probe, header, length) == 0;
    }

    /// Reads the plant file at `path` and creates its objects through the operations below,
    /// with `settings` as the import settings: every struct reached from a root once, each hung
    /// under its parents, the roots at the top level. False when the file cannot be opened or
    /// read whole, holds no key frame or no root, or a root could not be made; objects created
    /// before a failure stay with the concrete loader (see `uninsertedObjects`). A path that does
    /// not open and holds a ":" is tried once more in the old colon-separated form
    /// ("Disk:dir:file.vdr" as "/dir/file.vdr"). Progress is shown while loading and cleared on
    /// every return after the file opened. A file that ends inside an open block loads with what
    /// it holds, and a name in a struct's Children or Ribs that no struct of the plant has is
    /// passed over; each is told once with a warning.
    virtual bool load(ParameterSet const& settings, std::string const& path);
    /// `load` on a text that is already open: everything after opening the file.
    bool loadFrom(ParameterSet const& settings, std::istream& in);

    // File-wide values; the results are not examined.

    /// The frame count of the file's Queue block.
    virtual bool setNFrames(int frames) = 0;
    virtual bool setBackgroundColor(mt::Color const& color) = 0;

    // Hierarchy

    /// Gives `object` the material with material ID `id`, with the texture scale and offset the
    /// object's geometry needs. False when the object is unknown or the material is refused.
    virtual bool addMaterial(std::string const& object, VdrMaterial const& material,
                             mt::Vector const& textureScale, mt::Vector const& textureOffset, int id) = 0;
    /// Hangs `child` under `parent`; an empty parent is the top level. Inserting a child a second
    /// time makes it appear under both parents.
    virtual bool insertUnder(std::string const& child, std::string const& parent) = 0;
    /// The turn (and move, where the tips stand apart) that what hangs on the tip of the stem
    /// object `stem` needs beyond the frame the object gives its tip, in that frame; none where
    /// the object places its tip as the classic stem does.
    virtual std::optional<Matrix> tipTurn(std::string const& /*stem*/) const { return std::nullopt; }
    /// The turn, within its own plane and after its own placement, that the cross-section of a
    /// Tree of `version` needs where the stem object sweeps it in frames turned otherwise than the
    /// classic stem's; none where they are alike.
    virtual std::optional<Matrix> treeSectionTurn(std::uint16_t /*version*/) const { return std::nullopt; }

    // Geometry

    virtual std::string createMesh(std::string const& name, bool hide, Matrix const& matrix, IMesh const& mesh,
                                   bool smooth) = 0;
    /// One segment through `points`, closed as asked; point i gets the parameter i / (n - 1)
    /// (0 for a single point). Hands that spline to the other form with the same arguments.
    /// `profile` is set for the cross-sections and outlines of primitives.
    virtual std::string createSpline(std::string const& name, bool profile, Matrix const& matrix,
                                     ImportSplineType type, bool closed, unsigned int subdivision,
                                     Points const& points);
    virtual std::string createSpline(std::string const& name, bool profile, Matrix const& matrix,
                                     ImportSplineType type, unsigned int subdivision, Spline const& spline) = 0;

    // Primitives. Sizes are in file units times the unit scale; counts are never negative.

    virtual std::string createBox(std::string const& name, Matrix const& matrix, double size, int segments) = 0;
    /// `segmentsAround` the axis, `segmentsAlong` it; `capSegments` for a closed base.
    virtual std::string createCone(std::string const& name, Matrix const& matrix, double height, double radius,
                                   int segmentsAround, int segmentsAlong, int capSegments) = 0;
    virtual std::string createCylinder(std::string const& name, Matrix const& matrix, double radius,
                                       double height, int segments) = 0;
    virtual std::string createSphere(std::string const& name, Matrix const& matrix, double radius,
                                     int segments) = 0;
    /// `code` 3 stands the plane upright as a leaf blade, 4 lays it flat.
    virtual std::string createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                                    int segments) = 0;
    virtual std::string createDisk(std::string const& name, Matrix const& matrix, double radius,
                                   int segments) = 0;
    /// A closed circle spline: a tube's cross-section.
    virtual std::string createCircle(std::string const& name, Matrix const& matrix, double radius,
                                     int segments) = 0;
    /// An arc spline of `radius` from `startAngle` to `endAngle` (radians), moved by `offset`.
    virtual std::string createArc(std::string const& name, double radius, double endAngle, double startAngle,
                                  double offset) = 0;
    virtual std::string createAttractorPrim(std::string const& name, Matrix const& matrix, double center,
                                            double strength, int mode) = 0;
    /// A variation over its children; `mode`, `seed` and `index` are the variation's own.
    virtual std::string createVariation(std::string const& name, int mode, int seed, int index) = 0;

    // Classic components

    virtual std::string createClassicSimple(ComponentParams const& params) = 0;
    virtual std::string createClassicPruning(ComponentParams const& params, int method) = 0;
    virtual std::string createClassicAttractor(ComponentParams const& params) = 0;
    virtual std::string createClassicSimpleAttractor(ComponentParams const& params, double center,
                                                     double strength, int mode) = 0;
    virtual std::string createClassicHyperpatch(ComponentParams const& params, Points const& patchPoints) = 0;
    virtual std::string createClassicRevo(ComponentParams const& params, std::string const& primitive,
                                          Points const& profile, CurveParam const& displace) = 0;
    virtual std::string createClassicHydra(ComponentParams const& params, double unit, double number,
                                           CurveParam const& spin, CurveParam const& twist, CurveParam const& fan,
                                           CurveParam const& scale) = 0;
    virtual std::string createClassicWreath(ComponentParams const& params, double number, double radius) = 0;
    virtual std::string createClassicPhiball(ComponentParams const& params, double unit, double number,
                                             double radius, double influence, CurveParam const& angle,
                                             CurveParam const& fan, CurveParam const& scale,
                                             CurveParam const& trans) = 0;
    virtual std::string createClassicHorn(ComponentParams const& params, std::string const& primitive,
                                          double unit, double segments, double moveScale, double length, bool top,
                                          bool smooth, ClassicSpline const& spline, CurveParam const& shape,
                                          CurveParam const& rotX, CurveParam const& rotY, CurveParam const& rotZ,
                                          CurveParam const& trX, CurveParam const& trY, CurveParam const& dense,
                                          CurveParam const& screw, CurveParam const& flap, CurveParam const& scale,
                                          CurveParam const& steps, CurveParam const& displace, bool separator) = 0;
    virtual std::string createClassicLeaf(ComponentParams const& params, std::string const& primitive,
                                          bool hasChildren, double unit, double segments, double length,
                                          bool smooth, ClassicSpline const& spline, CurveParam const& shape,
                                          CurveParam const& rotX, CurveParam const& rotY, CurveParam const& rotZ,
                                          CurveParam const& trX, CurveParam const& trY, CurveParam const& dense,
                                          CurveParam const& screw, CurveParam const& flap, CurveParam const& scale,
                                          CurveParam const& phototropism, CurveParam const& gravitropism,
                                          CurveParam const& displace) = 0;
    virtual std::string createClassicTree(ComponentParams const& params, std::string const& primitive, double unit,
                                          double segments, double length, double iniScale, bool top,
                                          double branchNum, CurveParam const& shape, CurveParam const& deviate,
                                          double kruschtlKnots, CurveParam const& kruschtl,
                                          CurveParam const& branchiness, CurveParam const& screw,
                                          CurveParam const& angle, CurveParam const& dense, CurveParam const& scale,
                                          CurveParam const& geomScale, std::uint16_t pairs,
                                          CurveParam const& phototropism, CurveParam const& gravitropism,
                                          std::uint16_t version, ClassicSpline const& spline,
                                          CurveParam const& displace, bool separator) = 0;

    // Objects made per struct

    /// The object name registered for a struct, or the empty string (also for an empty name).
    std::string objectExists(std::string const& structName) const;
    /// Records the object made for a struct; an existing entry is kept. False when either name is
    /// empty.
    bool objectRegister(std::string const& structName, std::string const& objectName);

    /// The materials met during a load; a material's index is its material ID.
    std::vector<VdrMaterial>& materials() { return materials_; }
    std::vector<VdrMaterial> const& materials() const { return materials_; }
    /// The struct-name to object-name map that `objectRegister` fills.
    ObjectNameMap const& objects() const { return objects_; }

    // Objects of a load that hang nowhere

    /// The objects that the last load's create calls made and that hang nowhere: never inserted
    /// (a creation dropped by a cancel or by a failed branch, a primitive that its component
    /// neither takes nor hangs under itself) and not handed to a create operation as its
    /// primitive. In creation order. The loader owns these; it frees them after `load`, whatever
    /// `load` answered. Their children hang under them and go with them.
    std::vector<std::string> uninsertedObjects() const { return record_.uninserted(); }
    /// What the walk of the current load made and where it hung it; kept by the walk.
    LoadRecord& walkRecord() { return record_; }
    LoadRecord const& walkRecord() const { return record_; }

private:
    std::vector<VdrMaterial> materials_;
    ObjectNameMap objects_;
    LoadRecord record_;
};

} // namespace vd
