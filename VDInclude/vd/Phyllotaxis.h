#pragma once
/// The phyllotaxis: a generator that arranges copies of one child on a profile spline, each copy
/// turned about the z axis by a divergence angle against the one before, and spaced so that every
/// copy gets the share of the profile's surface of revolution that its size needs (the florets of
/// a flower head, the scales of a cone). Child 0 is the profile (link type 2, never placed),
/// child 1 the copied object (type 4); further children get type 16 and are not placed. It emits
/// no geometry.
///
/// It keeps no data: every call reads its parameters from the parameter set.
///
/// | id | name | kind | default |
/// |---|---|---|---|
/// | 1007 | pathSpline | spline | the profile; only its first segment places copies |
/// | 1105 | fractionalCount | bool | true: count = ceil(number), the last copy scaled by the rest |
/// | 1303 | nodeGrowth | curve | 1; handed to the copies as 6000 when 1323 is set |
/// | 1323 | useNodeGrowth | bool | false: the inherited 6000 is passed through |
/// | 1401 | reduceByDetail | int | 0; 1: the level of detail reduces the number of copies |
/// | 1406 | minimumNumber | float | 5.0 copies at level of detail 0 |
/// | 1407 | detailCompensation | float | 0.6: how much the remaining copies grow in x and y |
/// | 1500 | number | float | 50.0 copies; below 1e-08 an error |
/// | 1503 | elementScale | curve | 1; uniform scale of a copy along the row |
/// | 1504 | makeMesh | bool | false |
/// | 1505 | scaleSpacing | float | 1.0: 0 equal areas, 1 areas proportional to the squared scale |
/// | 1506 | divergenceAngle | curve | 3.8832221 radians (about 222.49 degrees) |
/// | 1507 | followSpline | bool | true: copies take the profile's frames; false: tilted by 1508 |
/// | 1508 | tiltAngle | curve | 0 to pi; tilt about x when 1507 is false |
/// | 6000, 6003, 6004 | | float | inherited growth, thickness and density |

#include <map>
#include <string>
#include <vector>

#include "mt/Integration.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "vd/Simple.h"

namespace vd {

class CurveParam;

/// The density of the phyllotaxis spacing: at every linear point of a spline (all segments, in
/// index order) the circumference 2 pi r of the circle the point describes about the z axis, by
/// the point's parameter t. Equal integrals are then equal areas on the surface of revolution of
/// the profile. A parameter met twice keeps its first value; a null spline has no samples.
class PhyllotaxisIntegration : public mt::Integration {
public:
    explicit PhyllotaxisIntegration(Spline const* spline);
    ~PhyllotaxisIntegration() override = default;
    // The read position points into the own map, so a copy would read the original's.
    PhyllotaxisIntegration(PhyllotaxisIntegration const&) = delete;
    PhyllotaxisIntegration& operator=(PhyllotaxisIntegration const&) = delete;

    void iterateInit() override;
    /// The last sample whose t <= x; the first sample when x lies before all of them, and past
    /// the end (nothing left to iterate) when no sample lies beyond x.
    void goTo(double x) override;
    bool iterate(double& x, double& f) override;

private:
    std::map<double, double> samples_;
    std::map<double, double>::const_iterator position_;
};

/// x * x.
double sqr(double x);

/// A copy tilted about its x axis by a, moved out to P's distance from the z axis (along y) and
/// to P's height, then turned about the z axis by b: xrotate(a) with the translation
/// (0, |(P.x, P.y)|, P.z), times zrotate(b). The direction of P about the axis plays no part.
mt::BaseMatrix<double> createNode(mt::Point const& p, double a, double b);

/// A copy on the profile frame M: its own z axis turned onto M's x axis, placed by M, then turned
/// about the z axis by b + pi/2: zrotate(-pi/2) * yrotate(pi/2) * M * zrotate(b + pi/2).
mt::BaseMatrix<double> createNode(mt::BaseMatrix<double> const& m, double b);

/// Everything one arrangement needs besides the profile, as read from the parameters. The curves
/// are not owned; `tiltAngle` is read only when `followSpline` is false.
struct PhyllotaxisSettings {
    double number = 50.0;        ///< copies, after any detail reduction
    bool fractionalCount = true; ///< count = ceil(number) and the last copy scaled by the rest
    double scaleSpacing = 1.0;   ///< weight of the copies' sizes in their spacing
    bool followSpline = true;    ///< copies take the profile's frames
    double compensation = 1.0;   ///< x and y scale of every copy (level-of-detail make-up)
    bool useNodeGrowth = false;  ///< 6000 = nodeGrowth times the inherited growth
    double growth = 1.0;         ///< inherited 6000
    double thickness = 1.0;      ///< inherited 6003, handed on unchanged
    double density = 1.0;        ///< inherited 6004, handed on unchanged
    CurveParam const* divergenceAngle = nullptr;
    CurveParam const* elementScale = nullptr;
    CurveParam const* nodeGrowth = nullptr;
    CurveParam const* tiltAngle = nullptr;
};

/// Appends one link per copy along the first segment of `profile` and returns the number of
/// copies; 0, appending nothing, when the count after rounding is below 1 or the number is not
/// finite. A number beyond `countLimit` (vd/Count.h) is taken as that limit. The curves of `s`
/// that the settings ask for must be present.
int phyllotaxisLinks(Spline const& profile, PhyllotaxisSettings const& s, std::vector<Link>& links);

class Phyllotaxis : public virtual Simple {
public:
    Phyllotaxis() = default;
    ~Phyllotaxis() override = default;

    /// Runs `Simple::init`, then writes the defaults above; `size` plays no part.
    bool init(ParameterSet& params, double size) override;
    /// "Phyllotaxis".
    std::string type() const override;
    /// True when the profile (1007) is a spline and makeMesh (1504) is set.
    bool makesMesh(ParameterSet const& params) const override;
    /// Child 0 gets type 2, child 1 type 4, the rest type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// When `mask` has bit 4, appends the copies' segment (type 4, open) and returns 4. Missing
    /// curves, a missing profile or a number below 1e-08 are reported on the error channel and
    /// give 0; so does, silently, a count below 1. Writes nothing to `out`.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& links,
                 double lod) override;
    /// Nothing to do: true.
    virtual bool getMesh(EditableMesh& mesh) const;
};

} // namespace vd
