#pragma once
// The console table of a benchmark program, keeping each case's fastest real time per iteration
// (seconds), for the ratios a program prints after its table.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class FastestReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the output is mostly kept in files.
    FastestReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, double> seconds;
    void ReportRuns(std::vector<Run> const& runs) override {
        for (Run const& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred)
                continue;
            double const s = r.real_accumulated_time / static_cast<double>(r.iterations);
            auto [at, fresh] = seconds.emplace(r.run_name.function_name, s);
            if (!fresh && s < at->second)
                at->second = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace benchsupport
