#include "Textures.h"

#include <algorithm>

#include "Console.h"
#include "Material.h"
#include "Session.h"
#include "VdrLoader.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
#include "vd/SceneGraph.h"
#include "vd/VdrMaterial.h"
#include "vd/VdrSceneLoader.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

/// Keeps the engine's messages and progress off the console while it lives: the file was read
/// once already, and its lines were shown then.
class Quiet {
public:
    Quiet() {
        vd::msg.setHandler(nullptr);
        vd::progress.setHandler(nullptr);
    }
    ~Quiet() { InitMessages(); }
    Quiet(Quiet const&) = delete;
    Quiet& operator=(Quiet const&) = delete;
};

fs::path resolve(fs::path const& folder, fs::path const& name) {
    return name.is_absolute() || folder.empty() ? name : folder / name;
}

/// The scene loader, noting every material the walk gives an object: the host's object mode
/// makes a material of each, where the scene keeps only the first of each name.
class MaterialNotes : public vd::VdrSceneLoader {
public:
    using VdrSceneLoader::VdrSceneLoader;
    bool addMaterial(std::string const& object, vd::VdrMaterial const& material, mt::Vector const& textureScale,
                     mt::Vector const& textureOffset, int id) override {
        bool const given = VdrSceneLoader::addMaterial(object, material, textureScale, textureOffset, id);
        if (given)
            materials.push_back(material);
        return given;
    }
    std::vector<vd::VdrMaterial> materials;
};

} // namespace

TextureFiles::TextureFiles(fs::path const& plantFile) : folder_(plantFile.parent_path()) {
    vd::SceneGraph scene;
    MaterialNotes loader(scene);
    vd::ParameterSetData settings;
    settings.setFloat(VdrImportSetting::UnitScale, 1.0);
    {
        Quiet const quiet;
        if (!loader.sceneLoad(settings, plantFile.string()))
            return;
    }
    Filename const plant(plantFile.string().c_str());
    for (vd::VdrMaterial const& m : loader.materials) {
        if (m.textureFile.empty())
            continue;
        // The host's material holds the file name the importer's texture path ends in.
        Filename texture;
        GenerateTexturePath(plant, Filename(m.textureFile.c_str()), Filename(), &texture);
        files_[{host::utf8(String(m.name.c_str())), host::utf8(texture.GetFile().GetString())}].push_back(
            resolve(folder_, fs::path(m.textureFile)));
    }
}

fs::path TextureFiles::find(std::string const& material, std::string const& texture, std::size_t made) const {
    auto const it = files_.find({material, texture});
    if (it == files_.end())
        return resolve(folder_, fs::path(texture));
    return it->second[std::min(made, it->second.size() - 1)];
}

std::string mtlReference(fs::path const& texture, fs::path const& mtlFolder) {
    std::error_code ec;
    fs::path const file = fs::weakly_canonical(fs::absolute(texture, ec), ec);
    if (ec)
        return texture.string();
    fs::path const folder = fs::weakly_canonical(fs::absolute(mtlFolder.empty() ? fs::path(".") : mtlFolder, ec), ec);
    if (ec)
        return file.string();
    fs::path const relative = file.lexically_relative(folder);
    return relative.empty() ? file.string() : relative.string();
}

bool breaksMtlLine(std::string const& name) {
    for (char c : name) {
        auto const u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

} // namespace cli
