/*
 * Checks the records the plant-file reader fills from text. It covers default-constructed structs,
 * primitives, components and key frames, and fields that test files override through
 * `readKeyFrames` with a `RecordingLoader`. It also covers which lines each component type
 * honours, the profile, string-list and transform block readers, range text, how key frames are
 * gathered by time, and how non-finite or out-of-range numbers are kept out. Each `expect` helper
 * compares field by field with exact equality. Expected values must therefore match exactly what
 * is stored, which is why single-precision defaults are written out as their widened doubles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "Records.h"

using loadertest::CapturedMessages;
using loadertest::readKeyFrames;
using loadertest::readTestFile;
using loadertest::RecordingLoader;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The single-precision defaults held in doubles, written out by hand.
constexpr double pi_f = 3.141590118408203;
// Each constant is the float nearest the decimal in its name, widened to double. `EXPECT_EQ`
// against the plain double 0.1 would fail, because 0.1f widened is not 0.1.
constexpr double f0_1 = 0.10000000149011612;
constexpr double f0_2 = 0.20000000298023224;
constexpr double f0_01 = 0.009999999776482582;
constexpr double f0_001 = 0.0010000000474974513;
constexpr double f1_57 = 1.5700000524520874;

using Triple = std::array<double, 3>;

// Exact comparison of each coordinate; no tolerance.
void expectPoint(mt::Point const& p, double x, double y, double z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

// Checks all five fields of a range in the order start, end, expression, minimum, maximum, the
// same order range text uses.
void expectRange(vd::RangeData const& r, double start, double end, std::string const& expression,
                 double minimum, double maximum) {
    EXPECT_EQ(r.start, start);
    EXPECT_EQ(r.end, end);
    EXPECT_EQ(r.expression, expression);
    EXPECT_EQ(r.minimum, minimum);
    EXPECT_EQ(r.maximum, maximum);
}

// Expected channels are floats, so single-precision values such as 0.1f compare exactly with what
// the colour holds.
void expectColor(mt::Color const& c, float r, float g, float b) {
    EXPECT_EQ(c.r(), r);
    EXPECT_EQ(c.g(), g);
    EXPECT_EQ(c.b(), b);
}

// Projects a profile onto its x values, in order, so `ElementsAre` can check one coordinate; `ys`
// below does the same for y.
std::vector<double> xs(vd::Profile const& p) {
    std::vector<double> v;
    for (auto const& q : p)
        v.push_back(q.x);
    return v;
}
std::vector<double> ys(vd::Profile const& p) {
    std::vector<double> v;
    for (auto const& q : p)
        v.push_back(q.y);
    return v;
}

/// The struct of that name in the only (or time-0) key frame of a test file.
vd::StructData structOf(std::string const& file, std::string const& name) {
    // A fresh loader for each call, so every call reads and parses the file again.
    RecordingLoader loader;
    // If no frame exists at time 0, `frames[0.0]` inserts an empty one and the lookup below fails
    // instead of crashing.
    vd::KeyFrameMap frames = readKeyFrames(readTestFile(file), loader);
    EXPECT_EQ(frames.count(0.0), 1u);
    auto const& structs = frames[0.0].structs;
    auto it = structs.find(name);
    EXPECT_NE(it, structs.end()) << name;
    // A missing struct yields a default one after the failure is recorded, so the caller's checks
    // still run.
    return it == structs.end() ? vd::StructData() : it->second;
}

// Defaults

void expectPlacementDefaults(vd::Placement const& p) {
    // Each transform holds three points: value, minimum and maximum. Scale defaults to 1 within
    // -1..20 on every axis.
    expectPoint(p.scale[0], 1, 1, 1);
    expectPoint(p.scale[1], -1, -1, -1);
    expectPoint(p.scale[2], 20, 20, 20);
    expectPoint(p.rotation[0], 0, 0, 0);
    // These bounds are the double 3.14159, unlike the single-precision `pi_f` bounds of component
    // ranges.
    expectPoint(p.rotation[1], -3.14159, -3.14159, -3.14159);
    expectPoint(p.rotation[2], 3.14159, 3.14159, 3.14159);
    expectPoint(p.translation[0], 0, 0, 0);
    expectPoint(p.translation[1], -50, -50, -50);
    expectPoint(p.translation[2], 50, 50, 50);
}

void expectPrimitiveDefaults(vd::PrimitiveData const& p) {
    EXPECT_EQ(p.type, "Undefined");
    EXPECT_EQ(p.points, 3);
    EXPECT_FALSE(p.separator);
    EXPECT_TRUE(p.deformable);
    // Triples follow the same layout: value, minimum, maximum.
    EXPECT_EQ(p.torusMinor, (Triple{f0_2, 0, 1}));
    EXPECT_EQ(p.resolution, 1);
    expectRange(p.displace, 0, 0, "rnd", -0.5, 0.5);
    EXPECT_EQ(p.colorName, "");
    EXPECT_EQ(p.texture, "");
    EXPECT_EQ(p.textureFile, "Default");
    EXPECT_EQ(p.textureHandler, 2);
    EXPECT_EQ(p.textureScaleS, (Triple{1, f0_01, 10}));
    EXPECT_EQ(p.textureScaleT, (Triple{1, f0_01, 10}));
    EXPECT_EQ(p.textureShiftS, (Triple{0, -10, 10}));
    EXPECT_EQ(p.textureShiftT, (Triple{0, -10, 10}));
    EXPECT_EQ(p.textureSpeed, (Triple{1, 0, 1}));
    EXPECT_EQ(p.alpha, (Triple{1, 0, 1}));
    EXPECT_EQ(p.attractorCenter, f0_1);
    EXPECT_EQ(p.attractorStrength, (Triple{1, -5, 5}));
    EXPECT_EQ(p.attractorMode, -1);
    // The primitive carries its own placement, with the same defaults as a struct's.
    expectPlacementDefaults(p);
    EXPECT_FALSE(p.useGFXColor);
    expectColor(p.gfxColors.ambient, 0.1f, 0.1f, 0.1f);
    expectColor(p.gfxColors.diffuse, 0.5f, 0.5f, 0.5f);
    expectColor(p.gfxColors.specular, 0, 0, 0);
    expectColor(p.gfxColors.emission, 0, 0, 0);
    EXPECT_EQ(p.gfxColors.alpha, 1);
    EXPECT_FALSE(p.flat);
    EXPECT_THAT(p.profile, IsEmpty());
    EXPECT_FALSE(p.applyProfil3D);
    EXPECT_FALSE(p.applyProfil);
}

void expectComponentDefaults(vd::ComponentData const& c) {
    EXPECT_EQ(c.type, "Simple");
    EXPECT_EQ(c.segments, (Triple{20, 1, 100}));
    EXPECT_TRUE(c.top);
    expectRange(c.scaleRange, 1, 1, "id", 0, 5);
    expectPoint(c.scale[0], 1, 1, 1);
    expectPoint(c.scale[1], 0, 0, 0);
    expectPoint(c.scale[2], 10, 10, 10);
    // Component ranges use single-precision bounds, hence `pi_f` and `f1_57` rather than double
    // literals.
    expectRange(c.shape, 0, f1_57, "cos", -pi_f, pi_f);
    expectRange(c.dense, 0, 0, "cos", -pi_f, pi_f);
    expectRange(c.steps, 1, 1, "id", 1, 200);
    expectRange(c.flap, 0, 0, "id", -7, 7);
    expectRange(c.screw, 0, 0, "id", -50, 50);
    expectRange(c.rotX, 0, 0, "id", -1, 1);
    expectRange(c.rotY, 0, 0, "id", -1, 1);
    expectRange(c.rotZ, 0, 0, "id", -1, 1);
    expectRange(c.trX, 0, 0, "id", -20, 20);
    expectRange(c.trY, 0, 0, "id", -20, 20);
    expectRange(c.trZ, 0, 0, "cos", -pi_f, pi_f);
    EXPECT_FALSE(c.smooth);
    EXPECT_EQ(c.characteristic, 5);
    EXPECT_FALSE(c.applyShape);
    EXPECT_EQ(c.moveScale, 20);
    EXPECT_EQ(c.length, (Triple{1, f0_001, 20}));
    EXPECT_FALSE(c.spline);
    EXPECT_EQ(c.pairs, 0);
    EXPECT_EQ(c.branchNum, (Triple{10, 1, 100}));
    EXPECT_EQ(c.kruschtlKnots, (Triple{2, 0, 10}));
    EXPECT_EQ(c.iniScale, (Triple{1, 0, 1}));
    EXPECT_EQ(c.version, 6);
    EXPECT_EQ(c.number, (Triple{10, 1, 500}));
    EXPECT_EQ(c.radius, (Triple{0.5, 0, 10}));
    EXPECT_EQ(c.influence, (Triple{1, 0, 1}));
    expectRange(c.fan, 0, pi_f, "id", 0, pi_f);
    expectRange(c.trans, 0, 0, "id", -10, 10);
    expectRange(c.angle, 1, 1, "phi", -10, 10);
    expectRange(c.twist, 0, 0, "id", -pi_f, pi_f);
    expectRange(c.spin, 0, 0, "id", -pi_f, pi_f);
    EXPECT_EQ(c.translation, (Triple{0, 0, 0}));
    EXPECT_EQ(c.method, 1);
    EXPECT_THAT(c.knots, IsEmpty());
    // The default shape profile has three knots, at x 0, 0.5 and 1. Later profiles check only y
    // where x is not in question.
    EXPECT_THAT(xs(c.shapeKnots), ElementsAre(0, 0.5, 1));
    EXPECT_THAT(ys(c.shapeKnots), ElementsAre(0.9, 0.6, 0));
    EXPECT_THAT(c.ribs, IsEmpty());
    EXPECT_THAT(c.branchiness, IsEmpty());
    EXPECT_THAT(ys(c.scaleProfile), ElementsAre(0.5, 0.5, 0));
    EXPECT_THAT(xs(c.deviate), ElementsAre(0, 0.5, 1));
    EXPECT_THAT(ys(c.deviate), ElementsAre(0, 0, 0));
    EXPECT_THAT(c.geomScale, IsEmpty());
    EXPECT_THAT(ys(c.angleProfile), ElementsAre(0.4, 0.4, 0.6));
    EXPECT_THAT(c.screwProfile, IsEmpty());
    EXPECT_THAT(c.phototropism, IsEmpty());
    EXPECT_THAT(c.gravitropism, IsEmpty());
    EXPECT_THAT(c.kruschtl, IsEmpty());
    EXPECT_THAT(ys(c.denseProfile), ElementsAre(0, 0.5, 0.2));
    EXPECT_THAT(c.patchPoints, IsEmpty());
}

void expectStructDefaults(vd::StructData const& s) {
    EXPECT_FALSE(s.hide);
    EXPECT_EQ(s.photoDir, "Y");
    EXPECT_EQ(s.photoMode, "Vector");
    EXPECT_EQ(s.photo, (Triple{0, -1, 1}));
    expectRange(s.existence, 0, 0, "id", 0, 1);
    EXPECT_THAT(s.switches, IsEmpty());
    EXPECT_THAT(s.children, IsEmpty());
    // The struct's own placement is checked apart from its primitive's.
    expectPlacementDefaults(s);
    expectPrimitiveDefaults(s.primitive);
    expectComponentDefaults(s.component);
}

TEST(Records, DefaultConstructedRecordsHoldTheDocumentedDefaults) {
    vd::StructData s;
    EXPECT_EQ(s.name, "");
    expectStructDefaults(s);
    // A default range runs 0 to 0 through "id", clamped to 0..1.
    expectRange(vd::RangeData(), 0, 0, "id", 0, 1);
    vd::KeyFrame k;
    EXPECT_EQ(k.name, "Key 1");
    EXPECT_EQ(k.time, 0);
    EXPECT_EQ(k.timeText, "0");
    EXPECT_THAT(k.structs, IsEmpty());
}

TEST(Records, AStructWithOnlyANameKeepsEveryDefault) {
    vd::StructData s = structOf("struct_defaults.vdr", "Bare");
    EXPECT_EQ(s.name, "Bare");
    expectStructDefaults(s);
}

// Structs

TEST(Records, StructLinesAndBlocksOverrideTheDefaults) {
    vd::StructData s = structOf("struct_overrides.vdr", "Plant");
    EXPECT_EQ(s.name, "Plant") << "a later Name line overrides";
    EXPECT_TRUE(s.hide) << "Hide is a presence flag; its value is ignored";
    EXPECT_EQ(s.photoDir, "Z");
    EXPECT_EQ(s.photoMode, "Angle");
    EXPECT_EQ(s.photo, (Triple{0.25, -2, 2}));
    expectRange(s.existence, 0.1, 0.9, "rnd", -1, 2);
    // Repeated names and the block order do not show in the result: the list is sorted and holds
    // each name once.
    EXPECT_THAT(s.children, ElementsAre("A", "B", "C")) << "Children blocks add up, sorted, once each";

    expectPoint(s.scale[0], 2, 3, 4);
    expectPoint(s.scale[1], 0, 0.5, 0.25);
    expectPoint(s.scale[2], 10, 11, 12);
    expectPoint(s.rotation[0], 0.5, 0.25, 0.125);
    expectPoint(s.rotation[1], -1, -2, -3);
    expectPoint(s.rotation[2], 1, 2, 3);
    // Two groups only: the third coordinate of value, minimum and maximum becomes 0.
    expectPoint(s.translation[0], 1, 2, 0);
    expectPoint(s.translation[1], -10, -20, 0);
    expectPoint(s.translation[2], 100, 200, 0);

    // Words 0x0001, 0x8000, then an empty piece (0) and 0xffff from the second line.
    ASSERT_EQ(s.switches.size(), 4u);
    EXPECT_EQ(s.switches[0].to_ulong(), 0x0001u);
    EXPECT_EQ(s.switches[1].to_ulong(), 0x8000u);
    EXPECT_EQ(s.switches[2].to_ulong(), 0u);
    EXPECT_EQ(s.switches[3].to_ulong(), 0xffffu);
    // Switch `sw` is bit `sw % 16` of word `sw / 16`. For example, switch 31 is bit 15 of word 1
    // (0x8000) and switch 0 is bit 0 of word 0 (0x0001); no other switch in the first two words is
    // set.
    for (int sw = 0; sw < 32; ++sw)
        EXPECT_EQ(s.switches[sw / 16][sw % 16], sw == 0 || sw == 31) << "switch " << sw;

    // A Simple block does not count as a component block, so the component keeps its Simple
    // defaults, segments included.
    EXPECT_EQ(s.component.type, "Simple") << "a Simple block is no component block";
    EXPECT_EQ(s.component.segments, (Triple{20, 1, 100}));
}

TEST(Records, StructsOfAModelAreKeptByName) {
    RecordingLoader loader;
    vd::KeyFrameMap frames = readKeyFrames(readTestFile("struct_overrides.vdr"), loader);
    ASSERT_EQ(frames.size(), 1u);
    std::vector<std::string> names;
    for (auto const& [name, s] : frames[0.0].structs)
        names.push_back(name);
    // Structs come back ordered by name, so "B" precedes "Plant" whatever their order in the file.
    EXPECT_THAT(names, ElementsAre("B", "Plant"));
}

TEST(Records, ALaterStructOfTheSameNameReplacesTheEarlier) {
    RecordingLoader loader;
    vd::KeyFrameMap frames = readKeyFrames(
        "Model {\nStruct {\nName \"A\"\nHide\n}\nStruct {\nName \"A\"\nPhoto_Mode Later\n}\n}\n", loader);
    ASSERT_EQ(frames[0.0].structs.size(), 1u);
    vd::StructData const& s = frames[0.0].structs.at("A");
    // The second struct replaces the first whole: its Hide is not carried over, so `hide` is back
    // to false.
    EXPECT_FALSE(s.hide);
    EXPECT_EQ(s.photoMode, "Later");
}

// Primitives

TEST(Records, PrimitiveLinesAndBlocksOverrideTheDefaults) {
    vd::PrimitiveData p = structOf("primitive.vdr", "P").primitive;
    EXPECT_EQ(p.type, "Tube");
    EXPECT_EQ(p.points, 8);
    EXPECT_TRUE(p.separator);
    // Any text other than TRUE reads as false.
    EXPECT_FALSE(p.deformable) << "only the text TRUE is true";
    EXPECT_EQ(p.torusMinor, (Triple{0.3, 0.1, 2}));
    EXPECT_EQ(p.resolution, 3.7);
    expectRange(p.displace, 1, 2, "sin", -3, 4);
    EXPECT_EQ(p.colorName, "Bark");
    EXPECT_EQ(p.texture, "Wood");
    EXPECT_EQ(p.textureFile, "None");
    EXPECT_EQ(p.textureHandler, 1);
    EXPECT_EQ(p.textureScaleS, (Triple{2, 0.5, 20}));
    EXPECT_EQ(p.textureScaleT, (Triple{3, 0.5, 30}));
    EXPECT_EQ(p.textureShiftS, (Triple{4, -1, 1}));
    EXPECT_EQ(p.textureShiftT, (Triple{5, -2, 2}));
    EXPECT_EQ(p.textureSpeed, (Triple{0.5, 0, 2}));
    EXPECT_EQ(p.alpha, (Triple{0.75, 0, 1}));
    EXPECT_EQ(p.attractorCenter, 0.4);
    EXPECT_EQ(p.attractorStrength, (Triple{2, -1, 1}));
    EXPECT_EQ(p.attractorMode, 3);
    EXPECT_TRUE(p.useGFXColor);
    EXPECT_TRUE(p.flat);
    EXPECT_TRUE(p.applyProfil3D);
    EXPECT_TRUE(p.applyProfil);
    expectPoint(p.translation[0], 1, 2, 3);
    expectPoint(p.translation[1], 0, 0, 0);
    expectPoint(p.scale[0], 1, 1, 1);
    expectColor(p.gfxColors.ambient, 0.25f, 0.5f, 0.75f);
    expectColor(p.gfxColors.diffuse, 0.0f, 0.25f, 1.0f); // a brace is not a number
    expectColor(p.gfxColors.specular, 1, 1, 1);
    expectColor(p.gfxColors.emission, 0, 0.5f, 0);
    EXPECT_EQ(p.gfxColors.alpha, 0.5);
    EXPECT_THAT(ys(p.profile), ElementsAre(1, 2, 3));
}

TEST(Records, TheLaterOfTextureHandlerAndTextureModeDecides) {
    vd::PrimitiveData q = structOf("primitive.vdr", "Q").primitive;
    EXPECT_EQ(q.textureHandler, 1);
    // Fields the second block leaves out keep the first block's values; only the type changes.
    EXPECT_EQ(q.type, "Box") << "a second Primitive block overrides only what it sets";
    // In "R" the two lines come in the other order, so the other value wins.
    EXPECT_EQ(structOf("primitive.vdr", "R").primitive.textureHandler, 0);
}

// Components

TEST(Records, TreeComponentLinesAndBlocksOverrideTheDefaults) {
    vd::ComponentData c = structOf("component_tree.vdr", "T").component;
    EXPECT_EQ(c.type, "Tree");
    // A bare number where a Tree expects a brace group sets all three parts to 0 rather than
    // leaving the default 20, 1, 100.
    EXPECT_EQ(c.segments, (Triple{0, 0, 0})) << "a Tree reads a brace group; a bare number is none";
    EXPECT_FALSE(c.top);
    expectPoint(c.scale[0], 2, 3, 4);
    expectPoint(c.scale[1], 0, 0, 0);
    expectPoint(c.scale[2], 10, 11, 12);
    expectRange(c.scaleRange, 1, 1, "id", 0, 5);
    // Shape lines are ignored in a Tree
    expectRange(c.shape, 0, f1_57, "cos", -pi_f, pi_f);
    // Dense lines are ignored in a Tree
    expectRange(c.dense, 0, 0, "cos", -pi_f, pi_f);
    expectRange(c.steps, 5, 6, "rnd", 1, 50);
    expectRange(c.flap, 1, -1, "id", -2, 2);
    expectRange(c.screw, 2, 3, "id", -4, 4);
    expectRange(c.rotX, 0.1, 0.2, "id", -1, 1);
    expectRange(c.rotY, 0.3, 0.4, "id", -1, 1);
    expectRange(c.rotZ, 0.5, 0.6, "id", -1, 1);
    expectRange(c.trX, 1, 2, "id", -3, 3);
    expectRange(c.trY, 3, 4, "id", -5, 5);
    expectRange(c.trZ, 5, 6, "id", -7, 7);
    EXPECT_TRUE(c.smooth);
    EXPECT_EQ(c.characteristic, 9);
    EXPECT_TRUE(c.applyShape);
    EXPECT_EQ(c.moveScale, 12.5);
    EXPECT_EQ(c.length, (Triple{3, 1, 4})) << "Len is Length";
    EXPECT_TRUE(c.spline);
    EXPECT_EQ(c.pairs, 2);
    EXPECT_EQ(c.branchNum, (Triple{30, 2, 60}));
    EXPECT_EQ(c.kruschtlKnots, (Triple{4, 1, 8}));
    EXPECT_EQ(c.iniScale, (Triple{0.5, 0, 1}));
    EXPECT_EQ(c.version, 7);
    EXPECT_EQ(c.number, (Triple{40, 2, 80}));
    EXPECT_EQ(c.radius, (Triple{0.25, 0, 1}));
    EXPECT_EQ(c.influence, (Triple{0.5, 0, 1}));
    expectRange(c.fan, 0.1, 0.2, "id", 0, 1);
    expectRange(c.trans, 1, 1, "id", -2, 2);
    expectRange(c.angle, 0.5, 0.6, "cos", -1, 1);
    expectRange(c.twist, 0.7, 0.8, "id", -1, 1);
    expectRange(c.spin, 0.9, 1, "id", -1, 1);
    EXPECT_EQ(c.translation, (Triple{6, 7, 8}));
    EXPECT_EQ(c.method, 3);
    EXPECT_EQ(c.basis, 2);
    EXPECT_EQ(c.operation, 4);
    EXPECT_TRUE(c.deformPoints);
    EXPECT_TRUE(c.separator);

    EXPECT_THAT(ys(c.knots), ElementsAre(0, 1));
    EXPECT_THAT(xs(c.shapeKnots), ElementsAre(0, 1)) << "a Shape block sets the shape knots in a Tree";
    EXPECT_THAT(ys(c.shapeKnots), ElementsAre(1, 0.5));
    // Names from Ribs and Branches lines gather into one list.
    EXPECT_THAT(c.ribs, ElementsAre("R1", "R2", "R3")) << "Ribs and Branches add up";
    EXPECT_THAT(ys(c.branchiness), ElementsAre(0.25));
    EXPECT_THAT(ys(c.scaleProfile), ElementsAre(0.75));
    EXPECT_THAT(ys(c.deviate), ElementsAre(0.125));
    ASSERT_EQ(c.geomScale.size(), 1u);
    expectPoint(c.geomScale[0], 1, 1, 1);
    EXPECT_THAT(ys(c.angleProfile), ElementsAre(0.3));
    EXPECT_THAT(ys(c.screwProfile), ElementsAre(0.2));
    EXPECT_THAT(ys(c.phototropism), ElementsAre(0.6));
    EXPECT_THAT(ys(c.gravitropism), ElementsAre(0.7));
    EXPECT_THAT(ys(c.kruschtl), ElementsAre(0.8));
    EXPECT_THAT(ys(c.denseProfile), ElementsAre(0.9));
    ASSERT_EQ(c.patchPoints.size(), 2u);
    expectPoint(c.patchPoints[0], 1, 2, 3);
    expectPoint(c.patchPoints[1], 4, 5, 6);
}

TEST(Records, ComponentRulesFollowTheBlockType) {
    vd::ComponentData leaf = structOf("component_types.vdr", "Leaf").component;
    EXPECT_EQ(leaf.type, "Leaf");
    // Where a Tree reads a value, minimum and maximum, a Leaf's single number fills all three.
    EXPECT_EQ(leaf.segments, (Triple{7, 7, 7})) << "a Leaf reads one number into all three";
    expectPoint(leaf.scale[0], 2, 3, 4);
    // Shape lines count outside a Tree
    expectRange(leaf.shape, 1, 2, "id", 3, 4);

    vd::ComponentData horn = structOf("component_types.vdr", "Horn").component;
    EXPECT_EQ(horn.type, "Horn");
    expectRange(horn.scaleRange, 2, 3, "sin", 0, 9);
    expectPoint(horn.scale[0], 1, 1, 1);
    EXPECT_EQ(horn.length, (Triple{5, 0, 9}));

    vd::ComponentData both = structOf("component_types.vdr", "TreeThenHorn").component;
    EXPECT_EQ(both.type, "Horn") << "the last component block names the type";
    // A later component block changes the type but keeps values the earlier block set, such as the
    // method 4.
    EXPECT_EQ(both.method, 4) << "values of the first block survive";
    expectRange(both.steps, 3, 3, "id", 1, 9);

    vd::ComponentData simple = structOf("component_types.vdr", "SimpleBlock").component;
    EXPECT_EQ(simple.type, "Simple");
    EXPECT_EQ(simple.segments, (Triple{20, 1, 100}));
}

struct IdentifierCase {
    char const* name;
    bool component;
    // Prints the identifier, so a failing case names itself in the test output.
    friend void PrintTo(IdentifierCase const& c, std::ostream* os) { *os << c.name; }
};

class ComponentIdentifier : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(ComponentIdentifier, NamesTheTenComponentBlocks) {
    // The match is exact and case-sensitive: "tree", "Tree " and the empty name fail, and so does
    // "Simple".
    EXPECT_EQ(vd::isComponentIdentifier(GetParam().name), GetParam().component) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Records, ComponentIdentifier,
                         ::testing::Values(IdentifierCase{"Camera", true}, IdentifierCase{"Leaf", true},
                                           IdentifierCase{"PhiBall", true}, IdentifierCase{"Prune", true},
                                           IdentifierCase{"Revo", true}, IdentifierCase{"Tree", true},
                                           IdentifierCase{"Wreath", true}, IdentifierCase{"Horn", true},
                                           IdentifierCase{"Hydra", true}, IdentifierCase{"HyperPatch", true},
                                           IdentifierCase{"Simple", false}, IdentifierCase{"tree", false},
                                           IdentifierCase{"Tree ", false}, IdentifierCase{"", false}));

// Generic blocks

struct ProfileCase {
    char const* why;
    std::string body;
    std::vector<double> ys;
    friend void PrintTo(ProfileCase const& c, std::ostream* os) { *os << c.why; }
};

class ProfileBlock : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileBlock, ReadsUpToSizePoints) {
    vd::Chunk root;
    // Wraps the case body in a block "P", so the block to read is the first child of the parsed
    // root.
    loadertest::parseText("P {\n" + GetParam().body + "}\n", root);
    EXPECT_EQ(ys(vd::processProfileChunk(1, *root.children.at(0).second)), GetParam().ys) << GetParam().why;
}

// Size caps the point count but never adds points: a large Size with one line gives one point.
// Size 0, a negative Size or a missing Size line give none.
INSTANTIATE_TEST_SUITE_P(
    Records, ProfileBlock,
    ::testing::Values(ProfileCase{"Size counts the points", "Size 2\n0,1,0\n0,2,0\n", {1, 2}},
                      ProfileCase{"fewer lines than Size give the lines there", "Size 3\n0,1\n0,2\n", {1, 2}},
                      ProfileCase{"lines after Size points are ignored", "Size 1\n0,1\n0,2\n", {1}},
                      ProfileCase{
                          "a huge Size reserves nothing beyond the lines", "Size 2147483647\n0,5\n", {5}},
                      ProfileCase{"no Size line gives nothing", "Count 2\n0,1\n0,2\n", {}},
                      ProfileCase{"Size 0 gives nothing", "Size 0\n0,1\n", {}},
                      ProfileCase{"a negative Size gives nothing", "Size -4\n0,1\n", {}},
                      ProfileCase{"no lines give nothing", "", {}},
                      ProfileCase{"missing fields read 0", "Size 1\n7\n", {0}}));

TEST(Records, StringListLinesWithoutQuotesAddTheEmptyName) {
    vd::Chunk root;
    // A quoted name ends at its closing quote, so " trailing" is dropped. The unquoted line "bare"
    // adds the empty name, and the result is sorted: "", "a", "b".
    loadertest::parseText("L {\n  \"b\" trailing\nbare\n\"a\"\n}\n", root);
    EXPECT_THAT(vd::processStringListChunk(1, *root.children[0].second), ElementsAre("", "a", "b"));
}

TEST(Records, TransformLinesWithFewerGroupsZeroTheRest) {
    vd::Chunk root;
    // One group on the Scale line sets only the x of value, minimum and maximum (2, 0, 10); y and
    // z become 0 rather than keeping the defaults.
    loadertest::parseText("T {\nScale {2,0,10}\nSkew {1,1,1}\n}\n", root);
    vd::Placement p;
    EXPECT_TRUE(vd::processTransformationChunk(1, *root.children[0].second, p.scale.data(), p.rotation.data(),
                                               p.translation.data()));
    expectPoint(p.scale[0], 2, 0, 0);
    expectPoint(p.scale[1], 0, 0, 0);
    expectPoint(p.scale[2], 10, 0, 0);
    // The rotation stays at 0 on every axis.
    expectPoint(p.rotation[0], 0, 0, 0);
}

// Ranges

struct RangeCase {
    char const* text;
    bool complete;
    double start, end;
    char const* expression;
    double minimum, maximum;
    friend void PrintTo(RangeCase const& c, std::ostream* os) { *os << c.text; }
};

class RangeText : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeText, ReadsUpToFiveFields) {
    auto const& c = GetParam();
    vd::RangeData r;
    // The answer is true only when all five fields were read. Fields read before a stop keep their
    // parsed values; the rest keep their defaults.
    EXPECT_EQ(r.getFromString(c.text), c.complete) << c.text;
    expectRange(r, c.start, c.end, c.expression, c.minimum, c.maximum);
}

INSTANTIATE_TEST_SUITE_P(Records, RangeText,
                         ::testing::Values(RangeCase{"0,0,\"rnd\",-0.5,0.5", true, 0, 0, "rnd", -0.5, 0.5},
                                           RangeCase{"1,2", false, 1, 2, "id", 0, 1},
                                           RangeCase{"1,,3,4,5", false, 1, 0, "id", 0, 1},
                                           RangeCase{"1,2,cos,3,4", true, 1, 2, "", 3, 4},
                                           RangeCase{"1, 2 , \"a\" ,3,4,5,6", true, 1, 2, "a", 3, 4},
                                           RangeCase{"", false, 0, 0, "id", 0, 1}));

// Key frames and the top level

TEST(Records, KeyFramesAreFoundInsideGroupingBlocksAndKeptByTime) {
    RecordingLoader loader;
    vd::KeyFrameMap frames = readKeyFrames(readTestFile("keyframes.vdr"), loader);
    // The reader passes the file's frame count to the loader's `setNFrames` once, which records
    // 24.
    EXPECT_THAT(loader.frameCounts, ElementsAre(24));
    std::vector<double> times;
    for (auto const& [time, frame] : frames)
        times.push_back(time);
    EXPECT_THAT(times, ElementsAre(0, 1, 2.5))
        << "blocks outside the vocabulary are ignored with their contents";

    EXPECT_EQ(frames[0.0].name, "Key 1");
    EXPECT_THAT(frames[0.0].structs, ::testing::SizeIs(1));
    EXPECT_EQ(frames[0.0].structs.count("Zero"), 1u);

    // Two key frames of time 1 end up in one slot, and the later one replaces the earlier with all
    // its structs, so "A" is gone.
    EXPECT_EQ(frames[1.0].name, "Again") << "the later key frame of the same time wins";
    EXPECT_EQ(frames[1.0].timeText, "1");
    EXPECT_EQ(frames[1.0].structs.count("B"), 1u);
    EXPECT_EQ(frames[1.0].structs.count("A"), 0u);

    EXPECT_EQ(frames[2.5].name, "Late");
    // Structs from several Model blocks of one frame gather in that frame instead of replacing one
    // another.
    EXPECT_EQ(frames[2.5].structs.size(), 2u) << "several Model blocks add up";
}

TEST(Records, AModelAndAKeyFrameAtTimeZeroReplaceEachOther) {
    RecordingLoader loader;
    std::string keyFrame = "KeyFrame {\nName \"K\"\nTime 0\n}\n";
    std::string model = "Model {\n}\n";
    // A Model block fills the time-0 frame under the default name "Key 1". Whichever of the two
    // comes later decides that frame's name.
    EXPECT_EQ(readKeyFrames(keyFrame + model, loader)[0.0].name, "Key 1");
    EXPECT_EQ(readKeyFrames(model + keyFrame, loader)[0.0].name, "K");
}

TEST(Records, ProcessModelChunkRefusesANullKeyFrame) {
    vd::Chunk block;
    // A null frame makes the function answer false; an empty block with a real frame answers true.
    EXPECT_FALSE(vd::processModelChunk(0, block, nullptr));
    vd::KeyFrame frame;
    EXPECT_TRUE(vd::processModelChunk(0, block, &frame));
}

TEST(Records, NonFiniteAndOutOfRangeNumbersNeverReachTheRecords) {
    CapturedMessages messages;
    RecordingLoader loader;
    vd::KeyFrameMap frames = readKeyFrames(readTestFile("bad_numbers.vdr"), loader);
    ASSERT_EQ(frames.size(), 1u);
    // The frame is stored at time 0, but its time text keeps the word as written.
    EXPECT_EQ(frames.begin()->first, 0.0) << "a time of nan reads as 0";
    EXPECT_EQ(frames.begin()->second.name, "NotANumber");
    EXPECT_EQ(frames.begin()->second.timeText, "nan");

    vd::StructData const& s = frames.begin()->second.structs.at("N");
    EXPECT_EQ(s.photo, (Triple{0, 0, 0}));
    // The expectations sit at the bounds of each field's type: INT_MAX, INT_MIN, 65535 for a
    // 16-bit word, and ±FLT_MAX for colour channels.
    expectRange(s.existence, 0, 2, "id", 0, 0);
    EXPECT_EQ(s.primitive.points, 0);
    EXPECT_EQ(s.primitive.attractorMode, INT_MAX);
    expectColor(s.primitive.gfxColors.ambient, FLT_MAX, -FLT_MAX, 0.5f);
    EXPECT_EQ(s.component.version, 65535);
    EXPECT_EQ(s.component.method, 0);
    EXPECT_EQ(s.component.pairs, INT_MIN);
    // Each rejected number must raise at least one warning.
    EXPECT_FALSE(messages.warnings.empty());
}

TEST(Records, AnInfiniteTimeIsStoredAtZero) {
    CapturedMessages messages;
    RecordingLoader loader;
    // 1e400 overflows a double to infinity, so both frames land at time 0 and the second replaces
    // the first. Each infinite time raises its own warning, two in all.
    vd::KeyFrameMap frames =
        readKeyFrames("KeyFrame {\nTime -infinity\n}\nKeyFrame {\nTime 1e400\n}\n", loader);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.begin()->first, 0.0);
    EXPECT_EQ(messages.warnings.size(), 2u);
}

} // namespace
