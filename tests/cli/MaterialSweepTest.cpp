// Materials in both modes: each struct's faces are drawn in its own material, or in its stem's
// where it has none, wherever it hangs. A hand-worked whorl of leaves (a tree whose branches are
// a hydra of leaves) and a phi-ball's copies below such a hydra, then a sweep over chains of two
// and three copiers or stems (Tree, Hydra, Wreath, PhiBall, Horn, a plain struct) over a Leaf, a
// Box or a Tree, each struct with and without a material of its own, comparing the faces and the
// texture coordinates of each material. The sweep imports in-process, as the program does, which
// spares its thousands of imports a program start each.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "../source/PluginHost.h"
#include "Geometry.h"
#include "ObjWriter.h"
#include "PluginIds.h"
#include "ProgramRun.h"
#include "Sample.h"
#include "VdrLoader.h"

namespace {

using namespace clitest;
using sweeptest::Sample;
using sweeptest::sampling;
using importtest::profile;
using importtest::structText;

char const* const kModes[] = {"mesh", "objects"};

/// A struct's own material: its primitive's colour lines, named "m" and the struct's name, which
/// the import names "<struct>_m<struct>".
std::string materialLines(std::string const& name) {
    return "Use_GFXColor\nColor \"m" + name + "\"\n";
}

/// A tree that comes in alike in both modes: four segments, a branch on each of its two inner
/// nodes at full growth (its Scale profile 1 throughout), open at its tip, on a tube of six points.
std::string treeLines() {
    return "Segments {4,1,100}\nBranch_Num {2,1,100}\nLength {3,0,20}\nTop FALSE\n" +
           profile("Shape", {{0, 0.4, 0}, {0.5, 0.3, 0}, {1, 0.12, 0}}) +
           profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
           profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
           profile("Branchiness", {{0, 1, 0}, {1, 1, 0}}) + profile("Screw", {{0, 1.2, 0}, {1, 1.2, 0}}) +
           profile("Angle", {{0, 0.3, 0}, {1, 0.25, 0}}) + profile("Dense", {{0, 1, 0}, {1, 1, 0}}) +
           profile("Scale", {{0, 1, 0}, {1, 1, 0}}) + profile("GeomScale", {{0, 1, 0}, {1, 1, 0}}) +
           profile("Phototropism", {{0, 0, 0}, {1, 0, 0}}) + profile("Gravitropism", {{0, 0, 0}, {1, 0, 0}});
}

/// A leaf of six segments on an Area of three points: six rows of two faces.
std::string leafLines() {
    return "Segments 6\nApplyShape\n" +
           profile("Shape", {{0.3, 0, 0}, {1, 0.4, 0}, {0.8, 0.8, 0}, {0, 1, 0}});
}

std::string leafPrimitive(std::string const& material) {
    return "Primitive {\nType \"Area\"\nApplyProfil\n" +
           profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) + material + "}\n";
}

/// Struct `name` of `kind` over `child` (none when empty), with a material of its own or not. A
/// tree hangs its child in its Branches; the others in their Children (a horn on its tip, where it
/// comes in alike; its Ribs come in pairs in objects mode). A hydra or wreath stands on a box,
/// which it does not draw while it copies a child; a phi-ball or plain struct has no primitive but
/// its material.
std::string structOf(std::string const& kind, std::string const& name, std::string const& child, bool own) {
    std::string const material = own ? materialLines(name) : "";
    std::vector<std::string> const children = child.empty() ? std::vector<std::string>{} : std::vector{child};
    std::string const bare = material.empty() ? "" : "Primitive {\n" + material + "}\n";
    if (kind == "Tree")
        return structText(name, "Tree {\n" + treeLines() +
                                    (child.empty() ? "" : importtest::nameList("Branches", children)) +
                                    "}\nPrimitive {\nType \"Tube\"\nPoints 6\n" + material + "}\n");
    if (kind == "Horn")
        return structText(
            name,
            "Horn {\nSegments {5,1,100}\nMoveScale 1.5\nSmooth\nShape 0.18,0.14,\"id\",0,1\nTop "
            "FALSE\n}\nPrimitive {\nType \"Tube\"\nPoints 6\n" +
                material + "}\n",
            children);
    if (kind == "Leaf")
        return structText(name, "Leaf {\n" + leafLines() + "}\n" + leafPrimitive(material), children);
    if (kind == "Box")
        return structText(name, "Primitive {\nType \"Box\"\nResolution 1\n" + material + "}\n", children);
    if (kind == "Hydra" || kind == "Wreath")
        return structText(name,
                          kind + " {\nNumber {2,1,500}\n" +
                              (kind == "Wreath" ? "Translation {1,0,10}\n" : "") +
                              "}\nPrimitive {\nType \"Box\"\nResolution 1\n" + material + "}\n",
                          children);
    if (kind == "PhiBall")
        // An offset makes the path the classic ball's own profile, where mesh mode puts the copies.
        return structText(
            name,
            "PhiBall {\nNumber {4,1,500}\nRadius {0.35,0,10}\nFan 1.3,1.5,\"id\",0,3.14159\nTrans "
            "0.5,0.5,\"id\",-10,10\n}\n" +
                bare,
            children);
    return structText(name, bare, children);
}

/// A plant of the chain `kinds`, top first, its structs named A, B, C ...; `own[i]` whether the
/// i-th has a material of its own.
std::string chainPlant(std::vector<std::string> const& kinds, std::vector<bool> const& own) {
    std::string structs;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::string const name(1, char('A' + i));
        std::string const child = i + 1 < kinds.size() ? std::string(1, char('A' + i + 1)) : "";
        structs += structOf(kinds[i], name, child, own[i]);
    }
    return importtest::plant({"A"}, structs);
}

/// What one mode draws of a plant, per material: its faces and the range its texture
/// coordinates span (u from, u to, v from, v to); and the places of all corners.
struct Drawn {
    std::size_t faces = 0;
    std::map<std::string, std::size_t> faceCount;
    std::map<std::string, std::array<double, 4>> uv;
    std::vector<std::array<double, 3>> corners;
    std::array<double, 6> box{0, 0, 0, 0, 0, 0};
};

Drawn drawnFrom(ObjFile const& obj) {
    Drawn d;
    d.faces = obj.faces;
    d.faceCount = obj.facesByMaterial;
    std::set<std::array<long long, 3>> places;
    std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (std::size_t f = 0; f < obj.corners.size(); ++f) {
        for (std::size_t i : obj.corners[f]) {
            auto const& v = obj.vertices[i];
            places.insert({std::llround(v[0] * 1e3), std::llround(v[1] * 1e3), std::llround(v[2] * 1e3)});
            for (std::size_t k = 0; k < 3; ++k) {
                box[k] = std::min(box[k], v[k]);
                box[k + 3] = std::max(box[k + 3], v[k]);
            }
        }
        for (std::size_t t : obj.cornerUvs[f]) {
            auto const [at, fresh] =
                d.uv.try_emplace(obj.faceMaterials[f], std::array<double, 4>{1e300, -1e300, 1e300, -1e300});
            std::array<double, 4>& r = at->second;
            auto const& c = obj.uvs.at(t);
            r = {std::min(r[0], c[0]), std::max(r[1], c[0]), std::min(r[2], c[1]), std::max(r[3], c[1])};
        }
    }
    for (auto const& p : places)
        d.corners.push_back({p[0] * 1e-3, p[1] * 1e-3, p[2] * 1e-3});
    if (!obj.corners.empty())
        d.box = box;
    return d;
}

/// Imports plant texts in-process, as the program does (one host session per import), and reads
/// back the OBJ it writes.
class InProcess : public VerdoHost {
protected:
    ObjFile importText(std::string const& text, char const* mode) const {
        std::string const file = write("plant.vdr", text);
        plugintest::PluginHost host;
        if (!host.start())
            return {};
        BaseDocument* doc = host.newDocument();
        host.sceneLoader(PluginId::SceneLoader)
            ->GetDataInstance()
            ->SetInt32(VdrImportSetting::Mode,
                       static_cast<Int32>(std::string(mode) == "objects" ? VdrImportMode::Objects
                                                                         : VdrImportMode::Mesh));
        if (host.importFile(doc, Filename(file.c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS).error !=
            FILEERROR_NONE)
            return {};
        host.evaluate(doc);
        cli::Geometry const g = cli::collectGeometry(doc);
        std::vector<BaseMaterial*> materials;
        for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
            materials.push_back(m);
        std::string error;
        std::vector<std::string> warnings;
        std::string const obj = (folder / (std::string(mode) + ".obj")).string();
        if (!cli::writeObj(g, materials, cli::TextureFiles(), obj, error, warnings))
            return {};
        return readObj(obj);
    }
};

} // namespace

// The whorl of leaves, worked by hand

TEST_F(InProcess, ATreesWhorlOfLeavesIsDrawnInTheLeafsOwnMaterialInBothModes) {
    // Tree A hangs hydra B on its two branch nodes; B copies leaf C twice. The tree's three rows of
    // six faces are A's (its stem is swept between its four stations, Top FALSE); each leaf's six
    // rows of two faces (an Area of three points) are C's: 2 x 2 x 12 = 48. B, which draws nothing
    // of its own, has no face. A leaf's texture t counts its rows, 0 to 6, and the tag turns it into
    // the OBJ's 1 + t: ring k at 1 + k; u runs across the Area's three points at 0, 0.5 and 1.
    std::string const plant = chainPlant({"Tree", "Hydra", "Leaf"}, {true, true, true});
    std::map<std::string, std::multiset<std::array<long long, 5>>> leafCorners;
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        ObjFile const obj = importText(plant, mode);
        ASSERT_GT(obj.faces, 0u);
        EXPECT_EQ(obj.facesByMaterial, (std::map<std::string, std::size_t>{{"A_mA", 18}, {"C_mC", 48}}));
        std::set<std::array<long long, 2>> leafUv;
        for (std::size_t f = 0; f < obj.corners.size(); ++f) {
            if (obj.faceMaterials[f] != "C_mC")
                continue;
            ASSERT_EQ(obj.cornerUvs[f].size(), 4u);
            std::array<double, 4> r{1e300, -1e300, 1e300, -1e300};
            for (std::size_t c = 0; c < 4; ++c) {
                auto const& t = obj.uvs[obj.cornerUvs[f][c]];
                auto const& p = obj.vertices[obj.corners[f][c]];
                r = {std::min(r[0], t[0]), std::max(r[1], t[0]), std::min(r[2], t[1]), std::max(r[3], t[1])};
                leafUv.insert({std::llround(t[0] * 1e6), std::llround(t[1] * 1e6)});
                leafCorners[mode].insert({std::llround(p[0] * 1e3), std::llround(p[1] * 1e3),
                                          std::llround(p[2] * 1e3), std::llround(t[0] * 1e6),
                                          std::llround(t[1] * 1e6)});
            }
            // Each face lies between two neighbouring rings, across half the Area.
            EXPECT_NEAR(r[1] - r[0], 0.5, 1e-9) << "face " << f;
            EXPECT_NEAR(r[3] - r[2], 1.0, 1e-9) << "face " << f;
        }
        std::set<std::array<long long, 2>> want;
        for (int k = 0; k <= 6; ++k)
            for (double u : {0.0, 0.5, 1.0})
                want.insert({std::llround(u * 1e6), std::llround((1.0 + k) * 1e6)});
        EXPECT_EQ(leafUv, want) << "u at 0, 0.5 and 1 on each ring k = 0 .. 6, t at 1 + k";
    }
    EXPECT_TRUE(leafCorners["mesh"] == leafCorners["objects"]) << "each leaf corner's place and coordinates";
}

TEST_F(InProcess, APhiBallsCopiesOfItsBoxKeepItsMaterialBelowAHydraOnATree) {
    // Tree A hangs hydra B on its two branch nodes, two copies each: four phi-balls C, each four
    // copies of its box, 6 faces: 4 x 4 x 6 = 96 faces of C's. C's child, leaf D, comes after the
    // box: mesh mode draws it once at each phi-ball (4 x 12 faces), objects mode does not (as the
    // README's Phi-balls item says). B draws no face of its own.
    std::string const phiBall = structText("C",
                                           "PhiBall {\nNumber {4,1,500}\nRadius {0.35,0,10}\nFan "
                                           "1.3,1.5,\"id\",0,3.14159\nTrans 0.5,0.5,\"id\",-10,10\n}\n"
                                           "Primitive {\nType \"Box\"\nResolution 1\n" +
                                               materialLines("C") + "}\n",
                                           {"D"});
    std::string const plant =
        importtest::plant({"A"}, structOf("Tree", "A", "B", true) + structOf("Hydra", "B", "C", true) +
                                     phiBall + structOf("Leaf", "D", "", true));
    std::map<std::string, std::map<std::string, std::size_t>> const want = {
        {"mesh", {{"A_mA", 18}, {"C_mC", 96}, {"D_mD", 48}}}, {"objects", {{"A_mA", 18}, {"C_mC", 96}}}};
    for (char const* mode : kModes)
        EXPECT_EQ(importText(plant, mode).facesByMaterial, want.at(mode)) << mode;
}

// The sweep

namespace {

char const* const kLinks[] = {"Tree", "Hydra", "Wreath", "PhiBall", "Horn", "Plain"};
char const* const kEnds[] = {"Leaf", "Box", "Tree"};

/// The measures of two drawings that differ: the faces, the faces of each material, the range of
/// each material's texture coordinates, the places (a corner of either lies farther than half a
/// percent of the plant's size from every corner of the other).
enum Measure : unsigned { Faces = 1, Materials = 2, Texture = 4, Places = 8 };

/// Whether a corner of either drawing lies farther than `share` of the plant's size from every
/// corner of the other. The corners are sorted into cubes of that size, so each is held only to
/// those in the cubes around its own.
bool placesPart(Drawn const& a, Drawn const& b, double share) {
    if (a.faces == 0 || b.faces == 0)
        return false;
    double size = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        size = std::max({size, a.box[k + 3] - a.box[k], b.box[k + 3] - b.box[k]});
    double const reach = share * size;
    if (reach <= 0.0)
        return false;
    using Cube = std::array<long long, 3>;
    auto cubeOf = [reach](std::array<double, 3> const& p) {
        return Cube{std::llround(std::floor(p[0] / reach)), std::llround(std::floor(p[1] / reach)),
                    std::llround(std::floor(p[2] / reach))};
    };
    auto strays = [&](std::vector<std::array<double, 3>> const& x,
                      std::vector<std::array<double, 3>> const& y) {
        std::map<Cube, std::vector<std::array<double, 3>>> cubes;
        for (auto const& q : y)
            cubes[cubeOf(q)].push_back(q);
        for (auto const& p : x) {
            Cube const c = cubeOf(p);
            bool near = false;
            for (long long i = -1; i <= 1 && !near; ++i)
                for (long long j = -1; j <= 1 && !near; ++j)
                    for (long long k = -1; k <= 1 && !near; ++k) {
                        auto const at = cubes.find({c[0] + i, c[1] + j, c[2] + k});
                        if (at == cubes.end())
                            continue;
                        for (auto const& q : at->second)
                            near = near || std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) <= reach;
                    }
            if (!near)
                return true;
        }
        return false;
    };
    return strays(a.corners, b.corners) || strays(b.corners, a.corners);
}

unsigned differences(Drawn const& a, Drawn const& b) {
    unsigned d = 0;
    if (a.faces != b.faces)
        d |= Faces;
    if (a.faceCount != b.faceCount)
        d |= Materials;
    for (auto const& [material, range] : a.uv) {
        auto const other = b.uv.find(material);
        if (other == b.uv.end())
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            if (std::abs(range[k] - other->second[k]) > 1e-6 * std::max(1.0, std::abs(range[k])))
                d |= Texture;
    }
    if (placesPart(a, b, 0.005))
        d |= Places;
    return d;
}

std::string measures(unsigned d) {
    std::string out;
    for (auto const& [bit, name] : {std::pair{Faces, "faces"},
                                    {Materials, "faces per material"},
                                    {Texture, "texture"},
                                    {Places, "places"}})
        if (d & bit)
            out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "nothing" : out;
}

std::ostream& operator<<(std::ostream& os, Drawn const& s) {
    os << s.faces << " faces";
    for (auto const& [material, n] : s.faceCount) {
        os << "; " << (material.empty() ? "(no material)" : material) << " " << n;
        if (auto const r = s.uv.find(material); r != s.uv.end())
            os << " u " << r->second[0] << ".." << r->second[1] << " t " << r->second[2] << ".."
               << r->second[3];
    }
    return os;
}

/// One file of the sweep: the chain of kinds, top first, the last a Leaf, Box or Tree, and which
/// structs have a material of their own.
struct Chain {
    std::vector<std::string> kinds;
    std::vector<bool> own;

    std::string name() const {
        std::string out;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            out += (i ? " > " : "") + kinds[i] + (own[i] ? "*" : "");
        return out;
    }
};

/// Which structs have a material of their own: of three structs, every choice (all, none, all but
/// one, one alone); of four, all and all but one.
std::vector<std::vector<bool>> materialPatterns(std::size_t n) {
    std::vector<std::vector<bool>> out{std::vector<bool>(n, true)};
    if (n < 4)
        out.push_back(std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<bool> allBut(n, true), alone(n, false);
        allBut[i] = false;
        alone[i] = true;
        out.push_back(allBut);
        if (n < 4)
            out.push_back(alone);
    }
    return out;
}

std::vector<Chain> chainsFrom(std::string const& top) {
    std::vector<Chain> out;
    for (char const* second : kLinks)
        for (char const* end : kEnds) {
            for (auto const& own : materialPatterns(3))
                out.push_back({{top, second, end}, own});
            for (char const* third : kLinks)
                for (auto const& own : materialPatterns(4))
                    out.push_back({{top, second, third, end}, own});
        }
    return out;
}

/// Whether the struct draws faces of its own (the copiers and plain structs draw their child's).
bool draws(std::string const& kind) {
    return kind == "Tree" || kind == "Horn" || kind == "Leaf" || kind == "Box";
}

bool isStem(std::string const& kind) {
    return kind == "Tree" || kind == "Horn" || kind == "Leaf";
}

/// A stem without a material of its own, or a box whose material is a stem's.
bool texturedByRows(Chain const& c) {
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
        if (c.own[i] || !draws(c.kinds[i]))
            continue;
        if (isStem(c.kinds[i]))
            return true;
        for (std::size_t j = i; j-- > 0;)
            if (c.own[j]) {
                if (isStem(c.kinds[j]))
                    return true;
                break;
            }
    }
    return false;
}

/// Where materials or places part, by the rules the README names; no row allows the faces, or
/// the faces of a material, to differ. A row allows: a material whose range several structs make
/// up may come in alike where one of them parts.
struct MaterialParting {
    char const* name;
    bool (*holds)(Chain const&);
    unsigned differs;
    char const* why;
};

MaterialParting const kMaterialPartings[] = {
    {"rows", texturedByRows, Texture,
     "without a material of its own a stem's texture t counts its rows in mesh mode and runs from 0 to 1 in "
     "objects mode; a child without one takes its stem's, in objects mode with the stem's division of t "
     "among "
     "its rows"},
};

class MaterialSweep : public InProcess, public ::testing::WithParamInterface<char const*> {};

TEST_P(MaterialSweep, EachStructsFacesKeepTheirMaterialInBothModes) {
    std::map<std::string, int> reached;
    Sample sample;
    for (Chain const& c : chainsFrom(GetParam())) {
        if (!sample.takes(c.name()))
            continue;
        SCOPED_TRACE(c.name());
        std::string const plant = chainPlant(c.kinds, c.own);
        Drawn const mesh = drawnFrom(importText(plant, "mesh"));
        Drawn const objects = drawnFrom(importText(plant, "objects"));
        // An import that fails draws nothing.
        ASSERT_GT(mesh.faces, 0u);
        ASSERT_GT(objects.faces, 0u);
        unsigned const d = differences(mesh, objects);
        unsigned allowed = 0;
        std::string reasons;
        for (MaterialParting const& p : kMaterialPartings)
            if (p.holds(c)) {
                allowed |= p.differs;
                reasons += std::string("\n  ") + p.why;
                if (d & p.differs)
                    ++reached[p.name];
            }
        EXPECT_EQ(d & ~allowed, 0u) << "mesh: " << mesh << "\nobjects: " << objects
                                    << "\ndiffer in: " << measures(d) << ", beyond the table's"
                                    << (reasons.empty() ? " (no row)" : reasons);
    }
    // Whether each row is reached is a matter of the whole table, not of a sample.
    for (MaterialParting const& p : kMaterialPartings)
        EXPECT_TRUE(sampling() || reached[p.name] > 0)
            << "no file parts as the row " << p.name << " allows: " << p.why;
}

INSTANTIATE_TEST_SUITE_P(Tops, MaterialSweep, ::testing::ValuesIn(kLinks),
                         [](::testing::TestParamInfo<char const*> const& info) {
                             return std::string(info.param);
                         });

} // namespace
