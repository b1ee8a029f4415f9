#pragma once
/// The document as the object manager shows it, as text: one line per object, indented by its
/// depth, with its name, type, whether the viewport hides it, the polygons and points it holds or
/// generates, and its tags; then the document's materials and the totals of the evaluated geometry.

#include <ostream>

#include "Geometry.h"
#include "Session.h"

namespace cli {

void printDocument(host::Session const& session, BaseDocument* doc, Geometry const& geometry, std::ostream& out);

} // namespace cli
