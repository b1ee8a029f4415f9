// One plant file, two modes, swept over every classic component (and none), every primitive,
// with and without the component's profile blocks and with and without a child (for a tree,
// horn or leaf in the component's own list and in the struct's Children); then over the lines:
// from a file of each component that comes in alike, each line of its block, of its struct and
// of its primitive set away from its default, one at a time. Each file is imported through the
// program in both modes and the two OBJs are compared by their faces, points, bounds and each
// material's texture coordinates. Where the modes part, a table names the rule that makes them
// part and what it may change; every other file must come in alike, and no file may write a face
// of no area in either mode. The random plants are in RandomPlantsTest.cpp, the measure of a
// file in Sweep.h.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"
#include "Sweep.h"

namespace {

using namespace clitest;
using namespace sweeptest;
using importtest::profile;
using importtest::structText;

/// One file of the sweep: struct X of the component (or of none) on the primitive (or none),
/// under a camera, holding struct K, a box of resolution 1, as its child or not.
struct Case {
    std::string component, primitive;
    bool full = false; ///< every profile block (and line) of the component and primitive written
    /// '-' no child; 'K' the component's list of what it places (a tree's Branches, a horn's or
    /// leaf's Ribs), the struct's Children for any other; 'C' the struct's Children of a tree, horn
    /// or leaf.
    char child = '-';

    /// "b-", "bK", "bC", "F-", "FK" or "FC": bare or full, and the child.
    std::string variant() const { return std::string(full ? "F" : "b") + child; }
    std::string name() const { return component + " " + primitive + " " + variant(); }
};

/// The primitive's Resolution: the solids' segments.
constexpr int kResolution = 4;

std::string componentBody(Case const& c) {
    if (!c.full)
        return "";
    std::string const& k = c.component;
    if (k == "Tree")
        return "Segments {6,1,100}\nBranch_Num {4,1,100}\nLength {3,0,20}\n" +
               profile("Shape", {{0, 0.5, 0}, {1, 0.15, 0}}) +
               profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
               profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
               profile("Branchiness", {{0, 1, 0}, {1, 1, 0}}) + profile("Screw", {{0, 1.2, 0}, {1, 1.2, 0}}) +
               profile("Angle", {{0, 0.25, 0}, {1, 0.25, 0}}) + profile("Dense", {{0, 1, 0}, {1, 1, 0}}) +
               profile("Scale", {{0, 0.6, 0}, {1, 0.4, 0}}) + profile("GeomScale", {{0, 1, 0}, {1, 1, 0}}) +
               profile("Phototropism", {{0, 0, 0}, {1, 0, 0}}) +
               profile("Gravitropism", {{0, 0, 0}, {1, 0, 0}});
    if (k == "Horn" || k == "Leaf")
        return std::string(k == "Leaf" ? "Segments 8\n" : "Segments {8,1,100}\n") + "ApplyShape\n" +
               profile("Shape", {{0, 0.5, 0}, {0.5, 0.4, 0}, {1, 0.1, 0}}) + "Spline\n" +
               profile("Knots", {{0, 0, 0}, {0, 0, 1}, {0.3, 0, 2}});
    if (k == "Revo")
        return profile("Shape", {{0.5, 0, 0}, {0.25, 0, 1}, {0.5, 0, 2}});
    if (k == "PhiBall")
        return "Number {10,1,500}\nRadius {1,0,10}\n";
    if (k == "Hydra")
        return "Number {6,1,500}\n";
    if (k == "Wreath")
        return "Number {6,1,500}\nTranslation {1,0,10}\n";
    if (k == "HyperPatch") {
        // Doubles x about the middle of what it holds.
        std::vector<std::array<double, 3>> lattice;
        for (double z : {0, 1})
            for (double y : {0, 1})
                for (double x : {0, 1})
                    lattice.push_back({2 * x - 0.5, y, z});
        return profile("Patch_Points", lattice);
    }
    return "";
}

std::string primitiveBlock(Case const& c) {
    if (c.primitive == "none")
        return "";
    std::string more;
    if (c.primitive == "Tube") {
        more = "Points 6\n";
        if (c.full)
            more += "ApplyProfil3D\n" +
                    profile("Profil", {{0.5, 0.5, 0}, {-0.5, 0.5, 0}, {-0.5, -0.5, 0}, {0.5, -0.5, 0}});
    } else if (c.primitive == "Area" && c.full) {
        more = "ApplyProfil\n" + profile("Profil", {{0, 0.1, 0}, {0, 0.3, 0}, {0, 0.1, 0}});
    }
    return "Primitive {\nType \"" + c.primitive + "\"\nResolution " + std::to_string(kResolution) + "\n" +
           more + "}\n";
}

/// Whether the component places children from a list of its own (Branches, Ribs).
bool hasItsOwnList(std::string const& component) {
    return component == "Tree" || component == "Horn" || component == "Leaf";
}

std::string fileOf(Case const& c) {
    bool const inList = c.child == 'K' && hasItsOwnList(c.component);
    std::string const kids = c.child != '-' && !inList ? importtest::childrenBlock({"K"}) : "";
    std::string const list =
        inList ? importtest::nameList(c.component == "Tree" ? "Branches" : "Ribs", {"K"}) : "";
    std::string const body =
        c.component == "none" ? kids : c.component + " {\n" + componentBody(c) + list + "}\n" + kids;
    std::string structs = structText("X", body + primitiveBlock(c));
    if (c.child != '-')
        structs += structText("K", importtest::kBoxPrimitive);
    return importtest::plant({"X"}, structs);
}

/// Where the two modes part, by the rules of the two roads (the README names each): the files it
/// holds for (component, primitive and variant names, each list separated by blanks, "*" for
/// every one), what it may change, and why. A file may fall under several rows; it must then
/// differ, and in nothing but what its rows allow.
struct Parting {
    char const* components;
    char const* primitives;
    char const* variants;
    unsigned differs;
    char const* why;
};

char const* const kSolids = "Box Sphere Cylinder Cone Circle";
char const* const kDrawnOnAPhiBall =
    "Tube Area Box Sphere Cylinder Cone Circle Square Triangle1 Triangle2 Attractor";

char const* const kTip =
    "a tree or horn closed at its tip comes to a point in mesh mode and ends at its thickness "
    "curve's last width in objects mode";
char const* const kRows = "without a material of its own a swept stem's texture t counts its rows in mesh "
                          "mode and runs from 0 to 1 in "
                          "objects mode (a bare Area has no outline to sweep)";
char const* const kArc = "a phi-ball's copies follow the host's arc, a polygon: they lean at the poles";

Parting const kPartings[] = {
    {"none PhiBall", "Sphere", "*", Faces | Points,
     "a sphere is the host's in objects mode, Resolution segments around; mesh mode's has "
     "Resolution + 4 around and Resolution + 2 along"},
    {"PhiBall", "Sphere", "*", Bounds, "the spheres' points differ, so do the turned copies' extremes"},
    {"none PhiBall", "Cylinder Cone", "*", Faces | Points,
     "the host's cylinders and cones have caps, mesh mode's are open"},
    {"none PhiBall", "Circle", "*", Faces | Points | Bounds, "a disc (Circle) is drawn in objects mode only"},
    {"Tree Horn Leaf", kSolids, "*", Faces | Points | Bounds | Texture,
     "a stem sweeps only a Tube or an Area: with another primitive mesh mode draws no stem, objects mode "
     "repeats the primitive at every point of its path"},
    {"Tree Horn", "Square Triangle1 Triangle2", "*", Faces | Points | Bounds | Texture,
     "a tree or horn on a flat shape: as on a solid"},
    {"Tree Horn Leaf Revo", "Tube", "*", Texture, kRows},
    {"Tree Horn Leaf", "Area", "F- FK FC", Texture, kRows},
    {"Tree", "*", "bK", Bounds,
     "a tree without profile blocks scales its branches' frames by 2 in mesh mode (GeomScale's middle), by 1 "
     "in objects mode; its rings between the nodes put them at other heights"},
    {"Tree", "Tube", "b- bK bC", Bounds,
     "a stem zigzagging at its nodes (Kruschtl's middle without the block) turns its rings with its path in "
     "objects mode"},
    {"Tree", "Tube Area", "F- FK FC", Points | Bounds, kTip},
    {"Horn", "Tube", "b- bK bC", Points, kTip},
    {"Horn", "*", "bK FK", Faces | Points,
     "a horn's ribs come in pairs in objects mode, each rib and its mirror"},
    {"Horn", "Tube Area Box Sphere Cylinder Cone Circle Square Triangle1 Triangle2", "F- FK FC",
     Faces | Points | Bounds,
     "a horn laid along its knots keeps its rings level and stops a step short of the last knot in mesh "
     "mode"},
    {"Horn", "none Plane Attractor", "FK", Faces | Points | Bounds,
     "a horn laid along its knots hangs its ribs a step short of the last knot in mesh mode"},
    {"Revo", "Tube", "FK", Faces | Points | Bounds,
     "a revo whose profile climbs is a branch in objects mode, which does not place its further children"},
    {"PhiBall", kDrawnOnAPhiBall, "bK FK", Faces | Points | Bounds,
     "a phi-ball's children after the first are placed once in mesh mode, not in objects mode"},
    {"PhiBall", "none Plane", "FK", Bounds, kArc},
    {"PhiBall", "Box Sphere Cylinder Cone Circle", "F- FK", Bounds, kArc},
};

std::vector<Parting const*> partingsOf(Case const& c) {
    std::vector<Parting const*> out;
    for (Parting const& p : kPartings)
        if (listed(p.components, c.component) && listed(p.primitives, c.primitive) &&
            listed(p.variants, c.variant()))
            out.push_back(&p);
    return out;
}

char const* const kPrimitives[] = {"none",   "Tube",  "Area",   "Box",       "Sphere",    "Cylinder", "Cone",
                                   "Circle", "Plane", "Square", "Triangle1", "Triangle2", "Attractor"};

/// Both showings of every file of one component.
class ModeSweep : public Sweeping, public ::testing::WithParamInterface<char const*> {
protected:
    struct Both {
        Shown mesh, objects;
    };

    /// Sweeps the component: every primitive, bare and full, without and with the child (in
    /// either place, for a component with a list of its own). The primitives change fastest, so
    /// that a sample's stride still meets every variant and most primitives.
    void sweep(std::string const& component) {
        std::string const children = hasItsOwnList(component) ? "-KC" : "-K";
        for (bool full : {false, true})
            for (char child : children)
                for (char const* p : kPrimitives)
                    cases.push_back({component, p, full, child});
    }

    /// The file's showings, imported when first asked for: a sample imports only its own files and
    /// those its rules compare them with.
    Both const& of(Case const& c) const {
        auto const at = shown.find(c.name());
        if (at != shown.end())
            return at->second;
        std::string const file = write("sweep.vdr", fileOf(c));
        return shown[c.name()] = {show(file, "mesh"), show(file, "objects")};
    }

    /// The table's rows checked against the sweep's other files, where a rule says exactly what
    /// it makes.
    void expectWhatTheRulesSay(Case const& c) const {
        auto const same = [](Shown const& x, Shown const& y) { return differences(x, y) == 0; };
        std::string const& component = c.component;
        Both const& b = of(c);
        Case bare = c;
        bare.primitive = "none";
        Case alone = c;
        alone.child = '-';
        if ((component == "Tree" || component == "Horn" || component == "Leaf") &&
            (listed(kSolids, c.primitive) ||
             (component != "Leaf" && listed("Square Triangle1 Triangle2", c.primitive)))) {
            // Mesh mode draws the stem it cannot sweep as if it had no primitive; objects mode
            // draws more.
            EXPECT_TRUE(same(b.mesh, of(bare).mesh)) << b.mesh << " against " << of(bare).mesh;
            EXPECT_GT(b.objects.faces, of(bare).objects.faces);
        }
        if (component == "PhiBall" && c.child == 'K' && listed(kDrawnOnAPhiBall, c.primitive)) {
            // The child after the primitive: drawn once in mesh mode, not in objects mode.
            EXPECT_TRUE(same(b.objects, of(alone).objects)) << b.objects << " against " << of(alone).objects;
            EXPECT_EQ(b.mesh.faces, of(alone).mesh.faces + 6);
        }
        if (component == "Revo" && c.child == 'K' && c.primitive == "Tube") {
            EXPECT_EQ(b.mesh.faces, of(alone).mesh.faces + 6) << "the box at the revo's place";
            if (c.full) {
                EXPECT_TRUE(same(b.objects, of(alone).objects))
                    << b.objects << " against " << of(alone).objects;
            } else {
                EXPECT_EQ(b.objects.faces, of(alone).objects.faces + 6)
                    << "a flat revo is its mesh and holds the box";
            }
        }
        if (component == "Leaf" && c.child != '-') {
            // A leaf hangs one child, from its Ribs or its Children, on its tip in both modes.
            EXPECT_EQ(b.mesh.faces, of(alone).mesh.faces + 6);
            EXPECT_EQ(b.objects.faces, of(alone).objects.faces + 6);
        }
        if (component == "Horn" && c.child == 'K') {
            // Mesh mode hangs a rib on each frame of the spine but its first and last: steps - 1 on
            // a grown spine (20 steps bare), steps - 2 along knots (8 steps full), which end a step
            // short. Objects mode hangs a pair on each of its steps - 1 nodes. A rib is a box of 6
            // faces.
            EXPECT_EQ(b.mesh.faces - of(alone).mesh.faces, 6u * (c.full ? 8 - 2 : 20 - 1));
            EXPECT_EQ(b.objects.faces - of(alone).objects.faces, 2 * 6u * (c.full ? 8 - 1 : 20 - 1));
        }
        if (component == "none") {
            std::size_t const box = c.child == 'K' ? 6 : 0;
            std::size_t const n = kResolution;
            if (c.primitive == "Sphere") {
                EXPECT_EQ(b.mesh.faces, (n + 4) * (n + 2) + box);
            }
            if (c.primitive == "Cylinder") {
                EXPECT_EQ(b.mesh.faces, n * n + box) << "n around, n along, open";
                EXPECT_EQ(b.objects.faces, b.mesh.faces + 2 * n) << "two caps of n";
            }
            if (c.primitive == "Cone") {
                // n + 5 around and n along; the host's base is (n + 1) / 2 rings of n + 5.
                EXPECT_EQ(b.mesh.faces, (n + 5) * n + box);
                EXPECT_EQ(b.objects.faces, b.mesh.faces + (n + 5) * ((n + 1) / 2));
            }
            if (c.primitive == "Circle") {
                EXPECT_TRUE(same(b.mesh, of(bare).mesh)) << "mesh mode draws no disc";
                EXPECT_EQ(b.objects.faces, b.mesh.faces + (n + 5) * ((n + 1) / 2))
                    << "a disc of (n + 1) / 2 rings of n + 5";
            }
        }
    }

    std::vector<Case> cases;
    mutable std::map<std::string, Both> shown;
};

TEST_P(ModeSweep, BothModesShowTheSamePlantButWhereTheTableSaysWhy) {
    sweep(GetParam());
    Sample sample;
    for (Case const& c : cases) {
        if (!sample.takes(c.name()))
            continue;
        SCOPED_TRACE(c.name());
        Both const& b = of(c);
        ASSERT_EQ(b.mesh.exit, 0) << b.mesh.output;
        ASSERT_EQ(b.objects.exit, 0) << b.objects.output;
        expectPartedAsListed(b.mesh, b.objects, differences(b.mesh, b.objects), partingsOf(c));
        expectWhatTheRulesSay(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Components, ModeSweep,
                         ::testing::Values("Tree", "Horn", "Leaf", "Revo", "PhiBall", "Hydra", "Wreath",
                                           "HyperPatch", "none"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             return std::string(info.param);
                         });

// The lines

/// Where a line stands: in the component's block, the primitive's block or the struct itself.
enum class In { Component, Primitive, Struct };

/// One line (or block) set, replacing the one of the same key; an empty text takes it out.
struct Edit {
    In in;
    std::string key, text;
};

/// A block's lines in order, by key.
using Lines = std::vector<std::pair<std::string, std::string>>;

void set(Lines& lines, std::string const& key, std::string const& text) {
    auto const at = std::find_if(lines.begin(), lines.end(), [&](auto const& l) { return l.first == key; });
    if (at == lines.end())
        lines.emplace_back(key, text);
    else
        at->second = text;
}

std::string joined(Lines const& lines) {
    std::string out;
    for (auto const& [key, text] : lines)
        if (!text.empty())
            out += text + (text.back() == '\n' ? "" : "\n");
    return out;
}

/// A component's file that comes in alike in both modes: its block, its primitive's and where its
/// child K goes (its Ribs or Branches, or the struct's Children).
struct Base {
    Lines component, primitive;
    std::string list;
    bool child = true;
};

Base baseOf(std::string const& component) {
    Base b;
    // A material of its own lays a stem's texture alike in both modes (without one each mode
    // writes its own raw coordinates).
    Lines const tube{
        {"Type", "Type \"Tube\""}, {"Points", "Points 6"}, {"Color", "Use_GFXColor\nColor \"Stem\""}};
    if (component == "Horn") {
        b.component = {{"Segments", "Segments {10,1,100}"},
                       {"MoveScale", "MoveScale 1.5"},
                       {"Smooth", "Smooth"},
                       {"Shape", "Shape 0.18,0.14,\"id\",0,1"},
                       {"Top", "Top FALSE"}};
        b.primitive = tube;
        b.list = "Ribs";
    } else if (component == "Leaf") {
        b.component = {
            {"Segments", "Segments 6"},
            {"ApplyShape", "ApplyShape"},
            {"ShapeBlock", profile("Shape", {{0.3, 0, 0}, {1, 0.4, 0}, {0.8, 0.8, 0}, {0, 1, 0}})}};
        b.primitive = {{"Type", "Type \"Area\""},
                       {"ApplyProfil", "ApplyProfil"},
                       {"Profil", profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}})},
                       {"Color", "Use_GFXColor\nColor \"Stem\""}};
        b.list = "Ribs";
    } else if (component == "Tree") {
        b.component = {{"Segments", "Segments {6,1,100}"},
                       {"Branch_Num", "Branch_Num {4,1,100}"},
                       {"Length", "Length {3,0,20}"},
                       {"Top", "Top FALSE"},
                       {"ShapeBlock", profile("Shape", {{0, 0.4, 0}, {0.5, 0.3, 0}, {1, 0.12, 0}})},
                       {"Deviate", profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}})},
                       {"Kruschtl", profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}})},
                       {"Branchiness", profile("Branchiness", {{0, 1, 0}, {1, 1, 0}})},
                       {"ScrewBlock", profile("Screw", {{0, 1.2, 0}, {1, 1.2, 0}})},
                       {"AngleBlock", profile("Angle", {{0, 0.3, 0}, {1, 0.25, 0}})},
                       {"DenseBlock", profile("Dense", {{0, 1, 0}, {1, 1, 0}})},
                       {"ScaleBlock", profile("Scale", {{0, 0.8, 0}, {1, 0.35, 0}})},
                       {"GeomScale", profile("GeomScale", {{0, 1, 0}, {1, 1, 0}})},
                       {"Phototropism", profile("Phototropism", {{0, 0, 0}, {1, 0, 0}})},
                       {"Gravitropism", profile("Gravitropism", {{0, 0, 0}, {1, 0, 0}})}};
        b.primitive = tube;
        b.list = "Branches";
    } else if (component == "PhiBall") {
        // An offset makes the path the classic ball's own profile, so that the copies stand where
        // mesh mode puts them (without one they follow the host's arc).
        b.component = {{"Number", "Number {12,1,500}"},
                       {"Radius", "Radius {0.35,0,10}"},
                       {"Fan", "Fan 1.3,1.5,\"id\",0,3.14159"},
                       {"Trans", "Trans 0.5,0.5,\"id\",-10,10"}};
        b.primitive = {{"Type", "Type \"Box\""}, {"Resolution", "Resolution 1"}};
        b.child = false;
    } else if (component == "Hydra") {
        b.component = {{"Number", "Number {6,1,500}"}};
    } else if (component == "Wreath") {
        b.component = {{"Number", "Number {6,1,500}"}, {"Translation", "Translation {1,0,10}"}};
    } else if (component == "Revo") {
        b.component = {{"ShapeBlock", profile("Shape", {{0.5, 0, 0}, {0.25, 0, 1}, {0.5, 0, 2}})}};
        b.primitive = tube;
        b.child = false;
    } else if (component == "HyperPatch") {
        std::vector<std::array<double, 3>> lattice;
        for (double z : {0, 1})
            for (double y : {0, 1})
                for (double x : {0, 1})
                    lattice.push_back({2 * x - 0.5, y, z});
        b.component = {{"Patch_Points", profile("Patch_Points", lattice)}};
    }
    return b;
}

/// One file of the line sweep: the component's base with its child or without, and one line (or
/// a few that go together) set. `line` names the line as the table and the README's list do.
struct LineCase {
    std::string component, line, value;
    std::vector<Edit> edits;
    bool child = false;

    std::string name() const { return component + " " + line + " " + value + (child ? " +K" : ""); }
    /// The line and its value in one word, as the table may name a case: "Photo_Dir=X".
    std::string key() const {
        std::string v = value;
        std::replace(v.begin(), v.end(), ' ', '_');
        return value.empty() ? line : line + "=" + v;
    }
};

/// A horn or leaf of few segments bent across by RotX or RotY over a range: each step bends it
/// far.
struct BentOnFew {
    int segments;
    double from, to;
};

/// Each range on 1, 2 and 3 segments. A leaf's blade, flat across, bent across (RotY) on 6 (its
/// sweep's own) too; folded along its length and bent along it (RotX) by the larger range, where
/// the fold's turn shows.
std::vector<BentOnFew> bentOnFew(std::string const& component, std::string const& key) {
    bool const leaf = component == "Leaf";
    std::vector<int> const counts = leaf && key == "RotY" ? std::vector{1, 2, 3, 6} : std::vector{1, 2, 3};
    std::vector<std::pair<double, double>> ranges{{-1.0, -0.5}};
    if (!leaf || key == "RotY")
        ranges.insert(ranges.begin(), {-0.49, -0.22});
    std::vector<BentOnFew> out;
    for (int segments : counts)
        for (auto const& [from, to] : ranges)
            out.push_back({segments, from, to});
    return out;
}

/// The value that names a line case of a horn or leaf bent on few segments: "-1..-0.5 on 2
/// segments".
std::string valueOf(BentOnFew const& b) {
    std::ostringstream value;
    value << b.from << ".." << b.to << " on " << b.segments << (b.segments == 1 ? " segment" : " segments");
    return value.str();
}

/// The keys of the cases of the component bent on `segments` segments (on any with 0) by the
/// lines `keys`, separated by blanks: "RotX=-1..-0.5_on_2_segments ...".
std::string bentOnFewKeys(std::string const& component, int segments = 0,
                          std::vector<char const*> const& keys = {"RotX", "RotY"}) {
    std::string out;
    for (char const* key : keys)
        for (BentOnFew const& b : bentOnFew(component, key))
            if (segments == 0 || b.segments == segments)
                out += LineCase{component, key, valueOf(b), {}}.key() + " ";
    return out;
}

/// The structs of a line case's file: X, and its child K when it has one.
std::string structsOf(LineCase const& c) {
    Base b = baseOf(c.component);
    Lines structLines;
    for (Edit const& e : c.edits)
        set(e.in == In::Component   ? b.component
            : e.in == In::Primitive ? b.primitive
                                    : structLines,
            e.key, e.text);
    std::string body = c.component + " {\n" + joined(b.component);
    bool const inList = c.child && !b.list.empty();
    if (inList)
        body += importtest::nameList(b.list, {"K"});
    body += "}\n";
    if (!b.primitive.empty())
        body += "Primitive {\n" + joined(b.primitive) + "}\n";
    body += joined(structLines);
    if (c.child && !inList)
        body += importtest::childrenBlock({"K"});
    std::string structs = structText("X", body);
    if (c.child)
        structs += structText("K", importtest::kBoxPrimitive);
    return structs;
}

std::string fileOf(LineCase const& c) {
    return importtest::plant({"X"}, structsOf(c));
}

/// The cases of one component: the base, then its lines, its struct's and its primitive's.
std::vector<LineCase> lineCases(std::string const& component) {
    Base const base = baseOf(component);
    std::vector<LineCase> out;
    auto add = [&](std::string line, std::string value, std::vector<Edit> edits) {
        for (bool child : {false, true})
            if (child ? base.child : (base.child ? !base.list.empty() : true))
                out.push_back({component, line, value, edits, child});
    };
    auto own = [](std::string key, std::string text) { return Edit{In::Component, key, text}; };
    auto prim = [](std::string key, std::string text) { return Edit{In::Primitive, key, text}; };
    auto mine = [](std::string key, std::string text) { return Edit{In::Struct, key, text}; };
    auto line = [&](char const* key, double a, double b, double lo, double hi) {
        std::ostringstream value;
        value << a << ".." << b;
        add(key, value.str(), {own(key, std::string(key) + " " + range(a, b, lo, hi))});
    };

    add("base", "", {});
    if (component == "Horn" || component == "Leaf") {
        for (char const* key : {"RotX", "RotY", "RotZ"})
            line(key, 0, 0.5, -1, 1);
        line("TrX", 0, 3, -20, 20);
        line("TrY", 0, 3, -20, 20);
        add("TrX", "0..3 on a bent stem",
            {own("RotX", "RotX " + range(0.5, 0.5, -1, 1)), own("TrX", "TrX " + range(0, 3, -20, 20))});
        line("Screw", 0, 3.14, -50, 50);
        line("Screw", 0.5, 0.5, -50, 50);
        line("Flap", 0, 1, -7, 7);
        if (component == "Horn")
            line("Scale", 1, 0.5, 0, 5);
        else
            add("Scale", "1.5 1 0.5", {own("Scale", "Scale {1.5,0,10} {1,0,10} {0.5,0,10}")});
        line("Steps", 2, 2, 1, 200);
        line("Dense", 1, 2, 0, 5);
        add("Length", "2", {own("Length", "Length {2,0,20}")});
        add("MoveScale", "3", {own("MoveScale", "MoveScale 3")});
        add("Segments", "5", {own("Segments", component == "Leaf" ? "Segments 3" : "Segments {5,1,100}")});
        add("Spline", "Knots",
            {own("Spline", "Spline\n" + profile("Knots", {{0, 0, 0}, {0, 0, 1}, {0.3, 0, 2}}))});
    }
    if (component == "Horn" || component == "Leaf")
        for (char const* key : {"RotX", "RotY"})
            for (BentOnFew const& b : bentOnFew(component, key))
                add(key, valueOf(b),
                    {own("Segments", component == "Leaf" ? "Segments " + std::to_string(b.segments)
                                                         : "Segments {" + std::to_string(b.segments) + ",1,100}"),
                     own(key, std::string(key) + " " + range(b.from, b.to, -1, 1))});
    if (component == "Horn") {
        add("Smooth", "off", {own("Smooth", ""), own("MoveScale", "MoveScale 0.15")});
        add("Top", "TRUE", {own("Top", "Top TRUE")});
        line("Shape", 0.3, 0.05, 0, 1);
        line("Shape", 1.3, 0.5, 0, 2);
        add("ApplyShape", "profile",
            {own("Shape", "ApplyShape\n" + profile("Shape", {{0.3, 0, 0}, {0.1, 0.5, 0}, {0.2, 1, 0}}))});
    }
    if (component == "Leaf") {
        add("Smooth", "on", {own("Smooth", "Smooth")});
        add("Top", "FALSE", {own("Top", "Top FALSE")});
        add("Shape", "0.3..0.1",
            {own("ApplyShape", ""), own("ShapeBlock", "Shape " + range(0.3, 0.1, 0, 1))});
        add("Shape", "above 1",
            {own("ShapeBlock", profile("Shape", {{0.3, 0, 0}, {1.5, 0.4, 0}, {0.8, 0.8, 0}, {0.5, 1, 0}}))});
        for (char const* key : {"Phototropism", "Gravitropism"}) {
            Edit const ramp{In::Component, key, profile(key, {{0, 0, 0}, {0.5, 0.5, 0}, {1, 0.5, 0}})};
            Edit const flat{In::Component, key, profile(key, {{0, 0.3, 0}, {1, 0.3, 0}})};
            Edit const bent = own("RotX", "RotX " + range(0.5, 0.5, -1, 1));
            add(key, "ramp", {ramp});
            add(key, "ramp on a bent blade", {bent, ramp});
            add(key, "0.3 on a bent blade", {bent, flat});
        }
    }
    if (component == "Tree") {
        add("Segments", "12", {own("Segments", "Segments {12,1,100}")});
        add("Branch_Num", "6",
            {own("Branch_Num", "Branch_Num {6,1,100}"), own("Segments", "Segments {8,1,100}")});
        add("Length", "5", {own("Length", "Length {5,0,20}")});
        add("IniScale", "0.6", {own("IniScale", "IniScale {0.6,0,1}")});
        add("IniScale", "0.6 with a Screw",
            {own("IniScale", "IniScale {0.6,0,1}"),
             own("ScrewBlock", profile("Screw", {{0, 1.2, 0}, {1, 0.5, 0}}))});
        add("Top", "TRUE", {own("Top", "Top TRUE")});
        add("KruschtlKnots", "4", {own("KruschtlKnots", "KruschtlKnots {4,0,10}")});
        for (int pairs = 1; pairs <= 5; ++pairs)
            add("Pairs", std::to_string(pairs), {own("Pairs", "Pairs " + std::to_string(pairs))});
        for (int version = 2; version <= 5; ++version)
            add("Version", std::to_string(version), {own("Version", "Version " + std::to_string(version))});
        add("Shape", "0.5 0.2 0.3",
            {own("ShapeBlock", profile("Shape", {{0, 0.5, 0}, {0.5, 0.2, 0}, {1, 0.3, 0}}))});
        add("Deviate", "0.4 inside",
            {own("Deviate", profile("Deviate", {{0, 0, 0}, {0.5, 0.4, 0}, {1, 0, 0}}))});
        add("Kruschtl", "0.3 inside",
            {own("Kruschtl", profile("Kruschtl", {{0, 0, 0}, {0.5, 0.3, 0}, {1, 0, 0}}))});
        add("Branchiness", "0.3 inside",
            {own("Branchiness", profile("Branchiness", {{0, 1, 0}, {0.5, 0.3, 0}, {1, 1, 0}}))});
        add("Screw", "1.2..0.5", {own("ScrewBlock", profile("Screw", {{0, 1.2, 0}, {1, 0.5, 0}}))});
        add("Angle", "0.1..0.6", {own("AngleBlock", profile("Angle", {{0, 0.1, 0}, {1, 0.6, 0}}))});
        add("Dense", "0.3 inside",
            {own("DenseBlock", profile("Dense", {{0, 1, 0}, {0.5, 0.3, 0}, {1, 1, 0}}))});
        add("Scale", "0.3..0.9", {own("ScaleBlock", profile("Scale", {{0, 0.3, 0}, {1, 0.9, 0}}))});
        add("GeomScale", "1..0.4", {own("GeomScale", profile("GeomScale", {{0, 1, 0}, {1, 0.4, 0}}))});
        // A stem bent at its middle node (Deviate, the older model's bend) for the tropisms to
        // turn: on a straight one they pull along it.
        Edit const bend = own("Deviate", profile("Deviate", {{0, 0, 0}, {0.5, 0.4, 0}, {1, 0, 0}}));
        Edit const older = own("Version", "Version 3");
        add("Deviate", "0.4 inside, version 3", {bend, older});
        for (char const* key : {"Phototropism", "Gravitropism"}) {
            add(key, "0.5", {own(key, profile(key, {{0, 0.5, 0}, {1, 0.5, 0}}))});
            add(key, "0.5 on a bent stem", {bend, older, own(key, profile(key, {{0, 0.5, 0}, {1, 0.5, 0}}))});
            add(key, "ramp on a bent stem",
                {bend, older, own(key, profile(key, {{0, 0, 0}, {0.5, 0.5, 0}, {1, 0.5, 0}}))});
        }
        add("Spline", "Knots",
            {own("Spline", "Spline\n" + profile("Knots", {{0, 0, 0}, {0, 0, 1}, {0.3, 0, 2}}))});
    }
    if (component == "PhiBall") {
        line("Trans", 0, 0, -10, 10);
        line("Trans", 0, 1, -10, 10);
        line("Scale", 1, 0.5, 0, 5);
        line("Fan", 0.5, 2.5, 0, 3.14159);
        line("Fan", 0, 3.14159, 0, 3.14159);
        line("Fan", 2, 3, 0, 3.14159);
        line("Angle", 0.8, 1.2, -10, 10);
        add("Angle", "phi 1.1", {own("Angle", "Angle " + range(1.1, 1.1, -10, 10, "phi"))});
        add("Number", "7.5", {own("Number", "Number {7.5,1,500}")});
        add("Radius", "1", {own("Radius", "Radius {1,0,10}")});
        add("Influence", "0.5", {own("Influence", "Influence {0.5,0,1}")});
    }
    if (component == "Hydra") {
        line("Spin", 0, 1, -3.14159, 3.14159);
        line("Twist", 0, 1, -3.14159, 3.14159);
        line("Fan", 0.2, 1, 0, 3.14159);
        line("Scale", 1, 0.5, 0, 5);
        add("Number", "6.5", {own("Number", "Number {6.5,1,500}")});
    }
    if (component == "Wreath") {
        add("Number", "6.5", {own("Number", "Number {6.5,1,500}")});
        add("Translation", "2", {own("Translation", "Translation {2,0,10}")});
    }
    if (component == "Revo") {
        add("Shape", "four points",
            {own("ShapeBlock", profile("Shape", {{0.5, 0, 0}, {0.25, 0, 1}, {0.5, 0, 2}, {0.1, 0, 3}}))});
        add("Shape", "uneven heights",
            {own("ShapeBlock", profile("Shape", {{0.5, 0, 0}, {0.25, 0, 1}, {0.5, 0, 3}}))});
        add("Shape", "a radius above 1",
            {own("ShapeBlock", profile("Shape", {{0.5, 0, 0}, {1.5, 0, 1}, {0.5, 0, 2}}))});
    }
    if (component == "HyperPatch") {
        std::vector<std::array<double, 3>> lattice;
        for (double z : {0.0, 0.5, 1.0})
            for (double y : {0.0, 0.5, 1.0})
                for (double x : {0.0, 0.5, 1.0})
                    lattice.push_back({x + 0.3 * y * z, y, z + 0.2 * x});
        add("Patch_Points", "27 points", {own("Patch_Points", profile("Patch_Points", lattice))});
    }

    // The struct's own lines.
    add("Photo", "0.5", {mine("Photo", "Photo {0.5,0,1}")});
    add("Photo", "-0.5", {mine("Photo", "Photo {-0.5,-1,1}")});
    add("Photo_Dir", "X", {mine("Photo", "Photo {0.5,0,1}"), mine("Photo_Dir", "Photo_Dir X")});
    add("Photo_Dir", "Z", {mine("Photo", "Photo {0.5,0,1}"), mine("Photo_Dir", "Photo_Dir Z")});
    add("Transform", "",
        {mine("Transform",
              "Transform {\nScale {1.5,0,10} {1,0,10} {0.5,0,10}\nRotation {0.3,-3,3} {0.2,-3,3} "
              "{0.1,-3,3}\nTranslation {1,-50,50} {2,-50,50} {3,-50,50}\n}")});

    // The primitive's.
    if (!base.primitive.empty()) {
        auto transform = [&](char const* line, char const* value, char const* text) {
            add(line, value, {prim("Transform", std::string("Transform {\n") + text + "\n}")});
        };
        transform("Primitive/Scale", "1.5 1 0.5", "Scale {1.5,0,10} {1,0,10} {0.5,0,10}");
        transform("Primitive/Rotation", "about z", "Rotation {0,-3,3} {0,-3,3} {0.4,-3,3}");
        transform("Primitive/Rotation", "about x", "Rotation {0.3,-3,3} {0,-3,3} {0,-3,3}");
        transform("Primitive/Translation", "in x and y", "Translation {0.1,-50,50} {0.2,-50,50} {0,-50,50}");
        transform("Primitive/Translation", "in z", "Translation {0,-50,50} {0,-50,50} {0.3,-50,50}");
        add("Displace", "0.2", {prim("Displace", "Displace " + range(0.2, 0.2, -0.5, 0.5))});
        add("Displace", "0..0.3", {prim("Displace", "Displace " + range(0, 0.3, -0.5, 0.5))});
        std::string const scaled =
            "Texture_ScaleS {2,0.01,10}\nTexture_ScaleT {3,0.01,10}\nTexture_ShiftT {0.5,-10,10}";
        add("Color", "with texture lines", {prim("Color", "Use_GFXColor\nColor \"Stem\"\n" + scaled)});
        add("Texture_Handler", "1",
            {prim("Color", "Use_GFXColor\nColor \"Stem\"\n" + scaled + "\nTexture_Handler 1")});
        add("Texture_Handler", "0",
            {prim("Color", "Use_GFXColor\nColor \"Stem\"\n" + scaled + "\nTexture_Handler 0")});
        add("Color", "none", {prim("Color", "")});
        add("Texture_ShiftS", "handler 1",
            {prim("Color", "Texture_ScaleS {2,0.01,10}\nTexture_ScaleT {3,0.01,10}\nTexture_ShiftS "
                           "{0.25,-10,10}\nTexture_Handler 1")});
    }
    return out;
}

/// Where the modes part over the lines: the components, the lines (by the names the cases give
/// them, "*" for every one), whether with the child, without or either ('K', '-', '*'), what may
/// differ and why.
struct LineParting {
    char const* components;
    char const* lines;
    char children;
    unsigned differs;
    char const* why;
};

char const* const kRings = "mesh mode lays a horn's or leaf's rings in the frames its steps turn (level when "
                           "it only moves sideways, "
                           "turned before the bend), objects mode across its path: the path itself stands "
                           "where mesh mode's rings do";
char const* const kPhoto = "the struct's photo tropism turns a tree, horn or leaf as a whole in mesh mode; "
                           "objects mode has no object "
                           "for it";
char const* const kDisplace = "a primitive's Displace widens a swept cross-section in mesh mode only";
char const* const kOutOfPlane = "a swept cross-section's own turn out of its plane or move along the stem: "
                                "mesh mode flattens it into its "
                                "plane, objects mode sweeps it as it stands";
char const* const kTropisms = "a leaf's or tree's photo- and gravitropism bend its heading step by step in "
                              "mesh mode, a tropism deformer "
                              "bends its path edge by edge in objects mode";
char const* const kSpacing = "with an offset a phi-ball's copies follow the classic ball's profile, spaced "
                             "by the phyllotaxis's area rule";
char const* const kStemsTexture =
    "a child without a material of its own takes its stem's: in objects mode with "
    "the stem's texture tag, which divides t among the stem's rows";
char const* const kByPoints =
    "the rebuilt branch lays its thickness and nodes by the points of its path, where "
    "the stem has rings between its nodes";
char const* const kUneven = "unevenly spaced nodes: the branches at other heights";
char const* const kBentRings = "a stem bent at its nodes turns its rings with its path in objects mode";

std::string const kBentOnFewKeys = bentOnFewKeys("Horn") + bentOnFewKeys("Leaf");

LineParting const kLinePartings[] = {
    {"Horn", "*", 'K', Faces | Points | Bounds | Places,
     "a horn's ribs come in pairs in objects mode, each rib and its mirror, which reaches elsewhere on a "
     "bent, "
     "turned or flapped horn"},
    {"Horn", "Steps", 'K', Faces | Points | Places,
     "a horn's rib spacing: mesh mode hangs a rib on every second frame (Steps 2), objects mode a pair on "
     "every "
     "node"},
    {"Horn Leaf", "TrX TrY", '*', Bounds | Places, kRings},
    {"Leaf", "RotY", '-', Places, kRings},
    {"Horn Leaf", kBentOnFewKeys.c_str(), '*', Bounds | Places, kRings},
    {"Horn Leaf", "RotZ", '*', Bounds | Places,
     "RotZ turns a horn's or leaf's frames about its path: the cross-section (and the ribs, the tip's child) "
     "turn "
     "in mesh mode only"},
    {"Horn", "Screw", '*', Bounds | Places, "a horn's twist turns its cross-section in mesh mode only"},
    {"Horn Tree", "Top", '*', Points | Places, kTip},
    {"Horn", "Spline", '*', Faces | Points | Bounds | Texture | Places,
     "a horn laid along its knots keeps its rings level and stops a step short of the last knot in mesh "
     "mode"},
    {"Tree", "Spline", '-', Bounds | Places,
     "a tree along its knots turns its first ring with its path in objects mode"},
    {"Horn Leaf Tree", "Photo Photo_Dir=X", '*', Bounds | Places, kPhoto},
    {"Leaf",
     "Phototropism=ramp_on_a_bent_blade Phototropism=0.3_on_a_bent_blade Gravitropism=ramp_on_a_bent_blade "
     "Gravitropism=0.3_on_a_bent_blade",
     '*', Bounds | Places, kTropisms},
    {"Tree",
     "Phototropism=0.5_on_a_bent_stem Phototropism=ramp_on_a_bent_stem Gravitropism=0.5_on_a_bent_stem "
     "Gravitropism=ramp_on_a_bent_stem",
     '*', Bounds | Places, kTropisms},
    {"Horn Leaf Tree Revo", "Displace", '*', Bounds | Places, kDisplace},
    {"Horn Leaf Tree Revo", "Primitive/Rotation=about_x Primitive/Translation=in_z", '*', Bounds | Places,
     kOutOfPlane},
    {"Horn Leaf Tree Revo", "Color=none", '*', Texture, kRows},
    {"Tree", "IniScale", 'K', Texture, kStemsTexture},
    {"Tree", "Segments", '*', Bounds | Places, kByPoints},
    {"Tree", "Branchiness", 'K', Bounds | Places, kUneven},
    {"Tree", "Deviate", 'K', Places, kBentRings},
    {"PhiBall", "Trans=0..0", '-', Bounds | Places, kArc},
    {"PhiBall", "Fan Scale", '-', Bounds | Places, kSpacing},
};

std::vector<LineParting const*> partingsOf(LineCase const& c) {
    std::vector<LineParting const*> out;
    for (LineParting const& p : kLinePartings) {
        if (listed(p.components, c.component) && (listed(p.lines, c.line) || listed(p.lines, c.key())) &&
            (p.children == '*' || p.children == (c.child ? 'K' : '-')))
            out.push_back(&p);
    }
    return out;
}

class ModeSweepLines : public Sweeping, public ::testing::WithParamInterface<char const*> {};

TEST_P(ModeSweepLines, EachLineComesInAlikeButWhereTheTableSaysWhy) {
    Sample sample;
    for (LineCase const& c : lineCases(GetParam())) {
        if (!sample.takes(c.name()))
            continue;
        SCOPED_TRACE(c.name());
        std::string const file = write("line.vdr", fileOf(c));
        Shown const mesh = show(file, "mesh");
        Shown const objects = show(file, "objects");
        ASSERT_EQ(mesh.exit, 0) << mesh.output;
        ASSERT_EQ(objects.exit, 0) << objects.output;
        EXPECT_GT(mesh.faces + objects.faces, 0u) << "a file that draws nothing tells nothing";
        expectPartedAsListed(mesh, objects, differences(mesh, objects, distancePercent(mesh, objects)),
                             partingsOf(c));
    }
}

INSTANTIATE_TEST_SUITE_P(Components, ModeSweepLines,
                         ::testing::Values("Tree", "Horn", "Leaf", "Revo", "PhiBall", "Hydra", "Wreath",
                                           "HyperPatch"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             return std::string(info.param);
                         });

// Below full growth

/// Where a tree's growth comes from: its own IniScale, or the Scale profile of a parent tree on
/// whose nodes it hangs as the branches, so that each copy grows to the share that profile gives
/// at its node. A branch hangs aslant, so its tropisms turn it even where its stem is straight.
struct Growth {
    char const* name;
    /// The tree's own IniScale line, or none.
    char const* iniScale;
    /// The parent's Scale profile at its foot and at its tip; a root tree when negative.
    std::array<double, 2> parentScale;
};

Growth const kGrowths[] = {
    {"IniScale", "IniScale {0.5,0,1}", {-1, -1}},
    {"UnderFullGrowth", nullptr, {1, 1}},
    {"UnderHalfGrowth", nullptr, {0.5, 0.5}},
    {"UnderFallingGrowth", nullptr, {0.8, 0.35}},
};

/// A line case's tree, with its child K, grown as `g` says.
std::string fileOf(LineCase c, Growth const& g) {
    if (g.iniScale)
        c.edits.insert(c.edits.begin(), Edit{In::Component, "IniScale", g.iniScale});
    if (g.parentScale[0] < 0.0)
        return fileOf(c);
    Base parent = baseOf("Tree");
    set(parent.component, "ScaleBlock",
        profile("Scale", {{0, g.parentScale[0], 0}, {1, g.parentScale[1], 0}}));
    std::string const p =
        structText("P", "Tree {\n" + joined(parent.component) + importtest::nameList("Branches", {"X"}) +
                            "}\nPrimitive {\n" + joined(parent.primitive) + "}\n");
    return importtest::plant({"P"}, p + structsOf(c));
}

/// The tree's own lines and profiles, each set away from flat, with its child in its Branches.
std::vector<LineCase> growthCases() {
    std::vector<LineCase> out;
    for (LineCase const& c : lineCases("Tree"))
        if (c.child &&
            std::all_of(c.edits.begin(), c.edits.end(), [](Edit const& e) { return e.in == In::Component; }))
            out.push_back(c);
    return out;
}

/// Where the modes part below full growth, and on a branch, which hangs aslant: the lines (as the
/// line sweep names them, "*" for every one), the growths ("*" for every one), what may differ,
/// the largest distance the README's list gives for it (in percent of the plant's size; 0 where
/// only the texture parts) and why.
struct GrowthParting {
    char const* lines;
    char const* growths;
    unsigned differs;
    double upTo;
    char const* why;
};

char const* const kBelow = "IniScale UnderHalfGrowth UnderFallingGrowth";
char const* const kHandedDown = "UnderHalfGrowth UnderFallingGrowth";
char const* const kAslant = "UnderFullGrowth UnderHalfGrowth UnderFallingGrowth";
char const* const kGrownByPoints =
    "below full growth mesh mode ends the stem where its share of the stem's length is reached, objects mode "
    "where its share of the path's points is: where rings or nodes stand unevenly along the stem (rings "
    "between the nodes, uneven nodes, a zigzag that lengthens some node gaps) the stem ends elsewhere, a "
    "ring more or less";
char const* const kPartRow =
    "below full growth mesh mode lays a whole row of texture on the stem's partly "
    "grown last row, objects mode its part; the child takes the stem's texture as at "
    "full growth";

GrowthParting const kGrowthPartings[] = {
    {"*", kBelow, Texture, 0, kPartRow},
    {"IniScale", "UnderFullGrowth", Texture, 0, kPartRow},
    {"Top", "*", Points | Places, 3.0, kTip},
    {"Segments", "UnderFullGrowth", Bounds | Places, 9.2, kByPoints},
    {"Segments", kBelow, Faces | Points | Bounds | Places, 20.6, kGrownByPoints},
    {"Branchiness", "UnderFullGrowth", Bounds | Places, 3.3, kUneven},
    {"Branchiness", kBelow, Faces | Points | Bounds | Places, 8.7, kGrownByPoints},
    {"Kruschtl", kBelow, Places, 6.3, kGrownByPoints},
    {"Deviate", "UnderFullGrowth", Bounds | Places, 1.7, kBentRings},
    {"Screw IniScale=0.6_with_a_Screw", kHandedDown, Bounds | Places, 19.7,
     "a branch turns its branches about itself by the divergence read along its grown length in mesh mode; "
     "objects mode reads it along the length its own IniScale grows it to, not knowing the growth its "
     "parent hands down"},
    {"Phototropism Gravitropism", kAslant, Bounds | Places, 4.4, kTropisms},
    {"Phototropism=0.5_on_a_bent_stem Phototropism=ramp_on_a_bent_stem Gravitropism=0.5_on_a_bent_stem "
     "Gravitropism=ramp_on_a_bent_stem",
     "IniScale", Bounds | Places, 4.4, kTropisms},
    {"Phototropism=ramp_on_a_bent_stem Gravitropism=ramp_on_a_bent_stem", kHandedDown, Bounds | Places, 9.6,
     "a branch's tropisms are read along its grown length in mesh mode; objects mode reads them along the "
     "length its own IniScale grows it to, not knowing the growth its parent hands down"},
};

std::vector<GrowthParting const*> partingsOf(LineCase const& c, std::string const& growth,
                                             std::span<GrowthParting const> table = kGrowthPartings) {
    std::vector<GrowthParting const*> out;
    for (GrowthParting const& p : table)
        if ((listed(p.lines, c.line) || listed(p.lines, c.key())) && listed(p.growths, growth))
            out.push_back(&p);
    return out;
}

class ModeSweepGrowth : public Judging {};

TEST_F(ModeSweepGrowth, EachLineBelowFullGrowthComesInAlikeButWhereTheTableSaysWhy) {
    Figures figures;
    Sample sample;
    for (Growth const& g : kGrowths)
        for (LineCase const& c : growthCases()) {
            if (!sample.takes(std::string(g.name) + ": " + c.name()))
                continue;
            SCOPED_TRACE(std::string(g.name) + ": " + c.name());
            auto const why = partingsOf(c, g.name);
            if (auto const distance = judged(fileOf(c, g), std::string(g.name) + " " + c.key(), why))
                figures.expectWithin(*distance, why);
        }
    figures.expectTight();
}

/// The sample plant.
std::string sample() {
    return readFile(fs::path(VERDO_SOURCE_DIR) / "samples" / "plant.vdr");
}

/// The sample plant with one profile block of one of its structs set to `points`.
std::string sampleWith(std::string const& name, char const* block,
                       std::vector<std::array<double, 3>> const& points) {
    std::string text = sample();
    std::size_t const at = text.find("Name \"" + name + "\"\n");
    std::size_t const from = text.find("\n" + std::string(block) + " {\n", at);
    std::size_t const to = text.find("}\n", from);
    if (at == std::string::npos || from == std::string::npos || to == std::string::npos)
        return "";
    return text.replace(from + 1, to + 2 - (from + 1), profile(block, points));
}

/// What parts the sample itself: its tips, and its petals.
GrowthParting const kSampleTips{"*", "*", Points | Places, 0.9, kTip};
GrowthParting const kSamplePetals{"*", "*", Places, 0,
                                  "the sample's petals follow the host's arc, a polygon: they "
                                  "lean at the poles"};

TEST_F(ModeSweepGrowth, TheSamplesBranchesBelowFullGrowthPartAsTheTableSays) {
    // The sample's Branch hangs on the Trunk, whose Scale profile falls from 0.8 to 0.35: each
    // branch grows to the share that profile gives at its node.
    /// The block set on the Branch struct (none: the sample as it is) and the distance the
    /// README's list gives for it, in percent of the plant's size.
    struct Row {
        char const* line;
        std::vector<std::array<double, 3>> points;
        double distance;
    };
    Row const rows[] = {
        {"", {}, 0.84},
        {"Screw", {{0, 0.9, 0}, {1, 1.5, 0}}, 13.66},
        {"Phototropism", {{0, 0.8, 0}, {1, 0.8, 0}}, 2.55},
        {"Gravitropism", {{0, 0.8, 0}, {1, 0.8, 0}}, 4.26},
    };
    Figures figures;
    for (Row const& row : rows) {
        LineCase const c{"Tree", *row.line ? row.line : "base", "", {}, true};
        SCOPED_TRACE(c.line);
        std::string const text = *row.line ? sampleWith("Branch", row.line, row.points) : sample();
        ASSERT_FALSE(text.empty());
        std::vector<GrowthParting const*> why =
            *row.line ? partingsOf(c, "UnderFallingGrowth") : std::vector<GrowthParting const*>{};
        why.push_back(&kSamplePetals);
        why.push_back(&kSampleTips);
        auto const distance = judged(text, "sample " + c.key(), why);
        ASSERT_TRUE(distance);
        figures.expectWithin(*distance, why);
        EXPECT_NEAR(*distance, row.distance, 0.05);
    }
}

// What a child shows

/// A child that shows how it stands turned: the box K moved off its origin by its primitive's
/// Transform (turned about its own axis, or mirrored, it stands elsewhere), or a Leaf.
struct ShownChild {
    char const* name;
    std::string structs;
};

ShownChild const kShownChildren[] = {
    {"Moved",
     structText("K", "Primitive {\nType \"Box\"\nResolution 1\nTransform {\nScale {0.5,0,10} {0.5,0,10} "
                     "{0.5,0,10}\nTranslation {0.8,-50,50} {0.3,-50,50} {0.2,-50,50}\n}\n}\n")},
    {"Leaf", structText("K", "Leaf {\n" + joined(baseOf("Leaf").component) + "}\nPrimitive {\n" +
                                 joined(baseOf("Leaf").primitive) + "}\n")},
};

/// A line case's file with `child` in place of the box K: in the tree's Branches, or, with `tip`,
/// in the tree's struct's Children, on its tip.
std::string fileOf(LineCase c, ShownChild const& child, bool tip) {
    if (tip) {
        c.child = false;
        c.edits.push_back(Edit{In::Struct, "Children", importtest::childrenBlock({"K"})});
    }
    std::string structs = structsOf(c);
    std::string const box = structText("K", importtest::kBoxPrimitive);
    if (!tip)
        structs.erase(structs.rfind(box), box.size());
    return importtest::plant({"X"}, structs + child.structs);
}

/// The tree's own lines and profiles with its child in its Branches, Pairs 0 to 9 among them,
/// and its versions with the child on its tip ("tip" cases).
struct ChildCase {
    LineCase line;
    bool tip = false;
    std::string key() const { return tip ? "tip/" + line.key() : line.key(); }
};

std::vector<ChildCase> childCases() {
    std::vector<ChildCase> out;
    for (LineCase const& c : growthCases())
        out.push_back({c});
    auto own = [](std::string const& key, std::string const& text) { return Edit{In::Component, key, text}; };
    auto tree = [](std::string const& line, std::string const& value, std::vector<Edit> const& edits) {
        return LineCase{"Tree", line, value, edits, true};
    };
    for (int p : {0, 6, 7, 8, 9})
        out.push_back({tree("Pairs", std::to_string(p), {own("Pairs", "Pairs " + std::to_string(p))})});
    out.push_back({tree("base", "", {}), true});
    for (int v = 2; v <= 5; ++v)
        out.push_back({tree("Version", std::to_string(v), {own("Version", "Version " + std::to_string(v))}), true});
    // The tip where the stem is grown to half its length, and where it is bent at its middle.
    Edit const older = own("Version", "Version 3");
    out.push_back({tree("Version", "3 grown to 0.5", {older, own("IniScale", "IniScale {0.5,0,1}")}), true});
    out.push_back(
        {tree("Version", "3 bent", {older, own("Deviate", profile("Deviate", {{0, 0, 0}, {0.5, 0.4, 0}, {1, 0, 0}}))}),
         true});
    return out;
}

/// Where the modes part with a child that shows how it stands: the lines (as the line sweep
/// names them, "tip/..." for the child on the tip), the children ("*" for both), what may differ,
/// the largest distance the README's list gives for it (0 where only the texture parts) and why.
struct ChildParting {
    char const* lines;
    char const* children;
    unsigned differs;
    double upTo;
    char const* why;
};

char const* const kPairs =
    "a pair's second branch: mesh mode tilts it the other way about the node's x axis, objects mode "
    "hangs it a half turn about the stem from the first, so that its child stands turned a half turn "
    "about its own axis";
char const* const kPairsOfLeaves = "a pair's second Leaf: turned a half turn about its own axis, as a pair's "
                                   "second child";

ChildParting const kChildPartings[] = {
    {"Pairs=4 Pairs=5 Pairs=6 Pairs=7 Pairs=8 Pairs=9", "Moved", Bounds | Places, 28.0, kPairs},
    {"Pairs=4 Pairs=5 Pairs=6 Pairs=7 Pairs=8 Pairs=9", "Leaf", Places, 5.2, kPairsOfLeaves},
    {"Segments", "*", Bounds | Places, 16.0, kByPoints},
    {"IniScale", "Moved", Texture, 0, kStemsTexture},
    {"tip/Version=3_grown_to_0.5", "*", Texture, 0, kPartRow},
    {"Top", "*", Points | Places, 2.0, kTip},
    {"Deviate", "*", Bounds | Places, 3.5, kBentRings},
    {"Branchiness", "*", Bounds | Places, 5.5, kUneven},
    {"Phototropism=0.5_on_a_bent_stem Phototropism=ramp_on_a_bent_stem Gravitropism=0.5_on_a_bent_stem "
     "Gravitropism=ramp_on_a_bent_stem",
     "*", Bounds | Places, 5.2, kTropisms},
    {"Spline", "*", Bounds, 0,
     "a tree along its knots turns its nodes' frames with its path in objects mode, its branches' children "
     "with them"},
};

std::vector<ChildParting const*> partingsOf(ChildCase const& c, std::string const& child) {
    std::vector<ChildParting const*> out;
    for (ChildParting const& p : kChildPartings)
        if ((listed(p.lines, c.line.line) || listed(p.lines, c.key())) && listed(p.children, child))
            out.push_back(&p);
    return out;
}

TEST_F(ModeSweepGrowth, EachLineWithAChildThatShowsHowItStandsComesInAlikeButWhereTheTableSaysWhy) {
    Figures figures;
    Sample sample;
    for (ShownChild const& child : kShownChildren)
        for (ChildCase const& c : childCases()) {
            if (!sample.takes(std::string(child.name) + ": " + c.key()))
                continue;
            SCOPED_TRACE(std::string(child.name) + ": " + c.key());
            auto const why = partingsOf(c, child.name);
            if (auto const distance =
                    judged(fileOf(c.line, child, c.tip), std::string(child.name) + " " + c.key(), why))
                figures.expectWithin(*distance, why);
        }
    figures.expectTight();
}

/// The sample plant with `line` added at the head of one of its structs' Tree blocks.
std::string sampleWithLine(std::string const& name, std::string const& line) {
    std::string text = sample();
    std::string const head = "Name \"" + name + "\"\nTree {\n";
    std::size_t const at = text.find(head);
    if (at == std::string::npos)
        return "";
    return text.insert(at + head.size(), line + "\n");
}

TEST_F(ModeSweepGrowth, TheSampleWithPairsOnItsTrunkOrBranchPartsAsTheTableSays) {
    // The pairs' second branches are the sample's branch Trees and twigs, whose own branches stand
    // about their axis as a Leaf's or a moved box's corners do.
    /// The struct the line is set on, its Pairs and the distance the README's list gives for it.
    struct Row {
        char const* name;
        int pairs;
        double distance;
    };
    Row const rows[] = {
        {"Trunk", 4, 12.28},  {"Trunk", 5, 12.28},  {"Trunk", 6, 12.28},  {"Trunk", 9, 12.28},
        {"Branch", 4, 11.51}, {"Branch", 5, 11.51}, {"Branch", 6, 11.51}, {"Branch", 9, 11.51},
    };
    for (Row const& row : rows) {
        std::string const key = std::string(row.name) + " Pairs=" + std::to_string(row.pairs);
        SCOPED_TRACE(key);
        GrowthParting const pairs{"*", "*", Bounds | Places, row.distance + 0.05, kPairs};
        std::string const text = sampleWithLine(row.name, "Pairs " + std::to_string(row.pairs));
        ASSERT_FALSE(text.empty());
        auto const distance =
            judged(text, "sample " + key, std::vector<GrowthParting const*>{&pairs, &kSampleTips, &kSamplePetals});
        ASSERT_TRUE(distance);
        EXPECT_NEAR(*distance, row.distance, 0.05);
    }
}

// A tree below a tree

/// A stem X, the line sweep's tree, carrying a tree K of the same lines that carries a box B: K
/// on X's nodes (X's Branches) or on X's tip (X's struct's Children, X's Branches then the box,
/// X's Scale 1 so that K grows). X's Dense (the density it hands down) is set to `dense`, K is of
/// version 6 or 3, and X grows whole or to half its length (its IniScale), as version 6 or 4, or
/// whole as version 3.
struct DenseCase {
    std::string dense, lower, where, growth;

    std::string name() const { return "Dense=" + dense + " K" + lower + " " + where + " " + growth; }
};

/// A box with a material of its own, which lays its texture alike in both modes wherever it hangs.
std::string const kLeafBox = "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Leaf\"\n}\n";

std::vector<std::array<double, 3>> denseProfile(std::string const& dense) {
    if (dense == "ramp")
        return {{0, 0.5, 0}, {1, 2, 0}};
    double const v = std::stod(dense);
    return {{0, v, 0}, {1, v, 0}};
}

/// A tree struct of the line sweep's base with its own lines set, and its Branches.
std::string treeStruct(std::string const& name, std::vector<Edit> const& edits, std::string const& branches,
                       std::vector<std::string> const& children = {}) {
    Base b = baseOf("Tree");
    for (Edit const& e : edits)
        set(e.in == In::Component ? b.component : b.primitive, e.key, e.text);
    return structText(name,
                      "Tree {\n" + joined(b.component) + importtest::nameList("Branches", {branches}) +
                          "}\nPrimitive {\n" + joined(b.primitive) + "}\n",
                      children);
}

std::string fileOf(DenseCase const& c) {
    std::vector<Edit> upper{{In::Component, "DenseBlock", profile("Dense", denseProfile(c.dense))}};
    if (c.growth == "IniScale" || c.growth == "IniScale_v4")
        upper.push_back({In::Component, "IniScale", "IniScale {0.5,0,1}"});
    if (c.growth == "IniScale_v4")
        upper.push_back({In::Component, "Version", "Version 4"});
    if (c.growth == "full_v3")
        upper.push_back({In::Component, "Version", "Version 3"});
    bool const tip = c.where == "tip";
    if (tip)
        upper.push_back({In::Component, "ScaleBlock", profile("Scale", {{0, 1, 0}, {1, 1, 0}})});
    std::vector<Edit> lower;
    if (c.lower == "3")
        lower.push_back({In::Component, "Version", "Version 3"});
    return importtest::plant({"X"},
                             treeStruct("X", upper, tip ? "B" : "K",
                                        tip ? std::vector<std::string>{"K"} : std::vector<std::string>{}) +
                                 treeStruct("K", lower, "B") + structText("B", kLeafBox));
}

std::vector<DenseCase> denseCases() {
    std::vector<DenseCase> out;
    for (char const* dense : {"1", "0.5", "2", "ramp"})
        for (char const* lower : {"6", "3"})
            for (char const* where : {"along", "tip"})
                for (char const* growth : {"full", "IniScale", "IniScale_v4", "full_v3"})
                    // An older tree's tip is another matter: the version counts along the stem,
                    // where it decides where and how the density is read.
                    if (std::string(where) == "along" || std::string(growth).find("_v") == std::string::npos)
                        out.push_back({dense, lower, where, growth});
    return out;
}

/// Where a tree below a tree parts the modes: the cases (X's Dense, K's version, where K hangs
/// and X's growth, "*" for every one), what may differ, the README's figure and why.
struct DenseParting {
    char const* dense;
    char const* lower;
    char const* where;
    char const* growth;
    unsigned differs;
    double upTo;
    char const* why;
};

char const* const kDenseCount =
    "a tree handed a density below 1 grows trunc((N + 1) / density) - 1 branches from version 4 on in mesh "
    "mode, on 1 / density times as many rings, and floor(N / density) in objects mode, where its rings "
    "stay; the branches stand at other places even where their numbers agree";
char const* const kDenseOlder =
    "a tree of version 3 handed a density below 1 keeps its N branches and shortens its steps by the density "
    "in mesh mode; in objects mode it grows floor(N / density) branches along its whole length";
char const* const kDenseAsGrowth =
    "a tree of version 3 hands a density below 1 on as a share of growth too in objects mode: the tree "
    "below grows floor(N / density) nodes along its path and only that share of it; in mesh mode it grows "
    "trunc((N + 1) / density) - 1 branches along its whole length from version 4 on, its N along a length "
    "shortened by the density up to version 3";

DenseParting const kDensePartings[] = {
    // Along the stem K grows to the share X's Scale gives it; on the tip it grows whole unless X
    // itself grows to half.
    {"*", "*", "along", "*", Texture, 0, kPartRow},
    {"*", "*", "tip", "IniScale", Texture, 0, kPartRow},
    {"0.5", "6", "*", "full", Faces | Points | Bounds | Texture | Places, 13.1, kDenseCount},
    {"ramp", "6", "along", "full", Faces | Points | Bounds | Texture | Places, 13.1, kDenseCount},
    {"0.5", "6", "*", "IniScale IniScale_v4", Faces | Points | Bounds | Texture | Places, 28.0, kDenseCount},
    {"ramp", "6", "along", "IniScale", Faces | Points | Bounds | Texture | Places, 28.0, kDenseCount},
    {"0.5", "3", "*", "full", Faces | Points | Bounds | Texture | Places, 30.6, kDenseOlder},
    {"ramp", "3", "along", "full", Faces | Points | Bounds | Texture | Places, 30.6, kDenseOlder},
    {"0.5", "3", "*", "IniScale IniScale_v4", Faces | Points | Bounds | Texture | Places, 32.1, kDenseOlder},
    {"ramp", "3", "along", "IniScale", Faces | Points | Bounds | Texture | Places, 32.1, kDenseOlder},
    {"0.5 ramp", "6", "along", "full_v3", Faces | Points | Bounds | Texture | Places, 28.6, kDenseAsGrowth},
    {"0.5 ramp", "3", "along", "full_v3", Faces | Points | Bounds | Texture | Places, 16.6, kDenseAsGrowth},
};

std::vector<DenseParting const*> partingsOf(DenseCase const& c) {
    std::vector<DenseParting const*> out;
    for (DenseParting const& p : kDensePartings)
        if (listed(p.dense, c.dense) && listed(p.lower, c.lower) && listed(p.where, c.where) &&
            listed(p.growth, c.growth))
            out.push_back(&p);
    return out;
}

class ModeSweepTreeBelowATree : public ModeSweepGrowth {
protected:
    /// Imports the plant in both modes and holds it to the rows that hold for it and to their
    /// figures; answers its distance (-1 where an import failed).
    template <typename Row>
    double expectAsListed(std::string const& name, std::string const& text,
                          std::vector<Row const*> const& why, Figures& figures) {
        std::optional<double> const distance = judged(text, name, why);
        if (!distance)
            return -1.0;
        figures.expectWithin(*distance, why);
        return *distance;
    }
};

TEST_F(ModeSweepTreeBelowATree, UnderADensityComesInAlikeButWhereTheTableSaysWhy) {
    Figures figures;
    Sample sample;
    for (DenseCase const& c : denseCases()) {
        if (!sample.takes(c.name()))
            continue;
        SCOPED_TRACE(c.name());
        expectAsListed(c.name(), fileOf(c), partingsOf(c), figures);
    }
    figures.expectTight();
}

TEST_F(ModeSweepTreeBelowATree, ThroughAHydraWreathOrStructAsDirectly) {
    // X, at full growth (Scale 1) and thinner than 1 (the base's Shape), hangs K through one
    // copy of a hydra, two of a wreath or a plain struct, each with a box: K starts at the
    // thickness X hands down at the node and counts its branches by X's density, as on X
    // directly.
    struct Between {
        char const* name;
        char const* block;
    };
    Between const betweens[] = {
        {"Hydra", "Hydra {\nNumber {1,1,500}\n}\n"},
        {"Wreath", "Wreath {\nNumber {2,1,500}\nTranslation {1,0,10}\n}\n"},
        {"struct", ""},
    };
    struct Variant {
        char const* name;
        std::vector<Edit> upper, lower;
    };
    Variant const variants[] = {
        {"base", {}, {}},
        {"K's Shape 1", {}, {{In::Component, "ShapeBlock", profile("Shape", {{0, 1, 0}, {1, 1, 0}})}}},
        {"X's Dense 0.5", {{In::Component, "DenseBlock", profile("Dense", {{0, 0.5, 0}, {1, 0.5, 0}})}}, {}},
    };
    DenseParting const count{"*",  "*",        "*", "*", Faces | Points | Bounds | Texture | Places,
                             10.5, kDenseCount};
    Figures figures;
    for (Between const& between : betweens)
        for (Variant const& variant : variants) {
            std::string const name = std::string(between.name) + " " + variant.name;
            SCOPED_TRACE(name);
            std::vector<Edit> upper = variant.upper;
            upper.push_back({In::Component, "ScaleBlock", profile("Scale", {{0, 1, 0}, {1, 1, 0}})});
            std::string const text = importtest::plant(
                {"X"}, treeStruct("X", upper, "H") +
                           structText("H", std::string(between.block) + importtest::kBoxPrimitive, {"K"}) +
                           treeStruct("K", variant.lower, "B") + structText("B", kLeafBox));
            std::vector<DenseParting const*> why;
            if (std::string(variant.name) == "X's Dense 0.5")
                why.push_back(&count);
            expectAsListed(name, text, why, figures);
        }
    figures.expectTight();
}

TEST_F(ModeSweepTreeBelowATree, TheSampleWithADenseProfileOnItsTrunkOrBranchPartsAsTheTableSays) {
    // The Trunk hands its Dense to the Branch trees on its nodes, each Branch to the trees on
    // its own: the Trunk's Branch is a tree of version 6 below a tree.
    GrowthParting const tips{"*", "*", Points | Places, 0.9, kTip};
    GrowthParting const petals{"*", "*", Places, 0,
                               "the sample's petals follow the host's arc, a polygon: they "
                               "lean at the poles"};
    GrowthParting const count{"*", "*", Faces | Points | Bounds | Texture | Places, 11.1, kDenseCount};
    /// The struct whose Dense is set, the profile, and the distance the README's list gives for
    /// it, in percent of the plant's size.
    struct Row {
        char const* name;
        std::vector<std::array<double, 3>> dense;
        bool parts;
        double distance;
    };
    Row const rows[] = {
        {"Trunk", {{0, 0.5, 0}, {1, 0.5, 0}}, true, 11.02},
        {"Trunk", {{0, 2, 0}, {1, 2, 0}}, false, 0.84},
        {"Trunk", {{0, 0.6, 0}, {1, 1.4, 0}}, true, 8.75},
        {"Branch", {{0, 0.5, 0}, {1, 0.5, 0}}, true, 9.95},
    };
    Figures figures;
    for (Row const& row : rows) {
        std::ostringstream name;
        name << "sample " << row.name << " Dense " << row.dense.front()[1] << ".." << row.dense.back()[1];
        SCOPED_TRACE(name.str());
        std::string const text = sampleWith(row.name, "Dense", row.dense);
        ASSERT_FALSE(text.empty());
        std::vector<GrowthParting const*> why{&petals, &tips};
        if (row.parts)
            why.push_back(&count);
        EXPECT_NEAR(expectAsListed(name.str(), text, why, figures), row.distance, 0.05);
    }
}

// Formulas and a child on the tip

namespace formulas {

/// One range line of the components named (separated by blanks) set from `a` to `b` within
/// [lo, hi].
struct RangeLine {
    char const* components;
    char const* key;
    double a, b, lo, hi;
};

RangeLine const kRangeLines[] = {
    {"Horn Leaf", "RotX", 0, 0.5, -1, 1},        {"Horn Leaf", "RotY", 0, 0.5, -1, 1},
    {"Horn Leaf", "RotZ", 0, 0.5, -1, 1},        {"Horn Leaf", "TrX", 0, 3, -20, 20},
    {"Horn Leaf", "TrY", 0, 3, -20, 20},         {"Horn Leaf", "Screw", 0, 3.14, -50, 50},
    {"Horn Leaf", "Flap", 0, 1, -7, 7},          {"Horn", "Scale", 1, 0.5, 0, 5},
    {"Horn Leaf", "Steps", 2, 2, 1, 200},        {"Horn Leaf", "Dense", 1, 2, 0, 5},
    {"Horn", "Shape", 0.3, 0.05, 0, 1},          {"Leaf", "Shape", 0.3, 0.1, 0, 1},
    {"PhiBall", "Trans", 0, 1, -10, 10},         {"PhiBall", "Scale", 1, 0.5, 0, 5},
    {"PhiBall", "Fan", 0.5, 2.5, 0, 3.14159},    {"PhiBall", "Angle", 0.8, 1.2, -10, 10},
    {"Hydra", "Spin", 0, 1, -3.14159, 3.14159},  {"Hydra", "Twist", 0, 1, -3.14159, 3.14159},
    {"Hydra", "Fan", 0.2, 1, 0, 3.14159},        {"Hydra", "Scale", 1, 0.5, 0, 5},
    {"Wreath", "Spin", 0, 1, -3.14159, 3.14159},
};

char const* const kFormulas[] = {"rnd", "sin", "sqr"};

/// A box placed off the node it hangs on by its primitive's Transform.
std::string const kOffTheNode =
    "Primitive {\nType \"Box\"\nResolution 1\nTransform {\nScale {0.5,0,10} {0.5,0,10} "
    "{0.5,0,10}\nTranslation {0.8,-50,50} {0.3,-50,50} {0.2,-50,50}\n}\n}\n";

/// One file: a component's base with its lines set by `edits` and, for a horn or leaf, no child
/// ('-'), a box on its tip ('C') or a box placed off the tip's node ('O'), in the struct's
/// Children, or no child and hung as the branches of a tree ('T'). `variant` is the range line's formula, or
/// what else sets the case apart.
struct FormulaCase {
    std::string component, line, variant;
    std::vector<Edit> edits;
    char tip = '-';

    std::string name() const { return component + " " + line + " " + variant + " " + tip; }
    std::string file() const {
        // A hydra or wreath places its child K; a horn or leaf hangs it on its tip, if at all.
        LineCase c{component, line, "", edits, component == "Hydra" || component == "Wreath"};
        if (tip == 'T')
            return fileOf(c, Growth{"on a tree", nullptr, {1, 1}});
        if (tip != '-')
            c.edits.push_back({In::Struct, "Children", importtest::childrenBlock({"K"})});
        std::string structs = structsOf(c);
        if (tip != '-')
            structs += structText("K", tip == 'C' ? importtest::kBoxPrimitive : kOffTheNode);
        return importtest::plant({"X"}, structs);
    }
};

std::vector<FormulaCase> cases() {
    std::vector<FormulaCase> out;
    for (RangeLine const& l : kRangeLines) {
        std::istringstream names(l.components);
        for (std::string k; names >> k;) {
            std::string const tips = k == "Horn" || k == "Leaf" ? "-CO" : "-";
            for (char const* f : kFormulas) {
                std::string const text = std::string(l.key) + " " + range(l.a, l.b, l.lo, l.hi, f);
                // A leaf's Shape line stands in for its profile block.
                std::vector<Edit> const edits = k == "Leaf" && std::string(l.key) == "Shape"
                                                    ? std::vector<Edit>{{In::Component, "ApplyShape", ""},
                                                                        {In::Component, "ShapeBlock", text}}
                                                    : std::vector<Edit>{{In::Component, l.key, text}};
                for (char t : tips)
                    out.push_back({k, l.key, f, edits, t});
            }
        }
    }
    // Every other case of the line sweep's horn and leaf, with a box on its tip.
    for (char const* component : {"Horn", "Leaf"})
        for (LineCase const& c : lineCases(component))
            if (!c.child) {
                // The tropisms without a child too, for their figure, and on a tree's nodes
                // ('T'), where the blade hangs aslant; a horn's bends without a child too.
                bool const tropism = c.line == "Phototropism" || c.line == "Gravitropism";
                bool const bend = c.line == "RotX" || c.line == "RotY";
                for (char t : std::string(tropism ? "-COT" : bend ? "-CO" : "CO"))
                    out.push_back({component, c.line, c.key(), c.edits, t});
            }
    // A leaf's tropisms on a blade turned as a whole by its struct's Transform.
    for (char const* key : {"Phototropism", "Gravitropism"})
        for (auto const& [about, rotation] : {std::pair{"about_x", "{0.8,-50,50} {0,-50,50} {0,-50,50}"},
                                              std::pair{"about_y", "{0,-50,50} {0.8,-50,50} {0,-50,50}"}})
            out.push_back(
                {"Leaf",
                 key,
                 about,
                 {{In::Component, key, profile(key, {{0, 0, 0}, {0.5, 0.5, 0}, {1, 0.5, 0}})},
                  {In::Struct, "Transform", std::string("Transform {\nRotation ") + rotation + "\n}"}}});
    return out;
}

/// Where these files part: the components, the lines, the variants (formulas), the tips ("*"
/// for every one of a list, or the tips' letters), what may differ, the README's figure for it
/// (in percent of the plant's size) and why.
struct FormulaParting {
    char const* components;
    char const* lines;
    char const* variants;
    char const* tips;
    unsigned differs;
    double upTo;
    char const* why;
    /// Widths drawn below 0, held to 0, make faces of no area in both modes.
    bool flat = false;
};

char const* const kTurnedBack =
    "rnd on a horn's or leaf's move along its path (Dense) sends the path back on itself: mesh mode keeps "
    "its rings level, objects mode turns them over with the path";
char const* const kOtherWidths = "a horn's or leaf's thickness under rnd is read between the draws of its "
                                 "primitive's Displace (rnd unless written) in mesh mode, alone in objects "
                                 "mode: other widths of the same spread";
char const* const kOtherSizes =
    "a phi-ball's Scale under rnd is read by the phyllotaxis in another order and "
    "number than by the classic ball: other sizes of the same spread";
char const* const kRotZ = "RotZ turns a horn's or leaf's frames about its path: the cross-section turns in "
                          "mesh mode only";
char const* const kAcross = "a flat blade bent across its width turns its rings half a step apart";
char const* const kPhotoTip =
    "the struct's photo tropism turns a horn or leaf as a whole in mesh mode, and the "
    "child on its tip with it; objects mode has no object for it";
char const* const kKnotsTip = "a horn laid along its knots stops a step short of the last knot in mesh mode, "
                              "its path in objects mode reaches it (the tip's child stands where mesh mode's "
                              "does)";

char const* const kBentAcross =
    "a horn bent across (RotX, RotY) lays its rings in the frames its steps turn in mesh mode, across its "
    "path in objects mode, half a step's bend apart: on few segments each step bends far";
std::string const kBentOn1 = bentOnFewKeys("Horn", 1);
std::string const kBentOn2 = bentOnFewKeys("Horn", 2);
std::string const kBentOn3 = bentOnFewKeys("Horn", 3);
char const* const kFoldBentAcross =
    "a leaf's blade, folded by its Profil, bent along its length (RotX): its fold turns with its rings, half "
    "a step's bend apart";
char const* const kBladeBentAcross =
    "a leaf's blade bent across its width (RotY) turns its rings half a step's bend apart";
std::string const kLeafBentX1 = bentOnFewKeys("Leaf", 1, {"RotX"});
std::string const kLeafBentX2 = bentOnFewKeys("Leaf", 2, {"RotX"});
std::string const kLeafBentX3 = bentOnFewKeys("Leaf", 3, {"RotX"});
std::string const kLeafBentY1 = bentOnFewKeys("Leaf", 1, {"RotY"});
std::string const kLeafBentY2 = bentOnFewKeys("Leaf", 2, {"RotY"});
std::string const kLeafBentY3 = bentOnFewKeys("Leaf", 3, {"RotY"});
std::string const kLeafBentY6 = bentOnFewKeys("Leaf", 6, {"RotY"});

FormulaParting const kFormulaPartings[] = {
    {"Horn Leaf", "TrX TrY", "*", "*", Bounds | Places, 19.5, kRings},
    {"Horn", "RotX RotY", kBentOn1.c_str(), "*", Bounds | Places, 7.8, kBentAcross},
    {"Horn", "RotX RotY", kBentOn2.c_str(), "*", Bounds | Places, 5.0, kBentAcross},
    {"Horn", "RotX RotY", kBentOn3.c_str(), "*", Bounds | Places, 3.7, kBentAcross},
    {"Leaf", "RotX", kLeafBentX1.c_str(), "*", Bounds | Places, 2.7, kFoldBentAcross},
    {"Leaf", "RotX", kLeafBentX2.c_str(), "*", Bounds | Places, 2.0, kFoldBentAcross},
    {"Leaf", "RotX", kLeafBentX3.c_str(), "*", Bounds | Places, 1.3, kFoldBentAcross},
    {"Leaf", "RotY", kLeafBentY1.c_str(), "*", Bounds | Places, 7.9, kBladeBentAcross},
    {"Leaf", "RotY", kLeafBentY2.c_str(), "*", Bounds | Places, 5.9, kBladeBentAcross},
    {"Leaf", "RotY", kLeafBentY3.c_str(), "*", Bounds | Places, 3.9, kBladeBentAcross},
    {"Leaf", "RotY", kLeafBentY6.c_str(), "*", Bounds | Places, 1.9, kBladeBentAcross},
    {"Leaf", "RotY", "rnd sin RotY=0..0.5", "-", Places, 0.7, kAcross},
    {"Horn", "RotZ", "sin RotZ=0..0.5", "*", Places, 2.6, kRotZ},
    {"Leaf", "RotZ", "rnd sin RotZ=0..0.5", "*", Bounds | Places, 2.6, kRotZ},
    {"Leaf", "RotZ", "sqr", "-O", Bounds | Places, 2.6, kRotZ},
    {"Horn", "Screw", "*", "*", Bounds | Places, 2.8,
     "a horn's twist turns its cross-section in mesh mode only"},
    {"Horn Leaf", "Dense", "rnd", "*", Points | Bounds | Places, 34.9, kTurnedBack, true},
    {"Horn Leaf", "Shape", "rnd", "*", Points | Bounds | Places, 9.2, kOtherWidths, true},
    {"PhiBall", "Scale", "rnd", "-", Bounds | Places, 31.9, kOtherSizes},
    {"PhiBall", "Trans Fan", "rnd", "-", Bounds | Places, 2.1, kSpacing},
    {"PhiBall", "Scale", "sin sqr", "-", Bounds | Places, 2.1, kSpacing},
    {"PhiBall", "Fan", "sqr", "-", Bounds, 2.1, kSpacing},
    {"Leaf", "Phototropism", "about_x about_y", "-", Bounds | Places, 5.3, kTropisms},
    {"Leaf", "Gravitropism", "about_y", "-", Places, 5.3, kTropisms},
    {"Leaf", "Phototropism Gravitropism",
     "Phototropism=ramp_on_a_bent_blade Phototropism=0.3_on_a_bent_blade Gravitropism=ramp_on_a_bent_blade "
     "Gravitropism=0.3_on_a_bent_blade",
     "*", Bounds | Places, 5.3, kTropisms},
    {"Horn Leaf", "Photo Photo_Dir", "Photo=0.5 Photo=-0.5 Photo_Dir=X", "CO", Bounds | Places, 72.2,
     kPhotoTip},
    {"Horn", "Spline", "*", "CO", Faces | Points | Bounds | Texture | Places, 8.6, kKnotsTip},
    {"Horn", "Top", "*", "CO", Points | Places, 3.6, kTip},
    {"Horn Leaf", "Primitive/Rotation Primitive/Translation",
     "Primitive/Rotation=about_x Primitive/Translation=in_z", "CO", Bounds | Places, 13.8, kOutOfPlane},
    {"Horn Leaf", "Displace", "*", "CO", Bounds | Places, 5.5, kDisplace},
    {"Horn Leaf", "Color", "Color=none", "CO", Texture, 0, kRows},
};

std::vector<FormulaParting const*> partingsOf(FormulaCase const& c) {
    std::vector<FormulaParting const*> out;
    for (FormulaParting const& p : kFormulaPartings)
        if (listed(p.components, c.component) && listed(p.lines, c.line) && listed(p.variants, c.variant) &&
            (std::string(p.tips) == "*" || std::string(p.tips).find(c.tip) != std::string::npos))
            out.push_back(&p);
    return out;
}

} // namespace formulas

class ModeSweepFormulas : public ModeSweepGrowth {};

TEST_F(ModeSweepFormulas, EachRangeLineUnderAFormulaAndEachTipChildComeInAlikeButWhereTheTableSaysWhy) {
    Figures figures;
    Sample sample;
    for (formulas::FormulaCase const& c : formulas::cases()) {
        if (!sample.takes(c.name()))
            continue;
        SCOPED_TRACE(c.name());
        auto const why = formulas::partingsOf(c);
        bool const flatAllowed = std::any_of(why.begin(), why.end(), [](auto const* p) { return p->flat; });
        auto const distance = judged(c.file(), c.name(), why, [flatAllowed](Shown& mesh, Shown& objects) {
            EXPECT_GT(mesh.faces + objects.faces, 0u) << "a file that draws nothing tells nothing";
            if (flatAllowed)
                mesh.flat = objects.flat = 0;
        });
        if (distance)
            figures.expectWithin(*distance, why);
    }
    figures.expectTight();
}

// Profiles that swing past their range

/// A profile whose points stand close together: its smooth curve swings past them, beyond the
/// values they hold (a step between two close points, a peak next to an end, a rise between two
/// close points, a rise right after the first point), though every point lies within the
/// profile's range. `points` are (parameter, value), or (value, parameter) for a Horn's or Leaf's
/// Shape.
struct Swing {
    char const* name;
    std::vector<std::array<double, 2>> points;
};

Swing const kSwings[] = {
    {"step_up", {{0, 0.1}, {0.45, 0.1}, {0.5, 0.9}, {1, 0.9}}},
    {"high_step_up", {{0, 0.1}, {0.45, 0.1}, {0.5, 0.95}, {1, 0.95}}},
    {"step_down", {{0, 0.9}, {0.45, 0.9}, {0.5, 0.1}, {1, 0.1}}},
    {"peak", {{0, 0.476}, {0.0635, 0.901}, {1, 0.668}}},
    {"close_rise", {{0, 0.301}, {0.2012, 0.356}, {0.2061, 0.429}, {1, 0.306}}},
    {"close_start", {{0, 0.42}, {0.007, 0.79}, {0.95, 0.52}, {1, 0.87}}},
    {"high_close_start", {{0, 0.3}, {0.007, 0.95}, {0.95, 0.5}, {1, 0.9}}},
};

/// The files of the swing sweep: each profile that a conversion samples (a Tree's thickness,
/// Angle, GeomScale, Scale and Screw; a Horn's and Leaf's Shape, a Leaf's tropisms) set to each
/// swing. A Tree (its rings at its nodes, Segments = Branch_Num + 2, its Shape 0.5 to 0.2 and its
/// Angle 0.3 where they do not swing) carries its child K in its Branches with 1, 4, 6 and 9
/// nodes; a Leaf is tried with and without its rib K.
std::vector<LineCase> swingCases() {
    std::vector<LineCase> out;
    auto own = [](std::string key, std::string text) { return Edit{In::Component, key, text}; };
    for (Swing const& w : kSwings) {
        for (auto const& [block, key] : {std::pair{"Shape", "ShapeBlock"},
                                         {"Angle", "AngleBlock"},
                                         {"GeomScale", "GeomScale"},
                                         {"Scale", "ScaleBlock"},
                                         {"Screw", "ScrewBlock"}})
            for (int nodes : {1, 4, 6, 9})
                out.push_back({"Tree",
                               block,
                               std::string(w.name) + "_" + std::to_string(nodes),
                               {own("ShapeBlock", profile("Shape", {{0, 0.5, 0}, {1, 0.2, 0}})),
                                own("AngleBlock", profile("Angle", {{0, 0.3, 0}, {1, 0.3, 0}})),
                                own("Branch_Num", "Branch_Num {" + std::to_string(nodes) + ",1,100}"),
                                own("Segments", "Segments {" + std::to_string(nodes + 2) + ",1,100}"),
                                own(key, profileOf(block, w.points))},
                               true});
        // A Horn's ribs (its child) come in pairs in objects mode whatever its Shape.
        out.push_back(
            {"Horn", "Shape", w.name, {own("Shape", "ApplyShape\n" + profileOf("Shape", w.points, true))}});
        for (bool child : {false, true}) {
            out.push_back(
                {"Leaf", "Shape", w.name, {own("ShapeBlock", profileOf("Shape", w.points, true))}, child});
            for (char const* key : {"Phototropism", "Gravitropism"})
                out.push_back({"Leaf", key, w.name, {own(key, profileOf(key, w.points))}, child});
        }
    }
    return out;
}

char const* const kAboveOne =
    "a tree's thickness that swings above 1 at a node is held to 1 there in both modes for its own "
    "stem; mesh mode hands its branches that thickness times its own before holding the product to 1, "
    "objects mode the held thickness times its own: on a tree thinner than 1 a tree on its branches is "
    "thicker in mesh mode";

/// Where the modes part on the swing sweep's files: as the growth sweep's table, the lines by
/// their keys ("GeomScale=step_up_4"), the growths "Root", those of the growth sweep and the
/// branch with a twig of the line sweep's tree or of full width.
GrowthParting const kSwingPartings[] = {
    {"*", kBelow, Texture, 0, kPartRow},
    {"*", "UnderFullGrowthWithATwig UnderFullGrowthWithAFullTwig", Texture, 0, kPartRow},
    // Every swing but a step's on a single node, which stands where the step has settled, swings
    // above 1 at a node.
    {"Shape", "UnderFullGrowthWithATwig", Bounds | Places, 3.1, kAboveOne},
    {"Shape", "UnderFullGrowthWithAFullTwig", Bounds | Places, 7.5, kAboveOne},
};

TEST_F(ModeSweepGrowth, ProfilesThatSwingPastTheirRangeComeInAlikeButWhereTheTableSaysWhy) {
    Growth const root{"Root", nullptr, {-1, -1}};
    // Hung on a tree, which hands it a thickness below 1, with a tree in its Branches that takes
    // the thickness it hands on in turn: the line sweep's tree, and one of full width (its Shape
    // 1), which takes the whole of what it is handed.
    Growth const twig{"UnderFullGrowthWithATwig", nullptr, {1, 1}};
    Growth const fullTwig{"UnderFullGrowthWithAFullTwig", nullptr, {1, 1}};
    Figures figures;
    Sample sample;
    for (LineCase const& c : swingCases())
        for (Growth const* g : {&root, &kGrowths[0], &kGrowths[1], &twig, &fullTwig}) {
            bool const twigged = g == &twig || g == &fullTwig;
            // Below full growth and as a branch the trees of four nodes only; with a twig their
            // thickness only, on every number of nodes.
            if (g != &root && (c.component != "Tree" || (!twigged && c.value.back() != '4')))
                continue;
            if (twigged && c.line != "Shape")
                continue;
            if (!sample.takes(std::string(g->name) + ": " + c.name()))
                continue;
            SCOPED_TRACE(std::string(g->name) + ": " + c.name());
            std::string text = fileOf(c, *g);
            if (twigged) {
                std::string const box = structText("K", importtest::kBoxPrimitive);
                Base tree = baseOf("Tree");
                if (g == &fullTwig)
                    set(tree.component, "ShapeBlock", profile("Shape", {{0, 1, 0}, {1, 1, 0}}));
                text.replace(text.find(box), box.size(),
                             structText("K", "Tree {\n" + joined(tree.component) + "}\nPrimitive {\n" +
                                                 joined(tree.primitive) + "}\n"));
            }
            auto const why = partingsOf(c, g->name, kSwingPartings);
            auto const distance =
                judged(text, std::string(g->name) + " " + c.component + " " + c.key() + (c.child ? " +K" : ""), why,
                       [shape = c.line == "Shape"](Shown& mesh, Shown& objects) {
                           // A thickness that swings below 0 at two rings in a row is held to 0 at
                           // both, in both modes: the faces between them have no area, alike.
                           if (shape) {
                               EXPECT_EQ(mesh.flat, objects.flat);
                               mesh.flat = objects.flat = 0;
                           }
                       });
            if (distance)
                figures.expectWithin(*distance, why);
        }
    figures.expectTight();
}

// A phi-ball's copies on the host's arc

/// A box, a phi-ball's primitive, that shows how the copies stand turned: centred on its node, or
/// moved off it by the primitive's Transform (the formula sweep's box off the tip's node, and one
/// moved farther).
struct LeanBox {
    char const* name;
    std::string primitive;
};

LeanBox const kLeanBoxes[] = {
    {"centred", importtest::kBoxPrimitive},
    {"moved", formulas::kOffTheNode},
    {"moved_far", "Primitive {\nType \"Box\"\nResolution 1\nTransform {\nTranslation {0.11,-50,50} "
                  "{0.33,-50,50} {-0.98,-50,50}\n}\n}\n"},
};

/// A PhiBall block of `copies` on a ball of `radius`, with further `lines`.
std::string phiBallBlock(int copies, double radius, std::string const& lines = "") {
    std::ostringstream ball;
    ball << "PhiBall {\nNumber {" << copies << ",1,1000000}\nRadius {" << radius << ",0,10}\n" << lines << "}\n";
    return ball.str();
}

/// Where the copies of a phi-ball without an offset part the modes: the numbers of copies and
/// the boxes (names separated by blanks), what may differ, the README's figure and why. A single
/// copy makes a plant of one box (or of a hydra's three), which a lean turns the most.
struct LeanParting {
    char const* copies;
    char const* boxes;
    unsigned differs;
    double upTo;
    char const* why;
};

char const* const kLean = "a phi-ball's copies follow the host's arc, a polygon: they lean at the poles by "
                          "up to some 2.5 degrees, and what they hold turns with them about its node";

LeanParting const kLeanPartings[] = {
    {"1", "centred", Bounds | Places, 3.0, kLean},
    {"2 3 16", "centred", Bounds | Places, 1.1, kLean},
    {"1", "moved moved_far", Bounds | Places, 7.2, kLean},
    {"2 3 16", "moved moved_far", Bounds | Places, 4.5, kLean},
};

TEST_F(ModeSweepGrowth, APhiBallsCopiesWithoutAnOffsetLeanAtThePolesWithWhatTheyHold) {
    // Each box copied 1, 2, 3 and 16 times on a ball of radius 1 and 2, on its own and on a
    // hydra of 3, at the units 100 and 37.
    Figures figures;
    Sample sample;
    for (char const* unit : {"100", "37"})
        for (LeanBox const& box : kLeanBoxes)
            for (int copies : {1, 2, 3, 16})
                for (double radius : {1.0, 2.0})
                    for (bool hydra : {false, true}) {
                        std::ostringstream name;
                        name << "PhiBall of " << copies << " " << box.name << " radius " << radius
                             << (hydra ? " on a hydra" : "") << " unit " << unit;
                        if (!sample.takes(name.str()))
                            continue;
                        SCOPED_TRACE(name.str());
                        std::string const x = structText("X", phiBallBlock(copies, radius) + box.primitive);
                        std::string const text =
                            hydra ? importtest::plant({"H"}, importtest::hydraOver("H", 3, "X") + x)
                                  : importtest::plant({"X"}, x);
                        std::vector<LeanParting const*> why;
                        for (LeanParting const& p : kLeanPartings)
                            if (listed(p.copies, std::to_string(copies)) && listed(p.boxes, box.name))
                                why.push_back(&p);
                        options = {"--unit", unit};
                        if (auto const distance = judged(text, name.str(), why))
                            figures.expectWithin(*distance, why);
                    }
    figures.expectTight();
}

/// Where the copies of a phi-ball with an offset part the modes, spaced by the phyllotaxis's area
/// rule along the classic ball's profile where its Fan reaches a pole: the radii and the boxes
/// (separated by blanks), what may differ, the README's figure and why. Few copies stand where
/// the classic ball puts them; from five on, the area rule sets them apart, the farther the larger
/// the ball.
struct SpacingParting {
    char const* radii;
    char const* boxes;
    unsigned differs;
    double upTo;
    char const* why;
};

char const* const kAreaRule = "with an offset a phi-ball's copies follow the classic ball's profile through "
                              "them, spaced by the phyllotaxis's area rule along it: where the Fan reaches a "
                              "pole they stand elsewhere along it";

SpacingParting const kSpacingPartings[] = {
    {"0.35", "centred moved_far", Bounds | Places, 3.2, kAreaRule},
    {"1", "centred", Bounds | Places, 6.1, kAreaRule},
    {"2", "centred", Bounds | Places, 7.9, kAreaRule},
    {"1", "moved_far", Bounds | Places, 9.0, kAreaRule},
    {"2", "moved_far", Bounds | Places, 10.8, kAreaRule},
};

TEST_F(ModeSweepGrowth, APhiBallsCopiesWithAnOffsetStandByTheAreaRuleWhereItsFanReachesAPole) {
    // 3, 5, 8, 16 and 40 copies of a box centred on its node or moved far off it, on a ball of
    // radius 0.35, 1 and 2 lifted by an offset, without a Fan line (the whole ball) and with one
    // from pole to pole; a Fan about the equator keeps them where the classic ball puts them.
    Figures figures;
    Sample sample;
    for (char const* fan : {"", "Fan 0,3.14159,\"id\",0,3.14159\n", "Fan 1.3,1.5,\"id\",0,3.14159\n"})
        for (LeanBox const& box : kLeanBoxes)
            for (int copies : {3, 5, 8, 16, 40})
                for (double radius : {0.35, 1.0, 2.0}) {
                    if (std::string(box.name) == "moved")
                        continue;
                    std::ostringstream name;
                    name << "PhiBall of " << copies << " " << box.name << " radius " << radius << " "
                         << (*fan ? std::string(fan).substr(0, std::string(fan).find(',')) : "no Fan");
                    if (!sample.takes(name.str()))
                        continue;
                    SCOPED_TRACE(name.str());
                    bool const reachesAPole = std::string(fan).find("Fan 1.3") == std::string::npos;
                    std::vector<SpacingParting const*> why;
                    std::ostringstream r;
                    r << radius;
                    for (SpacingParting const& p : kSpacingPartings)
                        if (reachesAPole && copies >= 5 && listed(p.radii, r.str()) && listed(p.boxes, box.name))
                            why.push_back(&p);
                    std::string const text = importtest::plant(
                        {"X"}, structText("X", phiBallBlock(copies, radius, "Trans 0.5,0.5,\"id\",-10,10\n" +
                                                                                 std::string(fan)) +
                                                   box.primitive));
                    if (auto const distance = judged(text, name.str(), why))
                        figures.expectWithin(*distance, why);
                }
    figures.expectTight();
}

// An older tree's cross-section

/// A cross-section that shows how a stem's rings stand turned about it: a Tube of an odd number
/// of points, an Area (an open outline with heights of its own) and a Tube's own Profil (four
/// corners, none opposite another), each asymmetric under a half turn.
struct Section {
    char const* name;
    std::vector<Edit> edits;
};

std::vector<Section> const& sections() {
    auto prim = [](std::string const& key, std::string const& text) { return Edit{In::Primitive, key, text}; };
    static std::vector<Section> const all{
        {"Tube5", {prim("Points", "Points 5")}},
        {"Area",
         {prim("Type", "Type \"Area\""), prim("Points", ""),
          prim("Profil", "ApplyProfil\n" + profile("Profil", {{0, 0.1, 0}, {0, 0.3, 0}, {0, 0.2, 0}}))}},
        {"Profil",
         {prim("Profil", "ApplyProfil3D\n" + profile("Profil", {{0.5, 0.5, 0}, {-0.5, 0.3, 0}, {-0.5, -0.5, 0},
                                                                 {0.4, -0.5, 0}}))}},
    };
    return all;
}

/// The tree of every version straight, and of versions 6 and 3 grown to half its length, bent at
/// its middle node, zigzagging between its nodes and laid along knots; each bare ('-'), with the
/// moved box on its branches ('K') and on its tip ('T').
struct SectionCase {
    LineCase line;
    char child;
    std::string key() const { return line.key() + " " + child; }
};

std::vector<SectionCase> sectionCases() {
    auto own = [](std::string const& key, std::string const& text) { return Edit{In::Component, key, text}; };
    std::vector<LineCase> lines;
    for (int v : {6, 2, 3, 4, 5})
        lines.push_back({"Tree", "Version", std::to_string(v), {own("Version", "Version " + std::to_string(v))}});
    for (int v : {6, 3}) {
        Edit const version = own("Version", "Version " + std::to_string(v));
        std::string const value = std::to_string(v);
        lines.push_back({"Tree", "Version", value + " grown to 0.5", {version, own("IniScale", "IniScale {0.5,0,1}")}});
        lines.push_back({"Tree", "Version", value + " bent",
                         {version, own("Deviate", profile("Deviate", {{0, 0, 0}, {0.5, 0.4, 0}, {1, 0, 0}}))}});
        lines.push_back({"Tree", "Version", value + " zigzag",
                         {version, own("Kruschtl", profile("Kruschtl", {{0, 0, 0}, {0.5, 0.3, 0}, {1, 0, 0}}))}});
        lines.push_back({"Tree", "Version", value + " along knots",
                         {version, own("Spline", "Spline\n" + profile("Knots", {{0, 0, 0}, {0, 0, 1}, {0.3, 0, 2}}))}});
    }
    std::vector<SectionCase> out;
    for (LineCase const& l : lines)
        for (char child : {'-', 'K', 'T'})
            out.push_back({l, child});
    return out;
}

/// A case's file on `section`.
std::string fileOf(SectionCase c, Section const& section) {
    c.line.edits.insert(c.line.edits.end(), section.edits.begin(), section.edits.end());
    if (c.child == '-')
        return fileOf(c.line);
    c.line.child = true;
    return fileOf(c.line, kShownChildren[0], c.child == 'T');
}

/// Where the modes part on these cross-sections: the cases (by "Version=..." and the child, "*"
/// for every one), the sections ("*" for every one), what may differ, the largest distance the
/// README's list gives for it (0 where only the texture parts) and why.
struct SectionParting {
    char const* cases;
    char const* sections;
    unsigned differs;
    double upTo;
    char const* why;
};

SectionParting const kSectionPartings[] = {
    {"Version=6_grown_to_0.5 Version=3_grown_to_0.5", "*", Texture, 0, kPartRow},
    {"Version=6_bent/K Version=3_bent/K", "*", Places, 2.5, kBentRings},
    {"Version=6_along_knots/- Version=3_along_knots/-", "*", Bounds | Places, 1.4,
     "a tree along its knots turns its first ring with its path in objects mode"},
    {"Version=6_along_knots/K Version=3_along_knots/K Version=6_along_knots/T Version=3_along_knots/T", "*",
     Bounds, 0, "a tree along its knots turns its frames with its path in objects mode, what hangs on them with them"},
};

std::vector<SectionParting const*> partingsOf(SectionCase const& c, std::string const& section) {
    std::vector<SectionParting const*> out;
    std::string const child = std::string(1, c.child);
    for (SectionParting const& p : kSectionPartings)
        if ((listed(p.cases, c.line.key()) || listed(p.cases, c.line.key() + "/" + child)) &&
            listed(p.sections, section))
            out.push_back(&p);
    return out;
}

TEST_F(ModeSweepGrowth, AnOlderTreesRingsStandAsAVersion6TreesOnACrossSectionTurnedHalfOtherwise) {
    Figures figures;
    Sample sample;
    for (Section const& section : sections())
        for (SectionCase const& c : sectionCases()) {
            std::string const name = std::string(section.name) + " " + c.key();
            if (!sample.takes(name))
                continue;
            SCOPED_TRACE(name);
            auto const why = partingsOf(c, section.name);
            if (auto const distance = judged(fileOf(c, section), name, why))
                figures.expectWithin(*distance, why);
        }
    figures.expectTight();
}

TEST_F(ModeSweepGrowth, AnOlderTreeBelowATreeLaysItsRingsAsOneOnItsOwn) {
    // A tree K carrying the box B, on the nodes of a tree X or on its tip, one or both older, all
    // on the one cross-section: each lays its rings as it does alone. On X's nodes K grows to the
    // share X's Scale gives it there.
    SectionParting const grown{"*", "*", Texture, 0, kPartRow};
    auto version = [](int v) { return Edit{In::Component, "Version", "Version " + std::to_string(v)}; };
    for (Section const& section : sections())
        for (auto const& [upper, lower] : {std::pair{6, 3}, std::pair{3, 3}, std::pair{3, 6}})
            for (bool const tip : {false, true}) {
                std::string const name = std::string(section.name) + " X" + std::to_string(upper) + " K" +
                                         std::to_string(lower) + (tip ? " tip" : " along");
                SCOPED_TRACE(name);
                std::vector<Edit> x = section.edits;
                std::vector<Edit> k = section.edits;
                x.push_back(version(upper));
                k.push_back(version(lower));
                if (tip)
                    x.push_back({In::Component, "ScaleBlock", profile("Scale", {{0, 1, 0}, {1, 1, 0}})});
                std::vector<std::string> const onTheTip =
                    tip ? std::vector<std::string>{"K"} : std::vector<std::string>{};
                std::string const text =
                    importtest::plant({"X"}, treeStruct("X", x, tip ? "B" : "K", onTheTip) + treeStruct("K", k, "B") +
                                                 structText("B", kLeafBox));
                judged(text, name, tip ? std::vector<SectionParting const*>{} : std::vector{&grown});
            }
}

} // namespace
