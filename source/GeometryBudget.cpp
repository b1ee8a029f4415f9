#include "GeometryBudget.h"

#include <atomic>

#include "c4d.h"

namespace {

std::atomic<long long> budgetPolygons{vd::defaultMaxPolygons};
thread_local unsigned long crossings = 0;

} // namespace

long long maxPolygons() {
    return budgetPolygons.load(std::memory_order_relaxed);
}

void setMaxPolygons(long long polygons) {
    budgetPolygons.store(polygons < 1 ? vd::defaultMaxPolygons : polygons, std::memory_order_relaxed);
}

unsigned long budgetsCrossed() {
    return crossings;
}

bool crossedBelow(vd::GeometryBudget* budget, unsigned long before, std::string const& child) {
    if (!budget || crossings == before)
        return false;
    budget->take(budget->maxPolygons() + 1, 0);
    budget->noteCrossing(child);
    return true;
}

std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback) {
    ++crossings;
    std::string const text = budget.message(budget.crossedBy().empty() ? fallback : budget.crossedBy());
    GePrint(String(("Verdo Error: " + text).c_str()));
    return text;
}
