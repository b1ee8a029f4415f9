// The error of a crossed geometry budget, as the user reads it: each bound in the singular when it
// is 1, in the plural otherwise.

#include <gtest/gtest.h>

#include <string>

#include "vd/Budget.h"

namespace {

struct MessageCase {
    long long maxPolygons;
    char const* expected;
    char const* why;
};

MessageCase const kMessages[] = {
    {1, "\"Name\" makes more than the geometry budget of 1 polygon (4 points, 1 object, 2 steps)",
     "the least budget: one polygon and, below 25 polygons, one object"},
    {0, "\"Name\" makes more than the geometry budget of 1 polygon (4 points, 1 object, 2 steps)",
     "values below 1 are taken as 1"},
    {2, "\"Name\" makes more than the geometry budget of 2 polygons (8 points, 1 object, 4 steps)",
     "two polygons, still one object"},
    {50, "\"Name\" makes more than the geometry budget of 50 polygons (200 points, 2 objects, 100 steps)",
     "all plural"},
    {5000000,
     "\"Name\" makes more than the geometry budget of 5000000 polygons (20000000 points, 200000 objects, "
     "10000000 steps)",
     "the default"},
};

TEST(BudgetMessage, SaysEachBoundInTheSingularForOneAndThePluralOtherwise) {
    for (MessageCase const& c : kMessages) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(vd::GeometryBudget(c.maxPolygons).message("Name"), c.expected);
    }
}

} // namespace
