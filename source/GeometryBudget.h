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

/// What the rebuilds on this thread have done so far: how many budgets they crossed, and their
/// steps, each rebuild's own once (those its budget counted beyond the ones it took of the
/// rebuilds nested in it, which are here already; the rebuild itself is the merge step or copy
/// of the parent that asked for it). A rebuild that evaluates
/// the state of its child (a merge, or the weight of a copy) reads it before and after: the
/// child's rebuilds are work of the parent's, which holds all of them, and a child whose own
/// rebuild crossed its budget would cross the parent's too.
struct RebuildWork {
    unsigned long crossed = 0;
    long long steps = 0;
};
RebuildWork rebuildWork();

/// One rebuild under way on this thread, counted into `rebuildWork()` on every way out with the
/// steps of `budget`, less those `takeRebuildsSince` took into it from the rebuilds nested in it:
/// counting those again would count a nested rebuild once more at every level above it.
class RebuildScope {
public:
    explicit RebuildScope(vd::GeometryBudget const& budget);
    ~RebuildScope();
    RebuildScope(RebuildScope const&) = delete;
    RebuildScope& operator=(RebuildScope const&) = delete;

private:
    friend bool takeRebuildsSince(vd::GeometryBudget*, RebuildWork, std::string const&);
    vd::GeometryBudget const& budget_;
    RebuildScope* outer_;
    long long nested_ = 0;
};

/// Counts into `budget` the steps of the rebuilds since `before` (an earlier `rebuildWork()`), and
/// crosses it for what `child` would make when one of them crossed its own; answers whether
/// `budget` is crossed now.
bool takeRebuildsSince(vd::GeometryBudget* budget, RebuildWork before, std::string const& child);

/// Prints the error of a crossed budget on the console ("Verdo Error: ..."), naming `fallback`
/// when the budget does not know what crossed it; answers the line without its prefix.
std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback);
