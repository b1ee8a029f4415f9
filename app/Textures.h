#pragma once
/// Where the texture files of an imported plant's materials are, for an MTL file to name them.
/// The host's material keeps only a texture's bare file name (the host looks for it itself); an
/// MTL file is read by viewers that look only where it points, so verdo-host names each texture
/// by the path the importer resolved, with its bytes as the plant file holds them.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cli {

class TextureFiles {
public:
    /// No plant file: textures are named as the host's materials name them.
    TextureFiles() = default;
    /// The textures of the plant file's materials, read through the engine's loader with its
    /// messages and progress kept off the console: a name with a folder of its own ("/...")
    /// stays, any other is joined to the plant file's folder.
    explicit TextureFiles(std::filesystem::path const& plantFile);

    /// The file of the texture that a host material holds: the one of the plant file's materials
    /// that has the material's name (as the host names it) and a texture the host names `texture`
    /// (the file name alone, as the importer hands it to the host). Several such materials of the
    /// file, told apart only by their textures' folders, are taken in the order the walk made
    /// them: `made` counts the host's materials of that name and texture made before this one.
    /// Without such a material, the host's bare `texture` name is resolved as above.
    std::filesystem::path find(std::string const& material, std::string const& texture, std::size_t made) const;

private:
    std::filesystem::path folder_;
    /// The texture files of the file's materials by (name, texture's file name), in walk order.
    std::map<std::pair<std::string, std::string>, std::vector<std::filesystem::path>> files_;
};

/// How an MTL file in `mtlFolder` names `texture`: relative to that folder when it can be (both
/// taken with their links resolved), else the absolute path.
std::string mtlReference(std::filesystem::path const& texture, std::filesystem::path const& mtlFolder);

/// Whether a name holds a character that would end or break an MTL line (the control characters,
/// carriage return and line feed among them).
bool breaksMtlLine(std::string const& name);

} // namespace cli
