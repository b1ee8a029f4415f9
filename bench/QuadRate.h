#pragma once
// Geometry benchmarks report quads per second in the counter "quads_per_s"; the reporter turns it
// into ns per quad so that a program can print its ratios after the table.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

/// Records that each iteration writes `quadsPerIteration` quads.
inline void perQuad(benchmark::State& state, long long quadsPerIteration) {
    state.counters["quads_per_s"] = benchmark::Counter(static_cast<double>(quadsPerIteration),
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

/// The console table, keeping each run's ns per quad by benchmark name.
class NsPerQuadReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerQuad;
    void ReportRuns(std::vector<Run> const& runs) override {
        for (Run const& r : runs) {
            auto it = r.counters.find("quads_per_s");
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration && it->second.value > 0)
                nsPerQuad[r.benchmark_name()] = 1e9 / it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace benchsupport
