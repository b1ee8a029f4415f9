/*
 * Answers the date this file was compiled, as a static string.
 */
#include "Version.h"

char const* VerdoBuildDate() {
    // Set when this translation unit is compiled, not when other files are rebuilt.
    return __DATE__;
}
