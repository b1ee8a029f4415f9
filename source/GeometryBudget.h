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

/// How many budgets this thread has seen crossed so far. A rebuild that evaluates the state of its
/// child (a merge, or the weight of a copy) compares it before and after: a child whose own rebuild
/// crossed its budget would cross the parent's too, which holds all of it.
unsigned long budgetsCrossed();

/// Crosses `budget` for what `child` would make (its own rebuild crossed a budget) when
/// `budgetsCrossed()` has grown past `before`; answers whether it did.
bool crossedBelow(vd::GeometryBudget* budget, unsigned long before, std::string const& child);

/// Prints the error of a crossed budget on the console ("Verdo Error: ..."), naming `fallback`
/// when the budget does not know what crossed it; answers the line without its prefix.
std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback);
