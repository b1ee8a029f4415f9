#pragma once
/// Where the texture files of an imported plant's materials are, for an MTL file to name them.
/// The host's material keeps only a texture's bare file name (the host looks for it itself); an
/// MTL file is read by viewers that look only where it points, so verdo-host names each texture
/// by the path the importer resolved, with its bytes as the plant file holds them.

#include <filesystem>
#include <map>
#include <string>

namespace cli {

class TextureFiles {
public:
    /// No plant file: textures are named as the host's materials name them.
    TextureFiles() = default;
    /// The textures of the plant file's materials, read through the engine's loader with its
    /// messages and progress kept off the console: a name with a folder of its own ("/...")
    /// stays, any other is joined to the plant file's folder.
    explicit TextureFiles(std::filesystem::path const& plantFile);

    /// The file of the texture that the material of that name (as the host names it) carries, or
    /// the host's bare `texture` name resolved the same way when the plant file does not name it.
    std::filesystem::path find(std::string const& material, std::string const& texture) const;

private:
    std::filesystem::path folder_;
    std::map<std::string, std::filesystem::path> files_;
};

/// How an MTL file in `mtlFolder` names `texture`: relative to that folder when it can be (both
/// taken with their links resolved), else the absolute path.
std::string mtlReference(std::filesystem::path const& texture, std::filesystem::path const& mtlFolder);

/// Whether a name holds a character that would end or break an MTL line (the control characters,
/// carriage return and line feed among them).
bool breaksMtlLine(std::string const& name);

} // namespace cli
