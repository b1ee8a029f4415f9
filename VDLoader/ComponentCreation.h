#pragma once
/// The creation of a struct's classic component: the one place where the component keywords of a
/// plant file become the arguments of a loader's classic create operations. Every value is
/// converted here, once, so that every loader receives the same curves, splines and numbers.

#include <string>
#include <vector>

#include "Records.h"
#include "vd/Link.h"
#include "vd/ParameterSet.h"
#include "vd/VdrLoader.h"

namespace vd {

/// Creates the component of `data` (and, before it, its primitive) through `loader`, with the
/// unit scale of `settings`. Answers the loader's name for the component, the name already
/// registered for this struct when it was created before (nothing is made then), or the empty
/// string when the loader made nothing; a made component is registered for the struct.
///
/// `special` receives the primitive's name for the components that leave their primitive to the
/// caller to hang under them first (prune, phi-ball, plain components and flat leaves); it is
/// left unchanged otherwise. A camera appends its one link segment to `links`. Every object made
/// is noted in the loader's walk record, and a primitive given to a create operation as its
/// argument is noted as handed on.
std::string createComponent(ParameterSet const& settings, VdrLoader& loader, StructData const& data,
                            HierarchyHelp& help, std::string& special, std::vector<LinkSegment>& links);

/// The phi-ball's angle for one value of its Angle range: a full turn divided by the value (by
/// the value times the golden ratio for a range whose formula names "phi"). A value of 0, or one
/// so small that the angle has no finite value, gives 0, which turns a copy as far as a full turn
/// does.
double phiballAngle(double value, bool golden);

} // namespace vd
