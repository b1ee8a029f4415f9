// Writing the OBJ and its MTL as one: either both new files, or the old ones untouched and nothing
// left behind, whatever step fails.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Immutable.h"
#include "ReplaceFiles.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Every entry of a folder: a file by its contents, a folder as "<folder>".
std::map<std::string, std::string> listing(fs::path const& folder) {
    std::map<std::string, std::string> out;
    for (auto const& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = e.is_directory() ? "<folder>" : readFile(e.path());
    return out;
}

class ReplaceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("verdo_replace_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string at(char const* name) const { return (folder / name).string(); }
    /// Empties the folder and puts back the old files a row asks for.
    void oldFiles(bool obj, bool mtl) const {
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (obj)
            std::ofstream(at("p.obj")) << "old obj";
        if (mtl)
            std::ofstream(at("p.mtl")) << "old mtl";
    }

    fs::path folder;
};

} // namespace

TEST_F(ReplaceFiles, BothNewOrBothOld) {
    struct Row {
        bool oldObj, oldMtl;
        /// The rename calls that fail, counted from 1 (0: none).
        int failAt;
        bool restoreFails;
        char const* why;
    } const rows[] = {
        {false, false, 0, false, "new files where there were none"},
        {true, true, 0, false, "both old files replaced, their second names gone"},
        {true, true, 1, false, "the first rename fails: nothing changed yet"},
        {true, true, 2, false, "the second rename fails: the first old file is put back"},
        {false, true, 2, false, "the MTL was there, the OBJ not: the old MTL is put back"},
        {true, false, 2, false, "the OBJ was there, the MTL not: the new MTL goes again"},
        {true, true, 2, true, "putting back fails too: the old file stays under its second name"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        oldFiles(row.oldObj, row.oldMtl);
        auto const before = listing(folder);
        int calls = 0;
        cli::FolderOps ops;
        ops.rename = [&](int dir, char const* from, char const* to) {
            ++calls;
            bool const restoring = row.failAt > 0 && calls > row.failAt;
            if (calls == row.failAt || (restoring && row.restoreFails)) {
                errno = EBUSY;
                return -1;
            }
            return cli::renameInFolder(dir, from, to);
        };
        std::string error;
        // The MTL first, as the OBJ writer hands them in.
        bool const ok = cli::replaceFiles({{at("p.mtl"), "new mtl"}, {at("p.obj"), "new obj"}}, error, ops);
        EXPECT_EQ(ok, row.failAt == 0) << error;
        auto const after = listing(folder);
        if (ok) {
            EXPECT_EQ(after, (std::map<std::string, std::string>{{"p.mtl", "new mtl"}, {"p.obj", "new obj"}}));
        } else if (!row.restoreFails) {
            EXPECT_EQ(after, before) << "the folder is as it was";
            EXPECT_NE(error.find("cannot write " + folder.string()), std::string::npos) << error;
        } else {
            // The MTL's rename went through and could not be undone: its old text survives under
            // a second name beside it, and nothing else is left.
            EXPECT_EQ(after.at("p.obj"), "old obj");
            std::size_t oldCopies = 0;
            for (auto const& [name, text] : after)
                oldCopies += text == "old mtl";
            EXPECT_EQ(oldCopies, 1u);
            EXPECT_EQ(after.size(), 3u);
        }
    }
}

TEST_F(ReplaceFiles, WhatCannotBeWrittenLeavesNothing) {
    fs::create_directories(folder / "p.obj");
    std::ofstream(at("p.mtl")) << "old mtl";
    struct Row {
        std::string mtl, obj;
        char const* message;
        char const* why;
    } const rows[] = {
        {at("p.mtl"), at("p.obj"), "p.obj: it is a folder", "a folder where the OBJ goes"},
        {at("q.mtl"), at("no/q.obj"), "q.obj: its folder does not exist", "a missing folder"},
        {at("p.obj"), at("r.obj"), "p.obj: it is a folder", "the first file fails: the second is not tried"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        auto const before = listing(folder);
        std::string error;
        EXPECT_FALSE(cli::replaceFiles({{row.mtl, "new"}, {row.obj, "new"}}, error));
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        EXPECT_EQ(listing(folder), before);
        EXPECT_EQ(listing(folder / "p.obj").size(), 0u);
    }
}

TEST_F(ReplaceFiles, TextsMadeInPieces) {
    // A text handed over in pieces is written whole; a maker that gives up, even after the first
    // file is complete and pieces of the second are written, leaves the old files and nothing else.
    std::ofstream(at("p.obj")) << "old obj";
    auto const pieces = [](std::vector<std::string> parts, bool whole) {
        return cli::MakeText([parts, whole](auto const& write) {
            for (std::string const& p : parts)
                write(p);
            return whole;
        });
    };
    auto const before = listing(folder);
    std::string error = "untouched";
    EXPECT_FALSE(cli::replaceFiles({{at("p.mtl"), pieces({"new ", "mtl"}, true)},
                                    {at("p.obj"), pieces({"half ", "an obj"}, false)}},
                                   error));
    EXPECT_EQ(error, "untouched") << "the maker says why it gave up";
    EXPECT_EQ(listing(folder), before);
    EXPECT_TRUE(cli::replaceFiles({{at("p.mtl"), pieces({"new ", "", "mtl"}, true)},
                                   {at("p.obj"), pieces({std::string(100000, 'v'), "\n"}, true)}},
                                  error))
        << error;
    EXPECT_EQ(listing(folder), (std::map<std::string, std::string>{{"p.mtl", "new mtl"},
                                                                    {"p.obj", std::string(100000, 'v') + "\n"}}));
}

TEST_F(ReplaceFiles, AnOldFileThatCannotBeKeptStopsTheReplacingFirst) {
    // The MTL is renamed over first; were its old text not kept, a failing OBJ rename after it
    // could not bring it back. So without a second name for it nothing is replaced at all. The
    // OBJ, renamed last, is never put back and needs no second name.
    struct Row {
        bool oldObj, oldMtl;
        bool ok;
        char const* why;
    } const rows[] = {
        {true, true, false, "the old MTL cannot be kept: both old files stay"},
        {false, true, false, "the old MTL alone cannot be kept: it stays, no OBJ is made"},
        {true, false, true, "only the OBJ was there: it needs no second name"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        oldFiles(row.oldObj, row.oldMtl);
        auto const before = listing(folder);
        cli::FolderOps ops;
        int renames = 0;
        ops.keep = [](int, char const*, char const*) {
            errno = ENOSPC;
            return -1;
        };
        ops.rename = [&](int dir, char const* from, char const* to) {
            ++renames;
            return cli::renameInFolder(dir, from, to);
        };
        std::string error;
        bool const ok = cli::replaceFiles({{at("p.mtl"), "new mtl"}, {at("p.obj"), "new obj"}}, error, ops);
        EXPECT_EQ(ok, row.ok) << error;
        if (ok) {
            EXPECT_EQ(listing(folder), (std::map<std::string, std::string>{{"p.mtl", "new mtl"}, {"p.obj", "new obj"}}));
        } else {
            EXPECT_EQ(renames, 0) << "nothing was renamed over";
            EXPECT_EQ(listing(folder), before);
            EXPECT_NE(error.find("cannot write " + at("p.mtl") + ": its old file cannot be kept"), std::string::npos)
                << error;
            EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
        }
    }
}

TEST_F(ReplaceFiles, AFileThatTakesNoLinkIsKeptAsACopy) {
    // An immutable file takes no hard link, as a file on a file system without links does not:
    // its second name then holds a copy of its bytes and permissions.
    std::string const old = std::string(200000, 'o') + "\n";
    std::ofstream(at("p.mtl"), std::ios::binary) << old;
    ::chmod(at("p.mtl").c_str(), 0640);
    testsupport::Immutable immutable;
    if (std::string const why = immutable.add(at("p.mtl")); !why.empty())
        GTEST_SKIP() << "this file system makes no immutable file (" << why << ")";
    int const dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    EXPECT_EQ(cli::keepInFolder(dir, "p.mtl", "second"), 0) << std::strerror(errno);
    ::close(dir);
    EXPECT_EQ(readFile(folder / "second"), old);
    struct stat st;
    ASSERT_EQ(::stat(at("second").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 1u) << "a copy, not a link";
}

TEST_F(ReplaceFiles, ImmutableOldFilesStayAsTheyWere) {
    // The rename over an immutable file fails; whichever of the two it is, the pair stays old.
    for (char const* locked : {"p.obj", "p.mtl"}) {
        SCOPED_TRACE(locked);
        std::ofstream(at("p.obj")) << "old obj";
        std::ofstream(at("p.mtl")) << "old mtl";
        auto const before = listing(folder);
        {
            testsupport::Immutable immutable;
            if (std::string const why = immutable.add(at(locked)); !why.empty())
                GTEST_SKIP() << "this file system makes no immutable file (" << why << ")";
            std::string error;
            EXPECT_FALSE(cli::replaceFiles({{at("p.mtl"), "new mtl"}, {at("p.obj"), "new obj"}}, error));
            EXPECT_NE(error.find("cannot write " + at(locked)), std::string::npos) << error;
            EXPECT_EQ(listing(folder), before);
        }
    }
}

TEST_F(ReplaceFiles, WhatStandsAtAPathDecidesWhereItIsWritten) {
    // Links are followed to a regular file or a free name; nothing else is ever written over.
    fs::create_directories(folder / "sub");
    std::ofstream(at("sub/real.obj")) << "old";
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_symlink("sub/real.obj", at("rel.obj"));
    fs::create_symlink(at("rel.obj"), at("abs.obj"));
    fs::create_symlink("free.obj", at("dangling.obj"));
    fs::create_symlink("fifo", at("tofifo.obj"));
    fs::create_symlink("/dev/null", at("null.obj"));
    fs::create_symlink("sub", at("tofolder.obj"));
    fs::create_symlink("loop2.obj", at("loop1.obj"));
    fs::create_symlink("loop1.obj", at("loop2.obj"));
    fs::create_symlink("nowhere/x.obj", at("nofolder.obj"));
    struct Row {
        std::string path;
        std::string target; ///< empty: refused
        std::string message;
        char const* why;
    } const rows[] = {
        {at("plain.obj"), at("plain.obj"), "", "a free name is taken"},
        {at("sub/real.obj"), at("sub/real.obj"), "", "a regular file is replaced"},
        {at("rel.obj"), at("sub/real.obj"), "", "a relative link leads from its own folder"},
        {at("abs.obj"), at("sub/real.obj"), "", "a link to a link is followed to the end"},
        {at("dangling.obj"), at("free.obj"), "", "a link to a free name: the file is made there"},
        {at("fifo"), "", "it is a fifo, not a file", "a fifo is never replaced"},
        {at("tofifo.obj"), "", "it leads to " + at("fifo") + ", which is a fifo", "nor through a link"},
        {at("null.obj"), "", "it leads to /dev/null, which is a device", "a device is never replaced"},
        {"/dev/null", "", "it is a device, not a file", "not even by its own name"},
        {at("tofolder.obj"), "", "which is a folder", "a link to a folder"},
        {at("loop1.obj"), "", std::strerror(ELOOP), "links in a loop"},
        {at("nofolder.obj"), "", "whose folder does not exist", "a link into a missing folder"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::string target, error;
        bool const ok = cli::writeTarget(row.path, target, error);
        EXPECT_EQ(ok, !row.target.empty()) << error;
        if (ok)
            EXPECT_EQ(fs::path(target).lexically_normal(), fs::path(row.target).lexically_normal());
        else
            EXPECT_NE(error.find("cannot write " + row.path + ": " ), std::string::npos) << error;
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        // Handed to the writer as they stand, links are refused too, and nothing is written
        // (only in our own folder: a fault here must not reach the system's files).
        std::string refused;
        if (row.path.rfind(folder.string(), 0) == 0 && (fs::is_symlink(row.path) || !ok)) {
            EXPECT_FALSE(cli::replaceFiles({{row.path, "new"}}, refused)) << row.path;
            EXPECT_TRUE(fs::is_symlink(row.path) || fs::is_other(row.path) || fs::is_directory(row.path) ||
                        !fs::exists(row.path));
        }
    }
    EXPECT_EQ(readFile(folder / "sub/real.obj"), "old");
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
