#include "Terminal.h"

namespace cli {

namespace {

/// How the plug-in begins the console lines of its debug messages.
constexpr char kDebugPrefix[] = "Verdo Debug: ";

} // namespace

Terminal::Terminal(std::FILE* console, std::FILE* status, bool showStatus, bool showDebug)
    : console_(console), status_(status), showStatus_(showStatus), showDebug_(showDebug) {}

void Terminal::consoleLine(std::string const& line) {
    if (!showDebug_ && line.rfind(kDebugPrefix, 0) == 0)
        return;
    erase();
    std::fprintf(console_, "%s\n", line.c_str());
    std::fflush(console_);
    if (!text_.empty() || percent_ >= 0 || spinning_)
        draw();
}

void Terminal::statusEvent(host::StatusEvent const& event) {
    switch (event.kind) {
    case host::StatusEvent::Clear:
        text_.clear();
        percent_ = -1;
        spinning_ = false;
        erase();
        return;
    case host::StatusEvent::Spin:
        spinning_ = true;
        percent_ = -1;
        ++spin_;
        break;
    case host::StatusEvent::Bar:
        spinning_ = false;
        percent_ = event.percent < 0 ? 0 : (event.percent > 100 ? 100 : event.percent);
        break;
    case host::StatusEvent::Text:
        text_ = event.text;
        break;
    }
    draw();
}

void Terminal::finish() {
    erase();
}

void Terminal::draw() {
    if (!showStatus_)
        return;
    std::string line = text_;
    if (percent_ >= 0) {
        // A bar of twenty cells, as a status bar would fill it.
        int const p = percent_;
        int const full = p / 5;
        // Appended piece by piece: prepending a literal to a temporary string makes GCC 12 at -O3
        // warn of an overlapping copy that cannot happen.
        if (!line.empty())
            line += ' ';
        line += '[';
        line.append(static_cast<std::size_t>(full), '#');
        line.append(static_cast<std::size_t>(20 - full), '.');
        line += "] ";
        line += std::to_string(p);
        line += '%';
    } else if (spinning_) {
        static char const wheel[] = {'|', '/', '-', '\\'};
        if (!line.empty())
            line += ' ';
        line += wheel[spin_ % 4];
    }
    // Carriage return and "erase to the end of the line" redraw the one status line in place.
    std::fprintf(status_, "\r\033[K%s", line.c_str());
    std::fflush(status_);
    shown_ = true;
}

void Terminal::erase() {
    if (!shown_)
        return;
    std::fprintf(status_, "\r\033[K");
    std::fflush(status_);
    shown_ = false;
}

} // namespace cli
