// verdo-host: the host application in a terminal. It starts our host stand-in with the Verdo
// plug-in linked in, exactly as the host loads it (plug-in messages, start, the banner on the
// console), then opens a plant file through the registered importer or creates an object from
// the plug-in menu, evaluates the document, prints it and writes its geometry as OBJ + MTL.
// There is no viewport and no renderer: the OBJ is the picture.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentTree.h"
#include "Names.h"
#include "GeometryBudget.h"
#include "Geometry.h"
#include "Main.h"
#include "MemoryPolicy.h"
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

int fail(cli::Terminal& terminal, std::string_view message) {
    terminal.message("verdo-host: ", message);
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
        cli::writeLine(stderr, "verdo-host: warning: standard output could not be written in full");
}

/// How the plug-in begins the console lines of its errors.
constexpr std::string_view kErrorPrefix = "Verdo Error: ";

/// The first error the plug-in printed in a call the host made on an object (a rebuild, a
/// deformation, a spline's contour) since the output was last cleared, naming the object; empty
/// when there was none. Such a call answers nothing or less than the object stands for, so the
/// document no longer shows the plant.
std::string failedCall(host::Session const& session) {
    for (host::ObjectLine const& l : session.objectLines())
        if (l.line.starts_with(kErrorPrefix))
            return "the rebuild of the " + cli::objectTypeName(session, l.type) + " object \"" + l.object +
                   "\" failed: " + l.line.substr(kErrorPrefix.size());
    return {};
}

/// The first error the plug-in printed on the console since the output was last cleared, without
/// its prefix; empty when there was none.
std::string firstError(host::Session const& session) {
    for (std::string const& line : session.console())
        if (line.starts_with(kErrorPrefix))
            return line.substr(kErrorPrefix.size());
    return {};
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
    session.clearOutput();
    host::Session::Import const r =
        session.importFile(doc, Filename(file.string().c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS);
    if (r.loader == 0)
        return file.string() + " is not a plant file (it does not begin with \"Version 0.93\" or is not named .vdr)";
    if (r.error != FILEERROR_NONE) {
        // The importer's error text, or else what it said on the console (memory that ran out).
        std::string const why = r.message.empty() ? firstError(session) : r.message;
        return "the import of " + file.string() + " failed" + (why.empty() ? "" : ": " + why);
    }
    return {};
}

/// Grows the stack by half a megabyte before the job starts. A stack that has to grow once the
/// heap has taken the address space left under a limit (`ulimit -v`) would end the program by a
/// signal; grown first, its room is kept, and running out stays the heap's failure, which the job
/// reports.
[[gnu::noinline]] void growStack() {
    volatile char room[512 * 1024];
    room[0] = 0;
    room[sizeof room - 1] = 0;
}

/// The job the command line asks for, with the terminal it prints through; the exit status.
int runJob(cli::Options const& options, cli::Terminal& terminal) {
    std::string error;
    fs::path file;
    if (options.command == cli::Options::Command::Import) {
        // An empty name is a name given (an unset variable, say), which names no file: it must not
        // quietly become the sample.
        if (options.file && options.file->empty())
            return fail(terminal, "cannot read \"\": an empty name names no plant file (leave FILE out for the sample)");
        file = options.file ? fs::path(*options.file) : fs::path(VERDO_SAMPLE_FILE);
        std::error_code ec;
        file = fs::absolute(file, ec);
        // With the system's reason where it gives one (no such file, permission denied, too many
        // open files). Only a regular file is opened: opening a fifo would wait for a writer.
        fs::file_status const status = fs::status(file, ec);
        if (ec)
            return fail(terminal, "cannot read " + file.string() + ": " + ec.message());
        if (!fs::is_regular_file(status))
            return fail(terminal, "cannot read " + file.string() + ": it is not a file");
        int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(terminal, "cannot read " + file.string() + ": " + std::strerror(errno));
        ::close(fd);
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
    if (options.verbose) {
        terminal.message("verdo-host: memory: ", host::memoryPolicy());
        for (std::string const& line : session.debugOutput())
            terminal.message("host debug: ", line);
    }
    if (!started) {
        // The host's debug output tells why, with the system's reason where there is one.
        std::string why;
        for (std::string const& line : session.debugOutput())
            why += (why.empty() ? ": " : "; ") + line;
        return fail(terminal, "the Verdo plug-in did not start" + why + " (its resources are looked for in " +
                                  VERDO_PLUGIN_FOLDER + "/res)");
    }

    if (options.maxPolygons)
        setMaxPolygons(*options.maxPolygons);
    BaseDocument* doc = session.newDocument();
    if (options.command == cli::Options::Command::Import) {
        if (std::string const problem = importPlant(session, doc, options, file); !problem.empty())
            return fail(terminal, problem);
    } else if (!session.createFromMenu(menuId(options.object))) {
        return fail(terminal, "the " + options.object + " object could not be created");
    }

    // What the evaluation and the drawing ask of the plug-in is all that counts from here on.
    session.clearOutput();
    session.evaluate(doc);
    cli::Geometry const geometry = cli::collectGeometry(doc);
    // A rebuild that failed fails the job as a failed import does: a document that lacks what the
    // plug-in could not make is not the plant.
    if (std::string const failed = failedCall(session); !failed.empty())
        return fail(terminal, failed);
    terminal.finish();
    std::cout << std::flush;
    cli::printDocument(session, doc, geometry, std::cout);
    std::cout << std::flush;
    if (!doc->GetFirstObject())
        terminal.message("verdo-host: warning: ", "the document is empty");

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
            terminal.message("verdo-host: warning: ", w);
        if (!written)
            return fail(terminal, error);
        cli::writeLine(stdout, "Wrote " + out.obj + " and " + out.mtl);
    }
    checkPrinted();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything large is allocated: the system allocator's thresholds are set at run time.
    host::applyMemoryPolicy();
    // A reader that closes the pipe early (`| head`) ends the printing, not the job: writes to
    // standard output then fail instead of ending the program, and the files are still written.
    std::signal(SIGPIPE, SIG_IGN);
    cli::cleanUpOnSignals();
    growStack();
    // Memory that runs out in the program's own work (gathering, printing or writing the
    // geometry) fails the job as any failure does, never ending the program mid-way: by the time
    // the failure is caught, what the job held is freed, and the files it was writing are gone.
    try {
        std::vector<std::string> const args(argv + 1, argv + argc);
        cli::Options options;
        std::string error;
        if (!cli::parseOptions(args, options, error)) {
            cli::writeLine(stderr, "verdo-host: " + error);
            std::fputs(cli::usage().c_str(), stderr);
            return kUsage;
        }
        if (options.command == cli::Options::Command::Help) {
            std::cout << cli::usage();
            return 0;
        }
        // Declared before the session: the session's end still prints through it.
        cli::Terminal terminal(stdout, stderr, isatty(STDERR_FILENO) != 0, options.verbose);
        try {
            return runJob(options, terminal);
        } catch (std::bad_alloc const&) {
            return fail(terminal, "out of memory");
        } catch (std::length_error const&) {
            return fail(terminal, "out of memory");
        } catch (std::exception const& e) {
            return fail(terminal, e.what());
        }
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
    }
    std::fputs("verdo-host: out of memory\n", stderr);
    return kFailed;
}
