#pragma once
/// The plug-in's geometry budget (vd::GeometryBudget): the polygons one import or one generator's
/// rebuild may make, a preference of the user's that holds for every later call.

#include <string>

#include "vd/Budget.h"

/// The polygons of a budget; `vd::defaultMaxPolygons` until set.
long long maxPolygons();
/// Sets it for every later import and rebuild; values below 1 restore the default.
void setMaxPolygons(long long polygons);

/// A fresh budget of the current size.
inline vd::GeometryBudget newBudget() {
    return vd::GeometryBudget(maxPolygons());
}

/// Prints the error of a crossed budget on the console ("Verdo Error: ..."), naming `fallback`
/// when the budget does not know what crossed it; answers the line without its prefix.
std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback);
