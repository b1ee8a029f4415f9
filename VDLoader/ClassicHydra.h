#pragma once
/// The classic hydra: floor(n) copies of its first child, each turned about three axes by four
/// curves. By default the copies go once around the x axis, like the arms of a polyp. It makes no
/// mesh: its result is one list of frames of type 4.
///
/// | id | kind | default | meaning |
/// |---|---|---|---|
/// | 20600 | float | 8.0 | count n; floor(n) copies, none scaled by the fraction |
/// | 20601 | curve | 0 | spin of a copy about its own z axis, radians, at u |
/// | 20602 | curve | 0 | turn of a copy about the hydra's z axis, radians, at u |
/// | 20603 | curve | -pi to pi | tilt of a copy about the x axis, radians, at t |
/// | 20604 | curve | 1 | uniform scale of a copy, at u |
///
/// Copy i of N stands at t = i / N around the turn (the last never meets the first) and at
/// u = i / (N - 1) in the row from the first copy to the last (0 for a single copy). The copies
/// hand on the hydra's state values 6003, 6000 and 6004 with their own index and count.

#include <string>
#include <vector>

#include "ClassicSimple.h"
#include "vd/Link.h"

namespace vd {

class CurveParam;

/// Everything one hydra needs, as read from the parameters. The curves are not owned and must be
/// present.
struct ClassicHydraSettings {
    double number = 8.0;
    CurveParam const* spin = nullptr;
    CurveParam const* twist = nullptr;
    CurveParam const* fan = nullptr;
    CurveParam const* scale = nullptr;
    double state6003 = 1.0;
    double state6000 = 1.0;
    double state6004 = 1.0;
};

/// Appends one link per copy, each carrying v = i / n with the unrounded n, and returns true;
/// false, appending nothing, when n is not above 1e-8 or not finite. An n beyond `countLimit`
/// (vd/Count.h) is taken as that limit.
bool classicHydraLinks(ClassicHydraSettings const& s, std::vector<Link>& links);

class ClassicHydra : public ClassicSimple {
public:
    /// Runs `ClassicSimple::init`, then writes the defaults above.
    bool init(ParameterSet& params, double size) override;
    /// "ClassicHydra".
    std::string type() const override;
    /// Child 0 gets type 4, the rest type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// When `mask` holds 4 and n is above 1e-8, appends the copies' segment (type 4, open); when
    /// it holds 16, a segment of type 16 with one identity link. Answers the types appended. A missing curve appends nothing and answers 0, without a message.
    /// Writes nothing to `out`; `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

} // namespace vd
