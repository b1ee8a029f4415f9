// Plant files of odd structure imported in both modes: structs without a name, leaves of no
// segments, a surface of revolution of one profile point, trees without nodes. Each imports as
// its plain counterpart does, and the two modes build the same geometry.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "VdrImportSupport.h"

namespace {

using namespace importtest;

/// What an evaluated document holds and draws.
struct Counts {
    /// Objects of the document's own hierarchy (caches not counted), and those at its top.
    int objects = 0;
    int top = 0;
    /// Polygon objects drawn (generators by their caches), with their polygons and points.
    int meshes = 0;
    int polygons = 0;
    int points = 0;
    /// Drawn polygon objects with points but no polygon: nothing a user could see.
    int bare = 0;
};

void countObjects(BaseObject* op, Counts& c) {
    for (; op; op = op->GetNext()) {
        ++c.objects;
        countObjects(op->GetDown(), c);
    }
}

/// Draws as the viewport does: a generator by its cache; a generator that takes in its children
/// shows them only through that cache.
void countDrawn(BaseObject* op, Counts& c) {
    for (; op; op = op->GetNext()) {
        if (BaseObject* cache = op->GetCache()) {
            countDrawn(cache, c);
        } else if (op->GetType() == Opolygon) {
            auto const* p = static_cast<PolygonObject const*>(op);
            ++c.meshes;
            c.polygons += p->GetPolygonCount();
            c.points += p->GetPointCount();
            if (p->GetPointCount() > 0 && p->GetPolygonCount() == 0)
                ++c.bare;
        }
        bool const takesIn = (op->GetInfo() & OBJECT_GENERATOR) && (op->GetInfo() & OBJECT_INPUT);
        if (!takesIn)
            countDrawn(op->GetDown(), c);
    }
}

std::string leaf(std::string const& name, std::string const& segments) {
    return "Struct {\nName \"" + name + "\"\nLeaf {\nSegments " + segments +
           "\n}\nPrimitive {\nType \"Area\"\nApplyProfil\nProfil {\nSize "
           "3\n0,0.2,0\n0,0.5,0\n0,0.2,0\n}\n}\n}\n";
}

/// A tree of four segments on a six-sided tube, with the given Branch_Num lines and branches.
std::string tree(std::string const& name, std::string const& branchNums,
                 std::vector<std::string> const& branches = {}) {
    std::string text = "Struct {\nName \"" + name + "\"\nTree {\nSegments {4,1,100}\n" + branchNums;
    if (!branches.empty()) {
        text += "Branches {\n";
        for (std::string const& b : branches)
            text += "\"" + b + "\"\n";
        text += "}\n";
    }
    return text + "}\nPrimitive {\nType \"Tube\"\nPoints 6\n}\n}\n";
}

/// A surface of revolution of the shape's lines on a six-sided tube.
std::string revo(std::string const& name, std::string const& shape) {
    return "Struct {\nName \"" + name + "\"\nRevo {\nShape {\n" + shape +
           "}\n}\nPrimitive {\nType \"Tube\"\nPoints 6\n}\n}\n";
}

std::string box(std::string const& name) {
    return "Struct {\nName \"" + name + "\"\nPrimitive {\nType \"Box\"\nResolution 1\n}\n}\n";
}

class OddPlants : public VdrImport {
protected:
    /// Imports the text in the mode into a fresh document and evaluates it.
    Counts import(std::string const& text, VdrImportMode mode) {
        settings()->SetInt32(VdrImportSetting::Mode, static_cast<Int32>(mode));
        doc = host.newDocument();
        host.clearOutput();
        EXPECT_EQ(open(write("odd.vdr", text)).error, FILEERROR_NONE);
        host.evaluate(doc);
        Counts c;
        countObjects(doc->GetFirstObject(), c);
        for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
            ++c.top;
        countDrawn(doc->GetFirstObject(), c);
        return c;
    }
};

TEST_F(OddPlants, ImportAsTheirPlainCounterpartsAndAlikeInBothModes) {
    struct Row {
        std::string odd;
        /// The plain plant the odd one must import as (same counts, mode by mode); empty: the odd
        /// one draws the polygons and points below.
        std::string plain;
        /// Without a plain plant: polygons and points drawn in each mode.
        int polygons, points;
        /// A console line the import must write, in each mode; empty: none asked for.
        std::string warning;
        char const* why;
        /// Whether both modes draw it: the stand-in keeps a primitive such as the cube as its
        /// parameters only (host/README.md, rule 150), so object mode draws no box.
        bool drawnInBothModes = true;
    };
    std::vector<Row> const rows = {
        {plant({"Trunk"}, tree("Trunk", "Branch_Num {3,1,100}\n", {""}) + leaf("", "3")),
         plant({"Trunk"}, tree("Trunk", "Branch_Num {3,1,100}\n", {"L"}) + leaf("L", "3")), 0, 0, "",
         "a struct named \"\" registers under another name; its leaves grow on the tree's branches"},
        {plant({""}, tree("", "Branch_Num {3,1,100}\n")), plant({"T"}, tree("T", "Branch_Num {3,1,100}\n")),
         0, 0, "", "a tree named \"\" is the camera's child, its tube under it, not at the top"},
        {plant({""}, box("")), plant({"B"}, box("B")), 0, 0, "", "a plain struct named \"\" keeps its box",
         false},
        {plant({"Blade"}, leaf("Blade", "0")), "", 2, 6, "",
         "a leaf of no segments grows the one-segment blade: a 3-point profile in 2 rings, 2 quadrangles"},
        {plant({"Blade"}, leaf("Blade", "-3")), plant({"Blade"}, leaf("Blade", "1")), 0, 0, "",
         "negative segments likewise"},
        {plant({"Trunk"}, tree("Trunk", "Branch_Num {3,1,100}\n", {"Blade"}) + leaf("Blade", "0")),
         plant({"Trunk"}, tree("Trunk", "Branch_Num {3,1,100}\n", {"Blade"}) + leaf("Blade", "1")), 0, 0, "",
         "leaves of no segments on a tree's branches are one-segment blades too"},
        {plant({"Vase"}, revo("Vase", "Size 1\n1,0,0\n")), "", 0, 0, "",
         "a surface of revolution of one profile point has no height to sweep: nothing is drawn"},
        {plant({"Trunk"}, tree("Trunk", "Branch_Num {-1,1,100}\n")), "", 0, 0,
         "Verdo Warning: Tree \"Trunk\": Branch_Num -1 leaves the stem no nodes",
         "a tree of Branch_Num -1 has no nodes and grows nothing, which the console says"},
        {plant({"Trunk"}, tree("Trunk", "Branch_Num {3,1,100}\nBranch_Num {-2,1,100}\n")), "", 0, 0,
         "Verdo Warning: Tree \"Trunk\": Branch_Num -2 leaves the stem no nodes",
         "a later Branch_Num line replaces the first, and is warned of likewise"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::vector<Counts> odd;
        for (VdrImportMode mode : {VdrImportMode::Mesh, VdrImportMode::Objects}) {
            SCOPED_TRACE(mode == VdrImportMode::Mesh ? "mesh mode" : "object mode");
            Counts const c = import(row.odd, mode);
            odd.push_back(c);
            if (!row.warning.empty()) {
                EXPECT_TRUE(host.consoleHas(row.warning));
            }
            EXPECT_EQ(c.bare, 0) << "no polygon object of points alone";
            // Mesh mode adds one polygon object when there is something to draw; object mode the
            // camera with the plant below it. Nothing else is hung there by an empty name.
            EXPECT_EQ(c.top, mode == VdrImportMode::Objects || c.polygons > 0 ? 1 : 0);
            if (row.plain.empty()) {
                EXPECT_EQ(c.polygons, row.polygons);
                EXPECT_EQ(c.points, row.points);
                EXPECT_EQ(c.meshes, row.polygons > 0 ? 1 : 0);
                continue;
            }
            Counts const plain = import(row.plain, mode);
            if (mode == VdrImportMode::Mesh || row.drawnInBothModes) {
                EXPECT_GT(plain.polygons, 0) << "the plain plant draws something to compare with";
            }
            EXPECT_EQ(c.objects, plain.objects);
            EXPECT_EQ(c.meshes, plain.meshes);
            EXPECT_EQ(c.polygons, plain.polygons);
            EXPECT_EQ(c.points, plain.points);
        }
        if (row.drawnInBothModes) {
            EXPECT_EQ(odd[0].polygons, odd[1].polygons) << "the two modes build the same";
            EXPECT_EQ(odd[0].points, odd[1].points);
        }
    }
}

/// Per texture tag of the mesh-mode object, in tag order: how many polygons the selection it is
/// restricted to holds; -1 for a tag restricted to nothing (laid over the whole object).
std::vector<int> texturedPolygons(PolygonObject* op) {
    std::vector<int> out;
    for (BaseTag* t = op->GetFirstTag(); t; t = t->GetNext()) {
        if (t->GetType() != Ttexture)
            continue;
        String const only = t->GetDataInstance()->GetString(TEXTURETAG_RESTRICTION);
        int count = -1;
        for (BaseTag* s = op->GetFirstTag(); s && only.Content(); s = s->GetNext())
            if (s->GetType() == Tpolygonselection && s->GetName() == only)
                count = static_cast<SelectionTag*>(s)->GetBaseSelect()->GetCount();
        out.push_back(count);
    }
    return out;
}

TEST_F(OddPlants, ANamelessStructsMaterialStaysOnItsOwnPolygons) {
    // A trunk with a colour of its own and a leaf of another on its branches: each material is
    // laid on its own polygons, whether the trunk has a name or not.
    auto colouredPlant = [](std::string const& trunk) {
        std::string const t =
            "Struct {\nName \"" + trunk +
            "\"\nTree {\nSegments {4,1,100}\nBranch_Num {3,1,100}\nBranches {\n\"L\"\n}\n}\n"
            "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\n}\n}\n";
        std::string const l =
            "Struct {\nName \"L\"\nLeaf {\nSegments 3\n}\nPrimitive {\nType \"Area\"\n"
            "Use_GFXColor\nApplyProfil\nProfil {\nSize 3\n0,0.2,0\n0,0.5,0\n0,0.2,0\n}\n}\n}\n";
        return plant({trunk}, t + l);
    };
    std::vector<int> byName[2];
    for (int i = 0; i < 2; ++i) {
        import(colouredPlant(i == 0 ? "T" : ""), VdrImportMode::Mesh);
        BaseObject* op = doc->GetFirstObject();
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->GetType(), Opolygon);
        byName[i] = texturedPolygons(static_cast<PolygonObject*>(op));
    }
    // Hand count: the trunk's 4 segments around a 6-sided tube, the three leaves' 3 segments
    // across a 3-point profile.
    EXPECT_THAT(byName[0], ::testing::UnorderedElementsAre(4 * 6, 3 * 3 * 2));
    EXPECT_EQ(byName[1], byName[0]) << "no tag is laid over the whole plant";
}

} // namespace
