// One plant file, two modes, swept over every classic component (and none), every primitive,
// with and without the component's profile blocks and with and without a child (for a tree,
// horn or leaf in the component's own list and in the struct's Children): each file is
// imported through the program in both modes and the two OBJs are compared by their faces,
// points and bounds. Where the modes part, the table below names the rule that makes them part
// and what it may change; every other file must come in alike, and no file may write a face of
// no area in either mode.

#include <algorithm>
#include <array>
#include <cmath>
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

/// A point list sub-block of the plant file.
std::string profile(char const* name, std::vector<std::array<double, 3>> const& points) {
    std::ostringstream text;
    text << name << " {\nSize " << points.size() << "\n";
    for (auto const& p : points)
        text << p[0] << "," << p[1] << "," << p[2] << "\n";
    text << "}\n";
    return text.str();
}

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

/// What a viewer sees of one OBJ.
struct Shown {
    int exit = -1;
    std::string output;
    std::size_t faces = 0;
    /// Places the faces' corners take, told apart at a thousandth of a unit.
    std::size_t points = 0;
    /// The box around the faces' corners (minimum x, y, z, then maximum); none without faces.
    std::array<double, 6> box{0, 0, 0, 0, 0, 0};
    /// Faces of no area, and faces of fewer than 3 or more than 4 corners or bad indices.
    std::size_t flat = 0, malformed = 0;
};

Shown measure(ObjFile const& obj) {
    Shown s;
    s.faces = obj.faces;
    s.malformed = obj.badIndices.size();
    if (s.malformed > 0)
        return s;
    std::set<std::array<long long, 3>> places;
    std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (auto const& face : obj.corners)
        for (std::size_t i : face) {
            auto const& v = obj.vertices[i];
            places.insert({std::llround(v[0] * 1e3), std::llround(v[1] * 1e3), std::llround(v[2] * 1e3)});
            for (std::size_t k = 0; k < 3; ++k) {
                box[k] = std::min(box[k], v[k]);
                box[k + 3] = std::max(box[k + 3], v[k]);
            }
        }
    s.points = places.size();
    if (!obj.corners.empty())
        s.box = box;
    double const size = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2], 1.0});
    for (std::size_t f = 0; f < obj.corners.size(); ++f) {
        std::array<double, 3> const n = areaVector(obj, f);
        if (std::hypot(n[0], n[1], n[2]) <= 1e-18 * size * size)
            ++s.flat;
    }
    return s;
}

/// The measures of two showings that differ: faces, points (by more than a hundredth) and the box
/// (by more than a fifth of a percent of the plant's size).
enum Measure : unsigned { Faces = 1, Points = 2, Bounds = 4 };

unsigned differences(Shown const& a, Shown const& b) {
    unsigned d = 0;
    if (a.faces != b.faces)
        d |= Faces;
    if (std::max(a.points, b.points) - std::min(a.points, b.points) >
        0.01 * double(std::max(a.points, b.points)))
        d |= Points;
    if ((a.faces == 0) != (b.faces == 0)) {
        d |= Bounds;
    } else if (a.faces > 0) {
        double const size = std::max({a.box[3] - a.box[0], a.box[4] - a.box[1], a.box[5] - a.box[2]});
        for (std::size_t k = 0; k < 6; ++k)
            if (std::abs(a.box[k] - b.box[k]) > 0.002 * size + 0.02)
                d |= Bounds;
    }
    return d;
}

std::string measures(unsigned d) {
    std::string out;
    for (auto const& [bit, name] : {std::pair{Faces, "faces"}, {Points, "points"}, {Bounds, "bounds"}})
        if (d & bit)
            out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "nothing" : out;
}

std::ostream& operator<<(std::ostream& os, Shown const& s) {
    os << s.faces << " faces, " << s.points << " points";
    if (s.faces > 0)
        os << ", x " << s.box[0] << ".." << s.box[3] << ", y " << s.box[1] << ".." << s.box[4] << ", z "
           << s.box[2] << ".." << s.box[5];
    return os;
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
char const* const kArc = "a phi-ball's copies follow the host's arc, a polygon: they lean at the poles";

Parting const kPartings[] = {
    {"none PhiBall", "Sphere", "*", Faces | Points,
     "a sphere is the host's in objects mode, Resolution segments around; mesh mode's has "
     "Resolution + 4 around and Resolution + 2 along"},
    {"PhiBall", "Sphere", "*", Bounds, "the spheres' points differ, so do the turned copies' extremes"},
    {"none PhiBall", "Cylinder Cone", "*", Faces | Points,
     "the host's cylinders and cones have caps, mesh mode's are open"},
    {"none PhiBall", "Circle", "*", Faces | Points | Bounds, "a disc (Circle) is drawn in objects mode only"},
    {"Tree Horn Leaf", kSolids, "*", Faces | Points | Bounds,
     "a stem sweeps only a Tube or an Area: with another primitive mesh mode draws no stem, objects mode "
     "repeats the primitive at every point of its path"},
    {"Tree Horn", "Square Triangle1 Triangle2", "*", Faces | Points | Bounds,
     "a tree or horn on a flat shape: as on a solid"},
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
    {"Horn", "none Plane Attractor", "FK FC", Faces | Points | Bounds,
     "a horn laid along its knots hangs its ribs and its tip a step short of the last knot in mesh mode"},
    {"Revo", "Tube", "FK", Faces | Points | Bounds,
     "a revo whose profile climbs is a branch in objects mode, which does not place its further children"},
    {"PhiBall", kDrawnOnAPhiBall, "bK FK", Faces | Points | Bounds,
     "a phi-ball's children after the first are placed once in mesh mode, not in objects mode"},
    {"PhiBall", "none Plane", "FK", Bounds, kArc},
    {"PhiBall", "Box Sphere Cylinder Cone Circle", "F- FK", Bounds, kArc},
};

bool listed(char const* list, std::string const& name) {
    std::istringstream words(list);
    for (std::string w; words >> w;)
        if (w == "*" || w == name)
            return true;
    return false;
}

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
class ModeSweep : public VerdoHost, public ::testing::WithParamInterface<char const*> {
protected:
    struct Both {
        Shown mesh, objects;
    };

    Shown show(std::string const& file, char const* mode) const {
        Shown s;
        Outcome const r = run({"import", file, "--mode", mode, "--obj", std::string(mode) + ".obj"});
        if (r.exit == 0)
            s = measure(readObj(folder / (std::string(mode) + ".obj")));
        s.exit = r.exit;
        s.output = r.out + r.err;
        return s;
    }

    /// Sweeps the component: every primitive, bare and full, without and with the child (in
    /// either place, for a component with a list of its own).
    void sweep(std::string const& component) {
        std::string const children = hasItsOwnList(component) ? "-KC" : "-K";
        for (char const* p : kPrimitives)
            for (bool full : {false, true})
                for (char child : children) {
                    Case const c{component, p, full, child};
                    std::string const file = write("sweep.vdr", fileOf(c));
                    shown[c.name()] = {show(file, "mesh"), show(file, "objects")};
                    cases.push_back(c);
                }
    }

    Both const& of(Case const& c) const { return shown.at(c.name()); }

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
    std::map<std::string, Both> shown;
};

TEST_P(ModeSweep, BothModesShowTheSamePlantButWhereTheTableSaysWhy) {
    sweep(GetParam());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name());
        Both const& b = of(c);
        ASSERT_EQ(b.mesh.exit, 0) << b.mesh.output;
        ASSERT_EQ(b.objects.exit, 0) << b.objects.output;
        EXPECT_EQ(b.mesh.malformed + b.objects.malformed, 0u) << "faces of 3 or 4 corners that exist";
        EXPECT_EQ(b.mesh.flat, 0u) << "a face of no area in mesh mode";
        EXPECT_EQ(b.objects.flat, 0u) << "a face of no area in objects mode";
        unsigned const d = differences(b.mesh, b.objects);
        std::vector<Parting const*> const why = partingsOf(c);
        unsigned allowed = 0;
        std::string reasons;
        for (Parting const* p : why) {
            allowed |= p->differs;
            reasons += std::string("\n  ") + p->why;
        }
        std::ostringstream seen;
        seen << "mesh: " << b.mesh << "\nobjects: " << b.objects << "\ndiffer in: " << measures(d);
        if (why.empty()) {
            EXPECT_EQ(d, 0u) << "no rule parts the modes here\n" << seen.str();
        } else {
            EXPECT_NE(d, 0u) << "the table says the modes part here, and they do not:" << reasons << "\n"
                             << seen.str();
            EXPECT_EQ(d & ~allowed, 0u)
                << "they differ in " << measures(d & ~allowed) << ", beyond the table's" << reasons << "\n"
                << seen.str();
        }
        expectWhatTheRulesSay(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Components, ModeSweep,
                         ::testing::Values("Tree", "Horn", "Leaf", "Revo", "PhiBall", "Hydra", "Wreath",
                                           "HyperPatch", "none"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             return std::string(info.param);
                         });

} // namespace
