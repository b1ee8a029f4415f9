#pragma once
/// The command line of `verdo-host`: what the user asked for, or why the line does not parse.

#include <optional>
#include <string>
#include <vector>

namespace cli {

/// How a plant file comes into the document: one finished mesh, or editable component objects.
enum class ImportMode { Mesh, Objects };

struct Options {
    enum class Command { Import, Create, Help } command = Command::Help;
    /// import: the plant file as given; unset for the shipped sample (an empty name is a name given,
    /// which names no file).
    std::optional<std::string> file;
    ImportMode mode = ImportMode::Mesh;
    /// import: the unit scale of every position and length read from the file; unset keeps the
    /// importer's own default.
    std::optional<double> unit;
    /// The geometry budget of the import and of every rebuild, in polygons; unset keeps the
    /// plug-in's default.
    std::optional<long long> maxPolygons;
    /// create: the object's name on the command line ("branch", ...).
    std::string object;
    /// Where to write the OBJ (and beside it the MTL); empty writes nothing.
    std::string obj;
    /// Show the plug-in's debug lines and the host's debug output on the console too.
    bool verbose = false;
};

/// Parses the arguments after the program's name. Answers false with a message for an unknown
/// command, option, mode or object, a missing or malformed value, or a repeated file.
bool parseOptions(std::vector<std::string> const& args, Options& out, std::string& error);

/// The usage text.
std::string usage();

/// The objects `create` knows, in menu order.
std::vector<std::string> const& creatableObjects();

} // namespace cli
