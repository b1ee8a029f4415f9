// The OBJ and MTL written at the edges a user meets: a signal during the write, a file-size limit,
// the permissions of the files replaced or made, and a mesh of many materials as readers that start
// a mesh at every usemtl read it.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"

namespace {

using namespace clitest;
using importtest::structText;

class WriteEdges : public VerdoHost {
protected:
    /// Starts the program in the test's folder with its output into "stdout" and "stderr" there,
    /// as a shell starts it: the signals that end a program by their default action, none held
    /// back. `before` runs in the child just before the program starts (a limit, a umask).
    pid_t start(std::vector<std::string> const& args, std::function<void()> const& before = {}) const {
        ProgramArgs command(args);
        std::string const out = (folder / "stdout").string();
        std::string const err = (folder / "stderr").string();
        pid_t const pid = ::fork();
        if (pid == 0) {
            for (int sig : {SIGINT, SIGTERM, SIGHUP})
                std::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (::chdir(folder.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) ||
                !std::freopen(err.c_str(), "w", stderr))
                ::_exit(126);
            if (before)
                before();
            ::execv(command.argv[0], command.argv.data());
            ::_exit(127);
        }
        return pid;
    }
    /// The program's wait status.
    static int waitFor(pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid ? status : -1;
    }
    /// The folder's files with their contents (a long one by its size), but for the program's
    /// output.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (std::string const& name : names(folder)) {
            std::string text = readFile(folder / name);
            out[name] = text.size() <= 1000 ? std::move(text) : std::to_string(text.size()) + " bytes";
        }
        return out;
    }
};

/// A hydra of 300 boxes of 384 faces: an OBJ of some 20 MB, long enough in the writing that a
/// signal can be sent while the write is under way.
std::string manyBoxes() {
    return importtest::plant({"Hydra"}, importtest::hydraOver("Hydra", 300, "Box") +
                                            structText("Box", "Primitive {\nType \"Box\"\nResolution 8\n}\n"));
}

/// Whether the folder holds a temporary file with more in it than the MTL's whole text: the
/// OBJ's, under way.
bool objUnderWay(fs::path const& folder) {
    std::error_code ec;
    for (auto const& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(".", 0) == 0 && e.file_size(ec) > 100000)
            return true;
    return false;
}

} // namespace

TEST_F(WriteEdges, ASignalDuringTheWriteLeavesTheOldFilesAlone) {
    // The program ends as the signal ends it, and its temporary files go with it: those once
    // stayed behind, hidden, as big as the write had got.
    write("big.vdr", manyBoxes());
    for (int const sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        write("p.obj", "old obj\n");
        write("p.mtl", "old mtl\n");
        auto const before = files();
        pid_t const pid = start({"import", "big.vdr", "--obj", "p.obj"});
        ASSERT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        while (!objUnderWay(folder) && !ended) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            ::usleep(1000);
        }
        ASSERT_FALSE(ended) << "the program ended before its write was seen under way";
        ::kill(pid, sig);
        status = waitFor(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": " << readFile(folder / "stderr");
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(files(), before) << "the old files as they were, and nothing else";
    }
}

TEST_F(WriteEdges, AFileSizeLimitFailsTheWriteAsAFullDiskDoes) {
    // The sample's OBJ is some 180 kB, its MTL under 1 kB. The signal the limit sends once ended
    // the program, and left both temporary files behind.
    write("fs.obj", "old obj\n");
    write("fs.mtl", "old mtl\n");
    auto const before = files();
    int const status = waitFor(start({"import", "--obj", "fs.obj"}, [] {
        rlimit const limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readFile(folder / "stderr").find(std::string("cannot write fs.obj: ") + std::strerror(EFBIG)),
              std::string::npos)
        << readFile(folder / "stderr");
    EXPECT_EQ(files(), before);
}

TEST_F(WriteEdges, ReplacedFilesKeepTheirPermissionsNewOnesFollowTheUmask) {
    // A replaced file keeps its permission bits (a private file once came out readable by all),
    // and, run as root, its owner and group; a new file gets the usual 0666 under the umask.
    struct Row {
        unsigned old; ///< 0: no old file
        mode_t umask;
        unsigned want;
        bool givenAway; ///< the old files belong to someone else (only root can give them away)
        char const* why;
    } const rows[] = {
        {0600, 022, 0600, true, "a private file stays private, and its owner's"},
        {0444, 077, 0444, false, "a read-only file stays read-only, whatever the umask"},
        {0, 022, 0644, false, "a new file under umask 022"},
        {0, 077, 0600, false, "a new file under umask 077"},
    };
    uid_t const owner = 4321;
    gid_t const group = 8765;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        bool givenAway = false;
        for (char const* name : {"perm.obj", "perm.mtl"}) {
            fs::remove(folder / name);
            if (row.old) {
                write(name, "old\n");
                fs::permissions(folder / name, static_cast<fs::perms>(row.old));
                givenAway = row.givenAway && ::geteuid() == 0 && ::chown((folder / name).c_str(), owner, group) == 0;
            }
        }
        mode_t const mask = row.umask;
        int const status = waitFor(start({"create", "branch", "--obj", "perm.obj"}, [mask] { ::umask(mask); }));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(folder / "stderr");
        for (char const* name : {"perm.obj", "perm.mtl"}) {
            SCOPED_TRACE(name);
            struct stat st {};
            ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
            EXPECT_NE(readFile(folder / name), "old\n") << "written";
            EXPECT_EQ(st.st_mode & 07777, row.want);
            if (givenAway) {
                EXPECT_EQ(st.st_uid, owner);
                EXPECT_EQ(st.st_gid, group);
            } else {
                EXPECT_EQ(st.st_uid, ::geteuid());
            }
        }
    }
}

TEST_F(WriteEdges, AMeshOfManyMaterialsWritesEachInOneRun) {
    // A hydra of 6 copies of a box S holding 8 boxes K0..K7 apart, each over one shared box L:
    // 17 boxes of 6 faces a copy, 10 materials. The mesh's walk goes S, K0, L, K1, L, ... in each
    // copy, and once wrote a usemtl at each change: 102 runs, which readers that start a mesh at
    // each usemtl read as 102 meshes.
    std::vector<std::string> kids;
    std::string structs = importtest::hydraOver("Hydra", 6, "S");
    auto const box = [](std::string const& name, std::string const& at) {
        return "Transform {\nTranslation {" + at + ",-50,50} {0,-50,50} {0,-50,50}\n}\nPrimitive {\nType \"Box\"\n"
               "Resolution 1\nUse_GFXColor\nColor \"m" + name + "\"\n}\n";
    };
    for (int k = 0; k < 8; ++k) {
        kids.push_back("K" + std::to_string(k));
        structs += structText(kids.back(), box(kids.back(), std::to_string(3 * (k + 1))), {"L"});
    }
    structs += structText("S", box("S", "0"), kids) + structText("L", box("L", "1"));
    write("runs.vdr", importtest::plant({"Hydra"}, structs));

    std::map<std::string, std::map<std::string, std::size_t>> faces; // mode: faces per material
    for (std::string const mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        Imported const r = importInMode("runs.vdr", mode);
        ASSERT_EQ(r.run.exit, 0) << r.run.err;
        EXPECT_EQ(r.obj.faces, 6u * 17u * 6u);
        EXPECT_TRUE(r.obj.badIndices.empty());
        // Each group's usemtl lines, one per material.
        std::istringstream in(readFile(folder / (mode + ".obj")));
        std::map<std::string, std::vector<std::string>> runs;
        std::string group;
        std::size_t usemtl = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("g ", 0) == 0)
                group = line.substr(2);
            if (line.rfind("usemtl ", 0) == 0) {
                runs[group].push_back(line.substr(7));
                ++usemtl;
            }
        }
        for (auto const& [g, materials] : runs)
            EXPECT_EQ(std::set<std::string>(materials.begin(), materials.end()).size(), materials.size()) << g;
        EXPECT_EQ(usemtl, 10u) << "one run per material";
        faces[mode] = r.obj.facesByMaterial;
        EXPECT_EQ(faces[mode].size(), 10u);
    }
    EXPECT_EQ(faces["mesh"], faces["objects"]) << "every face in its material in both modes";
}

TEST_F(WriteEdges, TheHeaderCountsWhatTheFileHolds) {
    // Counted from the file's own lines: the points of the lines once went uncounted ("0 points"
    // above a spline's 21 `v` lines), and one object read "1 polygon objects".
    struct Row {
        std::vector<std::string> args;
        char const* why;
    } const rows[] = {
        {{"create", "curvature"}, "a spline: its points and its line"},
        {{"import", "--mode", "mesh"}, "one polygon object"},
        {{"import", "--mode", "objects"}, "several objects"},
    };
    auto const counted = [](std::size_t n, std::string const& noun) {
        return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--obj", "h.obj"});
        ASSERT_EQ(run(args).exit, 0);
        std::istringstream in(readFile(folder / "h.obj"));
        std::string header;
        std::getline(in, header);
        std::size_t points = 0, faces = 0, lines = 0;
        std::set<std::string> withFaces;
        std::string group;
        for (std::string line; std::getline(in, line);) {
            std::string const key = line.substr(0, line.find(' '));
            points += key == "v";
            lines += key == "l";
            if (key == "g")
                group = line.substr(2);
            if (key == "f") {
                ++faces;
                withFaces.insert(group);
            }
        }
        std::string want = "# Verdo: " + counted(withFaces.size(), "polygon object") + ", " + counted(points, "point") +
                           ", " + counted(faces, "polygon");
        if (lines > 0)
            want += ", " + counted(lines, "line");
        EXPECT_EQ(header, want);
        EXPECT_GT(points, 0u);
    }
}
