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
#include "PointObject.h"
#include "Session.h"
#include "VdrLoader.h"

namespace benchsupport {

/// The polygons and points a document shows; polygons -1 when it was not made whole.
struct Shown {
    long long polygons = -1;
    long long points = 0;
};

/// Adds what an object list shows to `shown`: a generator's by its cache (the children it takes
/// in are its input), any other object's by its own polygons and its children's.
inline void addShown(BaseObject const* op, Shown& shown) {
    for (; op; op = op->GetNext()) {
        if (BaseObject const* cache = op->GetCache()) {
            addShown(cache, shown);
        } else if (op->GetType() == Opolygon) {
            auto const* poly = static_cast<PolygonObject const*>(op);
            shown.polygons += poly->GetPolygonCount();
            shown.points += poly->GetPointCount();
        }
        if (!(op->GetInfo() & OBJECT_INPUT))
            addShown(op->GetDown(), shown);
    }
}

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

    /// Imports the file in the mode within the current budget and evaluates the document, as a
    /// user imports it; what it shows, polygons -1 when the import failed or the budget refused
    /// any of it.
    Shown importShown(std::string const& path, VdrImportMode mode) {
        Shown shown;
        import(path, mode, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, [&](BaseDocument* doc) {
            session.evaluate(doc);
            for (std::string const& line : session.console())
                if (line.find("geometry budget") != std::string::npos)
                    return;
            shown.polygons = 0;
            addShown(doc->GetFirstObject(), shown);
        });
        return shown;
    }
};

} // namespace benchsupport
