/*
 * Checks StdString's conversion of a host String into std::string: 8-bit output passes ASCII,
 * turns a two-byte sequence into one byte and anything beyond 8 bits into '?', UTF-8 output keeps
 * the input bytes, and neither empty nor 5000-character input is altered.
 */
#include <gtest/gtest.h>

#include "StdString.h"

TEST(StdString, ConvertsInTheGivenEncoding) {
    struct Row {
        char const* in;
        STRINGENCODING e;
        std::string out;
        char const* why;
    } const rows[] = {
        {"Branch.1", STRINGENCODING_8BIT, "Branch.1", "ASCII passes"},
        {"Bl\xc3\xbc"
         "te",
         STRINGENCODING_8BIT, "Bl\xfcte", "the 8-bit encoding has one byte a letter"},
        {"\xe2\x82\xac 5", STRINGENCODING_8BIT, "? 5", "beyond 8 bits"},
        {"Bl\xc3\xbc"
         "te",
         STRINGENCODING_UTF8, "Bl\xc3\xbcte", "UTF-8 keeps its bytes"},
        {"", STRINGENCODING_8BIT, "", "empty"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(StdString(String(r.in), r.e), r.out) << r.why;
    std::string const longName(5000, 'n');
    EXPECT_EQ(StdString(String(longName.c_str()), STRINGENCODING_8BIT), longName) << "no length limit";
}
