#pragma once
// Geometry benchmarks report quads per second in the counter "quads_per_s"; the reporter turns it
// into ns per quad so that a program can print its ratios after the table. Each case counts the
// fastest of its repetitions (--benchmark_repetitions): on a shared machine the fastest run is the
// least disturbed one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

/// Records that each iteration writes `quadsPerIteration` quads.
inline void perQuad(benchmark::State& state, long long quadsPerIteration) {
    state.counters["quads_per_s"] = benchmark::Counter(static_cast<double>(quadsPerIteration),
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

/// The console table, keeping each case's fastest ns per quad by benchmark name (or per unit of
/// another rate counter, when one is named).
class NsPerQuadReporter : public benchmark::ConsoleReporter {
public:
    explicit NsPerQuadReporter(std::string rateCounter = "quads_per_s") : rateCounter_(std::move(rateCounter)) {}
    std::map<std::string, double> nsPerQuad;
    void ReportRuns(std::vector<Run> const& runs) override {
        for (Run const& r : runs) {
            auto it = r.counters.find(rateCounter_);
            if (it == r.counters.end() || r.run_type != Run::RT_Iteration || it->second.value <= 0)
                continue;
            double const ns = 1e9 / it->second.value;
            auto [at, fresh] = nsPerQuad.emplace(r.benchmark_name(), ns);
            if (!fresh && ns < at->second)
                at->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::string rateCounter_;
};

/// Runs the benchmarks, then prints every case's ns per quad and, for each case that `floorOf`
/// names a floor for (an empty name: none), its ratio to that floor.
inline int runAndPrintRatios(int argc, char** argv, std::function<std::string(std::string const&)> const& floorOf) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    NsPerQuadReporter reporter;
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

} // namespace benchsupport
