#pragma once
/// The boundary between the host and the code below an entry point. Every entry point the host
/// calls (a rebuild, an import, a tag's execution, a command, a data type's read) runs its body
/// through `guarded`: whatever the body throws ends the call as the failure the host understands,
/// with a line on the console, so that an allocation that fails costs the call, never the user's
/// document.

#include <exception>
#include <new>
#include <string>

#include "c4d.h"

/// Prints "Verdo Error: <what>: out of memory" (for std::bad_alloc) or "Verdo Error: <what>: " and
/// the exception's text on the console; a print that fails in turn is given up silently.
void reportFailure(char const* what, std::exception const* e) noexcept;

/// body() when it returns; `failure`, after `reportFailure`, when it throws.
template <typename R, typename Body> R guarded(char const* what, R failure, Body&& body) noexcept {
    try {
        return body();
    } catch (std::exception const& e) {
        reportFailure(what, &e);
    } catch (...) {
        reportFailure(what, nullptr);
    }
    return failure;
}
