// Writing the OBJ and its MTL as one: either both new files, or the old ones untouched and nothing
// left behind, whatever step fails.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (row.oldObj)
            std::ofstream(at("p.obj")) << "old obj";
        if (row.oldMtl)
            std::ofstream(at("p.mtl")) << "old mtl";
        auto const before = listing(folder);
        int calls = 0;
        auto const rename = [&](char const* from, char const* to) {
            ++calls;
            bool const restoring = row.failAt > 0 && calls > row.failAt;
            if (calls == row.failAt || (restoring && row.restoreFails))
                return -1;
            return std::rename(from, to);
        };
        std::string error;
        // The MTL first, as the OBJ writer hands them in.
        bool const ok = cli::replaceFiles({{at("p.mtl"), "new mtl"}, {at("p.obj"), "new obj"}}, error, rename);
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
