#pragma once
/// Names a user reads: the host's object and tag types (the host's own types by their menu
/// names, plug-in types by the name they registered with, without the menu's sorting prefix), and
/// the unique names a written file gives what it holds, and counts with their nouns.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Session.h"

namespace cli {

std::string objectTypeName(host::Session const& session, Int32 type);
std::string tagTypeName(host::Session const& session, Int32 type);

/// A count with its noun, singular for 1 ("1 polygon", "0 polygons").
std::string counted(std::size_t n, char const* one, char const* many);

/// Names made unique as they are handed out: a name taken already gets the suffix "_k" for the
/// smallest k from 2 on that makes it unique ("a", "a_2", "a_3"; a name that is itself a suffixed
/// one, "a_2", is just another name). Each name costs time in its own length, however many of one
/// name come: the next suffix to try is kept per name, and suffixes below it stay taken since no
/// name is ever given back.
class UniqueNames {
public:
    /// `name` or the first free suffixed form of it.
    std::string make(std::string const& name);

private:
    std::unordered_set<std::string> used_;
    std::unordered_map<std::string, unsigned long long> next_;
};

} // namespace cli
