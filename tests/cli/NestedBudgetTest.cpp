// Nested plants in both modes against the geometry budget: a plant that `mesh` mode takes within
// a budget, `objects` mode takes whole, with the same faces, within half as much again, however
// deep its nest; and at half the budget `mesh` mode needs, `objects` mode is refused: the count
// still bounds the work.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"
#include "Sample.h"

namespace {

using namespace clitest;
using importtest::fullTree;
using importtest::hydraOver;
using importtest::nestedHydras;
using importtest::nestedTrees;
using importtest::structText;

/// A nest `depth` deep with `wide` copies at each of its first `levels` levels and one below.
std::vector<int> nest(int depth, int levels, int wide) {
    std::vector<int> counts(static_cast<std::size_t>(depth), 1);
    for (int i = 0; i < levels && i < depth; ++i)
        counts[static_cast<std::size_t>(i)] = wide;
    return counts;
}

struct NestCase {
    std::string name;
    std::string text;
};

std::vector<NestCase> nestCases() {
    std::vector<NestCase> cases;
    // Three trees of two at the top keep the deepest plants small; every level below is one more
    // rebuild nested in all those above it.
    cases.push_back({"a tree of 40 branches", nestedTrees({40})});
    for (int depth = 2; depth <= 11; ++depth)
        cases.push_back({"trees " + std::to_string(depth) + " deep", nestedTrees(nest(depth, 3, 2))});
    for (int depth = 6; depth <= 16; depth += 2)
        cases.push_back({"hydras " + std::to_string(depth) + " deep", nestedHydras(nest(depth, 4, 2))});
    cases.push_back({"tree, hydra of 3, tree, hydra of 3, tree, leaf",
                     importtest::plant({"T0"}, fullTree("T0", 3, {"H1"}) + hydraOver("H1", 3, "T2") +
                                                   fullTree("T2", 3, {"H3"}) + hydraOver("H3", 3, "T4") +
                                                   fullTree("T4", 3, {"Leaf"}) + importtest::leafStruct())});
    cases.push_back(
        {"a tree carrying a box and a hidden tree of leaves",
         importtest::plant({"T0"}, fullTree("T0", 12, {"Box", "T1"}) +
                                       structText("Box", importtest::kBoxPrimitive) +
                                       fullTree("T1", 30, {"Leaf"}, true) + importtest::leafStruct())});
    return cases;
}

/// What tells two OBJs' faces apart without matching them one to one (the modes share points
/// differently): their number, their summed area, and their area-weighted first and second moments.
struct Faces {
    std::size_t count = 0;
    double area = 0, moment[3] = {0, 0, 0}, second = 0;
};

Faces faces(ObjFile const& obj) {
    Faces f;
    f.count = obj.faces;
    for (std::size_t i = 0; i < obj.corners.size(); ++i) {
        std::array<double, 3> const n = areaVector(obj, i);
        double const a = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        double c[3] = {0, 0, 0};
        for (std::size_t k : obj.corners[i])
            for (int d = 0; d < 3; ++d)
                c[d] += obj.vertices[k][d] / static_cast<double>(obj.corners[i].size());
        f.area += a;
        for (int d = 0; d < 3; ++d)
            f.moment[d] += a * c[d];
        f.second += a * (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return f;
}

void expectSameFaces(Faces const& a, Faces const& b) {
    EXPECT_EQ(a.count, b.count);
    auto near = [](double x, double y, double scale) { EXPECT_NEAR(x, y, 1e-7 * scale + 1e-9); };
    near(a.area, b.area, a.area);
    double const reach = std::sqrt(a.second / std::max(a.area, 1e-300));
    for (int d = 0; d < 3; ++d)
        near(a.moment[d], b.moment[d], a.area * reach);
    near(a.second, b.second, a.second);
}

class NestedBudget : public VerdoHost {
protected:
    /// The polygons of an import that came in within `budget`, with nothing refused; -1 otherwise.
    long long polygonsWithin(std::string const& file, char const* mode, long long budget) const {
        Outcome const r = run({"import", file, "--mode", mode, "--max-polygons", std::to_string(budget)});
        if (r.exit != 0 || (r.out + r.err).find("geometry budget") != std::string::npos)
            return -1;
        std::size_t const at = r.out.find("Evaluated: ");
        std::size_t const count = at == std::string::npos ? at : r.out.find(", ", at);
        return count == std::string::npos ? -1 : std::stoll(r.out.substr(count + 2));
    }
    bool refused(std::string const& file, char const* mode, long long budget) const {
        Outcome const r = run({"import", file, "--mode", mode, "--max-polygons", std::to_string(budget)});
        return (r.out + r.err)
                   .find("makes more than the geometry budget of " + std::to_string(budget) + " polygon") !=
               std::string::npos;
    }
};

TEST_F(NestedBudget, ObjectsModeTakesANestWhole_WithinHalfAgainTheBudgetMeshModeNeeds_AndNotWithinHalfOfIt) {
    std::vector<NestCase> const cases = nestCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!sweeptest::inSample(i))
            continue;
        NestCase const& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string const file = write("nest.vdr", c.text);
        Imported const mesh = importInMode(file, "mesh");
        ASSERT_EQ(mesh.run.exit, 0) << mesh.run.err;
        auto const whole = static_cast<long long>(mesh.obj.faces);
        ASSERT_GT(whole, 0);

        // The least budget `mesh` mode takes the plant within, to a 32nd: `failing` is refused
        // (a budget below the polygons drawn cannot hold them), `taking` takes it.
        long long failing = whole / 2;
        ASSERT_EQ(polygonsWithin(file, "mesh", failing), -1);
        long long taking = whole;
        while (polygonsWithin(file, "mesh", taking) != whole) {
            failing = taking;
            taking *= 2;
        }
        while (taking - failing > taking / 32) {
            long long const mid = failing + (taking - failing) / 2;
            (polygonsWithin(file, "mesh", mid) == whole ? taking : failing) = mid;
        }

        // Half again a budget that `mesh` mode is refused at is within half again what it needs.
        long long const roomy = failing + failing / 2;
        Imported const objects = importInMode(file, "objects", {"--max-polygons", std::to_string(roomy)});
        ASSERT_EQ(objects.run.exit, 0) << objects.run.err;
        EXPECT_EQ((objects.run.out + objects.run.err).find("geometry budget"), std::string::npos)
            << "within " << roomy << " (mesh mode needs more than " << failing << ")\n"
            << objects.run.out << objects.run.err;
        expectSameFaces(faces(objects.obj), faces(mesh.obj));

        // Half a budget that `mesh` mode takes it within is at least half what it needs.
        EXPECT_TRUE(refused(file, "objects", taking / 2)) << "at " << taking / 2;
    }
}

} // namespace
