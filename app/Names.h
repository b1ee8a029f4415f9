#pragma once
/// Names a user reads for the host's object and tag types: the host's own types by their menu
/// names, plug-in types by the name they registered with (without the menu's sorting prefix).

#include <string>

#include "Session.h"

namespace cli {

std::string objectTypeName(host::Session const& session, Int32 type);
std::string tagTypeName(host::Session const& session, Int32 type);

} // namespace cli
