#pragma once
/// The host's console and status bar on a terminal: console lines go to standard output as they
/// come; the status bar is one line on standard error that each change redraws in place, shown
/// only when standard error is a terminal (a log or a pipe gets the console lines alone). The
/// plug-in's debug lines ("Verdo Debug: ...") are left out unless asked for: they are many and
/// tell a user nothing about the plant. The program's own messages go to standard error through
/// it too, so every line the program prints has its control characters shown as escapes.

#include <cstdio>
#include <string>
#include <string_view>

#include "Session.h"

namespace cli {

/// The text with its control characters shown as escapes ("\x1b", "\x0d", and "\xc2\x9b" for a
/// control character of the upper set), so that a name from a plant file or a command line
/// cannot break, recolour or overwrite the line it is printed on.
std::string printable(std::string_view text);

/// Writes `line`, shown as `printable` shows it, and a line end; allocates nothing, so that it
/// serves when memory has run out.
void writeLine(std::FILE* to, std::string_view line);

class Terminal {
public:
    Terminal(std::FILE* console, std::FILE* status, bool showStatus, bool showDebug = false);
    /// One console line; the status line, when one shows, is drawn again below it.
    void consoleLine(std::string const& line);
    /// One status-bar change.
    void statusEvent(host::StatusEvent const& event);
    /// Clears the status line, if one shows.
    void finish();
    /// One line of the program's own on standard error, `prefix` then `text` (the status line,
    /// if one shows, is cleared first and stays so).
    void message(std::string_view prefix, std::string_view text);

private:
    void draw();
    void erase();

    std::FILE* console_;
    std::FILE* status_;
    bool showStatus_;
    bool showDebug_;
    bool shown_ = false;
    std::string text_;
    int percent_ = -1;
    bool spinning_ = false;
    unsigned spin_ = 0;
};

} // namespace cli
