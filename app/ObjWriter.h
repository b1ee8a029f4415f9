#pragma once
/// Writes evaluated geometry as a Wavefront OBJ with its MTL file beside it (same name, suffix
/// "mtl"): one group per polygon object, its faces one material after another (one usemtl per
/// material, each material's faces in their order), texture coordinates from the UVW tags, and one
/// MTL material per host material with its colours and texture files. The host's left-handed axes
/// become the OBJ's right-handed ones by mirroring z (and turning each face around so that it
/// still faces out).

#include <string>
#include <vector>

#include "Geometry.h"
#include "Textures.h"

namespace cli {

/// The MTL file that goes with an OBJ path.
std::string mtlPathFor(std::string const& objPath);

/// Where the files of an OBJ path go. The OBJ is written at `obj`: the path itself, or the file a
/// symbolic link there leads to. The MTL goes beside that file under its name with the suffix
/// "mtl" (`mtlName`, the name the OBJ's mtllib line gives it) and is written at `mtl`: that name,
/// or where a link standing there leads.
struct ObjFiles {
    std::string obj;
    std::string mtl;
    std::string mtlName;
};

/// The files of `objPath`; false with a message when they cannot be written there (see
/// `writeTarget`), when both would be one file, or when the OBJ's own name holds a control
/// character, which would break the mtllib line (a space is fine).
bool objFiles(std::string const& objPath, ObjFiles& files, std::string& error);

/// Whether the material names a texture file on a channel the MTL writes.
bool hasTexture(BaseMaterial* material);

/// Writes both files (see `objFiles`), or neither, leaving the files there were as they were (see
/// `replaceFiles`): each is made as it is written, every number in the shortest form that reads
/// back as the value held. False with a message when one cannot be written, or when a coordinate
/// is no finite number (the message names the object), since viewers cannot read such a file.
/// `materials` are the document's, in its order; a material's texture that the MTL cannot name (a
/// control character in its name) is left out with a line in `warnings`.
bool writeObj(Geometry const& geometry, std::vector<BaseMaterial*> const& materials, TextureFiles const& textures,
              std::string const& objPath, std::string& error, std::vector<std::string>& warnings);

} // namespace cli
