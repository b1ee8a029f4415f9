#pragma once
/// The host's console and status bar on a terminal: console lines go to standard output as they
/// come; the status bar is one line on standard error that each change redraws in place, shown
/// only when standard error is a terminal (a log or a pipe gets the console lines alone). The
/// plug-in's debug lines ("Verdo Debug: ...") are left out unless asked for: they are many and
/// tell a user nothing about the plant.

#include <cstdio>
#include <string>

#include "Session.h"

namespace cli {

class Terminal {
public:
    Terminal(std::FILE* console, std::FILE* status, bool showStatus, bool showDebug = false);
    /// One console line; the status line, when one shows, is drawn again below it.
    void consoleLine(std::string const& line);
    /// One status-bar change.
    void statusEvent(host::StatusEvent const& event);
    /// Clears the status line, if one shows.
    void finish();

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
