#pragma once
/// The classic wreath: floor(n) copies of its first child on a circle about the z axis, moved out
/// along y by the radius and turned with their place, 2 pi / n apart (with the unrounded n, so a
/// fractional n leaves a gap after the last copy). It makes no mesh: its result is one list of
/// frames of type 4.
///
/// | id | kind | default | meaning |
/// |---|---|---|---|
/// | 20700 | float | 8.0 | count n; floor(n) copies |
/// | 20701 | float | half the size given to `init` | radius r of the circle |
///
/// The copies hand on the wreath's state values 6003, 6000 and 6004 with their own index and
/// count.

#include <string>
#include <vector>

#include "ClassicSimple.h"
#include "vd/Link.h"

namespace vd {

/// Appends one link per copy, each carrying v = i / n, and returns true; false, appending
/// nothing, when n is not above 1e-8 or not finite. An n beyond `countLimit` (vd/Count.h) is
/// taken as that limit.
bool classicWreathLinks(double number, double radius, double state6003, double state6000, double state6004,
                        std::vector<Link>& links);

class ClassicWreath : public ClassicSimple {
public:
    /// Runs `ClassicSimple::init`, then writes the defaults above.
    bool init(ParameterSet& params, double size) override;
    /// "ClassicWreath".
    std::string type() const override;
    /// Child 0 gets type 4, the rest type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// When `mask` holds 4 and n is above 1e-8, appends the copies' segment (type 4, open); when
    /// it holds 16, a segment of type 16 with one identity link. Answers the types appended.
    /// Writes nothing to `out`; `lod` plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

} // namespace vd
