/*
 * Tests the grammar that OBaseGeomStream keeps while values are written to it, plus a few
 * free-standing stream behaviours. The tests track state, current keyword and token, transform,
 * attribute name and material, and recorded error messages. Each table case sends its values
 * through a fresh GrammarStream three ways: the stream operators, the named Add operations, and
 * vdtest::sendRuns. All three must end in the same expected state with the same errors. Separate
 * tests check the ints that writeLinearAxis emits, how reverse orientation follows groups, how
 * declareString numbers its calls, that stray characters are ignored, and the order in which
 * transforms compose.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "GeomTestMessages.h"
#include "StreamRuns.h"
#include "vd/GeomStream.h"

using mt::Matrix;
using vd::GEKeyWord;
using vd::GEToken;
using vd::OBaseGeomStream;

namespace {

// The grammar alone: points are accepted and do nothing.
class GrammarStream : public OBaseGeomStream {
public:
    using OBaseGeomStream::operator<<;
    // Only the Point operator is overridden, and it forwards to AddPoint. The table expects
    // points, hpoints and normals to leave every tracked value unchanged.
    vd::OGeomStream& operator<<(mt::Point const& p) override {
        AddPoint(p);
        return *this;
    }
};

// A string handed to declareString before it is written.
struct Declare {
    // The text passed to declareString. The index it returns is what a later int in a name block
    // refers to.
    std::string s;
};

using Value = std::variant<int, double, char, GEKeyWord, GEToken, std::string, Matrix, mt::Point, mt::Hpoint,
                           mt::Normal, Declare>;

// Declare values go to declareString and its returned index is dropped. Every other alternative
// goes to the matching operator<< overload.
void write(vd::OGeomStream& out, Value const& v) {
    std::visit(
        [&](auto const& x) {
            // if constexpr keeps the out << x branch from being instantiated for Declare, which
            // has no operator<< overload.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Declare>)
                out.declareString(x.s);
            else
                out << x;
        },
        v);
}

// The same value through the named operation.
void add(OBaseGeomStream& out, Value const& v) {
    // Mirrors write, but each alternative calls its named operation. Any char other than '[' calls
    // End, so '(' would close a list here. On the operator path, OtherCharactersAreIgnored shows
    // that '(' changes nothing. The table only uses '[' and ']', so the two paths agree on it.
    std::visit(
        [&](auto const& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int>)
                out.AddNumber(x);
            else if constexpr (std::is_same_v<T, double>)
                out.AddFloat(x);
            else if constexpr (std::is_same_v<T, char>)
                x == '[' ? out.Begin() : out.End();
            else if constexpr (std::is_same_v<T, GEKeyWord>)
                out.AddKeyWord(x);
            else if constexpr (std::is_same_v<T, GEToken>)
                out.AddToken(x);
            else if constexpr (std::is_same_v<T, std::string>)
                out.AddString(x);
            else if constexpr (std::is_same_v<T, Matrix>)
                out.AddMatrix(x);
            else if constexpr (std::is_same_v<T, mt::Hpoint>)
                out.AddHpoint(x);
            else if constexpr (std::is_same_v<T, mt::Normal>)
                out.AddNormal(x);
            else if constexpr (std::is_same_v<T, mt::Point>)
                out.AddPoint(x);
            else
                out.declareString(x.s);
        },
        v);
}

// Raw numbers let the table name keywords and tokens by value. For example, kw(16) is the keyword
// that the patch cases start with.
constexpr GEKeyWord kw(int k) {
    return static_cast<GEKeyWord>(k);
}
constexpr GEToken tk(int t) {
    return static_cast<GEToken>(t);
}

// Per TransformActsOnPointsInWritingOrder, the 1 in the thirteenth argument moves x by 1: (1, 1,
// 1) becomes (2, 1, 1).
Matrix translateX1() {
    return Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1);
}
// Uniform scale by 2 on x, y and z, with w left at 1.
Matrix scale2() {
    return Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
}

// A complete patch header for a 2 x 2 grid of order 2, as the solids write it (ints only).
std::vector<Value> patchHeader() {
    // The values are: u count 2, u order 2, u knots [0 0 1 1], u range 0 1, then the same again
    // for v. The table's "a complete header" case shows this leaves the stream in state 14,
    // waiting for a token.
    return {kw(16), 2, 2, '[', 0, 0, 1, 1, ']', 0, 1, 2, 2, '[', 0, 0, 1, 1, ']', 0, 1};
}

// a is taken by value, so the callers' vectors stay untouched while b is appended to the copy.
std::vector<Value> concat(std::vector<Value> a, std::vector<Value> const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The expected error text. It must equal the recorded message character for character, or the
// error comparison fails.
std::string unexpected(int state) {
    return "Unexpected value for currrent GeometryStream State: " + std::to_string(state);
}

// One table row: the values to write, then everything the stream must report afterwards. It also
// lists the errors the recorder must hold, in order.
struct GrammarCase {
    char const* why;
    std::vector<Value> values;
    int state;
    int keyword;
    int token;
    Matrix transform;
    std::string name;
    // -1 is what a fresh stream reports, and it is kept until an int follows keyword 7.
    int material;
    std::vector<std::string> errors;
};

// Cases that show the rules. Keywords 2/3 and 0 open and close groups that save and restore
// transform, name and material, while state, keyword and token survive a close. Keywords 4/5
// restore only the transform. A close with nothing open keeps the bottom entry, e.g. material 3.
// The matrices compose in writing order, so translate 1 then scale 2 gives x translation 1*2 = 2.
// Inside name block 8/4, an int looks up a declared index and ends the block in state 14. A string
// names directly and stays in 15.
std::vector<GrammarCase> const kGrammarCases = {
    {"a fresh stream waits in state 0 under keyword 0", {}, 0, 0, 0, Matrix(), "", -1, {}},
    {"a double right after the patch keyword is no point count",
     {kw(16), 1.5},
     0,
     16,
     0,
     Matrix(),
     "",
     -1,
     {unexpected(0)}},
    {"patch header ints step through the counts and orders", {kw(16), 3, 2}, 2, 16, 0, Matrix(), "", -1, {}},
    {"knots stay in their list until ']'",
     {kw(16), 3, 2, '[', 0.0, 0, 1.0, 2},
     2,
     16,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"']' closes the u knots", {kw(16), 3, 2, '[', 0, ']'}, 3, 16, 0, Matrix(), "", -1, {}},
    {"u range then the v counts", {kw(16), 3, 2, '[', ']', 0.0, 2.0}, 5, 16, 0, Matrix(), "", -1, {}},
    {"a double where the v count belongs is reported with that state",
     {kw(16), 3, 2, '[', ']', 0, 2, 0.5},
     5,
     16,
     0,
     Matrix(),
     "",
     -1,
     {unexpected(5)}},
    {"']' closes the v knots",
     concat({kw(16), 2, 2, '[', ']', 0, 1, 2, 2, '[', 0}, {']'}),
     8,
     16,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"a complete header waits for a token", patchHeader(), 14, 16, 0, Matrix(), "", -1, {}},
    {"a token opens its block", concat(patchHeader(), {tk(1), '['}), 15, 16, 1, Matrix(), "", -1, {}},
    {"points, hpoints and normals change nothing inside the block",
     concat(patchHeader(), {tk(1), '[', mt::Point(1, 2, 3), mt::Hpoint(1, 2, 3, 1), mt::Normal(0, 0, 1)}),
     15,
     16,
     1,
     Matrix(),
     "",
     -1,
     {}},
    {"texture values are list values",
     concat(patchHeader(), {tk(2), '[', 0.5, 1, 0.25}),
     15,
     16,
     2,
     Matrix(),
     "",
     -1,
     {}},
    {"']' ends a block and another token may follow",
     concat(patchHeader(), {tk(1), '[', ']', tk(2)}),
     15,
     16,
     2,
     Matrix(),
     "",
     -1,
     {}},
    {"a value after the header and before a token is unexpected",
     concat(patchHeader(), {7}),
     14,
     16,
     0,
     Matrix(),
     "",
     -1,
     {unexpected(14)}},
    {"a token outside state 14 is ignored", {kw(16), tk(1)}, 0, 16, 0, Matrix(), "", -1, {}},
    {"the patch keyword resets the token",
     concat(concat(patchHeader(), {tk(2)}), {kw(16)}),
     0,
     16,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"a single polygon: count, vertex count, then tokens",
     {kw(9), 1, '[', 4, ']'},
     14,
     9,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"a polygon list waits for its indices after the count", {kw(10), 2}, 11, 10, 0, Matrix(), "", -1, {}},
    {"doubles under a polygon keyword are no error", {kw(9), 1.5, 2.5}, 10, 9, 0, Matrix(), "", -1, {}},
    {"ints after a polygon's index list are ignored",
     {kw(9), 1, '[', 3, ']', 5},
     14,
     9,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"each int under the material keyword overwrites the material",
     {kw(7), 3, 4},
     12,
     7,
     0,
     Matrix(),
     "",
     4,
     {}},
    {"a declared index names the attributes and ends the block",
     {Declare{"World"}, kw(8), tk(4), 0},
     14,
     8,
     4,
     Matrix(),
     "World",
     -1,
     {}},
    {"the second declaration of a string gets its own index",
     {Declare{"a"}, Declare{"b"}, kw(8), tk(4), 1},
     14,
     8,
     4,
     Matrix(),
     "b",
     -1,
     {}},
    {"an index never declared gives the empty name",
     {Declare{"a"}, kw(8), tk(4), 1},
     14,
     8,
     4,
     Matrix(),
     "",
     -1,
     {}},
    {"a negative index gives the empty name",
     {Declare{"a"}, kw(8), tk(4), -1},
     14,
     8,
     4,
     Matrix(),
     "",
     -1,
     {}},
    {"an unknown index replaces an earlier name with the empty one",
     {kw(8), tk(4), std::string("Stem"), ']', kw(8), tk(4), 9},
     14,
     8,
     4,
     Matrix(),
     "",
     -1,
     {}},
    {"a string names the attributes and the block stays open",
     {kw(8), tk(4), std::string("Leaf")},
     15,
     8,
     4,
     Matrix(),
     "Leaf",
     -1,
     {}},
    {"a string outside a name block is ignored",
     {kw(7), std::string("Leaf")},
     12,
     7,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"matrices are concatenated in writing order",
     {kw(6), translateX1(), scale2()},
     16,
     6,
     0,
     Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1),
     "",
     -1,
     {}},
    {"a matrix outside a transform sentence is ignored",
     {kw(7), translateX1()},
     12,
     7,
     0,
     Matrix(),
     "",
     -1,
     {}},
    {"a group close pops what the group changed",
     {kw(2), kw(7), 5, kw(6), scale2(), kw(8), tk(4), std::string("x"), kw(3)},
     15,
     3,
     4,
     Matrix(),
     "",
     -1,
     {}},
    {"an open group keeps its changes", {kw(0), kw(7), 5, kw(6), scale2()}, 16, 6, 0, scale2(), "", 5, {}},
    {"a transform group keeps attribute changes and pops the transform",
     {kw(4), kw(7), 5, kw(6), scale2(), kw(5)},
     16,
     5,
     0,
     Matrix(),
     "",
     5,
     {}},
    {"nested groups pop one level at a time",
     {kw(2), kw(7), 1, kw(2), kw(7), 2, kw(3)},
     12,
     3,
     0,
     Matrix(),
     "",
     1,
     {}},
    {"an unmatched close keeps the bottom entries",
     {kw(7), 3, kw(1), kw(5), kw(3)},
     12,
     3,
     0,
     Matrix(),
     "",
     3,
     {}},
    {"keyword 20 only becomes the current keyword", {kw(7), 3, kw(20)}, 12, 20, 0, Matrix(), "", 3, {}},
    {"keywords 12 to 15 only become the current keyword", {kw(16), kw(13)}, 0, 13, 0, Matrix(), "", -1, {}},
    {"turning the side over keeps the state and the other attributes",
     {kw(7), 3, kw(11)},
     12,
     11,
     0,
     Matrix(),
     "",
     3,
     {}},
};

// GoogleTest uses this to show the case's why text in failure output instead of the struct's
// bytes.
void PrintTo(GrammarCase const& c, std::ostream* os) {
    *os << c.why;
}

class Grammar : public testing::TestWithParam<GrammarCase> {};

// Every matrix element is compared with EXPECT_DOUBLE_EQ, so rounding within a few ULPs passes,
// and a failure names the row and column.
void expectState(OBaseGeomStream const& s, GrammarCase const& c) {
    EXPECT_EQ(s.getStreamState(), c.state);
    EXPECT_EQ(s.getCurrentKeyword(), c.keyword);
    EXPECT_EQ(s.getCurrentToken(), c.token);
    Matrix t = s.getCurrentTransformation();
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(t.at(r, k), c.transform.at(r, k)) << "element (" << r << ", " << k << ")";
    EXPECT_EQ(s.getCurrentAttributes().name, c.name);
    EXPECT_EQ(s.getCurrentAttributes().material, c.material);
}

// Every way starts from a new recorder and stream, so errors and state from one way cannot carry
// over into the next.
TEST_P(Grammar, OperatorsAndNamedOperationsReachTheExpectedState) {
    GrammarCase const& c = GetParam();
    enum Way { Operators, Named, Runs };
    for (Way way : {Operators, Named, Runs}) {
        SCOPED_TRACE(way == Operators ? "operators" : way == Named ? "named operations" : "runs in one call");
        vdtest::MessageRecorder rec;
        GrammarStream s;
        if (way == Runs) {
            // sendRuns receives the whole range of values and uses write to hand each one over.
            vdtest::sendRuns(s, c.values, 0, c.values.size(), write);
        } else {
            for (Value const& v : c.values)
                way == Named ? add(s, v) : write(s, v);
        }
        expectState(s, c);
        EXPECT_EQ(rec.errors, c.errors);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Grammar, testing::ValuesIn(kGrammarCases));

// Tape turns each value into a string tagged by its type: ints bare, doubles with D, keywords K,
// tokens T, chars as themselves. That lets the test tell an int 0 from a double 0.
TEST(GeomStream, LinearAxisHeaderIsWrittenAsInts) {
    // Each value as the stream receives it, whichever way it was handed over.
    class Tape : public vd::OGeomStream {
    public:
        std::vector<std::string> seen;
        // Returns 0 and records nothing, so declarations never appear in seen.
        unsigned int declareString(std::string const&) override { return 0; }
        OGeomStream& operator<<(mt::Normal const&) override { return note("N"); }
        OGeomStream& operator<<(mt::Hpoint const&) override { return note("H"); }
        OGeomStream& operator<<(mt::Point const&) override { return note("P"); }
        OGeomStream& operator<<(Matrix const&) override { return note("M"); }
        OGeomStream& operator<<(std::string const& t) override { return note("S" + t); }
        OGeomStream& operator<<(int i) override { return note(std::to_string(i)); }
        OGeomStream& operator<<(double d) override { return note("D" + std::to_string(d)); }
        OGeomStream& operator<<(GEKeyWord k) override { return note("K" + std::to_string(int(k))); }
        OGeomStream& operator<<(GEToken t) override { return note("T" + std::to_string(int(t))); }
        OGeomStream& operator<<(char c) override { return note(std::string(1, c)); }

    private:
        OGeomStream& note(std::string s) {
            seen.push_back(std::move(s));
            return *this;
        }
    };
    struct Case {
        int n;
        std::vector<std::string> want;
    } const cases[] = {
        {3, {"4", "2", "[", "0", "0", "1", "2", "3", "3", "]", "0", "3"}},
        {0, {"1", "2", "[", "0", "0", "0", "]", "0", "0"}}, // a single ring: one row, no cells
    };
    // For n = 3 the header is count 4 (n + 1), order 2, six knots 0 0 1 2 3 3 (n + 3 of them), and
    // range 0 to 3. For n = 0 it is count 1, knots 0 0 0, and range 0 0.
    for (Case const& c : cases) {
        Tape tape;
        vd::writeLinearAxis(tape, c.n);
        EXPECT_EQ(tape.seen, c.want) << c.n;
    }
}

TEST(GeomStream, ReverseOrientationTurnsTheSideOverUntilItsGroupEnds) {
    // Each step: what is written, then whether the attributes in force are reversed.
    struct Step {
        GEKeyWord keyword;
        bool reversed;
        char const* why;
    } const steps[] = {
        {vd::KwReverseOrientation, true, "turned over"},
        {vd::KwGroupBegin, true, "a group starts with the attributes in force"},
        {vd::KwReverseOrientation, false, "turned back inside the group"},
        {vd::KwTransformBegin, false, "a transform group keeps the attributes"},
        {vd::KwTransformEnd, false, "and so does its end"},
        {vd::KwGroupEnd, true, "the group's end brings back the outer side"},
        {vd::KwNodeBegin, true, "a node group copies it too"},
        {vd::KwNodeEnd, true, "and restores it"},
        {vd::KwReverseOrientation, false, "turned back: the stream's own side"},
    };
    GrammarStream s;
    EXPECT_FALSE(s.getCurrentAttributes().reversed) << "a fresh stream faces its own way";
    // Each keyword is written on its own, and the reversed flag is checked right after it. A wrong
    // result points at the exact step that went astray.
    for (Step const& step : steps) {
        s << step.keyword;
        EXPECT_EQ(s.getCurrentAttributes().reversed, step.reversed) << step.why;
    }
}

// Indices follow the number of calls, not distinct strings: "a" twice gets 0 then 1, and "World"
// gets 2.
TEST(GeomStream, DeclareStringCountsEveryCall) {
    GrammarStream s;
    EXPECT_EQ(s.declareString("a"), 0u);
    EXPECT_EQ(s.declareString("a"), 1u);
    EXPECT_EQ(s.declareString("World"), 2u);
}

TEST(GeomStream, OtherCharactersAreIgnored) {
    GrammarStream s;
    // State 2 is where the patch header waits after its u count and order. Neither '(' nor ')'
    // moves it on.
    s << kw(16) << 3 << 2 << '(' << 'x';
    EXPECT_EQ(s.getStreamState(), 2);
    s << ')';
    EXPECT_EQ(s.getStreamState(), 2);
}

TEST(GeomStream, TransformActsOnPointsInWritingOrder) {
    // translate then scale: (1, 1, 1) moves to (2, 1, 1) and scales to (4, 2, 2).
    GrammarStream s;
    // Each operator returns the stream, so the keyword and both matrices can be chained in one
    // statement.
    s << kw(6) << translateX1() << scale2();
    // The composed matrix is applied to the point, and the result is checked against the
    // translate-then-scale sequence above.
    mt::Point p = s.getCurrentTransformation() * mt::Point(1, 1, 1);
    EXPECT_DOUBLE_EQ(p.x, 4.0);
    EXPECT_DOUBLE_EQ(p.y, 2.0);
    EXPECT_DOUBLE_EQ(p.z, 2.0);
}

} // namespace
