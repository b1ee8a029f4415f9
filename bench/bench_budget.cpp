// One bad value in a plant file, imported as a user imports it (the document evaluated, in both
// modes) with the default geometry budget: each run ends within the budget, and the table shows
// what that costs in time and heap. The floor is the unchanged plant, imported the same way in
// the same run; cold per iteration (a fresh document each time).
//
// Then plants of a few lines whose work makes nothing, or little (copies of an empty struct,
// sweeps without a cross-section, copies of copies), at the default budget, each as a ratio of
// time and heap to a plant that fills the budget (a hydra of 800 over a hydra of 1,000 over a box,
// 4.8 million polygons), imported the same way in the same run. No row should pass 1.5.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AllocatorPeak.h"
#include "PluginHost.h"
#include "PlantText.h"

namespace {

struct Variant {
    char const* name;
    char const* from;
    char const* to;
};

Variant const kVariants[] = {
    {"unchanged", "", ""},
    {"branches_1e9", "Branch_Num {6,1,100}", "Branch_Num {1e9,1,100}"},
    {"branches_1e300", "Branch_Num {6,1,100}", "Branch_Num {1e300,1,100}"},
    {"leaf_segments_1e9", "Segments 6", "Segments 1e9"},
    {"leaf_segments_3e9", "Segments 6", "Segments 3e9"},
    {"box_resolution_3e9", "Resolution 1", "Resolution 3e9"},
    {"box_resolution_1e300", "Resolution 1", "Resolution 1e300"},
};

benchsupport::PluginHost& pluginHost() {
    static benchsupport::PluginHost host("verdo_bench_budget_");
    return host;
}

std::string variantFile(Variant const& v) {
    std::ifstream in(std::string(VERDO_SOURCE_DIR) + "/tests/data/vdr/tree_with_box_flower.vdr");
    std::stringstream text;
    text << in.rdbuf();
    std::string plant = text.str();
    if (*v.from) {
        std::size_t const at = plant.find(v.from);
        if (at == std::string::npos)
            std::abort();
        plant.replace(at, std::string(v.from).size(), v.to);
    }
    std::string const path = (pluginHost().folder / (std::string(v.name) + ".vdr")).string();
    std::ofstream(path) << plant;
    return path;
}

using importtest::hydraOver;
using importtest::phiBallOver;
using importtest::structText;

/// A plant file: a camera over `root`, then the structs.
std::string plantText(std::string const& root, std::string const& structs) {
    return importtest::plant({root}, structs);
}

struct WorkCase {
    char const* name;
    std::string text;
};

std::vector<WorkCase> const& workCases() {
    static std::vector<WorkCase> const cases = [] {
        std::string const box = structText("Box", importtest::kBoxPrimitive);
        std::string const empty = structText("Nothing", "");
        std::string const tree = structText("Stem", "Tree {\nSegments {100000,1,1000000}\n}\n");
        std::string const leaf = structText("Blade", "Leaf {\nSegments 100000\n}\n");
        std::string const horn = structText("Horn", "Horn {\nSegments {100000,1,1000000}\n}\n");
        std::string const tipped =
            structText("Stem", "Tree {\nSegments {100000,1,1000000}\n}\nPrimitive {\nType \"Undefined\"\n}\n", {"Tip"}) +
            structText("Tip", importtest::kBoxPrimitive);
        return std::vector<WorkCase>{
            {"fill", plantText("Outer", hydraOver("Outer", 800, "Inner") + hydraOver("Inner", 1000, "Box") + box)},
            {"hydra10k_hydra10k_empty",
             plantText("Outer", hydraOver("Outer", 10000, "Inner") + hydraOver("Inner", 10000, "Nothing") + empty)},
            {"hydra30k_hydra30k_empty",
             plantText("Outer", hydraOver("Outer", 30000, "Inner") + hydraOver("Inner", 30000, "Nothing") + empty)},
            {"hydra100k_x4_empty", plantText("A", hydraOver("A", 100000, "B") + hydraOver("B", 100000, "C") +
                                                      hydraOver("C", 100000, "D") + hydraOver("D", 100000, "Nothing") +
                                                      empty)},
            {"hydra1k_tree100k", plantText("Outer", hydraOver("Outer", 1000, "Stem") + tree)},
            {"hydra1k_leaf100k", plantText("Outer", hydraOver("Outer", 1000, "Blade") + leaf)},
            {"hydra1k_horn100k", plantText("Outer", hydraOver("Outer", 1000, "Horn") + horn)},
            {"hydra1k_tree100k_tip_box", plantText("Outer", hydraOver("Outer", 1000, "Stem") + tipped)},
            {"hydra100k_tree100k", plantText("Outer", hydraOver("Outer", 100000, "Stem") + tree)},
            {"hydra100k_leaf100k", plantText("Outer", hydraOver("Outer", 100000, "Blade") + leaf)},
            {"hydra100k_horn100k", plantText("Outer", hydraOver("Outer", 100000, "Horn") + horn)},
            {"phiball1k_x3_box", plantText("A", phiBallOver("A", 1000, "B") +
                                                    phiBallOver("B", 1000, "C") +
                                                    phiBallOver("C", 1000, "Box") + box)},
        };
    }();
    return cases;
}

/// Seconds and heap per import of each case, for the ratios printed after the table.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> s;
    return s;
}
std::map<std::string, double>& heaps() {
    static std::map<std::string, double> h;
    return h;
}

void importCase(benchmark::State& state, std::string const& path, VdrImportMode mode) {
    benchsupport::PluginHost& host = pluginHost();
    long long peak = 0;
    Int32 result = FILEERROR_NONE;
    for (auto _ : state) {
        benchsupport::AllocatorPeak const heap;
        result = host.import(path, mode, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS,
                             [&](BaseDocument* doc) { host.session.evaluate(doc); });
        peak = std::max(peak, heap.peak());
    }
    state.counters["heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["refused"] = result == FILEERROR_NONE ? 0.0 : 1.0;
}

void BM_Import(benchmark::State& state, Variant v, VdrImportMode mode) {
    importCase(state, variantFile(v), mode);
}

void BM_Work(benchmark::State& state, WorkCase const* c, VdrImportMode mode) {
    std::string const path = (pluginHost().folder / (std::string(c->name) + ".vdr")).string();
    std::ofstream(path) << c->text;
    importCase(state, path, mode);
}

void registerAll() {
    for (Variant const& v : kVariants)
        for (VdrImportMode mode : {VdrImportMode::Mesh, VdrImportMode::Objects}) {
            std::string const name =
                std::string("BM_Import/") + v.name + (mode == VdrImportMode::Mesh ? "/mesh" : "/objects");
            benchmark::RegisterBenchmark(name.c_str(), BM_Import, v, mode)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
        }
    for (WorkCase const& c : workCases())
        for (VdrImportMode mode : {VdrImportMode::Mesh, VdrImportMode::Objects}) {
            std::string const name =
                std::string("BM_Work/") + c.name + (mode == VdrImportMode::Mesh ? "/mesh" : "/objects");
            benchmark::RegisterBenchmark(name.c_str(), BM_Work, &c, mode)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(1);
        }
}

/// Prints each case's time as a ratio to the unchanged plant's in the same mode.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find("/iterations"));
                double& best = seconds()[name];
                double const s = r.GetAdjustedRealTime();
                if (best == 0.0 || s < best)
                    best = s;
                auto const heap = r.counters.find("heap_MB");
                if (heap != r.counters.end())
                    heaps()[name] = std::max(heaps()[name], static_cast<double>(heap->second));
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto const& [name, s] : seconds()) {
            std::string mode = name.find("/mesh") != std::string::npos ? "/mesh" : "/objects";
            bool const work = name.rfind("BM_Work/", 0) == 0;
            std::string const floorName = work ? "BM_Work/fill" + mode : "BM_Import/unchanged" + mode;
            auto const floor = seconds().find(floorName);
            if (floor == seconds().end() || !(floor->second > 0.0))
                continue;
            double const heapFloor = heaps()[floorName];
            std::printf("%-48s time %8.3fx  heap %8.3fx  the %s\n", name.c_str(), s / floor->second,
                        heapFloor > 0.0 ? heaps()[name] / heapFloor : 0.0,
                        work ? "plant that fills the budget" : "unchanged plant");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerAll();
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
