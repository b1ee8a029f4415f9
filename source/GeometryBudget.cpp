#include "GeometryBudget.h"

#include <atomic>

#include "c4d.h"

namespace {

std::atomic<long long> budgetPolygons{vd::defaultMaxPolygons};
thread_local RebuildWork done;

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

void noteRebuild(vd::GeometryBudget const& budget) {
    done.steps += 1 + budget.steps();
}

bool takeRebuildsSince(vd::GeometryBudget* budget, RebuildWork before, std::string const& child) {
    if (!budget)
        return false;
    if (done.crossed != before.crossed)
        budget->take(budget->maxPolygons() + 1, 0);
    else
        budget->takeSteps(done.steps - before.steps);
    budget->noteCrossing(child);
    return budget->exceeded();
}

std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback) {
    ++done.crossed;
    std::string const text = budget.message(budget.crossedBy().empty() ? fallback : budget.crossedBy());
    GePrint(String(("Verdo Error: " + text).c_str()));
    return text;
}
