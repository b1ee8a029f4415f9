#pragma once
/// The classic revo: a surface of revolution. The cross-section of its primitive child (normally a
/// circle) is swept up the z axis, one ring per profile point, its radius at each ring following
/// the profile. It reads only the shared profile curve 20107 besides its profile points, and
/// answers the plain frame (type 16).

#include <optional>
#include <string>
#include <vector>

#include "ClassicSimple.h"
#include "mt/Point.h"
#include "vd/CurveParam.h"

namespace vd {

class ClassicRevo : public ClassicSimple {
public:
    /// The profile, from the base up; of each point x is the radius factor (clamped to [0, 1] where
    /// it is read) and z the height, y is not used. Set by the loader.
    std::vector<mt::Point> profile;

    ClassicRevo() = default;
    ~ClassicRevo() override = default;

    /// "ClassicRevo".
    std::string type() const override;
    /// True.
    bool makesMesh(ParameterSet const& params) const override;
    /// True without a cross-section (a primitive child with a spline): nothing to sweep.
    bool writesNothing(ParameterSet const& params) const override;
    /// Child 0 type 1 (the cross-section), others 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// Sweeps the cross-section along the rings at t = i / (n - 1) of the n profile points, the
    /// radius read from a smooth curve through the points (t, x), the top left open; a profile of
    /// fewer than two points makes no surface. Answers 16 when `mask` holds it (one identity link),
    /// else 0; 0, with nothing written, without the curve 20107. `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;

private:
    /// The radius curve through the profile, made once for the profile it was made from: making it
    /// reads its formula, which costs more than the sweep of a small revo.
    CurveParam const& radiusCurve();

    std::optional<CurveParam> radius_;
    std::vector<mt::Point> radiusProfile_;
};

} // namespace vd
