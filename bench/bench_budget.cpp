// One bad value in a plant file, imported as a user imports it (the document evaluated, in both
// modes) with the default geometry budget: each run ends within the budget, and the table shows
// what that costs in time and heap. The floor is the unchanged plant, imported the same way in
// the same run; cold per iteration (a fresh document each time).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "HeapPeak.h"
#include "PluginHost.h"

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

/// Seconds per import of each case, for the ratios printed after the table.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> s;
    return s;
}

void BM_Import(benchmark::State& state, Variant v, VdrImportMode mode) {
    std::string const path = variantFile(v);
    benchsupport::PluginHost& host = pluginHost();
    long long peak = 0;
    Int32 result = FILEERROR_NONE;
    for (auto _ : state) {
        benchsupport::HeapPeak const heap;
        result = host.import(path, mode, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS,
                             [&](BaseDocument* doc) { host.session.evaluate(doc); });
        peak = std::max(peak, heap.peak());
    }
    state.counters["heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["refused"] = result == FILEERROR_NONE ? 0.0 : 1.0;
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
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto const& [name, s] : seconds()) {
            std::string mode = name.find("/mesh") != std::string::npos ? "/mesh" : "/objects";
            auto const floor = seconds().find("BM_Import/unchanged" + mode);
            if (floor != seconds().end() && floor->second > 0.0)
                std::printf("%-40s %10.1fx the unchanged plant\n", name.c_str(), s / floor->second);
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
