/*
 * Forwards the engine's messages to the host console, one prefixed line each, and its progress to
 * the host status bar. InitMessages resets the progress first and then installs both process-wide
 * receivers into vd::msg and vd::progress, so later engine reports go to the host.
 */
#include "Console.h"

#include <climits>
#include <cmath>

#include "Output.h"

C4dMessageHandler c4dmsg;
C4dProgressHandler c4dprogress;

namespace {

void print(char const* prefix, std::string const& text) {
    GePrint(String(prefix) + String(text.c_str()));
}

} // namespace

void C4dMessageHandler::error(std::string const& text) {
    print("Verdo Error: ", text);
}
void C4dMessageHandler::warning(std::string const& text) {
    print("Verdo Warning: ", text);
}
void C4dMessageHandler::info(std::string const& text) {
    print("Verdo Info: ", text);
}
void C4dMessageHandler::debug(std::string const& text) {
    print("Verdo Debug: ", text);
}
void C4dMessageHandler::verbatim(std::string const& text) {
    print("", text);
}

// Resetting to kNone makes the next setVal send its percentage even when it equals the one shown
// before.
void C4dProgressHandler::init(std::string const&) {
    shown_ = kNone;
}

void C4dProgressHandler::clear() {
    shown_ = kNone;
    StatusClear();
}

void C4dProgressHandler::spin() {
    shown_ = kNone;
    StatusSetSpin();
}

// Example: 0.427 gives 42.7, which truncates to 42. The exchange stores 42 and calls StatusSetBar
// only when the previous value differed, so repeated reports of 42 from any thread send nothing.
// kNone lies below every Int32, so the first value after init, clear or spin is always sent.
void C4dProgressHandler::setVal(double fraction) {
    // Truncated toward zero. A value no int holds (NaN, or a fraction far outside 0 to 1) is
    // clamped, since converting it would be undefined.
    double const percent = fraction * 100.0;
    Int32 shown;
    if (std::isnan(percent))
        shown = 0;
    else if (percent >= double(INT_MAX))
        shown = INT_MAX;
    else if (percent <= double(INT_MIN))
        shown = INT_MIN;
    else
        shown = static_cast<Int32>(percent);
    if (shown_.exchange(shown) != shown)
        StatusSetBar(shown);
}

// Always false: nothing here asks the engine to stop.
bool C4dProgressHandler::getCancel() const {
    return false;
}

bool InitMessages() {
    c4dprogress.init("");
    vd::msg.setHandler(&c4dmsg);
    vd::progress.setHandler(&c4dprogress);
    return true;
}
