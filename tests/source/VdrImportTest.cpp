// The plant-file importer as a user meets it: plant files opened through the host's file
// import, which asks the registered scene loader to identify them and load them.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../loader/ScenePlant.h"
#include "VdrImportSupport.h"
#include "vd/Count.h"

namespace {

using namespace importtest;

/// The polygons of each material ID in an engine mesh.
std::map<int, std::set<int>> polygonsByMaterial(vd::MeshData const& mesh) {
    // Builds the expected grouping from the engine's own mesh, keyed by material ID, so the
    // importer's selection tags can be compared set for set; polygons whose material is negative
    // belong to no material and appear under no key, so a mesh with none of them yields an empty
    // map.
    std::map<int, std::set<int>> out;
    for (std::size_t i = 0; i < mesh.polygons.size(); ++i)
        if (mesh.polygons[i].material >= 0)
            out[mesh.polygons[i].material].insert(static_cast<int>(i));
    // Each set holds polygon indices in the engine's order, and the tests compare index i here
    // with polygon i of the host object, so the importer must keep the engine's polygon order.
    return out;
}

// Settings and description

TEST_F(VdrImport, SettingsStartAtTheirDefaults) {
    // One row per loader setting: its container ID and the value that container must hold right
    // after start-up.
    struct Row {
        Int32 id;
        GeData value;
    };
    std::vector<Row> const rows = {
        {1004, GeData(Int32{2})}, {2011, GeData(100.0)}, {1000, GeData(false)}, {1001, GeData(false)},
        {1002, GeData(false)},    {1003, GeData(true)},  {2002, GeData(Int32{1})}, {2005, GeData(true)},
        {2006, GeData(false)},    {2007, GeData(false)}, {2008, GeData(false)},  {2009, GeData(false)},
        {2010, GeData(Int32{0})},
    };
    // The loader node is looked up through the host by its plug-in ID; a null here would make
    // every later call dereference nothing.
    ASSERT_NE(loaderNode(), nullptr) << "the loader is registered at start-up";
    BaseContainer const* bc = settings();
    // The count check makes the table complete: a setting the loader stores without a row here, or
    // a row the loader lacks, fails this line even when every row below passes.
    EXPECT_EQ(bc->GetCount(), static_cast<Int32>(rows.size()));
    for (Row const& r : rows) {
        SCOPED_TRACE(r.id);
        // Presence is asserted before the value so that a missing ID stops this row instead of
        // being compared as an absent value.
        ASSERT_NE(bc->GetDataPointer(r.id), nullptr);
        EXPECT_EQ(bc->GetData(r.id), r.value);
    }
}

// Runs the same checks with the process-wide classic flag off and then on; the flag is set before
// each GetDDescription call, and the fixture's TearDown clears it again.
TEST_F(VdrImport, DescriptionOffersTheClassicModesOnlyWithTheClassicPlugIn) {
    for (bool classic : {false, true}) {
        SCOPED_TRACE(classic);
        classicVerdoPluginLoaded = classic;
        Description d;
        Int32 flags = 0;
        ASSERT_TRUE(loader()->GetDDescription(loaderNode(), &d, flags));
        EXPECT_EQ(d.loaded(), PluginId::SceneLoaderDescription);
        EXPECT_EQ(flags & DESCFLAGS_DESC_LOADED, DESCFLAGS_DESC_LOADED);
        // Exactly two parameters are described: the import mode (1004) and the unit scale (2011),
        // in that order.
        ASSERT_EQ(d.parameters().size(), 2u);
        Description::Parameter const& mode = d.parameters()[0];
        EXPECT_EQ(mode.id[0].id, 1004);
        EXPECT_EQ(mode.group[0].id, 3003);
        EXPECT_EQ(host::utf8(mode.settings.GetString(DESC_NAME)), "Import As");
        BaseContainer const cycle = mode.settings.GetContainer(DESC_CYCLE);
        std::vector<Int32> entries;
        for (Int32 i = 0; i < cycle.GetCount(); ++i)
            entries.push_back(cycle.GetIndexId(i));
        // Entries are gathered by container index, so order matters: without the classic plug-in
        // only 2 and 3 are offered, with it 0 and 1 come first.
        EXPECT_EQ(entries, classic ? (std::vector<Int32>{0, 1, 2, 3}) : (std::vector<Int32>{2, 3}));
        EXPECT_EQ(host::utf8(cycle.GetString(2)), "Mesh");
        EXPECT_EQ(host::utf8(cycle.GetString(3)), "Verdo Objects");
        Description::Parameter const& unit = d.parameters()[1];
        EXPECT_EQ(unit.id[0].id, 2011);
        EXPECT_EQ(unit.settings.GetFloat(DESC_MIN), 0.0);
        // With DESC_MINEX set the minimum is excluded, so the offered range is above 0 up to 10000
        // in steps of 1.
        EXPECT_TRUE(unit.settings.GetBool(DESC_MINEX)) << "0 itself is not offered";
        EXPECT_EQ(unit.settings.GetFloat(DESC_MAX), 10000.0);
        EXPECT_EQ(unit.settings.GetFloat(DESC_STEP), 1.0);
    }
}

// A table of which settings are enabled under modes 0, 2 and 3; mode 1 is not tried here.
TEST_F(VdrImport, EnablingFollowsTheMode) {
    struct Row {
        Int32 id;
        bool mode0, mode2, mode3;
        char const* why;
    };
    std::vector<Row> const rows = {
        {1004, true, true, true, "the mode itself always"},
        {2011, false, true, true, "the unit scale in the modes that read the file here"},
        {1000, true, true, true, "texture settings always"},
        {1003, true, true, true, "alpha setting always"},
        {2002, false, false, true, "object-mode settings"},
        {2003, true, true, true, "2003 is always enabled"},
        {2004, true, true, true, "2004 is always enabled"},
        {2006, false, false, true, "sphere option"},
        {2010, false, false, true, "last object-mode setting"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // For each row the mode is switched among 0, 2 and 3 and GetDEnabling is asked with an
        // empty value and no flags, so only the mode decides; for example 2011 answers false under
        // mode 0 and true under 2 and 3.
        for (auto [mode, want] : {std::pair{0, r.mode0}, std::pair{2, r.mode2}, std::pair{3, r.mode3}}) {
            // The mode is written straight into the loader's own container, the one settings()
            // returns.
            settings()->SetInt32(1004, mode);
            EXPECT_EQ(loader()->GetDEnabling(loaderNode(), DescID(r.id), GeData(), 0, nullptr), want) << mode;
        }
    }
}

// Identification

TEST_F(VdrImport, IdentifiesBySuffixAndHeader) {
    // Identify is called directly with a name and a byte buffer, so each row checks only the
    // suffix and the header, without the host's file handling.
    struct Row {
        char const* name;
        std::string bytes;
        bool taken;
        char const* why;
    };
    // The exact header that is accepted; each row below changes one thing about the name or the
    // bytes.
    std::string const plant = "Version 0.93\nModel {\n}\n";
    std::vector<Row> const rows = {
        {"plant.vdr", plant, true, "suffix and header"},
        {"plant.VDR", plant, true, "the suffix's case does not matter"},
        {"plant.txt", plant, false, "the same bytes under another suffix"},
        {"plant", plant, false, "no suffix"},
        {"plant.vdr", "Version 0.9", false, "a header cut short"},
        {"plant.vdr", "Version 0.92\nModel {\n}\n", false, "another version"},
        {"plant.vdr", "", false, "an empty file"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // A copy is taken because Identify is handed a non-const pointer into the buffer.
        std::string bytes = r.bytes;
        EXPECT_EQ(loader()->Identify(loaderNode(), Filename(r.name), reinterpret_cast<UChar*>(bytes.data()),
                                     static_cast<Int32>(bytes.size())),
                  r.taken);
    }
    // After the direct calls, a real file goes through the host's import, which must pick this
    // loader by its plug-in ID.
    std::string const path = write("plant.vdr", readFile(dataFile("scene_box.vdr")));
    EXPECT_EQ(open(path).loader, PluginId::SceneLoader) << "the host's import finds the loader";
    // The same bytes under a .txt name are taken by no loader, which the host reports as loader 0.
    EXPECT_EQ(open(write("plant.txt", readFile(path))).loader, 0);
}

TEST_F(VdrImport, ClassicModesGoToTheClassicPlugInWhileItIsLoaded) {
    // Announcing the classic plug-in through a plug-in message sets the process-wide flag that the
    // loader consults.
    ASSERT_TRUE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr));
    ASSERT_TRUE(classicVerdoPluginLoaded);
    settings()->SetInt32(1004, 1);
    // Output is cleared after the announcement so the only plug-in message recorded below is the
    // one the import sends.
    host.clearOutput();
    host::Session::Import const r = open(dataFile("scene_box.vdr"));
    EXPECT_EQ(r.loader, 0) << "the file is handed over, not taken";
    ASSERT_EQ(host.pluginMessages().size(), 1u);
    EXPECT_EQ(host.pluginMessages()[0].id, PluginMessageId::ClassicImport);
    // The message carries the loader's own settings container, compared by pointer, so the classic
    // plug-in sees the mode and every other setting as they stand.
    EXPECT_EQ(host.pluginMessages()[0].data, settings()) << "with the settings";
    EXPECT_TRUE(topObjects(doc).empty());
}

// Mode 1 is a classic mode; with the flag left false by SetUp, the loader falls back to mesh mode,
// imports the file itself and rewrites the mode setting to 2.
TEST_F(VdrImport, WithoutTheClassicPlugInAClassicModeImportsAsMesh) {
    settings()->SetInt32(1004, 1);
    host::Session::Import const r = open(dataFile("scene_box.vdr"));
    EXPECT_EQ(r.loader, PluginId::SceneLoader);
    EXPECT_EQ(r.error, FILEERROR_NONE);
    EXPECT_EQ(settings()->GetInt32(1004), 2) << "the settings then show mesh mode";
    EXPECT_EQ(topObjects(doc).size(), 1u);
    EXPECT_TRUE(host.pluginMessages().empty());
}

// Mesh mode

TEST_F(VdrImport, MeshModeMakesOnePolygonObjectNamedAfterTheFile) {
    // The reference import reads the same text through the engine directly, giving the mesh and
    // materials the host objects must match.
    std::string const path = dataFile("scene_rich.vdr");
    scenetest::Import const ref = scenetest::importText(readFile(path));
    ASSERT_TRUE(ref.loaded);
    // Cleared so the console lines checked below come from this import alone.
    host.clearOutput();
    host::Session::Import const r = open(path);
    ASSERT_EQ(r.error, FILEERROR_NONE);
    std::vector<std::string> const console = host.console();
    // rfind with position 0 is a starts-with test: some console line must begin with "World".
    EXPECT_TRUE(std::any_of(console.begin(), console.end(),
                            [](std::string const& l) { return l.rfind("World", 0) == 0; }))
        << "the scene graph is printed, its root first";
    std::vector<BaseObject*> const top = topObjects(doc);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0]->GetType(), Opolygon);
    auto* op = static_cast<PolygonObject*>(top[0]);
    EXPECT_EQ(host::utf8(op->GetName()), "scene_rich.vdr") << "the file's name without its folder";
    // In mesh mode the whole scene becomes one polygon object with no children.
    EXPECT_EQ(op->GetDown(), nullptr);
    EXPECT_EQ(op->GetPointCount(), static_cast<Int32>(ref.mesh.points.size())) << "the engine's mesh";
    ASSERT_EQ(op->GetPolygonCount(), static_cast<Int32>(ref.mesh.polygons.size()));
    ASSERT_GT(op->GetPolygonCount(), 0);
    for (Int32 i = 0; i < op->GetPointCount(); ++i)
        ASSERT_TRUE(finite(op->GetPointR()[i])) << i;

    std::vector<BaseTag*> const phong = tagsOf(op, Tphong);
    ASSERT_EQ(phong.size(), 1u);
    EXPECT_FALSE(phong[0]->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
    // The phong angle is stored in radians: acos(-1) is pi, so 89 degrees is 89 * pi / 180, about
    // 1.5533, and the angle limit is off.
    EXPECT_NEAR(phong[0]->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 89.0 * std::acos(-1.0) / 180.0, 1e-12);
}

TEST_F(VdrImport, ABoxAsDeepAsTheNestingLimitAllowsComesInAsTheBoxAlone) {
    // Under the camera, the box's switch words put 254 variations above it (the camera, they and
    // the box: 256 levels). Switch 0 is set, so at copy index 0 every variation passes on its
    // first child and the whole chain is evaluated down to the box: the same polygons as the box
    // without switch words.
    std::string switches = "0x0001";
    // Builds sixteen comma-separated words: the first and last are 0x0001 with fourteen 0x0000
    // between them.
    for (int w = 0; w < 14; ++w)
        switches += ",0x0000";
    switches += ",0x0001";
    // Places the given block inside the Cube struct after its Primitive, so both passes share
    // everything else.
    auto const file = [](std::string const& block) {
        return "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Cube\"\n}\n}\n"
               "Struct {\nName \"Cube\"\nPrimitive {\nType \"Box\"\n}\n" +
               block + "}\n}\n";
    };
    std::vector<Int32> polygons;
    // The first pass, with no switch block, gives the plain box's polygon count; the second adds
    // the switch words and must give the same count.
    for (std::string const& block : {std::string(), "Switch {\n" + switches + "\n}\n"}) {
        // A fresh document per pass, so topObjects sees only that pass's import; the file name is
        // reused and overwritten.
        doc = host.newDocument();
        ASSERT_EQ(open(write("limit.vdr", file(block))).error, FILEERROR_NONE);
        std::vector<BaseObject*> const top = topObjects(doc);
        ASSERT_EQ(top.size(), 1u);
        ASSERT_EQ(top[0]->GetType(), Opolygon);
        polygons.push_back(static_cast<PolygonObject*>(top[0])->GetPolygonCount());
    }
    // A nonzero count keeps the equality below from passing on two empty imports.
    EXPECT_GT(polygons[0], 0);
    EXPECT_EQ(polygons[1], polygons[0]);
}

TEST_F(VdrImport, EachMaterialGetsAHostMaterialANamedSelectionAndATextureTag) {
    std::string const path = dataFile("scene_rich.vdr");
    scenetest::Import const ref = scenetest::importText(readFile(path));
    ASSERT_FALSE(ref.materials.empty());
    // Not const because operator[] is used below: a material with no polygons gets an empty set
    // inserted, and then no selection tag is expected for it.
    std::map<int, std::set<int>> byMaterial = polygonsByMaterial(ref.mesh);
    ASSERT_FALSE(byMaterial.empty()) << "the file's materials reach polygons";
    ASSERT_EQ(open(path).error, FILEERROR_NONE);
    BaseObject* op = doc->GetFirstObject();
    ASSERT_NE(op, nullptr);

    std::vector<Material*> const mats = materials(doc);
    // One host material and one texture tag per material of the file.
    ASSERT_EQ(mats.size(), ref.materials.size());
    std::vector<BaseTag*> const textures = tagsOf(op, Ttexture);
    ASSERT_EQ(textures.size(), ref.materials.size());
    for (auto const& [id, m] : ref.materials) {
        SCOPED_TRACE(m.name);
        String const name(m.name.c_str());
        Material* mat = nullptr;
        // Materials are matched by name; with duplicate names the last match wins.
        for (Material* c : mats)
            if (c->GetName() == name)
                mat = c;
        ASSERT_NE(mat, nullptr) << "a host material named after the file's";
        Vector64 const diffuse = mat->GetChannel(CHANNEL_COLOR)->GetData().GetVector(BASECHANNEL_COLOR_EX);
        // Only the red and blue components are compared, as floats, since the host stores doubles
        // and the engine floats.
        EXPECT_FLOAT_EQ(static_cast<float>(diffuse.x), m.diffuse.r());
        EXPECT_FLOAT_EQ(static_cast<float>(diffuse.z), m.diffuse.b());

        TextureTag* tag = nullptr;
        for (BaseTag* t : textures)
            if (static_cast<TextureTag*>(t)->GetMaterial() == mat)
                tag = static_cast<TextureTag*>(t);
        ASSERT_NE(tag, nullptr) << "a texture tag lays it";
        BaseContainer const bc = tag->GetData();
        EXPECT_EQ(bc.GetString(TEXTURETAG_RESTRICTION), name) << "restricted to the material's selection";
        EXPECT_EQ(bc.GetFloat(TEXTURETAG_LENGTHX), 1.0);
        // Length x 1 with length y -1 mirrors the v direction so the engine's texture coordinates
        // land the right way up.
        EXPECT_EQ(bc.GetFloat(TEXTURETAG_LENGTHY), -1.0) << "length y -1 flips v";
        EXPECT_EQ(bc.GetInt32(TEXTURETAG_PROJECTION), TEXTURETAG_PROJECTION_UVW);

        std::set<int> const polygonsOfIt = byMaterial[id];
        SelectionTag* selection = nullptr;
        for (BaseTag* s : tagsOf(op, Tpolygonselection))
            if (s->GetName() == name)
                selection = static_cast<SelectionTag*>(s);
        // A selection named after the material must exist exactly when the engine's mesh gives
        // that material at least one polygon.
        ASSERT_EQ(selection != nullptr, !polygonsOfIt.empty()) << "the selection of its polygons renamed after it";
        if (selection) {
            EXPECT_EQ(selection->GetBaseSelect()->indices(), polygonsOfIt);
        }
    }
    for (BaseTag* s : tagsOf(op, Tpolygonselection)) {
        std::string const n = host::utf8(s->GetName());
        // A name made only of digits would be a material ID left unrenamed; an empty name passes
        // this check.
        EXPECT_FALSE(!n.empty() && n.find_first_not_of("0123456789") == std::string::npos)
            << "no selection keeps its material ID: " << n;
    }
}

// Each corner is checked against the engine's raw coordinates run through the expected formula
// below.
TEST_F(VdrImport, TextureCoordinatesAreRescaledByTheMaterialAndStayFinite) {
    // Scale (2, 3, 0) and offset (0.5, 0.25, 0) as the file gives them; the walk leaves the third
    // scale component 0, which must leave w unscaled rather than turn it into NaN.
    std::string const path = dataFile("walk_texture_rescale.vdr");
    scenetest::Import const ref = scenetest::importText(readFile(path));
    ASSERT_EQ(open(path).error, FILEERROR_NONE);
    auto* op = static_cast<PolygonObject*>(doc->GetFirstObject());
    ASSERT_NE(op, nullptr);
    auto* uvw = static_cast<UVWTag*>(op->GetTag(Tuvw));
    ASSERT_NE(uvw, nullptr);
    ASSERT_EQ(op->GetPolygonCount(), static_cast<Int32>(ref.mesh.texturePolygons.size()));

    // Marks polygons that some material reaches; the rest must keep their raw coordinates.
    std::vector<bool> rescaled(ref.mesh.texturePolygons.size(), false);
    std::map<int, std::set<int>> const byMaterial = polygonsByMaterial(ref.mesh);
    for (auto const& [id, m] : ref.materials) {
        auto const sel = byMaterial.find(id);
        if (sel == byMaterial.end())
            continue;
        for (int i : sel->second) {
            rescaled[static_cast<std::size_t>(i)] = true;
            UVWStruct const got = uvw->GetSlow(i);
            Vector64 const corners[4] = {got.a, got.b, got.c, got.d};
            for (int k = 0; k < 4; ++k) {
                mt::Point const raw = ref.mesh.texturePolygons[static_cast<std::size_t>(i)].p[k];
                // Divide by the scale unless it is exactly 0, then subtract the offset; with scale
                // 2 and offset 0.5, u = 1 becomes 1 / 2 - 0.5 = 0.
                auto const want = [](double c, double s, double o) { return (s != 0.0 ? c / s : c) - o; };
                ASSERT_TRUE(finite(corners[k])) << i;
                EXPECT_NEAR(corners[k].x, want(raw.x, m.textureScale.x, m.textureOffset.x), 1e-9);
                EXPECT_NEAR(corners[k].y, want(raw.y, m.textureScale.y, m.textureOffset.y), 1e-9);
                // The third offset is 0 in this file, so with a zero scale w must come through
                // unchanged.
                EXPECT_NEAR(corners[k].z, raw.z, 1e-9) << "a zero scale leaves w as it was";
            }
        }
    }
    // Polygons of no material are spot-checked on the first corner's u only.
    for (std::size_t i = 0; i < rescaled.size(); ++i)
        if (!rescaled[i]) {
            UVWStruct const got = uvw->GetSlow(static_cast<Int32>(i));
            EXPECT_EQ(got.a.x, ref.mesh.texturePolygons[i].p[0].x) << "polygons of no material are left alone";
        }
    // Guards against a vacuous pass in which no polygon belonged to any material and nothing was
    // compared.
    EXPECT_NE(std::count(rescaled.begin(), rescaled.end(), true), 0) << "the file's materials select polygons";
}

// Calls rescaleUvw directly on a two-polygon tag. Row 2 traces as x = 1 - 0.25 = 0.75 (zero
// scale), y = 2 / 4 = 0.5, z = 3. In row 3, 1e-320 and -1e-7 are below a millionth in size and are
// skipped, while 1e-6 divides, giving 3e6. In row 4, infinity and NaN are skipped and -2 gives 3 /
// -2 = -1.5.
TEST(VdrImportUvw, ACornerIsDividedByTheScaleThenShifted) {
    struct Row {
        mt::Vector scale, offset;
        Vector64 in, want;
        char const* why;
    };
    std::vector<Row> const rows = {
        {{2, 2, 1}, {0.5, 0, 0}, {1, 1, 0}, {0, 0.5, 0}, "the worked example: scale (2, 2, 1), offset (0.5, 0, 0)"},
        {{0, 4, 0}, {0.25, 0, 0}, {1, 2, 3}, {0.75, 0.5, 3}, "zero components leave their coordinate unscaled"},
        {{1e-320, -1e-7, 1e-6}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3e6},
         "components below a millionth are too small to divide by: unscaled, not infinite"},
        {{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -2}, {0, 0, 0},
         {1, 2, 3}, {1, 2, -1.5}, "components that are no finite number leave their coordinate unscaled"},
        {{1, 1, 1}, {0, 0, 0}, {0.3, 0.6, 0.9}, {0.3, 0.6, 0.9}, "the identity placement"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // A host per row, so each row allocates and frees its tag in its own session.
        PluginHost host;
        // Both polygons get the same four corners; only polygon 1 is selected, so polygon 0 checks
        // that unselected polygons are left alone.
        VariableTag* tag = VariableTag::Alloc(Tuvw, 2);
        ASSERT_NE(tag, nullptr);
        auto* uvw = static_cast<UVWTag*>(tag);
        uvw->SetSlow(0, UVWStruct{r.in, r.in, r.in, r.in});
        uvw->SetSlow(1, UVWStruct{r.in, r.in, r.in, r.in});
        BaseSelect sel;
        sel.Select(1);
        rescaleUvw(uvw, sel, r.scale, r.offset);
        EXPECT_EQ(uvw->GetSlow(0).a, r.in) << "not selected";
        UVWStruct const got = uvw->GetSlow(1);
        for (Vector64 const& c : {got.a, got.b, got.c, got.d}) {
            EXPECT_DOUBLE_EQ(c.x, r.want.x);
            EXPECT_DOUBLE_EQ(c.y, r.want.y);
            EXPECT_DOUBLE_EQ(c.z, r.want.z);
        }
        // BaseTag::Free takes a BaseTag pointer by reference, so the tag is passed through a
        // variable of that type.
        BaseTag* t = tag;
        BaseTag::Free(t);
    }
}

/// A plant file of one box per material: a PNG texture with alpha, a TIFF texture with alpha
/// under an absolute path, an opaque PNG with a glow, and a plain colour with white highlights.
std::string texturedPlant(std::string const& absoluteTiff) {
    // A Box primitive of resolution 1 inside a named Struct, with extra lines added to the
    // primitive block.
    auto box = [](std::string const& name, std::string const& extra) {
        return "Struct {\nName \"" + name + "\"\nPrimitive {\nType \"Box\"\nResolution 1\n" + extra + "}\n}\n";
    };
    // The camera lists all four boxes as its children, so each is reached and each material comes
    // in.
    return "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Leaf\"\n\"Bark\"\n"
           "\"Glow\"\n\"White\"\n}\n}\n" +
           box("Leaf", "Texture_Handler 1\nTexture \"leaf\"\nTexture_File \"leaf.png\"\n") +
           box("Bark", "Texture_Handler 1\nTexture \"bark\"\nTexture_File \"" + absoluteTiff + "\"\n") +
           box("Glow", "Use_GFXColor\nGFXColor {\nEMISSION 0.5,0,0\n}\nTexture_Handler 1\nTexture \"glow\"\n"
                       "Texture_File \"glow.png\"\n") +
           box("White", "Use_GFXColor\nGFXColor {\nSPECULAR 1,1,1\n}\n") + "}\n";
}

/// The header of a PNG image of that colour type (6: RGB with alpha, 2: RGB); the stand-in host
/// reads no further.
std::string pngHeader(char colourType) {
    // Only the colour-type byte differs between the two images the test writes: 6 for leaf.png, 2
    // for glow.png.
    std::string h("\x89PNG\r\n\x1a\n", 8);
    h += std::string("\0\0\0\x0dIHDR", 8);
    h += std::string("\0\0\0\x01\0\0\0\x01\x08", 9) + colourType + std::string("\0\0\0", 3);
    return h + std::string(4, '\0');
}

/// A little-endian TIFF header whose first directory has one ExtraSamples entry (one channel).
std::string tiffWithAlpha() {
    std::string t("II*\0\x08\0\0\0", 8);
    t += std::string("\x01\0", 2);                                  // one entry
    t += std::string("\x52\x01\x03\0\x01\0\0\0\x02\0\0\0", 12); // 338, SHORT, count 1, value 2
    return t + std::string(4, '\0');
}

TEST_F(VdrImport, MaterialsCarryTheirColoursTexturesAndAlpha) {
    // leaf.png and glow.png sit beside the plant file, which names them by relative name; bark.tif
    // sits in a subfolder and is named by its absolute path.
    write("leaf.png", pngHeader(6));
    write("glow.png", pngHeader(2));
    fs::path const elsewhere = folder / "elsewhere";
    fs::create_directories(elsewhere);
    writeFile(elsewhere / "bark.tif", tiffWithAlpha());
    std::string const path = write("textured.vdr", texturedPlant((elsewhere / "bark.tif").string()));
    settings()->SetBool(1000, true);  // interpolation 1
    settings()->SetBool(1003, false); // alpha as soft
    ASSERT_EQ(open(path).error, FILEERROR_NONE);

    std::map<std::string, Material*> byName;
    for (Material* m : materials(doc))
        byName[host::utf8(m->GetName())] = m;
    // Exactly one host material per box, keyed by name for the row lookups below.
    ASSERT_EQ(byName.size(), 4u);
    for (char const* n : {"Leaf", "Bark", "Glow", "White"})
        ASSERT_TRUE(byName.contains(n)) << n;

    struct Row {
        char const* material;
        char const* texture;
        bool alpha, luminance, specular;
        char const* why;
    };
    std::vector<Row> const rows = {
        {"Leaf", "leaf.png", true, false, true, "a PNG with alpha beside the plant file"},
        {"Bark", "bark.tif", true, false, true, "a TIFF with an extra channel under an absolute path"},
        {"Glow", "glow.png", false, true, true, "an opaque PNG; the glow lights the luminance channel"},
        {"White", "", false, false, false, "no texture; white highlights leave the specular channel off"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        Material* m = byName[r.material];
        BaseContainer const colour = m->GetChannel(CHANNEL_COLOR)->GetData();
        // Every material, textured or not, has colour brightness 1.
        EXPECT_EQ(colour.GetFloat(BASECHANNEL_BRIGHTNESS_EX), 1.0);
        EXPECT_EQ(host::utf8(colour.GetString(BASECHANNEL_TEXTURE)), r.texture);
        if (*r.texture) {
            EXPECT_EQ(colour.GetInt32(BASECHANNEL_MIXMODE_EX), 3) << "setting 1002 is off";
            EXPECT_EQ(colour.GetInt32(BASECHANNEL_INTERPOLATION), 1) << "setting 1000 is on";
        }
        // Alpha follows the image: on for the PNG of colour type 6 and the TIFF with an extra
        // sample, off for the RGB PNG and the untextured material.
        EXPECT_EQ(m->GetChannelState(CHANNEL_ALPHA), r.alpha);
        EXPECT_EQ(m->GetChannelState(CHANNEL_LUMINANCE), r.luminance);
        EXPECT_EQ(m->GetChannelState(CHANNEL_SPECULARCOLOR), r.specular);
        BaseContainer const* bc = m->GetDataInstance();
        if (r.alpha) {
            BaseContainer const alpha = m->GetChannel(CHANNEL_ALPHA)->GetData();
            EXPECT_EQ(host::utf8(alpha.GetString(BASECHANNEL_TEXTURE)), r.texture);
            EXPECT_EQ(alpha.GetInt32(BASECHANNEL_INTERPOLATION), 1);
            // With alpha on, 1014 holds setting 1003 (false here) and 1012 holds its negation
            // (true).
            EXPECT_TRUE(bc->GetBool(1027));
            EXPECT_FALSE(bc->GetBool(1014)) << "setting 1003";
            EXPECT_TRUE(bc->GetBool(1012)) << "its negation";
        } else {
            // Materials without alpha do not get key 1027 at all, not even a false value.
            EXPECT_EQ(bc->GetDataPointer(1027), nullptr);
        }
        if (r.luminance) {
            BaseContainer const lum = m->GetChannel(CHANNEL_LUMINANCE)->GetData();
            // The file's EMISSION 0.5,0,0 becomes the luminance colour, and the same texture is
            // laid on that channel with mix mode 2.
            EXPECT_EQ(lum.GetVector(BASECHANNEL_COLOR_EX), Vector64(0.5, 0, 0));
            EXPECT_EQ(host::utf8(lum.GetString(BASECHANNEL_TEXTURE)), r.texture);
            EXPECT_EQ(lum.GetInt32(BASECHANNEL_MIXMODE_EX), 2);
        }
    }
}

TEST(VdrImportTextureTag, LaysTheMaterialWithBothOffsetsAndTheScale) {
    PluginHost host;
    Material* mat = Material::Alloc();
    ASSERT_NE(mat, nullptr);
    // The third components of offset and scale are set to 9; no field checked here reads them.
    TextureTag* tag = makeTextureTag(mat, mt::Vector(0.25, 0.5, 9), mt::Vector(2, -3, 9), "Leaf");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetMaterial(), mat);
    BaseContainer const bc = tag->GetData();
    EXPECT_EQ(bc.GetFloat(TEXTURETAG_OFFSETX), 0.25) << "the S offset is kept";
    EXPECT_EQ(bc.GetFloat(TEXTURETAG_OFFSETY), 0.5);
    EXPECT_EQ(bc.GetFloat(TEXTURETAG_LENGTHX), 2.0);
    EXPECT_EQ(bc.GetFloat(TEXTURETAG_LENGTHY), -3.0);
    EXPECT_EQ(bc.GetInt32(TEXTURETAG_PROJECTION), 6) << "UVW mapping";
    EXPECT_EQ(bc.GetInt32(TEXTURETAG_SIDE), 0);
    EXPECT_TRUE(bc.GetBool(TEXTURETAG_TILE));
    EXPECT_FALSE(bc.GetBool(TEXTURETAG_SEAMLESS));
    EXPECT_FALSE(bc.GetBool(TEXTURETAG_PROJECTIONDISPLAY));
    EXPECT_EQ(host::utf8(bc.GetString(TEXTURETAG_RESTRICTION)), "Leaf");
    // The tag is freed before its material, each through a variable of the type Free takes.
    BaseTag* t = tag;
    BaseTag::Free(t);
    BaseMaterial* m = mat;
    BaseMaterial::Free(m);
}

// Failures

TEST_F(VdrImport, AFailedImportAnswersAReadErrorAndLeavesTheDocumentAsItWas) {
    // The user's own object and material are there before and must be all there is after.
    BaseObject* own = BaseObject::Alloc(Onull);
    // The user's own object and material go in before any import, so each failing row can check
    // that they alone remain.
    doc->InsertObject(own, nullptr, nullptr);
    Material* ownMaterial = Material::Alloc();
    doc->InsertMaterial(ownMaterial);

    struct Row {
        char const* name;
        std::string text;
        bool objectModeOnly;
        char const* why;
    };
    std::string switches = "0x0000";
    // "0x0000" plus 99 more makes 100 clear words, the 1600 clear bits the row's note counts.
    for (int w = 1; w < 100; ++w)
        switches += ",0x0000";
    std::vector<Row> const rows = {
        {"garbage.vdr", "Version 0.93\nnonsense\n", false, "a header followed by no model"},
        {"deep_switches.vdr",
         "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Cube\"\n}\n}\nStruct {\n"
         "Name \"Cube\"\nPrimitive {\nType \"Box\"\n}\nSwitch {\n" +
             switches + "\n}\n}\n}\n",
         false, "a box whose 1600 clear switch bits would nest it 1600 variations deep"},
        {"empty_model.vdr", "Version 0.93\n", false, "a header and nothing else"},
        {"no_keyframe.vdr", readFile(dataFile("walk_no_keyframe.vdr")), false, "a model the walk cannot start"},
        {"bad_root.vdr", readFile(dataFile("object_bad_root.vdr")), false,
         "a root whose rib fails the walk, after one with a material went in (in mesh mode the scene graph "
         "takes the rest)"},
    };
    // Every row runs in mesh mode (2) and object mode (3); objectModeOnly rows would skip mesh
    // mode, and none sets it.
    for (Int32 mode : {2, 3}) {
        settings()->SetInt32(1004, mode);
        for (Row const& r : rows) {
            if (r.objectModeOnly && mode != 3)
                continue;
            SCOPED_TRACE(std::string(r.why) + (mode == 2 ? " (mesh mode)" : " (object mode)"));
            // Cleared so the console search below sees only this import's lines.
            host.clearOutput();
            std::string const path = write(r.name, r.text);
            host::Session::Import const got = open(path);
            EXPECT_EQ(got.loader, PluginId::SceneLoader);
            EXPECT_EQ(got.error, FILEERROR_READ);
            std::vector<std::string> const console = host.console();
            EXPECT_NE(std::find(console.begin(), console.end(), "Verdo Import Error: Could not read " + path),
                      console.end())
                << "a console line names the file";
            // Nothing a failed import built stays behind, even when a first root with a material
            // went in before the failure: the own object stays alone and childless and the own
            // material alone.
            EXPECT_EQ(topObjects(doc), std::vector<BaseObject*>{own});
            EXPECT_EQ(own->GetDown(), nullptr);
            EXPECT_EQ(materials(doc), std::vector<Material*>{ownMaterial});
        }
    }
}

TEST_F(VdrImport, AFileGoneBeforeItsLoadIsAReadError) {
    std::string const path = (folder / "gone.vdr").string();
    // Load is called directly with a path never written, skipping the host's identification; a
    // missing file is FILEERROR_READ with nothing added.
    EXPECT_EQ(loader()->Load(loaderNode(), Filename(path.c_str()), doc, kFilter, nullptr, nullptr), FILEERROR_READ);
    EXPECT_TRUE(topObjects(doc).empty());
}

TEST_F(VdrImport, AnUnknownModeIsAReadError) {
    // Mode 7 is not among the described cycle entries 0 to 3.
    settings()->SetInt32(1004, 7);
    host.clearOutput();
    host::Session::Import const r = open(dataFile("scene_box.vdr"));
    EXPECT_EQ(r.error, FILEERROR_READ);
    // Exactly one console line, and no read-error line naming the file.
    EXPECT_EQ(host.console(), (std::vector<std::string>{"Verdo Import Error: Unknown Import Mode"}));
    EXPECT_TRUE(topObjects(doc).empty());
    EXPECT_TRUE(materials(doc).empty());
}

/// A plant file of one primitive of that type and resolution under a camera.
std::string onePrimitive(std::string const& type, std::string const& resolution) {
    // One primitive named P under a camera; the resolution text is passed as written, so "3e9"
    // reaches the parser unchanged.
    return "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"P\"\n}\n}\n"
           "Struct {\nName \"P\"\nPrimitive {\nType \"" +
           type + "\"\nResolution " + resolution + "\n}\n}\n}\n";
}

TEST_F(VdrImport, AHugeResolutionImportsAsTheBoundedGrid) {
    // A hundred bytes asking for three billion segments: the grid of the bound comes in, finite,
    // and no count of it wraps (n + 3 knots, n + 5 segments around a cone).
    std::size_t const n = vd::resolutionLimit;
    struct Row {
        char const* type;
        std::size_t polygons;
    } const rows[] = {
        {"Cone", n * n},
        {"Square", n * n},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.type);
        // A fresh document per row, so each row's polygon count is counted alone.
        BaseDocument* into = host.newDocument();
        std::string const path = write(std::string(r.type) + ".vdr", onePrimitive(r.type, "3e9"));
        ASSERT_EQ(host.importFile(into, Filename(path.c_str()), kFilter).error, FILEERROR_NONE);
        std::vector<BaseObject*> const top = topObjects(into);
        ASSERT_EQ(top.size(), 1u);
        ASSERT_EQ(top[0]->GetType(), Opolygon);
        auto* op = static_cast<PolygonObject*>(top[0]);
        EXPECT_EQ(static_cast<std::size_t>(op->GetPolygonCount()), r.polygons);
        for (Int32 i = 0; i < op->GetPointCount(); ++i)
            ASSERT_TRUE(finite(op->GetPointR()[i])) << i;
        for (Int32 i = 0; i < op->GetPolygonCount(); ++i) {
            CPolygon const& p = op->GetPolygonR()[i];
            // Every corner index must name an existing point: a wrapped count would show up here
            // as a negative or out-of-range index.
            for (Int32 k : {p.a, p.b, p.c, p.d})
                ASSERT_TRUE(k >= 0 && k < op->GetPointCount()) << i;
        }
    }
}

TEST_F(VdrImport, AValidFileWithoutPolygonsSucceedsWithNothingAdded) {
    // A valid file with no camera succeeds through this loader yet adds no objects and no
    // materials.
    host::Session::Import const r = open(dataFile("scene_no_camera.vdr"));
    EXPECT_EQ(r.loader, PluginId::SceneLoader);
    EXPECT_EQ(r.error, FILEERROR_NONE);
    EXPECT_TRUE(topObjects(doc).empty());
    EXPECT_TRUE(materials(doc).empty());
}

} // namespace
