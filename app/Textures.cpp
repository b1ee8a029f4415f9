#include "Textures.h"

#include "Console.h"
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

} // namespace

TextureFiles::TextureFiles(fs::path const& plantFile) : folder_(plantFile.parent_path()) {
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    vd::ParameterSetData settings;
    settings.setFloat(VdrImportSetting::UnitScale, 1.0);
    {
        Quiet const quiet;
        if (!loader.sceneLoad(settings, plantFile.string()))
            return;
    }
    for (auto const& [id, m] : loader.getMaterials())
        if (!m.textureFile.empty())
            files_.emplace(host::utf8(String(m.name.c_str())), resolve(folder_, fs::path(m.textureFile)));
}

fs::path TextureFiles::find(std::string const& material, std::string const& texture) const {
    auto const it = files_.find(material);
    return it != files_.end() ? it->second : resolve(folder_, fs::path(texture));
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
