/*
 * Reads the command line into `Options`. The first word picks help, import or create. Options and
 * at most one name then follow in any order, and "--" ends the options. Numeric values are checked
 * by the local parsers and the OBJ path against its MTL name. Any failure stops at the first bad
 * word, with a message in `error`.
 */
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ObjWriter.h"
#include "VdrLoader.h"

namespace cli {

namespace {

bool parseUnit(std::string const& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // `strtod` sets `errno` only on a range error and never clears it, so it is reset here. That
    // way a stale value cannot refuse a good unit.
    errno = 0;
    double const v = std::strtod(text.c_str(), &end);
    // The whole text must be read, so "2.5x" is refused. An out-of-range text such as "1e400" sets
    // `errno` and is refused too, as are zero, negatives and anything above `MaxUnitScale`.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v <= 0.0 || v > VdrImportSetting::MaxUnitScale)
        return false;
    out = v;
    return true;
}

/// A whole number from 1 to 10^12, digits only.
bool parseCount(std::string const& text, long long& out) {
    // With at most 13 digits the value stays far below the `long long` limit, so `stoll` cannot
    // throw. 10^12 itself has 13 digits, and a digits-only text has no sign or spaces.
    if (text.empty() || text.size() > 13 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    long long const v = std::stoll(text);
    // This check refuses zero (including "000") and anything above 10^12.
    if (v < 1 || v > 1000000000000LL)
        return false;
    out = v;
    return true;
}

} // namespace

std::vector<std::string> const& creatableObjects() {
    // The parser checks create's object name against this list.
    static std::vector<std::string> const names = {"branch",  "phyllotaxis", "hydra",    "variation",
                                                   "tropism", "deviation",   "curvature"};
    return names;
}

std::string usage() {
    return "usage: verdo-host import [--mode mesh|objects] [--unit U] [--max-polygons N] [--obj OUT.obj] [--verbose]\n"
           "                        [--] [FILE.vdr]\n"
           "       verdo-host create [--max-polygons N] [--obj OUT.obj] [--verbose] "
           "branch|phyllotaxis|hydra|variation|tropism|deviation|curvature\n"
           "       verdo-host help | --help\n"
           "Starts the host stand-in with the Verdo plug-in, imports a plant file (the shipped sample\n"
           "when FILE is left out) or creates an object from the plug-in menu, prints the document\n"
           "and, with --obj, writes its evaluated geometry as a Wavefront OBJ with its MTL beside it.\n"
           "The console shows the plug-in's messages as they come; its debug lines only with --verbose.\n"
           "--max-polygons sets the geometry budget of the import and of every object's rebuild (5000000\n"
           "polygons by default, with work of twice as many steps: copies placed, stations computed): a\n"
           "plant that would make or do more is refused with an error.\n"
           "Options and names may come in any order; after -- every word is a name.\n";
}

bool parseOptions(std::vector<std::string> const& args, Options& out, std::string& error) {
    // The result is reset so that nothing from an earlier call survives a partial parse.
    out = Options();
    auto const isHelp = [](std::string const& a) { return a == "--help" || a == "-h"; };
    // A bare call with no words at all asks for help.
    if (args.empty() || args[0] == "help" || isHelp(args[0])) {
        out.command = Options::Command::Help;
        return true;
    }
    std::string const& command = args[0];
    if (command == "import") {
        out.command = Options::Command::Import;
    } else if (command == "create") {
        out.command = Options::Command::Create;
    } else {
        error = "unknown command '" + command + "'";
        return false;
    }
    bool const importing = out.command == Options::Command::Import;
    bool positional = false;
    // After "--" every word is a file or object name, even one that begins with "-".
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string const& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a name rather than an option.
        bool const option = !optionsEnded && a.size() > 1 && a[0] == '-';
        if (!option) {
            // Only one file or object name is taken, so a second one is an error.
            if (positional) {
                error = "unexpected argument '" + a + "'";
                return false;
            }
            positional = true;
            if (importing) {
                out.file = a;
            } else {
                auto const& names = creatableObjects();
                if (std::find(names.begin(), names.end(), a) == names.end()) {
                    error = "unknown object '" + a + "'";
                    return false;
                }
                out.object = a;
            }
            continue;
        }
        // Help anywhere before "--" wins over what was parsed so far, and over any bad words after
        // it.
        if (isHelp(a)) {
            out = Options();
            out.command = Options::Command::Help;
            return true;
        }
        if (a == "--verbose") {
            out.verbose = true;
            continue;
        }
        // `--mode` and `--unit` exist only for import; under create they are reported as unknown.
        bool const known =
            a == "--obj" || a == "--max-polygons" || (importing && (a == "--mode" || a == "--unit"));
        if (!known) {
            error = "unknown option '" + a + "'";
            return false;
        }
        // An option word where the value should stand means the value was left out.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = "option '" + a + "' needs a value";
            return false;
        }
        std::string const& value = args[++i];
        if (a == "--obj") {
            // A path with no file name, such as "out/", ".", or "..", cannot be the OBJ.
            std::filesystem::path const name = std::filesystem::path(value).filename();
            if (name.empty() || name == "." || name == "..") {
                error = "option '--obj' needs a file name, not '" + value + "'";
                return false;
            }
            // The MTL goes beside the OBJ under the OBJ's name with the suffix "mtl".
            if (mtlPathFor(value) == value) {
                error = "the OBJ file needs a name that does not end in .mtl, not '" + value + "'";
                return false;
            }
            out.obj = value;
        } else if (a == "--mode") {
            if (value == "mesh") {
                out.mode = ImportMode::Mesh;
            } else if (value == "objects") {
                out.mode = ImportMode::Objects;
            } else {
                error = "unknown mode '" + value + "' (mesh or objects)";
                return false;
            }
        } else if (a == "--max-polygons") {
            long long n = 0;
            if (!parseCount(value, n)) {
                error = "the polygon budget must be a whole number from 1 to 1000000000000, not '" + value + "'";
                return false;
            }
            out.maxPolygons = n;
        } else {
            double u = 0.0;
            if (!parseUnit(value, u)) {
                error = "the unit must be a number above 0 and at most 10000, not '" + value + "'";
                return false;
            }
            out.unit = u;
        }
    }
    // Import may leave its file out, but create cannot run without an object.
    if (!importing && out.object.empty()) {
        error = "create needs an object";
        return false;
    }
    return true;
}

} // namespace cli
