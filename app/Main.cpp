// verdo-host: the host application in a terminal. It starts our host stand-in with the Verdo
// plug-in linked in, exactly as the host loads it (plug-in messages, start, the banner on the
// console), then opens a plant file through the registered importer or creates an object from
// the plug-in menu, evaluates the document, prints it and writes its geometry as OBJ + MTL.
// There is no viewport and no renderer: the OBJ is the picture.

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "DocumentTree.h"
#include "GeometryBudget.h"
#include "Geometry.h"
#include "Main.h"
#include "ObjWriter.h"
#include "Options.h"
#include "PluginIds.h"
#include "ReplaceFiles.h"
#include "Session.h"
#include "Terminal.h"
#include "VdrLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int fail(cli::Terminal& terminal, std::string const& message) {
    terminal.finish();
    std::cerr << "verdo-host: " << message << "\n";
    return kFailed;
}

/// Whether standard output is a pipe whose reader has gone (`| head` has read its lines).
bool readerGone() {
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

/// After the last line: a closed pipe only ended the printing early, which the reader chose;
/// any other failure of standard output is told, though the job's files stand.
void checkPrinted() {
    std::cout << std::flush;
    std::fflush(stdout);
    if ((std::cout.fail() || std::ferror(stdout)) && !readerGone())
        std::cerr << "verdo-host: warning: standard output could not be written in full\n";
}

Int32 menuId(std::string const& object) {
    static std::map<std::string, Int32> const ids = {
        {"branch", PluginId::BranchObject},     {"phyllotaxis", PluginId::PhyllotaxisObject},
        {"hydra", PluginId::HydraObject},       {"variation", PluginId::VariationObject},
        {"tropism", PluginId::TropismObject},   {"deviation", PluginId::DeviationObject},
        {"curvature", PluginId::CurvatureSpline},
    };
    return ids.at(object);
}

/// Opens the plant file into doc through the host's file import, with the importer's settings
/// set as the user would set them in its dialog. Empty on success, else what went wrong.
std::string importPlant(host::Session& session, BaseDocument* doc, cli::Options const& o, fs::path const& file) {
    BaseSceneLoader* loader = session.sceneLoader(PluginId::SceneLoader);
    if (!loader)
        return "the plant-file importer is not registered";
    BaseContainer* settings = loader->GetDataInstance();
    settings->SetInt32(VdrImportSetting::Mode, static_cast<Int32>(o.mode == cli::ImportMode::Objects
                                                                       ? VdrImportMode::Objects
                                                                       : VdrImportMode::Mesh));
    if (o.unit)
        settings->SetFloat(VdrImportSetting::UnitScale, *o.unit);
    host::Session::Import const r =
        session.importFile(doc, Filename(file.string().c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS);
    if (r.loader == 0)
        return file.string() + " is not a plant file (it does not begin with \"Version 0.93\" or is not named .vdr)";
    if (r.error != FILEERROR_NONE)
        return "the import of " + file.string() + " failed" + (r.message.empty() ? "" : ": " + r.message);
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // A reader that closes the pipe early (`| head`) ends the printing, not the job: writes to
    // standard output then fail instead of ending the program, and the files are still written.
    std::signal(SIGPIPE, SIG_IGN);
    cli::cleanUpOnSignals();
    std::vector<std::string> const args(argv + 1, argv + argc);
    cli::Options options;
    std::string error;
    if (!cli::parseOptions(args, options, error)) {
        std::cerr << "verdo-host: " << error << "\n" << cli::usage();
        return kUsage;
    }
    if (options.command == cli::Options::Command::Help) {
        std::cout << cli::usage();
        return 0;
    }

    // Declared before the session: the session's end still prints through it.
    cli::Terminal terminal(stdout, stderr, isatty(STDERR_FILENO) != 0, options.verbose);

    fs::path file;
    if (options.command == cli::Options::Command::Import) {
        file = options.file.empty() ? fs::path(VERDO_SAMPLE_FILE) : fs::path(options.file);
        std::error_code ec;
        file = fs::absolute(file, ec);
        if (!fs::is_regular_file(file, ec) || !std::ifstream(file, std::ios::binary))
            return fail(terminal, "cannot read " + file.string());
    }
    // Found before the import rather than after it.
    cli::ObjFiles out;
    if (!options.obj.empty()) {
        if (!cli::objFiles(options.obj, out, error))
            return fail(terminal, error);
        // Writing the picture over the plant it was made from would lose the plant.
        std::error_code ec;
        for (std::string const& path : {out.obj, out.mtl})
            if (!file.empty() && fs::equivalent(file, path, ec))
                return fail(terminal, "the OBJ would overwrite " + file.string());
    }

    host::Session session;
    session.setPluginFolder(Filename(VERDO_PLUGIN_FOLDER));
    session.watchConsole([&](std::string const& line) { terminal.consoleLine(line); });
    session.watchStatus([&](host::StatusEvent const& e) { terminal.statusEvent(e); });
    bool const started = session.load(c4d_main);
    // The host's debug output may tell why the plug-in did not start.
    if (options.verbose || !started)
        for (std::string const& line : session.debugOutput())
            std::cerr << "host debug: " << line << "\n";
    if (!started)
        return fail(terminal, std::string("the Verdo plug-in did not start (its resources are looked for in ") +
                                  VERDO_PLUGIN_FOLDER + "/res)");

    if (options.maxPolygons)
        setMaxPolygons(*options.maxPolygons);
    BaseDocument* doc = session.newDocument();
    if (options.command == cli::Options::Command::Import) {
        if (std::string const problem = importPlant(session, doc, options, file); !problem.empty())
            return fail(terminal, problem);
    } else if (!session.createFromMenu(menuId(options.object))) {
        return fail(terminal, "the " + options.object + " object could not be created");
    }

    session.evaluate(doc);
    cli::Geometry const geometry = cli::collectGeometry(doc);
    terminal.finish();
    std::cout << std::flush;
    cli::printDocument(session, doc, geometry, std::cout);
    if (!doc->GetFirstObject())
        std::cerr << "verdo-host: warning: the document is empty\n";

    if (!options.obj.empty()) {
        std::vector<BaseMaterial*> materials;
        bool textured = false;
        for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) {
            materials.push_back(m);
            textured = textured || cli::hasTexture(m);
        }
        // The host's materials know their textures by bare file names; the plant file knows
        // where they are.
        cli::TextureFiles const textures = textured && !file.empty() ? cli::TextureFiles(file) : cli::TextureFiles();
        std::vector<std::string> warnings;
        bool const written = cli::writeObj(geometry, materials, textures, options.obj, error, warnings);
        for (std::string const& w : warnings)
            std::cerr << "verdo-host: warning: " << w << "\n";
        if (!written)
            return fail(terminal, error);
        std::cout << "Wrote " << out.obj << " and " << out.mtl << "\n";
    }
    checkPrinted();
    return 0;
}
