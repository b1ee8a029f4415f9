#pragma once
// Counts the page faults of a case: every fresh page a case touches costs a fault (several
// microseconds in a virtual machine), so a cold case reports them per quad in the counter
// "faults_per_quad" beside its time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace benchsupport {

/// The process's page faults so far (minor and major).
inline long long pageFaults() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<long long>(use.ru_minflt) + static_cast<long long>(use.ru_majflt);
}

/// Counts from construction; `report` records the faults per iteration and quad.
class FaultCount {
public:
    FaultCount() : start_(pageFaults()) {}
    void report(benchmark::State& state, long long quadsPerIteration) const {
        double const iterations = static_cast<double>(state.iterations());
        if (iterations <= 0 || quadsPerIteration <= 0)
            return;
        state.counters["faults_per_quad"] =
            static_cast<double>(pageFaults() - start_) / (iterations * static_cast<double>(quadsPerIteration));
    }

private:
    long long start_;
};

} // namespace benchsupport
