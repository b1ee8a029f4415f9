// The host's console and status bar as verdo-host shows them on a terminal.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Terminal.h"

namespace {

// Flushes the Terminal's buffered writes so they reach the file, then rewinds to read everything
// from the start. An untouched file gives "".
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    for (int c; (c = std::fgetc(f)) != EOF;)
        out += static_cast<char>(c);
    return out;
}

using E = host::StatusEvent;
// A carriage return back to column 0, then the terminal's erase-to-end-of-line sequence; every
// redraw or wipe of the status line begins with it.
std::string const kErase = "\r\033[K";

} // namespace

TEST(Terminal, StatusIsOneLineRedrawnInPlace) {
    std::FILE* console = std::tmpfile();
    std::FILE* status = std::tmpfile();
    ASSERT_TRUE(console && status);
    {
        // True: the status stream is a terminal, so the status line is drawn. The block ends the
        // Terminal before either file is read.
        cli::Terminal t(console, status, true);
        t.statusEvent({E::Text, 0, "Loading"});
        t.statusEvent({E::Bar, 50, ""});
        t.consoleLine("Verdo File Version : 0.93");
        t.statusEvent({E::Bar, 100, ""});
        t.statusEvent({E::Clear, 0, ""});
        t.consoleLine("done");
        t.finish();
    }
    EXPECT_EQ(contents(console), "Verdo File Version : 0.93\ndone\n") << "console lines pass unchanged";
    // A bar keeps the text set before it, and its 20 cells fill in proportion: 50 of 100 gives 10
    // '#' and 10 '.'.
    std::string const half = "Loading [##########..........] 50%";
    std::string const full = "Loading [####################] 100%";
    // Each change redraws the line; a console line first wipes it and then gets it back; a clear
    // wipes it for good, so the line after it brings no redraw.
    EXPECT_EQ(contents(status), kErase + "Loading" + kErase + half + kErase + kErase + half + kErase + full + kErase);
    std::fclose(console);
    std::fclose(status);
}

TEST(Terminal, WithoutATerminalOnlyTheConsoleShows) {
    std::FILE* console = std::tmpfile();
    std::FILE* status = std::tmpfile();
    ASSERT_TRUE(console && status);
    {
        // False: nothing reaches the status stream, not even an out-of-range bar, while console
        // lines still pass.
        cli::Terminal t(console, status, false);
        t.statusEvent({E::Spin, 0, ""});
        t.consoleLine("line");
        t.statusEvent({E::Bar, 140, ""});
        t.finish();
    }
    EXPECT_EQ(contents(console), "line\n");
    EXPECT_EQ(contents(status), "");
    std::fclose(console);
    std::fclose(status);
}

TEST(Terminal, BarIsClampedAndSpinTurns) {
    std::FILE* console = std::tmpfile();
    std::FILE* status = std::tmpfile();
    ASSERT_TRUE(console && status);
    {
        cli::Terminal t(console, status, true);
        // 140 is drawn as 100 and -5 as 0. With no text set, the bar has no label before it. Each
        // spin shows the next turning character, here "/" and then "-".
        t.statusEvent({E::Bar, 140, ""});
        t.statusEvent({E::Bar, -5, ""});
        t.statusEvent({E::Spin, 0, ""});
        t.statusEvent({E::Spin, 0, ""});
    }
    EXPECT_EQ(contents(status), kErase + "[####################] 100%" + kErase + "[....................] 0%" + kErase +
                                    "/" + kErase + "-");
    std::fclose(console);
    std::fclose(status);
}

TEST(Terminal, DebugLinesOnlyWhenAskedFor) {
    struct Row {
        bool showDebug;
        char const* expected;
        std::size_t draws;
        char const* why;
    } const rows[] = {
        {false, "Verdo Warning: w\nplain\n  Verdo Debug: indented\n", 4,
         "only lines that begin with the debug prefix go, and leave the status line alone"},
        {true, "Verdo Debug: a\nVerdo Warning: w\nplain\n  Verdo Debug: indented\n", 5, "verbose: every line"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::FILE* console = std::tmpfile();
        std::FILE* status = std::tmpfile();
        ASSERT_TRUE(console && status);
        {
            // The fourth argument decides whether lines beginning with "Verdo Debug:" reach the
            // console.
            cli::Terminal t(console, status, true, row.showDebug);
            t.statusEvent({E::Text, 0, "Loading"});
            t.consoleLine("Verdo Debug: a");
            t.consoleLine("Verdo Warning: w");
            t.consoleLine("plain");
            // Leading blanks keep this line from matching the debug prefix, so it is shown in both
            // rows.
            t.consoleLine("  Verdo Debug: indented");
            t.finish();
        }
        EXPECT_EQ(contents(console), row.expected);
        // The status line is drawn once and again after each line shown.
        std::string const s = contents(status);
        // Counts redraws: 1 for the first draw, plus 1 per line shown. That gives 1 + 3 = 4 when
        // the first debug line is dropped and 1 + 4 = 5 when it is shown.
        std::size_t draws = 0;
        // Moving one past each match lets the search go on to the next occurrence.
        for (std::size_t at = 0; (at = s.find("Loading", at)) != std::string::npos; ++at)
            ++draws;
        EXPECT_EQ(draws, row.draws);
        std::fclose(console);
        std::fclose(status);
    }
}

TEST(Terminal, ControlCharactersAreShownAsEscapes) {
    struct Row {
        char const* text;
        char const* shown;
        char const* why;
    } const rows[] = {
        {"Cu\x1b[31mRED\rbe x", "Cu\\x1b[31mRED\\x0dbe x", "an escape sequence and a carriage return"},
        {"a\tb\x7f", "a\\x09b\\x7f", "a tab and DEL"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m", "the upper set's control sequence introducer, U+009B"},
        {"gr\xc3\xbcn \xc2\xa0 \xe2\x80\x94", "gr\xc3\xbcn \xc2\xa0 \xe2\x80\x94", "letters and spaces beyond ASCII stay"},
        {"end\xc2", "end\xc2", "a sequence cut short at the end is no control character"},
        {"", "", "nothing"},
    };
    // Each row goes through printable alone, and then through both the console and the message
    // paths. Each control byte becomes "\x" and two lowercase hex digits, and both bytes of the
    // two-byte U+009B are escaped. Other multi-byte characters, and a lead byte cut off at the
    // end, pass unchanged.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(cli::printable(row.text), row.shown);
        std::FILE* console = std::tmpfile();
        std::FILE* status = std::tmpfile();
        ASSERT_TRUE(console && status);
        {
            cli::Terminal t(console, status, false);
            t.consoleLine(row.text);
            // Message text goes to the status stream with a newline even when no status line is
            // drawn, and it is escaped in the same way.
            t.message("verdo-host: ", row.text);
        }
        EXPECT_EQ(contents(console), std::string(row.shown) + "\n") << "a console line";
        EXPECT_EQ(contents(status), std::string("verdo-host: ") + row.shown + "\n") << "a message of the program's";
        std::fclose(console);
        std::fclose(status);
    }
}

TEST(Terminal, AMessageClearsTheStatusLineFirst) {
    std::FILE* console = std::tmpfile();
    std::FILE* status = std::tmpfile();
    ASSERT_TRUE(console && status);
    {
        cli::Terminal t(console, status, true);
        t.statusEvent({E::Text, 0, "Loading"});
        // The status line is wiped before the message is written, so the message starts at column
        // 0 and is not redrawn over afterwards.
        t.message("verdo-host: ", "failed");
    }
    EXPECT_EQ(contents(status), kErase + "Loading" + kErase + "verdo-host: failed\n");
    std::fclose(console);
    std::fclose(status);
}
