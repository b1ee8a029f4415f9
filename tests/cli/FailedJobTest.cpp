// verdo-host's failures as a user meets them: a rebuild that fails while the document is
// evaluated, memory that runs out, a plug-in that cannot start, a name made of control codes. Each
// failure ends the job with exit 1 and its message on standard error, and leaves the files at the
// OBJ's path as they were.

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"
#include "ReplaceFiles.h"

#if defined(__SANITIZE_ADDRESS__)
#define VERDO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERDO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using namespace clitest;
using importtest::hydraOver;
using importtest::structText;

std::string const kOld = "old\n";

/// A box of 6 quadrangles.
std::string const kBoxes = structText("Box", importtest::kBoxPrimitive);

class FailedJob : public VerdoHost {
protected:
    /// Old files where the job writes its OBJ and MTL.
    void putOldFiles() const {
        write("p.obj", kOld);
        write("p.mtl", kOld);
    }
    /// The folder holds the old files as they were, `more` and nothing else.
    void expectOldFilesOnly(std::set<std::string> more = {}) const {
        more.insert({"p.obj", "p.mtl"});
        EXPECT_EQ(names(folder), more);
        EXPECT_EQ(readFile(folder / "p.obj"), kOld);
        EXPECT_EQ(readFile(folder / "p.mtl"), kOld);
    }
};

/// Whether `text` holds a control character other than the line end.
bool holdsControl(std::string const& text) {
    for (char c : text) {
        auto const u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n') || u == 0x7f)
            return true;
    }
    return false;
}

} // namespace

TEST_F(FailedJob, ARebuildThatFailsFailsTheJob) {
    // A generator whose rebuild crosses the budget makes nothing: the document would not be the
    // plant, so the job fails as a mesh import over its budget does. One polygon more, and the
    // same plant comes in whole.
    std::string const plant = write("hydra.vdr", importtest::plant({"Outer"}, hydraOver("Outer", 20, "Box") + kBoxes));
    struct Row {
        std::vector<std::string> args;
        char const* message;
        char const* why;
    } const rows[] = {
        {{"create", "branch", "--max-polygons", "1"},
         "verdo-host: the rebuild of the Branch object \"Branch\" failed: \"Branch\" makes more than the geometry "
         "budget of 1 polygon",
         "a created object, named after its kind"},
        {{"create", "hydra", "--max-polygons", "100"},
         "verdo-host: the rebuild of the Hydra object \"Hydra\" failed: \"Hydra\" makes more than the geometry "
         "budget of 100 polygons",
         "a created hydra of 8 spheres"},
        {{"import", plant, "--mode", "objects", "--max-polygons", "119"},
         "verdo-host: the rebuild of the Hydra object \"Outer\" failed: \"Outer\" makes more than the geometry "
         "budget of 119 polygons",
         "20 copies of a box of 6 quadrangles, one polygon over"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        putOldFiles();
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--obj", "p.obj"});
        Outcome const r = run(args);
        EXPECT_EQ(r.exit, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Evaluated: "), std::string::npos) << "nothing is printed as if it came in\n" << r.out;
        expectOldFilesOnly({"hydra.vdr"});
    }
    Outcome const whole = run({"import", plant, "--mode", "objects", "--max-polygons", "120", "--obj", "p.obj"});
    ASSERT_EQ(whole.exit, 0) << whole.err;
    EXPECT_EQ(readObj(folder / "p.obj").faces, 120u);
}

TEST_F(FailedJob, MemoryThatRunsOutFailsTheJobInBothModes) {
#ifdef VERDO_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    // The program under a limit of its address space, from the least it starts in upwards, until
    // the plant comes in: every run before that fails with the message, wherever memory ran out
    // (the plug-in's import or rebuild, the host, gathering, printing or writing the geometry),
    // and none ends by a signal.
    constexpr rlim_t kMegabyte = 1 << 20;
    constexpr rlim_t kStep = kMegabyte / 2;
    rlim_t floor = 2 * kMegabyte;
    // Below the floor the system's loader or the C++ runtime cannot set up, before the program
    // runs at all.
    while (runLimited({"--help"}, RLIMIT_AS, floor).exit != 0) {
        floor += kMegabyte;
        ASSERT_LT(floor, 1024 * kMegabyte) << "the program does not start under any limit tried";
    }
    // 30 copies of 50 boxes: 9,000 quadrangles, a few megabytes beyond what the program starts in.
    std::string const plant = write("boxes.vdr", importtest::plant({"Outer"}, hydraOver("Outer", 30, "Inner") +
                                                                                  hydraOver("Inner", 50, "Box") + kBoxes));
    for (char const* mode : {"mesh", "objects"}) {
        int failed = 0;
        for (rlim_t limit = floor;; limit += kStep) {
            SCOPED_TRACE(std::string(mode) + " within " + std::to_string(limit) + " bytes");
            ASSERT_LT(limit, floor + 512 * kMegabyte) << "the plant never came in";
            putOldFiles();
            Outcome const r = runLimited({"import", plant, "--mode", mode, "--obj", "p.obj"}, RLIMIT_AS, limit);
            ASSERT_TRUE(r.exit == 0 || r.exit == 1) << "ended by a signal or unstarted: " << r.exit << "\n" << r.err;
            if (r.exit == 0) {
                EXPECT_EQ(readObj(folder / "p.obj").faces, 9000u) << "what comes in comes in whole";
                break;
            }
            ++failed;
            // "Cannot allocate memory" is the system's own word for it, where a call into the
            // system is what found no room.
            EXPECT_TRUE(r.err.find("out of memory") != std::string::npos ||
                        r.err.find(std::strerror(ENOMEM)) != std::string::npos)
                << r.err;
            expectOldFilesOnly({"boxes.vdr"});
        }
        EXPECT_GT(failed, 0) << mode << ": no limit was tight enough to fail";
    }
#endif
}

TEST_F(FailedJob, APlugInThatCannotStartSaysWhy) {
    // Four open files: the standard three and one more, enough for the system to load the
    // program and for the host to read one resource file at a time, but not the resource
    // folder's listing and a file in it at once.
#ifdef VERDO_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizers' runtime opens files of its own to check memory, and finds none";
#endif
    Outcome const r = runLimited({"create", "branch"}, RLIMIT_NOFILE, 4);
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("verdo-host: the Verdo plug-in did not start: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::strerror(EMFILE)), std::string::npos) << "the system's reason\n" << r.err;
}

TEST_F(FailedJob, ControlCodesInANameAreShownEscapedOnEveryLine) {
    // A struct whose name would recolour the terminal and overwrite its line, with a budget it
    // crosses: its name reaches the console's lines (mesh mode's scene, the budget's error) and
    // the failure on standard error, everywhere escaped as the document tree escapes names.
    std::string const name = "Cu\x1b[31mRED\rbe x";
    std::string const shown = "Cu\\x1b[31mRED\\x0dbe x";
    std::string const tree = "Tree {\nSegments {6,1,100}\nBranch_Num {1,1,100}\nLength {2,0,20}\n}\n"
                             "Primitive {\nType \"Tube\"\nPoints 6\n}\n";
    std::string const file = write("red.vdr", importtest::plant({name}, structText(name, tree)));
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        Outcome const r = run({"import", file, "--mode", mode, "--max-polygons", "1"});
        EXPECT_EQ(r.exit, 1) << r.err;
        EXPECT_FALSE(holdsControl(r.out)) << r.out;
        EXPECT_FALSE(holdsControl(r.err)) << r.err;
        EXPECT_NE(r.out.find("Verdo Error: \"" + shown + "\" makes more than"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("failed: \"" + shown + "\" makes more than"), std::string::npos) << r.err;
        if (std::string(mode) == "mesh") {
            EXPECT_NE(r.out.find(shown + " [Classic"), std::string::npos) << "the scene's line\n" << r.out;
        }
    }
}

TEST(ReplacingFiles, AMakerThatThrowsLeavesNothingBehind) {
    // Memory that runs out while the second text is made: the first file's new text, already
    // written beside its old one, goes with the rest, and the failure passes on.
    fs::path const folder = fs::temp_directory_path() / ("verdo_throwing_maker_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string const a = (folder / "a.obj").string();
    std::string const b = (folder / "a.mtl").string();
    std::ofstream(a) << kOld;
    std::ofstream(b) << kOld;
    std::vector<cli::FileText> const files = {
        cli::FileText(a, std::string_view("new a")),
        cli::FileText(b, [](auto const& put) -> bool {
            put("half of b");
            throw std::bad_alloc();
        }),
    };
    std::string error;
    EXPECT_THROW(cli::replaceFiles(files, error), std::bad_alloc);
    std::set<std::string> left;
    for (auto const& e : fs::directory_iterator(folder))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a.obj", "a.mtl"}));
    EXPECT_EQ(readFile(a), kOld);
    EXPECT_EQ(readFile(b), kOld);
    fs::remove_all(folder);
}
