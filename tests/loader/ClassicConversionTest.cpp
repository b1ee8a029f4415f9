/*
 * Tests the conversion of classic plant-file values into curves, maps, splines and matrices.
 * Ranges become two-vertex linear curves, classic expressions are rewritten as formula text, point
 * lists become value maps or curves along an axis, and paths become splines keyed by their share
 * of the length. Most cases are table rows whose why text names the rule; vertices and printed
 * bring curves to (x, y) maps and printed formula text so they compare with plain values.
 * Placement matrices are checked both against fixed results and against placedByHand. The last
 * tests read a whole struct through readStruct and check which ComponentParams fields
 * getInitialComponentParams fills and which it leaves at their defaults.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ClassicConversion.h"
#include "LoaderTestSupport.h"
#include "vd/Message.h"

using loadertest::CapturedMessages;
using loadertest::expectNear;
using loadertest::placedByHand;
using loadertest::readStruct;
using mt::Point;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr double pi = std::numbers::pi;

using Map = std::map<double, double>;

/// The curve's vertices as (x, y) pairs in order, ends included.
Map vertices(vd::CurveParam const& c) {
    // A std::map orders the vertices by x; a second vertex with an equal x would be dropped.
    Map out;
    for (unsigned i = 0; i < c.getCvCount(); ++i)
        out.emplace(c.getCv(i)->getX(), c.getCv(i)->getY());
    return out;
}

/// A formula as a curve prints it.
std::string printed(std::string const& formula) {
    // Runs the formula through a curve and reads it back, so expectations are compared in the same
    // printed form that a curve stores.
    return vd::CurveParam(0, 1, 0, 0, formula).getExpression();
}

// Ranges

struct RangeCase {
    char const* why;
    // RangeData rows list start, end, expression, min and max, in that order.
    vd::RangeData range;
    double min, max, y0, y1;
    std::string expression;
};
void PrintTo(RangeCase const& c, std::ostream* os) {
    *os << c.why;
}

class RangeConvert : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeConvert, GivesTheCurve) {
    RangeCase const& c = GetParam();
    CapturedMessages messages;
    // The curve takes its bounds from min and max and gets linear vertices at x 0 and 1, whose y
    // values are the range's start and end.
    vd::CurveParam const curve = vd::rangeConvert(c.range);
    EXPECT_EQ(curve.getMin(), c.min) << c.why;
    EXPECT_EQ(curve.getMax(), c.max) << c.why;
    EXPECT_THAT(vertices(curve), ElementsAre(std::pair(0.0, c.y0), std::pair(1.0, c.y1))) << c.why;
    EXPECT_EQ(curve.getCv(0)->getInterpolation(), vd::InterpLinear);
    EXPECT_EQ(curve.getCv(1)->getInterpolation(), vd::InterpLinear);
    // A curve keeps its formula in printed form.
    EXPECT_EQ(curve.getExpression(), printed(c.expression)) << c.why;
}

// Only the exact text "cos" or "cos(x)" with start and end both 0 becomes the constant 1: bounds
// -1 to 2, both vertices at 1, and formula "id".
INSTANTIATE_TEST_SUITE_P(
    Conversion, RangeConvert,
    ::testing::Values(
        RangeCase{"cos from 0 to 0 is the constant 1", {0, 0, "cos", -1, 1}, -1, 2, 1, 1, "id"},
        RangeCase{"so is cos(x) from 0 to 0", {0, 0, "cos(x)", -5, 5}, -1, 2, 1, 1, "id"},
        RangeCase{"a non-zero start keeps the cosine", {0.5, 0, "cos", -1, 1}, -1, 1, 0.5, 0, "cos"},
        RangeCase{"a non-zero end keeps it too", {0, 0.25, "cos", -1, 1}, -1, 1, 0, 0.25, "cos"},
        RangeCase{"only the exact text is special", {0, 0, "cos(u)", -1, 1}, -1, 1, 0, 0, "cos(u)"},
        RangeCase{"the expression is converted", {0, 1, "sin(iter()+1)", -2, 3}, -2, 3, 0, 1, "sin(i+1)"},
        RangeCase{"a plain range keeps its bounds", {1, 2, "id", 0, 5}, 0, 5, 1, 2, "id"},
        RangeCase{"the default primitive displacement", {0, 0, "rnd", -0.5, 0.5}, -0.5, 0.5, 0, 0, "rnd"}));

// Expressions

struct ExpressionCase {
    char const* why;
    std::string classic;
    std::string formula;
};
void PrintTo(ExpressionCase const& c, std::ostream* os) {
    *os << c.why;
}

class ExpressionConvert : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionConvert, RewritesTheText) {
    ExpressionCase const& c = GetParam();
    EXPECT_EQ(vd::expressionConvert(c.classic), c.formula) << c.why;
}

// frame, iter, ftime, chdrn and rec become f, i, a, n and 0. The one character after such a name
// is dropped, and if it opens a group, that whole group is dropped: "frame*2" gives "f2". The scan
// ends at the first blank or tab, and every group still open is then closed.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ExpressionConvert,
    ::testing::Values(
        ExpressionCase{"the argument list after a variable goes", "frame()*2", "f*2"},
        ExpressionCase{"so does an operator after it", "frame*2", "f2"},
        ExpressionCase{"inside a group", "sin(iter()+1)", "sin(i+1)"},
        ExpressionCase{"rec is the number zero", "rec()", "0"},
        ExpressionCase{"the scan stops at the first blank", "2 * frame()", "2"},
        ExpressionCase{"a blank inside a group ends that group's text", "sin(x + 1)", "sin(x)"},
        ExpressionCase{"an unclosed group is closed", "sin(x", "sin(x)"},
        ExpressionCase{"ftime", "ftime()", "a"},
        ExpressionCase{"chdrn, dropping the operator after it", "chdrn/2", "n2"},
        ExpressionCase{"a variable alone", "iter", "i"},
        ExpressionCase{"a variable at the end keeps what came before", "x-frame", "x-f"},
        ExpressionCase{"a group holding only a variable keeps its parentheses", "(frame)", "(f)"},
        ExpressionCase{"nested groups", "((frame()))", "((f))"},
        ExpressionCase{"two variables", "rec()+iter(2)", "0+i"},
        ExpressionCase{"a function of a variable", "noise(frame()*0.5)", "noise(f*0.5)"},
        ExpressionCase{"a closing parenthesis outside a pair is text", "a)b", "a)b"},
        ExpressionCase{"an empty group stays", "rnd()", "rnd()"},
        ExpressionCase{"other names stay", "framex", "framex"},
        ExpressionCase{"nothing", "", ""},
        ExpressionCase{"a leading blank leaves nothing", " x", ""},
        ExpressionCase{"a tab is a blank", "x\ty", "x"},
        ExpressionCase{"two unclosed groups close in turn", "((", "(())"}));

TEST(ExpressionConvert, DeepNestingDoesNotExhaustTheStack) {
    // Far deeper than any call stack could follow one call per level.
    std::size_t const depth = 200000;
    std::string const open(depth, '('), close(depth, ')');
    EXPECT_EQ(vd::expressionConvert(open + "frame()" + close), open + "f" + close);
    // Every unclosed parenthesis is closed at the end, so depth closing parentheses follow "x".
    EXPECT_EQ(vd::expressionConvert(open + "x"), open + "x" + close);
}

TEST(IsOp, TheFourOperatorsOnly) {
    for (char c : std::string("+-*/"))
        EXPECT_TRUE(vd::isOp(c)) << c;
    for (char c : std::string("()^% x.0,"))
        EXPECT_FALSE(vd::isOp(c)) << c;
}

// Point lists

struct SplineMapCase {
    char const* why;
    std::vector<Point> points;
    bool collapse;
    Map expected;
};
void PrintTo(SplineMapCase const& c, std::ostream* os) {
    *os << c.why;
}

class SplineConvert : public ::testing::TestWithParam<SplineMapCase> {};

TEST_P(SplineConvert, GivesTheMap) {
    SplineMapCase const& c = GetParam();
    // The map goes from x to y, ordered by x, with z ignored. With collapse set, values that all
    // lie within 1e-8 of each other become the two entries 0 and 1, holding the first value.
    EXPECT_EQ(vd::splineConvert(c.points, c.collapse), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, SplineConvert,
    ::testing::Values(
        SplineMapCase{"equal values collapse", {{0, 3, 0}, {0.5, 3, 0}, {1, 3, 0}}, true, {{0, 3}, {1, 3}}},
        SplineMapCase{"without the flag they stay", {{0, 3, 0}, {0.5, 3, 0}, {1, 3, 0}}, false,
                      {{0, 3}, {0.5, 3}, {1, 3}}},
        SplineMapCase{"within 1e-8 counts as equal", {{0.2, 3, 0}, {0.7, 3 + 0.5e-8, 0}}, true, {{0, 3}, {1, 3}}},
        SplineMapCase{"beyond 1e-8 does not", {{0.2, 3, 0}, {0.7, 3 + 2e-8, 0}}, true, {{0.2, 3}, {0.7, 3 + 2e-8}}},
        SplineMapCase{"a single point collapses onto both ends", {{0.4, 2, 0}}, true, {{0, 2}, {1, 2}}},
        SplineMapCase{"the first of equal keys counts", {{0, 1, 0}, {0, 2, 0}, {1, 3, 0}}, false, {{0, 1}, {1, 3}}},
        SplineMapCase{"keys are ordered, z is ignored", {{1, 1, 9}, {0, 2, 8}}, true, {{0, 2}, {1, 1}}},
        SplineMapCase{"no point, no entry", {}, true, {}}));

TEST(SplineConvert, RescalesTheValues) {
    std::vector<Point> const angle{{0, 0.4, 0}, {0.5, 0.4, 0}, {1, 0.6, 0}};
    // This overload rescales each value from the first range to the second: 0.4 in [0, 1] becomes
    // 0.4 * pi in [0, pi].
    Map const m = vd::splineConvert(0, 1, 0, pi, angle);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_DOUBLE_EQ(m.at(0), 0.4 * pi);
    EXPECT_DOUBLE_EQ(m.at(0.5), 0.4 * pi);
    EXPECT_DOUBLE_EQ(m.at(1), 0.6 * pi);
    // From [1, 3] to [10, 20]: 2 is the middle; the map is the collapsed one.
    EXPECT_EQ(vd::splineConvert(1, 3, 10, 20, {{0.3, 2, 0}, {0.6, 2, 0}}), (Map{{0, 15}, {1, 15}}));
}

// Profiles

struct ShapeCase {
    char const* why;
    std::vector<Point> points;
    int axis;
    double min, max;
    Map vertices;
};
void PrintTo(ShapeCase const& c, std::ostream* os) {
    *os << c.why;
}

class ShapeToCurve : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeToCurve, SpreadsTheRunOverTheParameter) {
    ShapeCase const& c = GetParam();
    // Each point's coordinate on the axis is placed by its share between the lowest and highest
    // such coordinate, and its x becomes the value there. Bounds run from the smallest x to the
    // largest.
    vd::CurveParam const curve = vd::shapeToCurve(c.points, c.axis, true);
    EXPECT_EQ(curve.getMin(), c.min) << c.why;
    EXPECT_EQ(curve.getMax(), c.max) << c.why;
    EXPECT_EQ(vertices(curve), c.vertices) << c.why;
    EXPECT_EQ(curve.getExpression(), printed("id"));
}

std::vector<Point> const shape{{1, 0, 0}, {2, 5, 0}, {0.5, 10, 0}};
std::vector<Point> const shapeZ{{1, 7, 0}, {2, 7, 5}, {0.5, 7, 10}};
Map const constant{{0, 1}, {1, 1}};

// In shape, y values 0, 5 and 10 land at 0, 0.5 and 1 with x values 1, 2 and 0.5, so the bounds
// are 0.5 and 2. Fewer than two points, or no spread along the axis, gives the constant 1 with
// bounds -0.1 and 1.1.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ShapeToCurve,
    ::testing::Values(
        ShapeCase{"along y", shape, 1, 0.5, 2, {{0, 1}, {0.5, 2}, {1, 0.5}}},
        ShapeCase{"along z", shapeZ, 2, 0.5, 2, {{0, 1}, {0.5, 2}, {1, 0.5}}},
        ShapeCase{"axis 0 is taken as y", shape, 0, 0.5, 2, {{0, 1}, {0.5, 2}, {1, 0.5}}},
        ShapeCase{"axis 7 is taken as z", shapeZ, 7, 0.5, 2, {{0, 1}, {0.5, 2}, {1, 0.5}}},
        ShapeCase{"the run may go backwards", {{3, 10, 0}, {1, 0, 0}}, 1, 1, 3, {{0, 1}, {1, 3}}},
        ShapeCase{"the first of equal keys counts", {{1, 0, 0}, {2, 5, 0}, {3, 5, 0}, {4, 10, 0}}, 1, 1, 4,
                  {{0, 1}, {0.5, 2}, {1, 4}}},
        ShapeCase{"a single point is the constant 1", {{2, 3, 4}}, 1, -0.1, 1.1, constant},
        ShapeCase{"no point is the constant 1", {}, 1, -0.1, 1.1, constant},
        ShapeCase{"no run along the axis is the constant 1, not 0 / 0", {{1, 3, 0}, {2, 3, 1}}, 1, -0.1, 1.1,
                  constant},
        ShapeCase{"a run wider than the double range stays finite", {{1, -1e308, 0}, {2, 1e308, 0}}, 1, 1, 2,
                  {{0, 1}, {1, 2}}}));

TEST(ShapeToCurve, LinearEndsAsAsked) {
    // The third argument chooses between linear and smooth interpolation at the curve's end
    // vertices.
    EXPECT_EQ(vd::shapeToCurve(shape, 1, true).getCv(0)->getInterpolation(), vd::InterpLinear);
    EXPECT_EQ(vd::shapeToCurve(shape, 1, false).getCv(0)->getInterpolation(), vd::InterpSmooth);
    EXPECT_EQ(vd::shapeToCurve(shape, 1, false).getCv(2)->getInterpolation(), vd::InterpSmooth);
}

// Paths

struct PathCase {
    char const* why;
    std::vector<Point> points;
    double size;
    std::vector<std::pair<double, Point>> keys;
};
void PrintTo(PathCase const& c, std::ostream* os) {
    *os << c.why;
}

class ClassicSplineCreate : public ::testing::TestWithParam<PathCase> {};

TEST_P(ClassicSplineCreate, KeysThePointsByTheirShareOfTheLength) {
    PathCase const& c = GetParam();
    // Each key is the running path length divided by the total. Points are scaled by size / 20, as
    // the rows show: size 20 keeps them, 40 doubles them, 10 halves them.
    vd::ClassicSpline const s = vd::classicSplineCreate(c.points, c.size);
    EXPECT_EQ(s.tension(), vd::ClassicSpline::defaultTension);
    ASSERT_EQ(s.keys().size(), c.keys.size()) << c.why;
    auto it = s.keys().begin();
    for (auto const& [key, point] : c.keys) {
        EXPECT_DOUBLE_EQ(it->first, key) << c.why;
        expectNear(it->second, point);
        ++it;
    }
}

// With segment lengths 3 and 1, the keys are 0, 3/4 and 1. Zero total length spreads the keys
// evenly by index. A repeated point gives a repeated key, and the later point replaces the earlier
// one.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ClassicSplineCreate,
    ::testing::Values(
        PathCase{"lengths 3 and 1", {{0, 0, 0}, {0, 3, 0}, {0, 4, 0}}, 20, {{0, {0, 0, 0}}, {0.75, {0, 3, 0}}, {1, {0, 4, 0}}}},
        PathCase{"size 40 doubles the points", {{0, 0, 0}, {0, 3, 0}, {0, 4, 0}}, 40,
                 {{0, {0, 0, 0}}, {0.75, {0, 6, 0}}, {1, {0, 8, 0}}}},
        PathCase{"no length: spread evenly", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 20,
                 {{0, {1, 1, 1}}, {0.5, {1, 1, 1}}, {1, {1, 1, 1}}}},
        PathCase{"a single point at 0, not 0 / 0", {{2, 4, 6}}, 10, {{0, {1, 2, 3}}}},
        PathCase{"a point revisited replaces the earlier key", {{0, 0, 0}, {0, 2, 0}, {0, 2, 0}, {0, 4, 0}}, 20,
                 {{0, {0, 0, 0}}, {0.5, {0, 2, 0}}, {1, {0, 4, 0}}}},
        PathCase{"no point, no key", {}, 20, {}}));

// Placement

TEST(GetTransformation, MovesPointsAsTheTrigonometrySays) {
    struct Case {
        char const* why;
        mt::Vector t, r, s;
        double unit;
        Point in, out;
    };
    // Only the translation is multiplied by unit: scale 2 takes (1,1,1) to (2,2,2), and adding 100
    // * (1,2,3) gives (102,202,302). The x and z turns use minus their angle, and the y turn uses
    // plus its angle. Scaling comes first, then the turns, then the move: with z turned by pi and
    // unit 2, (1,0,0) goes to (-1,0,0) and then to (9,0,0).
    Case const cases[] = {
        {"only the translation takes the unit", {1, 2, 3}, {0, 0, 0}, {2, 2, 2}, 100, {1, 1, 1}, {102, 202, 302}},
        {"x is turned by minus its angle", {0, 0, 0}, {pi / 2, 0, 0}, {1, 1, 1}, 1, {0, 1, 0}, {0, 0, -1}},
        {"y is turned by its angle", {0, 0, 0}, {0, pi / 2, 0}, {1, 1, 1}, 1, {0, 0, 1}, {1, 0, 0}},
        {"z is turned by minus its angle", {0, 0, 0}, {0, 0, pi / 2}, {1, 1, 1}, 1, {1, 0, 0}, {0, -1, 0}},
        {"scale before the turn", {0, 0, 0}, {0, 0, pi / 2}, {3, 1, 1}, 1, {1, 0, 0}, {0, -3, 0}},
        {"x turns before z", {0, 0, 0}, {pi / 2, 0, pi / 2}, {1, 1, 1}, 1, {0, 1, 0}, {0, 0, -1}},
        {"z turns before the move", {5, 0, 0}, {0, 0, pi}, {1, 1, 1}, 2, {1, 0, 0}, {9, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        mt::BaseMatrix<double> const m = vd::getTransformation(c.t, c.r, c.s, c.unit);
        expectNear(m * c.in, c.out);
        // placedByHand gives a second reference, so both the fixed expectation and the
        // trigonometry must agree.
        expectNear(m * c.in, placedByHand(c.in, c.t, c.r, c.s, c.unit));
    }
}

TEST(GetTransformation, AgreesWithTheTrigonometryOnRandomPlacements) {
    // A fixed seed keeps the 200 random placements the same on every run; the tolerance is 1e-9.
    std::mt19937 rng(4357);
    std::uniform_real_distribution<double> angle(-pi, pi), coord(-10, 10), factor(0.1, 5);
    for (int i = 0; i < 200; ++i) {
        mt::Vector const t(coord(rng), coord(rng), coord(rng));
        mt::Vector const r(angle(rng), angle(rng), angle(rng));
        mt::Vector const s(factor(rng), factor(rng), factor(rng));
        double const unit = factor(rng);
        Point const p(coord(rng), coord(rng), coord(rng));
        expectNear(vd::getTransformation(t, r, s, unit) * p, placedByHand(p, t, r, s, unit), 1e-9);
    }
}

// Creation parameters

TEST(GetInitialComponentParams, TakesTheStructsValues) {
    vd::StructData const data = readStruct(R"(Name "Twig"
Hide
Existence 0.25,0.75,"id",0,1
Photo {0.5,0,1}
Photo_Dir "X"
Switch {
0xfffe,0x0001
}
Primitive {
Type "Tube"
Attractor_Mode 2
Transform {
Translation {1,0,0} {2,0,0} {3,0,0}
}
}
Tree {
})");
    std::vector<vd::VdrMaterial> list;
    vd::ObjectNameMap objects;
    vd::HierarchyHelp const help(list, objects, vd::progress);
    mt::BaseMatrix<double> const m = mt::translate<double>(mt::Vector(7, 8, 9));
    // The matrix given to getInitialComponentParams passes into p.matrix, so at(3, 1) holds the
    // translation's 8.
    vd::ComponentParams const p = vd::getInitialComponentParams(data, help, m);
    EXPECT_TRUE(p.hide);
    EXPECT_EQ(p.existenceStart, 0.25);
    EXPECT_EQ(p.existenceEnd, 0.75);
    EXPECT_EQ(p.name, "Twig");
    EXPECT_EQ(p.matrix.at(3, 1), 8.0);
    ASSERT_EQ(p.switches.size(), 2u);
    // Each hex value on the Switch line becomes one bitset, in order.
    EXPECT_EQ(p.switches[0].to_ulong(), 0xfffeu);
    EXPECT_EQ(p.switches[1].to_ulong(), 0x0001u);
    EXPECT_EQ(p.primitiveType, "Tube");
    EXPECT_TRUE(p.smooth);
    // Left for the component creation to fill.
    EXPECT_EQ(p.photoAxis, 1);
    EXPECT_EQ(p.photoValue, 0.0);
    EXPECT_EQ(p.attractorMode, -1);
    EXPECT_EQ(p.primitiveTranslation.x, 0.0);
}

TEST(GetInitialComponentParams, HideAndSmoothRules) {
    struct Case {
        char const* why;
        std::string body;
        bool hiddenTree;
        bool hide, smooth;
    };
    Case const cases[] = {
        {"a visible struct in a visible tree", "Name \"A\"\nPrimitive {\nType \"Box\"\n}", false, false, true},
        {"a hidden tree hides every struct", "Name \"A\"\nPrimitive {\nType \"Box\"\n}", true, true, true},
        {"a flat primitive is not smooth", "Name \"A\"\nPrimitive {\nType \"Box\"\nFlat\n}", false, false, false},
        {"no primitive is not smooth", "Name \"A\"", false, false, false},
        {"a struct hides itself", "Name \"A\"\nHide FALSE", false, true, false},
    };
    std::vector<vd::VdrMaterial> list;
    vd::ObjectNameMap objects;
    for (Case const& c : cases) {
        // The fourth argument marks the whole tree as hidden, which hides each struct read with
        // this help.
        vd::HierarchyHelp const help(list, objects, vd::progress, c.hiddenTree);
        // Any Hide line hides its struct, whatever follows the keyword. smooth is true only when a
        // Primitive block is present without a Flat line.
        vd::ComponentParams const p = vd::getInitialComponentParams(readStruct(c.body), help, {});
        EXPECT_EQ(p.hide, c.hide) << c.why;
        EXPECT_EQ(p.smooth, c.smooth) << c.why;
    }
}

} // namespace
