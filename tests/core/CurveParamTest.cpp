// Curve parameter: data model, vertex identity, validated edits and automatic handles.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vd/CurveParam.h"
#include "vd/Message.h"

using vd::CurveParam;
using CVert = vd::CurveParam::CVert;

namespace {

/// The parts of a vertex that edits are about: id, position, interpolation.
struct V {
    // Ids are compared exactly, while x and y are compared with a tolerance of 1e-12 by
    // expectVertices.
    std::uint32_t id;
    double x, y;
    vd::Interpolation interpolation;
};

// Renders every vertex as "[id x y iN]" in index order, so that any failed expectation prints the
// whole curve it was made on.
std::string describe(CurveParam const& c) {
    std::ostringstream os;
    for (unsigned k = 0; k < c.getCvCount(); ++k) {
        CVert const* cv = c.getCv(k);
        os << "[" << cv->getId() << " " << cv->getX() << " " << cv->getY() << " i" << cv->getInterpolation()
           << "]";
    }
    return os.str();
}

// Checks ids, positions and interpolation in index order, but not handles. A count mismatch stops
// the helper before indexing, because ASSERT_EQ returns from this function. The test itself goes
// on, and any later checks in it still run.
void expectVertices(CurveParam const& c, std::vector<V> const& expected) {
    ASSERT_EQ(c.getCvCount(), expected.size()) << describe(c);
    for (unsigned k = 0; k < expected.size(); ++k) {
        CVert const* cv = c.getCv(k);
        // A null vertex at an index below getCvCount would make the reads below invalid, so the
        // helper stops here.
        ASSERT_NE(cv, nullptr);
        EXPECT_EQ(cv->getId(), expected[k].id) << "position " << k << ": " << describe(c);
        EXPECT_NEAR(cv->getX(), expected[k].x, 1e-12) << "position " << k << ": " << describe(c);
        EXPECT_NEAR(cv->getY(), expected[k].y, 1e-12) << "position " << k << ": " << describe(c);
        EXPECT_EQ(cv->getInterpolation(), expected[k].interpolation)
            << "position " << k << ": " << describe(c);
    }
}

/// Counts what reaches the message channel while alive.
class RecordingHandler : public vd::MessageHandler {
public:
    // Installs this object as the global message handler for its lifetime, and the destructor
    // clears the global handler again. It should live in one test scope, because a second instance
    // would replace the first, and destroying either one clears the handler.
    RecordingHandler() { vd::msg.setHandler(this); }
    ~RecordingHandler() override { vd::msg.setHandler(nullptr); }
    // Only errors and warnings are kept so that tests can count them. Info, debug and verbatim
    // messages are dropped.
    void error(std::string const& t) override { errors.push_back(t); }
    void warning(std::string const& t) override { warnings.push_back(t); }
    void info(std::string const&) override {}
    void debug(std::string const&) override {}
    void verbatim(std::string const&) override {}
    std::vector<std::string> errors, warnings;
};

/// (0, 0) linear, (0.5, 1) smooth with id 2, (1, 0) linear.
CurveParam peak() {
    // The five-value form takes min and max of the range, then the y of the first, inner and last
    // vertex, then the inner vertex's interpolation. The inner vertex lands at x 0.5 with id 2,
    // and the ends are linear.
    return CurveParam(0.0, 1.0, 0.0, 1.0, 0.0, vd::InterpSmooth);
}

/// Ends at 0, an inner free-handle vertex (id 2) at (0.3, 1) whose handles span [0.2, 0.4].
CurveParam freeHandleAt03() {
    // Starts from the default flat curve, whose ends have ids 0 and 1, and inserts id 2 between
    // them. EXPECT_TRUE records a test failure if the insertion is refused, but the curve is still
    // returned.
    CurveParam c;
    EXPECT_TRUE(c.setCv(CVert(2, 0.3, 1.0, 0.2, 1.0, 0.4, 1.0, vd::InterpBezierFree), true));
    return c;
}

} // namespace

// Control vertices

TEST(CurveVertex, ConstructorsSetHandlesAndDefaults) {
    // A default vertex sits at the origin with id 0 and interpolation 1, not 0.
    CVert d;
    EXPECT_EQ(d.getX(), 0.0);
    EXPECT_EQ(d.getOutY(), 0.0);
    EXPECT_EQ(d.getInterpolation(), 1);
    EXPECT_EQ(d.getId(), 0u);

    // The four-argument form puts both handles exactly on the vertex, even for a Bezier kind.
    CVert onVertex(7, 0.25, -2.0, vd::InterpBezierFree);
    EXPECT_EQ(onVertex.getInX(), 0.25);
    EXPECT_EQ(onVertex.getInY(), -2.0);
    EXPECT_EQ(onVertex.getOutX(), 0.25);
    EXPECT_EQ(onVertex.getOutY(), -2.0);
    EXPECT_EQ(onVertex.getId(), 7u);
}

TEST(CurveVertex, OrderByXAndEqualityIgnoresId) {
    // a and b differ only in id, and c only lies further right, so ordering goes by x.
    CVert a(2, 0.2, 5.0, 1), b(3, 0.2, 5.0, 1), c(4, 0.3, 0.0, 1);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a < c);
    EXPECT_FALSE(c < a);
    EXPECT_FALSE(a == CVert(2, 0.2, 5.0, 0)); // interpolation differs
    // Same id, position and kind but handles moved off the vertex, so equality also covers the
    // handles.
    EXPECT_FALSE(a == CVert(2, 0.2, 5.0, 0.1, 5.0, 0.3, 5.0, 1));
}

TEST(CurveVertex, MovesShiftHandlesAlong) {
    // moveToX from 0.5 to 0.6 shifts both handle x values by 0.1 (0.4 to 0.5, 0.7 to 0.8). moveToY
    // from 1 to 2 shifts the handle y values by 1 (0.8 to 1.8, 1.5 to 2.5). moveByX then moves x
    // back by 0.1 and leaves y alone.
    CVert v(2, 0.5, 1.0, 0.4, 0.8, 0.7, 1.5, vd::InterpBezierFree);
    v.moveToX(0.6);
    EXPECT_DOUBLE_EQ(v.getInX(), 0.5);
    EXPECT_DOUBLE_EQ(v.getOutX(), 0.8);
    v.moveToY(2.0);
    EXPECT_DOUBLE_EQ(v.getInY(), 1.8);
    EXPECT_DOUBLE_EQ(v.getOutY(), 2.5);
    v.moveByX(-0.1);
    EXPECT_DOUBLE_EQ(v.getX(), 0.5);
    EXPECT_DOUBLE_EQ(v.getY(), 2.0);
}

TEST(CurveVertex, MirroredHandlesFollowEachOtherFreeOnesDoNot) {
    // The mirrored kind keeps the out handle at twice the vertex minus the in handle, and the
    // reverse after an out move.
    CVert m(2, 0.5, 1.0, 0.4, 1.0, 0.6, 1.0, vd::InterpBezierMirrored);
    m.moveInTangentBy(-0.1, 0.2); // in -> (0.3, 1.2), out mirrored through (0.5, 1)
    EXPECT_DOUBLE_EQ(m.getOutX(), 0.7);
    EXPECT_DOUBLE_EQ(m.getOutY(), 0.8);
    m.moveOutTangentByY(0.4); // out -> (0.7, 1.2), in mirrored
    EXPECT_DOUBLE_EQ(m.getInX(), 0.3);
    EXPECT_DOUBLE_EQ(m.getInY(), 0.8);

    // With free handles each move touches only the named handle and axis. The in y and the out x
    // keep their starting values.
    CVert f(2, 0.5, 1.0, 0.4, 1.0, 0.6, 1.0, vd::InterpBezierFree);
    f.moveInTangentByX(-0.1);
    f.moveOutTangentByY(0.3);
    EXPECT_DOUBLE_EQ(f.getInX(), 0.3);
    EXPECT_DOUBLE_EQ(f.getOutX(), 0.6);
    EXPECT_DOUBLE_EQ(f.getOutY(), 1.3);
    EXPECT_DOUBLE_EQ(f.getInY(), 1.0);
}

TEST(CurveVertex, StreamsAsPair) {
    std::ostringstream os;
    // Only x and y are printed, with default stream formatting, so -3.0 appears as -3, and the id
    // and handles do not appear.
    os << CVert(2, 0.25, -3.0, 1);
    EXPECT_EQ(os.str(), "(0.25, -3)");
}

// Construction

TEST(CurveConstruction, DefaultIsFlatZeroOnUnitRange) {
    // Index 2 is past the two ends, so getCv answers null rather than failing. The default curve
    // also carries a formula.
    CurveParam c;
    EXPECT_EQ(c.getMin(), 0.0);
    EXPECT_EQ(c.getMax(), 1.0);
    EXPECT_EQ(c.getLimit(), vd::LimitNone);
    expectVertices(c, {{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_EQ(c.getCv(2), nullptr);
    EXPECT_TRUE(c.hasExpression());
}

TEST(CurveConstruction, FiveValueFormHasOneInnerVertex) {
    // Vertex x stays in [0, 1] whatever the value range is: with range [-1, 2] the inner vertex is
    // still at x 0.5 with id 2, and the ends are linear (0).
    CurveParam c(-1.0, 2.0, 0.5, 1.5, -0.5, vd::InterpBezierFree);
    EXPECT_EQ(c.getMin(), -1.0);
    EXPECT_EQ(c.getMax(), 2.0);
    expectVertices(c, {{0, 0, 0.5, 0}, {2, 0.5, 1.5, 3}, {1, 1, -0.5, 0}});
}

TEST(CurveConstruction, FromPoints) {
    using Points = std::map<double, double>;
    struct Row {
        char const* why;
        Points points;
        bool linearEnds;
        std::vector<V> expected;
    };
    // The smallest and largest keys give the y of the first and last vertex. An empty map puts
    // both at the middle of the range. Keys strictly inside (0, 1) become smooth inner vertices
    // with ids counted up from 2 in key order. Keys at 0 or 1 only set the ends. linearEnds
    // chooses linear (0) or smooth (1) ends.
    std::vector<Row> const rows = {
        {"empty map: both ends at the middle of the range", {}, false, {{0, 0, 0.5, 0}, {1, 1, 0.5, 0}}},
        {"a single entry gives first, inner and last vertex the same y",
         {{0.5, 3.0}},
         true,
         {{0, 0, 3, 0}, {2, 0.5, 3, 1}, {1, 1, 3, 0}}},
        {"entries on the ends give the end values only",
         {{0.0, 1.0}, {1.0, 2.0}},
         true,
         {{0, 0, 1, 0}, {1, 1, 2, 0}}},
        {"smooth ends when not linear; inner ids in key order",
         {{0.0, 1.0}, {0.25, 2.0}, {0.75, 4.0}, {1.0, 3.0}},
         false,
         {{0, 0, 1, 1}, {2, 0.25, 2, 1}, {3, 0.75, 4, 1}, {1, 1, 3, 1}}},
        {"inner smallest and largest keys are inner vertices too",
         {{0.2, 1.0}, {0.8, 2.0}},
         true,
         {{0, 0, 1, 0}, {2, 0.2, 1, 1}, {3, 0.8, 2, 1}, {1, 1, 2, 0}}},
        {"keys outside the curve only feed the ends",
         {{-1.0, 5.0}, {0.0, 6.0}, {0.5, 7.0}, {1.0, 8.0}, {2.0, 9.0}},
         true,
         {{0, 0, 5, 0}, {2, 0.5, 7, 1}, {1, 1, 9, 0}}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.why);
        // "id" is the identity formula name also seen as the fallback expression further down.
        CurveParam c(0.0, 1.0, row.points, row.linearEnds, "id");
        expectVertices(c, row.expected);
        // Whatever the ends' kind, the automatic handles must come out with finite y values.
        for (unsigned k = 0; k < c.getCvCount(); ++k) {
            EXPECT_TRUE(std::isfinite(c.getCv(k)->getInY()));
            EXPECT_TRUE(std::isfinite(c.getCv(k)->getOutY()));
        }
    }
}

// The copy shares the formula, so equality here reflects only what edits change: setState leaves
// it equal, while limit, max and a vertex y each make it unequal.
TEST(CurveConstruction, CopyComparesEqualRegardlessOfState) {
    CurveParam a = peak();
    CurveParam b = a;
    b.setState({{'t', 2.0}}, 7);
    EXPECT_TRUE(a == b);
    b.setLimit(vd::LimitMin);
    EXPECT_FALSE(a == b);
    CurveParam c = a;
    c.setMax(2.0);
    EXPECT_TRUE(a != c);
    CurveParam d = a;
    d.setCvYById(2, 0.5);
    EXPECT_FALSE(a == d);
}

// Two separately built curves with identical vertices still compare unequal, because each
// construction makes its own formula instance. Equality tests elsewhere therefore compare a curve
// with a copy of itself.
TEST(CurveConstruction, SeparatelyBuiltCurvesDifferByFormulaInstance) {
    EXPECT_FALSE(peak() == peak());
    EXPECT_FALSE(CurveParam() == CurveParam());
}

// Vertices print as "(x, y)" pairs separated by single spaces, in x order, with no trailing
// separator.
TEST(CurveConstruction, StreamsVerticesInOrder) {
    std::ostringstream os;
    os << peak();
    EXPECT_EQ(os.str(), "(0, 0) (0.5, 1) (1, 0)");
    std::ostringstream flat;
    flat << CurveParam();
    EXPECT_EQ(flat.str(), "(0, 0) (1, 0)");
}

// Queries

TEST(CurveQueries, LimitsIdsAndZeroTest) {
    CurveParam c = peak();
    struct Row {
        vd::Limits limit;
        bool min, max;
    };
    // Limit 1 means a minimum, 2 a maximum and 3 both, as the expected flags show for each of 0 to
    // 3.
    for (Row r : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true}, Row{3, true, true}}) {
        c.setLimit(r.limit);
        EXPECT_EQ(c.hasMinLimit(), r.min) << r.limit;
        EXPECT_EQ(c.hasMaxLimit(), r.max) << r.limit;
    }
    EXPECT_EQ(c.getCvById(2)->getX(), 0.5);
    EXPECT_EQ(c.getCvById(1)->getX(), 1.0);
    // An unknown id gives a null vertex and interpolation 0, not an error.
    EXPECT_EQ(c.getCvById(9), nullptr);
    EXPECT_EQ(c.getCvInterpolationById(2), vd::InterpSmooth);
    EXPECT_EQ(c.getCvInterpolationById(9), 0);

    // The answer is true only when an inner vertex's y exceeds the argument: peak's inner y of 1
    // exceeds 0.5 but not 1.0.
    EXPECT_TRUE(c.isNotZero(0.5));
    EXPECT_FALSE(c.isNotZero(1.0)); // strictly greater
    // Builds only the two ends, both at y 5. Because only inner vertices are examined, even a
    // threshold of 0 gives false.
    CurveParam endsOnly(0, 1, 5.0, 5.0, "id");
    EXPECT_FALSE(endsOnly.isNotZero(0.0)); // the ends are not examined
}

// Editing

TEST(CurveEditing, ValidationTable) {
    using Edit = std::function<bool(CurveParam&)>;
    struct Row {
        char const* why;
        std::function<CurveParam()> make;
        Edit edit;
        bool accepted;
        std::vector<V> expected;
    };
    // Wraps one vertex and the insert flag into an edit. The vertex is captured by value, so each
    // row holds its own copy.
    auto setCv = [](CVert v, bool insert) { return [=](CurveParam& c) { return c.setCv(v, insert); }; };
    // The rows show that vertex and handle x must lie in [0, 1], and that Bezier handles must
    // enclose their vertex. Vertices need more than 1e-8 between their x values, and a replacement
    // is not checked against its own old position. A Bezier vertex's closed span from in to out
    // handle may hold no other vertex, including at its edge. Ends snap to 0 or 1 from within
    // 1e-8. A refused edit leaves the starting curve as it was.
    std::vector<Row> const rows = {
        {"insert a smooth vertex",
         [] { return CurveParam(); },
         setCv(CVert(5, 0.4, 2.0, 1), true),
         true,
         {{0, 0, 0, 0}, {5, 0.4, 2, 1}, {1, 1, 0, 0}}},
        {"insertion not allowed for an unknown id",
         [] { return CurveParam(); },
         setCv(CVert(5, 0.4, 2.0, 1), false),
         false,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"x below 0", [] { return CurveParam(); }, setCv(CVert(5, -0.1, 2.0, 1), true), false,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"handle x above 1",
         [] { return CurveParam(); },
         setCv(CVert(5, 0.9, 2.0, 0.8, 2.0, 1.01, 2.0, 3), true),
         false,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"Bezier handles must enclose the vertex",
         [] { return CurveParam(); },
         setCv(CVert(5, 0.5, 2.0, 0.6, 2.0, 0.7, 2.0, 3), true),
         false,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"y may be anything",
         [] { return CurveParam(); },
         setCv(CVert(5, 0.5, -1e9, 0.4, 1e9, 0.6, -7.0, 3), true),
         true,
         {{0, 0, 0, 0}, {5, 0.5, -1e9, 3}, {1, 1, 0, 0}}},
        {"within 1e-8 of another vertex's x", peak, setCv(CVert(5, 0.5 + 5e-9, 2.0, 1), true), false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"just beyond 1e-8 of another vertex",
         peak,
         setCv(CVert(5, 0.5 + 2e-8, 2.0, 0), true),
         true,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {5, 0.5 + 2e-8, 2, 0}, {1, 1, 0, 0}}},
        {"replacing a vertex does not conflict with itself",
         peak,
         setCv(CVert(2, 0.5, 3.0, 0), false),
         true,
         {{0, 0, 0, 0}, {2, 0.5, 3, 0}, {1, 1, 0, 0}}},
        {"replacement re-sorts by x",
         [] {
             // Puts a second inner vertex at 0.75, so moving id 2 to 0.9 must pass it and change
             // the vertex order.
             CurveParam c = peak();
             c.addCv(0.75, 2.0, 1); // id 3
             return c;
         },
         setCv(CVert(2, 0.9, 5.0, 1), false),
         true,
         {{0, 0, 0, 0}, {3, 0.75, 2, 1}, {2, 0.9, 5, 1}, {1, 1, 0, 0}}},
        {"linear vertex inside a free vertex's handle span", freeHandleAt03, setCv(CVert(7, 0.35, 0.0, 0), true),
         false,
         {{0, 0, 0, 0}, {2, 0.3, 1, 3}, {1, 1, 0, 0}}},
        {"linear vertex on the edge of that span", freeHandleAt03, setCv(CVert(7, 0.4, 0.0, 0), true), false,
         {{0, 0, 0, 0}, {2, 0.3, 1, 3}, {1, 1, 0, 0}}},
        {"linear vertex outside that span",
         freeHandleAt03,
         setCv(CVert(7, 0.45, 0.0, 0), true),
         true,
         {{0, 0, 0, 0}, {2, 0.3, 1, 3}, {7, 0.45, 0, 0}, {1, 1, 0, 0}}},
        {"Bezier vertex whose span would cover another vertex",
         peak,
         setCv(CVert(7, 0.3, 0.0, 0.2, 0.0, 0.5, 0.0, 2), true),
         false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"Bezier vertex inside another Bezier span",
         freeHandleAt03,
         setCv(CVert(7, 0.38, 0.0, 0.35, 0.0, 0.5, 0.0, 3), true),
         false,
         {{0, 0, 0, 0}, {2, 0.3, 1, 3}, {1, 1, 0, 0}}},
        {"overlapping Bezier spans are fine when no vertex lies in the other's span",
         freeHandleAt03,
         setCv(CVert(7, 0.5, 0.0, 0.35, 0.0, 0.6, 0.0, 3), true),
         true,
         {{0, 0, 0, 0}, {2, 0.3, 1, 3}, {7, 0.5, 0, 3}, {1, 1, 0, 0}}},
        {"first vertex snapped to x 0",
         [] { return CurveParam(); },
         setCv(CVert(0, 0.000000005, 4.0, 0), false),
         true,
         {{0, 0, 4, 0}, {1, 1, 0, 0}}},
        {"first vertex cannot leave x 0", [] { return CurveParam(); }, setCv(CVert(0, 0.001, 4.0, 0), false), false,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"last vertex snapped to x 1",
         [] { return CurveParam(); },
         setCv(CVert(1, 1.0 - 5e-9, 4.0, 1), false),
         true,
         {{0, 0, 0, 0}, {1, 1, 4, 1}}},
        {"last vertex cannot leave x 1", [] { return CurveParam(); }, setCv(CVert(1, 0.99, 4.0, 1), false), false,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"addCv on the first vertex",
         peak,
         [](CurveParam& c) { return c.addCv(0.0000000001, 5.0, 1) == 0; },
         true,
         {{0, 0, 5, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"addCv on the last vertex",
         peak,
         [](CurveParam& c) { return c.addCv(1.0 - 1e-9, -2.0, 1) == 1; },
         true,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, -2, 0}}},
        {"addCv takes one more than the larger of 2 and the largest id",
         [] { return CurveParam(); },
         [](CurveParam& c) { return c.addCv(0.5, 1.0, 1) == 3; },
         true,
         {{0, 0, 0, 0}, {3, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"a refused addCv still answers the id it tried",
         [] {
             // The first addCv gets id 3, one more than the larger of 2 and the largest id 1. The
             // second addCv is then refused because its x duplicates 0.5. Yet it answers 4, so the
             // id is taken from the largest id held, not from the ids actually stored.
             CurveParam c;
             c.addCv(0.5, 1.0, 1);
             return c;
         },
         [](CurveParam& c) { return c.addCv(0.5, 2.0, 1) == 4 && c.getCvById(4) == nullptr; },
         true,
         {{0, 0, 0, 0}, {3, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"remove an inner vertex", peak, [](CurveParam& c) { return c.removeCvById(2); }, true,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"the last vertex cannot be removed", peak, [](CurveParam& c) { return c.removeCvById(1); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"the first vertex cannot be removed", peak, [](CurveParam& c) { return c.removeCvById(0); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"unknown id cannot be removed", peak, [](CurveParam& c) { return c.removeCvById(3); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"set y of an end", peak, [](CurveParam& c) { return c.setCvYById(1, 3.0); }, true,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 3, 0}}},
        {"set y of an inner vertex", peak, [](CurveParam& c) { return c.setCvYById(2, -1.0); }, true,
         {{0, 0, 0, 0}, {2, 0.5, -1, 1}, {1, 1, 0, 0}}},
        {"set y of an unknown id", peak, [](CurveParam& c) { return c.setCvYById(5, -1.0); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"set x of an inner vertex", peak, [](CurveParam& c) { return c.setCvXById(2, 0.25); }, true,
         {{0, 0, 0, 0}, {2, 0.25, 1, 1}, {1, 1, 0, 0}}},
        {"set x of an end vertex", peak, [](CurveParam& c) { return c.setCvXById(0, 0.5); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"set x onto another vertex: true, but the vertex stays",
         [] {
             // The row expects setCvXById(3, 0.5) to answer true while id 3 stays at 0.75, because
             // 0.5 is already taken. The answer reports that the id exists, not that the move
             // happened.
             CurveParam c = peak();
             c.addCv(0.75, 2.0, 1); // id 3
             return c;
         },
         [](CurveParam& c) { return c.setCvXById(3, 0.5); },
         true,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {3, 0.75, 2, 1}, {1, 1, 0, 0}}},
        {"set x moves the handles along, which can leave the curve",
         freeHandleAt03,
         [](CurveParam& c) { return c.setCvXById(2, 0.95); }, // handles would reach 1.05
         true,
         {{0, 0, 0, 0}, {2, 0.3, 1, 3}, {1, 1, 0, 0}}},
        {"clear all inner vertices", peak, [](CurveParam& c) { return c.clearCvs(); }, true,
         {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"mirrored handles not allowed on the first vertex", peak,
         [](CurveParam& c) { return c.setCvInterpolationById(0, 2); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"mirrored handles not allowed on the last vertex", peak,
         [](CurveParam& c) { return c.setCvInterpolationById(1, 2); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"free handles allowed on an end", peak, [](CurveParam& c) { return c.setCvInterpolationById(1, 3); }, true,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 3}}},
        {"interpolation of an unknown id", peak, [](CurveParam& c) { return c.setCvInterpolationById(8, 0); }, false,
         {{0, 0, 0, 0}, {2, 0.5, 1, 1}, {1, 1, 0, 0}}},
        {"setInterpolation reaches the ends without restriction",
         peak,
         [](CurveParam& c) {
             // Unlike setCvInterpolationById, which refuses kind 2 on either end, setInterpolation
             // applies it to every vertex, ends included.
             c.setInterpolation(2);
             return true;
         },
         true,
         {{0, 0, 0, 2}, {2, 0.5, 1, 2}, {1, 1, 0, 2}}},
    };
    // Each row builds a fresh curve and applies one edit. It then compares the answer and the
    // resulting vertices. For refused rows the expected vertices are the starting curve's. The
    // handle-moving row needs a comment of its own: moving id 2 from 0.3 to 0.95 would shift its
    // span [0.2, 0.4] to [0.85, 1.05]. The move therefore does not happen, yet the answer is true.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.why);
        CurveParam c = row.make();
        EXPECT_EQ(row.edit(c), row.accepted);
        expectVertices(c, row.expected);
    }
}

TEST(CurveEditing, RefusedEditLeavesHandlesUnchanged) {
    CurveParam c = freeHandleAt03();
    CurveParam const before = c;
    // 0.35 lies inside id 2's handle span [0.2, 0.4], so the insertion is refused.
    EXPECT_FALSE(c.setCv(CVert(7, 0.35, 0.0, 0), true));
    EXPECT_TRUE(c == before); // copies share the formula, so all vertex fields are compared
}

TEST(CurveEditing, ChangingInterpolationKeepsTheVertexHandles) {
    CurveParam c = peak();
    // Switching to free handles keeps the smooth handles where they were, at x 1/3 and 2/3 and
    // flat at y 1. They are not reset onto the vertex.
    c.setCvInterpolationById(2, vd::InterpBezierFree);
    CVert const* v = c.getCvById(2);
    EXPECT_NEAR(v->getInX(), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(v->getOutX(), 2.0 / 3.0, 1e-15);
    EXPECT_EQ(v->getInY(), 1.0);
    // Once free, the handles no longer follow the neighbours.
    c.setCvYById(1, 3.0);
    EXPECT_EQ(c.getCvById(2)->getOutY(), 1.0);
}

TEST(CurveEditing, ScaleVertexScalesRangeAndValuesNotFreeHandles) {
    // With range [0, 2], scaling by 2 doubles min and max (0 to 0, 2 to 4) and every vertex y (1,
    // 2, 3 to 2, 4, 6). Vertex x values stay where they are.
    CurveParam c(0.0, 2.0, 1.0, 2.0, 3.0, vd::InterpBezierFree);
    c.scaleVertex(2.0);
    EXPECT_EQ(c.getMin(), 0.0);
    EXPECT_EQ(c.getMax(), 4.0);
    expectVertices(c, {{0, 0, 2, 0}, {2, 0.5, 4, 3}, {1, 1, 6, 0}});
    EXPECT_EQ(c.getCvById(2)->getInY(), 2.0); // handle y values are not scaled
}

// Automatic handles

TEST(CurveTangents, SmoothPeakGetsFlatHandlesAThirdOfTheSegmentWide) {
    // Both neighbours lie 0.5 away, so each handle reaches a third of that, 1/6, giving x 1/3 and
    // 2/3. The chord slopes (1 - 0)/0.5 = 2 and (0 - 1)/0.5 = -2 average to 0, so the handles stay
    // at y 1.
    CurveParam c = peak();
    CVert const* v = c.getCvById(2);
    EXPECT_NEAR(v->getInX(), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(v->getInY(), 1.0, 1e-15);
    EXPECT_NEAR(v->getOutX(), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(v->getOutY(), 1.0, 1e-15);
    // Linear neighbours keep their handles on the vertex.
    EXPECT_EQ(c.getCv(0)->getOutX(), 0.0);
    EXPECT_EQ(c.getCv(2)->getInY(), 0.0);
}

TEST(CurveTangents, SmoothEndsPointAlongTheirChord) {
    // With linearEnds false both ends are smooth and take the single chord's slope (4 - 1)/1 = 3.
    // The first vertex's out handle is at x 1/3, y 1 + 3/3 = 2. The last vertex's in handle is at
    // x 2/3, y 4 - 1 = 3.
    CurveParam c(0.0, 1.0, std::map<double, double>{{0.0, 1.0}, {1.0, 4.0}}, false, "id");
    EXPECT_NEAR(c.getCv(0)->getOutX(), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(c.getCv(0)->getOutY(), 2.0, 1e-15);
    EXPECT_NEAR(c.getCv(1)->getInX(), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(c.getCv(1)->getInY(), 3.0, 1e-15);
}

TEST(CurveTangents, NeighbourHandlesFollowAnEndMove) {
    CurveParam c = peak();
    // An x within 1e-8 of 0 snaps onto the first vertex, so this sets its y to 5 instead of adding
    // a vertex. The handle x offset of 1/6 times the mean slope -5 then gives the y values below.
    c.addCv(1e-10, 5.0, 1); // first vertex to y 5
    // Inner vertex: chord slopes (1 - 5)/0.5 = -8 and (0 - 1)/0.5 = -2, mean -5.
    EXPECT_NEAR(c.getCvById(2)->getInY(), 1.0 + 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(c.getCvById(2)->getOutY(), 1.0 - 5.0 / 6.0, 1e-12);
}

TEST(CurveTangents, SmoothHandlesLieOnTheMeanChordSlopeForRandomCurves) {
    // A fixed seed makes the 50 trials repeatable. Some of the six random insertions may be
    // refused for lying too close to another vertex, which the checks allow for. Alternating the
    // first vertex between smooth and linear shows that inner handles do not depend on the ends'
    // kind.
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> y(-3.0, 3.0), x(0.02, 0.98);
    for (int trial = 0; trial < 50; ++trial) {
        CurveParam c(0.0, 1.0, y(gen), y(gen), "id");
        for (int k = 0; k < 6; ++k)
            c.addCv(x(gen), y(gen), vd::InterpSmooth);
        c.setCvInterpolationById(0, trial % 2 ? vd::InterpSmooth : vd::InterpLinear);
        // For each inner vertex, handle x offsets must be a third of the adjacent gaps, and the
        // handles must lie on a line through the vertex with the mean of the two chord slopes. The
        // y tolerance is looser because close neighbours make steep slopes.
        for (unsigned k = 1; k + 1 < c.getCvCount(); ++k) {
            CVert const& p = *c.getCv(k - 1);
            CVert const& v = *c.getCv(k);
            CVert const& n = *c.getCv(k + 1);
            double const mean = 0.5 * ((v.getY() - p.getY()) / (v.getX() - p.getX()) +
                                       (n.getY() - v.getY()) / (n.getX() - v.getX()));
            EXPECT_NEAR(v.getX() - v.getInX(), (v.getX() - p.getX()) / 3.0, 1e-12);
            EXPECT_NEAR(v.getOutX() - v.getX(), (n.getX() - v.getX()) / 3.0, 1e-12);
            EXPECT_NEAR(v.getY() - v.getInY(), mean * (v.getX() - v.getInX()), 1e-9);
            EXPECT_NEAR(v.getOutY() - v.getY(), mean * (v.getOutX() - v.getX()), 1e-9);
        }
    }
}

// Warnings

TEST(CurveConstruction, InvalidFormulaFallsBackToIdentityWithWarning) {
    // The handler is installed before construction so that the one warning the invalid "x+" raises
    // is counted. The curve falls back to the identity formula "id(x)".
    RecordingHandler rec;
    CurveParam c(0.0, 1.0, 0.0, 1.0, "x+");
    ASSERT_EQ(rec.warnings.size(), 1u);
    EXPECT_EQ(rec.warnings[0], "CurveParam initialized with invalid Expression (x+)!");
    EXPECT_EQ(c.getExpression(), "id(x)");
}

TEST(CurveConstruction, PointsFormWithInvalidFormulaHasNone) {
    // With the points form, an invalid formula leaves no expression and an empty string. The
    // recording handler shows that no warning is raised.
    RecordingHandler rec;
    CurveParam c(0.0, 1.0, std::map<double, double>{{0.5, 1.0}}, true, "x+");
    EXPECT_FALSE(c.hasExpression());
    EXPECT_EQ(c.getExpression(), "");
    EXPECT_TRUE(rec.warnings.empty());
}

// Values a curve holds

TEST(CurveValues, EveryEditRefusesWhatIsNoValue) {
    // Each row starts from peak and applies one edit, then records the answer and whether the
    // curve changed. The edits by id answer true yet store nothing for NaN, infinite or
    // out-of-limit values. Their answer reports a found id, not an accepted value.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    double const big = std::numeric_limits<double>::max();
    // Values a curve may hold lie within plus or minus valueLimit, both bounds included, as the
    // rows at the limit and just beyond it show.
    double const limit = CurveParam::valueLimit;
    using Edit = std::function<bool(CurveParam&)>;
    // Every row that uses this helper inserts, so the id 5 rows add a new inner vertex to peak.
    auto setCv = [](CVert v) { return [=](CurveParam& c) { return c.setCv(v, true); }; };
    struct Row {
        char const* why;
        Edit edit;
        bool accepted; ///< the edit's answer
        bool changes;  ///< whether the curve changes
    };
    Row const rows[] = {
        {"x NaN (NaN is neither below 0 nor above 1)", setCv(CVert(5, nan, 0.5, 1)), false, false},
        {"y NaN", setCv(CVert(5, 0.25, nan, 1)), false, false},
        {"y +inf", setCv(CVert(5, 0.25, inf, 0)), false, false},
        {"y the largest double", setCv(CVert(5, 0.25, big, 0)), false, false},
        {"y just beyond the limit", setCv(CVert(5, 0.25, std::nextafter(limit, inf), 0)), false, false},
        {"y at the limit", setCv(CVert(5, 0.25, -limit, 0)), true, true},
        {"a smooth vertex with a NaN handle y", setCv(CVert(5, 0.25, 0.5, 0.2, nan, 0.3, 0.5, 1)), false,
         false},
        {"a Bezier handle y beyond the limit", setCv(CVert(5, 0.25, 0.5, 0.2, 2 * limit, 0.3, 0.5, 3)), false,
         false},
        {"a NaN handle x", setCv(CVert(5, 0.25, 0.5, nan, 0.5, 0.3, 0.5, 3)), false, false},
        {"interpolation 7", setCv(CVert(5, 0.25, 0.5, 7)), false, false},
        {"interpolation -4", setCv(CVert(5, 0.25, 0.5, -4)), false, false},
        {"mirrored handles on the first vertex", setCv(CVert(0, 0.0, 0.5, 2)), false, false},
        {"mirrored handles on the last vertex", setCv(CVert(1, 1.0, 0.5, 2)), false, false},
        {"free handles on the last vertex", setCv(CVert(1, 1.0, 0.5, 3)), true, true},
        {"a Bezier vertex less than 1e-8 from a smooth one (its span holds no vertex)",
         setCv(CVert(5, 0.5 + 5e-9, 0.5, 0.5 + 5e-9, 0.5, 0.6, 0.5, 3)), false, false},
        {"a Bezier vertex inside a smooth vertex's automatic handles: only Bezier handles reserve",
         setCv(CVert(5, 0.6, 0.5, 0.55, 0.5, 0.65, 0.5, 3)), true, true},
        {"an end moved to y NaN", [=](CurveParam& c) { return c.setCvYById(0, nan); }, true, false},
        {"an inner vertex moved to y inf", [=](CurveParam& c) { return c.setCvYById(2, inf); }, true, false},
        {"addCv on an end with y beyond the limit", [=](CurveParam& c) { return c.addCv(0.0, big, 1) == 0; },
         true, false},
        {"setCvXById to NaN", [=](CurveParam& c) { return c.setCvXById(2, nan); }, true, false},
        {"interpolation 7 by id", [](CurveParam& c) { return c.setCvInterpolationById(2, 7); }, false, false},
        {"interpolation -4 on all",
         [](CurveParam& c) {
             c.setInterpolation(-4);
             return true;
         },
         true, false},
        {"min NaN", [=](CurveParam& c) { return c.setMin(nan); }, false, false},
        {"max the largest double", [=](CurveParam& c) { return c.setMax(big); }, false, false},
        {"min at minus the limit", [=](CurveParam& c) { return c.setMin(-limit); }, true, true},
        {"limit 99", [](CurveParam& c) { return c.setLimit(99); }, false, false},
        {"scaleVertex by inf: no vertex takes it, the range keeps its values",
         [=](CurveParam& c) {
             c.scaleVertex(inf);
             return true;
         },
         true, true},
    };
    // A copy shares the formula, so comparing against it detects a change.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        CurveParam c = peak();
        CurveParam const before = c;
        EXPECT_EQ(row.edit(c), row.accepted);
        EXPECT_EQ(!(c == before), row.changes);
        // Whatever the row, the range must still hold values, every vertex y must pass isValue,
        // handle y values must be finite and interpolation must lie in 0..3.
        EXPECT_TRUE(CurveParam::isValue(c.getMin()) && CurveParam::isValue(c.getMax()));
        for (unsigned k = 0; k < c.getCvCount(); ++k) {
            CVert const* cv = c.getCv(k);
            EXPECT_TRUE(CurveParam::isValue(cv->getY())) << k;
            EXPECT_TRUE(std::isfinite(cv->getInY()) && std::isfinite(cv->getOutY())) << k;
            EXPECT_GE(cv->getInterpolation(), 0);
            EXPECT_LE(cv->getInterpolation(), 3);
        }
        // The curve is also evaluated at 1001 evenly spaced points on [0, 1]. Every result must be
        // finite.
        for (int i = 0; i <= 1000; ++i)
            ASSERT_TRUE(std::isfinite(c.evaluateCurve(i / 1000.0))) << i;
    }
}

TEST(CurveValues, RangeArithmeticStaysFiniteAtTheLimit) {
    // Setting the first vertex to -limit and the inner one to +limit makes the value span as wide
    // as a curve allows.
    double const limit = CurveParam::valueLimit;
    // Vertices at both ends of the values: the span is twice the limit, and a tenth of it beyond
    // either end is more than a curve holds; the range stops at the limit.
    CurveParam c = peak();
    ASSERT_TRUE(c.setCvYById(0, -limit));
    ASSERT_TRUE(c.setCvYById(2, limit));
    // limitsEnlarge would widen the range by a tenth of the span beyond each end. Here that is
    // clamped to plus and minus the limit.
    c.limitsEnlarge();
    EXPECT_EQ(c.getMin(), -limit);
    EXPECT_EQ(c.getMax(), limit);
    // An inverted range at the limit is accepted here. limitsBestFit then restores plus and minus
    // the limit from the vertices.
    ASSERT_TRUE(c.setMin(limit));
    ASSERT_TRUE(c.setMax(-limit));
    c.limitsBestFit();
    EXPECT_EQ(c.getMin(), -limit);
    EXPECT_EQ(c.getMax(), limit);
    // Smooth handles across the closest vertices: the slope is 2e15 / 1e-8, and still finite.
    ASSERT_TRUE(c.setCv(CVert(3, 0.5 + 1e-8, -limit, 1), true));
    for (unsigned k = 0; k < c.getCvCount(); ++k)
        EXPECT_TRUE(std::isfinite(c.getCv(k)->getInY()) && std::isfinite(c.getCv(k)->getOutY())) << k;
    // 100001 samples cover the steep region with points closer than the vertex gap.
    for (int i = 0; i <= 100000; ++i)
        ASSERT_TRUE(std::isfinite(c.evaluateCurve(i / 100000.0))) << i;
}

TEST(CurveValues, BakingRefusesAFormulaThatLeavesTheValues) {
    // Absorbs any messages the formulas raise, so test output stays quiet.
    RecordingHandler quiet;
    struct Row {
        char const* formula;
        bool baked;
    };
    // 1/x and log(x) are not finite at x 0, and x*10^300 lies far outside what a curve holds. Only
    // x*2 stays in range and may be baked.
    for (Row const row :
         {Row{"1/x", false}, Row{"x*10^300", false}, Row{"log(x)", false}, Row{"x*2", true}}) {
        SCOPED_TRACE(row.formula);
        CurveParam c(0.0, 1.0, 0.0, 1.0, row.formula);
        CurveParam const before = c;
        // Baking answers false when any sampled value is not a value, and then the curve must
        // equal its copy from before the bake.
        EXPECT_EQ(c.bakeExpression(20, vd::InterpLinear), row.baked);
        if (!row.baked) {
            EXPECT_TRUE(c == before);
        }
        for (unsigned k = 0; k < c.getCvCount(); ++k)
            EXPECT_TRUE(CurveParam::isValue(c.getCv(k)->getY()));
    }
    // Parameters closer than two vertices may stand are left out.
    CurveParam c(0.0, 1.0, 0.0, 1.0, "x*2");
    ASSERT_TRUE(c.bakeExpression(std::set<double>{0.5, 0.5 + 1e-9, 0.7}, vd::InterpLinear));
    expectVertices(c, {{0, 0, 0, 0}, {2, 0.5, 1, 0}, {4, 0.7, 1.4, 0}, {1, 1, 2, 0}});
}

namespace {

/// A random stored vertex: mostly valid ones on a coarse grid of x (so that many collide or fall
/// into each other's handle spans), any of the four kinds, ids from a small pool (so that some
/// repeat and replace), now and then an end, and now and then a broken field.
CVert randomVertex(std::mt19937& rng) {
    // x falls on a grid of 41 values in steps of 0.025. About a quarter of draws add 1e-9, which
    // puts them within 1e-8 of a grid neighbour. Ids come from 0..12, so repeats replace earlier
    // vertices.
    std::uniform_int_distribution<int> grid(0, 40), kind(0, 3), idPool(0, 12), broken(0, 15), field(0, 5);
    std::uniform_real_distribution<double> value(-2.0, 2.0), reach(0.0, 0.08);
    std::uint32_t const id = static_cast<std::uint32_t>(idPool(rng));
    double x = grid(rng) / 40.0 + (kind(rng) == 0 ? 1e-9 : 0.0);
    // Ids 0 and 1 are the ends, so they are placed at x 0 and 1 and their setCv acts on an end.
    if (id == 0)
        x = 0.0;
    else if (id == 1)
        x = 1.0;
    // Handles reach up to 0.08 either side and are clamped to [0, 1] below. The clamp runs after
    // the NaN injection, so a NaN handle x passes through it.
    double v[6] = {x, value(rng), x - reach(rng), value(rng), x + reach(rng), value(rng)};
    vd::Interpolation interpolation = kind(rng);
    // Roughly one draw in 16 puts NaN into a random one of the six fields, x included. Another
    // independent draw in 16 sets interpolation 9, outside 0..3.
    if (broken(rng) == 0)
        v[field(rng)] = std::numeric_limits<double>::quiet_NaN();
    if (broken(rng) == 0)
        interpolation = 9;
    return CVert(id, v[0], v[1], std::clamp(v[2], 0.0, 1.0), v[3], std::clamp(v[4], 0.0, 1.0), v[5],
                 interpolation);
}

/// The two curves hold the same vertices, bit for bit, ids included, and evaluate alike.
void expectSameBits(CurveParam const& a, CurveParam const& b) {
    // bit_cast compares bit patterns, so a NaN matches only an identical NaN and -0 differs from
    // 0. Plain == would hide both.
    ASSERT_EQ(a.getCvCount(), b.getCvCount()) << describe(a) << " / " << describe(b);
    for (unsigned k = 0; k < a.getCvCount(); ++k) {
        CVert const& p = *a.getCv(k);
        CVert const& q = *b.getCv(k);
        EXPECT_EQ(p.getId(), q.getId()) << k;
        for (auto get :
             {&CVert::getX, &CVert::getY, &CVert::getInX, &CVert::getInY, &CVert::getOutX, &CVert::getOutY})
            EXPECT_EQ(std::bit_cast<std::uint64_t>((p.*get)()), std::bit_cast<std::uint64_t>((q.*get)()))
                << k;
        EXPECT_EQ(p.getInterpolation(), q.getInterpolation()) << k;
    }
    // 65 evaluations on [0, 1] must also match bit for bit.
    for (int i = 0; i <= 64; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.evaluateCurve(i / 64.0)),
                  std::bit_cast<std::uint64_t>(b.evaluateCurve(i / 64.0)))
            << i;
}

} // namespace

TEST(CurveValues, SettingManyVerticesAtOnceEqualsSettingThemOneByOne) {
    // The fixed seed makes all 400 rounds repeatable. SCOPED_TRACE names the failing round.
    std::mt19937 rng(53);
    std::uniform_int_distribution<int> count(0, 30), start(0, 2);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Start from the curves a record is read into: fresh ends, or ends of another kind.
        CurveParam base;
        // The else branch draws start again, so the free-end base is picked less often than the
        // other two.
        if (start(rng) == 1)
            base.setInterpolation(vd::InterpSmooth);
        else if (start(rng) == 2)
            base.setCvInterpolationById(1, vd::InterpBezierFree);
        std::vector<CVert> vertices;
        int const n = count(rng);
        for (int i = 0; i < n; ++i)
            vertices.push_back(randomVertex(rng));

        // Sequential setCv with insert applies the same refusals, replacements and id handling
        // that setCvs must reproduce in one call, including invalid vertices.
        CurveParam oneByOne = base;
        for (CVert const& cv : vertices)
            oneByOne.setCv(cv, true);
        CurveParam atOnce = base;
        atOnce.setCvs(vertices);
        expectSameBits(atOnce, oneByOne);

        // End ids are mapped to x 1e-9 and 1 - 1e-9 so that addCv snaps onto the ends instead of
        // adding vertices. All other points keep the vertex's x and y.
        std::vector<std::pair<double, double>> points;
        for (CVert const& cv : vertices)
            points.emplace_back(cv.getId() == 0 ? 1e-9 : cv.getId() == 1 ? 1.0 - 1e-9 : cv.getX(), cv.getY());
        CurveParam added = base;
        // addCvs with the smooth kind must match adding each point in turn, including the ids that
        // refused points use up.
        for (auto const& [x, y] : points)
            added.addCv(x, y, vd::InterpSmooth);
        CurveParam addedAtOnce = base;
        addedAtOnce.addCvs(points, vd::InterpSmooth);
        expectSameBits(addedAtOnce, added);
    }
}
