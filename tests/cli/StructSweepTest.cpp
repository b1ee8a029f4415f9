// Structs with switch words, a Hide line or two parents, swept in both modes below every kind of
// parent: a Tree (its child on its nodes, with a frame scale below 1 too, or on its tip), a Hydra
// of 3 and of 20, a Wreath, a PhiBall, a Horn's and a Leaf's tip, a Leaf's rib, a plain struct,
// and the top. Switch words hide copies and change nothing of what shows: in each mode a switched
// file draws a part of what it draws without them, and the modes part no farther. A hidden struct
// draws nothing, nor anything below it: in each mode the plant draws what it draws without it. A
// struct two parents name draws at each place what a struct of its own would there (a twin under
// another name). Each file is held to the rows of a table, each naming the README's item that
// parts it and the largest distance it gives; every other file must come in alike.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <tuple>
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
using Curve = std::vector<std::array<double, 3>>;
using Names = std::vector<std::string>;

Curve flat(double v) {
    return {{0, v, 0}, {1, v, 0}};
}

Curve ramp(double a, double b) {
    return {{0, a, 0}, {1, b, 0}};
}

/// A struct's material of its own, named after the struct: the import calls it "<name>_m<name>".
std::string color(std::string const& name) {
    return "Use_GFXColor\nColor \"m" + name + "\"\n";
}

/// The profiles the sweeps set on a Tree; the others keep its stem straight and free of tropisms,
/// its nodes evenly spaced.
struct TreeProfiles {
    Curve shape = flat(0.5), dense = flat(1), scale = flat(1), geomScale = flat(1);
};

/// A Tree of `nodes` nodes three units long, its rings at its nodes (Segments = Branch_Num + 2),
/// open at its tip, every profile block written, on a Tube of six points in its own material.
std::string treeBody(std::string const& name, int nodes, TreeProfiles const& p, Names const& branches) {
    std::string text = "Tree {\nSegments {" + std::to_string(nodes + 2) + ",1,100}\nBranch_Num {" +
                       std::to_string(nodes) + ",1,100}\nLength {3,0,20}\nTop FALSE\n" +
                       profile("Shape", p.shape) + profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
                       profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
                       profile("Branchiness", flat(1)) + profile("Screw", flat(1.2)) +
                       profile("Angle", flat(0.3)) + profile("Dense", p.dense) + profile("Scale", p.scale) +
                       profile("GeomScale", p.geomScale) + profile("Phototropism", flat(0)) +
                       profile("Gravitropism", flat(0));
    if (!branches.empty())
        text += importtest::nameList("Branches", branches);
    return text + "}\nPrimitive {\nType \"Tube\"\nPoints 6\n" + color(name) + "}\n";
}

std::string hornBody(std::string const& name, Names const& ribs) {
    return "Horn {\nSegments {5,1,100}\nMoveScale 1.5\nSmooth\nShape 0.18,0.14,\"id\",0,1\nTop FALSE\n" +
           (ribs.empty() ? "" : importtest::nameList("Ribs", ribs)) +
           "}\nPrimitive {\nType \"Tube\"\nPoints 6\n" + color(name) + "}\n";
}

std::string leafBody(std::string const& name, Names const& ribs) {
    return "Leaf {\nSegments 6\nApplyShape\n" +
           profile("Shape", {{0.3, 0, 0}, {1, 0.4, 0}, {0.8, 0.8, 0}, {0, 1, 0}}) +
           (ribs.empty() ? "" : importtest::nameList("Ribs", ribs)) +
           "}\nPrimitive {\nType \"Area\"\nApplyProfil\n" +
           profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) + color(name) + "}\n";
}

std::string boxBody(std::string const& name) {
    return "Primitive {\nType \"Box\"\nResolution 1\n" + color(name) + "}\n";
}

/// A primitive block of nothing but the material: a copier's own, which draws nothing.
std::string materialOnly(std::string const& name) {
    return "Primitive {\n" + color(name) + "}\n";
}

/// A PhiBall of `copies` without a primitive, its copies of its first child. Without an offset
/// its copies follow the host's arc; with one (`offset`) the classic ball's own profile.
std::string phiBallBody(std::string const& name, int copies, bool offset) {
    return "PhiBall {\nNumber {" + std::to_string(copies) + ",1,500}\n" +
           (offset ? "Radius {0.35,0,10}\nFan 1.3,1.5,\"id\",0,3.14159\nTrans 0.5,0.5,\"id\",-10,10\n"
                   : "Radius {1,0,10}\n") +
           "}\n" + materialOnly(name);
}

std::string hydraBody(std::string const& name, int copies = 3) {
    return "Hydra {\nNumber {" + std::to_string(copies) + ",1,500}\n}\n" + materialOnly(name);
}

std::string wreathBody(std::string const& name) {
    return "Wreath {\nNumber {3,1,500}\nTranslation {1,0,10}\n}\n" + materialOnly(name);
}

/// A struct's block of switch words; none without words.
std::string switchBlock(std::string const& words) {
    return words.empty() ? "" : "Switch {\n" + words + "\n}\n";
}

// Switch words

/// A parent kind X and where it hangs its child.
struct Parent {
    char const* name;
    /// Struct X with `lines` of its own (its switch words) holding `child` (none when empty); none
    /// at the top.
    std::string (*text)(std::string const& lines, std::string const& child);
};

/// The one child named, or none.
Names one(std::string const& child) {
    return child.empty() ? Names{} : Names{child};
}

std::string treeOn(std::string const& lines, std::string const& child, TreeProfiles const& p) {
    return structText("X", lines + treeBody("X", 4, p, one(child)));
}

Parent const kParents[] = {
    {"TreeNodes", [](std::string const& l, std::string const& c) { return treeOn(l, c, {}); }},
    {"TreeNodesGeomScale",
     [](std::string const& l, std::string const& c) {
         TreeProfiles p;
         p.geomScale = flat(0.4);
         return treeOn(l, c, p);
     }},
    {"TreeTip", [](std::string const& l,
                   std::string const& c) { return structText("X", l + treeBody("X", 4, {}, {}), one(c)); }},
    {"Hydra",
     [](std::string const& l, std::string const& c) { return structText("X", l + hydraBody("X"), one(c)); }},
    // Twenty copies, for the switch words' second word (copies 16 to 31).
    {"Hydra20", [](std::string const& l,
                   std::string const& c) { return structText("X", l + hydraBody("X", 20), one(c)); }},
    {"Wreath",
     [](std::string const& l, std::string const& c) { return structText("X", l + wreathBody("X"), one(c)); }},
    {"PhiBall", [](std::string const& l,
                   std::string const& c) { return structText("X", l + phiBallBody("X", 8, false), one(c)); }},
    {"HornTip", [](std::string const& l,
                   std::string const& c) { return structText("X", l + hornBody("X", {}), one(c)); }},
    {"LeafTip", [](std::string const& l,
                   std::string const& c) { return structText("X", l + leafBody("X", {}), one(c)); }},
    {"LeafRib",
     [](std::string const& l, std::string const& c) { return structText("X", l + leafBody("X", one(c))); }},
    {"Plain",
     [](std::string const& l, std::string const& c) { return structText("X", l + boxBody("X"), one(c)); }},
    {"Top", nullptr},
};

/// The struct Transforms the switched child K is swept with.
struct Placing {
    char const* name;
    char const* transform;
};

Placing const kPlacings[] = {
    {"unmoved", ""},
    {"moved", "Transform {\nTranslation {0.5,-50,50} {0.2,-50,50} {0.1,-50,50}\n}\n"},
    {"turned_x", "Transform {\nRotation {0.5,-3,3} {0,-3,3} {0,-3,3}\n}\n"},
    {"turned_y", "Transform {\nRotation {0,-3,3} {0.5,-3,3} {0,-3,3}\n}\n"},
    {"turned_z", "Transform {\nRotation {0,-3,3} {0,-3,3} {0.5,-3,3}\n}\n"},
    {"scaled", "Transform {\nScale {0.5,0,10} {0.7,0,10} {0.6,0,10}\n}\n"},
};

/// Switch words: one word with bit 1 clear (the second copy hidden), two words with bit 19
/// clear, and a bit clear in each word (bits 2 and 16).
char const* const kWords[] = {"0xfffd", "0xffff,0xfff7", "0xfffb,0xfffe"};

/// The switched child K: a Box, or a Tree of two nodes with a box L on them.
std::string childStructs(std::string const& kind, std::string const& lines) {
    if (kind == "Box")
        return structText("K", lines + boxBody("K"));
    return structText("K", lines + treeBody("K", 2, {}, {"L"})) + structText("L", boxBody("L"));
}

/// Which structs carry the switch words: K alone, or K and the struct above it (X, or J in a
/// chain X over J over K).
enum class Switched { None, Child, Both };

/// One file of the switch sweep: K below X directly, or below J below X (`between`: a plain
/// struct with a box, or a Hydra of 3). At the top, K (or J) hangs from the camera.
struct SwitchCase {
    Parent const* parent;
    std::string child;
    Placing const* placing;
    std::string between; ///< "", "Plain" or "Hydra"
    Switched switched;
    std::string words;

    std::string base() const {
        return std::string(parent->name) + " " + (between.empty() ? "" : between + " ") + child + " " +
               placing->name;
    }
    std::string name() const {
        return base() +
               (switched == Switched::None ? "" : (switched == Switched::Child ? " K:" : " all:") + words);
    }
    std::string text() const {
        std::string const childWords = switched == Switched::None ? "" : switchBlock(words);
        std::string const upperWords = switched == Switched::Both ? switchBlock(words) : "";
        std::string structs = childStructs(child, placing->transform + childWords);
        std::string top = "K";
        if (!between.empty()) {
            structs += between == "Plain" ? structText("J", upperWords + boxBody("J"), {"K"})
                                          : structText("J", upperWords + hydraBody("J"), {"K"});
            top = "J";
        }
        if (!parent->text)
            return importtest::plant({top}, structs);
        // In a chain both J and K are switched; X is not.
        return importtest::plant({"X"}, parent->text(between.empty() ? upperWords : "", top) + structs);
    }
};

/// Where a switch sweep's file parts the modes, whatever its switch words: the parents and the
/// children K (lists separated by blanks, "*" for every one), what may differ, the largest
/// distance the files give, and the README's item.
struct SwitchParting {
    char const* parents;
    char const* children;
    unsigned differs;
    double upTo;
    char const* why;
};

SwitchParting const kSwitchPartings[] = {
    {"PhiBall", "Box", Bounds | Places, 1.2,
     "Phi-balls: without an offset a phi-ball's copies follow the host's arc, a polygon: the boxes lean at "
     "the poles"},
    {"PhiBall", "Tree", Bounds | Places, 1.8,
     "Phi-balls: without an offset a phi-ball's copies follow the host's arc, a polygon: the trees lean at "
     "the poles, their tips the farthest"},
};

std::vector<SwitchParting const*> partingsOf(SwitchCase const& c) {
    std::vector<SwitchParting const*> out;
    for (SwitchParting const& p : kSwitchPartings)
        if (listed(p.parents, c.parent->name) && listed(p.children, c.child))
            out.push_back(&p);
    return out;
}

/// Whether every corner of `part` stands on a corner of `whole`, to the thousandth of a unit the
/// showings round their places to.
bool standsOn(Shown const& part, Shown const& whole) {
    std::set<std::array<long long, 3>> places;
    for (auto const& q : whole.corners)
        places.insert({std::llround(q[0] * 1e3), std::llround(q[1] * 1e3), std::llround(q[2] * 1e3)});
    auto near = [&](std::array<long long, 3> const& p) {
        for (long long dx = -2; dx <= 2; ++dx)
            for (long long dy = -2; dy <= 2; ++dy)
                for (long long dz = -2; dz <= 2; ++dz)
                    if (places.count({p[0] + dx, p[1] + dy, p[2] + dz}))
                        return true;
        return false;
    };
    return std::all_of(part.corners.begin(), part.corners.end(), [&](auto const& p) {
        return near({std::llround(p[0] * 1e3), std::llround(p[1] * 1e3), std::llround(p[2] * 1e3)});
    });
}

/// The plant's size in two showings, as distancePercent measures it.
double sizeOf(Shown const& a, Shown const& b) {
    double size = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        size = std::max({size, a.box[k + 3] - a.box[k], b.box[k + 3] - b.box[k]});
    return size;
}

class SwitchSweep : public Judging,
                    public ::testing::WithParamInterface<std::tuple<Parent const*, char const*>> {};

TEST_P(SwitchSweep, SwitchedStructsComeInAsAlikeAsWithoutTheirSwitchWords) {
    Parent const& parent = *std::get<0>(GetParam());
    char const* const child = std::get<1>(GetParam());
    Figures figures;
    // Each placing of K is switched by one of the six ways (K alone or with the struct above it,
    // by each of the three words), taken in turn so that every way meets every placing once over
    // the three chains, and every chain meets every way: what one way hides and another shows
    // moves nothing, so their whole product adds time and no case.
    int way = 0;
    // The tests of every parent and child make one table of three chains of each placing, so
    // that a sample reaches every way over the parents.
    std::size_t const test = 2 * static_cast<std::size_t>(&parent - kParents) + (std::string(child) == "Tree");
    Sample sample(test * 3 * std::size(kPlacings));
    for (char const* between : {"", "Plain", "Hydra"}) {
        // Below twenty copies a chain through a plain struct shows the second word; one through a
        // Hydra, sixty copies of K, adds nothing to it but time.
        if (std::string(between) == "Hydra" && std::string(parent.name) == "Hydra20")
            continue;
        for (Placing const& placing : kPlacings) {
            SwitchCase c{&parent, child, &placing, between, Switched::None, ""};
            // Every case turns the ways on, sampled or not, so that a sample meets each way.
            int const k = way++ % 6;
            if (!sample.takes(c.name()))
                continue;
            SCOPED_TRACE(c.name());
            auto const why = partingsOf(c);
            // The file without switch words, as each mode shows it, and how far apart (in
            // units) the two showings lie.
            std::array<Shown, 2> plain;
            std::optional<double> const without =
                judged(c.text(), c.name(), why, [&](Shown& mesh, Shown& objects) {
                    plain = {mesh, objects};
                });
            if (!without)
                continue;
            figures.expectWithin(*without, why);
            double const apart = *without * sizeOf(plain[0], plain[1]) / 100.0;
            // At the top K alone has a parent to carry words.
            bool const alone = k < 3 || (!parent.text && *between == '\0');
            c.switched = alone ? Switched::Child : Switched::Both;
            c.words = kWords[k % 3];
            SCOPED_TRACE(c.name());
            // Switch words hide copies and move nothing that shows: each mode draws a part of
            // what it draws without them, and the two lie no farther apart.
            double size = 0.0;
            std::optional<double> const distance =
                judged(c.text(), c.name(), why, [&](Shown& mesh, Shown& objects) {
                    EXPECT_LE(mesh.faces, plain[0].faces);
                    EXPECT_LE(objects.faces, plain[1].faces);
                    EXPECT_TRUE(standsOn(mesh, plain[0])) << "mesh mode";
                    EXPECT_TRUE(standsOn(objects, plain[1])) << "objects mode";
                    size = sizeOf(mesh, objects);
                });
            if (!distance)
                continue;
            figures.expectWithin(*distance, why);
            EXPECT_LE(*distance * size / 100.0, apart + 0.002) << "units apart";
        }
    }
    figures.expectTight();
}

INSTANTIATE_TEST_SUITE_P(ChildrenBelowParents, SwitchSweep,
                         ::testing::Combine(::testing::ValuesIn([] {
                                                std::vector<Parent const*> out;
                                                for (Parent const& p : kParents)
                                                    out.push_back(&p);
                                                return out;
                                            }()),
                                            ::testing::Values("Box", "Tree")),
                         [](auto const& info) {
                             return std::string(std::get<1>(info.param)) + "_below_" +
                                    std::get<0>(info.param)->name;
                         });

// Hide

/// A hidden struct H of one kind with a box B hung on it.
struct Hidden {
    char const* name;
    std::string text;
};

std::vector<Hidden> const& hiddens() {
    std::string const hide = "Hide\n";
    static std::vector<Hidden> const all{
        {"Box", structText("H", hide + boxBody("H"), {"B"})},
        {"Tree", structText("H", hide + treeBody("H", 2, {}, {"B"}))},
        {"HornRibs", structText("H", hide + hornBody("H", {"B"}))},
        {"HornTip", structText("H", hide + hornBody("H", {}), {"B"})},
        {"LeafRib", structText("H", hide + leafBody("H", {"B"}))},
        {"LeafTip", structText("H", hide + leafBody("H", {}), {"B"})},
        {"Hydra", structText("H", hide + hydraBody("H"), {"B"})},
    };
    return all;
}

class HideSweep : public Judging {};

TEST_F(HideSweep, AHiddenStructDrawsNothingNorWhatHangsOnItBelowEveryParent) {
    // Seven kinds of hidden struct: a sample's stride of ten meets each of them, on a changing
    // parent.
    Sample sample;
    for (Parent const& parent : kParents)
        for (Hidden const& hidden : hiddens()) {
            std::string const name = std::string(parent.name) + " " + hidden.name;
            if (!sample.takes(name))
                continue;
            SCOPED_TRACE(name);
            // The plant without the hidden struct, as each mode draws it.
            std::string const without =
                write("without.vdr", parent.text ? importtest::plant({"X"}, parent.text("", ""))
                                                 : importtest::plant({}, ""));
            std::array<Shown, 2> const bare{show(without, "mesh"), show(without, "objects")};
            std::string const text =
                importtest::plant({parent.text ? "X" : "H"}, (parent.text ? parent.text("", "H") : "") +
                                                                 hidden.text + structText("B", boxBody("B")));
            judged(text, "hidden " + name, std::vector<SwitchParting const*>{},
                   [&](Shown& mesh, Shown& objects) {
                       for (auto const& [shown, alone, mode] : {std::tuple{&mesh, &bare[0], "mesh"},
                                                                std::tuple{&objects, &bare[1], "objects"}}) {
                           EXPECT_EQ(shown->faces, alone->faces) << mode;
                           EXPECT_EQ(differences(*shown, *alone, distancePercent(*shown, *alone)), 0u)
                               << mode;
                       }
                   });
        }
}

// Shared structs

/// Struct `name` of the kind the plant names in two places: a Tree of five nodes with a box on
/// them (struct `box`), a Box, a Leaf or a Horn, or a Tree or Box with switch words that hide it on
/// the copy of index 1. Its materials are K's and L's whatever its name, so that a twin of K under
/// another name draws in K's materials too.
std::string sharedStructs(std::string const& kind, std::string const& name, std::string const& box) {
    std::string const words = kind.starts_with("Switched") ? switchBlock("0xfffd") : "";
    if (kind.ends_with("Tree"))
        return structText(name, words + treeBody("K", 5, {}, {box})) + structText(box, boxBody("L"));
    if (kind.ends_with("Box"))
        return structText(name, words + boxBody("K"));
    if (kind == "Leaf")
        return structText(name, leafBody("K", {}));
    return structText(name, hornBody("K", {}));
}

/// The upper Tree X's profiles: its defaults, or one set away from them.
struct Upper {
    char const* name;
    TreeProfiles profiles;
};

std::vector<Upper> const& uppers() {
    static std::vector<Upper> const all = [] {
        std::vector<Upper> out{
            {"plain", {}}, {"Shape", {}}, {"Dense", {}}, {"Scale_0.5", {}}, {"Scale_falling", {}}};
        out[1].profiles.shape = ramp(0.5, 0.2);
        out[2].profiles.dense = flat(0.5);
        out[3].profiles.scale = flat(0.5);
        out[4].profiles.scale = ramp(0.8, 0.35);
        return out;
    }();
    return all;
}

/// A struct B that X carries, holding `child`.
struct Holder {
    char const* name;
    std::string (*text)(std::string const& child);
};

Holder const kHolders[] = {
    {"Plain", [](std::string const& c) { return structText("B", boxBody("B"), {c}); }},
    {"Hydra", [](std::string const& c) { return structText("B", hydraBody("B"), {c}); }},
    {"Wreath", [](std::string const& c) { return structText("B", wreathBody("B"), {c}); }},
    {"PhiBall", [](std::string const& c) { return structText("B", phiBallBody("B", 4, true), {c}); }},
    {"HornTip", [](std::string const& c) { return structText("B", hornBody("B", {}), {c}); }},
    {"LeafTip", [](std::string const& c) { return structText("B", leafBody("B", {}), {c}); }},
};

/// One file of the shared sweep: K, named by two parents, below the upper Tree X, whose profiles
/// `upper` sets. `layout` says where K's two places are: on X's nodes and in a holder B on them
/// (named after K or before it) or on X's tip; on X's nodes and its tip; on the nodes of X and of
/// a second Tree Y, both below a plain struct P; at the top and on X's nodes (named before X or
/// after it).
struct SharedCase {
    std::string kind;
    Upper const* upper;
    std::string layout;
    Holder const* holder = nullptr;

    std::string name() const {
        return std::string(upper->name) + " " + layout + (holder ? std::string(" ") + holder->name : "") +
               " " + kind;
    }
    /// The plant; its `twin` names a twin of K, struct K2, at K's place in the holder, on the tip,
    /// on Y or at the top, so that no struct has two parents.
    std::string text(bool twin = false) const {
        TreeProfiles const& p = upper->profiles;
        std::string const other = twin ? "K2" : "K";
        std::string const k = sharedStructs(kind, "K", "L") + (twin ? sharedStructs(kind, "K2", "L2") : "");
        if (layout == "nodes_then_holder")
            return importtest::plant({"X"}, structText("X", treeBody("X", 4, p, {"K", "B"})) +
                                                holder->text(other) + k);
        if (layout == "holder_then_nodes")
            return importtest::plant({"X"}, structText("X", treeBody("X", 4, p, {"B", "K"})) +
                                                holder->text(other) + k);
        if (layout == "nodes_and_holder_on_the_tip")
            return importtest::plant({"X"}, structText("X", treeBody("X", 4, p, {"K"}), {"B"}) +
                                                holder->text(other) + k);
        if (layout == "nodes_and_tip")
            return importtest::plant({"X"}, structText("X", treeBody("X", 4, p, {"K"}), {other}) + k);
        if (layout == "two_trees")
            return importtest::plant({"P"}, structText("P", boxBody("P"), {"X", "Y"}) +
                                                structText("X", treeBody("X", 4, p, {"K"})) +
                                                structText("Y", treeBody("Y", 4, {}, {other})) + k);
        Names const top = layout == "top_then_nodes" ? Names{other, "X"} : Names{"X", other};
        return importtest::plant(top, structText("X", treeBody("X", 4, p, {"K"})) + k);
    }
};

std::vector<SharedCase> sharedCases(std::string const& kind, Upper const& upper) {
    std::vector<SharedCase> out;
    for (char const* layout : {"nodes_then_holder", "holder_then_nodes", "nodes_and_holder_on_the_tip"})
        for (Holder const& holder : kHolders)
            out.push_back({kind, &upper, layout, &holder});
    for (char const* layout : {"nodes_and_tip", "two_trees", "top_then_nodes", "nodes_then_top"})
        out.push_back({kind, &upper, layout});
    return out;
}

/// Where the shared sweep's files part the modes: the upper Tree's profiles, the kinds of K, the
/// layouts and holders ("-" for none; lists separated by blanks, "*" for every one), what may
/// differ, the largest distance the files give, and the README's item.
struct SharedParting {
    char const* uppers;
    char const* kinds;
    char const* layouts;
    char const* holders;
    unsigned differs;
    double upTo;
    char const* why;
};

SharedParting const kSharedPartings[] = {
    {"Dense", "Tree", "*", "*", Faces | Points | Bounds | Texture | Places, 10.4,
     "Density handed down: a Tree handed a Dense of 0.5 grows trunc((N + 1) / 0.5) - 1 branches on twice its "
     "rings in mesh mode, floor(N / 0.5) on its own rings in objects mode, on the upper Tree's nodes and tip "
     "and through what hangs there"},
    // Without its copies of index 1 the plant is smaller, the same distance a larger share of it.
    {"Dense", "SwitchedTree", "*", "*", Faces | Points | Bounds | Texture | Places, 11.4,
     "Density handed down: as for the Tree, its copies of index 1 hidden in both modes"},
    // Where a full-grown K stands beside them (at the top, or on Y), its texture spans the whole rows
    // in both modes.
    {"Scale_falling", "Tree SwitchedTree",
     "nodes_then_holder holder_then_nodes nodes_and_holder_on_the_tip nodes_and_tip", "*", Texture, 0,
     "Textures: below full growth mesh mode lays a whole row of texture on a stem's partly grown last row, "
     "objects mode the part that has grown"},
};

std::vector<SharedParting const*> partingsOf(SharedCase const& c) {
    std::vector<SharedParting const*> out;
    for (SharedParting const& p : kSharedPartings)
        if (listed(p.uppers, c.upper->name) && listed(p.kinds, c.kind) && listed(p.layouts, c.layout) &&
            listed(p.holders, c.holder ? c.holder->name : "-"))
            out.push_back(&p);
    return out;
}

class SharedSweep : public Judging,
                    public ::testing::WithParamInterface<std::tuple<char const*, Upper const*>> {};

TEST_P(SharedSweep, AStructTwoParentsNameComesInAlikeButWhereTheTableSaysWhy) {
    auto const [kind, upper] = GetParam();
    Figures figures;
    Sample sample;
    for (SharedCase const& c : sharedCases(kind, *upper)) {
        if (!sample.takes(c.name()))
            continue;
        SCOPED_TRACE(c.name());
        // What the plant draws with a twin of K at one of its places, in each mode: a struct two
        // parents name draws at each place what a struct of its own would.
        std::string const twin = write("twin.vdr", c.text(true));
        std::array<Shown, 2> const twins{show(twin, "mesh"), show(twin, "objects")};
        auto const why = partingsOf(c);
        std::optional<double> const distance =
            judged(c.text(), c.name(), why, [&](Shown& mesh, Shown& objects) {
                for (auto const& [shown, alone, mode] :
                     {std::tuple{&mesh, &twins[0], "mesh"}, std::tuple{&objects, &twins[1], "objects"}}) {
                    EXPECT_EQ(shown->faces, alone->faces) << mode;
                    EXPECT_EQ(shown->points, alone->points) << mode;
                    EXPECT_TRUE(standsOn(*shown, *alone) && standsOn(*alone, *shown)) << mode;
                }
            });
        if (distance)
            figures.expectWithin(*distance, why);
    }
    figures.expectTight();
}

/// Each kind of K below the upper Trees whose profiles it may read: a Tree, switched or not,
/// below every one; a Box, Leaf or Horn, which reads nothing a Tree hands down (each comes in as
/// an instance), below the plain Tree and one that hands a thickness of its own.
std::vector<std::tuple<char const*, Upper const*>> kindsBelowUppers() {
    std::vector<std::tuple<char const*, Upper const*>> out;
    for (char const* kind : {"Tree", "Box", "Leaf", "Horn", "SwitchedTree", "SwitchedBox"}) {
        bool const reads = std::string(kind).find("Tree") != std::string::npos;
        for (Upper const& u : uppers())
            if (reads || std::string(u.name) == "plain" || std::string(u.name) == "Shape")
                out.emplace_back(kind, &u);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(KindsBelowUppers, SharedSweep, ::testing::ValuesIn(kindsBelowUppers()),
                         [](auto const& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_below_" +
                                                std::get<1>(info.param)->name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
