#pragma once
/// The classic leaf: a blade whose spine is grown over unit length from the horn's turning and
/// moving curves, bent along its length by a photo- and a gravitropism, turned as a whole by the
/// photo tropism of its frame, scaled by the size and swept with the cross-section (usually the
/// leaf outline) of its primitive child. Its tip is always closed. Children hang at the tip (type 8)
/// and on the plain frame (type 16); it has no ribs and no shape spline.
///
/// Parameters: the horn's 20400 (steps), 20402 (factor on the z moves), 20405 (width along the
/// blade), 20406 to 20411 (turns and moves per unit length), 20412 to 20414 (must be present), and
/// its own two curves, both 0 by default:
///
/// | id | kind | meaning |
/// |---|---|---|
/// | 20510 | curve | phototropism along the blade, clamped to [0, 1], 5 per unit step length |
/// | 20511 | curve | gravitropism along the blade, clamped to [0, 1], 5 per unit step length |

#include <string>
#include <vector>

#include "ClassicHorn.h"

namespace vd {

namespace ClassicLeafId {
constexpr long Phototropism = 20510;
constexpr long Gravitropism = 20511;
} // namespace ClassicLeafId

class ClassicLeaf : public ClassicHorn {
public:
    ClassicLeaf() = default;
    ~ClassicLeaf() override = default;

    /// `ClassicHorn::init`, then the curves 20510 and 20511, both 0 on [0, 1].
    bool init(ParameterSet& params, double size) override;
    /// "ClassicLeaf".
    std::string type() const override;
    /// True.
    bool makesMesh(ParameterSet const& params) const override;
    /// Child 0 type 1 (the outline), child 1 type 8 (tip), others 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// Writes the blade and answers the served types of `mask` (8, 16); 0, with nothing written,
    /// when a curve is missing. The tip hands on the state values 6000, 6003 and 6004 unchanged.
    /// `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

} // namespace vd
