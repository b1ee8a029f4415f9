#pragma once
/// Host strings as standard strings.

#include <string>

#include "HostString.h"

/// The string converted to a C string in encoding e (callers pass the host's 8-bit encoding, 0).
std::string StdString(String const& s, STRINGENCODING e);
