// Curves that a document stores or a user edits stay curves a branch can be built on: every road
// by which a vertex or a range value arrives (a stored record of each level, a sub-parameter, an
// editor field, a click, a drag, the menu) refuses what is no value, and what arrives at the
// largest finite numbers cannot overflow the range. Each curve is checked on its own (finite
// everywhere) and as the thickness curve (1104) of a branch made from the menu, whose points must
// all be finite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "CurveDataType.h"
#include "CurveGui.h"
#include "GuiHost.h"
#include "PluginHost.h"
#include "PluginIds.h"

using plugintest::PluginHost;
using V = HyperFile::Value;
using CVert = vd::CurveParam::CVert;

namespace {

double const kNaN = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();
double const kMax = std::numeric_limits<double>::max();
double const kLimit = vd::CurveParam::valueLimit;
constexpr Int32 kThickness = 1104;
/// Far right of the area, up to the end of the int range less the area's place on the screen.
constexpr Int32 kFarRight = std::numeric_limits<Int32>::max() - 1000;

std::vector<V> vertex3(Int32 id, double x, double y, double inX, double inY, double outX, double outY,
                       Int32 interpolation) {
    return {V(id), V(x), V(y), V(inX), V(inY), V(outX), V(outY), V(interpolation)};
}

/// A level 3 vertex with both handles on it.
std::vector<V> vertex3(Int32 id, double x, double y, Int32 interpolation) {
    return vertex3(id, x, y, x, y, x, y, interpolation);
}

std::vector<V> join(std::vector<std::vector<V>> parts) {
    std::vector<V> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

/// A level 3 record: the count, the vertices, and the tail (formula, max, min, limit).
std::vector<V> level3(std::vector<std::vector<V>> vertices, double max = 1.0, double min = 0.0,
                      Int32 limit = 0) {
    std::vector<V> rec = {V(Int32(vertices.size()))};
    for (auto const& v : vertices)
        rec.insert(rec.end(), v.begin(), v.end());
    rec.insert(rec.end(), {V(String("")), V(max), V(min), V(limit)});
    return rec;
}

/// The old tail of levels 1 and 2: formula, max, min, one interpolation, limit.
std::vector<V> oldTail(double max = 1.0, double min = 0.0, Int32 interpolation = 1, Int32 limit = 0) {
    return {V(String("")), V(max), V(min), V(interpolation), V(limit)};
}

/// Every value the curve holds is a value, every interpolation one of the four (the ends without
/// mirrored handles), and its own value (without the formula, whose results are its own) is
/// finite at every u a branch asks.
void expectSound(vd::CurveParam const& c, std::string const& why) {
    SCOPED_TRACE(why);
    EXPECT_TRUE(vd::CurveParam::isValue(c.getMin())) << c.getMin();
    EXPECT_TRUE(vd::CurveParam::isValue(c.getMax())) << c.getMax();
    EXPECT_TRUE(std::isfinite(c.getMax() - c.getMin()));
    EXPECT_GE(c.getLimit(), vd::LimitNone);
    EXPECT_LE(c.getLimit(), vd::LimitBoth);
    for (unsigned k = 0; k < c.getCvCount(); ++k) {
        CVert const& cv = *c.getCv(k);
        EXPECT_TRUE(vd::CurveParam::isValue(cv.getY())) << k << ": " << cv.getY();
        EXPECT_TRUE(std::isfinite(cv.getX()) && std::isfinite(cv.getInX()) && std::isfinite(cv.getOutX()))
            << k;
        EXPECT_TRUE(std::isfinite(cv.getInY()) && std::isfinite(cv.getOutY())) << k;
        EXPECT_GE(cv.getInterpolation(), vd::InterpLinear) << k;
        EXPECT_LE(cv.getInterpolation(), vd::InterpBezierFree) << k;
        if (cv.getId() <= 1) {
            EXPECT_NE(cv.getInterpolation(), vd::InterpBezierMirrored) << k;
        }
    }
    int bad = 0;
    for (int i = 0; i <= 2000; ++i)
        bad += !std::isfinite(c.evaluateCurve(i / 2000.0));
    EXPECT_EQ(bad, 0) << "values of u that are not finite";
}

class CurveSafety : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.start());
        doc = host.newDocument();
    }

    CustomDataTypeClass& cls() { return *FindCustomDataTypeClass(PluginId::CurveDataType); }

    /// The points of a branch made from the menu with this thickness curve: how many, and how many
    /// of them are not finite.
    void branchPoints(vd::CurveParam const& c, Int32& count, Int32& bad) {
        BaseObject* branch = host.createFromMenu(PluginId::BranchObject);
        ASSERT_NE(branch, nullptr);
        branch->GetDataInstance()->SetData(kThickness, GeData(PluginId::CurveDataType, CurveDataType(c)));
        host.evaluate(doc);
        count = bad = 0;
        auto const* poly = static_cast<PolygonObject const*>(branch->GetCache());
        ASSERT_NE(poly, nullptr);
        ASSERT_EQ(poly->GetType(), Opolygon);
        for (Int32 i = 0; i < poly->GetPointCount(); ++i) {
            Vector64 const p = poly->GetPointR()[i];
            ++count;
            bad += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        BaseObject::Free(branch);
    }

    /// The curve is sound and a branch built on it has only finite points.
    void expectBuildable(vd::CurveParam const& c, std::string const& why) {
        expectSound(c, why);
        Int32 count = 0, bad = 0;
        branchPoints(c, count, bad);
        EXPECT_GT(count, 0) << why;
        EXPECT_EQ(bad, 0) << why << ": " << bad << " of " << count << " branch points not finite";
    }

    PluginHost host;
    BaseDocument* doc = nullptr;
};

} // namespace

// Stored records

TEST_F(CurveSafety, BadStoredRecordsReadIntoSoundCurves) {
    struct Row {
        char const* why;
        Int32 level;
        std::vector<V> record;
        unsigned vertices; ///< what the read keeps, ends included
        double max, min;
        vd::Limits limit;
    };
    auto three = [](std::vector<V> inner, double max = 1.0, double min = 0.0, Int32 limit = 0) {
        return level3({vertex3(0, 0.0, 1.0, 0), inner, vertex3(1, 1.0, 1.0, 0)}, max, min, limit);
    };
    std::vector<Row> const rows = {
        // Level 3: each field of an inner vertex, then the ends, then the tail.
        {"3: x NaN", 3, three(vertex3(2, kNaN, 0.5, 1)), 2, 1, 0, 0},
        {"3: x +inf", 3, three(vertex3(2, kInf, 0.5, 1)), 2, 1, 0, 0},
        {"3: y NaN", 3, three(vertex3(2, 0.5, kNaN, 1)), 2, 1, 0, 0},
        {"3: y +inf", 3, three(vertex3(2, 0.5, kInf, 1)), 2, 1, 0, 0},
        {"3: y the largest double", 3, three(vertex3(2, 0.5, kMax, 0)), 2, 1, 0, 0},
        {"3: y -1e308", 3, three(vertex3(2, 0.5, -1e308, 0)), 2, 1, 0, 0},
        {"3: y at the largest value a curve holds", 3, three(vertex3(2, 0.5, kLimit, 0)), 3, 1, 0, 0},
        {"3: in handle x NaN", 3, three(vertex3(2, 0.5, 0.5, kNaN, 0.5, 0.6, 0.5, 3)), 2, 1, 0, 0},
        {"3: in handle y NaN on a smooth vertex", 3, three(vertex3(2, 0.5, 0.5, 0.4, kNaN, 0.6, 0.5, 1)), 2,
         1, 0, 0},
        {"3: out handle x -inf", 3, three(vertex3(2, 0.5, 0.5, 0.4, 0.5, -kInf, 0.5, 3)), 2, 1, 0, 0},
        {"3: out handle y +inf", 3, three(vertex3(2, 0.5, 0.5, 0.4, 0.5, 0.6, kInf, 3)), 2, 1, 0, 0},
        {"3: out handle y the largest double", 3, three(vertex3(2, 0.5, 0.5, 0.4, 0.5, 0.6, kMax, 2)), 2, 1,
         0, 0},
        {"3: interpolation 7 with NaN handles", 3, three(vertex3(2, 0.5, 0.5, kNaN, kNaN, kNaN, kNaN, 7)), 2,
         1, 0, 0},
        {"3: interpolation 7", 3, three(vertex3(2, 0.5, 0.5, 7)), 2, 1, 0, 0},
        {"3: interpolation -4", 3, three(vertex3(2, 0.5, 0.5, -4)), 2, 1, 0, 0},
        {"3: first vertex y NaN", 3, level3({vertex3(0, 0.0, kNaN, 0), vertex3(1, 1.0, 1.0, 0)}), 2, 1, 0, 0},
        {"3: last vertex y -inf", 3, level3({vertex3(0, 0.0, 1.0, 0), vertex3(1, 1.0, -kInf, 0)}), 2, 1, 0,
         0},
        {"3: first vertex with mirrored handles", 3,
         level3({vertex3(0, 0.0, 1.0, 2), vertex3(1, 1.0, 1.0, 0)}), 2, 1, 0, 0},
        {"3: last vertex with interpolation 99", 3,
         level3({vertex3(0, 0.0, 1.0, 0), vertex3(1, 1.0, 1.0, 99)}), 2, 1, 0, 0},
        {"3: ends of 2 and 99, an inner -4, limit 99, min +inf and max NaN: every value its default", 3,
         level3({vertex3(0, 0.0, 1.0, 2), vertex3(2, 0.5, 0.5, -4), vertex3(1, 1.0, 1.0, 99)}, kNaN, kInf,
                99),
         2, 1, 0, 0},
        {"3: min -1e308 and max 1e308", 3, three(vertex3(2, 0.5, 0.5, 1), 1e308, -1e308), 3, 1, 0, 0},
        {"3: min and max just beyond the values", 3,
         three(vertex3(2, 0.5, 0.5, 1), std::nextafter(kLimit, kInf), -std::nextafter(kLimit, kInf)), 3, 1, 0,
         0},
        {"3: min and max at the values' ends are kept", 3, three(vertex3(2, 0.5, 0.5, 1), kLimit, -kLimit, 3),
         3, kLimit, -kLimit, 3},
        {"3: limit -1", 3, three(vertex3(2, 0.5, 0.5, 1), 2.0, -2.0, -1), 3, 2, -2, 0},
        {"3: a Bezier vertex 5e-9 from a linear one", 3,
         level3({vertex3(0, 0.0, 1.0, 0), vertex3(2, 0.5, 0.5, 0),
                 vertex3(3, 0.5 + 5e-9, -0.5, 0.5 + 5e-9, 0.5, 0.6, 0.5, 3), vertex3(1, 1.0, 1.0, 0)}),
         3, 1, 0, 0},
        // Level 2: id, x, y per vertex, then the old tail.
        {"2: x NaN", 2,
         join({{V(Int32(3)), V(Int32(0)), V(0.0), V(1.0), V(Int32(2)), V(kNaN), V(0.5), V(Int32(1)), V(1.0),
                V(1.0)},
               oldTail()}),
         2, 1, 0, 0},
        {"2: y +inf", 2,
         join({{V(Int32(3)), V(Int32(0)), V(0.0), V(1.0), V(Int32(2)), V(0.5), V(kInf), V(Int32(1)), V(1.0),
                V(1.0)},
               oldTail()}),
         2, 1, 0, 0},
        {"2: last y NaN", 2, join({{V(Int32(1)), V(Int32(1)), V(1.0), V(kNaN)}, oldTail()}), 2, 1, 0, 0},
        {"2: interpolation 7 for all", 2,
         join({{V(Int32(1)), V(Int32(2)), V(0.5), V(0.5)}, oldTail(1.0, 0.0, 7)}), 3, 1, 0, 0},
        {"2: mirrored handles for all: the ends keep theirs", 2,
         join({{V(Int32(1)), V(Int32(2)), V(0.5), V(0.5)}, oldTail(1.0, 0.0, 2)}), 3, 1, 0, 0},
        {"2: max +inf and min NaN", 2,
         join({{V(Int32(1)), V(Int32(2)), V(0.5), V(0.5)}, oldTail(kInf, kNaN)}), 3, 1, 0, 0},
        // Level 1: x, y per point, then the old tail.
        {"1: x NaN", 1, join({{V(Int32(1)), V(kNaN), V(0.5)}, oldTail()}), 2, 1, 0, 0},
        {"1: y +inf", 1, join({{V(Int32(1)), V(0.5), V(kInf)}, oldTail()}), 2, 1, 0, 0},
        {"1: the first point's y NaN", 1, join({{V(Int32(1)), V(0.0), V(kNaN)}, oldTail()}), 2, 1, 0, 0},
        {"1: the last point's y the largest double", 1, join({{V(Int32(1)), V(1.0), V(kMax)}, oldTail()}), 2,
         1, 0, 0},
        {"1: interpolation -4 and limit 4", 1,
         join({{V(Int32(1)), V(0.5), V(0.5)}, oldTail(1.0, 0.0, -4, 4)}), 3, 1, 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        HyperFile f(row.record);
        CurveDataType d;
        ASSERT_TRUE(cls().ReadData(&d, &f, row.level));
        EXPECT_EQ(f.position(), row.record.size()) << "the whole record is read";
        vd::CurveParam const& c = d.curve;
        EXPECT_EQ(c.getCvCount(), row.vertices);
        EXPECT_EQ(c.getMax(), row.max);
        EXPECT_EQ(c.getMin(), row.min);
        EXPECT_EQ(c.getLimit(), row.limit);
        expectBuildable(c, row.why);
    }
}

TEST_F(CurveSafety, AStoredOldInterpolationReachesWhatItMay) {
    // Level 2, three vertices (read smooth), and the one interpolation of the record: the inner
    // vertex takes it; the ends refuse mirrored handles as the menu does and stay smooth; a value
    // outside 0 to 3 leaves all smooth.
    struct Row {
        Int32 stored;
        vd::Interpolation inner, ends;
    };
    for (Row const row : {Row{0, 0, 0}, Row{2, 2, 1}, Row{3, 3, 3}, Row{4, 1, 1}, Row{-1, 1, 1}}) {
        SCOPED_TRACE(row.stored);
        std::vector<V> const rec = join({{V(Int32(3)), V(Int32(0)), V(0.0), V(0.2), V(Int32(2)), V(0.5),
                                          V(0.5), V(Int32(1)), V(1.0), V(0.2)},
                                         oldTail(1.0, 0.0, row.stored)});
        HyperFile f(rec);
        CurveDataType d;
        ASSERT_TRUE(cls().ReadData(&d, &f, 2));
        EXPECT_EQ(d.curve.getCvInterpolationById(2), row.inner);
        EXPECT_EQ(d.curve.getCvInterpolationById(0), row.ends);
        EXPECT_EQ(d.curve.getCvInterpolationById(1), row.ends);
    }
}

TEST_F(CurveSafety, ReadingManyVerticesAtOnceEqualsInsertingThemOneByOne) {
    // Random level 3 records on a coarse grid of x (vertices collide, fall into Bezier spans,
    // repeat ids), with now and then a broken field; the read against the one-by-one insertion
    // that a record describes: each vertex through setCv in record order.
    std::mt19937 rng(530);
    std::uniform_int_distribution<int> count(0, 25), grid(0, 30), kind(0, 3), ids(0, 10), broken(0, 19);
    std::uniform_real_distribution<double> value(-3.0, 3.0), reach(0.0, 0.1);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        int const n = count(rng);
        std::vector<CVert> vertices;
        std::vector<V> rec = {V(Int32(n))};
        for (int i = 0; i < n; ++i) {
            Int32 const id = ids(rng);
            double const x = id == 0 ? 0.0 : id == 1 ? 1.0 : grid(rng) / 30.0;
            double v[6] = {x,
                           value(rng),
                           std::max(0.0, x - reach(rng)),
                           value(rng),
                           std::min(1.0, x + reach(rng)),
                           value(rng)};
            Int32 interpolation = kind(rng);
            if (broken(rng) == 0)
                v[std::size_t(kind(rng)) + 1] = kInf;
            if (broken(rng) == 0)
                interpolation = 5;
            std::vector<V> const one = vertex3(id, v[0], v[1], v[2], v[3], v[4], v[5], interpolation);
            rec.insert(rec.end(), one.begin(), one.end());
            vertices.emplace_back(std::uint32_t(id), v[0], v[1], v[2], v[3], v[4], v[5], interpolation);
        }
        rec.insert(rec.end(), {V(String("")), V(2.0), V(-2.0), V(Int32(0))});
        HyperFile f(rec);
        CurveDataType read;
        ASSERT_TRUE(cls().ReadData(&read, &f, 3));

        vd::CurveParam oneByOne;
        for (CVert const& cv : vertices)
            oneByOne.setCv(cv, true);
        ASSERT_EQ(read.curve.getCvCount(), oneByOne.getCvCount());
        for (unsigned k = 0; k < oneByOne.getCvCount(); ++k) {
            EXPECT_TRUE(*read.curve.getCv(k) == *oneByOne.getCv(k)) << k;
            EXPECT_EQ(read.curve.getCv(k)->getId(), oneByOne.getCv(k)->getId()) << k;
        }
        for (int i = 0; i <= 32; ++i)
            EXPECT_EQ(read.curve.evaluateCurve(i / 32.0), oneByOne.evaluateCurve(i / 32.0)) << i;
    }
}

// Sub-parameters

TEST_F(CurveSafety, SubParametersRefuseWhatIsNoValue) {
    struct Row {
        char const* why;
        Int32 id;
        GeData value;
    };
    // The inner vertex of id 2 has Bezier handles, so that its handle sub-parameters exist.
    Row const rows[] = {
        {"y +inf", 1221, GeData(kInf)},
        {"y NaN", 1221, GeData(kNaN)},
        {"y the largest double", 1221, GeData(kMax)},
        {"first y -inf", 1201, GeData(-kInf)},
        {"x NaN", 1220, GeData(kNaN)},
        {"in handle x NaN", 1223, GeData(kNaN)},
        {"in handle y +inf", 1224, GeData(kInf)},
        {"out handle y the largest double", 1226, GeData(kMax)},
        {"min NaN", CURVE_SUB_MIN, GeData(kNaN)},
        {"min -1e308", CURVE_SUB_MIN, GeData(-1e308)},
        {"max +inf", CURVE_SUB_MAX, GeData(kInf)},
        {"max the largest double", CURVE_SUB_MAX, GeData(kMax)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        CurveDataType d(vd::CurveParam(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpBezierFree));
        CurveDataType const before = d;
        Int32 flags = 0;
        EXPECT_TRUE(cls().SetDParameter(&d, DescID(row.id), row.value, flags));
        EXPECT_EQ(cls().Compare(&d, &before), 0) << "refused: nothing changes";
        expectBuildable(d.curve, row.why);
    }
    // A y at the largest value a curve holds is taken, and the range widens to it, no further.
    CurveDataType d(vd::CurveParam(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpSmooth));
    Int32 flags = 0;
    cls().SetDParameter(&d, DescID(1221), GeData(kLimit), flags);
    cls().SetDParameter(&d, DescID(1201), GeData(-kLimit), flags);
    EXPECT_EQ(d.curve.getCvById(2)->getY(), kLimit);
    EXPECT_EQ(d.curve.getMax(), kLimit);
    EXPECT_EQ(d.curve.getMin(), -kLimit);
    expectBuildable(d.curve, "y at both ends of the values");
}

// The editor

namespace {

constexpr Int32 kWidth = 106;
constexpr Int32 kHeight = 58;

} // namespace

TEST_F(CurveSafety, EditorSequencesAtTheLargestNumbersKeepTheCurveSound) {
    // The area is 106 x 58 (inner 100 x 50, borders l 2, t 3): the inner vertex (0.5, 0.5) of a
    // curve over [0, 1] lies at pixel (51, 25), the first vertex at (2, 47).
    using Step = std::function<void(host::GuiHost&)>;
    auto type = [](Int32 field, double v) -> Step {
        return [=](host::GuiHost& g) { g.enterFloat(field, v); };
    };
    auto click = [](Int32 x, Int32 y, Int32 qualifier = 0) -> Step {
        return [=](host::GuiHost& g) { g.press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, x, y, qualifier); };
    };
    auto drag = [](Int32 fromX, Int32 fromY, Int32 toX, Int32 toY) -> Step {
        return [=](host::GuiHost& g) {
            g.dragTo(toX, toY);
            g.press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, fromX, fromY);
        };
    };
    auto menu = [](Int32 x, Int32 y, Int32 entry) -> Step {
        return [=](host::GuiHost& g) {
            g.choose(entry);
            g.press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, x, y);
        };
    };
    Step const selectInner = click(51, 25);
    Step const addAt = click(26, 36, QCTRL);
    struct Row {
        char const* why;
        std::vector<Step> steps;
    };
    std::vector<Row> const rows = {
        {"NaN typed into x of the inner vertex", {selectInner, type(CURVEGUI_X, kNaN)}},
        {"+inf typed into y of the inner vertex", {selectInner, type(CURVEGUI_Y, kInf)}},
        {"min -1e308, max 1e308, then a ctrl-click",
         {type(CURVEGUI_MIN, -1e308), type(CURVEGUI_MAX, 1e308), addAt}},
        {"min -1e308, max 1e308, then a drag of the inner vertex",
         {type(CURVEGUI_MIN, -1e308), type(CURVEGUI_MAX, 1e308), drag(51, 25, 61, 14)}},
        {"y 1e308 on the inner vertex, -1e308 on the first, then a ctrl-click",
         {selectInner, type(CURVEGUI_Y, 1e308), click(2, 47), type(CURVEGUI_Y, -1e308), addAt}},
        // Neighbours at the largest values: the largest double, and the largest value a curve
        // holds, which is taken.
        {"min and max the largest doubles, then a ctrl-click",
         {type(CURVEGUI_MIN, -kMax), type(CURVEGUI_MAX, kMax), addAt}},
        {"min and max at the values' ends, then a ctrl-click far below the area",
         {type(CURVEGUI_MIN, -kLimit), type(CURVEGUI_MAX, kLimit), click(26, 100000, QCTRL)}},
        {"min and max at the values' ends, then a drag far above the area",
         {type(CURVEGUI_MIN, -kLimit), type(CURVEGUI_MAX, kLimit), drag(51, 3, 51, -1000000)}},
        {"y at the values' ends on the inner and first vertex, then a ctrl-click",
         {selectInner, type(CURVEGUI_Y, kLimit), click(2, 47), type(CURVEGUI_Y, -kLimit), addAt}},
        {"y at the values' end, then the preset 2.0 widens the range",
         {selectInner, type(CURVEGUI_Y, kLimit), menu(51, 25, 900005)}},
        {"min and max at the values' ends, then a smooth vertex from the menu far below the area",
         {type(CURVEGUI_MIN, -kLimit), type(CURVEGUI_MAX, kLimit), menu(30, 90000, 900017)}},
        {"min above max at the values' ends, then a drag",
         {type(CURVEGUI_MIN, kLimit), type(CURVEGUI_MAX, -kLimit), drag(51, 25, 61, 40)}},
        // Positions the host reports at the ends of the int range (found by fuzzing: the pixel
        // arithmetic overflowed an int).
        {"a ctrl-click at the smallest int", {click(std::numeric_limits<Int32>::min(), 25, QCTRL)}},
        {"a click and a drag at the ends of the screen",
         {click(std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::min()),
          drag(51, 25, kFarRight, std::numeric_limits<Int32>::min())}},
        {"a right click far right adds a vertex", {menu(kFarRight, 25, 900017)}},
        {"a formula that leaves the values, then the bake entry (refused; the formula is then reset)",
         {[](host::GuiHost& g) { g.enterText(CURVEGUI_FORMULA, String("1/x")); }, menu(30, 10, 900026),
          [](host::GuiHost& g) { g.enterText(CURVEGUI_FORMULA, String("id")); }}},
        {"the fit entry on vertices at the values' ends",
         {selectInner, type(CURVEGUI_Y, kLimit), click(2, 47), type(CURVEGUI_Y, -kLimit),
          menu(30, 10, 900035)}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseContainer settings;
        auto g = std::make_unique<host::GuiHost>(PluginId::CurveGui, settings, LAYOUTMODE_MAXIMIZED);
        ASSERT_TRUE(g->made());
        vd::CurveParam start;
        ASSERT_TRUE(start.setCv(CVert(2, 0.5, 0.5, vd::InterpLinear), true));
        ASSERT_TRUE(g->setValue(GeData(PluginId::CurveDataType, CurveDataType(start))));
        g->resize(CURVEGUI_AREA, kWidth, kHeight);
        for (Step const& step : row.steps)
            step(*g);
        vd::CurveParam const& c = static_cast<iCurveGui*>(g->gui())->curve().curve;
        expectBuildable(c, row.why);
        // What the editor sends to the host is the same curve.
        GeData const value = g->value();
        auto const* sent =
            static_cast<CurveDataType const*>(value.GetCustomDataType(PluginId::CurveDataType));
        ASSERT_NE(sent, nullptr);
        CurveDataType const shown(c);
        EXPECT_EQ(cls().Compare(sent, &shown), 0);
    }
}

TEST_F(CurveSafety, TheEditorRefusesARangeValueThatIsNoValueAndShowsTheRangeAgain) {
    BaseContainer settings;
    host::GuiHost g(PluginId::CurveGui, settings, LAYOUTMODE_MAXIMIZED);
    ASSERT_TRUE(g.made());
    ASSERT_TRUE(g.setValue(GeData(PluginId::CurveDataType, CurveDataType())));
    EXPECT_TRUE(g.enterFloat(CURVEGUI_MAX, 1e308));
    EXPECT_EQ(g.gadget(CURVEGUI_MAX)->value, 1.0);
    EXPECT_TRUE(g.enterFloat(CURVEGUI_MIN, -kLimit));
    EXPECT_EQ(g.gadget(CURVEGUI_MIN)->value, -kLimit);
    vd::CurveParam const& c = static_cast<iCurveGui*>(g.gui())->curve().curve;
    EXPECT_EQ(c.getMin(), -kLimit);
    EXPECT_EQ(c.getMax(), 1.0);
}
