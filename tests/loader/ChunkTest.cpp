/*
 * Tests the reading of plant-file text into a tree of vd::Chunk blocks, and the text helpers used
 * on its lines. Each block keeps its plain lines in order and its children as (name, block) pairs
 * in file order. dump turns that tree into a compact string, so the LineRules table can state
 * whole trees as expected strings. Other tests feed the parser through parseText or straight
 * through Chunk::parse on a stream, and capture its warnings and errors. They cover the nesting
 * limit, destruction of very deep trees, streams that hand out a few bytes at a time, and parsing
 * twice into one root. The rest checks header identification and the number, token and array
 * helpers against tables of rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <istream>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Chunk.h"
#include "LoaderTestSupport.h"
#include "vd/Count.h"

using loadertest::CapturedMessages;
using loadertest::parseText;

namespace {

/// The block tree in a compact notation written by hand in the expectations: a block is its
/// lines in brackets, separated by "|", followed by each child as name(block).
std::string dump(vd::Chunk const& c) {
    // Lines are joined by "|" inside one bracket pair, then each child follows as name(its own
    // dump). For example, a root with no lines and one child S holding Name "A" gives []S([Name
    // "A"]).
    std::string s = "[";
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // No separator goes before the first line, so a block holding x then y reads [x|y].
        s += i ? "|" : "";
        s += c.lines[i];
    }
    s += "]";
    // dump recurses once per nesting level; it is only called on the shallow trees that the
    // expectations spell out.
    for (auto const& [name, child] : c.children)
        s += name + "(" + dump(*child) + ")";
    return s;
}

// One row of the LineRules table: why names the rule and is what gtest prints for the row, text is
// the parser input, and tree is the expected dump of the root.
struct LineCase {
    char const* why;
    std::string text;
    std::string tree;
    friend void PrintTo(LineCase const& c, std::ostream* os) { *os << c.why; }
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRules, GiveTheBlockTree) {
    // Some rows raise warnings, such as those with stray braces; the captured messages hold them
    // while only the tree is compared here.
    CapturedMessages messages;
    vd::Chunk root;
    EXPECT_TRUE(parseText(GetParam().text, root));
    EXPECT_EQ(dump(root), GetParam().tree) << GetParam().why;
}

// As the rows show, a line becomes a block when its last character is an opening brace. The
// block's name is the text before the first space, or the whole line if it has none: "Struct{"
// names a block "Struct{", while "A B {" names one "A". One carriage return is stripped from each
// end, so "\r\rA\r\r" keeps "\rA\r".
INSTANTIATE_TEST_SUITE_P(
    Chunk, LineRules,
    ::testing::Values(
        LineCase{"a block holds its own lines", "Struct {\nName \"A\"\n}\n", "[]Struct([Name \"A\"])"},
        LineCase{"CRLF line ends read like LF ones", "Struct {\r\nName \"A\"\r\n}\r\n",
                 "[]Struct([Name \"A\"])"},
        LineCase{"blank lines and lone carriage returns are skipped",
                 "\n\r\nStruct {\n\n\r\nName \"A\"\n\n}\n", "[]Struct([Name \"A\"])"},
        LineCase{"only one carriage return is removed at each end", "\r\rA\r\r\n", "[\rA\r]"},
        LineCase{"a balanced brace group inside a value is a plain line", "S {\nPhoto {0,-1,1}\n}\n",
                 "[]S([Photo {0,-1,1}])"},
        LineCase{"an opening and a closing brace on one line balance", "a {}\nb\n", "[a {}|b]"},
        LineCase{"text before a closing brace is kept untrimmed", "Queue {\nFrames 10 }\nA\n",
                 "[A]Queue([Frames 10 ])"},
        LineCase{"blanks before a closing brace are kept as a line", "S {\n  }\n", "[]S([  ])"},
        LineCase{"a trailing blank after an opening brace makes a plain line", "S { \nA\n}\nB\n",
                 "[S { |A|B]"},
        LineCase{"trailing blanks on a value line are kept", "S {\nName \"A\"  \n}\n", "[]S([Name \"A\"  ])"},
        LineCase{"an indented block line gives the empty name", "  Struct {\n  Name \"A\"\n  }\n",
                 "[]([  Name \"A\"|  ])"},
        LineCase{"the name is the text before the first space", "Struct{\n}\nA B {\n}\n",
                 "[]Struct{([])A([])"},
        LineCase{"a last line without a line feed is read", "S {\nName", "[]S([Name])"},
        LineCase{"the input may end inside open blocks", "A {\nB {\nx\n", "[]A([]B([x]))"},
        LineCase{"names repeat and keep file order", "B {\n}\nA {\n}\nB {\n}\n", "[]B([])A([])B([])"},
        LineCase{"a stray closing brace at the top is skipped, the rest is read", "A {\n}\n}\nB {\n}\n",
                 "[]A([])B([])"},
        LineCase{"the text before a stray closing brace is kept", "x }\ny\n", "[x |y]"}));

TEST(Chunk, ReadsALongLineWholeAndGoesOn) {
    // A line far beyond any fixed buffer must neither be cut nor end the reading.
    std::string longLine = "Name \"" + std::string(5000, 'n') + "\"";
    vd::Chunk root;
    // There are two top-level blocks, so a read that stopped after the long line would show up as
    // a missing T child.
    EXPECT_TRUE(parseText("S {\n" + longLine + "\n}\nT {\n}\n", root));
    ASSERT_EQ(root.children.size(), 2u);
    ASSERT_EQ(root.children[0].second->lines.size(), 1u);
    EXPECT_EQ(root.children[0].second->lines[0], longLine);
    EXPECT_EQ(root.children[1].first, "T");
}

TEST(Chunk, WarnsAboutAStrayClosingBraceWithItsLine) {
    CapturedMessages messages;
    vd::Chunk root;
    // The third line is the extra brace. The warning must carry that 1-based line number, and a
    // stray brace is not an error, so parse still returns true.
    EXPECT_TRUE(parseText("A {\n}\n}\n", root));
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_NE(messages.warnings[0].find("line 3"), std::string::npos) << messages.warnings[0];
    EXPECT_TRUE(messages.errors.empty());
}

TEST(Chunk, WarnsOnceAboutInputThatEndsInsideAnOpenBlock) {
    // Builds the expected end-of-input warning: the innermost block still open, the 1-based line
    // that opened it, and a note counting the open blocks around it.
    auto const endsInside = [](std::string const& name, int line, std::string const& around) {
        return "Plant file ends inside the block \"" + name + "\" opened at line " + std::to_string(line) + around +
               ": read as if closed at the end";
    };
    struct Row {
        std::string text;
        std::vector<std::string> warnings;
        char const* why;
    };
    Row const rows[] = {
        {"A {\nx\n}\n", {}, "every block closed"},
        {"", {}, "no input"},
        {"A {\n}\n}\n", {"Stray \"}\" at line 3 of the plant file skipped"}, "a closing brace too many"},
        {"S {\nName", {endsInside("S", 1, "")}, "a last line without a line feed inside the block"},
        {"Version\n\nA {\nB {\n}\nC {\nx\n", {endsInside("C", 6, " (and the 1 block around it)")},
         "the innermost open block, its line counted with the blank one; a closed sibling is not named"},
        {"A {\nB {\nC {\n", {endsInside("C", 3, " (and the 2 blocks around it)")}, "three blocks open: one warning"},
        {"A {\r\nB {\r\n}\r\n", {endsInside("A", 1, "")}, "carriage returns are no part of the count or name"},
    };
    // Each row gets a fresh CapturedMessages and root, so the warnings of one row are not counted
    // with the next.
    for (Row const& row : rows) {
        CapturedMessages messages;
        vd::Chunk root;
        EXPECT_TRUE(parseText(row.text, root)) << row.why;
        EXPECT_EQ(messages.warnings, row.warnings) << row.why;
        EXPECT_TRUE(messages.errors.empty()) << row.why;
    }
}

TEST(Chunk, SubBlockParseEndsAtItsClosingLine) {
    // A Chunk built at level 1 stands for a block already opened. parse reads up to its closing
    // line and consumes that line, leaving the stream at "y".
    vd::Chunk block(1);
    std::istringstream in("x\n}\ny\n");
    EXPECT_TRUE(block.parse(in));
    EXPECT_EQ(dump(block), "[x]");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "y");
}

TEST(Chunk, LevelsCountFromTheRoot) {
    vd::Chunk root;
    parseText("A {\nB {\n}\n}\n", root);
    EXPECT_EQ(root.level, 0u);
    EXPECT_EQ(root.children[0].second->level, 1u);
    EXPECT_EQ(root.children[0].second->children[0].second->level, 2u);
}

// A stream that has already failed makes parse return false without adding any child.
TEST(Chunk, FailsOnAStreamThatHasAlreadyFailed) {
    std::istringstream in("A {\n}\n");
    in.setstate(std::ios::failbit);
    vd::Chunk root;
    EXPECT_FALSE(root.parse(in));
    EXPECT_TRUE(root.children.empty());
}

// Opens depth blocks named a and closes none. The input ends inside all of them, so the parser
// takes them as closed at the end.
std::string nested(unsigned int depth) {
    std::string text;
    for (unsigned int i = 0; i < depth; ++i)
        text += "a {\n";
    return text;
}

TEST(Chunk, AcceptsNestingUpToTheLimit) {
    CapturedMessages messages;
    vd::Chunk root;
    // Exactly maxLevel open blocks are accepted: the innermost child gets level maxLevel and no
    // error is raised.
    EXPECT_TRUE(parseText(nested(vd::Chunk::maxLevel), root));
    EXPECT_TRUE(messages.errors.empty());
    vd::Chunk const* c = &root;
    while (!c->children.empty())
        c = c->children[0].second.get();
    EXPECT_EQ(c->level, vd::Chunk::maxLevel);
}

TEST(Chunk, DeepNestingFailsWithAnErrorInsteadOfOverflowingTheStack) {
    CapturedMessages messages;
    {
        vd::Chunk root;
        // 200000 levels exceed maxLevel, so parse returns false. Line k opens a block at level k,
        // so the single error must name line maxLevel + 1, the first block past the limit.
        EXPECT_FALSE(parseText(nested(200000), root));
    } // the destructor of the partial tree must not recurse either
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("line " + std::to_string(vd::Chunk::maxLevel + 1)), std::string::npos)
        << messages.errors[0];
}

TEST(Chunk, DestroysAVeryDeepHandBuiltTreeWithoutRecursion) {
    auto root = std::make_unique<vd::Chunk>();
    vd::Chunk* c = root.get();
    // Builds the chain by hand, far past maxLevel, to test destruction apart from the parser's
    // limit. c is a raw pointer to the newest child, which is owned by its parent's unique_ptr.
    for (int i = 0; i < 300000; ++i) {
        c->children.emplace_back("a", std::make_unique<vd::Chunk>(c->level + 1));
        c = c->children.back().second.get();
    }
    // Destroying the root tears down all 300000 levels; reaching SUCCEED without a crash is the
    // whole check.
    root.reset();
    SUCCEED();
}

namespace {

/// A stream buffer that hands out its text a few bytes at a time and tells nothing of its size,
/// as a pipe does.
class TrickleBuffer : public std::streambuf {
public:
    explicit TrickleBuffer(std::string text) : text_(std::move(text)) {}

protected:
    // Exposes at most 7 bytes of text_ as the get area and returns the first of them, or eof once
    // at_ reaches the end. With no size hint and no seeking, the reader must keep asking for more.
    int_type underflow() override {
        if (at_ == text_.size())
            return traits_type::eof();
        std::size_t n = std::min<std::size_t>(7, text_.size() - at_);
        char* begin = text_.data() + at_;
        // The get area points into text_ itself, so text_ must not change while the stream reads
        // from it.
        setg(begin, begin, begin + n);
        at_ += n;
        return traits_type::to_int_type(*begin);
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

/// Random root lines of every length, with and without carriage returns, and the lines a
/// reader must keep of them, worked out line by line on their own.
struct RootLines {
    std::string text;
    std::vector<std::string> kept;
};

// Each line has 0 to 300 random letters and, with a one-in-four chance each, a leading and a
// trailing carriage return. Empty lines are written but not kept, because the reader skips them.
RootLines randomRootLines(unsigned seed, std::size_t bytes) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(0, 300), letter('a', 'z'), coin(0, 3);
    RootLines r;
    while (r.text.size() < bytes) {
        // Now and then a line longer than any piece the reader takes at once.
        std::string line(coin(rng) == 0 && r.text.size() % 5 == 0 ? 70000 : length(rng), ' ');
        for (char& c : line)
            c = static_cast<char>(letter(rng));
        std::string written = (coin(rng) == 0 ? "\r" : "") + line + (coin(rng) == 0 ? "\r" : "");
        r.text += written + "\n";
        if (!line.empty())
            r.kept.push_back(line);
    }
    return r;
}

// Copies root.lines into a std::vector so that it compares directly with kept.
std::vector<std::string> rootLines(vd::Chunk const& root) {
    return std::vector<std::string>(root.lines.begin(), root.lines.end());
}

} // namespace

TEST(Chunk, ReadsLinesAcrossEveryPieceOfTheInput) {
    // The fixed seed gives the same 400000-odd bytes of input on every run.
    RootLines r = randomRootLines(4357, 400000);
    {
        vd::Chunk root;
        ASSERT_TRUE(parseText(r.text, root));
        EXPECT_EQ(rootLines(root), r.kept) << "from a stream that tells its size";
    }
    {
        // The same text read through TrickleBuffer, so lines, including the 70000-letter ones,
        // span many 7-byte pieces.
        TrickleBuffer trickle(r.text);
        std::istream in(&trickle);
        vd::Chunk root;
        ASSERT_TRUE(root.parse(in));
        EXPECT_EQ(rootLines(root), r.kept) << "from a stream that gives a few bytes at a time";
        EXPECT_TRUE(in.eof()) << "the root reads to the end of the input";
    }
    {
        // The last line without its line feed.
        vd::Chunk root;
        // The text ends with a line feed, so "tail" becomes one last unterminated root line.
        ASSERT_TRUE(parseText(r.text + "tail", root));
        ASSERT_FALSE(root.lines.empty());
        EXPECT_EQ(root.lines[root.lines.size() - 1], "tail");
        EXPECT_EQ(root.lines.size(), r.kept.size() + 1);
    }
}

TEST(Chunk, RootReadsOnFromWhereTheStreamStands) {
    std::istringstream in("Version 0.93\nS {\nName \"A\"\n}\n");
    std::string header;
    // getline takes the header line first, so the root must start at the stream's current position
    // and not see that line.
    std::getline(in, header);
    vd::Chunk root;
    ASSERT_TRUE(root.parse(in));
    EXPECT_EQ(dump(root), "[]S([Name \"A\"])");
}

TEST(Chunk, LinesOutliveTheRestOfTheirTree) {
    auto root = std::make_unique<vd::Chunk>();
    ASSERT_TRUE(parseText("A {\nfirst\nB {\nsecond\n}\n}\nC {\nthird\n}\n", *root));
    // Moves child A out before the root dies. The root's destructor then meets an empty unique_ptr
    // among its children, while A keeps its lines and its child B.
    std::unique_ptr<vd::Chunk> a = std::move(root->children[0].second);
    root.reset(); // also with the place of the moved child left empty
    EXPECT_EQ(dump(*a), "[first]B([second])");
}

TEST(Chunk, ParsingAgainAddsToTheLinesAlreadyRead) {
    vd::Chunk root;
    ASSERT_TRUE(parseText("a\nS {\nx\n}\n", root));
    ASSERT_TRUE(parseText("b\nT {\n}\n", root));
    // A second parse into the same root appends: lines a then b, children S then T.
    EXPECT_EQ(dump(root), "[a|b]S([x])T([])");
}

// Header test

struct HeaderCase {
    char const* why;
    std::string bytes;
    unsigned int size;
    bool plantFile;
    friend void PrintTo(HeaderCase const& c, std::ostream* os) { *os << c.why; }
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, Identifies) {
    loadertest::RecordingLoader loader;
    auto const& c = GetParam();
    // identify is given a byte pointer and a probe size. The rows pass only for the 12 bytes
    // "Version 0.93" at the start, compared case-sensitively, with whatever follows ignored.
    EXPECT_EQ(loader.identify(reinterpret_cast<unsigned char const*>(c.bytes.data()), c.size), c.plantFile)
        << c.why;
}

// The size argument, not the string length, bounds the check: "Version 0.93" with size 11 is
// rejected.
INSTANTIATE_TEST_SUITE_P(
    VdrLoader, HeaderTest,
    ::testing::Values(HeaderCase{"exact header", "Version 0.93", 12, true},
                      HeaderCase{"what follows the header is not examined", "Version 0.931\nzzz", 17, true},
                      HeaderCase{"lowercase v", "version 0.93", 12, false},
                      HeaderCase{"an 11-byte probe is too short", "Version 0.93", 11, false},
                      HeaderCase{"two spaces", "Version  0.9", 12, false},
                      HeaderCase{"empty probe", "", 0, false}));

// Text helpers

TEST(TextHelpers, TokenizeSplitsAtTheFirstDelimiterAndTrimsTheRest) {
    std::string text = "Name  \"Plant\"  ";
    // tokenize returns the untrimmed text before the first delimiter and leaves the trimmed
    // remainder in its argument. Here "Name" comes back and "\"Plant\"" remains.
    EXPECT_EQ(vd::tokenize(text, ' '), "Name");
    EXPECT_EQ(text, "\"Plant\"");
    // quoteDelimited returns what lies between the first pair of quotes and leaves the text after
    // the closing one, here nothing.
    EXPECT_EQ(vd::quoteDelimited(text), "Plant");
    EXPECT_EQ(text, "");

    std::string noDelimiter = " a b ";
    // With no delimiter, the whole text comes back untrimmed and the argument is emptied.
    EXPECT_EQ(vd::tokenize(noDelimiter, ','), " a b ");
    EXPECT_EQ(noDelimiter, "");

    std::string untrimmedHead = " 1 ,2";
    EXPECT_EQ(vd::tokenize(untrimmedHead, ','), " 1 ");
    EXPECT_EQ(untrimmedHead, "2");
}

TEST(TextHelpers, TrimRemovesTheSixAsciiBlanksOnly) {
    // trim strips space, tab, line feed, vertical tab, form feed and carriage return from both
    // ends.
    EXPECT_EQ(vd::trim(" \t\n\v\f\rab c\r\f\v\n\t "), "ab c");
    EXPECT_EQ(vd::trim(" \t "), "");
    // A byte of 128 or above is never white space, whatever the platform's char signedness.
    std::string high = "\xa0x\xa0";
    EXPECT_EQ(vd::trim(high), high);
}

TEST(TextHelpers, DelimitedTakesTheFirstPairAndLeavesTheRest) {
    std::string text = "a{1,2}b{3}";
    // delimited returns the text between the first opening character and the next closing one, and
    // leaves only what follows the close.
    EXPECT_EQ(vd::delimited(text, '{', '}'), "1,2");
    EXPECT_EQ(text, "b{3}");
    std::string unclosed = "a{1,2";
    // Without a complete pair, as here or with the close before the open, the result is empty and
    // the argument is left untouched.
    EXPECT_EQ(vd::delimited(unclosed, '{', '}'), "");
    EXPECT_EQ(unclosed, "a{1,2");
    std::string closeBeforeOpen = "}a{";
    EXPECT_EQ(vd::delimited(closeBeforeOpen, '{', '}'), "");
    EXPECT_EQ(closeBeforeOpen, "}a{");
    std::string oneQuote = "x\"y";
    EXPECT_EQ(vd::quoteDelimited(oneQuote), "");
    EXPECT_EQ(oneQuote, "x\"y");
    std::string twoNames = "\"a\" \"b\"";
    EXPECT_EQ(vd::quoteDelimited(twoNames), "a");
    EXPECT_EQ(twoNames, " \"b\"");
}

struct HexCase {
    char const* text;
    unsigned int value;
    friend void PrintTo(HexCase const& c, std::ostream* os) { *os << c.text; }
};

class ReadHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ReadHex, ReadsTheLow16Bits) {
    EXPECT_EQ(vd::readHex(GetParam().text), GetParam().value) << GetParam().text;
}

// readHex needs a lowercase "0x" prefix, reads hex digits of either case up to the first other
// character, and keeps the low 16 bits. So "0x12345" gives 0x2345 and "0x1g" gives 1.
INSTANTIATE_TEST_SUITE_P(TextHelpers, ReadHex,
                         ::testing::Values(HexCase{"0x00ff", 255}, HexCase{"0x00FF", 255},
                                           HexCase{"0xAbC", 0xabc}, HexCase{"0x1g", 1}, HexCase{"0x", 0},
                                           HexCase{"ff", 0}, HexCase{"0X1", 0}, HexCase{"1x1", 0},
                                           HexCase{"0x12345", 0x2345},
                                           HexCase{"0xffffffffffffffffffff1", 0xfff1}, HexCase{"", 0}));

struct NumberCase {
    char const* why;
    std::string_view text;
    double value;
    bool warns;
    friend void PrintTo(NumberCase const& c, std::ostream* os) { *os << c.why; }
};

class ReadDouble : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadDouble, ReadsLikeAtofButOnlyFiniteValues) {
    CapturedMessages messages;
    auto const& c = GetParam();
    // readDouble returns the number read, and each row states whether exactly one warning is
    // raised.
    EXPECT_EQ(vd::readDouble(c.text), c.value) << c.why;
    EXPECT_EQ(messages.warnings.size(), c.warns ? 1u : 0u) << c.why;
}

// NaN, infinity and overflow read as 0 with one warning. Text that is no number reads as 0
// silently. A second point, a comma, a byte above 0xf9 or a zero byte inside the view ends the
// number.
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, ReadDouble,
    ::testing::Values(
        NumberCase{"trailing characters are ignored", "12abc", 12, false},
        NumberCase{"leading blanks are skipped", " \t-2.5", -2.5, false},
        NumberCase{"a plus sign", "+3", 3, false}, NumberCase{"two signs are no number", "+-3", 0, false},
        NumberCase{"no number", "abc", 0, false}, NumberCase{"empty text", "", 0, false},
        NumberCase{"leading point", ".5", 0.5, false}, NumberCase{"exponent", "1e3", 1000, false},
        NumberCase{"an incomplete exponent is dropped", "2e", 2, false},
        NumberCase{"hexadecimal is not decimal", "0x10", 0, false},
        NumberCase{"nan reads as 0", "nan", 0, true}, NumberCase{"inf reads as 0", "-inf", 0, true},
        NumberCase{"infinity reads as 0", "Infinity", 0, true},
        NumberCase{"overflow reads as 0", "1e999", 0, true},
        NumberCase{"the largest double is kept", "1.7976931348623157e308", DBL_MAX, false},
        NumberCase{"seven digits on both sides", "-1234567.7654321", -1234567.7654321, false},
        NumberCase{"eight whole digits", "12345678.5", 12345678.5, false},
        NumberCase{"eight fraction digits", "1.12345678", 1.12345678, false},
        NumberCase{"a point without fraction digits", "5.,1", 5, false},
        NumberCase{"an exponent after a bare point", "5.e2", 500, false},
        NumberCase{"a second point ends the number", "1.2.3", 1.2, false},
        NumberCase{"a comma ends the number", "0.25,9", 0.25, false},
        NumberCase{"leading zeros", "0007.50", 7.5, false},
        NumberCase{"a byte above 0xf9 ends the number", "42\xfa" "9", 42, false},
        NumberCase{"a zero byte ends the number", std::string_view("3.5\0" "7", 5), 3.5, false}));

TEST(TextHelpers, ReadDoubleAgreesWithStrtodOnRandomDecimals) {
    // Short decimals take a quick path; it must round exactly like the general conversion.
    std::mt19937 rng(4357);
    // Signed decimals with 1 to 17 whole digits and 0 to 16 fraction digits; both bounds come from
    // count, and fraction subtracts 1.
    std::uniform_int_distribution<int> digit(0, 9), count(1, 17), coin(0, 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text = coin(rng) ? "-" : "";
        int whole = count(rng), fraction = count(rng) - 1;
        for (int d = 0; d < whole; ++d)
            text += static_cast<char>('0' + digit(rng));
        // A point always comes before fraction digits, and half the time appears without them,
        // giving forms such as "5.".
        if (fraction > 0 || coin(rng))
            text += '.';
        for (int d = 0; d < fraction; ++d)
            text += static_cast<char>('0' + digit(rng));
        if (coin(rng))
            text += coin(rng) ? "e-7" : ",x";
        // Bytes next to the digits in code order, and bytes with the high bit set, must end a
        // run of digits wherever they stand.
        static char const enders[] = {'/', ':', ' ', '.', '\xfa', '\xff', '\x80', '}'};
        if (coin(rng))
            text += enders[std::uniform_int_distribution<int>(0, 7)(rng)] + std::string(count(rng) % 9, '7');
        // The text alone in an allocation of its exact size, so that the sanitizer sees any read
        // past its end.
        auto exact = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), exact.get());
        // strtod reads from text's null-terminated buffer; readDouble reads from the exact copy,
        // which has no terminator.
        EXPECT_EQ(vd::readDouble(std::string_view(exact.get(), text.size())),
                  std::strtod(text.c_str(), nullptr))
            << text;
    }
}

struct IntCase {
    char const* why;
    char const* text;
    int value;
    friend void PrintTo(IntCase const& c, std::ostream* os) { *os << c.why; }
};

class ReadInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ReadInt, ReadsLikeAtoiAndClamps) {
    EXPECT_EQ(vd::readInt(GetParam().text), GetParam().value) << GetParam().why;
}

// readInt reads like atoi, stopping at the first non-digit, so "12.7" gives 12 and "1e5" gives 1.
// Out-of-range values clamp to INT_MIN or INT_MAX instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, ReadInt,
    ::testing::Values(IntCase{"fraction dropped", "12.7", 12}, IntCase{"exponent ignored", "1e5", 1},
                      IntCase{"blanks and sign", "  -42x", -42}, IntCase{"plus sign", "+7", 7},
                      IntCase{"two signs", "-+7", 0}, IntCase{"no digits", "x", 0},
                      IntCase{"largest int", "2147483647", INT_MAX},
                      IntCase{"above the range clamps", "2147483648", INT_MAX},
                      IntCase{"far above the range clamps", "99999999999999999999999", INT_MAX},
                      IntCase{"smallest int", "-2147483648", INT_MIN},
                      IntCase{"below the range clamps", "-2147483649", INT_MIN}));

TEST(TextHelpers, NarrowingConversionsClamp) {
    // toFloat clamps to plus or minus FLT_MAX. toInt truncates toward zero, clamps to the int
    // range, and maps NaN to 0.
    EXPECT_EQ(vd::toFloat(1e300), FLT_MAX);
    EXPECT_EQ(vd::toFloat(-1e300), -FLT_MAX);
    EXPECT_EQ(vd::toFloat(0.1), 0.1f);
    EXPECT_EQ(vd::toInt(3.7), 3);
    EXPECT_EQ(vd::toInt(-3.7), -3);
    EXPECT_EQ(vd::toInt(1e300), INT_MAX);
    EXPECT_EQ(vd::toInt(-1e300), INT_MIN);
    EXPECT_EQ(vd::toInt(std::numeric_limits<double>::quiet_NaN()), 0);
    // Counts: a value below the fewest sound count is raised to it, NaN included; one beyond the
    // resolution bound is held to it.
    EXPECT_EQ(vd::toCount(7.9, 1), 7);
    EXPECT_EQ(vd::toCount(0.0, 1), 1);
    EXPECT_EQ(vd::toCount(-1e300, 3), 3);
    EXPECT_EQ(vd::toCount(1e300, 3), vd::resolutionLimit);
    EXPECT_EQ(vd::toCount(3e9, 3), vd::resolutionLimit);
    EXPECT_EQ(vd::toCount(std::numeric_limits<double>::infinity(), 3), vd::resolutionLimit);
    EXPECT_EQ(vd::toCount(std::numeric_limits<double>::quiet_NaN(), 1), 1);
    EXPECT_EQ(vd::toCount(-std::numeric_limits<double>::infinity(), 0), 0);
    // readUint16 clamps into 0 to 65535.
    EXPECT_EQ(vd::readUint16("70000"), 65535);
    EXPECT_EQ(vd::readUint16("-5"), 0);
    EXPECT_EQ(vd::readUint16("6"), 6);
}

TEST(TextHelpers, GetArray3ReadsThreeCommaFields) {
    double v[3] = {9, 9, 9};
    // Missing fields become 0, and so does a field that is not a number, such as "x".
    vd::getArray3("1,2", v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 0);
    vd::getArray3("1, 2.5 ,x", v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2.5);
    EXPECT_EQ(v[2], 0);
    vd::getArray3("4,5,6,7", v);
    // Fields past the third are ignored, so "4,5,6,7" leaves 6 in v[2].
    EXPECT_EQ(v[2], 6);
    std::string caller = "1,2,3";
    vd::getArray3(caller, v);
    // The caller's string is left as it was.
    EXPECT_EQ(caller, "1,2,3");
}

TEST(TextHelpers, GetBracketArray3ReadsTheFirstGroup) {
    double v[3] = {9, 9, 9};
    vd::getBracketArray3("x {1,2,3} {4,5,6}", v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    // Without a brace group, all three values become 0.
    vd::getBracketArray3("1,2,3", v);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 0);
}

TEST(TextHelpers, GetBracketVectorArray3TransposesTheGroups) {
    mt::Point p[3];
    // Group i fills coordinate i of all three points: the first group gives every x, the second
    // every y, the third every z.
    vd::getBracketVectorArray3("{1,-1,20} {2,-2,30}{3,-3,40}", p);
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[0].y, 2);
    EXPECT_EQ(p[0].z, 3);
    EXPECT_EQ(p[1].x, -1);
    EXPECT_EQ(p[1].y, -2);
    EXPECT_EQ(p[1].z, -3);
    EXPECT_EQ(p[2].x, 20);
    EXPECT_EQ(p[2].y, 30);
    EXPECT_EQ(p[2].z, 40);

    mt::Point q[3] = {mt::Point(9), mt::Point(9), mt::Point(9)};
    // A missing group sets its coordinate to 0 in every point, so q's y and z values become 0 and
    // none keeps the 9.
    vd::getBracketVectorArray3("{2,0,10}", q);
    EXPECT_EQ(q[0].x, 2);
    EXPECT_EQ(q[0].y, 0);
    EXPECT_EQ(q[2].x, 10);
    EXPECT_EQ(q[2].z, 0);
}

TEST(TextHelpers, SplitKeywordSeparatesOnlyAtASpace) {
    // splitKeyword splits at the first space only and trims the value. A tab does not split, so
    // "Frames\t24" stays whole as the keyword.
    auto k = vd::splitKeyword("Frames   24  ");
    EXPECT_EQ(k.keyword, "Frames");
    EXPECT_EQ(k.value, "24");
    auto tab = vd::splitKeyword("Frames\t24");
    EXPECT_EQ(tab.keyword, "Frames\t24");
    EXPECT_EQ(tab.value, "");
}

} // namespace
