// A tree hung below a tree, in both modes, against figures worked out by hand from the classic
// tree's rules: how many branches the lower tree grows under the density the upper one hands it
// down, and how thick it starts when it hangs on the upper one directly, through a hydra, a
// wreath or a plain struct.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"

namespace {

using namespace clitest;
using importtest::profile;
using importtest::structText;

char const* const kModes[] = {"mesh", "objects"};

/// A profile from `a` at the foot to `b` at the tip.
std::vector<std::array<double, 3>> ramp(double a, double b) {
    return {{0, a, 0}, {1, b, 0}};
}

std::vector<std::array<double, 3>> flat(double v) {
    return ramp(v, v);
}

/// A tree of four nodes at 0.2, 0.4, 0.6 and 0.8 (constant Branchiness), three units long, open
/// at its tip, every profile block written: the given Shape, Dense and Angle, Scale 1 (its
/// branches grow whole), no bend, no zigzag, no tropism.
std::string tree(std::string const& lines, double shape, std::vector<std::array<double, 3>> const& dense,
                 double angle, std::string const& branches) {
    std::string text =
        "Tree {\nSegments {6,1,100}\nBranch_Num {4,1,100}\nLength {3,0,20}\nTop FALSE\n" + lines +
        profile("Shape", flat(shape)) + profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
        profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) + profile("Branchiness", flat(1)) +
        profile("Screw", flat(1.2)) + profile("Angle", flat(angle)) + profile("Dense", dense) +
        profile("Scale", flat(1)) + profile("GeomScale", flat(1)) + profile("Phototropism", flat(0)) +
        profile("Gravitropism", flat(0));
    if (!branches.empty())
        text += importtest::nameList("Branches", {branches});
    return text + "}\n";
}

/// A tube of six points, 50 units wide at the unit 100, with a material of its own.
std::string tube(char const* color) {
    return "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"" + std::string(color) + "\"\n}\n";
}

class TreeBelowATree : public VerdoHost {
protected:
    ObjFile imported(std::string const& text, char const* mode) {
        Imported r = importInMode(write("plant.vdr", text), mode);
        EXPECT_EQ(r.run.exit, 0) << mode << ": " << r.run.err;
        return r.obj;
    }
};

/// The faces of one material.
std::size_t facesOf(ObjFile const& obj, std::string const& material) {
    return static_cast<std::size_t>(std::count(obj.faceMaterials.begin(), obj.faceMaterials.end(), material));
}

} // namespace

TEST_F(TreeBelowATree, ATreeOfFourNodesGrowsTheBranchesTheDensityHandedDownGivesIt) {
    // The classic tree of N = 4 nodes handed the density s (the upper tree's Dense, held to
    // [0.05, 1]) lays c = (N + 1) / s node places from version 4 on, at i / c for i = 0 ..
    // trunc(c); its last place is the stem's end, which carries none, so it grows trunc(c) - 1
    // branches. Up to version 3 the density shortens its steps instead, and it grows N. The
    // rebuilt branch grows floor(N / s): alike for s = 1, one fewer at s = 0.5 (9 against 8)
    // where the README names it. On the upper tree's four nodes the lower trees grow four times
    // as many; on its tip, one lower tree, which reads Dense at the tip.
    //
    // An upper tree of version 4 grown to half (IniScale 0.5) carries lower trees on its nodes at
    // 0.2 and 0.4 only and reads its Dense at twice the place: 0.25 + 2 * 0.4 = 1.05 and 0.25 +
    // 2 * 0.8 = 1.85, both held to 1. It hands each half its growth, so each grows the two
    // branches of its four that stand below 0.5. (Read at the node, 0.65 at 0.2 would give that
    // lower tree the nodes i / 7.15, three of them below 0.5.)
    struct Row {
        std::string upperLines;
        std::vector<std::array<double, 3>> dense;
        char const* lowerVersion;
        bool onTheTip;
        std::size_t lowerTrees, mesh, objects;
        char const* why;
    };
    Row const rows[] = {
        {"", flat(1), "", false, 4, 4, 4, "density 1: N"},
        {"", flat(2), "", false, 4, 4, 4, "a Dense above 1 is held to 1: N"},
        {"", flat(0.5), "", false, 4, 9, 8,
         "density 0.5: trunc(10) - 1 in mesh mode, floor(8) in objects mode"},
        {"", flat(0.5), "Version 3\n", false, 4, 4, 8, "version 3 keeps N in mesh mode"},
        {"", ramp(0.5, 2), "", true, 1, 4, 4, "the tip reads 2 at the end of the ramp, held to 1"},
        {"", flat(0.5), "", true, 1, 9, 8, "on the tip as along the stem"},
        {"Version 4\nIniScale {0.5,0,1}\n", ramp(0.25, 2.25), "", false, 2, 2, 2,
         "version 4 grown to half reads Dense along its grown length"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::string const upper = row.onTheTip
                                      ? tree(row.upperLines, 0.5, row.dense, 0.3, "B") + tube("Stem") +
                                            importtest::childrenBlock({"K"})
                                      : tree(row.upperLines, 0.5, row.dense, 0.3, "K") + tube("Stem");
        std::string const text = importtest::plant(
            {"X"},
            structText("X", upper) +
                structText("K", tree(row.lowerVersion, 0.4, flat(1), 0.3, "B") + tube("Stem")) +
                structText("B",
                           "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Leaf\"\n}\n"));
        // On the tip the upper tree's own four boxes come with the lower tree's.
        std::size_t const upperBoxes = row.onTheTip ? 4 : 0;
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            std::size_t const want = std::string(mode) == "mesh" ? row.mesh : row.objects;
            EXPECT_EQ(facesOf(imported(text, mode), "B_Leaf"), 6 * (row.lowerTrees * want + upperBoxes));
        }
    }
}

TEST_F(TreeBelowATree, ATreeBelowAHydraOrWreathStartsAtTheThicknessItsStemHandsDown) {
    // The upper tree is 0.5 of the tube's 50 thick throughout and hands that to what hangs on
    // its nodes; the lower tree, 0.4 of it throughout, is 0.4 * 0.5 * 50 = 10 wide. With the
    // branch angle 0, a hydra of one copy (turned about x by pi) and a wreath of one copy at
    // radius 0, the lower trees stand on the upper tree's axis, so their corners lie 10 from it.
    struct Row {
        char const* between;
        char const* why;
    };
    Row const rows[] = {
        {"", "a plain struct hands the thickness on"},
        {"Hydra {\nNumber {1,1,500}\n}\n", "a hydra hands each copy the thickness it was handed"},
        {"Wreath {\nNumber {1,1,500}\nTranslation {0,0,10}\n}\n", "so does a wreath"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::string const text =
            importtest::plant({"X"}, structText("X", tree("", 0.5, flat(1), 0, "H") + tube("Stem")) +
                                         structText("H", row.between, {"K"}) +
                                         structText("K", tree("", 0.4, flat(1), 0, "") + tube("Bark")));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            ObjFile const obj = imported(text, mode);
            std::array<double, 2> widest{0, 0};
            for (std::size_t f = 0; f < obj.corners.size(); ++f) {
                bool const lower = obj.faceMaterials[f] == "K_Bark";
                for (std::size_t i : obj.corners[f]) {
                    double& w = widest[lower ? 1 : 0];
                    w = std::max(w, std::hypot(obj.vertices[i][0], obj.vertices[i][2]));
                }
            }
            EXPECT_NEAR(widest[0], 25.0, 1e-9) << "the upper tree";
            EXPECT_NEAR(widest[1], 10.0, 1e-9) << "the lower trees";
        }
    }
}

TEST_F(TreeBelowATree, ATreeBelowAPhiBallCountsItsBranchesByTheDensityItsStemHandsDown) {
    // The phi-ball hands each copy the density it was handed, as the hydra does, so each of
    // its three lower trees on each of the upper tree's four nodes grows what it would on the
    // stem directly: 4 branches under a density of 1; under 0.5, trunc((4 + 1) / 0.5) - 1 = 9 in
    // mesh mode and floor(4 / 0.5) = 8 in objects mode (the count the README names).
    struct Row {
        double dense;
        std::size_t mesh, objects;
    };
    Row const rows[] = {{1, 4, 4}, {0.5, 9, 8}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.dense);
        std::string const text = importtest::plant(
            {"X"}, structText("X", tree("", 0.5, flat(row.dense), 0.3, "P") + tube("Stem")) +
                       structText("P", "PhiBall {\nNumber {3,1,500}\nRadius {0.35,0,10}\n}\n", {"K"}) +
                       structText("K", tree("", 0.4, flat(1), 0.3, "B") + tube("Bark")) +
                       structText("B", "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Leaf\"\n}\n"));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            std::size_t const want = std::string(mode) == "mesh" ? row.mesh : row.objects;
            EXPECT_EQ(facesOf(imported(text, mode), "B_Leaf"), 6 * 4 * 3 * want);
        }
    }
}
