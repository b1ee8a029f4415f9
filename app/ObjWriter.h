#pragma once
/// Writes evaluated geometry as a Wavefront OBJ with its MTL file beside it (same name, suffix
/// "mtl"): one group per polygon object, texture coordinates from the UVW tags, and one MTL
/// material per host material with its colours and texture files. The host's left-handed axes
/// become the OBJ's right-handed ones by mirroring z (and turning each face around so that it
/// still faces out).

#include <string>
#include <vector>

#include "Geometry.h"
#include "Textures.h"

namespace cli {

/// The MTL file that goes with an OBJ path.
std::string mtlPathFor(std::string const& objPath);

/// Whether the material names a texture file on a channel the MTL writes.
bool hasTexture(BaseMaterial* material);

/// Writes both files, or neither, leaving the files there were as they were (see
/// `replaceFiles`): each is made as it is written, every number in the shortest form that reads
/// back as the value held. False with a message when one cannot be written, or when a coordinate
/// is no finite number (the message names the object), since viewers cannot read such a file.
/// `materials` are the document's, in its order; a material's texture that the MTL cannot name (a
/// control character in its name) is left out with a line in `warnings`.
bool writeObj(Geometry const& geometry, std::vector<BaseMaterial*> const& materials, TextureFiles const& textures,
              std::string const& objPath, std::string& error, std::vector<std::string>& warnings);

} // namespace cli
