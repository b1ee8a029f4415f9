// A plant of the common kind, nested three deep: a trunk tree of 60 branches, each a tree of 50
// twigs, each a tree of 45 leaves (some 2.5 million polygons), imported as a user imports it (the
// document evaluated) in both modes at the default geometry budget, cold (a fresh document).
// Each mode's time and heap peak, then the least budget each mode takes the plant within (found by
// halving, to 1/64, untimed) and their ratio: `objects` mode, which rebuilds every tree nested in
// the trunk and merges it into its parent, should need no more than 1.5 times what `mesh` mode
// needs. Big: some 0.6 GB of heap at its peak, and a minute or two in all; run it alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "GeometryBudget.h"
#include "AllocatorPeak.h"
#include "PlantText.h"
#include "PluginHost.h"

namespace {

benchsupport::PluginHost& pluginHost() {
    static benchsupport::PluginHost host("verdo_bench_nested_budget_");
    return host;
}

std::string const& plantFile() {
    static std::string const path = [] {
        std::string const p = (pluginHost().folder / "trunk60_branch50_twig45.vdr").string();
        std::ofstream(p) << importtest::nestedTrees({60, 50, 45});
        return p;
    }();
    return path;
}

/// The polygons the plant shows imported in `mode` within the current budget, or -1 when the
/// budget refused any of it.
long long importWithin(VdrImportMode mode) {
    return pluginHost().importShown(plantFile(), mode).polygons;
}

long long wholePolygons[2] = {-1, -1};

void BM_Import(benchmark::State& state, VdrImportMode mode) {
    setMaxPolygons(vd::defaultMaxPolygons);
    long long peak = 0;
    for (auto _ : state) {
        benchsupport::AllocatorPeak const heap;
        wholePolygons[mode == VdrImportMode::Objects] = importWithin(mode);
        peak = std::max(peak, heap.peak());
    }
    state.counters["heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["polygons"] = static_cast<double>(wholePolygons[mode == VdrImportMode::Objects]);
}

/// The least budget that takes the plant whole in `mode`, to 1/64: at most this, more than
/// 63/64 of it; -1 when none up to 64 times the polygons does. A budget below the polygons the
/// plant shows cannot hold them.
long long budgetNeeded(VdrImportMode mode, long long whole) {
    long long failing = whole - 1, taking = whole;
    for (setMaxPolygons(taking); importWithin(mode) != whole; setMaxPolygons(taking)) {
        failing = taking;
        taking *= 2;
        if (taking > 64 * whole) {
            setMaxPolygons(vd::defaultMaxPolygons);
            return -1;
        }
    }
    while (taking - failing > taking / 64) {
        long long const mid = failing + (taking - failing) / 2;
        setMaxPolygons(mid);
        (importWithin(mode) == whole ? taking : failing) = mid;
    }
    setMaxPolygons(vd::defaultMaxPolygons);
    return taking;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (VdrImportMode mode : {VdrImportMode::Mesh, VdrImportMode::Objects})
        benchmark::RegisterBenchmark(mode == VdrImportMode::Mesh ? "BM_Import/mesh" : "BM_Import/objects",
                                     BM_Import, mode)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    long long const whole = wholePolygons[0];
    if (whole <= 0) {
        std::printf("mesh mode did not take the plant at the default budget: no budget to compare\n");
        return 0;
    }
    if (wholePolygons[1] != whole)
        std::printf("objects mode showed %lld polygons at the default budget, mesh mode %lld\n",
                    wholePolygons[1], whole);
    long long const mesh = budgetNeeded(VdrImportMode::Mesh, whole);
    long long const objects = budgetNeeded(VdrImportMode::Objects, whole);
    std::printf("polygons %lld; budget needed: mesh %lld, objects %lld; objects / mesh %.3f\n", whole, mesh,
                objects, static_cast<double>(objects) / static_cast<double>(mesh));
    return 0;
}
