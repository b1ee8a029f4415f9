#pragma once
/// The hydra: a generator that puts copies of its first child on a ring. Each copy is moved out
/// from the centre by a radius and turned about the x axis by an angle that runs along the ring;
/// further curves bend, spin and scale the copies from the first to the last. Child 0 is the
/// copied object (link type 4); further children get type 16 and are not placed. It emits no
/// geometry.
///
/// It keeps no data: every call reads its parameters from the parameter set.
///
/// | id | name | kind | default |
/// |---|---|---|---|
/// | 1105 | fractionalCount | bool | true: count = ceil(number), the last copy scaled by the rest |
/// | 1303 | nodeGrowth | curve | 1; handed to the copies as 6000 when 1323 is set |
/// | 1323 | useNodeGrowth | bool | false: the inherited 6000 is passed through |
/// | 1500 | number | float | 8.0 copies |
/// | 1501 | radius | float | half the size given to `init` |
/// | 1503 | elementScale | curve | 1; uniform scale from the first copy to the last |
/// | 1601 | bendAngle | curve | 0; mode 0: each copy about y; mode 1: the whole ring about z |
/// | 1602 | spinAngle | curve | 0; each copy about its own z axis |
/// | 1603 | ringAngle | curve | -pi to pi; where a copy stands on the ring, about x |
/// | 1605 | hydraMode | int | 0; 0 or 1 order the turns, other values only spin and scale |
/// | 6000 | | float | inherited growth |

#include <string>
#include <vector>

#include "vd/Simple.h"

namespace vd {

class CurveParam;

/// Everything one ring needs, as read from the parameters. The curves are not owned and must be
/// present.
struct HydraSettings {
    double number = 8.0;         ///< copies
    double radius = 50.0;        ///< distance of the copies from the ring's axis
    bool fractionalCount = true; ///< count = ceil(number) and the last copy scaled by the rest
    bool useNodeGrowth = false;  ///< 6000 = nodeGrowth times the inherited growth
    int mode = 0;                ///< order of the turns: 0 or 1; others only spin and scale
    double growth = 1.0;         ///< inherited 6000
    double thickness = 1.0;      ///< inherited 6003, handed to every copy
    double density = 1.0;        ///< inherited 6004, handed to every copy
    CurveParam const* ringAngle = nullptr;
    CurveParam const* bendAngle = nullptr;
    CurveParam const* elementScale = nullptr;
    CurveParam const* nodeGrowth = nullptr;
    CurveParam const* spinAngle = nullptr;
};

/// Appends one link per copy and returns true; false, appending nothing, when the number is not
/// positive or not finite. A number beyond `countLimit` (vd/Count.h) is taken as that limit, N
/// below included. Copy i stands at t = min(i, N) / N on the ring when
/// the count is fractional, else at i / count, so the last copy never meets the first; it is at
/// u = i / (count - 1) in the row from the first copy to the last (0 for a single copy).
bool hydraLinks(HydraSettings const& s, std::vector<Link>& links);

class Hydra : public virtual Simple {
public:
    Hydra() = default;
    ~Hydra() override = default;

    /// Runs `Simple::init`, then writes the defaults above.
    bool init(ParameterSet& params, double size) override;
    /// "Hydra".
    std::string type() const override;
    /// Child 0 gets type 4, the rest type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// A missing curve is reported on the error channel and gives 0, whatever the mask. Otherwise,
    /// when `mask` has bit 4 and the number is positive, appends the copies' segment (type 4,
    /// open) and returns 4. Writes nothing to `out`; `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& links,
                 double lod) override;
};

} // namespace vd
