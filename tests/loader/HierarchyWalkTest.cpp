/*
 * Exercises the plant-file loader's walk over its struct hierarchy through a RecordingLoader that
 * logs every creation, insertion and material call instead of building a scene. Most tests load
 * either a checked-in data file or a generated text written to the scratch folder. They then
 * compare a condensed trace of the calls, the captured messages and the loader's list of objects
 * left uninserted. The helpers fix the calling order: init with a settings object, then load or
 * loadFrom with that same object. Later groups probe materials, failing loads, loops, the nesting
 * limit (which counts structs and clear switch bits alike), progress reporting, and the count,
 * point and object bounds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HierarchyWalk.h"
#include "LoaderTestSupport.h"
#include "vd/Count.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"

using loadertest::CapturedMessages;
using loadertest::LoaderCall;
using loadertest::RecordingLoader;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// VERDO_TEST_DATA_DIR comes from the build, and the checked-in plant files sit in its vdr
// subfolder, so "walk_hydra.vdr" becomes that folder plus "/vdr/walk_hydra.vdr".
std::string dataPath(std::string const& name) {
    return std::string(VERDO_TEST_DATA_DIR) + "/vdr/" + name;
}

/// Loads a file with the unit scale 100.
bool loadPath(RecordingLoader& loader, std::string const& path) {
    // The same settings object goes to init and then to load, so whatever init puts into it is
    // what the load reads.
    vd::ParameterSetData settings;
    loader.init(settings, 100.0);
    return loader.load(settings, path);
}

// A bare file name resolves against the data folder; generated files go through loadPath with the
// path that writeTemp answers.
bool loadFile(RecordingLoader& loader, std::string const& name) {
    return loadPath(loader, dataPath(name));
}

/// Writes a generated plant file to the test's scratch folder and answers its path.
std::string writeTemp(std::string const& name, std::string const& text) {
    // gtest's TempDir answers a folder path that already ends in a separator, so the name is
    // appended as it is; tests reuse names, and each write replaces the earlier file of that name.
    std::string const path = ::testing::TempDir() + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to the loader.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

/// The creations and insertions of a load, one line each: "Simple R" for a create call (the
/// operation without its "create"/"createClassic" prefix and the requested name), "C > P" for
/// an insertion of C under P ("top" for the top level).
std::vector<std::string> trace(RecordingLoader const& loader) {
    std::vector<std::string> out;
    // Only create and insertUnder calls make lines, in call order, which is what the ElementsAre
    // checks compare; addMaterial, setBackgroundColor and the rest are dropped, so the material
    // tests read loader.callsOf instead.
    for (LoaderCall const& c : loader.calls) {
        // An empty parent prints as "top", e.g. insertUnder("R", "") gives "R > top".
        // createClassic is tested before create, and 13 and 6 are the lengths of those prefixes:
        // createClassicSimple for R gives "Simple R" and createVariation for Switch_0 gives
        // "Variation Switch_0", where the other order would print "ClassicSimple R".
        if (c.op == "insertUnder")
            out.push_back(c.name + " > " + (c.other.empty() ? "top" : c.other));
        else if (c.op.starts_with("createClassic"))
            out.push_back(c.op.substr(13) + " " + c.name);
        else if (c.op.starts_with("create"))
            out.push_back(c.op.substr(6) + " " + c.name);
    }
    return out;
}

/// The first call of an operation for a requested name.
LoaderCall const* findCall(RecordingLoader const& loader, std::string const& op, std::string const& name) {
    // Scans in call order and answers the first match, or nullptr if none; callers assert before
    // dereferencing, and a name created twice is found only once.
    for (LoaderCall const& c : loader.calls)
        if (c.op == op && c.name == name)
            return &c;
    return nullptr;
}

/// Records what the progress channel is told while it lives; answers `cancel` when asked.
class CapturedProgress : public vd::ProgressHandler {
public:
    // Registers itself with the global vd::progress on construction and unregisters on
    // destruction, so one instance per loop row confines the capture to that row's load.
    CapturedProgress() { vd::progress.setHandler(this); }
    ~CapturedProgress() override { vd::progress.setHandler(nullptr); }
    void init(std::string const& title) override { events.push_back("init " + title); }
    void clear() override { events.push_back("clear"); }
    void spin() override { events.push_back("spin"); }
    // std::to_string prints six decimals, e.g. "value 0.500000".
    void setVal(double v) override { events.push_back("value " + std::to_string(v)); }
    // The loader asks this during the load; a row that sets cancel to true before loading expects
    // the load to fail.
    bool getCancel() const override { return cancel; }

    std::vector<std::string> events;
    bool cancel = false;
};

/// A chain of structs S0 -> S1 -> ... -> S(n-1), S0 the only root.
std::string chainFile(int n) {
    // Example chainFile(2): a Model holding struct S0, whose Children list "S1", and S1 with no
    // Children block; n structs nest n levels deep.
    std::ostringstream text;
    text << "Version 0.93\nModel {\n";
    for (int i = 0; i < n; ++i) {
        text << "Struct {\nName \"S" << i << "\"\n";
        // The last struct gets no Children block, so the chain ends there.
        if (i + 1 < n)
            text << "Children {\n\"S" << i + 1 << "\"\n}\n";
        text << "}\n";
    }
    text << "}\n";
    return text.str();
}

// EXPECT_DOUBLE_EQ allows four units in the last place, so values such as 0.75 or -3.0 / n are
// compared almost exactly.
void expectVector(mt::Vector const& v, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

// Roots, instancing and grouping

TEST(LoaderWalk, OnlyACameraRootStartsVisible) {
    CapturedMessages messages;
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_camera_roots.vdr"));
    // Roots in name order; each struct under its parent after its own subtree; roots at the top.
    EXPECT_THAT(trace(loader), ElementsAre("Simple Cam", "Simple Plant", "Simple Bud", "Bud > Plant", "Plant > Cam",
                                           "Cam > top", "Tree Stray", "Simple Twig", "Twig > Stray", "Stray > top"));
    // Records the hide flag each classic creation was given, keyed by requested name; a name
    // created twice would keep its last flag.
    std::map<std::string, bool> hidden;
    for (LoaderCall const& c : loader.calls)
        if (c.op.starts_with("createClassic"))
            hidden[c.name] = c.params.hide;
    // Everything under the camera root Cam starts shown; the other root, Stray, and its child Twig
    // start hidden.
    EXPECT_EQ(hidden, (std::map<std::string, bool>{
                          {"Cam", false}, {"Plant", false}, {"Bud", false}, {"Stray", true}, {"Twig", true}}));
    // The header is a Version line too; a leading zero of the minor part is lost.
    EXPECT_THAT(messages.verbatims, ElementsAre("Verdo File Version : 0.93", "Verdo File Version : 1.5"));
    // The file's background colour reaches the loader in a single call.
    auto const background = loader.callsOf("setBackgroundColor");
    ASSERT_EQ(background.size(), 1u);
    EXPECT_FLOAT_EQ(background[0].color.r(), 1.0f);
    EXPECT_FLOAT_EQ(background[0].color.g(), 0.2f);
    EXPECT_FLOAT_EQ(background[0].color.b(), 0.0f);
    // One "Default" per root, and nothing left hanging nowhere.
    ASSERT_EQ(loader.materials().size(), 2u);
    EXPECT_EQ(loader.materials()[0].name, "Default");
    EXPECT_EQ(loader.materials()[1].name, "Default");
    EXPECT_THAT(loader.uninsertedObjects(), IsEmpty());
    EXPECT_THAT(messages.errors, IsEmpty());
}

// Shared is listed under both A and B: it gets one creation and two insertions, the second
// straight after B's creation because Shared's subtree is already built.
TEST(LoaderWalk, AStructOfTwoParentsIsMadeOnceAndHungUnderBoth) {
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_instancing.vdr"));
    EXPECT_THAT(trace(loader), ElementsAre("Simple R", "Simple A", "Simple Shared", "Shared > A", "Simple B",
                                           "Shared > B", "A > R", "B > R", "R > top"));
    // Without a camera root everything starts hidden.
    for (LoaderCall const& c : loader.callsOf("createClassicSimple"))
        EXPECT_TRUE(c.params.hide) << c.name;
}

// H1's single child C hangs directly under it; H3's children D, E and F are created first, then
// gathered under a holder named Standard_Link, which is itself inserted under H3.
TEST(LoaderWalk, AHydraGathersSeveralChildrenUnderOneStandardLink) {
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_hydra.vdr"));
    EXPECT_THAT(trace(loader),
                ElementsAre("Simple Cam", "Hydra H1", "Simple C", "C > H1", "Hydra H3", "Simple D", "Simple E",
                            "Simple F", "Simple Standard_Link", "D > Standard_Link", "E > Standard_Link",
                            "F > Standard_Link", "Standard_Link > H3", "H1 > Cam", "H3 > Cam", "Cam > top"));
    // The holder is a plain component with the default creation values.
    LoaderCall const* holder = findCall(loader, "createClassicSimple", "Standard_Link");
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->params.hide);
    EXPECT_EQ(holder->params.primitiveType, "Undefined");
}

TEST(LoaderWalk, ATreeKeepsItsNodeChildrenSecond) {
    RecordingLoader loader;
    // With uniqueNames the recording loader answers a fresh name when one is taken, so the second
    // holder is created as "Standard_Link" but inserted as "Standard_Link_2": creation lines show
    // the requested name, insertion lines the answered one.
    loader.uniqueNames = true;
    ASSERT_TRUE(loadFile(loader, "walk_tree_groups.vdr"));
    // T: two node children behind an empty standard holder. U: its single node child goes
    // directly under it, still after the empty holder.
    EXPECT_THAT(trace(loader),
                ElementsAre("Simple Cam", "Tree T", "Simple K1", "Simple K2", "Simple Standard_Link",
                            "Standard_Link > T", "Simple Special_Link", "K1 > Special_Link", "K2 > Special_Link",
                            "Special_Link > T", "Tree U", "Simple K3", "Simple Standard_Link",
                            "Standard_Link_2 > U", "K3 > U", "T > Cam", "U > Cam", "Cam > top"));
    EXPECT_THAT(loader.uninsertedObjects(), IsEmpty());
}

// Each clear bit wraps a child of R in a Variation named after the bit's index across all words
// (word index times 16 plus the bit, so bit 3 of the second word is 19), with a Switch_n_Null
// object inserted under the same variation.
TEST(LoaderWalk, EachClearSwitchBitAddsAVariationWithItsNull) {
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_switch.vdr"));
    EXPECT_THAT(trace(loader),
                ElementsAre("Simple R", "Simple S1", "Simple S2", "Simple S3",
                            // 0xfffe: bit 0 clear.
                            "Variation Switch_0", "Switch_0 > R", "S1 > Switch_0", "Simple Switch_0_Null",
                            "Switch_0_Null > Switch_0",
                            // 0xffff,0xfff7: bit 3 of the second word, switch 19.
                            "Variation Switch_19", "Switch_19 > R", "S2 > Switch_19", "Simple Switch_19_Null",
                            "Switch_19_Null > Switch_19",
                            // 0xfff5: bits 1 and 3; the object at the bottom, the nulls inside out.
                            "Variation Switch_1", "Switch_1 > R", "Variation Switch_3", "Switch_3 > Switch_1",
                            "S3 > Switch_3", "Simple Switch_3_Null", "Switch_3_Null > Switch_3",
                            "Simple Switch_1_Null", "Switch_1_Null > Switch_1", "R > top"));
    // The first two ints are the same for every variation; the third is the switch index, 0, 19
    // and 3 for the three variations checked.
    for (auto const& [name, index] : std::map<std::string, long>{{"Switch_0", 0}, {"Switch_19", 19}, {"Switch_3", 3}}) {
        LoaderCall const* variation = findCall(loader, "createVariation", name);
        ASSERT_NE(variation, nullptr) << name;
        EXPECT_THAT(variation->ints, ElementsAre(3, 4357, index)) << name;
    }
}

TEST(LoaderWalk, SwitchInsertionStartsAfterTheGivenBit) {
    RecordingLoader loader;
    // Bits 0, 2 and 5 clear; starting after bit 2 leaves only bit 5.
    vd::SwitchWords const words{std::bitset<16>(0xffdaU)};
    // The last argument is the bit to start after: 2 skips bits 0 to 2, and -1, used below, starts
    // at bit 0.
    EXPECT_TRUE(vd::insertWithSwitchRec(loader, "C", "P", words, 2));
    EXPECT_THAT(trace(loader), ElementsAre("Variation Switch_5", "Switch_5 > P", "C > Switch_5",
                                           "Simple Switch_5_Null", "Switch_5_Null > Switch_5"));
}

TEST(LoaderWalk, AFailedSwitchObjectFailsTheInsertion) {
    struct Row {
        char const* refused;
        std::vector<std::string> calls;
        char const* why;
    };
    // Both rows refuse one name of the two-level nesting that 0xfffc (bits 0 and 1 clear) makes. A
    // refused Switch_1 stops before anything is inserted under it; a refused Switch_1_Null stops
    // before Switch_0's null is made.
    Row const rows[] = {
        {"Switch_1", {"Variation Switch_0", "Switch_0 > P", "Variation Switch_1"}, "the inner variation: no child"},
        {"Switch_1_Null",
         {"Variation Switch_0", "Switch_0 > P", "Variation Switch_1", "Switch_1 > Switch_0", "C > Switch_1",
          "Simple Switch_1_Null"},
         "a null: the outer nulls are not made"},
    };
    for (Row const& row : rows) {
        RecordingLoader loader;
        // refuse makes the recording loader fail the creation for that name; the expectations
        // check that the failure comes back as false and that no later call follows it.
        loader.refuse = {row.refused};
        vd::SwitchWords const words{std::bitset<16>(0xfffcU)};
        EXPECT_FALSE(vd::insertWithSwitchRec(loader, "C", "P", words, -1)) << row.why;
        EXPECT_THAT(trace(loader), ElementsAreArray(row.calls)) << row.why;
    }
}

// Materials

TEST(LoaderWalk, OwnColoursAndTexturesBecomeMaterials) {
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_texture_none.vdr"));
    auto const materials = loader.callsOf("addMaterial");
    ASSERT_EQ(materials.size(), 2u);

    // A texture file "None" is no file at all.
    LoaderCall const& r = materials[0];
    EXPECT_EQ(r.name, "R");
    EXPECT_EQ(r.material.name, "R");
    EXPECT_EQ(r.material.texture, "Bark");
    EXPECT_EQ(r.material.textureFile, "");
    expectVector(r.material.textureScale, 1, 1, 0);
    expectVector(r.material.textureOffset, 0, 0, 0);
    EXPECT_THAT(r.ints, ElementsAre(1));

    // Colours from the colour set, alpha from the Alpha line, texture laid as the file says; the
    // name carries the colour's. G has no material of its own and gets no call.
    LoaderCall const& c = materials[1];
    EXPECT_EQ(c.name, "C");
    EXPECT_EQ(c.material.name, "C_Brown");
    EXPECT_EQ(c.material.colorName, "Brown");
    EXPECT_FLOAT_EQ(c.material.ambient.g(), 0.5f);
    EXPECT_FLOAT_EQ(c.material.diffuse.b(), 0.125f);
    EXPECT_FLOAT_EQ(c.material.specular.r(), 1.0f);
    EXPECT_FLOAT_EQ(c.material.emission.g(), 0.5f);
    EXPECT_DOUBLE_EQ(c.material.alpha, 0.5);
    EXPECT_EQ(c.material.textureFile, "leaf.png");
    expectVector(c.material.textureScale, 2, 3, 0);
    expectVector(c.material.textureOffset, 0.5, 0.25, 0);
    // The tag lays it as mesh mode does (u / 2 - 0.5, v / 3 - 0.25, v flipped): length (2, -3),
    // offset the shifts times the scales.
    expectVector(c.vectors[0], 2, -3, 1);
    // Worked: scale (2, 3) and shifts (0.5, 0.25) give length (2, -3) and offset (0.5 × 2, 0.25 ×
    // 3) = (1, 0.75); the third component is 1 for the length and 0 for the offset.
    expectVector(c.vectors[1], 1, 0.75, 0);
    EXPECT_THAT(c.ints, ElementsAre(2));
}

TEST(LoaderWalk, MaterialIdsCountTheDefaultOfEachRoot) {
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_materials.vdr"));
    std::vector<std::string> names;
    for (vd::VdrMaterial const& m : loader.materials())
        names.push_back(m.name);
    // Each root adds its own "Default" before its objects' materials, and a coloured object's
    // entry is named object_colour, so the list runs Default, A, Default, B_Green.
    EXPECT_THAT(names, ElementsAre("Default", "A", "Default", "B_Green"));
    auto const materials = loader.callsOf("addMaterial");
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].name, "A");
    // The int is the material's index in that list: A sits at 1, and B at 3 because the second
    // root's Default took 2.
    EXPECT_THAT(materials[0].ints, ElementsAre(1));
    EXPECT_EQ(materials[1].name, "B");
    EXPECT_THAT(materials[1].ints, ElementsAre(3));
}

TEST(LoaderWalk, ARefusedMaterialIsAWarningAndTheObjectStays) {
    CapturedMessages messages;
    RecordingLoader loader;
    // refuseMaterials makes the loader fail addMaterial for C; C is still created and hung under
    // R, with its child G under it.
    loader.refuseMaterials = {"C"};
    ASSERT_TRUE(loadFile(loader, "walk_texture_none.vdr"));
    EXPECT_THAT(messages.warnings, ElementsAre("Could not create Material for Object \"C\""));
    EXPECT_THAT(trace(loader), ElementsAre("Simple R", "Simple C", "Simple G", "G > C", "C > R", "R > top"));
}

TEST(LoaderWalk, SweptComponentsDivideTheirTextureAmongTheirRows) {
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_texture_rescale.vdr"));
    // Mesh mode lays texture scale (2, 3) and shift (0.5, 0.25) as (u / 2 - 0.5, v / 3 - 0.25) over
    // a sweep's raw t, which counts its n rows, and flips v; objects mode's sweep runs t from 0 to
    // 1. So the tag's length is (2, -3 / n) and its offset (0.5 * 2, 0.25 * 3 / n). The rows: a
    // tree's segments less one, a horn's or leaf's segments, a revo's profile points less one;
    // below one row the texture is laid over t as it is (n = 1). Without handler 1 the scale and
    // shift lines are not the material's, in mesh mode and here.
    struct Row {
        char const* object;
        double scaleX, offsetX, n;
        char const* why;
    };
    Row const rows[] = {
        {"T5", 2, 1, 4, "tree of 5 segments: n = 4"},
        {"H3", 2, 1, 3, "horn of 3 segments: n = 3"},
        {"T1", 2, 1, 1, "tree of 1 segment: n = 0, laid as it is"},
        {"T2h", 2, 1, 1, "tree of 1.5 segments: n = 0.5, laid as it is"},
        {"L0", 2, 1, 1, "leaf whose Segments line is a brace group: 0 segments"},
        {"R0", 2, 1, 2, "revo of the three profile points it has without a Shape block"},
    };
    auto const materials = loader.callsOf("addMaterial");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        auto const call = std::find_if(materials.begin(), materials.end(),
                                       [&](LoaderCall const& c) { return c.name == row.object; });
        ASSERT_NE(call, materials.end());
        // Worked for T5: n = 4 gives length (2, -0.75, 1) and offset (1, 0.1875, 0); rows whose n
        // falls below one use n = 1, the texture as the file lays it.
        expectVector(call->vectors[0], row.scaleX, -3.0 / row.n, 1.0);
        expectVector(call->vectors[1], row.offsetX, 0.25 * 3.0 / row.n, 0.0);
    }
    auto const colourOnly = std::find_if(materials.begin(), materials.end(),
                                         [](LoaderCall const& c) { return c.name == "H4c"; });
    ASSERT_NE(colourOnly, materials.end());
    // H4c has a colour only: scale 1 and no shift, so its length is (1, -1/4, 1) for its n of 4
    // and its offset stays zero.
    expectVector(colourOnly->vectors[0], 1.0, -1.0 / 4.0, 1.0);
    expectVector(colourOnly->vectors[1], 0.0, 0.0, 0.0);
}

// Failures

TEST(LoaderWalk, LoadsThatFail) {
    struct Row {
        char const* file;
        std::vector<std::string> errors;
        std::vector<std::string> calls;
        char const* why;
    };
    // Each row's load fails; the messages and the trace show how far it got, from no call at all
    // to the single Hydra H made before its rib was found.
    Row const rows[] = {
        {"walk_no_keyframe.vdr", {}, {}, "no key frame: no message"},
        {"walk_no_root.vdr", {"IMPORT: No Root Object(s) found!"}, {}, "every struct is someone's child"},
        {"walk_rib_hydra.vdr",
         {"Found Branch/Rib Link in non Tree/Horn Object \"H\""},
         {"Hydra H"},
         "a rib on a hydra root fails the load"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        EXPECT_FALSE(loadFile(loader, row.file)) << row.why;
        EXPECT_THAT(messages.errors, ElementsAreArray(row.errors)) << row.why;
        EXPECT_THAT(trace(loader), ElementsAreArray(row.calls)) << row.why;
    }
}

TEST(LoaderWalk, AQueueBlockWithoutKeyFrameStillSetsTheFrameCount) {
    RecordingLoader loader;
    // Though the load fails, the queue block's frame count of 10 has already reached the loader.
    EXPECT_FALSE(loadFile(loader, "walk_no_keyframe.vdr"));
    EXPECT_THAT(loader.frameCounts, ElementsAre(10));
}

// The rib error on G costs only G's branch; the other children still reach Cam, in the order
// listed.
TEST(LoaderWalk, ARibOnAHydraBelowTheRootDropsOnlyItsBranch) {
    CapturedMessages messages;
    RecordingLoader loader;
    ASSERT_TRUE(loadFile(loader, "walk_orphans.vdr"));
    EXPECT_THAT(messages.errors, ElementsAre("Found Branch/Rib Link in non Tree/Horn Object \"G\""));
    std::vector<std::string> underCam;
    for (LoaderCall const& c : loader.callsOf("insertUnder"))
        if (c.other == "Cam")
            underCam.push_back(c.name);
    EXPECT_THAT(underCam, ElementsAre("B", "F", "H", "P", "T", "V", "W"));
}

TEST(LoaderWalk, AFileThatDoesNotOpen) {
    CapturedMessages messages;
    RecordingLoader loader;
    // The missing file is reported on the debug channel, not as an error, and no loader call at
    // all is made.
    EXPECT_FALSE(loadFile(loader, "walk_missing.vdr"));
    EXPECT_THAT(messages.debugs, ElementsAre("The file can't be opened!!!"));
    EXPECT_THAT(loader.calls, IsEmpty());
}

// Faults of the walk

TEST(LoaderWalkFaults, TheLoopCheckFindsLoopsOfAnyLength) {
    // Each insert is a (child, parent) pair fed straight to insertUnder, with "" as the top level;
    // hangsUnderItself answers whether any object reaches itself by following its parents.
    struct Row {
        std::vector<std::pair<char const*, char const*>> inserts;
        bool loop;
        char const* why;
    };
    Row const rows[] = {
        {{{"A", "B"}, {"B", "C"}, {"C", ""}}, false, "a chain"},
        {{{"A", "B"}, {"A", "C"}, {"B", "D"}, {"C", "D"}}, false, "a shared object under two parents"},
        {{{"A", "A"}}, true, "an object under itself"},
        {{{"A", "B"}, {"B", "C"}, {"C", "A"}}, true, "three objects in a ring"},
    };
    for (Row const& row : rows) {
        RecordingLoader loader;
        for (auto const& [child, parent] : row.inserts)
            loader.insertUnder(child, parent);
        EXPECT_EQ(loader.hangsUnderItself(), row.loop) << row.why;
    }
}

TEST(LoaderWalkFaults, NamesThatNoStructDefinesArePassedOverWithAWarningEach) {
    // A Tree "T" holding a Leaf "L"; `more` adds names to T's Children and Ribs.
    auto const file = [](std::string const& children, std::string const& ribs) {
        // file("", "") is a valid plant: T with the child L and an empty Ribs list in its Tree
        // block; the arguments add names to the Children or Ribs list.
        return "Version 0.93\nModel {\nStruct {\nName \"T\"\nChildren {\n\"L\"\n" + children +
               "}\nTree {\nRibs {\n" + ribs + "}\n}\n}\nStruct {\nName \"L\"\n}\n}\n";
    };
    auto const left = [](char const* kind, std::string const& name) {
        // The expected warning for one undefined name; kind is "child" or "rib".
        return std::string("Struct \"T\" names the ") + kind + " \"" + name + "\", which no struct defines: left out";
    };
    // names(3) gives "G10", "G11" and "G12", one per line.
    auto const names = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "\"G" + std::to_string(10 + i) + "\"\n";
        return text;
    };
    // Ten warnings name their struct, then one summary line follows: "2 more ... name" when
    // several remain, the singular "1 more ... names" for one.
    std::vector<std::string> tenOf12;
    for (int i = 0; i < 10; ++i)
        tenOf12.push_back(left("child", "G" + std::to_string(10 + i)));
    std::vector<std::string> tenOf11 = tenOf12;
    tenOf12.push_back("2 more children and ribs name structs that no struct defines: left out");
    tenOf11.push_back("1 more child or rib names a struct that no struct defines: left out");
    struct Row {
        std::string children, ribs;
        std::vector<std::string> warnings;
        char const* why;
    };
    Row const rows[] = {
        {"", "", {}, "every name defined"},
        {"\"Ghost\"\n", "", {left("child", "Ghost")}, "a child"},
        {"", "\"Phantom\"\n", {left("rib", "Phantom")}, "a rib"},
        {"\"Ghost\"\n\"Ghost\"\n", "", {left("child", "Ghost")}, "named twice, warned once"},
        {names(11), "", tenOf11, "eleven: ten by name, then one line for the last"},
        {names(12), "", tenOf12, "twelve: ten by name, then one line for the rest"},
    };
    // The first row has no undefined names, so its trace becomes the reference that every row has
    // to match: undefined names leave no mark on the plant.
    std::vector<std::string> plain;
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        // All rows write to the same scratch name; each write replaces the last file before it is
        // loaded.
        ASSERT_TRUE(loadPath(loader, writeTemp("undefined.vdr", file(row.children, row.ribs)))) << row.why;
        EXPECT_EQ(messages.warnings, row.warnings) << row.why;
        // The plant is the one without the names.
        if (plain.empty())
            plain = trace(loader);
        EXPECT_EQ(trace(loader), plain) << row.why;
    }
}

// Each loop is broken with a warning and a skipped insertion instead of a failed load;
// hangsUnderItself confirms no cycle reached the loader.
TEST(LoaderWalkFaults, StructsThatNameEachOtherNeverHangUnderTheirOwnDescendants) {
    struct Row {
        char const* file;
        std::vector<std::string> calls;
        std::vector<std::string> warnings;
        char const* why;
    };
    Row const rows[] = {
        {"walk_cycles.vdr",
         {"Simple R", "Simple A", "Simple B", "B > A", "Tree C", "A > R", "C > R", "R > top"},
         {"Not inserting \"A\" under its own descendant \"B\"",
          "Not inserting \"A\" under its own descendant \"A\"",
          "Not inserting \"C\" under its own descendant \"C\""},
         "A and B name each other, A and C (by a rib) name themselves"},
        {"walk_cycle_by_name.vdr",
         {"Simple R", "Box A_Box", "Simple A", "A_Box > A", "Simple A_Box", "A > R", "A_Box > R", "R > top"},
         {"Not inserting \"A\" under its own descendant \"A_Box\""},
         "a loader that answers the primitive's name for a struct makes them one object"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        EXPECT_TRUE(loadFile(loader, row.file)) << row.why;
        EXPECT_THAT(trace(loader), ElementsAreArray(row.calls)) << row.why;
        EXPECT_THAT(messages.warnings, ElementsAreArray(row.warnings)) << row.why;
        EXPECT_FALSE(loader.hangsUnderItself()) << row.why;
    }
}

TEST(LoaderWalkFaults, AChainOfStructsDeeperThanTheLimitFailsTheLoad) {
    struct Row {
        int length;
        bool loads;
        char const* why;
    };
    // The error text below names 256 levels and struct S256, so a chain S0 to S256 is the first
    // length refused.
    int const limit = static_cast<int>(vd::maxStructDepth);
    Row const rows[] = {
        {limit, true, "as deep as the walk goes"},
        {limit + 1, false, "one deeper"},
        {10000, false, "thousands deep: an error, not a stack overflow"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        // keepCalls false leaves calls unrecorded, so these rows check only the result, the
        // messages and the objects left uninserted.
        loader.keepCalls = false;
        EXPECT_EQ(loadPath(loader, writeTemp("walk_chain.vdr", chainFile(row.length))), row.loads) << row.why;
        if (row.loads) {
            EXPECT_THAT(messages.errors, IsEmpty()) << row.why;
            EXPECT_THAT(loader.uninsertedObjects(), IsEmpty()) << row.why;
        } else {
            // The 10000 row names S256 too: the walk stops at the first struct past the limit. The
            // S0 to S255 made before it are never hung, since each struct is inserted only after
            // its own subtree, so the loader is left holding maxStructDepth objects.
            EXPECT_THAT(messages.errors, ElementsAre("Plant file structs nested deeper than 256 levels (one per "
                                                     "struct and one per clear switch bit) at \"S256\": "
                                                     "loading stopped"))
                << row.why;
            // Nothing was hung: every object made is left for the loader to free.
            EXPECT_EQ(loader.uninsertedObjects().size(), vd::maxStructDepth) << row.why;
        }
    }
}

/// A Switch block whose first `clear` switch bits are clear and the rest of its last word set.
std::string switchBlock(long clear) {
    // Example switchBlock(19): one full word "0x0000," for bits 0 to 15, then 0xffff << 3 masked
    // to 0xfff8 for bits 16 to 18, giving "Switch {\n0x0000,0xfff8\n}\n"; switchBlock(0) gives a
    // single 0xffff.
    std::string words;
    // After the loop, clear is below 16 for any non-negative input, so the shift stays in range; a
    // multiple of 16 ends with a full 0xffff word.
    for (; clear >= 16; clear -= 16)
        words += "0x0000,";
    // "0x", four hex digits and the terminator fit in the 8 bytes.
    char last[8];
    std::snprintf(last, sizeof last, "0x%04x", (0xffffu << clear) & 0xffffu);
    return "Switch {\n" + words + last + "\n}\n";
}

/// One struct: its name, its switch words' clear bits and its children.
std::string structBlock(std::string const& name, long clear, std::vector<std::string> const& children) {
    // The Switch block is always written, with all bits set when clear is 0; a Children block
    // appears only when there are children.
    std::string text = "Struct {\nName \"" + name + "\"\n" + switchBlock(clear);
    if (!children.empty()) {
        text += "Children {\n";
        for (std::string const& c : children)
            text += "\"" + c + "\"\n";
        text += "}\n";
    }
    return text + "}\n";
}

TEST(LoaderWalkFaults, SwitchVariationsCountTowardsTheNestingLimit) {
    // R holds S: R is one level, S one more and one per clear bit of its words.
    struct Row {
        long clear;
        bool loads;
        char const* why;
    };
    long const limit = static_cast<long>(vd::maxStructDepth);
    Row const rows[] = {
        {limit - 2, true, "R, the variations and S fill the limit"},
        {limit - 1, false, "one variation more"},
        {16L * 4096, false, "65536 clear bits: refused before a single variation is made"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        // R lists S and has no clear bits of its own.
        std::string const text =
            "Version 0.93\nModel {\n" + structBlock("R", 0, {"S"}) + structBlock("S", row.clear, {}) + "}\n";
        EXPECT_EQ(loadPath(loader, writeTemp("walk_switches.vdr", text)), row.loads) << row.why;
        // Worked: clear = 254 gives 2 + 1016 + 1 + 1 = 1020 calls.
        if (row.loads) {
            // R and S; per bit a variation, its insertion, its null and that one's insertion; S
            // under the last variation; R at the top.
            EXPECT_EQ(loader.callCount, static_cast<std::size_t>(2 + 4 * row.clear + 1 + 1)) << row.why;
            EXPECT_THAT(messages.errors, IsEmpty()) << row.why;
        } else {
            // On failure only R exists: the depth is checked before S or any variation is created,
            // so the 65536-bit row makes no variation either.
            EXPECT_THAT(trace(loader), ElementsAre("Simple R")) << row.why;
            EXPECT_THAT(messages.errors, ElementsAre("Plant file structs nested deeper than 256 levels (one per "
                                                     "struct and one per clear switch bit) at \"S\": loading stopped"))
                << row.why;
        }
    }
}

TEST(LoaderWalkFaults, AStructHungAgainBringsItsWholeDepthAlong) {
    // R holds A and Z, both hold X, X holds Y. X is made under A (levels R, A, X, Y's variations,
    // Y: 4 + 200), then hung again under Z, whose own variations put it deeper by as many.
    struct Row {
        long zClear;
        bool loads;
        char const* why;
    };
    Row const rows[] = {
        {52, true, "under Z, Y nests 2 + 52 + 2 + 200 = 256 deep"},
        {53, false, "one level more under Z, though none of the structs is new there"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        loader.keepCalls = false;
        // Y's 200 clear bits put it 204 levels deep under A; Z's own bits push the second hanging
        // of X, and Y with it, past that.
        std::string const text = "Version 0.93\nModel {\n" + structBlock("R", 0, {"A", "Z"}) +
                                 structBlock("A", 0, {"X"}) + structBlock("Z", row.zClear, {"X"}) +
                                 structBlock("X", 0, {"Y"}) + structBlock("Y", 200, {}) + "}\n";
        EXPECT_EQ(loadPath(loader, writeTemp("walk_shared_depth.vdr", text)), row.loads) << row.why;
        if (row.loads)
            EXPECT_THAT(messages.errors, IsEmpty()) << row.why;
        else
            EXPECT_THAT(messages.errors, ElementsAre(HasSubstr("levels (one per struct and one per clear switch bit) "
                                                               "at \"X\": loading stopped")))
                << row.why;
    }
}

TEST(LoaderWalkFaults, ASharedStructsPrimitiveAddsNoLevel) {
    // R holds A and B, B's switch words have `clear` clear bits, and A and B both list C, a box.
    // Made under A first, C is hung again under B: R, B, its variations and C nest 3 + clear
    // levels deep, as a copy of C of B's own would; C's primitive is no struct.
    struct Row {
        long clear;
        bool shared;
        bool loads;
        char const* why;
    };
    Row const rows[] = {
        {253, true, true, "shared: 256 levels"},
        {253, false, true, "B's own copy: 256 levels"},
        {254, true, false, "shared: 257 levels"},
        {254, false, false, "B's own copy: 257 levels"},
    };
    // A Box primitive block of resolution 1 for withBox to splice into a struct.
    std::string const box = "Primitive {\nType \"Box\"\nResolution 1\n}\n";
    // Inserts the box just before the struct's closing "}\n", the last two characters structBlock
    // writes, so the primitive sits inside the struct.
    auto withBox = [&](std::string block) { return block.insert(block.size() - 2, box); };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        loader.keepCalls = false;
        // In the unshared rows B lists D, a box of its own, and C hangs only under A.
        std::string const text = "Version 0.93\nModel {\n" + structBlock("R", 0, {"A", "B"}) +
                                 structBlock("A", 0, {"C"}) + structBlock("B", row.clear, {row.shared ? "C" : "D"}) +
                                 withBox(structBlock("C", 0, {})) + (row.shared ? "" : withBox(structBlock("D", 0, {}))) +
                                 "}\n";
        EXPECT_EQ(loadPath(loader, writeTemp("walk_shared_box.vdr", text)), row.loads) << row.why;
        if (row.loads)
            EXPECT_THAT(messages.errors, IsEmpty()) << row.why;
        else
            EXPECT_THAT(messages.errors, ElementsAre(HasSubstr("nested deeper than 256 levels"))) << row.why;
    }
}

// R itself reads, but 300 nested Deep blocks after the model exceed the reader's nesting limit, so
// the load fails before the walk creates anything.
TEST(LoaderWalkFaults, AFileReadOnlyInPartIsNotWalked) {
    CapturedMessages messages;
    RecordingLoader loader;
    std::string text = "Version 0.93\nModel {\nStruct {\nName \"R\"\n}\n}\n";
    for (int i = 0; i < 300; ++i)
        text += "Deep {\n";
    EXPECT_FALSE(loadPath(loader, writeTemp("walk_too_deep.vdr", text)));
    EXPECT_THAT(trace(loader), IsEmpty());
    EXPECT_THAT(messages.errors, ElementsAre(HasSubstr("nested deeper than 256 levels")));
}

TEST(LoaderWalkFaults, EveryReturnAfterOpeningClosesTheProgress) {
    // A header followed by 300 unclosed blocks, too deep for the reader.
    std::string deepBlocks = "Version 0.93\n";
    for (int i = 0; i < 300; ++i)
        deepBlocks += "Deep {\n";
    struct Row {
        std::string path;
        std::set<std::string> refuse;
        bool cancel;
        bool loads;
        char const* why;
    };
    // One row per way out: success, each failure path, a refused root creation, a cancel and both
    // nesting limits.
    Row const rows[] = {
        {dataPath("walk_instancing.vdr"), {}, false, true, "a load that succeeds"},
        {dataPath("walk_no_keyframe.vdr"), {}, false, false, "no key frame"},
        {dataPath("walk_no_root.vdr"), {}, false, false, "no root"},
        {dataPath("walk_rib_hydra.vdr"), {}, false, false, "a rib error at the root"},
        {dataPath("walk_instancing.vdr"), {"R"}, false, false, "a root that could not be made"},
        {dataPath("walk_instancing.vdr"), {}, true, false, "a cancel"},
        {writeTemp("walk_deep_blocks.vdr", deepBlocks), {}, false, false, "blocks nested too deep"},
        {writeTemp("walk_deep_chain.vdr", chainFile(300)), {}, false, false, "structs nested too deep"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        CapturedProgress progress;
        progress.cancel = row.cancel;
        RecordingLoader loader;
        loader.refuse = row.refuse;
        EXPECT_EQ(loadPath(loader, row.path), row.loads) << row.why;
        // Each path has to open the progress with "init Loading..." and clear it exactly once, as
        // its last event.
        ASSERT_FALSE(progress.events.empty()) << row.why;
        EXPECT_EQ(progress.events.front(), "init Loading...") << row.why;
        EXPECT_EQ(progress.events.back(), "clear") << row.why;
        EXPECT_EQ(std::count(progress.events.begin(), progress.events.end(), "clear"), 1) << row.why;
    }
}

TEST(LoaderWalkFaults, TheLoaderLearnsWhichObjectsHangNowhere) {
    struct Row {
        char const* file;
        std::set<std::string> refuse;
        bool cancel;
        std::vector<std::string> uninserted;
        char const* why;
    };
    // uninsertedObjects lists the objects created but never inserted, compared here in the order
    // the loader reports them.
    Row const rows[] = {
        {"walk_orphans.vdr",
         {},
         false,
         {"Cam_Cylinder", "G", "K", "H_Box", "P_Cone", "V_Square", "W_Sphere"},
         "primitives that neither go to their component nor hang under it, and a branch dropped by a rib; "
         "the tree's tube went to the tree, the phi-ball's box and the flat leaf's blade hang under them"},
        {"walk_instancing.vdr", {}, true, {"R"}, "the object made when a cancel came"},
        {"walk_hydra.vdr", {"Standard_Link"}, false, {"H3", "D", "E", "F"}, "a holder that could not be made"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        CapturedProgress progress;
        // In the cancel row only R was made when the cancel came, and it stays unhung.
        progress.cancel = row.cancel;
        RecordingLoader loader;
        // Refusing Standard_Link in the hydra file leaves D, E and F waiting for a holder that
        // never comes, and H3 never reaches Cam either.
        loader.refuse = row.refuse;
        loadFile(loader, row.file);
        EXPECT_THAT(loader.uninsertedObjects(), ElementsAreArray(row.uninserted)) << row.why;
        EXPECT_FALSE(loader.insertedAnUninserted()) << row.why;
        // Nothing but a root reaches the top level.
        for (LoaderCall const& c : loader.callsOf("insertUnder"))
            EXPECT_TRUE(!c.other.empty() || c.name == "Cam" || c.name == "R") << row.why << ": " << c.name;
    }
}

TEST(LoaderWalkFaults, SwitchWordsGoWithTheStructAnObjectWasMadeFrom) {
    RecordingLoader loader;
    loader.uniqueNames = true;
    ASSERT_TRUE(loadFile(loader, "walk_switch_owner.vdr"));
    // A's box primitive takes the name "A_Box" first, so struct A_Box is answered "A_Box_2": the
    // primitive hangs directly under A, and A_Box_2 under the variation of A_Box's switch 0.
    EXPECT_THAT(trace(loader),
                ElementsAre("Simple R", "Box A_Box", "Simple A", "A_Box > A", "Simple A_Box", "A > R",
                            "Variation Switch_0", "Switch_0 > R", "A_Box_2 > Switch_0", "Simple Switch_0_Null",
                            "Switch_0_Null > Switch_0", "R > top"));
}

// Example: a data path "/x/vdr/walk_instancing.vdr" becomes "Disk:x:vdr:walk_instancing.vdr"; the
// loader is expected to try it again as the absolute path and to log that path on the debug
// channel.
TEST(LoaderWalkFaults, OnlyAColonSeparatedPathIsTriedAgainAsAnAbsolutePath) {
    std::string const absolute = dataPath("walk_instancing.vdr");
    // Both checks keep the conversion reversible: the path starts at the root and holds no colon
    // of its own.
    ASSERT_EQ(absolute.front(), '/');
    ASSERT_EQ(absolute.find(':'), std::string::npos);
    std::string colons = "Disk" + absolute;
    std::replace(colons.begin(), colons.end(), '/', ':');
    struct Row {
        std::string path;
        bool loads;
        std::vector<std::string> debugs;
        char const* why;
    };
    // A relative path without colons is tried once only and logs the open failure.
    Row const rows[] = {
        {colons, true, {absolute}, "Disk:dir:file stands for /dir/file"},
        {"nowhere" + absolute, false, {"The file can't be opened!!!"}, "a relative path that does not open"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        RecordingLoader loader;
        EXPECT_EQ(loadPath(loader, row.path), row.loads) << row.why;
        // Debug lines starting with "create" are dropped, leaving only the path messages to
        // compare.
        std::vector<std::string> debugs;
        for (std::string const& d : messages.debugs)
            if (!d.starts_with("create"))
                debugs.push_back(d);
        EXPECT_THAT(debugs, ElementsAreArray(row.debugs)) << row.why;
    }
}

} // namespace

namespace {

/// A plant that asks for more than a bounded run can give: counts far out, a lattice of eight
/// points and a switch bit clear in its third word only.
std::string const greedyPlant = R"(Version 0.93
Model {
Struct {
Name "Cam"
Camera {
}
Children {
"Trunk"
"Patch"
"Crown"
"Late"
}
}
Struct {
Name "Trunk"
Tree {
Segments {1000,1,100}
Branch_Num {-1000,1,100}
}
Primitive {
Type "Tube"
Points 1000
}
}
Struct {
Name "Patch"
HyperPatch {
Patch_Points {
Size 8
0,0,0
1,0,0
0,1,0
1,1,0
0,0,1
1,0,1
0,1,1
1,1,1
}
}
}
Struct {
Name "Crown"
Hydra {
Number {1e9,1,500}
}
}
Struct {
Name "Late"
Switch {
0xffff,0xffff,0xfffe
}
}
}
)";

/// Loads the greedy plant with the given bounds (0: not set).
bool loadGreedy(RecordingLoader& loader, int counts, int points, int objects) {
    // Unit scale 1 here; each bound is set only when non-zero, after init, into the settings that
    // the load then reads.
    vd::ParameterSetData settings;
    loader.init(settings, 1.0);
    if (counts)
        settings.setInt(vd::ImportSetting::CountBound, counts);
    if (points)
        settings.setInt(vd::ImportSetting::PointBound, points);
    if (objects)
        settings.setInt(vd::ImportSetting::ObjectBound, objects);
    std::istringstream in(greedyPlant);
    // loadFrom reads the plant from a stream, so no file is written.
    return loader.loadFrom(settings, in);
}

} // namespace

TEST(LoaderWalkBounds, CountAndPointBoundsClampWhatAFileAsksForAndNothingElse) {
    struct Row {
        int counts, points;
        double segments, branches, copies;
        long circleSegments;
        std::size_t lattice;
        bool switchVariation;
        char const* why;
    };
    // The tube's 1000 points are a resolution: whatever the settings, the loader hands on at most
    // the shared resolution bound.
    long const tube = vd::resolutionLimit;
    // In the second row a count bound of 24 clamps 1000 to 24, -1000 to -24 and 1e9 to 24; in the
    // fourth, 5000 touches only the hydra's 1e9.
    Row const rows[] = {
        {0, 0, 1000, -1000, 1e9, tube, 8, true, "no bounds: the file is taken as it is"},
        {24, 0, 24, -24, 24, 24, 8, true, "counts clamped on both sides; lists untouched"},
        {0, 4, 1000, -1000, 1e9, tube, 4, false, "lists keep their first points; one switch word kept"},
        {5000, 40, 1000, -1000, 5000, tube, 8, true, "bounds above the values change only the huge one"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RecordingLoader loader;
        ASSERT_TRUE(loadGreedy(loader, row.counts, row.points, 0));
        LoaderCall const* tree = findCall(loader, "createClassicTree", "Trunk");
        LoaderCall const* circle = findCall(loader, "createCircle", "Trunk_Tube");
        LoaderCall const* patch = findCall(loader, "createClassicHyperpatch", "Patch");
        LoaderCall const* hydra = findCall(loader, "createClassicHydra", "Crown");
        ASSERT_TRUE(tree && circle && patch && hydra);
        EXPECT_EQ(tree->numbers[1], row.segments);
        EXPECT_EQ(tree->numbers[4], row.branches);
        EXPECT_EQ(hydra->numbers[1], row.copies);
        // The circle's first int is its segment count, expected to equal resolutionLimit in every
        // row whatever the bounds.
        EXPECT_EQ(circle->ints[0], row.circleSegments);
        ASSERT_EQ(patch->points.size(), row.lattice);
        EXPECT_EQ(patch->points.back().z, row.lattice == 8 ? 1.0 : 0.0) << "the first points are the ones kept";
        // Switch_32 is bit 0 of the third word (2 × 16 + 0); a point bound of 4 trims the switch
        // words along with the lattice, so that variation is never made, while 40 keeps it.
        EXPECT_EQ(findCall(loader, "createVariation", "Switch_32") != nullptr, row.switchVariation);
    }
}

// The unbounded load's creation count is the yardstick: a bound equal to it loads, one less fails.
TEST(LoaderWalkBounds, AnObjectBoundStopsTheWalkAndFailsTheLoad) {
    RecordingLoader whole;
    ASSERT_TRUE(loadGreedy(whole, 0, 0, 0));
    std::size_t creations = 0;
    for (LoaderCall const& c : whole.calls)
        creations += c.op.starts_with("create");
    struct Row {
        std::size_t bound;
        bool loads;
        char const* why;
    };
    Row const rows[] = {
        {creations, true, "a bound the plant fits in changes nothing"},
        {creations - 1, false, "one object short: the last creation fails the load"},
        {2, false, "a bound reached at the first struct"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RecordingLoader loader;
        // Only the object bound is set in these rows; counts and points stay unbounded.
        EXPECT_EQ(loadGreedy(loader, 0, 0, static_cast<int>(row.bound)), row.loads);
        std::size_t n = 0;
        for (LoaderCall const& c : loader.calls)
            n += c.op.starts_with("create");
        EXPECT_LE(n, row.bound + 1) << "the walk stops right after the object past the bound";
    }
}
