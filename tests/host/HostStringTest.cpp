/*
 * Checks the host's String and Filename. For String it covers how UTF-8 input is read into
 * characters and written back as 8-bit or UTF-8 text, bounded copying into C buffers,
 * concatenation, search, substrings and integer formatting. For Filename it covers splitting,
 * joining and suffix checks of paths. The convert helper sizes its buffer from GetCStringLen and
 * checks that GetCString ends the text with a terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostString.h"
#include "Session.h"

namespace {

std::string convert(String const& s, STRINGENCODING e) {
    // The buffer is pre-filled with 'x', so a missing terminator leaves an 'x' at the end and
    // fails the check.
    std::string out(static_cast<std::size_t>(s.GetCStringLen(e)) + 1, 'x');
    s.GetCString(out.data(), static_cast<Int32>(out.size()), e);
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

} // namespace

TEST(HostString, ReadsUtf8AndConvertsPerEncoding) {
    struct Row {
        char const* in;
        Int32 length;
        std::string eightBit;
        std::string utf8;
        char const* why;
    } const rows[] = {
        {"abc", 3, "abc", "abc", "ASCII is the same in both"},
        {"Bl\xc3\xbc"
         "te",
         5, "Bl\xfcte", "Bl\xc3\xbcte", "a Latin-1 letter is one 8-bit byte"},
        {"\xe2\x82\xac", 1, "?", "\xe2\x82\xac", "a character above 255 has no 8-bit form"},
        {"\xfc", 1, "\xfc", "\xc3\xbc", "a stray byte is taken as its 8-bit character"},
        {"\xc0\xaf", 2, "\xc0\xaf", "\xc3\x80\xc2\xaf", "an overlong form is two stray bytes"},
        {"\xed\xa0\x80", 3, "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", "a surrogate is not a character"},
        {"\xe2\x82", 2, "\xe2\x82", "\xc3\xa2\xc2\x82", "a cut sequence is stray bytes"},
        {"", 0, "", "", "empty"},
    };
    // Each row checks the character count, both encodings and the 8-bit byte count, and where no
    // character became '?', that the 8-bit bytes read back as the same string.
    for (Row const& r : rows) {
        String const s(r.in);
        EXPECT_EQ(s.GetLength(), r.length) << r.why;
        EXPECT_EQ(convert(s, STRINGENCODING_8BIT), r.eightBit) << r.why;
        EXPECT_EQ(s.GetCStringLen(STRINGENCODING_8BIT), static_cast<Int32>(r.eightBit.size())) << r.why;
        EXPECT_EQ(convert(s, STRINGENCODING_UTF8), r.utf8) << r.why;
        // A '?' marks a character lost in 8-bit form, so that text cannot read back unchanged.
        if (r.eightBit.find('?') == std::string::npos) {
            EXPECT_EQ(String(r.eightBit.c_str()), s) << "8-bit text reads back unchanged: " << r.why;
        }
    }
}

TEST(HostString, GetCStringStopsAtTheBuffer) {
    String const s("abcdef");
    char buf[4] = {'x', 'x', 'x', 'x'};
    // A size of 3 holds two characters plus the terminator.
    s.GetCString(buf, 3);
    EXPECT_STREQ(buf, "ab");
    buf[0] = 'q';
    s.GetCString(buf, 0);
    EXPECT_EQ(buf[0], 'q') << "no room, nothing written";
    s.GetCString(buf, 1);
    EXPECT_STREQ(buf, "");
}

TEST(HostString, ConcatenatesSearchesAndCuts) {
    String s("ab");
    s += String("cab");
    EXPECT_EQ(s, String("abcab"));
    EXPECT_EQ(String("x") + String("y"), String("xy"));
    Int32 pos = -1;
    // Starting at index 1 skips the "ab" at 0 and finds the one at 3 in "abcab".
    EXPECT_TRUE(s.FindFirst(String("ab"), &pos, 1));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(s.FindFirst(String("z"), &pos));
    EXPECT_FALSE(s.FindFirst(String("a"), &pos, 9)) << "a start past the end finds nothing";
    EXPECT_EQ(s.SubStr(1, 2), String("bc"));
    // A length past the end is cut to the end, and a negative start reads as 0.
    EXPECT_EQ(s.SubStr(3, 99), String("ab"));
    EXPECT_EQ(s.SubStr(-4, 1), String("a"));
    EXPECT_EQ(String::IntToString(-42), String("-42"));
    EXPECT_EQ(String::IntToString(0), String("0"));
    EXPECT_EQ(String::IntToString(-2147483647 - 1), String("-2147483648")) << "the longest, 11 characters";
    EXPECT_EQ(String::IntToString(2147483647), String("2147483647"));
    // An empty string reports no content.
    EXPECT_FALSE(String().Content());
}

TEST(HostFilename, PartsOfAPath) {
    struct Row {
        char const* path;
        char const* file;
        char const* folder;
        char const* suffix;
        char const* why;
    } const rows[] = {
        {"a/b/plant.vdr", "plant.vdr", "a/b", "vdr", "a plain path"},
        {"plant.vdr", "plant.vdr", "", "vdr", "no folder"},
        {"/plant.vdr", "plant.vdr", "/", "vdr", "a file at the root"},
        {"a/.hidden", ".hidden", "a", "", "a leading dot is no suffix"},
        {"a.b/c", "c", "a.b", "", "a dot in the folder is no suffix"},
        {"x.tar.gz", "x.tar.gz", "", "gz", "the last dot counts"},
        {"dir/", "", "dir", "", "a folder path has no file"},
    };
    // GetDirectory keeps a root slash and drops a trailing one. A suffix begins only at the last
    // dot after the last slash, and never at the name's first character.
    for (Row const& r : rows) {
        Filename const f(r.path);
        EXPECT_EQ(host::utf8(f.GetFile().GetString()), r.file) << r.why;
        EXPECT_EQ(host::utf8(f.GetDirectory().GetString()), r.folder) << r.why;
        EXPECT_EQ(host::utf8(f.GetSuffix()), r.suffix) << r.why;
    }
}

TEST(HostFilename, JoinsWithOneSlash) {
    struct Row {
        char const *a, *b, *joined;
    } const rows[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},
    };
    // Exactly one slash joins the parts whichever side carries it, and an empty side leaves the
    // other unchanged.
    for (Row const& r : rows)
        EXPECT_EQ(host::utf8((Filename(r.a) + Filename(r.b)).GetString()), r.joined) << r.a << " + " << r.b;
    // Joins apply left to right, and the result equals the same path written whole.
    EXPECT_EQ(Filename("p") + Filename("res") + Filename("strings.str"), Filename("p/res/strings.str"));
}

TEST(HostFilename, SuffixCheckIgnoresAsciiCase) {
    // Only ASCII case is folded, and the suffix must follow a dot and match in full.
    EXPECT_TRUE(Filename("PLANT.VDR").CheckSuffix(String("vdr")));
    EXPECT_TRUE(Filename("plant.Vdr").CheckSuffix(String("vdr")));
    EXPECT_FALSE(Filename("plant.vdrx").CheckSuffix(String("vdr")));
    EXPECT_FALSE(Filename("vdr").CheckSuffix(String("vdr"))) << "no dot, no suffix";
    EXPECT_FALSE(Filename("plant.vd").CheckSuffix(String("vdr")));
}
