#pragma once
// verdo-host run as a user runs it, shared by the command-line tests: a fresh working folder per
// test, the program started there with a command line, and what it writes read back as a viewer
// reads an OBJ.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace clitest {

namespace fs = std::filesystem;

inline std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    return text.str();
}

inline std::string quote(std::string const& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// What a viewer reads from an OBJ and its MTL.
struct ObjFile {
    std::vector<std::array<double, 3>> vertices;
    std::size_t texCoords = 0;
    /// The texture coordinates (u, v), in the order the OBJ lists them.
    std::vector<std::array<double, 2>> uvs;
    std::size_t faces = 0;
    /// Each face's corners, as indices into `vertices`, and the material it is drawn with.
    std::vector<std::vector<std::size_t>> corners;
    /// Each face's corners' texture coordinates, as indices into `uvs`; empty for a face without.
    std::vector<std::vector<std::size_t>> cornerUvs;
    std::vector<std::string> faceMaterials;
    std::size_t lines = 0;
    std::vector<std::string> groups;
    /// Faces by the material in use.
    std::map<std::string, std::size_t> facesByMaterial;
    std::string mtllib;
    /// MTL: each material's diffuse colour.
    std::map<std::string, std::array<double, 3>> diffuse;
    /// Every index that points at nothing, as "line: text".
    std::vector<std::string> badIndices;
};

inline ObjFile readObj(fs::path const& path) {
    ObjFile o;
    std::istringstream in(readFile(path));
    std::string line, material;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "v") {
            std::array<double, 3> v{};
            l >> v[0] >> v[1] >> v[2];
            o.vertices.push_back(v);
        } else if (key == "vt") {
            ++o.texCoords;
            std::array<double, 2> t{};
            l >> t[0] >> t[1];
            o.uvs.push_back(t);
        } else if (key == "g") {
            std::string name;
            l >> name;
            o.groups.push_back(name);
        } else if (key == "usemtl") {
            l >> material;
        } else if (key == "mtllib") {
            l >> o.mtllib;
        } else if (key == "f" || key == "l") {
            std::string corner;
            int corners = 0;
            std::vector<std::size_t> face;
            std::vector<std::size_t> faceUvs;
            while (l >> corner) {
                ++corners;
                std::size_t const slash = corner.find('/');
                long const v = std::stol(corner.substr(0, slash));
                face.push_back(static_cast<std::size_t>(v - 1));
                long const t = slash == std::string::npos ? 1 : std::stol(corner.substr(slash + 1));
                if (slash != std::string::npos)
                    faceUvs.push_back(static_cast<std::size_t>(t - 1));
                if (v < 1 || static_cast<std::size_t>(v) > o.vertices.size() || t < 1 ||
                    static_cast<std::size_t>(t) > std::max<std::size_t>(o.texCoords, 1))
                    o.badIndices.push_back(std::to_string(number) + ": " + line);
            }
            if (key == "f") {
                ++o.faces;
                o.corners.push_back(face);
                o.cornerUvs.push_back(faceUvs);
                o.faceMaterials.push_back(material);
                ++o.facesByMaterial[material];
                if (corners < 3 || corners > 4)
                    o.badIndices.push_back(std::to_string(number) + ": " + line);
            } else {
                ++o.lines;
            }
        }
    }
    std::istringstream mtl(readFile(path.parent_path() / o.mtllib));
    std::string current;
    while (std::getline(mtl, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "newmtl")
            l >> current;
        else if (key == "Kd")
            l >> o.diffuse[current][0] >> o.diffuse[current][1] >> o.diffuse[current][2];
    }
    return o;
}

/// The program's command line as `execv` takes it, the program's path first; the words live as
/// long as it does.
struct ProgramArgs {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit ProgramArgs(std::vector<std::string> const& args) : words{VERDO_HOST_PROGRAM} {
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
    }
    ProgramArgs(ProgramArgs const&) = delete;
    ProgramArgs& operator=(ProgramArgs const&) = delete;
};

struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

/// A fresh folder per test; the program runs with it as its working folder.
class VerdoHost : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a '/': one folder level per test all the same. The
        // suite and the process make it unique, so suites sharing a test's name, and runs of one
        // test from two build trees at once, never share a folder.
        ::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder = fs::temp_directory_path() / ("verdo_cli_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    Outcome run(std::vector<std::string> const& args) const {
        std::string cmd = "cd " + quote(folder.string()) + " && " + quote(VERDO_HOST_PROGRAM);
        for (std::string const& a : args)
            cmd += " " + quote(a);
        cmd += " >" + quote((folder / "stdout").string()) + " 2>" + quote((folder / "stderr").string());
        int const status = std::system(cmd.c_str());
        Outcome r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(folder / "stdout");
        r.err = readFile(folder / "stderr");
        return r;
    }
    /// What one import wrote: the run and, when it succeeded, its OBJ.
    struct Imported {
        Outcome run;
        ObjFile obj;
    };
    /// Imports `file` in `mode` into `<mode>.obj`, with any further options of the command line.
    Imported importInMode(std::string const& file, std::string const& mode,
                          std::vector<std::string> const& more = {}) const {
        std::vector<std::string> args = {"import", file, "--mode", mode, "--obj", mode + ".obj"};
        args.insert(args.end(), more.begin(), more.end());
        Imported r;
        r.run = run(args);
        if (r.run.exit == 0)
            r.obj = readObj(folder / (mode + ".obj"));
        return r;
    }
    std::string write(std::string const& name, std::string const& text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
    /// Runs the program with its standard output into a pipe whose reader reads `lines` lines and
    /// then closes it (0: closed before the program starts), as `| head -n` does. The exit
    /// status, or 128 + the signal that ended the program, as a shell tells it.
    int runIntoClosingPipe(std::vector<std::string> const& args, int lines) const {
        ProgramArgs command(args);
        std::string const err = (folder / "stderr").string();
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        if (lines == 0)
            ::close(fds[0]);
        pid_t const pid = ::fork();
        if (pid == 0) {
            // As a shell starts a program: SIGPIPE ends it unless it says otherwise.
            std::signal(SIGPIPE, SIG_DFL);
            int const errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(folder.c_str()) != 0 || errFd < 0 || ::dup2(fds[1], 1) < 0 || ::dup2(errFd, 2) < 0)
                ::_exit(126);
            if (lines > 0)
                ::close(fds[0]);
            ::close(fds[1]);
            ::execv(command.argv[0], command.argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (lines > 0) {
            char c = 0;
            for (int seen = 0; seen < lines && ::read(fds[0], &c, 1) == 1;)
                seen += c == '\n';
            ::close(fds[0]);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    /// Runs the program in the folder as `run` does, under a lowered limit of the system's
    /// (`setrlimit(resource, limit)`, set in the child before the program starts). The exit status,
    /// or 128 + the signal that ended the program. The child holds no files but its standard
    /// three, so a limit of open files counts from there.
    Outcome runLimited(std::vector<std::string> const& args, int resource, rlim_t limit) const {
        ProgramArgs command(args);
        std::string const out = (folder / "stdout").string();
        std::string const err = (folder / "stderr").string();
        pid_t const pid = ::fork();
        if (pid == 0) {
            int const outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int const errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(folder.c_str()) != 0 || outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
                ::_exit(126);
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
            rlimit const l{limit, limit};
            if (::setrlimit(resource, &l) != 0)
                ::_exit(126);
            ::execv(command.argv[0], command.argv.data());
            ::_exit(127);
        }
        Outcome r;
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }
    /// The names in the folder, but for the program's standard output and error.
    std::set<std::string> names(fs::path const& where) const {
        std::set<std::string> out;
        for (auto const& e : fs::directory_iterator(where))
            if (e.path().filename() != "stdout" && e.path().filename() != "stderr")
                out.insert(e.path().filename().string());
        return out;
    }

    fs::path folder;
};

/// The area vector of face `f` (its normal, as long as its area), by the sum of its edges' cross
/// products (Newell): right for any flat polygon, and for a bent quadrangle the area of its
/// projection. Each coordinate is the area of the face's shadow on the plane across that axis.
inline std::array<double, 3> areaVector(ObjFile const& obj, std::size_t f) {
    std::array<double, 3> n{0, 0, 0};
    std::vector<std::size_t> const& face = obj.corners[f];
    for (std::size_t j = 0; j < face.size(); ++j) {
        auto const& a = obj.vertices[face[j]];
        auto const& b = obj.vertices[face[(j + 1) % face.size()]];
        n[0] += 0.5 * (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += 0.5 * (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += 0.5 * (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

} // namespace clitest
