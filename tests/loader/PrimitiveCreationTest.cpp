/*
 * Drives vd::createPrimitive with one Struct text at a time through a RecordingLoader and checks
 * the create call it makes: its op, numbers, counts and matrix. Each text is built by body and
 * read by readStruct, and the unit comes from float id 2011 of the settings. make gathers the
 * answer, the recorded calls and the debug lines. The table cases cover the dispatch on Type, the
 * raising of counts to a minimum and their holding to vd::resolutionLimit, the fixed turns of
 * boxes and spheres, and the lift of leaf blades. Separate tests cover naming, refusal, the
 * primitive's own Transform, and outlines handed on as linear splines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "PrimitiveCreation.h"
#include "vd/Count.h"
#include "vd/ParameterSetData.h"

using loadertest::CapturedMessages;
using loadertest::expectNear;
using loadertest::LoaderCall;
using loadertest::placedByHand;
using loadertest::readStruct;
using loadertest::RecordingLoader;
using mt::Point;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Place = std::function<Point(Point)>;

// Placements as functions of a probe point: the identity, a half turn about z that negates x and
// y, and a quarter turn about z that takes (x, y) to (-y, x).
Point same(Point p) {
    return p;
}
Point halfTurnZ(Point p) {
    return {-p.x, -p.y, p.z};
}
Point quarterTurnZ(Point p) {
    return {-p.y, p.x, p.z};
}
/// The lift of a leaf blade: half a unit along z.
Place lifted(double unit) {
    // The unit is captured by value, so the returned function stays valid after lifted returns.
    return [unit](Point p) { return Point(p.x, p.y, p.z + 0.5 * unit); };
}

/// The matrix moves every probe point where `place` says.
void expectPlacement(mt::BaseMatrix<double> const& m, Place const& place) {
    // The four probes are affinely independent, so a matrix that matches place on all of them, to
    // within 1e-9, matches an affine place everywhere.
    for (Point p : {Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1), Point(1, -2, 3)})
        expectNear(m * p, place(p));
}

/// A struct named A with the given component block (none when empty) and primitive lines.
std::string body(std::string const& component, std::string const& primitive) {
    // Every struct is named A, so the objects made are named A_ followed by the type, such as
    // A_Box.
    std::string text = "Name \"A\"\n";
    if (!component.empty())
        text += component + " {\nScale {2,0,10} {3,0,11} {4,0,12}\n}\n";
    return text + "Primitive {\n" + primitive + "\n}";
}

vd::ParameterSetData settingsWithUnit(double unit) {
    // Only the unit is set, so every other setting reads as absent.
    vd::ParameterSetData settings;
    settings.setFloat(2011, unit);
    return settings;
}

/// The recorded calls of one primitive creation, and its answer.
struct Made {
    std::string answer;
    std::vector<LoaderCall> calls;
    std::vector<std::string> debugs;
};

// The handler lives through the whole call, so the debug line createPrimitive writes is kept; the
// calls are copied out before the loader goes away.
Made make(vd::ParameterSet const& settings, std::string const& text) {
    CapturedMessages messages;
    RecordingLoader loader;
    Made m;
    m.answer = vd::createPrimitive(settings, loader, readStruct(text));
    m.calls = loader.calls;
    m.debugs = messages.debugs;
    return m;
}

// The dispatch table

struct PrimitiveCase {
    // One dispatch case: the component block name (empty for none), the primitive lines, the unit,
    // the expected op (empty when nothing is made), and the float arguments, int arguments and
    // placement the call must carry.
    char const* why;
    std::string component;
    std::string primitive;
    double unit;
    std::string op;
    std::vector<double> numbers;
    std::vector<long> ints;
    Place place;
};
void PrintTo(PrimitiveCase const& c, std::ostream* os) {
    *os << c.why;
}

class CreatePrimitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(CreatePrimitive, CallsTheMatchingCreateOperation) {
    PrimitiveCase const& c = GetParam();
    vd::ParameterSetData settings = settingsWithUnit(c.unit);
    // The attractor inputs, two floats and one int; only the attractor case expects them in its
    // call, as 0.3, 2.5 and 4.
    settings.setFloat(5000, 0.3);
    settings.setFloat(5001, 2.5);
    settings.setInt(5002, 4);
    Made const m = make(settings, body(c.component, c.primitive));
    // An empty op means nothing may be made: the answer is empty and no call is recorded at all.
    if (c.op.empty()) {
        EXPECT_EQ(m.answer, "") << c.why;
        EXPECT_THAT(m.calls, IsEmpty()) << c.why;
        return;
    }
    ASSERT_EQ(m.calls.size(), 1u) << c.why;
    LoaderCall const& call = m.calls[0];
    EXPECT_EQ(call.op, c.op) << c.why;
    // The answer is the name the create call was made with.
    EXPECT_EQ(m.answer, call.name) << c.why;
    EXPECT_THAT(call.numbers, ElementsAreArray(c.numbers)) << c.why;
    EXPECT_THAT(call.ints, ElementsAreArray(c.ints)) << c.why;
    SCOPED_TRACE(c.why);
    expectPlacement(call.matrix, c.place);
}

// Worked cases: a tube at unit 100 gets radius 50, Points 7.9 is cut to 7 and Points 2 rises to 3;
// a disk at unit 10 gets 5, while a box at unit 100 gets 100. Cone resolutions 4 and 5 give the
// counts 9, 4, 2 and 10, 5, 3. A square under Leaf passes 3 where it passes 4 elsewhere, and its
// matrix lifts it.
INSTANTIATE_TEST_SUITE_P(
    Primitives, CreatePrimitive,
    ::testing::Values(
        PrimitiveCase{"Undefined makes nothing", "", "Type \"Undefined\"", 1, "", {}, {}, same},
        PrimitiveCase{"no Type line is Undefined", "", "Points 4", 1, "", {}, {}, same},
        PrimitiveCase{"a type in lower case makes nothing", "Leaf", "Type \"square\"", 1, "", {}, {}, same},
        PrimitiveCase{"an unknown type makes nothing", "", "Type \"Torus\"", 1, "", {}, {}, same},
        PrimitiveCase{"the attractor takes its values from the settings", "", "Type \"Attractor\"\nResolution 9", 1,
                      "createAttractorPrim", {0.3, 2.5}, {4}, same},
        PrimitiveCase{"a tube is a circle of half a unit", "", "Type \"Tube\"\nPoints 8", 100, "createCircle", {50},
                      {8}, same},
        PrimitiveCase{"tube points are truncated", "", "Type \"Tube\"\nPoints 7.9", 1, "createCircle", {0.5}, {7},
                      same},
        PrimitiveCase{"a circle has at least three points", "", "Type \"Tube\"\nPoints 2", 1, "createCircle", {0.5},
                      {3}, same},
        PrimitiveCase{"a negative count is raised, not handed on", "", "Type \"Tube\"\nPoints -4", 1,
                      "createCircle", {0.5}, {3}, same},
        PrimitiveCase{"a count beyond the int range is held to the resolution bound", "",
                      "Type \"Tube\"\nPoints 1e300", 1, "createCircle", {0.5}, {vd::resolutionLimit}, same},
        PrimitiveCase{"a circle primitive is a disk", "", "Type \"Circle\"\nResolution 12", 10, "createDisk", {5},
                      {12}, same},
        PrimitiveCase{"a disk has at least one segment", "", "Type \"Circle\"\nResolution -1", 10, "createDisk", {5},
                      {1}, same},
        PrimitiveCase{"a disk's resolution is held to the bound, so no sum of it wraps", "",
                      "Type \"Circle\"\nResolution 3e9", 10, "createDisk", {5}, {vd::resolutionLimit}, same},
        PrimitiveCase{"so is a box's", "", "Type \"Box\"\nResolution 3e9", 100, "createBox", {100},
                      {vd::resolutionLimit}, halfTurnZ},
        PrimitiveCase{"and a sphere's, below the int range too", "", "Type \"Sphere\"\nResolution 1e6", 2,
                      "createSphere", {1}, {vd::resolutionLimit}, quarterTurnZ},
        PrimitiveCase{"a box is turned half about z", "", "Type \"Box\"\nResolution 3.7", 100, "createBox", {100},
                      {3}, halfTurnZ},
        PrimitiveCase{"a box has at least one segment", "", "Type \"Box\"\nResolution 0.5", 100, "createBox", {100},
                      {1}, halfTurnZ},
        PrimitiveCase{"a sphere is turned a quarter about z", "", "Type \"Sphere\"\nResolution 8", 2, "createSphere",
                      {1}, {8}, quarterTurnZ},
        PrimitiveCase{"a cylinder: radius, height, segments", "", "Type \"Cylinder\"\nResolution 6", 2,
                      "createCylinder", {1, 2}, {6}, same},
        PrimitiveCase{"a cone of resolution 4", "", "Type \"Cone\"\nResolution 4", 100, "createCone", {100, 50},
                      {9, 4, 2}, same},
        PrimitiveCase{"a cone of resolution 5 rounds its half up", "", "Type \"Cone\"\nResolution 5", 100,
                      "createCone", {100, 50}, {10, 5, 3}, same},
        PrimitiveCase{"a negative cone resolution raises all three", "", "Type \"Cone\"\nResolution -7", 1,
                      "createCone", {1, 0.5}, {1, 1, 1}, same},
        PrimitiveCase{"a huge cone resolution holds all three to the bound", "",
                      "Type \"Cone\"\nResolution 1e300", 1, "createCone", {1, 0.5},
                      {vd::resolutionLimit, vd::resolutionLimit, vd::resolutionLimit}, same},
        PrimitiveCase{"so does one just beyond the int range", "", "Type \"Cone\"\nResolution 3e9", 1,
                      "createCone", {1, 0.5}, {vd::resolutionLimit, vd::resolutionLimit, vd::resolutionLimit},
                      same},
        PrimitiveCase{"a square lies flat outside a leaf", "", "Type \"Square\"\nResolution 2.9", 4, "createPlane",
                      {4}, {4, 2}, same},
        PrimitiveCase{"plane segments are floored", "", "Type \"Square\"\nResolution -0.5", 4, "createPlane", {4},
                      {4, 1}, same},
        PrimitiveCase{"and held to the bound", "", "Type \"Square\"\nResolution 3e9", 4, "createPlane", {4},
                      {4, vd::resolutionLimit}, same},
        PrimitiveCase{"a square under a tree is no leaf blade", "Tree", "Type \"Square\"\nResolution 2", 4,
                      "createPlane", {4}, {4, 2}, same},
        PrimitiveCase{"a square under a leaf is a lifted blade", "Leaf", "Type \"Square\"\nResolution 2", 4,
                      "createPlane", {4}, {3, 2}, lifted(4)},
        PrimitiveCase{"so is a triangle", "Leaf", "Type \"Triangle1\"\nResolution 3", 4, "createPlane", {4}, {3, 3},
                      lifted(4)},
        PrimitiveCase{"the second triangle too", "Leaf", "Type \"Triangle2\"", 2, "createPlane", {2}, {3, 1},
                      lifted(2)},
        PrimitiveCase{"a triangle outside a leaf lies flat", "Hydra", "Type \"Triangle2\"", 2, "createPlane", {2},
                      {4, 1}, same}));

// Without the three attractor settings the call is still made, and each of them reads as zero.
TEST(CreatePrimitive, TheAttractorReadsAbsentSettingsAsZero) {
    Made const m = make(settingsWithUnit(1), body("", "Type \"Attractor\""));
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_THAT(m.calls[0].numbers, ElementsAre(0.0, 0.0));
    EXPECT_THAT(m.calls[0].ints, ElementsAre(0));
}

// Names, messages, answers

TEST(CreatePrimitive, NamesTheObjectAfterStructAndTypeAndWritesOneDebugLine) {
    // The Horn block after Primitive supplies the component name in the debug line, while the
    // object name joins the struct name and the type.
    Made const m = make(settingsWithUnit(1), "Name \"Stem\"\nPrimitive {\nType \"Tube\"\n}\nHorn {\n}");
    EXPECT_EQ(m.answer, "Stem_Tube");
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].name, "Stem_Tube");
    EXPECT_THAT(m.debugs, ElementsAre("createPrimitive: Horn : Tube"));

    // Nothing made still says what was asked.
    Made const none = make(settingsWithUnit(1), "Name \"Bare\"");
    EXPECT_EQ(none.answer, "");
    // With no component block the line names Simple, and with no Primitive block the type reads as
    // Undefined.
    EXPECT_THAT(none.debugs, ElementsAre("createPrimitive: Simple : Undefined"));
}

TEST(CreatePrimitive, ARefusedCreationAnswersTheEmptyName) {
    vd::ParameterSetData const settings = settingsWithUnit(1);
    RecordingLoader loader;
    // The recorder refuses this name: the create call is still made once, and the empty name comes
    // back.
    loader.refuse.insert("A_Box");
    EXPECT_EQ(vd::createPrimitive(settings, loader, readStruct(body("", "Type \"Box\""))), "");
    EXPECT_EQ(loader.calls.size(), 1u);
}

// Placement

std::string const placedPrimitive = R"(Transform {
Translation {1,-1,1} {2,-1,1} {3,-1,1}
Rotation {0.3,-1,1} {-0.2,-1,1} {0.7,-1,1}
Scale {2,0,9} {1,0,9} {0.5,0,9}
})";
// The first value of each brace group in placedPrimitive, per axis, in the order placedByHand
// takes them.
mt::Vector const t(1, 2, 3), r(0.3, -0.2, 0.7), s(2, 1, 0.5);

TEST(CreatePrimitive, ThePrimitivesOwnTransformPlacesItBeforeItsTurn) {
    // The unit 10 scales only the translation, as placedByHand applies it.
    double const unit = 10;
    Made const m = make(settingsWithUnit(unit), body("", "Type \"Box\"\n" + placedPrimitive));
    ASSERT_EQ(m.calls.size(), 1u);
    // M first, then the box's half turn about z.
    expectPlacement(m.calls[0].matrix, [&](Point p) { return halfTurnZ(placedByHand(p, t, r, s, unit)); });
}

TEST(CreatePrimitive, TheStructsOwnTransformDoesNotPlaceThePrimitive) {
    // The translation by 5 sits in the struct's Transform outside Primitive, so the matrix must
    // stay the identity.
    Made const m = make(settingsWithUnit(1), "Name \"A\"\nTransform {\nTranslation {5,0,9} {5,0,9} {5,0,9}\n}\n"
                                            "Primitive {\nType \"Cylinder\"\n}");
    ASSERT_EQ(m.calls.size(), 1u);
    expectPlacement(m.calls[0].matrix, same);
}

TEST(CreatePrimitive, LeafBladesLiftBeforeOrAfterThePlacement) {
    // A unit of 4 makes the leaf lift 2 along z.
    double const unit = 4;
    auto place = [&](Point p) { return placedByHand(p, t, r, s, unit); };
    Place const lift = lifted(unit);

    // The square is lifted in its own frame, before the placement.
    Made const square = make(settingsWithUnit(unit), body("Leaf", "Type \"Square\"\n" + placedPrimitive));
    ASSERT_EQ(square.calls.size(), 1u);
    expectPlacement(square.calls[0].matrix, [&](Point p) { return place(lift(p)); });

    // The triangles are lifted after it, in the leaf's frame.
    for (char const* type : {"Triangle1", "Triangle2"}) {
        SCOPED_TRACE(type);
        Made const m =
            make(settingsWithUnit(unit), body("Leaf", std::string("Type \"") + type + "\"\n" + placedPrimitive));
        ASSERT_EQ(m.calls.size(), 1u);
        expectPlacement(m.calls[0].matrix, [&](Point p) { return lift(place(p)); });
    }
}

// Outlines

/// The points and parameters of a recorded spline.
std::vector<std::pair<double, Point>> splinePoints(vd::SplineData const& spline) {
    // Every linear point with its parameter, in order, for comparing against the expected lists.
    std::vector<std::pair<double, Point>> out;
    for (unsigned int i = 0; i < spline.getLinearPointCount(); ++i) {
        double t = 0;
        Point p;
        spline.getLinearPoint(i, t, p);
        out.emplace_back(t, p);
    }
    return out;
}

// Outlines are handed on as one segment with the flag true; parameters compare within a few ulps
// and points within 1e-9.
void expectSpline(LoaderCall const& call, bool closed, std::vector<std::pair<double, Point>> const& expected) {
    EXPECT_EQ(call.op, "createSpline");
    EXPECT_THAT(call.flags, ElementsAre(true));
    EXPECT_THAT(call.ints, ElementsAre(0, 0)); // linear, no subdivision
    ASSERT_EQ(call.spline.getSegmentCount(), 1u);
    EXPECT_EQ(call.spline.isSegmentClosed(0), closed);
    EXPECT_EQ(call.spline.getSegmentPointCount(0), expected.size());
    auto const points = splinePoints(call.spline);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].first, expected[i].first) << "point " << i;
        expectNear(points[i].second, expected[i].second);
    }
}

// A three-point profile: its Size, then one x,y,z line per point.
std::string const profile = "Profil {\nSize 3\n0,1,0\n0,2,0\n0,3,5\n}";

TEST(CreatePrimitive, AProfiledTubeIsAClosedLinearSplineInUnits) {
    // Unit 10 multiplies each profile point, so (0,3,5) becomes (0,30,50); the spline is closed
    // and its parameters run 0, 0.5 and 1.
    Made const m = make(settingsWithUnit(10), body("", "Type \"Tube\"\nApplyProfil3D\n" + profile));
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.answer, "A_Tube");
    expectSpline(m.calls[0], true, {{0, {0, 10, 0}}, {0.5, {0, 20, 0}}, {1, {0, 30, 50}}});
    expectPlacement(m.calls[0].matrix, same);
}

struct AreaCase {
    char const* why;
    std::string component;
    std::string primitive;
    std::vector<std::pair<double, Point>> points;
    Place place;
};
void PrintTo(AreaCase const& c, std::ostream* os) {
    *os << c.why;
}

class AreaOutline : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaOutline, IsAnOpenSplineAcrossTheBlade) {
    AreaCase const& c = GetParam();
    // Unit 2 in every case; the expected points show how each flag maps the profile.
    Made const m = make(settingsWithUnit(2), body(c.component, "Type \"Area\"\n" + c.primitive));
    ASSERT_EQ(m.calls.size(), 1u) << c.why;
    SCOPED_TRACE(c.why);
    EXPECT_EQ(m.answer, "A_Area");
    expectSpline(m.calls[0], false, c.points);
    expectPlacement(m.calls[0].matrix, c.place);
}

// With ApplyProfil, x runs from 1 down to -1 and y is the profile read backwards times 2, so the y
// values 1, 2, 3 become 6, 4, 2. With ApplyProfil3D alone, (0,3,5) becomes (0,6,10). A single
// profile point (7,8,9) stands at x 0 with y 16.
INSTANTIATE_TEST_SUITE_P(
    Primitives, AreaOutline,
    ::testing::Values(
        AreaCase{"the profile's y read backwards", "", "ApplyProfil\n" + profile,
                 {{0, {1, 6, 0}}, {0.5, {0, 4, 0}}, {1, {-1, 2, 0}}}, same},
        AreaCase{"the profile taken whole", "", "ApplyProfil3D\n" + profile,
                 {{0, {0, 2, 0}}, {0.5, {0, 4, 0}}, {1, {0, 6, 10}}}, same},
        AreaCase{"the y of the flat profile wins over the whole one", "", "ApplyProfil\nApplyProfil3D\n" + profile,
                 {{0, {1, 6, 0}}, {0.5, {0, 4, 0}}, {1, {-1, 2, 0}}}, same},
        AreaCase{"without a flag the points stay on x", "", profile,
                 {{0, {1, 0, 0}}, {0.5, {0, 0, 0}}, {1, {-1, 0, 0}}}, same},
        AreaCase{"a leaf scales it by its own Scale, y and z swapped", "Leaf", profile,
                 {{0, {1, 0, 0}}, {0.5, {0, 0, 0}}, {1, {-1, 0, 0}}},
                 [](Point p) { return Point(p.x * 1, p.y * 4, p.z * 3); }},
        AreaCase{"a single point stands at the middle, at 0, not 0 / 0", "", "ApplyProfil\nProfil {\nSize 1\n7,8,9\n}",
                 {{0, {0, 16, 0}}}, same},
        AreaCase{"no profile, no point", "", "ApplyProfil", {}, same}));

} // namespace
