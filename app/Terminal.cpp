#include "Terminal.h"

namespace cli {

namespace {

/// How the plug-in begins the console lines of its debug messages.
constexpr char kDebugPrefix[] = "Verdo Debug: ";

/// Hands `put` the text in pieces: runs of printable bytes as they are, each control character
/// as its escape. The lower controls and DEL are single bytes; the upper ones (a terminal may take
/// U+009B as the start of a control sequence) come as 0xc2 and a byte from 0x80 to 0x9f in UTF-8.
template <typename Put> void inPieces(std::string_view text, Put&& put) {
    auto const escape = [&](unsigned char u) {
        static char const digits[] = "0123456789abcdef";
        char const e[4] = {'\\', 'x', digits[u >> 4], digits[u & 15]};
        put(std::string_view(e, 4));
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const u = static_cast<unsigned char>(text[i]);
        bool const lower = u < 0x20 || u == 0x7f;
        bool const upper = u == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                           static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (!lower && !upper)
            continue;
        put(text.substr(run, i - run));
        escape(u);
        if (upper)
            escape(static_cast<unsigned char>(text[++i]));
        run = i + 1;
    }
    put(text.substr(run));
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    inPieces(text, [&](std::string_view piece) { out += piece; });
    return out;
}

void writeLine(std::FILE* to, std::string_view line) {
    inPieces(line, [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), to); });
    std::fputc('\n', to);
    std::fflush(to);
}

Terminal::Terminal(std::FILE* console, std::FILE* status, bool showStatus, bool showDebug)
    : console_(console), status_(status), showStatus_(showStatus), showDebug_(showDebug) {}

void Terminal::consoleLine(std::string const& line) {
    if (!showDebug_ && line.rfind(kDebugPrefix, 0) == 0)
        return;
    erase();
    writeLine(console_, line);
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

void Terminal::message(std::string_view prefix, std::string_view text) {
    erase();
    std::fwrite(prefix.data(), 1, prefix.size(), status_);
    writeLine(status_, text);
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
