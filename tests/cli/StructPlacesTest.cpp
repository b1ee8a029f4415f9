// A struct with switch words, a Hide line or two parents, below a stem or a copier, in both
// modes, against places worked out by hand: switch words show or hide a copy and change nothing
// of where the struct stands, how it is turned and scaled, or what its stem hands it; a hidden
// struct draws nothing, nor anything below it; a struct two parents name stands at each place
// with what that place hands it.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"

namespace {

using namespace clitest;
using importtest::profile;
using importtest::structText;
using Place = std::array<double, 3>;

char const* const kModes[] = {"mesh", "objects"};

/// Switch words that show the struct on the copy of index 0 (the one a stem's single node or tip
/// hands down): one word with bit 1 clear, two words with bit 19 clear, and a bit clear in each.
char const* const kShowingFirst[] = {"0xfffd", "0xffff,0xfff7", "0xfffb,0xfffe"};

std::string switchBlock(std::string const& words) {
    return words.empty() ? "" : "Switch {\n" + words + "\n}\n";
}

std::string box(char const* color) {
    return "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"" + std::string(color) + "\"\n}\n";
}

std::string tube(char const* color) {
    return "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"" + std::string(color) + "\"\n}\n";
}

/// A straight tree three units long (300 at the unit 100), open at its tip, of `nodes` nodes at
/// i / (nodes + 1) of its length, its thickness falling from `foot` to `tip` along it (a
/// straight line: its smooth curve's handles lie on it), its branches leaving the stem at the
/// angle 0 (along it), with every profile block written and `branches` in its Branches.
std::string straightTree(int nodes, double foot, double tip, std::vector<std::string> const& branches) {
    auto flat = [](char const* name, double v) { return profile(name, {{0, v, 0}, {1, v, 0}}); };
    std::string text = "Tree {\nSegments {" + std::to_string(nodes + 2) + ",1,100}\nBranch_Num {" +
                       std::to_string(nodes) + ",1,100}\nLength {3,0,20}\nTop FALSE\n" +
                       profile("Shape", {{0, foot, 0}, {1, tip, 0}}) +
                       profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
                       profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) + flat("Branchiness", 1) +
                       flat("Screw", 1.2) + flat("Angle", 0) + flat("Dense", 1) + flat("Scale", 1) +
                       flat("GeomScale", 1) + flat("Phototropism", 0) + flat("Gravitropism", 0);
    if (!branches.empty())
        text += importtest::nameList("Branches", branches);
    return text + "}\n";
}

/// The tree of `straightTree` thick `shape` throughout, with `branch` (if any) on its nodes.
std::string straightTree(int nodes, double shape, std::string const& branch) {
    return straightTree(nodes, shape, shape, branch.empty() ? std::vector<std::string>{} : std::vector{branch});
}

/// The corners of the faces drawn in `material`, each once (told apart at a millionth of a unit).
std::vector<Place> cornersOf(ObjFile const& obj, std::string const& material) {
    std::set<std::array<long long, 3>> seen;
    std::vector<Place> out;
    for (std::size_t f = 0; f < obj.corners.size(); ++f) {
        if (obj.faceMaterials[f] != material)
            continue;
        for (std::size_t i : obj.corners[f]) {
            auto const& v = obj.vertices[i];
            if (seen.insert({std::llround(v[0] * 1e6), std::llround(v[1] * 1e6), std::llround(v[2] * 1e6)})
                    .second)
                out.push_back(v);
        }
    }
    return out;
}

class StructPlaces : public VerdoHost {
protected:
    ObjFile imported(std::string const& text, char const* mode) const {
        Imported r = importInMode(write("plant.vdr", text), mode);
        EXPECT_EQ(r.run.exit, 0) << mode << ": " << r.run.out << r.run.err;
        return r.obj;
    }
};

} // namespace

TEST_F(StructPlaces, AHydrasCopiesOfAMovedBoxStandWhereItsTransformPutsThem) {
    // A hydra of three tilts its copies about x by pi, -pi / 3 and pi / 3 (its Fan from -pi to pi
    // over t = 0, 1/3, 2/3). The box, 100 wide at the unit 100, is moved 0.5 along x by its
    // struct's Transform, which a turn about x leaves alone: every copy's centre stands at x = 50
    // on the hydra's axis. The switch words 0xfffd hide the copy of index 1. The one turned by pi
    // lies square, its corners at y, z = +-50; the one turned by pi / 3 reaches 50 (cos 60 deg +
    // sin 60 deg) = 68.30 from the axis along y and z.
    double const tilted = 50.0 * (std::cos(std::acos(-1.0) / 3.0) + std::sin(std::acos(-1.0) / 3.0));
    for (std::string const words : {"", "0xfffd"}) {
        SCOPED_TRACE(words.empty() ? "no switch words" : words);
        std::string const text = importtest::plant(
            {"X"}, structText("X", "Hydra {\nNumber {3,1,500}\n}\n", {"K"}) +
                       structText("K", "Transform {\nTranslation {0.5,-50,50} {0,-50,50} {0,-50,50}\n}\n" +
                                           switchBlock(words) + box("Box")));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            ObjFile const obj = imported(text, mode);
            std::size_t const boxes = words.empty() ? 3 : 2;
            ASSERT_EQ(obj.faces, 6 * boxes);
            std::vector<double> reaches;
            for (std::size_t b = 0; b < boxes; ++b) {
                Place centre{0, 0, 0};
                double reach = 0.0;
                for (std::size_t f = 6 * b; f < 6 * b + 6; ++f)
                    for (std::size_t i : obj.corners[f]) {
                        for (std::size_t k = 0; k < 3; ++k)
                            centre[k] += obj.vertices[i][k] / 24.0;
                        reach = std::max({reach, std::abs(obj.vertices[i][1]), std::abs(obj.vertices[i][2])});
                        EXPECT_NEAR(std::abs(obj.vertices[i][0] - 50.0), 50.0, 1e-9) << "x is 0 or 100";
                    }
                EXPECT_NEAR(centre[0], 50.0, 1e-9);
                EXPECT_NEAR(centre[1], 0.0, 1e-9);
                EXPECT_NEAR(centre[2], 0.0, 1e-9);
                reaches.push_back(reach);
            }
            std::sort(reaches.begin(), reaches.end());
            EXPECT_NEAR(reaches.front(), 50.0, 1e-9) << "the copy turned by pi lies square";
            // The hydra's Fan runs over its range's ends as the curve holds them, pi to a few
            // millionths.
            EXPECT_NEAR(reaches.back(), tilted, 1e-4) << "a copy turned by a third of pi";
        }
    }
}

TEST_F(StructPlaces, ABoxTurnedAndScaledOnATreesNodeStandsAsItsTransformSays) {
    // The tree's one node stands on its axis at half its 300 units, its branch frame upright (the
    // branch angle 0). The box, 100 wide, is scaled by (0.5, 0.7, 0.6) and turned about x by 0.5:
    // its corners (+-25, +-35, +-30) turn to y' = y cos 0.5 - z sin 0.5 across the stem and z' = y
    // sin 0.5 + z cos 0.5 along it. So each corner stands z' above the node and sqrt(25^2 + y'^2)
    // from the axis, whichever way the stem turns the node about itself and whichever sense the
    // turn about x takes: the four pairs (z', |y'|) are the same set for +-0.5.
    double const s = std::sin(0.5), c = std::cos(0.5);
    std::vector<std::array<double, 2>> want;
    for (double y : {35.0, -35.0})
        for (double z : {30.0, -30.0})
            for (int twice = 0; twice < 2; ++twice)
                want.push_back({y * s + z * c, std::hypot(25.0, y * c - z * s)});
    std::sort(want.begin(), want.end());
    std::string const transform =
        "Transform {\nScale {0.5,0,10} {0.7,0,10} {0.6,0,10}\nRotation {0.5,-3,3} {0,-3,3} {0,-3,3}\n}\n";
    std::vector<std::string> words{""};
    words.insert(words.end(), std::begin(kShowingFirst), std::end(kShowingFirst));
    for (std::string const& w : words) {
        SCOPED_TRACE(w.empty() ? "no switch words" : w);
        std::string const text = importtest::plant(
            {"X"}, structText("X", straightTree(1, 0.5, "K") + tube("Stem") + switchBlock(w)) +
                       structText("K", transform + switchBlock(w) + box("Box")));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            std::vector<Place> const corners = cornersOf(imported(text, mode), "K_Box");
            ASSERT_EQ(corners.size(), 8u);
            std::vector<std::array<double, 2>> got;
            for (Place const& p : corners)
                got.push_back({p[1] - 150.0, std::hypot(p[0], p[2])});
            std::sort(got.begin(), got.end());
            for (std::size_t i = 0; i < 8; ++i) {
                EXPECT_NEAR(got[i][0], want[i][0], 1e-6) << "height above the node, corner " << i;
                EXPECT_NEAR(got[i][1], want[i][1], 1e-6) << "distance from the axis, corner " << i;
            }
        }
    }
}

TEST_F(StructPlaces, ATreeWithSwitchWordsBelowATreeIsAsThickAndAsLongAsWithout) {
    // The upper tree, 0.5 of the tube's 50 thick, hands that to the tree on its node; the lower
    // one, 0.4 of it, stands along the axis from the node at 150 (branch angle 0), 0.4 * 0.5 * 50
    // = 10 from the axis, and grows its whole 300 units (the upper tree's Scale is 1): its open
    // top at 450. Its switch words show it on the node's copy and change nothing of that, nor how
    // its six-sided rings stand turned about its axis: its corners are those it has without them.
    std::vector<std::string> words{""};
    words.insert(words.end(), std::begin(kShowingFirst), std::end(kShowingFirst));
    std::map<std::string, std::vector<Place>> without;
    for (std::string const& w : words) {
        SCOPED_TRACE(w.empty() ? "no switch words" : w);
        std::string const text = importtest::plant(
            {"X"}, structText("X", straightTree(1, 0.5, "K") + tube("Stem")) +
                       structText("K", straightTree(1, 0.4, "") + tube("Bark") + switchBlock(w)));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            std::vector<Place> const corners = cornersOf(imported(text, mode), "K_Bark");
            ASSERT_FALSE(corners.empty());
            double widest = 0.0, top = -1e300, foot = 1e300;
            for (Place const& p : corners) {
                widest = std::max(widest, std::hypot(p[0], p[2]));
                top = std::max(top, p[1]);
                foot = std::min(foot, p[1]);
            }
            EXPECT_NEAR(widest, 10.0, 1e-9);
            EXPECT_NEAR(foot, 150.0, 1e-9);
            EXPECT_NEAR(top, 450.0, 1e-9);
            if (w.empty()) {
                without[mode] = corners;
                continue;
            }
            ASSERT_EQ(corners.size(), without[mode].size());
            for (std::size_t i = 0; i < corners.size(); ++i)
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(corners[i][k], without[mode][i][k], 1e-6) << "corner " << i;
        }
    }
}

TEST_F(StructPlaces, AHiddenStructBelowAHydraDrawsNothingNorWhatHangsOnIt) {
    // The hydra has nothing of its own to draw; what it copies is hidden, a box hung on it too.
    auto leafArea = "Primitive {\nType \"Area\"\nApplyProfil\n" +
                    profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) + "Use_GFXColor\nColor \"L\"\n}\n";
    struct Row {
        char const* kind;
        std::string body;
    };
    Row const rows[] = {
        {"Tree", straightTree(3, 0.4, "B") + tube("Bark")},
        {"Horn", "Horn {\nSegments {8,1,100}\nLength {2,0,20}\nTop FALSE\nRibs {\n\"B\"\n}\n}\n" + tube("Horn")},
        {"Leaf", "Leaf {\nSegments 8\nRibs {\n\"B\"\n}\n}\n" + leafArea},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.kind);
        std::string const text = importtest::plant(
            {"X"}, structText("X", "Hydra {\nNumber {3,1,500}\n}\n", {"K"}) + structText("K", row.body + "Hide\n") +
                       structText("B", box("Box")));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            EXPECT_EQ(imported(text, mode).faces, 0u);
        }
    }
}

TEST_F(StructPlaces, AStructTwoParentsNameStandsAtEachPlaceWithWhatThatPlaceHandsIt) {
    // The upper tree's two nodes stand at 100 and 200, a third and two thirds of its 300 units,
    // where its thickness, falling from 0.6 to 0.3, is 0.5 and 0.4. On each node hang B, a plain
    // struct with a box that holds K, and K itself: four places of K, two on each node, each along
    // the axis (branch angle 0) and as thick as the node hands it: 0.4 of the tube's 50 times 0.5
    // = 10 from the axis on the lower node, times 0.4 = 8 on the upper one, each grown its whole
    // 300 units (the upper tree's Scale is 1).
    std::string const text = importtest::plant(
        {"X"}, structText("X", straightTree(2, 0.6, 0.3, {"B", "K"}) + tube("Stem")) +
                   structText("B", box("Box"), {"K"}) + structText("K", straightTree(1, 0.4, "") + tube("Bark")));
    std::string const alone = importtest::plant({"K"}, structText("K", straightTree(1, 0.4, "") + tube("Bark")));
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        ObjFile const obj = imported(text, mode);
        EXPECT_EQ(obj.facesByMaterial.at("K_Bark"), 4 * imported(alone, mode).faces) << "four places of K";
        std::vector<Place> const corners = cornersOf(obj, "K_Bark");
        std::size_t lower = 0, upper = 0;
        for (Place const& p : corners) {
            double const r = std::hypot(p[0], p[2]);
            bool const onTheLowerNode = std::abs(r - 10.0) < 1e-9;
            EXPECT_TRUE(onTheLowerNode || std::abs(r - 8.0) < 1e-9) << "a corner " << r << " from the axis";
            (onTheLowerNode ? lower : upper) += 1;
            double const foot = onTheLowerNode ? 100.0 : 200.0;
            EXPECT_GE(p[1], foot - 1e-9);
            EXPECT_LE(p[1], foot + 300.0 + 1e-9);
        }
        EXPECT_EQ(lower, upper) << "as many rings on each node";
    }
}
