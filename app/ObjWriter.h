#pragma once
/// Writes evaluated geometry as a Wavefront OBJ with its MTL file beside it (same name, suffix
/// "mtl"): one group per polygon object, texture coordinates from the UVW tags, and one MTL
/// material per host material with its colours and texture file names. The host's left-handed
/// axes become the OBJ's right-handed ones by mirroring z (and turning each face around so that
/// it still faces out).

#include <string>

#include "Geometry.h"

namespace cli {

/// The MTL file that goes with an OBJ path.
std::string mtlPathFor(std::string const& objPath);

/// Writes both files, or neither: false with a message when one cannot be written.
bool writeObj(Geometry const& geometry, BaseDocument* doc, std::string const& objPath, std::string& error);

} // namespace cli
