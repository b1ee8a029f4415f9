/*
 * Builds the console line for a failure caught at an entry point; any exception while printing is
 * swallowed, so the noexcept promise holds.
 */
#include "Guard.h"

void reportFailure(char const* what, std::exception const* e) noexcept {
    try {
        std::string line = std::string("Verdo Error: ") + what + ": ";
        if (!e || dynamic_cast<std::bad_alloc const*>(e))
            line += e ? "out of memory" : "unknown failure";
        else
            line += e->what();
        GePrint(String(line.c_str()));
    } catch (...) {
    }
}
