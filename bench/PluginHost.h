#pragma once
// The stand-in host with the plug-in started, its scene loader, and a scratch folder of this
// process for generated plant files (removed with the host).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Main.h"
#include "PluginIds.h"
#include "Session.h"
#include "VdrLoader.h"

namespace benchsupport {

struct PluginHost {
    host::Session session;
    BaseSceneLoader* loader = nullptr;
    std::filesystem::path folder;

    /// `prefix` names the scratch folder; a host without the plug-in's loader stops the program.
    explicit PluginHost(std::string const& prefix) {
        session.setPluginFolder(Filename(VERDO_SOURCE_DIR));
        if (!session.load(c4d_main) || !(loader = session.sceneLoader(PluginId::SceneLoader)))
            std::abort();
        folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    ~PluginHost() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PluginHost(PluginHost const&) = delete;
    PluginHost& operator=(PluginHost const&) = delete;

    /// Imports the file in the mode into a fresh active document, hands that document to `use`
    /// when the import succeeds, then frees it and the console; the import's answer.
    template <class Use>
    Int32 import(std::string const& path, VdrImportMode mode, Int32 filter, Use&& use) {
        loader->GetDataInstance()->SetInt32(VdrImportSetting::Mode, static_cast<Int32>(mode));
        BaseDocument* doc = BaseDocument::Alloc();
        session.setActiveDocument(doc);
        Int32 const error = session.importFile(doc, Filename(path.c_str()), filter).error;
        if (error == FILEERROR_NONE)
            use(doc);
        session.setActiveDocument(nullptr);
        BaseDocument::Free(doc);
        session.clearOutput();
        return error;
    }
};

} // namespace benchsupport
