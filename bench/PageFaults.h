#pragma once
// Page faults of a case, and freed memory kept in the process for cold benchmarks.
//
// Every fresh page a case touches costs a fault (several to tens of microseconds in a virtual
// machine), so cold cases report them beside their time: "faults" per iteration, or
// "faults_per_quad".
//
// glibc hands the top of its heap back to the kernel once enough lies free there and serves large
// blocks straight from the kernel, so whether a cold iteration touches fresh pages depends on
// where the last live block happens to sit, not on the code measured. A program that calls
// `keepFreedMemory` first keeps freed memory in the process, so that every run (the floor's
// included) times the same work; run it with --return_freed_memory for glibc's own behaviour. The
// fault counters show which of the two a run saw.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define VERDO_HAVE_RUSAGE 1
#endif

namespace benchsupport {

/// Page faults of the process so far, minor and major (0 where the system does not tell).
inline long long pageFaults() {
#ifdef VERDO_HAVE_RUSAGE
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_minflt) + static_cast<long long>(usage.ru_majflt);
#else
    return 0;
#endif
}

/// Counts the page faults of a benchmark's iterations from construction.
class FaultCounter {
public:
    FaultCounter() : start_(pageFaults()) {}
    /// Faults per iteration, as "faults".
    void report(benchmark::State& state) const {
        state.counters["faults"] =
            benchmark::Counter(static_cast<double>(pageFaults() - start_), benchmark::Counter::kAvgIterations);
    }
    /// Faults per quad written, as "faults_per_quad".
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

/// Keeps freed memory in the process unless the arguments hold --return_freed_memory, which is
/// taken out of them.
inline void keepFreedMemory(int& argc, char** argv) {
    char const* const flag = "--return_freed_memory";
    auto const end = std::remove_if(argv + 1, argv + argc, [flag](char* a) { return std::strcmp(a, flag) == 0; });
    bool const returnFreed = end != argv + argc;
    argc = static_cast<int>(end - argv);
#if defined(__GLIBC__)
    if (!returnFreed) {
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        mallopt(M_MMAP_THRESHOLD, 32 << 20); // glibc's largest; also stops it from moving
    }
#else
    (void)returnFreed;
#endif
}

} // namespace benchsupport
