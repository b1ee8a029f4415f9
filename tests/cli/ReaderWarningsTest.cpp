// What the reader lets pass but tells the user: a plant file that ends inside an open block, and a
// struct that names a child no struct defines. The import's result is the same as without the
// warning; the console says so once, in both modes.

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"

namespace {

using namespace clitest;

std::string const kSample = std::string(VERDO_SOURCE_DIR) + "/samples/plant.vdr";
char const* const kModes[] = {"mesh", "objects"};

/// The console lines (the program's standard output) that start with `start`.
std::vector<std::string> linesStarting(std::string const& out, std::string const& start) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

/// The blocks a text leaves open at its end, counted as the reader counts them: a line ending in
/// "{" opens one, a line ending in "}" alone closes one.
int openBlocks(std::string const& text) {
    int open = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '{')
            ++open;
        else if (line == "}")
            --open;
    }
    return open;
}

class ReaderWarnings : public VerdoHost {};

TEST_F(ReaderWarnings, AFileCutShortLoadsAsBeforeAndSaysWhereItEnds) {
    // The sample cut inside its Trunk's blocks: the Stalk, which the Trunk names as its child,
    // and the Flower and Seeds are gone. The same text with its open blocks closed is the plant
    // it must make.
    std::string const cut = readFile(kSample).substr(0, 2000);
    int const open = openBlocks(cut);
    ASSERT_GT(open, 0) << "the cut falls inside a block";
    std::string closed = cut + "\n";
    for (int i = 0; i < open; ++i)
        closed += "}\n";
    std::string const cutFile = write("cut.vdr", cut);
    std::string const closedFile = write("closed.vdr", closed);
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        Imported const got = importInMode(cutFile, mode);
        ASSERT_EQ(got.run.exit, 0) << got.run.err;
        std::vector<std::string> const ends = linesStarting(got.run.out, "Verdo Warning: Plant file ends inside the block ");
        ASSERT_EQ(ends.size(), 1u) << got.run.out;
        EXPECT_NE(ends[0].find(" opened at line "), std::string::npos) << ends[0];
        EXPECT_EQ(linesStarting(got.run.out, "Verdo Warning: Struct \"Trunk\" names the child \"Stalk\", which no "
                                             "struct defines: left out")
                      .size(),
                  1u)
            << got.run.out;
        // The figure of the file before the warnings: the Trunk with its branches, twigs and leaves.
        EXPECT_EQ(got.obj.faces, 633u);

        Imported const want = importInMode(closedFile, mode);
        ASSERT_EQ(want.run.exit, 0) << want.run.err;
        EXPECT_TRUE(linesStarting(want.run.out, "Verdo Warning: Plant file ends").empty()) << want.run.out;
        EXPECT_EQ(got.obj.faces, want.obj.faces);
        EXPECT_EQ(got.obj.vertices, want.obj.vertices);
        EXPECT_EQ(got.obj.corners, want.obj.corners);
    }
}

TEST_F(ReaderWarnings, AChildNoStructDefinesIsLeftOutWithOneWarning) {
    using importtest::structText;
    std::string const box = structText("Box", importtest::kBoxPrimitive);
    std::string const ghost = write("ghost.vdr", importtest::plant({"Cube"}, structText("Cube", "", {"Box", "Ghost"}) + box));
    std::string const plain = write("plain.vdr", importtest::plant({"Cube"}, structText("Cube", "", {"Box"}) + box));
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        Imported const got = importInMode(ghost, mode);
        ASSERT_EQ(got.run.exit, 0) << got.run.err;
        EXPECT_EQ(linesStarting(got.run.out, "Verdo Warning: "),
                  std::vector<std::string>{
                      "Verdo Warning: Struct \"Cube\" names the child \"Ghost\", which no struct defines: left out"})
            << got.run.out;
        Imported const want = importInMode(plain, mode);
        ASSERT_EQ(want.run.exit, 0) << want.run.err;
        EXPECT_TRUE(linesStarting(want.run.out, "Verdo Warning: ").empty()) << want.run.out;
        EXPECT_EQ(got.obj.faces, 6u) << "the box";
        EXPECT_EQ(got.obj.vertices, want.obj.vertices);
        EXPECT_EQ(got.obj.corners, want.obj.corners);
    }
}

} // namespace
