#pragma once
/// The creation of a struct's primitive: the cross-section, outline, leaf blade, solid or
/// attractor that a classic component carries, made through one create operation of a loader.

#include <string>

#include "Records.h"
#include "vd/ParameterSet.h"
#include "vd/VdrLoader.h"

namespace vd {

/// Creates the primitive of `data` through `loader`, named after the struct and the primitive
/// type ("Stem_Tube"), placed by the primitive's own Transform block and sized by the unit scale
/// of `settings`. Answers the loader's name for it, or the empty string for the type "Undefined",
/// an unknown type, or a refused creation. Writes one debug line naming the component and the
/// primitive type.
std::string createPrimitive(ParameterSet const& settings, VdrLoader& loader, StructData const& data);

} // namespace vd
