#pragma once
// Time per output quad for the benchmarks that write meshes, and the run that prints it: the
// table as usual, then each case's ns per quad and its ratio to a floor measured in the same run.
// Every case counts the fastest of its repetitions (--benchmark_repetitions): on a shared machine
// the fastest run is the least disturbed one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quadtimes {

/// Records that each iteration writes `quads` quads.
inline void countQuads(benchmark::State& state, double quads) {
    state.counters["quads"] = quads;
    state.counters["s_per_quad"] =
        benchmark::Counter(quads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Keeps each case's fastest ns per quad.
class FastestRuns : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerQuad;
    void ReportRuns(std::vector<Run> const& runs) override {
        for (Run const& r : runs) {
            auto it = r.counters.find("s_per_quad");
            if (it == r.counters.end() || r.run_type != Run::RT_Iteration || it->second.value <= 0)
                continue;
            double const ns = 1e9 * it->second.value;
            auto [at, fresh] = nsPerQuad.emplace(r.benchmark_name(), ns);
            if (!fresh && ns < at->second)
                at->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

/// Runs the benchmarks, then prints every case's ns per quad and, for each case that `floorOf`
/// gives a floor name (empty: none), its ratio to that floor.
inline int runAndPrintRatios(int argc, char** argv, std::function<std::string(std::string const&)> const& floorOf) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FastestRuns reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nns per quad (fastest repetition):\n");
    for (auto const& [name, ns] : reporter.nsPerQuad)
        std::printf("  %-36s %10.2f\n", name.c_str(), ns);
    std::printf("\ncase / floor:\n");
    for (auto const& [name, ns] : reporter.nsPerQuad) {
        auto const floor = reporter.nsPerQuad.find(floorOf(name));
        if (floor == reporter.nsPerQuad.end() || floor->second <= 0)
            continue;
        std::printf("  %-36s %10.2f ns  %-28s %8.2f ns  ratio %.2f\n", name.c_str(), ns, floor->first.c_str(),
                    floor->second, ns / floor->second);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace quadtimes
