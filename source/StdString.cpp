/*
 * Copies a host string into a std::string through a buffer sized for the encoded length plus the
 * terminator.
 */
#include "StdString.h"

#include <vector>

std::string StdString(String const& s, STRINGENCODING e) {
    Int32 const length = s.GetCStringLen(e);
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    s.GetCString(buffer.data(), length + 1, e);
    return std::string(buffer.data());
}
