#pragma once
/// The classic phi-ball: copies of its first child spread over a sphere, or over a zone of it,
/// like the florets of a flower head. Each copy turns about the ball's axis by a divergence angle
/// past the one before, and the cosines of the polar angles step evenly, so that the copies cover
/// equal areas; a non-zero weighting gives bigger copies a larger share of the polar range. Polar
/// angles are measured from +z. It makes no mesh: its result is one list of frames of type 4.
///
/// | id | kind | default | meaning |
/// |---|---|---|---|
/// | 20300 | float | 50.0 | count n of copies; a fractional n adds one copy in even spacing |
/// | 20301 | float | half the size given to `init` | radius r; the ball's radius R is r times 20102 |
/// | 20302 | float | 1.0 | weighting f: 0 spaces evenly, any other value by the scale curve |
/// | 20303 | curve | 3.8832221 (222.49 degrees) | divergence about the axis, added after each copy |
/// | 20304 | curve | -pi to pi | its values at 0 and 1 are the two polar limits, radians |
/// | 20305 | curve | 1 | uniform scale of each copy; also its weight |
/// | 20306 | curve | 0 | offset of each copy along the axis, times 20102 |
///
/// The copies hand on the phi-ball's state values 6003, 6000 and 6004 with their own index
/// (6001) and count (6002).

#include <string>
#include <vector>

#include "ClassicSimple.h"
#include "vd/Link.h"

namespace vd {

class CurveParam;

/// The ball's enlargement for a zone: its radius becomes R / `width` and its centre is lifted by
/// `lift` R / `width`, so that the widest ring of copies has radius R and lies at height 0.
struct PhiballRing {
    double width = 1.0;
    double lift = 0.0;
};

/// The ring values for polar limits a <= b. A zone that crosses the equator needs no enlargement
/// (width 1, lift 0); otherwise the limit farther from the poles sets them. A widest ring of no
/// width (both limits at a pole) cannot be brought to radius R, and it too gets width 1, lift 0:
/// the ball then keeps radius R about its centre.
PhiballRing phiballRing(double a, double b);

/// One copy's frame: scaled by `scale`, pushed out along z to radius / ringWidth, tilted about x
/// by `polar`, turned about z by `azimuth` and lifted by ringLift radius / ringWidth + offset.
/// The link carries `v`, the count and index, and the three state values.
Link PhiballChild(double polar, double azimuth, double scale, double radius, double offset, double ringWidth,
                  double ringLift, double v, int count, int index, double state6003, double state6000,
                  double state6004);

/// Everything one ball needs, as read from the parameters. The curves are not owned and must be
/// present.
struct PhiballSettings {
    double number = 50.0;   ///< n
    double radius = 0.5;    ///< r, before the size
    double weighting = 1.0; ///< f
    double size = 1.0;      ///< 20102
    CurveParam const* divergence = nullptr;
    CurveParam const* polarLimits = nullptr;
    CurveParam const* scale = nullptr;
    CurveParam const* offset = nullptr;
    double state6003 = 1.0;
    double state6000 = 1.0;
    double state6004 = 1.0;
};

/// Appends one link per placed copy and returns true; false, appending nothing, when n is below
/// 1 or not finite; an n beyond `countLimit` (vd/Count.h) is taken as that limit. Every frame is
/// finite for finite settings: a single copy sits at parameter u = 0, a polar position beyond the
/// range is held at the nearer pole, and weights that sum to zero share the range evenly. In
/// weighted spacing a copy whose scale is at most 1e-8 gets no frame; the two debug lines of the
/// weighted spacing go to `vd::msg`, the second reporting `mask`.
bool phiballLinks(PhiballSettings const& s, int mask, std::vector<Link>& links);

class ClassicPhiball : public ClassicSimple {
public:
    /// Runs `ClassicSimple::init`, then writes the defaults above.
    bool init(ParameterSet& params, double size) override;
    /// "ClassicPhiball".
    std::string type() const override;
    /// Child 0 gets type 4, the rest type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// Appends the copies' segment (type 4, open) whatever `mask` says, then, when `mask` holds
    /// 16, a segment of type 16 with one identity link; answers the types appended. A missing
    /// curve, or a count below 1 or not finite, appends nothing and answers 0, without
    /// a message. Writes nothing to `out`; `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

} // namespace vd
