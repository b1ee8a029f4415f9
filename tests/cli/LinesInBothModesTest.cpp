// Lines of a component's block, of its struct and of its primitive that the two modes must draw
// alike, checked against figures worked out by hand from the classic components' rules: where
// a horn's or leaf's sideways moves take its tip, how a horn's twist turns its ribs, how far a
// phi-ball's offset lifts its copies, how a material lays its texture, where a tube's own move
// puts the stem, how wide a revo's rings are, and how a tree grown to a share of its length turns
// its branches about itself.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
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
using Place = std::array<double, 3>;

constexpr double kPi = std::numbers::pi;
char const* const kModes[] = {"mesh", "objects"};

/// The places of an OBJ's face corners, each once (told apart at a millionth of a unit).
std::vector<Place> cornerPlaces(ObjFile const& obj) {
    std::set<std::array<long long, 3>> seen;
    std::vector<Place> out;
    for (auto const& face : obj.corners)
        for (std::size_t i : face) {
            auto const& v = obj.vertices[i];
            if (seen.insert({std::llround(v[0] * 1e6), std::llround(v[1] * 1e6), std::llround(v[2] * 1e6)})
                    .second)
                out.push_back(v);
        }
    return out;
}

/// The mean of the n places highest up (largest y): a stem's top ring.
Place topRing(std::vector<Place> places, std::size_t n) {
    std::sort(places.begin(), places.end(), [](Place const& a, Place const& b) { return a[1] > b[1]; });
    Place m{0, 0, 0};
    for (std::size_t i = 0; i < n && i < places.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            m[k] += places[i][k] / double(n);
    return m;
}

/// The centre of each copy of a box: the mean of the corners of six faces in a row, from face
/// `first` on.
std::vector<Place> boxCentres(ObjFile const& obj, std::size_t first = 0) {
    std::vector<Place> out;
    for (std::size_t f = first; f + 6 <= obj.corners.size(); f += 6) {
        Place m{0, 0, 0};
        for (std::size_t g = f; g < f + 6; ++g)
            for (std::size_t i : obj.corners[g])
                for (std::size_t k = 0; k < 3; ++k)
                    m[k] += obj.vertices[i][k] / 24.0;
        out.push_back(m);
    }
    return out;
}

/// The range the texture coordinates of an OBJ's face corners span: u from, u to, v from, v to.
std::array<double, 4> uvRange(ObjFile const& obj) {
    std::array<double, 4> r{1e300, -1e300, 1e300, -1e300};
    for (auto const& face : obj.cornerUvs)
        for (std::size_t t : face)
            r = {std::min(r[0], obj.uvs[t][0]), std::max(r[1], obj.uvs[t][0]), std::min(r[2], obj.uvs[t][1]),
                 std::max(r[3], obj.uvs[t][1])};
    return r;
}

void expectRange(std::array<double, 4> const& got, std::array<double, 4> const& want) {
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-9) << "range " << k;
}

void expectPlace(Place const& got, Place const& want, double tolerance, std::string const& what) {
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << ", coordinate " << k;
}

/// A tube primitive of six points with a material of its own, so that both modes lay its texture.
std::string tube(std::string const& more = "") {
    return "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"Stem\"\n" + more + "}\n";
}

/// The horn of the sample's kind: ten steps 15 units tall at the unit 100, its thickness from
/// 0.18 to 0.14 of the tube's 50, open at its tip.
std::string horn(std::string const& lines) {
    return "Horn {\nSegments {10,1,100}\nMoveScale 1.5\nSmooth\nShape 0.18,0.14,\"id\",0,1\nTop FALSE\n" +
           lines + "}\n";
}

class BothModes : public VerdoHost {
protected:
    /// The file's OBJ in each mode, with any further options of the command line.
    std::map<std::string, ObjFile> both(std::string const& text, std::vector<std::string> const& more = {}) {
        std::string const file = write("plant.vdr", text);
        std::map<std::string, ObjFile> out;
        for (char const* mode : kModes) {
            Imported r = importInMode(file, mode, more);
            EXPECT_EQ(r.run.exit, 0) << mode << ": " << r.run.err;
            out[mode] = std::move(r.obj);
        }
        return out;
    }
};

} // namespace

TEST_F(BothModes, AHornsSidewaysMovesTakeItsTipAsFarInBothModes) {
    // The classic horn steps 1.5 / 10 of its length at a time; TrX moves it 3u per unit of length
    // sideways at the step's start u = j / 10 (TrY likewise, towards the host's -z). After ten steps
    // its tip is 0.15 * 0.3 * (0 + 0.1 + ... + 0.9) = 0.2025 aside and 1.5 up, times the unit.
    struct Row {
        char const* line;
        double unit;
        Place tip;
    };
    Row const rows[] = {
        {"TrX 0,0.3,\"id\",-20,20", 100, {20.25, 150, 0}},
        {"TrY 0,0.3,\"id\",-20,20", 100, {0, 150, -20.25}},
        {"TrX 0,0.3,\"id\",-20,20", 37, {7.4925, 55.5, 0}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.line) + " at the unit " + std::to_string(row.unit));
        auto const objs =
            both(importtest::plant({"X"}, structText("X", horn(std::string(row.line) + "\n") + tube())),
                 {"--unit", std::to_string(row.unit)});
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            // The top ring's six points stand around the path's end in either mode: level in mesh
            // mode, turned with the path in objects mode.
            expectPlace(topRing(cornerPlaces(objs.at(mode)), 6), row.tip, 1e-9 * row.unit, "the tip");
        }
    }
}

TEST_F(BothModes, ALeafsSidewaysMoveTakesItsTipAsFarInBothModes) {
    // A leaf is one unit long in six steps of 1/6; TrX moves it 3u per unit aside at u = j / 6:
    // (1/6) * 3 * (0 + 1/6 + ... + 5/6) = 1.25, times the unit, and 1 up. Both modes close the
    // blade to that point.
    std::string const leaf =
        "Leaf {\nSegments 6\nTrX 0,3,\"id\",-20,20\n}\n"
        "Primitive {\nType \"Area\"\nApplyProfil\nProfil {\nSize 3\n0,0.08,0\n0,0,0\n0,0.08,0\n}\n}\n";
    auto const objs = both(importtest::plant({"X"}, structText("X", leaf)));
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        expectPlace(topRing(cornerPlaces(objs.at(mode)), 1), {125, 100, 0}, 1e-9, "the tip");
    }
}

TEST_F(BothModes, AHornsTwistTurnsItsRibsAlikeInBothModes) {
    // Screw 0 to 3.14 twists the horn by 3.14u: the rib at step i (i = 1 .. 9, 15i up) is the box K,
    // a cube of 100 at the unit 100, turned about the stem by 0.314 i. Its corners so stand at the
    // centre (0, 15i, 0) plus (+-50, +-50, +-50) turned about the vertical by that angle, one way
    // or the other. Objects mode hangs each rib with its mirror across the stem, the same cube.
    std::string const text = importtest::plant(
        {"X"},
        structText("X", horn("Screw 0,3.14,\"id\",-50,50\n" + importtest::nameList("Ribs", {"K"})) + tube()) +
            structText("K", importtest::kBoxPrimitive));
    auto const objs = both(text);
    auto ribCorners = [](ObjFile const& obj) {
        std::set<std::array<long long, 3>> out;
        for (Place const& p : cornerPlaces(obj))
            if (std::hypot(p[0], p[2]) > 20) // the stem is some 9 units thick
                out.insert({std::llround(p[0] * 1e6), std::llround(p[1] * 1e6), std::llround(p[2] * 1e6)});
        return out;
    };
    auto predicted = [](double sign) {
        std::set<std::array<long long, 3>> out;
        for (int i = 1; i <= 9; ++i) {
            double const a = sign * 0.314 * i;
            for (double x : {-50.0, 50.0})
                for (double y : {-50.0, 50.0})
                    for (double z : {-50.0, 50.0}) {
                        double const tx = x * std::cos(a) - z * std::sin(a);
                        double const tz = x * std::sin(a) + z * std::cos(a);
                        out.insert({std::llround(tx * 1e6), std::llround((15.0 * i + y) * 1e6),
                                    std::llround(tz * 1e6)});
                    }
        }
        return out;
    };
    auto const mesh = ribCorners(objs.at("mesh"));
    auto const objects = ribCorners(objs.at("objects"));
    ASSERT_EQ(mesh.size(), 9u * 8u);
    bool const either = mesh == predicted(1.0) || mesh == predicted(-1.0);
    EXPECT_TRUE(either) << "each rib turned by its step's twist";
    EXPECT_EQ(objects, mesh) << "the pairs stand on the mesh-mode ribs";
}

TEST_F(BothModes, APhiBallsOffsetLiftsItsCopiesAlikeInBothModes) {
    // Trans 0.5 lifts every copy by 0.5 times the unit along the ball's axis (the host's y), after
    // it is placed on the ball: the same ball without the line, 50 higher. Objects mode follows the
    // classic ball's profile with the phyllotaxis's own spacing, within a twentieth of a unit.
    auto ball = [](std::string const& trans) {
        return importtest::plant(
            {"X"},
            structText("X",
                       "PhiBall {\nNumber {12,1,500}\nRadius {0.35,0,10}\nFan 1.3,1.5,\"id\",0,3.14159\n" +
                           trans + "}\n" + importtest::kBoxPrimitive));
    };
    auto const flat = both(ball(""));
    auto const lifted = both(ball("Trans 0.5,0.5,\"id\",-10,10\n"));
    std::vector<Place> const before = boxCentres(flat.at("mesh"));
    ASSERT_EQ(before.size(), 12u);
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        std::vector<Place> const after = boxCentres(lifted.at(mode));
        ASSERT_EQ(after.size(), before.size());
        double const tolerance = std::string(mode) == "mesh" ? 1e-9 : 0.05;
        for (std::size_t i = 0; i < after.size(); ++i)
            expectPlace(after[i], {before[i][0], before[i][1] + 50, before[i][2]}, tolerance,
                        "copy " + std::to_string(i));
    }
}

TEST_F(BothModes, AMaterialLaysItsTextureAlikeInBothModes) {
    // Mesh mode lays a material's texture as (u / scale s - shift s, v / scale t - shift t) over
    // the raw coordinates, which a horn's ten rows run from 0 to 10 in t, and its tag flips v into
    // the OBJ's 1 + v. Scale and shift are the material's only with Texture_Handler 1. So with
    // scales 2 and 3 and shifts 0.25 and 0.5: u from -0.25 to 0.25, v from 0.5 to 1 + 10/3 - 0.5;
    // without the handler (or with 0): u from 0 to 1, v from 1 to 11. Every corner takes the same
    // coordinates in both modes, but that the host's circle runs around the other way: a plain
    // tube's u is mirrored about the middle of its range.
    struct Row {
        char const* handler;
        std::array<double, 4> range;
    };
    std::string const lines =
        "Texture_ScaleS {2,0.01,10}\nTexture_ScaleT {3,0.01,10}\nTexture_ShiftS {0.25,-10,10}\n"
        "Texture_ShiftT {0.5,-10,10}\n";
    Row const rows[] = {
        {"Texture_Handler 1\n", {-0.25, 0.25, 0.5, 1 + 10 / 3.0 - 0.5}},
        {"", {0, 1, 1, 11}},
        {"Texture_Handler 0\n", {0, 1, 1, 11}},
    };
    std::string const square =
        "ApplyProfil3D\nProfil {\nSize 4\n0.5,0.5,0\n-0.5,0.5,0\n-0.5,-0.5,0\n0.5,-0.5,0\n}\n";
    for (bool const circle : {false, true})
        for (Row const& row : rows) {
            SCOPED_TRACE(std::string(circle ? "a circle" : "a square") + ", " + row.handler);
            auto const objs = both(importtest::plant(
                {"X"}, structText("X", horn("") + tube((circle ? "" : square) + lines + row.handler))));
            std::map<std::string, std::multiset<std::array<long long, 5>>> corners;
            for (char const* mode : kModes) {
                SCOPED_TRACE(mode);
                ObjFile const& obj = objs.at(mode);
                for (std::size_t f = 0; f < obj.corners.size(); ++f) {
                    EXPECT_EQ(obj.faceMaterials[f], "X_Stem");
                    ASSERT_EQ(obj.cornerUvs[f].size(), obj.corners[f].size());
                }
                std::array<double, 4> const range = uvRange(obj);
                expectRange(range, row.range);
                for (std::size_t f = 0; f < obj.corners.size(); ++f)
                    for (std::size_t c = 0; c < obj.corners[f].size(); ++c) {
                        auto const& p = obj.vertices[obj.corners[f][c]];
                        auto const& t = obj.uvs[obj.cornerUvs[f][c]];
                        double const u =
                            circle && std::string(mode) == "objects" ? range[0] + range[1] - t[0] : t[0];
                        corners[mode].insert({std::llround(p[0] * 1e6), std::llround(p[1] * 1e6),
                                              std::llround(p[2] * 1e6), std::llround(u * 1e6),
                                              std::llround(t[1] * 1e6)});
                    }
            }
            EXPECT_TRUE(corners["mesh"] == corners["objects"]) << "each corner's place and coordinates";
        }
}

TEST_F(BothModes, ASolidsMaterialLaysItsTextureAlikeInBothModes) {
    // A box's faces run their raw coordinates from 0 to 1 in either mode; scales 2 and 3 with
    // shifts 0.25 and 0.5 lay them from -0.25 to 0.25 in u and 1 + 0 / 3 - 0.5 to 1 + 1/3 - 0.5 in v.
    std::string const box =
        "Primitive {\nType \"Box\"\nResolution 1\nTexture_Handler 1\nTexture_ScaleS {2,0.01,10}\n"
        "Texture_ScaleT {3,0.01,10}\nTexture_ShiftS {0.25,-10,10}\nTexture_ShiftT {0.5,-10,10}\n}\n";
    auto const objs = both(importtest::plant({"X"}, structText("X", box)));
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        ObjFile const& obj = objs.at(mode);
        ASSERT_EQ(obj.faces, 6u);
        expectRange(uvRange(obj), {-0.25, 0.25, 0.5, 1 + 1 / 3.0 - 0.5});
    }
}

TEST_F(BothModes, ATubesOwnMoveShiftsTheStemByItOnceInBothModes) {
    // The tube's Translation (0.1, 0.2, 0) is 0.1 and 0.2 times the unit; it moves the cross-section
    // within its plane, so the bottom ring, 0.18 of the tube wide, stands 0.18 of that aside: x
    // 0.018 unit, and the engine's y 0.036 unit, the host's -z. Mesh mode once took the move times
    // the unit a second time.
    for (double const unit : {100.0, 37.0}) {
        SCOPED_TRACE(unit);
        auto const objs = both(
            importtest::plant({"X"}, structText("X", horn("") + tube("Transform {\nTranslation {0.1,-50,50} "
                                                                     "{0.2,-50,50} {0,-50,50}\n}\n"))),
            {"--unit", std::to_string(unit)});
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            std::vector<Place> places = cornerPlaces(objs.at(mode));
            for (Place& p : places)
                p[1] = -p[1]; // the lowest ring first
            Place bottom = topRing(places, 6);
            bottom[1] = -bottom[1];
            expectPlace(bottom, {0.018 * unit, 0, -0.036 * unit}, 1e-9 * unit, "the bottom ring");
        }
    }
}

TEST_F(BothModes, ARevosRingsStandAtTheirProfilePointsAlikeInBothModes) {
    // The classic revo lays ring i at the height of profile point i with its radius held to
    // [0, 1] times the tube's 50: a point 1.5 wide draws 50, and uneven heights keep each radius
    // at its own height.
    struct Row {
        char const* profile;
        double height, radius;
    };
    Row const rows[] = {
        {"0.5,0,0\n1.5,0,1\n0.5,0,2\n", 100, 50},
        {"0.5,0,0\n0.25,0,1\n0.5,0,3\n", 100, 12.5},
        {"0.5,0,0\n0.25,0,1\n0.5,0,3\n", 300, 25},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.profile);
        std::string const revo = std::string("Revo {\nShape {\nSize 3\n") + row.profile + "}\n}\n" +
                                 "Primitive {\nType \"Tube\"\nPoints 6\n}\n";
        auto const objs = both(importtest::plant({"X"}, structText("X", revo)));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            double widest = 0.0;
            int ring = 0;
            for (Place const& p : cornerPlaces(objs.at(mode)))
                if (std::abs(p[1] - row.height) < 1e-9) {
                    widest = std::max(widest, std::hypot(p[0], p[2]));
                    ++ring;
                }
            EXPECT_EQ(ring, 6);
            EXPECT_NEAR(widest, row.radius, 1e-9);
        }
    }
}

TEST_F(BothModes, ATreeBelowFullGrowthTurnsItsBranchesByTheScrewAlongItsGrownLengthInBothModes) {
    // A straight tree with four nodes at 0.2 .. 0.8 of its length and a Screw from 0.2 to 0.9
    // (times the file's 3.2360678: radians). The classic tree turns each branch about the stem
    // from the one before (the first from a start that growth does not change) by the Screw at
    // the node's place along the grown stem. Grown to IniScale 0.5, branches stand at the nodes
    // 0.2 and 0.4, read at 0.4 and 0.8; fully grown the first is read at 0.2. So:
    // - the second branch stands 3.2360678 (0.2 + 0.7 0.8) = 2.45941 rad about the stem from the
    //   first;
    // - the first stands 3.2360678 0.7 (0.4 - 0.2) = 0.45305 rad from where it stands at full
    //   growth.
    auto tree = [](char const* iniScale) {
        using importtest::profile;
        auto flat = [](char const* name, double v) { return profile(name, {{0, v, 0}, {1, v, 0}}); };
        std::string const body =
            std::string("Tree {\nSegments {6,1,100}\nBranch_Num {4,1,100}\nLength {3,0,20}\nTop FALSE\n") +
            iniScale + profile("Shape", {{0, 0.4, 0}, {1, 0.2, 0}}) + flat("Deviate", 0) +
            flat("Kruschtl", 0) + flat("Branchiness", 1) + profile("Screw", {{0, 0.2, 0}, {1, 0.9, 0}}) +
            flat("Angle", 0.25) + flat("Dense", 1) + profile("Scale", {{0, 0.6, 0}, {1, 0.4, 0}}) +
            flat("GeomScale", 1) + flat("Phototropism", 0) + flat("Gravitropism", 0) +
            importtest::nameList("Branches", {"K"}) + "}\n" + tube();
        return importtest::plant(
            {"X"},
            structText("X", body) +
                structText("K", "Transform {\nTranslation {0,-9,9} {0,-9,9} {1,-9,9}\n}\nPrimitive {\nType "
                                "\"Box\"\nResolution 1\nUse_GFXColor\nColor \"Box\"\n}\n"));
    };
    // Each branch's box, moved a unit along the branch so that its centre shows which way the
    // branch leans, lowest first, as the direction from the stem (upright along y) to its centre.
    auto branches = [](ObjFile const& obj) {
        std::size_t first = 0;
        while (first < obj.faceMaterials.size() && obj.faceMaterials[first] != "K_Box")
            ++first;
        std::vector<Place> centres = boxCentres(obj, first);
        std::sort(centres.begin(), centres.end(), [](Place const& a, Place const& b) { return a[1] < b[1]; });
        std::vector<std::array<double, 2>> out;
        for (Place const& c : centres)
            out.push_back({c[0] / std::hypot(c[0], c[2]), c[2] / std::hypot(c[0], c[2])});
        return out;
    };
    auto between = [](std::array<double, 2> const& a, std::array<double, 2> const& b) {
        return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1], -1.0, 1.0));
    };
    auto const grown = both(tree("IniScale {0.5,0,1}\n"));
    auto const full = both(tree(""));
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        auto const half = branches(grown.at(mode));
        auto const whole = branches(full.at(mode));
        ASSERT_EQ(half.size(), 2u) << "branches at 0.2 and 0.4 of the length";
        ASSERT_EQ(whole.size(), 4u);
        EXPECT_NEAR(between(half[0], half[1]), 3.2360678 * (0.2 + 0.7 * 0.8), 1e-3);
        EXPECT_NEAR(between(whole[0], whole[1]), 3.2360678 * (0.2 + 0.7 * 0.4), 1e-3);
        EXPECT_NEAR(between(half[0], whole[0]), 3.2360678 * 0.7 * (0.4 - 0.2), 1e-3);
    }
}

namespace {

/// A straight tree of four nodes (the sweep's kind: Length 3, so 300 units tall at the unit 100,
/// 0.4 thick at its foot) on `primitive`, with `lines` added at the head of its block and
/// `inTree` at its end.
std::string fourNodeTree(std::string const& lines, std::string const& inTree, std::string const& primitive) {
    using importtest::profile;
    auto flat = [](char const* name, double v) { return profile(name, {{0, v, 0}, {1, v, 0}}); };
    return "Tree {\nSegments {6,1,100}\nBranch_Num {4,1,100}\nLength {3,0,20}\nTop FALSE\n" + lines +
           profile("Shape", {{0, 0.4, 0}, {0.5, 0.3, 0}, {1, 0.12, 0}}) + flat("Deviate", 0) + flat("Kruschtl", 0) +
           flat("Branchiness", 1) + flat("Screw", 1.2) + profile("Angle", {{0, 0.3, 0}, {1, 0.25, 0}}) +
           flat("Dense", 1) + profile("Scale", {{0, 0.8, 0}, {1, 0.35, 0}}) + flat("GeomScale", 1) +
           flat("Phototropism", 0) + flat("Gravitropism", 0) + inTree + "}\n" + primitive;
}

/// The tree of `fourNodeTree` on the tube, with `lines` added to its block and K hung in `list`
/// ("Branches", or "Children" for its tip). K is a box of half the unit's size moved off its
/// origin by its primitive's Transform to `move` (in units of 100), with a material of its own.
std::string treeWithAMovedBox(std::string const& lines, char const* list, Place const& move) {
    std::string const body =
        fourNodeTree(lines, std::string(list) == "Branches" ? importtest::nameList("Branches", {"K"}) : "",
                     tube()) +
        (std::string(list) == "Children" ? importtest::childrenBlock({"K"}) : "");
    std::ostringstream box;
    box << "Primitive {\nType \"Box\"\nResolution 1\nTransform {\nScale {0.5,0,10} {0.5,0,10} {0.5,0,10}\n"
        << "Translation {" << move[0] << ",-50,50} {" << move[1] << ",-50,50} {" << move[2] << ",-50,50}\n}\n"
        << "Use_GFXColor\nColor \"Box\"\n}\n";
    return importtest::plant({"X"}, structText("X", body) + structText("K", box.str()));
}

/// The centre of each copy of the box K, in the order the OBJ writes them.
std::vector<Place> movedBoxes(ObjFile const& obj) {
    std::size_t first = 0;
    while (first < obj.faceMaterials.size() && obj.faceMaterials[first] != "K_Box")
        ++first;
    return boxCentres(obj, first);
}

/// A half turn about the stem, upright along y through the origin.
Place halfTurnAboutTheStem(Place const& p) {
    return {-p[0], p[1], -p[2]};
}

} // namespace

TEST_F(BothModes, TheTipsChildOfAnOlderTreeStandsWhereTheClassicSpineTurnsItInBothModes) {
    // The box moved to (80, 30, 20) in its own frame hangs on the tip of a straight tree 300
    // units tall. A tree of version 6 stands turned a quarter turn back about its axis (-pi/2),
    // so the box stands at (30, -80) across the tip, 20 above it: (30, -80, 320) in the file's
    // axes. An older tree stands turned a half turn about its axis, and its stem turns its whole
    // spine, the tip with it, by another half turn: the box stands at its own move, (80, 30, 320).
    // The OBJ writes the file's (x, y, z) as (-x, z, y).
    struct Row {
        int version;
        Place want;
    };
    Row const rows[] = {{6, {-30, 320, -80}}, {5, {-80, 320, 30}}, {4, {-80, 320, 30}},
                        {3, {-80, 320, 30}},  {2, {-80, 320, 30}}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.version);
        auto const obj =
            both(treeWithAMovedBox("Version " + std::to_string(row.version) + "\n", "Children", {0.8, 0.3, 0.2}));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            std::vector<Place> const boxes = movedBoxes(obj.at(mode));
            ASSERT_EQ(boxes.size(), 1u);
            expectPlace(boxes[0], row.want, 1e-6, "the tip's box");
        }
    }
}

TEST_F(BothModes, APairsSecondBranchStandsByEachModesRuleAndEveryArrangementAbove5HangsPairs) {
    // Pairs 4 and 5 hang a second branch on each node; so does every value above 5, whose first
    // branches stand where Pairs 0 puts its single ones (a start of pi and the Screw's turn from
    // node to node), as those of 4 and 5 stand where Pairs 2 and 3 put theirs. Mesh mode tilts the
    // second branch the other way about the node's x axis: that is the first branch, with its
    // child's own x and y reversed, turned a half turn about the stem. Objects mode hangs a whorl
    // of two: the first branch turned a half turn about the stem. A child moved along its own z
    // alone stands alike in both.
    struct Row {
        int pairs, single;
    };
    Row const rows[] = {{4, 2}, {5, 3}, {6, 0}, {7, 0}, {9, 0}};
    auto near = [](Place const& a, Place const& b) {
        return std::abs(a[0] - b[0]) < 1e-6 && std::abs(a[1] - b[1]) < 1e-6 && std::abs(a[2] - b[2]) < 1e-6;
    };
    for (Row const& row : rows)
        for (Place const& move : {Place{0.8, 0.3, 0.2}, Place{0, 0, 0.5}}) {
            SCOPED_TRACE("Pairs " + std::to_string(row.pairs) + ", the box moved by (" + std::to_string(move[0]) +
                         ", " + std::to_string(move[1]) + ", " + std::to_string(move[2]) + ")");
            auto pairsLine = [](int p) { return "Pairs " + std::to_string(p) + "\n"; };
            auto const paired = both(treeWithAMovedBox(pairsLine(row.pairs), "Branches", move));
            auto const single = both(treeWithAMovedBox(pairsLine(row.single), "Branches", move));
            auto const reversed =
                both(treeWithAMovedBox(pairsLine(row.single), "Branches", {-move[0], -move[1], move[2]}));
            for (char const* mode : kModes) {
                SCOPED_TRACE(mode);
                std::vector<Place> const boxes = movedBoxes(paired.at(mode));
                std::vector<Place> const firsts = movedBoxes(single.at(mode));
                std::vector<Place> const mirrored = movedBoxes(reversed.at(mode));
                ASSERT_EQ(firsts.size(), 4u) << "a branch on each of the four nodes";
                ASSERT_EQ(mirrored.size(), 4u);
                ASSERT_EQ(boxes.size(), 8u) << "a pair on each node";
                std::vector<bool> taken(boxes.size(), false);
                auto take = [&](Place const& want, char const* what) {
                    for (std::size_t i = 0; i < boxes.size(); ++i)
                        if (!taken[i] && near(boxes[i], want)) {
                            taken[i] = true;
                            return;
                        }
                    ADD_FAILURE() << "no " << what << " box at " << want[0] << ", " << want[1] << ", " << want[2];
                };
                bool const mesh = std::string(mode) == "mesh";
                for (std::size_t n = 0; n < 4; ++n) {
                    take(firsts[n], "first");
                    take(halfTurnAboutTheStem(mesh ? mirrored[n] : firsts[n]), "second");
                }
            }
        }
}

TEST_F(BothModes, TheFirstRingOfAnOlderTreeStandsWhereTheClassicSpineTurnsItInBothModes) {
    // The foot ring of a straight tree, 0.4 thick there, at the unit 100. A 5-point Tube's points
    // stand at (50 sin a, 50 cos a), a = 2 pi k / 5; moved by its Transform (0.1, 0.2) they stand
    // 10 and 20 farther. An Area runs from x = 50 to -50 with its Profil's heights read
    // backwards: (50, 20), (0, 30), (-50, 10). The ring is the cross-section times 0.4 in the
    // spine's first frame, the identity. A tree of version 6 stands turned -pi/2 about its axis:
    // (x, y) goes to (y, -x). An older tree's spine turns its frames half about its axis, and the
    // tree stands turned half about it: (x, y) stays. The OBJ writes (x, y, z) as (x, z, -y). The
    // Area's texture u runs along its outline in both modes, so each corner keeps its own.
    std::vector<std::array<double, 2>> tube5, moved;
    for (int k = 0; k < 5; ++k) {
        double const a = 2.0 * kPi * k / 5.0;
        tube5.push_back({50.0 * std::sin(a), 50.0 * std::cos(a)});
        moved.push_back({50.0 * std::sin(a) + 10.0, 50.0 * std::cos(a) + 20.0});
    }
    std::vector<std::array<double, 2>> const area{{50, 20}, {0, 30}, {-50, 10}};
    struct Row {
        std::string primitive;
        std::vector<std::array<double, 2>> const* section;
    };
    Row const rows[] = {
        {"Primitive {\nType \"Tube\"\nPoints 5\n}\n", &tube5},
        {"Primitive {\nType \"Tube\"\nPoints 5\nTransform {\nTranslation {0.1,-50,50} {0.2,-50,50} "
         "{0,-50,50}\n}\n}\n",
         &moved},
        {"Primitive {\nType \"Area\"\nApplyProfil\n" +
             importtest::profile("Profil", {{0, 0.1, 0}, {0, 0.3, 0}, {0, 0.2, 0}}) + "}\n",
         &area},
    };
    for (Row const& row : rows)
        for (int version : {3, 2, 5, 6}) {
            SCOPED_TRACE(row.primitive + "version " + std::to_string(version));
            std::vector<Place> want;
            for (auto const& [x, y] : *row.section)
                want.push_back(version < 6 ? Place{0.4 * x, 0, -0.4 * y} : Place{0.4 * y, 0, 0.4 * x});
            std::string const tree = fourNodeTree("Version " + std::to_string(version) + "\n", "", row.primitive);
            auto const objs = both(importtest::plant({"X"}, structText("X", tree)));
            for (char const* mode : kModes) {
                SCOPED_TRACE(mode);
                std::vector<Place> foot;
                for (Place const& p : cornerPlaces(objs.at(mode)))
                    if (std::abs(p[1]) < 1e-9)
                        foot.push_back(p);
                ASSERT_EQ(foot.size(), want.size());
                for (Place const& w : want) {
                    auto apart = [&w](Place const& p) { return std::hypot(p[0] - w[0], p[2] - w[2]); };
                    auto const nearest = std::min_element(
                        foot.begin(), foot.end(), [&](Place const& a, Place const& b) { return apart(a) < apart(b); });
                    expectPlace(*nearest, w, 1e-6, "a corner of the foot ring");
                }
                // The Area's texture u runs along its outline, 0, 0.5 and 1 at its three points.
                ObjFile const& obj = objs.at(mode);
                for (std::size_t f = 0; row.section == &area && f < obj.corners.size(); ++f)
                    for (std::size_t i = 0; i < obj.corners[f].size() && i < obj.cornerUvs[f].size(); ++i) {
                        auto const& v = obj.vertices[obj.corners[f][i]];
                        for (std::size_t k = 0; k < want.size(); ++k) {
                            if (std::hypot(v[0] - want[k][0], v[1], v[2] - want[k][2]) < 1e-6) {
                                EXPECT_NEAR(obj.uvs[obj.cornerUvs[f][i]][0], k / 2.0, 1e-9) << "u at point " << k;
                            }
                        }
                    }
            }
        }
}

namespace {

/// A straight tree with four nodes at 0.2 .. 0.8 of its height, every profile written, Angle and
/// GeomScale as given; its Branches a box moved a tenth of a unit along the branch, so that the
/// box's centre shows where the branch's frame leads.
std::string fourNodeTree(std::vector<std::array<double, 3>> const& angle,
                         std::vector<std::array<double, 3>> const& geomScale) {
    using importtest::profile;
    auto flat = [](char const* name, double v) { return profile(name, {{0, v, 0}, {1, v, 0}}); };
    std::string const body =
        std::string("Tree {\nSegments {6,1,100}\nBranch_Num {4,1,100}\nLength {3,0,20}\nTop FALSE\n") +
        profile("Shape", {{0, 0.5, 0}, {1, 0.2, 0}}) + flat("Deviate", 0) + flat("Kruschtl", 0) +
        flat("Branchiness", 1) + flat("Screw", 1.2) + profile("Angle", angle) + flat("Dense", 1) +
        profile("Scale", {{0, 0.8, 0}, {1, 0.35, 0}}) + profile("GeomScale", geomScale) +
        flat("Phototropism", 0) + flat("Gravitropism", 0) + importtest::nameList("Branches", {"K"}) + "}\n" +
        tube();
    return importtest::plant(
        {"X"},
        structText("X", body) +
            structText("K", "Transform {\nTranslation {0,-9,9} {0,-9,9} {0.1,-9,9}\n}\nPrimitive {\nType "
                            "\"Box\"\nResolution 1\nUse_GFXColor\nColor \"Box\"\n}\n"));
}

/// The way from each node of such a tree (the stem upright along y, the nodes a fifth of its
/// height apart) to its box's centre, lowest first.
std::vector<Place> branchOffsets(ObjFile const& obj) {
    double height = 0.0;
    std::size_t first = 0;
    while (first < obj.faceMaterials.size() && obj.faceMaterials[first] != "K_Box") {
        for (std::size_t i : obj.corners[first])
            height = std::max(height, obj.vertices[i][1]);
        ++first;
    }
    std::vector<Place> centres = boxCentres(obj, first);
    std::sort(centres.begin(), centres.end(), [](Place const& p, Place const& q) { return p[1] < q[1]; });
    for (std::size_t i = 0; i < centres.size(); ++i)
        centres[i][1] -= height * double(i + 1) / 5.0;
    return centres;
}

/// The values at the nodes 0.2, 0.4, 0.6 and 0.8 of the smooth curve through (0, a) (0.45, a)
/// (0.5, b) (1, b). Its handles are a third of a segment wide, on the mean of the two chords'
/// slopes: between (0, a) and (0.45, a) it is a - 4.5 (b - a) t^2 (1 - t), t = x / 0.45, and
/// between (0.5, b) and (1, b) it is b + 5 (b - a) t (1 - t)^2, t = (x - 0.5) / 0.5, so it swings
/// past a before the step and past b after it.
std::array<double, 4> steppedAtTheNodes(double a, double b) {
    return {a - 4.5 * (b - a) * 80.0 / 729.0, a - 4.5 * (b - a) * 64.0 / 729.0, b + 5.0 * (b - a) * 0.128,
            b + 5.0 * (b - a) * 0.096};
}

/// Two such trees in both modes.
class FourNodeTrees : public BothModes {
protected:
    /// Per mode, the way from each node to its box's centre on each of the two trees; a mode
    /// where either tree has other than four branches fails the test and is left out.
    std::vector<std::pair<std::string, std::array<std::vector<Place>, 2>>> offsets(std::string const& a,
                                                                                   std::string const& b) {
        auto const first = both(a);
        auto const second = both(b);
        std::vector<std::pair<std::string, std::array<std::vector<Place>, 2>>> out;
        for (char const* mode : kModes) {
            std::array<std::vector<Place>, 2> o{branchOffsets(first.at(mode)),
                                                branchOffsets(second.at(mode))};
            EXPECT_EQ(o[0].size(), 4u) << mode;
            EXPECT_EQ(o[1].size(), 4u) << mode;
            if (o[0].size() == 4 && o[1].size() == 4)
                out.emplace_back(mode, o);
        }
        return out;
    }
};

} // namespace

TEST_F(FourNodeTrees, ATreesBranchesLeaveTheStemAtTheAngleItsSmoothAngleCurveSwingsToInBothModes) {
    // An Angle that steps from 0.1 to 0.9 between 0.45 and 0.5 (times pi: radians) tilts the
    // branches by -0.29506 pi, -0.21605 pi, 1.412 pi and 1.284 pi: the first two lean back past
    // the stem, the last two past straight down, each to the side opposite to where a flat Angle
    // leans it.
    std::array<double, 4> const tilts = steppedAtTheNodes(0.1 * kPi, 0.9 * kPi);
    auto const one = std::vector<std::array<double, 3>>{{0, 1, 0}, {1, 1, 0}};
    auto unit = [](Place const& d) {
        double const n = std::hypot(d[0], d[1], d[2]);
        return Place{d[0] / n, d[1] / n, d[2] / n};
    };
    for (auto const& [mode, o] :
         offsets(fourNodeTree({{0, 0.1, 0}, {0.45, 0.1, 0}, {0.5, 0.9, 0}, {1, 0.9, 0}}, one),
                 fourNodeTree({{0, 0.3, 0}, {1, 0.3, 0}}, one))) {
        SCOPED_TRACE(mode);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            Place const s = unit(o[0][i]);
            Place const f = unit(o[1][i]);
            // The tilt from the stem's axis, and the side it leans to against the flat Angle's.
            EXPECT_NEAR(std::acos(std::clamp(s[1], -1.0, 1.0)), std::acos(std::cos(tilts[i])), 1e-3);
            EXPECT_NEAR(std::acos(std::clamp(f[1], -1.0, 1.0)), 0.3 * kPi, 1e-3);
            EXPECT_NEAR((s[0] * f[0] + s[2] * f[2]) / (std::hypot(s[0], s[2]) * std::hypot(f[0], f[2])),
                        std::sin(tilts[i]) > 0 ? 1.0 : -1.0, 1e-6);
        }
    }
}

TEST_F(FourNodeTrees, ATreesBranchFramesScaleByTheGeomScaleItsSmoothCurveSwingsBelowZeroToInBothModes) {
    // A GeomScale that steps from 0.1 to 0.6 between 0.45 and 0.5 scales the branches' frames by
    // -0.14691, -0.09753, 0.92 and 0.84: the first two turned inside out, each box's centre on the
    // far side of its node, a seventh and a tenth as far as with a GeomScale of 1.
    std::array<double, 4> const scales = steppedAtTheNodes(0.1, 0.6);
    auto const angle = std::vector<std::array<double, 3>>{{0, 0.3, 0}, {1, 0.3, 0}};
    for (auto const& [mode, o] :
         offsets(fourNodeTree(angle, {{0, 0.1, 0}, {0.45, 0.1, 0}, {0.5, 0.6, 0}, {1, 0.6, 0}}),
                 fourNodeTree(angle, {{0, 1, 0}, {1, 1, 0}}))) {
        SCOPED_TRACE(mode);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            auto const& [scaled, one] = o;
            double const along =
                scaled[i][0] * one[i][0] + scaled[i][1] * one[i][1] + scaled[i][2] * one[i][2];
            double const square = one[i][0] * one[i][0] + one[i][1] * one[i][1] + one[i][2] * one[i][2];
            EXPECT_NEAR(along / square, scales[i], 1e-3);
        }
    }
}
