/*
 * Exercises the plug-in's curve data type through the class that a started host registers: reading
 * hand-built records of disk levels 1 to 3, writing level 3, comparing and copying values,
 * describing them, getting and setting their sub-parameters, and registering the type with its
 * GUI. A HyperFile made from a vector of values plays the stored record, and position() tells how
 * many values were read; an empty HyperFile collects what WriteData writes. A level 3 record is a
 * vertex count, eight values per vertex, then the formula text, max, min and limit. Each
 * sub-parameter id is a vertex id times 10, plus CURVE_SUB_VERTEX, plus an offset from 0 to 6 that
 * picks x, y, interpolation, in x, in y, out x or out y.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "CurveDataType.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "vd/Count.h"

using plugintest::PluginHost;
using V = HyperFile::Value;
using CVert = vd::CurveParam::CVert;

namespace {

/// A started host, so that the curve type is registered and the resource strings are loaded.
class CurveType : public ::testing::Test {
protected:
    // Starting the host registers the curve type; a failed start stops the test before cls() is
    // ever used.
    void SetUp() override { ASSERT_TRUE(host.start()); }

    // Dereferences the lookup directly, so every test relies on SetUp's start having registered
    // the class.
    CustomDataTypeClass& cls() { return *FindCustomDataTypeClass(PluginId::CurveDataType); }

    PluginHost host;
};

/// Two linear ends and one smooth inner vertex (0.5, 1) of id 2, range [0, 1], formula "id".
CurveDataType threeVertices() {
    return CurveDataType(vd::CurveParam(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpSmooth));
}

// Values in the order a level 3 record stores one vertex: id, position, in handle and out handle
// as absolute coordinates, then interpolation.
std::vector<V> level3Vertex(Int32 id, double x, double y, double inX, double inY, double outX, double outY,
                            Int32 interpolation) {
    return {V(id), V(x), V(y), V(inX), V(inY), V(outX), V(outY), V(interpolation)};
}

// Concatenates the pieces in order into one flat record.
std::vector<V> join(std::vector<std::vector<V>> parts) {
    std::vector<V> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

// Stored record

TEST_F(CurveType, Level3RecordBuiltByHandReads) {
    // First at y 0.2 (linear), an inner Bezier vertex of id 7 with free handles, last at y 0.4.
    std::vector<V> const rec = join({{V(Int32(3))},
                                     level3Vertex(0, 0.0, 0.2, 0.0, 0.2, 0.0, 0.2, 0),
                                     level3Vertex(7, 0.5, 0.8, 0.4, 0.7, 0.6, 1.0, 3),
                                     level3Vertex(1, 1.0, 0.4, 1.0, 0.4, 1.0, 0.4, 0),
                                     {V(String("x*2")), V(2.5), V(-1.0), V(Int32(2))}});
    HyperFile f(rec);
    CurveDataType d;
    ASSERT_TRUE(cls().ReadData(&d, &f, 3));
    // Every value was consumed: the reader stopped exactly after the limit, the record's last
    // value.
    EXPECT_EQ(f.position(), rec.size());
    vd::CurveParam const& c = d.curve;
    ASSERT_EQ(c.getCvCount(), 3u);
    EXPECT_EQ(c.getCv(0)->getY(), 0.2);
    CVert const* inner = c.getCvById(7);
    ASSERT_NE(inner, nullptr);
    // The Bezier vertex keeps its handles exactly as stored, with nothing recomputed.
    EXPECT_EQ(*inner, CVert(7, 0.5, 0.8, 0.4, 0.7, 0.6, 1.0, 3));
    EXPECT_EQ(c.getCv(2)->getY(), 0.4);
    EXPECT_EQ(c.getExpressionText(), "x*2");
    EXPECT_EQ(c.getMax(), 2.5);
    EXPECT_EQ(c.getMin(), -1.0);
    // The stored limit value 2 reads as LimitMax.
    EXPECT_EQ(c.getLimit(), vd::LimitMax);
}

TEST_F(CurveType, Level3VertexThatFailsValidationIsDropped) {
    // The first vertex must sit at x 0; one at 0.01 is refused and the default first vertex stays.
    std::vector<V> const rec = join({{V(Int32(2))},
                                     level3Vertex(0, 0.01, 0.5, 0.01, 0.5, 0.01, 0.5, 0),
                                     level3Vertex(1, 1.0, 0.7, 1.0, 0.7, 1.0, 0.7, 0),
                                     {V(String("")), V(1.0), V(0.0), V(Int32(0))}});
    HyperFile f(rec);
    CurveDataType d;
    ASSERT_TRUE(cls().ReadData(&d, &f, 3));
    // The count was 2 but only the last vertex was taken: the first stays at the default (0, 0),
    // while the last still gets y 0.7.
    EXPECT_EQ(d.curve.getCv(0)->getX(), 0.0);
    EXPECT_EQ(d.curve.getCv(0)->getY(), 0.0);
    EXPECT_EQ(d.curve.getCv(1)->getY(), 0.7);
}

TEST_F(CurveType, Level3KeepsABezierVertexNearASmoothEnd) {
    // In the complete curve the smooth first vertex's automatic handle ends at a third of the way
    // to its neighbour (x 0.07), short of the Bezier vertex's handles. Set one by one in position
    // order, the first vertex's handle would reach a third of the way to the last vertex and the
    // Bezier vertex would be refused, and so lost on every reload.
    std::vector<V> const rec = join({{V(Int32(4))},
                                     level3Vertex(0, 0.0, 0.0, 0.0, 0.0, 0.02, 0.0, 1),
                                     level3Vertex(3, 0.07, 0.5, 0.04, 0.5, 0.1, 0.6, 3),
                                     level3Vertex(4, 0.5, 0.2, 0.4, 0.2, 0.6, 0.2, 1),
                                     level3Vertex(1, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0),
                                     {V(String("x")), V(1.0), V(0.0), V(Int32(0))}});
    HyperFile f(rec);
    CurveDataType d;
    ASSERT_TRUE(cls().ReadData(&d, &f, 3));
    ASSERT_EQ(d.curve.getCvCount(), 4u);
    ASSERT_NE(d.curve.getCvById(3), nullptr);
    EXPECT_EQ(*d.curve.getCvById(3), CVert(3, 0.07, 0.5, 0.04, 0.5, 0.1, 0.6, 3));
    // The stored interpolation 1 on the first vertex reads as InterpSmooth.
    EXPECT_EQ(d.curve.getCv(0)->getInterpolation(), vd::InterpSmooth);
}

TEST_F(CurveType, Level2RecordBuiltByHandReads) {
    // Level 2 stores only id, x and y per vertex: (0, 0, 0.1), (4, 0.25, 0.6) and (1, 1, 0.9).
    // Then come the formula, max 3, min -2 and two integers.
    std::vector<V> const rec = {V(Int32(3)),  V(Int32(0)),       V(0.0),  V(0.1), V(Int32(4)), V(0.25),
                                V(0.6),       V(Int32(1)),       V(1.0),  V(0.9), V(String("sin")),
                                V(3.0),       V(-2.0),           V(Int32(1)), V(Int32(3))};
    HyperFile f(rec);
    CurveDataType d;
    ASSERT_TRUE(cls().ReadData(&d, &f, 2));
    vd::CurveParam const& c = d.curve;
    ASSERT_EQ(c.getCvCount(), 3u);
    EXPECT_EQ(c.getCv(0)->getY(), 0.1);
    ASSERT_NE(c.getCvById(4), nullptr);
    EXPECT_EQ(c.getCvById(4)->getX(), 0.25);
    EXPECT_EQ(c.getCvById(4)->getY(), 0.6);
    EXPECT_EQ(c.getCv(2)->getY(), 0.9);
    // Level 2 stores no interpolation, and every vertex reads as smooth.
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(c.getCv(i)->getInterpolation(), vd::InterpSmooth) << i;
    // "sin" means sin(x): at u = 1 the curve's value is 0.9.
    EXPECT_NEAR(c.evaluate(1.0), std::sin(0.9), 1e-12);
    EXPECT_EQ(c.getMax(), 3.0);
    EXPECT_EQ(c.getMin(), -2.0);
    EXPECT_EQ(c.getLimit(), vd::LimitBoth);
}

TEST_F(CurveType, Level1RecordBuiltByHandReads) {
    // Level 1 stores x and y pairs without ids: (0, 0.2), (0.5, 1) and (1, 0.3). Then come the
    // formula, max, min and two integers.
    std::vector<V> const rec = {V(Int32(3)), V(0.0), V(0.2), V(0.5), V(1.0), V(1.0), V(0.3),
                                V(String("")), V(1.0), V(0.0), V(Int32(0)), V(Int32(0))};
    HyperFile f(rec);
    CurveDataType d;
    ASSERT_TRUE(cls().ReadData(&d, &f, 1));
    vd::CurveParam const& c = d.curve;
    ASSERT_EQ(c.getCvCount(), 3u);
    EXPECT_EQ(c.getCv(0)->getY(), 0.2);
    EXPECT_EQ(c.getCv(1)->getX(), 0.5);
    EXPECT_EQ(c.getCv(1)->getY(), 1.0);
    // The inner vertex's id is assigned on reading: 3 here, and its interpolation is linear.
    EXPECT_EQ(c.getCv(1)->getId(), 3u);
    EXPECT_EQ(c.getCv(2)->getY(), 0.3);
    EXPECT_EQ(c.getCv(1)->getInterpolation(), vd::InterpLinear);
}

TEST_F(CurveType, BadRecordsAnswerFalseAndLeaveTheValue) {
    std::vector<V> const good3 = join({{V(Int32(2))},
                                       level3Vertex(0, 0.0, 0.3, 0.0, 0.3, 0.0, 0.3, 0),
                                       level3Vertex(1, 1.0, 0.6, 1.0, 0.6, 1.0, 0.6, 0),
                                       {V(String("x")), V(1.0), V(0.0), V(Int32(0))}});
    struct Case {
        char const* why;
        std::vector<V> record;
        Int32 level;
    };
    // shortened drops the final value, the limit.
    std::vector<V> shortened = good3;
    shortened.pop_back();
    std::vector<V> wrongType = good3;
    wrongType[2] = V(Int32(0)); // x as an integer
    std::vector<V> wrongTail = good3;
    // good3 has 21 values (1 + 2 * 8 + 4), so index 17 is the formula and index 18, replaced here,
    // is max.
    wrongTail[good3.size() - 3] = V(String("1"));
    // A well-formed record but for one inner vertex id whose sub-parameter ids (id * 10 + 1200
    // to + 1206) would not fit an Int32.
    auto withInnerId = [&good3](Int32 id) {
        std::vector<V> rec = good3;
        rec[0] = V(Int32(3));
        std::vector<V> const inner = level3Vertex(id, 0.5, 0.5, 0.4, 0.5, 0.6, 0.5, 0);
        // The inner vertex goes after the count and the first vertex's eight values, and the count
        // above becomes 3 to match.
        rec.insert(rec.begin() + 1 + 8, inner.begin(), inner.end());
        return rec;
    };
    auto level2WithInnerId = [](Int32 id) {
        // One vertex of id, x and y, then the formula, max, min and the two trailing integers.
        return std::vector<V>{V(Int32(1)), V(id),  V(0.5),      V(0.5),     V(String("x")),
                              V(1.0),      V(0.0), V(Int32(0)), V(Int32(0))};
    };
    // The first id whose sub-parameter ids would no longer fit an Int32.
    Int32 const firstTooLarge = static_cast<Int32>(CURVE_MAX_VERTEX_ID + 1);
    // Worked number: 0x10000000 * 10 is 0xA0000000, which is above INT_MAX (0x7FFFFFFF), so its
    // sub-ids would wrap.
    Case const cases[] = {
        {"empty file", {}, 3},
        {"ends before the limit", shortened, 3},
        {"a vertex's x stored as an integer", wrongType, 3},
        {"max stored as a string", wrongTail, 3},
        {"level 1 count but no points", {V(Int32(2))}, 1},
        {"level 2 ends inside a vertex", {V(Int32(1)), V(Int32(0)), V(0.0)}, 2},
        {"level 3 inner id 0x10000000: its sub-ids wrap", withInnerId(0x10000000), 3},
        {"level 3 inner id one past the largest that fits", withInnerId(firstTooLarge), 3},
        {"level 3 inner id of the largest int", withInnerId(INT_MAX), 3},
        {"level 3 negative inner id", withInnerId(-5), 3},
        {"level 2 inner id 0x10000000", level2WithInnerId(0x10000000), 2},
        {"level 2 negative inner id", level2WithInnerId(-1), 2},
        {"an unknown level", good3, 4},
        {"level 0", good3, 0},
    };
    for (Case const& c : cases) {
        // Each case starts from a known value with a changed formula, so any partial read shows up
        // in the comparison with before.
        CurveDataType d = threeVertices();
        d.curve.setExpression("x+1");
        CurveDataType const before = d;
        HyperFile f(c.record);
        host.clearOutput();
        EXPECT_FALSE(cls().ReadData(&d, &f, c.level)) << c.why;
        EXPECT_TRUE(d.curve == before.curve) << c.why;
        // Only an unknown level prints an error; a malformed record of a known level fails without
        // output.
        bool const unknown = c.level < 1 || c.level > 3;
        EXPECT_EQ(host.console(),
                  unknown ? std::vector<std::string>{"Verdo Error: Invalid Instance Data Version"}
                          : std::vector<std::string>{})
            << c.why;
    }
    CurveDataType d;
    HyperFile f(good3);
    EXPECT_FALSE(cls().ReadData(nullptr, &f, 3));
    EXPECT_FALSE(cls().ReadData(&d, nullptr, 3));
    // A vertex count beyond any curve is refused before a vertex is read, at every level.
    for (Int32 level : {1, 2, 3}) {
        std::vector<V> rec = good3;
        // The count alone is past vd::countLimit; position 1 shows that the reader stopped right
        // after reading it.
        rec[0] = V(Int32(vd::countLimit + 1));
        HyperFile huge(rec);
        EXPECT_FALSE(cls().ReadData(&d, &huge, level)) << level;
        EXPECT_EQ(huge.position(), 1u) << level;
    }
}

TEST_F(CurveType, TheLargestVertexIdThatFitsKeepsItsSubParameters) {
    // The largest id a record may hold reads, and its sub-parameters answer at id * 10 + 1200 on.
    Int32 const id = static_cast<Int32>(CURVE_MAX_VERTEX_ID);
    std::vector<V> const rec = join({{V(Int32(3))},
                                     level3Vertex(0, 0.0, 0.2, 0.0, 0.2, 0.0, 0.2, 0),
                                     level3Vertex(id, 0.5, 0.8, 0.4, 0.8, 0.6, 0.8, 0),
                                     level3Vertex(1, 1.0, 0.4, 1.0, 0.4, 1.0, 0.4, 0),
                                     {V(String("x")), V(1.0), V(0.0), V(Int32(0))}});
    HyperFile f(rec);
    CurveDataType d;
    ASSERT_TRUE(cls().ReadData(&d, &f, 3));
    // base is the vertex's x sub-parameter and base + 6 its out y, the largest sub-id, which must
    // still fit an Int32.
    Int32 const base = id * 10 + CURVE_SUB_VERTEX;
    EXPECT_LE(static_cast<long long>(base) + 6, static_cast<long long>(INT_MAX));
    GeData r;
    Int32 flags = 0;
    // base + 1 is the y sub-parameter, stored as 0.8.
    EXPECT_TRUE(cls().GetParameter(&d, DescID(base + 1), r, flags));
    EXPECT_EQ(r.GetFloat(), 0.8);

    // A vertex added after it gets an id beyond the largest: it has no sub-parameters, and the
    // description and the sub-parameter lookups pass over it instead of wrapping its sub-ids.
    std::uint32_t const added = d.curve.addCv(0.7, 0.5, vd::InterpLinear);
    // addCv hands out the next id, one past the largest that a record may hold.
    ASSERT_EQ(added, CURVE_MAX_VERTEX_ID + 1);
    Description desc;
    flags = 0;
    EXPECT_TRUE(cls()._GetDescription(&d, desc, flags, BaseContainer()));
    // No described id reaches beyond the sub-ids of the largest stored vertex.
    for (auto const& p : desc.parameters())
        EXPECT_TRUE(p.id[0].id < base + 7) << p.id[0].id;
    EXPECT_EQ(desc.parameters().size(), 3u + 2u + 2u + 3u) << "range, formula, two ends, one inner vertex";
    // Where its sub-ids would have wrapped to, nothing answers.
    auto const wrapped = static_cast<Int32>(added * 10u + static_cast<std::uint32_t>(CURVE_SUB_VERTEX) + 1u);
    flags = 0;
    cls().GetParameter(&d, DescID(wrapped), r, flags);
    // flags stays 0 because no parameter claimed the id.
    EXPECT_EQ(flags, 0);
}

TEST_F(CurveType, WriteDataWritesTheLevel3LayoutAndReportsFailures) {
    CurveDataType d = threeVertices();
    d.curve.setExpression("x*1.23456789");
    d.curve.setLimit(vd::LimitMin);
    HyperFile f;
    ASSERT_TRUE(cls().WriteData(&d, &f));
    std::vector<V> const& v = f.values();
    // 1 count + 3 vertices of 8 values + formula, max, min and limit = 29 values.
    ASSERT_EQ(v.size(), 1u + 3 * 8 + 4);
    EXPECT_EQ(v[0], V(Int32(3)));
    // Vertices in position order: first (id 0), inner (id 2), last (id 1).
    EXPECT_EQ(v[1], V(Int32(0)));
    // Index 9 is the second vertex's id (1 + 8), and index 17 the third's (1 + 16).
    EXPECT_EQ(v[9], V(Int32(2)));
    EXPECT_EQ(v[10], V(0.5));
    EXPECT_EQ(v[17], V(Int32(1)));
    // The formula text is written as entered, with its digits unrounded.
    EXPECT_EQ(v[25], V(String("x*1.23456789")));
    EXPECT_EQ(v[26], V(1.0));
    EXPECT_EQ(v[27], V(0.0));
    EXPECT_EQ(v[28], V(Int32(vd::LimitMin)));

    // A write failing at the first value, inside a vertex, or at the final limit each makes
    // WriteData answer false.
    for (std::size_t n : {std::size_t(0), std::size_t(5), v.size() - 1}) {
        HyperFile failing;
        failing.failWritesAfter(n);
        EXPECT_FALSE(cls().WriteData(&d, &failing)) << n;
    }
    EXPECT_FALSE(cls().WriteData(nullptr, &f));
    EXPECT_FALSE(cls().WriteData(&d, nullptr));
}

TEST_F(CurveType, RandomCurvesSurviveARoundTrip) {
    // With the seed fixed, every run tests the same 200 curves.
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> interp(0, 3), count(0, 6), limit(0, 3);
    char const* const formulas[] = {"", "x*1.23456789", "x+0.000123456789*u", "sin(x)*3.14159265358979",
                                    "x^2-7.000000001"};
    for (int round = 0; round < 200; ++round) {
        CurveDataType d;
        vd::CurveParam& c = d.curve;
        // Vertices in cells of their own, handles short, so that every curve is one the validation
        // accepts vertex by vertex (a reader drops a vertex it refuses).
        int const n = count(rng);
        for (int i = 0; i < n; ++i)
            c.addCv((i + 0.3 + 0.4 * unit(rng)) / n, unit(rng) * 4 - 2, interp(rng));
        for (unsigned i = 0; i < c.getCvCount(); ++i) {
            CVert cv = *c.getCv(i);
            c.setCvInterpolationById(cv.getId(), interp(rng));
            // Re-read after the interpolation change, so the handle moves start from the vertex as
            // it is now stored.
            cv = *c.getCvById(cv.getId());
            // Handles move at most 0.01 in x, well inside a cell, and up to 0.5 in y.
            cv.moveInTangentBy(-0.01 * unit(rng), unit(rng) - 0.5);
            cv.moveOutTangentBy(0.01 * unit(rng), unit(rng) - 0.5);
            c.setCv(cv, false);
        }
        // round % 5 cycles through the formulas; the empty one leaves the formula unset.
        if (*formulas[round % 5]) {
            ASSERT_TRUE(c.setExpression(formulas[round % 5]));
        }
        c.setMin(-unit(rng) * 3);
        c.setMax(1 + unit(rng) * 1e-3);
        c.setLimit(limit(rng));

        HyperFile f;
        ASSERT_TRUE(cls().WriteData(&d, &f));
        CurveDataType back;
        HyperFile in(f.values());
        ASSERT_TRUE(cls().ReadData(&back, &in, 3)) << round;
        // Equality is exact, both through Compare and for evaluated values, so the round trip must
        // lose no bits.
        EXPECT_EQ(cls().Compare(&d, &back), 0) << round;
        for (double u : {0.0, 0.13, 0.5, 0.77, 1.0})
            EXPECT_EQ(back.curve.evaluate(u), c.evaluate(u)) << round << " u " << u;
    }
}

TEST_F(CurveType, CompareCopyAndFree) {
    CurveDataType a = threeVertices();
    CurveDataType b = threeVertices();
    // Compare answers 0 for equal values and 1 for different ones.
    EXPECT_EQ(cls().Compare(&a, &b), 0);
    b.curve.setCvYById(2, 0.75);
    EXPECT_EQ(cls().Compare(&a, &b), 1);
    EXPECT_EQ(cls().Compare(&a, nullptr), 0); // kept: a null value compares equal
    b.curve = a.curve;
    b.curve.setExpression("x*2");
    a.curve.setExpression("x*2.0");
    EXPECT_EQ(cls().Compare(&a, &b), 1) << "different texts are different formulas";
    EXPECT_TRUE(cls().CopyData(&a, &b));
    EXPECT_EQ(cls().Compare(&a, &b), 0);
    EXPECT_FALSE(cls().CopyData(nullptr, &b));

    CustomDataType* p = cls().AllocData();
    ASSERT_NE(p, nullptr);
    // A freshly allocated value differs from a.
    EXPECT_EQ(cls().Compare(p, &a), 1);
    cls().FreeData(p);
    // FreeData also sets the caller's pointer to null.
    EXPECT_EQ(p, nullptr);
}

TEST_F(CurveType, ValuesLiveInHostContainers) {
    BaseContainer bc;
    CurveDataType const a = threeVertices();
    bc.SetData(5, GeData(PluginId::CurveDataType, a));
    GeData const copy = bc.GetData(5);
    EXPECT_EQ(copy.GetType(), PluginId::CurveDataType);
    auto const* held = static_cast<CurveDataType const*>(copy.GetCustomDataType(PluginId::CurveDataType));
    ASSERT_NE(held, nullptr);
    // The container holds its own copy: the pointer it hands back is not a's address, yet the two
    // compare equal.
    EXPECT_NE(held, &a);
    EXPECT_EQ(cls().Compare(held, &a), 0);
    // Asking for the value under another type id gives null.
    EXPECT_EQ(copy.GetCustomDataType(PluginId::CurveGui), nullptr);
    EXPECT_TRUE(copy == bc.GetData(5));
}

// Properties and description

TEST_F(CurveType, PropertiesAndDefaults) {
    CustomProperty const* p = cls().GetProperties();
    // The property table ends with an entry of type 0.
    EXPECT_EQ(p[0].type, 2);
    EXPECT_EQ(p[0].id, 1000);
    EXPECT_STREQ(p[0].ident, "UNIT");
    EXPECT_EQ(p[1].type, 1);
    EXPECT_EQ(p[1].id, 1001);
    EXPECT_STREQ(p[1].ident, "FIXEDLIMITS");
    EXPECT_EQ(p[2].type, 0);
    BaseContainer bc;
    // The lookups with other fallbacks (-1, true) show that the unit 0 and the fixed-limits false
    // are stored values, not defaults.
    cls().GetDefaultProperties(bc);
    EXPECT_EQ(bc.GetInt32(21), PluginId::CurveGui);
    EXPECT_EQ(bc.GetInt32(10), 1);
    EXPECT_EQ(bc.GetInt32(1000, -1), 0);
    EXPECT_EQ(bc.GetBool(1001, true), false);
    EXPECT_STREQ(cls().GetResourceSym(), "CURVE");
}

TEST_F(CurveType, DescriptionNamesEverySubParameter) {
    // Inner vertices of ids 3 (mirrored Bezier), 4 (free Bezier), 5 (linear) and 6 (smooth),
    // added Bezier first so that no automatic handle reaches across them; the ends are linear, so
    // they show no handles.
    CurveDataType d;
    vd::CurveParam& c = d.curve;
    std::uint32_t const ids[] = {c.addCv(0.6, 0.5, vd::InterpBezierMirrored), c.addCv(0.8, 0.5, vd::InterpBezierFree),
                                 c.addCv(0.3, 0.5, vd::InterpLinear), c.addCv(0.45, 0.5, vd::InterpSmooth)};
    ASSERT_EQ(ids[0], 3u);
    ASSERT_EQ(ids[3], 6u);

    Description desc;
    Int32 flags = 0;
    BaseContainer settings;
    // A unit setting of 1 makes every y row carry the percent unit built below.
    settings.SetInt32(CURVE_PROP_UNIT, 1);
    EXPECT_TRUE(cls()._GetDescription(&d, desc, flags, settings));
    EXPECT_EQ(flags & DESCFLAGS_PARAM_HANDLED, DESCFLAGS_PARAM_HANDLED);

    struct Row {
        Int32 id;
        Int32 type;
        char const* name;
    };
    std::vector<Row> const want = {
        {1002, DA_REAL, "Maximum"},        {1001, DA_REAL, "Minimum"},
        {1000, DA_STRING, "Formula"},      {1201, DA_REAL, "Start Y"},
        {1202, DA_LONG, "Start Interpolation"},
        {1211, DA_REAL, "End Y"},          {1212, DA_LONG, "End Interpolation"},
        {1230, DA_REAL, "[2] X"},          {1231, DA_REAL, "[2] Y"},
        {1232, DA_LONG, "[2] Interpolation"},
        {1233, DA_REAL, "[2] In X"},       {1234, DA_REAL, "[2] In Y"},
        {1235, DA_REAL, "[2] Out X"},      {1236, DA_REAL, "[2] Out Y"},
        {1240, DA_REAL, "[3] X"},          {1241, DA_REAL, "[3] Y"},
        {1242, DA_LONG, "[3] Interpolation"},
        {1243, DA_REAL, "[3] In X"},       {1244, DA_REAL, "[3] In Y"},
        {1245, DA_REAL, "[3] Out X"},      {1246, DA_REAL, "[3] Out Y"},
        {1250, DA_REAL, "[4] X"},          {1251, DA_REAL, "[4] Y"},
        {1252, DA_LONG, "[4] Interpolation"},
        {1260, DA_REAL, "[5] X"},          {1261, DA_REAL, "[5] Y"},
        {1262, DA_LONG, "[5] Interpolation"},
    };
    auto const& got = desc.parameters();
    ASSERT_EQ(got.size(), want.size());
    Int32 const percent = ('f' << 24) | ('p' << 16) | ('c' << 8) | 't';
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].id[0], DescLevel(want[i].id, want[i].type, PluginId::CurveDataType));
        EXPECT_EQ(got[i].group, DescID(DescLevel(ID_CUSTOMDATA_TAG_ROOT)));
        EXPECT_EQ(host::utf8(got[i].settings.GetString(DESC_NAME)), want[i].name);
        EXPECT_EQ(host::utf8(got[i].settings.GetString(DESC_SHORT_NAME)), want[i].name);
        // Every y value is shown in the settings' unit, every x and handle x plainly.
        bool const isY = want[i].type == DA_REAL && (want[i].id < 1003 || want[i].id % 10 == 1 ||
                                                     want[i].id % 10 == 4 || want[i].id % 10 == 6);
        // Max and min (ids below 1003), y (offset 1), in y (offset 4) and out y (offset 6) count
        // as y values. The formula is left out by its string type.
        EXPECT_EQ(got[i].settings.GetInt32(DESC_UNIT), isY ? percent : 0);
        if (want[i].type == DA_LONG) {
            // The interpolation offers its four kinds by name.
            BaseContainer const choices = got[i].settings.GetContainer(DESC_CYCLE);
            // Exactly the four interpolation kinds, linear first and free Bezier last.
            ASSERT_EQ(choices.GetCount(), 4);
            EXPECT_EQ(host::utf8(choices.GetString(0)), "Linear");
            EXPECT_EQ(host::utf8(choices.GetString(3)), "Bezier (free handles)");
            EXPECT_EQ(got[i].settings.GetInt32(DESC_ANIMATE, -1), 0);
        }
    }
    // Without a value only the range and the formula are described.
    Description bare;
    // The call answers false, yet the three entries are still added.
    EXPECT_FALSE(cls()._GetDescription(nullptr, bare, flags, settings));
    EXPECT_EQ(bare.parameters().size(), 3u);
}

// Sub-parameters

TEST_F(CurveType, GetParameterReadsSubValues) {
    CurveDataType d = threeVertices();
    CVert cv = *d.curve.getCvById(2);
    ASSERT_TRUE(d.curve.setCvInterpolationById(2, vd::InterpBezierFree));
    cv = *d.curve.getCvById(2);
    // Handles are set to absolute in (0.4, 0.9) and out (0.7, 1.2) around the vertex at (0.5, 1).
    cv.moveInTangentBy(0.4 - cv.getInX(), 0.9 - cv.getInY());
    cv.moveOutTangentBy(0.7 - cv.getOutX(), 1.2 - cv.getOutY());
    ASSERT_TRUE(d.curve.setCv(cv, false));
    d.curve.setExpression("x*3");
    struct Case {
        Int32 id;
        double want;
        char const* why;
    };
    // Handles read relative to the vertex: in is 0.4 - 0.5 = -0.1 and 0.9 - 1 = -0.1, out is 0.7 -
    // 0.5 = 0.2 and 1.2 - 1 = 0.2.
    Case const cases[] = {
        {1220, 0.5, "x"},
        {1221, 1.0, "y"},
        {1223, -0.1, "in handle x, relative to the vertex"},
        {1224, -0.1, "in handle y, relative"},
        {1225, 0.2, "out handle x, relative"},
        {1226, 0.2, "out handle y, relative"},
        {1001, 0.0, "min"},
        {1002, 1.0, "max"},
    };
    for (Case const& c : cases) {
        GeData r;
        Int32 flags = 0;
        EXPECT_TRUE(cls().GetParameter(&d, DescID(c.id), r, flags));
        EXPECT_NEAR(r.GetFloat(), c.want, 1e-12) << c.why;
        EXPECT_EQ(flags, DESCFLAGS_PARAM_HANDLED) << c.why;
    }
    GeData r;
    Int32 flags = 0;
    cls().GetParameter(&d, DescID(1222), r, flags);
    EXPECT_EQ(r.GetInt32(), vd::InterpBezierFree);
    cls().GetParameter(&d, DescID(1000), r, flags);
    EXPECT_EQ(host::utf8(r.GetString()), "x*3");
    // Id 0 answers the whole curve value.
    cls().GetParameter(&d, DescID(0), r, flags);
    EXPECT_EQ(cls().Compare(r.GetCustomDataType(PluginId::CurveDataType), &d), 0);
    flags = 0;
    // 1300 = 10 * 10 + 1200, the x of a vertex id 10 that this curve does not have.
    cls().GetParameter(&d, DescID(1300), r, flags);
    EXPECT_EQ(flags, 0) << "no vertex of id 10";
    EXPECT_FALSE(cls().GetParameter(nullptr, DescID(1001), r, flags));
}

TEST_F(CurveType, SetDParameterClampsAndEnlarges) {
    struct Case {
        vd::Limits limit;
        double set;
        double wantY;
        double wantMax;
        char const* why;
    };
    Case const cases[] = {
        {vd::LimitBoth, 5.0, 1.0, 1.0, "both bounds fixed: clamped, range kept"},
        {vd::LimitMax, 5.0, 1.0, 1.0, "max fixed: clamped to it"},
        // y span of the vertices 0..5, so max widens to 5 + 0.5.
        {vd::LimitNone, 5.0, 5.0, 5.5, "free: stored and the range widened by a tenth of the span"},
        {vd::LimitMin, -2.0, 0.0, 1.0, "min fixed: clamped to it"},
    };
    for (Case const& c : cases) {
        CurveDataType d = threeVertices();
        d.curve.setLimit(c.limit);
        Int32 flags = 0;
        // 1221 is the y of the inner vertex, id 2.
        EXPECT_TRUE(cls().SetDParameter(&d, DescID(1221), GeData(c.set), flags));
        EXPECT_EQ(flags, DESCFLAGS_PARAM_HANDLED);
        EXPECT_DOUBLE_EQ(d.curve.getCvById(2)->getY(), c.wantY) << c.why;
        EXPECT_DOUBLE_EQ(d.curve.getMax(), c.wantMax) << c.why;
    }
}

TEST_F(CurveType, SetDParameterEditsVertices) {
    Int32 flags = 0;
    CurveDataType d = threeVertices();
    cls().SetDParameter(&d, DescID(1222), GeData(Int32(7)), flags);
    EXPECT_EQ(d.curve.getCvInterpolationById(2), vd::InterpBezierFree) << "7 clamps to 3";
    cls().SetDParameter(&d, DescID(1202), GeData(Int32(2)), flags);
    EXPECT_EQ(d.curve.getCvInterpolationById(0), vd::InterpLinear) << "an end refuses Bezier";
    cls().SetDParameter(&d, DescID(1220), GeData(0.4), flags);
    EXPECT_EQ(d.curve.getCvById(2)->getX(), 0.4);

    // Mirrored handles: moving the in handle to x - 0.1 puts the out handle at x + 0.1.
    d = threeVertices();
    cls().SetDParameter(&d, DescID(1222), GeData(Int32(2)), flags);
    // In x is set relative to the vertex: 0.5 - 0.1 = 0.4, and mirroring puts out x at 0.5 + 0.1.
    cls().SetDParameter(&d, DescID(1223), GeData(-0.1), flags);
    CVert const* cv = d.curve.getCvById(2);
    EXPECT_NEAR(cv->getInX(), 0.4, 1e-12);
    EXPECT_NEAR(cv->getOutX(), 0.6, 1e-12);
    // Out y relative 0.25 gives 1 + 0.25 = 1.25, and the mirrored in y is 1 - 0.25 = 0.75.
    cls().SetDParameter(&d, DescID(1226), GeData(0.25), flags);
    EXPECT_NEAR(d.curve.getCvById(2)->getOutY(), 1.25, 1e-12) << "free range: the handle goes above max";
    EXPECT_NEAR(d.curve.getCvById(2)->getInY(), 0.75, 1e-12) << "mirrored";
    d.curve.setLimit(vd::LimitBoth);
    // Relative 0.5 would put out y at 1.5, above the fixed max of 1.
    cls().SetDParameter(&d, DescID(1226), GeData(0.5), flags);
    EXPECT_NEAR(d.curve.getCvById(2)->getOutY(), 1.0, 1e-12) << "clamped to the fixed max";

    d = threeVertices();
    cls().SetDParameter(&d, DescID(1000), GeData(String("x*0.5")), flags);
    // The curve's value at u 0.5 is 1, the inner vertex's y, and the formula halves it to 0.5.
    EXPECT_NEAR(d.curve.evaluate(0.5), 0.5, 1e-12);
    // A formula that does not parse leaves the old one exactly, not re-parsed from its rounded
    // printed form.
    cls().SetDParameter(&d, DescID(1000), GeData(String("x*1.23456789")), flags);
    cls().SetDParameter(&d, DescID(1000), GeData(String("x*(")), flags);
    EXPECT_EQ(d.curve.getExpressionText(), "x*1.23456789");
    EXPECT_EQ(d.curve.evaluate(0.5), 1.23456789);
    // Min and max take the given values even though both lie beyond the old range of 0 to 1.
    cls().SetDParameter(&d, DescID(1001), GeData(-3.0), flags);
    cls().SetDParameter(&d, DescID(1002), GeData(4.0), flags);
    EXPECT_EQ(d.curve.getMin(), -3.0);
    EXPECT_EQ(d.curve.getMax(), 4.0);
    CurveDataType other;
    // Id 0 with a curve value replaces the whole value.
    cls().SetDParameter(&d, DescID(0), GeData(PluginId::CurveDataType, other), flags);
    EXPECT_EQ(cls().Compare(&d, &other), 0);
    cls().SetDParameter(&d, DescID(0), GeData(1.0), flags);
    EXPECT_EQ(cls().Compare(&d, &other), 0) << "no custom value: nothing changes";
}

// Registration

TEST(CurveTypeRegistration, RegisteredFirstWithItsGui) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    // Registration order: the description, the data type, the GUI's library, then the GUI itself.
    auto const& regs = host.registrations();
    ASSERT_GE(regs.size(), 4u);
    EXPECT_EQ(regs[0].kind, host::RegistrationKind::Description);
    EXPECT_EQ(regs[0].id, PluginId::CurveDataType);
    EXPECT_EQ(regs[0].name, "Dcurve");
    EXPECT_EQ(regs[1].kind, host::RegistrationKind::DataType);
    EXPECT_EQ(regs[1].name, "Verdo Curve");
    EXPECT_EQ(regs[1].info, 7);
    EXPECT_EQ(regs[1].diskLevel, 3);
    EXPECT_EQ(regs[2].kind, host::RegistrationKind::Library);
    EXPECT_EQ(regs[2].id, PluginId::CurveGui);
    EXPECT_EQ(regs[2].info, 1000);
    EXPECT_EQ(regs[2].diskLevel, 520);
    EXPECT_EQ(regs[3].kind, host::RegistrationKind::Gui);
    EXPECT_EQ(regs[3].name, "CurveGuiData");
    EXPECT_EQ(regs[3].info, 1);
    CustomGuiData* gui = FindCustomGui(PluginId::CurveGui);
    ASSERT_NE(gui, nullptr);
    Int32* table = nullptr;
    EXPECT_EQ(gui->GetResourceDataType(table), 1);
    EXPECT_EQ(table[0], PluginId::CurveDataType);
    EXPECT_STREQ(gui->GetResourceSym(), "CURVE");
}

TEST(CurveTypeRegistration, NothingWithoutItsName) {
    PluginHost host;
    // Without string 10028, neither the type nor its GUI is registered, and nothing is reported.
    host.removeString(10028);
    ASSERT_TRUE(host.start());
    for (host::Registration const& r : host.registrations())
        EXPECT_NE(r.id, PluginId::CurveDataType) << r.name;
    EXPECT_EQ(FindCustomGui(PluginId::CurveGui), nullptr);
    EXPECT_TRUE(host.debugOutput().empty());
}

TEST(CurveTypeRegistration, FailuresCostOnlyTheCurveType) {
    struct Case {
        Int32 failing;
        char const* why;
    };
    for (Case const c : {Case{PluginId::CurveDataType, "the data type refused"},
                         Case{PluginId::CurveGui, "the GUI's library refused"}}) {
        PluginHost host;
        // Either refusal logs one error, and the plug-in still starts with its other
        // registrations, such as the data tag.
        host.failRegistration(c.failing);
        EXPECT_TRUE(host.start()) << c.why;
        EXPECT_EQ(host.debugOutput(), std::vector<std::string>{"Verdo Error: no CurveDataType"}) << c.why;
        EXPECT_NE(host.registration(PluginId::DataTag), nullptr) << c.why;
    }
}
