/*
 * Holds the polygon budget size shared by all threads, plus this thread's tally of rebuild work.
 * Each RebuildScope links itself into a thread-local chain and, on exit, adds its budget's steps,
 * less those taken from rebuilds nested in it, to the tally. takeRebuildsSince moves the work done
 * since a snapshot into a parent budget. reportBudget bumps the crossing count, so a parent sees
 * that a child crossed.
 */
#include "GeometryBudget.h"

#include <atomic>

#include "c4d.h"

namespace {

std::atomic<long long> budgetPolygons{vd::defaultMaxPolygons};
thread_local RebuildWork done;
thread_local RebuildScope* innermost = nullptr;

} // namespace

long long maxPolygons() {
    return budgetPolygons.load(std::memory_order_relaxed);
}

void setMaxPolygons(long long polygons) {
    budgetPolygons.store(polygons < 1 ? vd::defaultMaxPolygons : polygons, std::memory_order_relaxed);
}

RebuildWork rebuildWork() {
    return done;
}

RebuildScope::RebuildScope(vd::GeometryBudget const& budget) : budget_(budget), outer_(innermost) {
    innermost = this;
}

RebuildScope::~RebuildScope() {
    done.steps += budget_.steps() - nested_;
    innermost = outer_;
}

bool takeRebuildsSince(vd::GeometryBudget* budget, RebuildWork before, std::string const& child) {
    if (!budget)
        return false;
    if (done.crossed != before.crossed) {
        // Taking one polygon past the maximum makes the child's crossing cross the parent's budget
        // too.
        budget->take(budget->maxPolygons() + 1, 0);
    } else {
        long long const had = budget->steps();
        budget->takeSteps(done.steps - before.steps);
        // Marking these steps as nested keeps the enclosing scope's destructor from counting them
        // a second time.
        if (innermost && &innermost->budget_ == budget)
            innermost->nested_ += budget->steps() - had;
    }
    budget->noteCrossing(child);
    return budget->exceeded();
}

std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback) {
    ++done.crossed;
    std::string const text = budget.message(budget.crossedBy().empty() ? fallback : budget.crossedBy());
    GePrint(String(("Verdo Error: " + text).c_str()));
    return text;
}
