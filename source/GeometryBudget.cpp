#include "GeometryBudget.h"

#include <atomic>

#include "c4d.h"

namespace {

std::atomic<long long> budgetPolygons{vd::defaultMaxPolygons};

} // namespace

long long maxPolygons() {
    return budgetPolygons.load(std::memory_order_relaxed);
}

void setMaxPolygons(long long polygons) {
    budgetPolygons.store(polygons < 1 ? vd::defaultMaxPolygons : polygons, std::memory_order_relaxed);
}

std::string reportBudget(vd::GeometryBudget const& budget, std::string const& fallback) {
    std::string const text = budget.message(budget.crossedBy().empty() ? fallback : budget.crossedBy());
    GePrint(String(("Verdo Error: " + text).c_str()));
    return text;
}
