/*
 * Tests `createComponent`, which reads a parsed struct and asks a loader to make the struct's
 * primitive and then its component. The primitive is named A_<type> and the component A, and the
 * component is registered under the struct's name. `RecordingLoader` records each call's
 * operation, name, numbers, flags, ints, curves, points and parameters. The tests check these
 * records: which operation each component and primitive pair dispatches to, and what goes into
 * `special`. They also check that a made struct is answered again without new calls and that a
 * refused one is not registered. Finally they check how the unit scale, ranges, formulas and
 * profiles are turned into the loader's arguments. `Creation` holds all the state one call needs,
 * and `structOf` writes the struct text that `readStruct` parses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ComponentCreation.h"
#include "LoaderTestSupport.h"
#include "vd/CurveParam.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"

using loadertest::CapturedMessages;
using loadertest::expectNear;
using loadertest::LoaderCall;
using loadertest::placedByHand;
using loadertest::readStruct;
using loadertest::RecordingLoader;
using mt::Point;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double phi = std::numbers::phi;
// Lengths are multiplied by this value. For example, a wreath radius of 2.5 becomes 25 and a revo
// depth of 3 becomes 30.
constexpr double unit = 10.0;

/// One call of `createComponent` on a struct with the unit scale 10, as the walk makes it.
struct Creation {
    RecordingLoader loader;
    std::vector<vd::VdrMaterial> materials;
    vd::ObjectNameMap objects;
    // `help` refers to `materials` and `objects`, so those members must be declared, and so
    // initialised, before it.
    vd::HierarchyHelp help{materials, objects, vd::progress};
    vd::ParameterSetData settings;
    /// Set beforehand to tell "left unchanged" from "set to empty".
    std::string special = "(unchanged)";
    std::vector<vd::LinkSegment> links;

    // Each test's calls run with a unit scale of 10.
    Creation() { settings.setFloat(vd::ImportSetting::UnitScale, unit); }
    std::string create(vd::StructData const& data) {
        return vd::createComponent(settings, loader, data, help, special, links);
    }
};

/// A struct named A with the given component block lines (none: no block) and primitive lines.
vd::StructData structOf(std::string const& component, std::string const& componentLines,
                        std::string const& primitiveLines = "", std::string const& structLines = "") {
    // The text holds the name, then any struct lines, then the optional component block, and
    // always a primitive block.
    std::string text = "Name \"A\"\n" + structLines;
    if (!component.empty())
        text += component + " {\n" + componentLines + "\n}\n";
    return readStruct(text + "Primitive {\n" + primitiveLines + "\n}");
}

/// The vertices (x, y) of a curve, first to last.
std::vector<std::pair<double, double>> vertices(vd::CurveParam const& c) {
    std::vector<std::pair<double, double>> out;
    for (unsigned i = 0; i < c.getCvCount(); ++i)
        out.emplace_back(c.getCv(i)->getX(), c.getCv(i)->getY());
    return out;
}

/// The formula text a curve holds for the given text (the formula prints itself normalised).
std::string formula(std::string const& text) {
    // The test builds a curve only to read its expression back. Expected text then goes through
    // the same normalisation as the loader's curves.
    return vd::CurveParam(0.0, 1.0, 0.0, 1.0, text).getExpression();
}

/// A curve's range, vertices and formula against the expected ones.
void expectCurve(vd::CurveParam const& c, double min, double max, std::vector<std::pair<double, double>> const& points,
                 std::string const& expression, std::string const& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(c.getMin(), min, 1e-12);
    EXPECT_NEAR(c.getMax(), max, 1e-12);
    auto const got = vertices(c);
    // The size check is an assertion, so the loop below never indexes past the shorter list.
    ASSERT_EQ(got.size(), points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, points[i].first, 1e-12) << "vertex " << i;
        EXPECT_NEAR(got[i].second, points[i].second, 1e-12) << "vertex " << i;
    }
    EXPECT_EQ(c.getExpression(), formula(expression));
}

/// Shorthand for a curve from a to b over [min, max] with one formula.
void expectLine(vd::CurveParam const& c, double min, double max, double a, double b, std::string const& expression,
                std::string const& what) {
    // A line has just two vertices, at x = 0 and x = 1.
    expectCurve(c, min, max, {{0.0, a}, {1.0, b}}, expression, what);
}

std::string profile(std::vector<Point> const& points) {
    // The profile has a "Size n" line and then one "x,y,z" line per point, written with six
    // decimals by `std::to_string`.
    std::string text = "Size " + std::to_string(points.size()) + "\n";
    for (Point const& p : points)
        text += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "\n";
    return text;
}

std::string block(std::string const& name, std::vector<Point> const& points) {
    return name + " {\n" + profile(points) + "}";
}

// Dispatch

TEST(ComponentCreation, EachComponentTypeHasItsOperation) {
    struct Row {
        char const* component;
        char const* primitive;
        char const* op;
        char const* special;
        char const* primitiveArgument;
        char const* why;
    };
    // A prune, a phi-ball, a flat leaf and a struct without a component block set `special` to the
    // primitive's name. The others leave the marker in place. A revo of anything but a tube falls
    // back to the simple operation.
    Row const rows[] = {
        {"Camera", "Box", "createClassicSimple", "(unchanged)", "", "a camera is a plain component"},
        {"Prune", "Box", "createClassicPruning", "A_Box", "", "a prune leaves its primitive to the walk"},
        {"Tree", "Tube", "createClassicTree", "(unchanged)", "A_Tube", "a tree takes its primitive"},
        {"Horn", "Tube", "createClassicHorn", "(unchanged)", "A_Tube", "a horn takes its primitive"},
        {"Leaf", "Tube", "createClassicLeaf", "(unchanged)", "A_Tube", "a swept leaf takes its primitive"},
        {"Leaf", "Triangle1", "createClassicSimple", "A_Triangle1", "", "a flat leaf is a plain component"},
        {"Leaf", "Triangle2", "createClassicSimple", "A_Triangle2", "", "a flat leaf is a plain component"},
        {"Leaf", "Square", "createClassicSimple", "A_Square", "", "a flat leaf is a plain component"},
        {"Revo", "Tube", "createClassicRevo", "(unchanged)", "A_Tube", "a revo of a tube"},
        {"Revo", "Square", "createClassicSimple", "(unchanged)", "", "a revo of anything else is unknown"},
        {"PhiBall", "Box", "createClassicPhiball", "A_Box", "", "a phi-ball leaves its primitive to the walk"},
        {"Hydra", "Box", "createClassicHydra", "(unchanged)", "", "a hydra"},
        {"Wreath", "Box", "createClassicWreath", "(unchanged)", "", "a wreath"},
        {"HyperPatch", "Box", "createClassicHyperpatch", "(unchanged)", "", "a hyperpatch"},
        {"", "Box", "createClassicSimple", "A_Box", "", "no component block: a plain component"},
        {"Simple", "Box", "createClassicSimple", "A_Box", "", "a Simple block is no component block"},
    };
    for (Row const& row : rows) {
        CapturedMessages messages;
        Creation c;
        vd::StructData const data = structOf(row.component, "", std::string("Type \"") + row.primitive + "\"");
        EXPECT_EQ(c.create(data), "A") << row.why;
        EXPECT_EQ(c.special, row.special) << row.why;
        // The primitive first, then the component, and the component registered for the struct.
        ASSERT_EQ(c.loader.calls.size(), 2u) << row.why;
        EXPECT_EQ(c.loader.calls[0].name, std::string("A_") + row.primitive) << row.why;
        EXPECT_EQ(c.loader.calls[1].op, row.op) << row.why;
        // An empty string means the row does not check the primitive argument.
        if (*row.primitiveArgument) {
            EXPECT_EQ(c.loader.calls[1].other, row.primitiveArgument) << row.why;
        }
        // `objectExists` returns the name once it is registered, and "" otherwise.
        EXPECT_EQ(c.loader.objectExists("A"), "A") << row.why;
        ASSERT_FALSE(messages.debugs.empty());
        EXPECT_EQ(messages.debugs.front(), std::string("createComponent(A, ") + row.primitive + ")") << row.why;
        // Only the revo fallback logs "Unknown Component Type", and it follows that with the
        // component name as the last debug message.
        bool const unknown = std::string(row.component) == "Revo" && std::string(row.primitive) != "Tube";
        EXPECT_EQ(std::count(messages.debugs.begin(), messages.debugs.end(), "Unknown Component Type"), unknown ? 1 : 0)
            << row.why;
        if (unknown) {
            EXPECT_EQ(messages.debugs.back(), "Revo") << row.why;
        }
        // Only a camera adds a link segment: one distributed link at the identity.
        if (std::string(row.component) == "Camera") {
            ASSERT_EQ(c.links.size(), 1u);
            EXPECT_EQ(c.links[0].type, vd::LinkDistributed);
            ASSERT_EQ(c.links[0].links.size(), 1u);
            // The link frame must map a point onto itself, as the identity does.
            expectNear(c.links[0].links[0].frame * Point(1, 2, 3), Point(1, 2, 3));
        } else {
            EXPECT_THAT(c.links, IsEmpty()) << row.why;
        }
    }
}

TEST(ComponentCreation, AStructMadeBeforeIsAnsweredWithoutCreatingAgain) {
    Creation c;
    vd::StructData const data = structOf("Hydra", "", "Type \"Box\"");
    ASSERT_EQ(c.create(data), "A");
    std::size_t const made = c.loader.calls.size();
    // The second call returns the registered name, and the loader's call count stays the same.
    EXPECT_EQ(c.create(data), "A");
    EXPECT_EQ(c.loader.calls.size(), made);
}

TEST(ComponentCreation, AFailedCreationIsNotRegistered) {
    Creation c;
    // The loader refuses to make "A", so `create` returns "".
    c.loader.refuse = {"A"};
    EXPECT_EQ(c.create(structOf("Hydra", "", "Type \"Box\"")), "");
    EXPECT_EQ(c.loader.objectExists("A"), "");
    // The primitive was made and nothing holds it.
    EXPECT_THAT(c.loader.walkRecord().uninserted(), ElementsAre("A_Box"));
}

// Creation parameters

TEST(ComponentCreation, CreationParametersComeFromTheStructAndItsPrimitive) {
    Creation c;
    // Hiding is turned off for the hierarchy, so `hide` here can only come from the struct's Hide
    // line.
    c.help.hide = false;
    // The third argument fills the primitive block: its attractor lines and its transform, whose
    // braces hold a value, min and max. The fourth fills the struct's own lines, whose transform
    // places the component.
    vd::StructData const data =
        structOf("Hydra", "",
                 "Type \"Box\"\nAttractor_Mode 2\nAttractor_Center 0.3\nAttractor_Strength {1.5,-5,5}\n"
                 "Transform {\nTranslation {1,-50,50} {2,-50,50} {3,-50,50}\nScale {2,0,10} {3,0,10} {4,0,10}\n"
                 "Rotation {0.1,-1,1} {0.2,-1,1} {0.3,-1,1}\n}",
                 "Photo_Dir Z\nPhoto_Mode Vector\nPhoto {0.7,-1,1}\nExistence 0.2,0.8,\"id\",0,1\nHide\n"
                 "Switch {\n0x00ff\n}\nTransform {\nTranslation {1,0,0} {2,0,0} {3,0,0}\n"
                 "Rotation {0.4,0,0} {0.5,0,0} {0.6,0,0}\nScale {2,0,0} {1,0,0} {0.5,0,0}\n}\n");
    ASSERT_EQ(c.create(data), "A");
    vd::ComponentParams const& p = c.loader.calls[1].params;
    EXPECT_EQ(p.name, "A");
    EXPECT_TRUE(p.hide);
    EXPECT_DOUBLE_EQ(p.existenceStart, 0.2);
    EXPECT_DOUBLE_EQ(p.existenceEnd, 0.8);
    ASSERT_EQ(p.switches.size(), 1u);
    // The Switch block gives one bitset with the written mask.
    EXPECT_EQ(p.switches[0].to_ulong(), 0x00ffu);
    EXPECT_EQ(p.photoAxis, 2);
    // Photo_Mode Vector maps to mode 0.
    EXPECT_EQ(p.photoMode, 0);
    EXPECT_DOUBLE_EQ(p.photoValue, 0.7);
    EXPECT_EQ(p.primitiveType, "Box");
    EXPECT_TRUE(p.smooth);
    EXPECT_EQ(p.attractorMode, 2);
    EXPECT_DOUBLE_EQ(p.attractorCenter, 0.3);
    EXPECT_DOUBLE_EQ(p.attractorStrength, 1.5);
    expectNear(p.primitiveTranslation, Point(1, 2, 3));
    expectNear(p.primitiveScale, Point(2, 3, 4));
    expectNear(p.primitiveRotation, Point(0.1, 0.2, 0.3));
    // The test includes a point off the axes, so the whole matrix is checked against translation,
    // rotation, scale and the unit done by hand.
    for (Point q : {Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1), Point(1, -2, 3)})
        expectNear(p.matrix * q, placedByHand(q, {1, 2, 3}, {0.4, 0.5, 0.6}, {2, 1, 0.5}, unit));
}

TEST(ComponentCreation, PhotoDirectionIsAnUpperCaseAxisLetter) {
    struct Row {
        char const* line;
        int axis;
    };
    // Only the upper-case letters X, Y and Z map to 0, 1 and 2. A lower-case letter, a quoted
    // letter or a missing line gives 1.
    Row const rows[] = {{"Photo_Dir X", 0}, {"Photo_Dir Y", 1}, {"Photo_Dir Z", 2}, {"Photo_Dir x", 1},
                        {"Photo_Dir \"X\"", 1}, {"", 1}};
    for (Row const& row : rows) {
        Creation c;
        c.create(structOf("", "", "", std::string(row.line) + "\n"));
        EXPECT_EQ(c.loader.calls.back().params.photoAxis, row.axis) << row.line;
    }
}

TEST(ComponentCreation, AHiddenHierarchyHidesTheComponent) {
    Creation c;
    // A hidden hierarchy hides the component even without a Hide line.
    c.help.hide = true;
    c.create(structOf("", ""));
    EXPECT_TRUE(c.loader.calls.back().params.hide);
}

// Argument tables

TEST(ComponentCreation, TreeArguments) {
    std::string const lines =
        "Segments {7,1,100}\nLen {3,1,4}\nIniScale {0.5,0,1}\nTop FALSE\nBranch_Num {30,1,100}\n"
        "KruschtlKnots {4,0,10}\nPairs 70000\nVersion 6\nSpline\n" +
        block("Knots", {{0, 0, 0}, {0, 3, 0}, {0, 4, 0}}) + "\n" + block("Shape", {{0, 0.5, 0}, {1, 0.5, 0}}) +
        "\n" + block("Deviate", {{0, 0.2, 0}, {0.5, 0.2, 0}, {1, 0.2, 0}}) + "\n" +
        block("Kruschtl", {{0, 0.1, 0}, {1, 0.3, 0}}) + "\n" +
        block("Branchiness", {{0, 0, 0}, {0.5, 1, 0}, {1, 0.5, 0}}) + "\n" +
        block("Screw", {{0, 0.5, 0}, {1, 1, 0}}) + "\n" + block("Angle", {{0, 0.25, 0}, {1, 0.5, 0}}) + "\n" +
        block("Dense", {{0, 1, 0}, {1, 2, 0}}) + "\n" + block("Scale", {{0, 0.9, 0}, {1, 0.1, 0}}) + "\n" +
        block("GeomScale", {{0, 2, 0}, {1, 3, 0}}) + "\n" + block("Phototropism", {{0, 0.6, 0}, {1, 0.7, 0}}) +
        "\n" + block("Gravitropism", {{0, 0.8, 0}, {1, 0.9, 0}});
    Creation c;
    ASSERT_EQ(c.create(structOf("Tree", lines, "Type \"Tube\"\nDisplace 0.1,0.2,\"id\",-1,1\nSeparator TRUE")), "A");
    LoaderCall const& t = c.loader.calls.back();
    ASSERT_EQ(t.op, "createClassicTree");
    EXPECT_EQ(t.other, "A_Tube");
    // The numbers are the unit, then Segments, Len, IniScale, Branch_Num and KruschtlKnots, each
    // taking the first value of its braces.
    EXPECT_THAT(t.numbers, ElementsAre(unit, 7.0, 3.0, 0.5, 30.0, 4.0));
    EXPECT_THAT(t.flags, ElementsAre(false, true));
    // Pairs cut to 16 bits: 70000 - 65536.
    EXPECT_THAT(t.ints, ElementsAre(4464, 6));
    ASSERT_EQ(t.curves.size(), 12u);
    expectLine(t.curves[0], 0, 1, 0.5, 0.5, "id", "shape: a flat profile collapses to its ends");
    expectCurve(t.curves[1], 0, 1, {{0, 0.2}, {0.5, 0.2}, {1, 0.2}}, "id", "deviate: never collapsed");
    expectLine(t.curves[2], 0, 1, 0.1, 0.3, "id", "kruschtl");
    expectCurve(t.curves[3], 0, 1, {{0, 0}, {0.5, 1}, {1, 0.5}}, "id", "branchiness");
    for (unsigned i = 0; i < t.curves[3].getCvCount(); ++i)
        EXPECT_EQ(t.curves[3].getCv(i)->getInterpolation(), vd::InterpLinear) << "branchiness vertex " << i;
    // The screw is stretched over [0, 2π], and its ends are multiplied by the same factor.
    expectLine(t.curves[4], 0, 2 * pi, 0.5 * 3.2360678, 3.2360678, "id", "screw, scaled by the classic constant");
    expectLine(t.curves[5], 0, pi, 0.25 * pi, 0.5 * pi, "id", "angle, from [0, 1] onto [0, pi]");
    expectLine(t.curves[6], 0, 4, 1, 2, "id", "dense");
    expectLine(t.curves[7], 0, 1, 0.9, 0.1, "id", "scale");
    expectLine(t.curves[8], 0, 4, 2, 3, "id", "geometry scale");
    expectLine(t.curves[9], 0, 1, 0.6, 0.7, "id", "phototropism");
    expectLine(t.curves[10], 0, 1, 0.8, 0.9, "id", "gravitropism");
    // Displace comes from the primitive block's range line.
    expectLine(t.curves[11], -1, 1, 0.1, 0.2, "id", "displace");
    // The knots keyed by the share of the path walked to them, in file units.
    auto const& keys = t.classic.keys();
    ASSERT_EQ(keys.size(), 3u);
    auto key = keys.begin();
    EXPECT_DOUBLE_EQ(key->first, 0.0);
    EXPECT_DOUBLE_EQ((++key)->first, 0.75);
    expectNear(key->second, Point(0, 3, 0));
    EXPECT_DOUBLE_EQ((++key)->first, 1.0);
    expectNear(key->second, Point(0, 4, 0));
}

TEST(ComponentCreation, ATreeTurnsByItsVersionBeforeItsPlacement) {
    struct Row {
        int version;
        double turn;
    };
    // Version 5 turns by π about z, and versions 6 and 7 turn by -π/2. The turn is applied to a
    // point before the struct's placement.
    for (Row const row : {Row{5, pi}, Row{6, -pi / 2}, Row{7, -pi / 2}}) {
        Creation c;
        c.create(structOf("Tree", "Version " + std::to_string(row.version), "",
                          "Transform {\nTranslation {1,0,0} {2,0,0} {3,0,0}\nRotation {0.4,0,0} {0.5,0,0} "
                          "{0.6,0,0}\n}\n"));
        mt::BaseMatrix<double> const& m = c.loader.calls.back().params.matrix;
        for (Point q : {Point(1, 0, 0), Point(0, 1, 0), Point(1, -2, 3)})
            expectNear(m * q, placedByHand(loadertest::aboutZ(q, row.turn), {1, 2, 3}, {0.4, 0.5, 0.6}, {1, 1, 1}, unit));
    }
}

TEST(ComponentCreation, TreeKnotsWithoutLengthAreSpreadEvenly) {
    Creation c;
    // The knots all coincide, so the path has no length, and the keys fall back to an even spread.
    c.create(structOf("Tree", "Spline\n" + block("Knots", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}})));
    std::vector<double> keys;
    for (auto const& [key, point] : c.loader.calls.back().classic.keys())
        keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre(0.0, 0.5, 1.0));

    // Without the Spline line the knots are not used.
    Creation without;
    without.create(structOf("Tree", block("Knots", {{0, 0, 0}, {0, 1, 0}})));
    EXPECT_TRUE(without.loader.calls.back().classic.keys().empty());
}

// Curve formulas here use "cos" and "frame", so the recorded curves show which formulas are
// converted and which are kept.
std::string const hornLeafLines = "Len {3,1,20}\nSmooth\nSpline\n" + block("Knots", {{0, 0, 0}, {0, 0, 40}}) +
                                  "\nShape 0,0,\"cos\",-2,2\nRotX 0.1,0.2,\"frame\",-1,1\nRotY 0.3,0.4,\"id\",-1,1\n"
                                  "RotZ 0.5,0.6,\"id\",-1,1\nTrX 1,2,\"id\",-3,3\nTrY 3,4,\"id\",-5,5\n"
                                  "Dense 0,0,\"cos\",-3,3\nScrew 0,0,\"cos\",-4,4\nFlap 1,-1,\"id\",-2,2\n"
                                  "Scale 2,3,\"id\",0,5\nSteps 5,6,\"id\",1,50\n" +
                                  block("Phototropism", {{0, 0.6, 0}, {1, 0.7, 0}}) + "\n" +
                                  block("Gravitropism", {{0, 0.8, 0}, {1, 0.9, 0}});
std::string const sweptPrimitive = "Type \"Tube\"\nDisplace 0,0,\"cos\",-1,1\nSeparator TRUE";

/// The curves shared by horns and leaves, at their places in the recorded list.
void expectHornLeafCurves(std::vector<vd::CurveParam> const& curves, vd::CurveParam const& scale) {
    // Shape and screw are taken as written; the others go through the range conversion, whose
    // constant stands for a cosine from 0 to 0 and whose formulas use the new variable names.
    expectLine(curves[0], -2, 2, 0, 0, "cos", "shape, taken as written");
    expectLine(curves[1], -1, 1, 0.1, 0.2, "f", "rotX, with a converted formula");
    expectLine(curves[2], -1, 1, 0.3, 0.4, "id", "rotY");
    expectLine(curves[3], -1, 1, 0.5, 0.6, "id", "rotZ");
    expectLine(curves[4], -3, 3, 1, 2, "id", "trX");
    expectLine(curves[5], -5, 5, 3, 4, "id", "trY");
    expectLine(curves[6], -1, 2, 1, 1, "id", "dense, a cosine from 0 to 0");
    expectLine(curves[7], -4, 4, 0, 0, "cos", "screw, taken as written");
    expectLine(curves[8], -2, 2, 1, -1, "id", "flap");
    expectLine(curves[9], scale.getMin(), scale.getMax(), vertices(scale).front().second,
               vertices(scale).back().second, "id", "scale");
}

TEST(ComponentCreation, HornArguments) {
    Creation c;
    ASSERT_EQ(c.create(structOf("Horn", "Segments {12,1,100}\nMoveScale 2.5\nTop FALSE\n" + hornLeafLines,
                                sweptPrimitive)),
              "A");
    LoaderCall const& h = c.loader.calls.back();
    ASSERT_EQ(h.op, "createClassicHorn");
    EXPECT_EQ(h.other, "A_Tube");
    // The numbers are the unit, Segments 12, MoveScale 2.5 and Len 3.
    EXPECT_THAT(h.numbers, ElementsAre(unit, 12.0, 2.5, 3.0));
    EXPECT_THAT(h.flags, ElementsAre(false, true, true));
    ASSERT_EQ(h.curves.size(), 12u);
    expectHornLeafCurves(h.curves, vd::CurveParam(0, 5, 2, 3, "id"));
    // Steps and displace follow the ten shared curves.
    expectLine(h.curves[10], 1, 50, 5, 6, "id", "steps");
    expectLine(h.curves[11], -1, 2, 1, 1, "id", "displace, a cosine from 0 to 0");
    // The path at size 20: the points as they are.
    ASSERT_EQ(h.classic.keys().size(), 2u);
    expectNear(h.classic.keys().rbegin()->second, Point(0, 0, 40));
}

TEST(ComponentCreation, AnAppliedShapeIsTheProfileAlongY) {
    Creation c;
    // Each point's y gives the position along the curve, scaled to [0, 1] (0, 5 and 10 become 0,
    // 0.5 and 1). Its x gives the value, and the range spans the values 0.5 to 2.
    c.create(structOf("Horn", "ApplyShape\n" + block("Shape", {{1, 0, 0}, {2, 5, 0}, {0.5, 10, 0}})));
    expectCurve(c.loader.calls.back().curves[0], 0.5, 2, {{0, 1}, {0.5, 2}, {1, 0.5}}, "id", "shape");
}

TEST(ComponentCreation, LeafArguments) {
    struct Row {
        char const* structLines;
        char const* componentLines;
        bool hasChildren;
    };
    // Ribs are hung under the leaf as its children are: either kind makes it a leaf with children.
    for (Row const row : {Row{"", "", false}, Row{"Children {\n\"X\"\n}\n", "", true},
                          Row{"", "Ribs {\n\"X\"\n}\n", true}}) {
        Creation c;
        ASSERT_EQ(c.create(structOf("Leaf", "Segments 6\n" + hornLeafLines + "\n" + row.componentLines, sweptPrimitive,
                                    row.structLines)),
                  "A");
        LoaderCall const& l = c.loader.calls.back();
        ASSERT_EQ(l.op, "createClassicLeaf");
        EXPECT_EQ(l.other, "A_Tube");
        // The numbers are the unit, Segments 6 and Len 3. The first flag says whether the leaf has
        // children.
        EXPECT_THAT(l.numbers, ElementsAre(unit, 6.0, 3.0));
        EXPECT_THAT(l.flags, ElementsAre(row.hasChildren, true));
        ASSERT_EQ(l.curves.size(), 13u);
        // A leaf's Scale line is a set of vectors, so its scale curve is the default range's.
        expectHornLeafCurves(l.curves, vd::CurveParam(0, 5, 1, 1, "id"));
        // A leaf adds its tropism curves and displace after the ten shared ones, for 13 curves in
        // all.
        expectLine(l.curves[10], 0, 1, 0.6, 0.7, "id", "phototropism");
        expectLine(l.curves[11], 0, 1, 0.8, 0.9, "id", "gravitropism");
        expectLine(l.curves[12], -1, 2, 1, 1, "id", "displace");
        EXPECT_EQ(l.classic.keys().size(), 2u);
    }
}

TEST(ComponentCreation, RevoArguments) {
    Creation c;
    c.create(structOf("Revo", block("Shape", {{1, 2, 3}, {4, 5, 6}}), "Type \"Tube\"\nDisplace 1,2,\"id\",0,3"));
    LoaderCall const& r = c.loader.calls.back();
    ASSERT_EQ(r.op, "createClassicRevo");
    EXPECT_EQ(r.other, "A_Tube");
    // Only the depth is a length.
    ASSERT_EQ(r.points.size(), 2u);
    // x and y are kept and z is multiplied by 10, so (1, 2, 3) becomes (1, 2, 30).
    expectNear(r.points[0], Point(1, 2, 30));
    expectNear(r.points[1], Point(4, 5, 60));
    expectLine(r.curves[0], 0, 3, 1, 2, "id", "displace");
}

TEST(ComponentCreation, PhiballArguments) {
    Creation c;
    c.create(structOf("PhiBall", "Number {20,1,500}\nRadius {2,0,10}\nInfluence {0.5,0,1}\nFan 0,0,\"cos\",-1,1\n"
                                 "Scale 2,3,\"id\",0,5\nTrans 1,2,\"id\",-10,10"));
    LoaderCall const& p = c.loader.calls.back();
    ASSERT_EQ(p.op, "createClassicPhiball");
    // The numbers are the unit, Number, Radius and Influence. The radius is passed as written,
    // whereas the wreath's translation is multiplied by the unit.
    EXPECT_THAT(p.numbers, ElementsAre(unit, 20.0, 2.0, 0.5));
    ASSERT_EQ(p.curves.size(), 4u);
    // The default Angle range 1,1,"phi",-10,10: the golden angle, without a formula.
    expectLine(p.curves[0], 2 * pi / (-10 * phi), 2 * pi / (10 * phi), 2 * pi / phi, 2 * pi / phi, "id", "angle");
    expectLine(p.curves[1], -1, 1, 0, 0, "cos", "fan, taken as written");
    expectLine(p.curves[2], 0, 5, 2, 3, "id", "scale");
    expectLine(p.curves[3], -10, 10, 1, 2, "id", "trans");
}

TEST(ComponentCreation, PhiballAngleIsAFullTurnDividedByTheRange) {
    struct Row {
        char const* range;
        double min, max, start, end;
        char const* expression;
        char const* why;
    };
    // The ends become 2π divided by the start and end values, and the range becomes 2π divided by
    // min and max. For example, "2,4,sin,1,8" gives ends π and π/2 and a range of 2π to 2π/8. A
    // "phi" formula divides by φ as well and is replaced by "id".
    Row const rows[] = {
        {"1,1,\"id\",-10,10", 2 * pi / -10, 2 * pi / 10, 2 * pi, 2 * pi, "id", "a plain range"},
        {"1,1,\"phi\",-10,10", 2 * pi / (-10 * phi), 2 * pi / (10 * phi), 2 * pi / phi, 2 * pi / phi, "id",
         "a golden range"},
        {"2,4,\"sin\",1,8", 2 * pi, 2 * pi / 8, pi, pi / 2, "sin", "the formula as written"},
        {"0,2,\"id\",0,4", 0, pi / 2, 0, pi, "id", "a range value of 0 gives 0, not an infinite angle"},
        {"0,1,\"phi\",0,10", 0, 2 * pi / (10 * phi), 0, 2 * pi / phi, "id", "also for a golden range"},
        {"3e-308,1,\"id\",-1,1", -2 * pi, 2 * pi, 0, 2 * pi, "id", "a value whose angle overflows gives 0"},
    };
    for (Row const& row : rows) {
        Creation c;
        c.create(structOf("PhiBall", std::string("Angle ") + row.range));
        vd::CurveParam const& angle = c.loader.calls.back().curves[0];
        expectLine(angle, row.min, row.max, row.start, row.end, row.expression, row.why);
        // No vertex value may be infinite, including the one for 3e-308, where 2π / 3e-308 would
        // overflow.
        for (auto [x, y] : vertices(angle))
            EXPECT_TRUE(std::isfinite(y)) << row.why;
        EXPECT_TRUE(std::isfinite(angle.getMin()) && std::isfinite(angle.getMax())) << row.why;
    }
}

TEST(ComponentCreation, HydraWreathHyperpatchAndPruneArguments) {
    {
        Creation c;
        c.create(structOf("Hydra", "Number {6,1,500}\nSpin 0.1,0.2,\"id\",-1,1\nTwist 0.3,0.4,\"id\",-1,1\n"
                                   "Fan 0.5,0.6,\"id\",0,3\nScale 2,3,\"id\",0,5"));
        LoaderCall const& h = c.loader.calls.back();
        ASSERT_EQ(h.op, "createClassicHydra");
        // A hydra's numbers are the unit and its Number.
        EXPECT_THAT(h.numbers, ElementsAre(unit, 6.0));
        ASSERT_EQ(h.curves.size(), 4u);
        expectLine(h.curves[0], -1, 1, 0.1, 0.2, "id", "spin");
        expectLine(h.curves[1], -1, 1, 0.3, 0.4, "id", "twist");
        expectLine(h.curves[2], 0, 3, 0.5, 0.6, "id", "fan");
        expectLine(h.curves[3], 0, 5, 2, 3, "id", "scale");
    }
    {
        Creation c;
        c.create(structOf("Wreath", "Number {8,1,500}\nTranslation {2.5,0,10}"));
        // The radius is a length: times the unit scale.
        EXPECT_THAT(c.loader.calls.back().numbers, ElementsAre(8.0, 25.0));
    }
    {
        Creation c;
        c.create(structOf("HyperPatch", block("Patch_Points", {{1, 2, 3}, {4, 5, 6}})));
        LoaderCall const& p = c.loader.calls.back();
        ASSERT_EQ(p.points.size(), 2u);
        // Patch points are passed in file units, without the unit scale.
        expectNear(p.points[1], Point(4, 5, 6));
    }
    {
        Creation c;
        c.create(structOf("Prune", "Method 3"));
        // The prune's Method value is its only int.
        EXPECT_THAT(c.loader.calls.back().ints, ElementsAre(3));
    }
}

} // namespace
