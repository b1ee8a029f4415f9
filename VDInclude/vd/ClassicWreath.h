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

#include <vector>

#include "vd/Link.h"

namespace vd {

/// Appends one link per copy, each carrying v = i / n, and returns true; false, appending
/// nothing, when n is not above 1e-8 or its count does not fit an int.
bool classicWreathLinks(double number, double radius, double state6003, double state6000, double state6004,
                        std::vector<Link>& links);

} // namespace vd
