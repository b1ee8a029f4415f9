#pragma once
/// The loader that rebuilds a classic plant file as editable version-4 objects instead of
/// evaluating it. It walks the file with the machinery of `VdrLoader` and turns each classic
/// component into branches, phyllotaxis and hydra components, tropism deformers, curvature
/// splines, splines, nulls and free-form deformers. It makes those objects only through the eight
/// operations below (and the base's spline, arc, mesh and hierarchy operations), so it never
/// touches a host: a concrete loader implements them by making host objects.
///
/// Every create operation answers the name of what it made, or the empty string when it made
/// nothing; a later call attaches an object by passing that name. Curves handed to the operations
/// set the version-4 curve parameter named beside each argument.
///
/// Some classic geometry still runs here: a surface of revolution whose profile turns back is
/// evaluated into a finished mesh, a phi-ball with an axial offset is evaluated for its frames,
/// and a tree's stem is computed to lay the branch's path.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vd/VdrLoader.h"

namespace vd {

class BaseNode;
class GeometryBudget;

/// Replaces `curve` by a polyline through its values clamped to [lo, hi] when any of them lies
/// outside, and answers whether it did. The values are taken at 0, at samples[1] ..
/// samples[size - 2] and at 1 (the first and last samples are not used; a later sample at an equal
/// parameter does not replace an earlier one), with the curve's formula applied; the new curve has
/// the range [lo - 0.1, hi + 0.1], linear vertices and the formula "id". A list of fewer than
/// three samples gives the values at 0 and 1 only.
bool clampSplineRange(CurveParam& curve, std::vector<double> const& samples, double lo, double hi);

class VdrToVd4Loader : public VdrLoader {
public:
    using VdrLoader::createSpline;

    VdrToVd4Loader() = default;
    ~VdrToVd4Loader() override = default;

    /// Keeps the address of `settings` for the conversions (it must outlive every later create
    /// call), forgets the tips of an earlier load, then loads as the base does and answers its
    /// result.
    bool load(ParameterSet const& settings, std::string const& path) override;

    /// The budget that the classic geometry the conversion evaluates itself (a revo's finished
    /// mesh) counts against; not owned, null for none. A conversion that would cross it makes
    /// nothing and names its component in the budget.
    void setBudget(GeometryBudget* budget) { budget_ = budget; }
    GeometryBudget* budget() const { return budget_; }

    // Classic components, converted

    /// A grouping object at the component's place (`createNull`).
    std::string createClassicSimple(ComponentParams const& params) override;
    /// A grouping object; the method is dropped.
    std::string createClassicPruning(ComponentParams const& params, int method) override;
    /// A grouping object.
    std::string createClassicAttractor(ComponentParams const& params) override;
    /// A grouping object; centre, strength and mode are dropped.
    std::string createClassicSimpleAttractor(ComponentParams const& params, double center, double strength,
                                             int mode) override;
    /// A free-form deformer over the same lattice points (`createFFD`).
    std::string createClassicHyperpatch(ComponentParams const& params, Points const& patchPoints) override;
    /// A branch up a straight path whose thickness follows the profile's radius; a profile whose
    /// height turns back, or that has no height, is evaluated with the classic component and
    /// answered as a mesh (a grouping object when that draws nothing).
    std::string createClassicRevo(ComponentParams const& params, std::string const& primitive,
                                  Points const& profile, CurveParam const& displace) override;
    /// A hydra in the classic order (mode 1); a turn or spin curve with inner vertices is read as
    /// a per-copy increment and summed into absolute angles.
    std::string createClassicHydra(ComponentParams const& params, double unit, double number,
                                   CurveParam const& spin, CurveParam const& twist, CurveParam const& fan,
                                   CurveParam const& scale) override;
    /// A hydra ring (mode 0) of floor(number) copies at `radius`, turned a quarter about y first,
    /// each copy where the classic wreath puts it.
    std::string createClassicWreath(ComponentParams const& params, double number, double radius) override;
    /// A phyllotaxis on a meridian: an arc, a short line, or the profile of an evaluated ball.
    std::string createClassicPhiball(ComponentParams const& params, double unit, double number, double radius,
                                     double influence, CurveParam const& angle, CurveParam const& fan,
                                     CurveParam const& scale, CurveParam const& trans) override;
    /// A branch on the spine (a spline, sampled or through its own points) or on a curvature
    /// spline made from the rotation and move curves. The arguments in order: size, steps,
    /// length, zFactor, closeTip (unused), totalLength, spine, thickness, rotX, rotY, rotZ, moveX,
    /// moveY, moveZ, twist, rib spin, rib scale, rib spacing (unused), profile (unused), and an
    /// unused switch.
    std::string createClassicHorn(ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double moveScale, double length, bool top, bool smooth,
                                  ClassicSpline const& spline, CurveParam const& shape, CurveParam const& rotX,
                                  CurveParam const& rotY, CurveParam const& rotZ, CurveParam const& trX,
                                  CurveParam const& trY, CurveParam const& dense, CurveParam const& screw,
                                  CurveParam const& flap, CurveParam const& scale, CurveParam const& steps,
                                  CurveParam const& displace, bool separator) override;
    /// A branch on a curvature spline, with a tropism under the spline for each non-zero
    /// photo- or gravitropism, and a "Standard_Link" grouping object under the branch when the
    /// leaf has children. The arguments in order: hasChildren, size, steps, zFactor, an unused
    /// switch, the spine (unused), thickness, rotX, rotY, rotZ, moveX, moveY, moveZ, twist and two
    /// more curves (unused), phototropism, gravitropism, profile (unused).
    std::string createClassicLeaf(ComponentParams const& params, std::string const& primitive, bool hasChildren,
                                  double unit, double segments, double length, bool smooth,
                                  ClassicSpline const& spline, CurveParam const& shape, CurveParam const& rotX,
                                  CurveParam const& rotY, CurveParam const& rotZ, CurveParam const& trX,
                                  CurveParam const& trY, CurveParam const& dense, CurveParam const& screw,
                                  CurveParam const& flap, CurveParam const& scale, CurveParam const& phototropism,
                                  CurveParam const& gravitropism, CurveParam const& displace) override;
    /// A branch on a path laid through the classic stem, with node curves sampled at the stem's
    /// nodes and a tropism under the path for a non-zero photo- or gravitropism. The arguments in
    /// order: size (unused), station count A, stem length B, growth G, closeTip (unused), node
    /// count N, thickness, bend, path density C, zigzag, node density, divergence, branch angle,
    /// branch scale, branch growth, frame scale, arrangement, phototropism, gravitropism, version,
    /// shape spline, profile (unused) and an unused switch.
    std::string createClassicTree(ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double length, double iniScale, bool top, double branchNum,
                                  CurveParam const& shape, CurveParam const& deviate, double kruschtlKnots,
                                  CurveParam const& kruschtl, CurveParam const& branchiness,
                                  CurveParam const& screw, CurveParam const& angle, CurveParam const& dense,
                                  CurveParam const& scale, CurveParam const& geomScale, std::uint16_t pairs,
                                  CurveParam const& phototropism, CurveParam const& gravitropism,
                                  std::uint16_t version, ClassicSpline const& spline, CurveParam const& displace,
                                  bool separator) override;
    /// A half turn about the tip's axis for a tree older than version 6: the classic stem turns
    /// its whole spine, its tip with it, where the branch's tip takes its path's frame. For a horn
    /// or leaf whose last step leaves its frame other than along its path's last edge (moved
    /// sideways, rolled about its path) or short of the path's end (laid along its knots), the
    /// move from the branch's tip frame to that frame.
    std::optional<Matrix> tipTurn(std::string const& stem) const override;
    /// A half turn for a tree older than version 6: the classic stem turns its whole spine, its
    /// rings with it, where the branch's rings take the frames of its path.
    std::optional<Matrix> treeSectionTurn(std::uint16_t version) const override;

    // The version-4 objects, made by a concrete loader. Each argument sets the parameter named
    // beside it (by id) on the new object.

    /// A plain grouping object with the name and placement of `params`.
    virtual std::string createNull(ComponentParams const& params) = 0;
    /// A branch. `crossSection` becomes its first child; when it is empty or names no object made
    /// so far, a new empty grouping object named the component's name + "_Undefined" stands in
    /// its place. `path` becomes its second child; a path that is empty or names no object made
    /// so far makes the call fail. `nodeWhorl` sets 1308 to 2 when true, else 1; `nodePreset` is
    /// the object's record of its node preset.
    virtual std::string createBranch(ComponentParams const& params, std::string const& crossSection,
                                     std::string const& path, double growth /*1103*/, bool inheritGrowth /*1106*/,
                                     bool inheritThickness /*1114*/, bool nodeThickness /*1134*/,
                                     CurveParam const& thickness /*1104*/, double nodeCount /*1301*/,
                                     bool nodeWhorl /*1308*/, bool inheritDensity /*1302*/,
                                     CurveParam const& nodeAngle /*1304*/, bool useNodeGrowth /*1323*/,
                                     CurveParam const& nodeGrowth /*1303*/, CurveParam const& nodeFlap /*1305*/,
                                     CurveParam const& nodeDistribution /*1306*/,
                                     CurveParam const& nodeScale /*1307*/, CurveParam const& nodeScrew /*1309*/,
                                     bool useNodeDensity /*1330*/, CurveParam const& nodeDensity /*1310*/,
                                     int nodePreset /*1349*/) = 0;
    /// A phyllotaxis with `path` as its first child; an empty path makes the call fail.
    virtual std::string createPhyllotaxis(ComponentParams const& params, std::string const& path,
                                          double number /*1500*/, CurveParam const& divergenceAngle /*1506*/,
                                          CurveParam const& elementScale /*1503*/, double scaleSpacing /*1505*/,
                                          bool fractionalCount /*1105*/, bool makeMesh /*1504*/,
                                          CurveParam const& tiltAngle /*1508*/, bool followSpline /*1507*/) = 0;
    virtual std::string createHydra(ComponentParams const& params, double number /*1500*/, double radius /*1501*/,
                                    bool fractionalCount /*1105*/, CurveParam const& ringAngle /*1603*/,
                                    CurveParam const& bendAngle /*1601*/, int hydraMode /*1605*/,
                                    CurveParam const& spinAngle /*1602*/, CurveParam const& elementScale /*1503*/) = 0;
    /// A tropism deformer that carries only its name (which may come back made unique); it also
    /// sets growthRelative 7003 to false.
    virtual std::string createTropism(std::string const& name, int tropismMode /*1101*/, int tropismAxis /*7000*/,
                                      CurveParam const& tropismStrength /*7001*/) = 0;
    /// A curvature spline. The curves come in x, y, z order.
    virtual std::string createCurvature(std::string const& name, double steps /*1102*/,
                                        bool fractionalCount /*1105*/, double zStretch /*1201*/,
                                        double length /*1202*/, CurveParam const& rotX /*1203*/,
                                        CurveParam const& rotY /*1205*/, CurveParam const& rotZ /*1204*/,
                                        CurveParam const& tranX /*1206*/, CurveParam const& tranY /*1208*/,
                                        CurveParam const& tranZ /*1207*/) = 0;
    /// A free-form deformer over `points`, in the classic hyperpatch's layout and unit-cube
    /// coordinates.
    virtual std::string createFFD(ComponentParams const& params, Points const& points) = 0;
    /// A node over the named object's line form when it is a spline, else null. The caller owns
    /// the node.
    virtual std::unique_ptr<BaseNode> getObject(std::string const& name) const = 0;

protected:
    /// The settings of the running load; null before `load`.
    ParameterSet const* settings() const { return settings_; }
    /// Sets them as `load` does, for a loader driven without a file; not owned.
    void setSettings(ParameterSet const* settings) { settings_ = settings; }

private:
    /// A bool setting of the load; false without settings.
    bool setting(long id) const;
    /// The unit scale of the load; 1 without settings.
    double unitScale() const;

    ParameterSet const* settings_ = nullptr;
    GeometryBudget* budget_ = nullptr;
    /// The stems whose tip the branch stands otherwise than the classic component (a tree older
    /// than version 6, a horn or leaf moved or rolled), with the turn and move from the branch's
    /// tip frame to the classic one.
    std::map<std::string, Matrix> tipTurns_;
};

} // namespace vd
