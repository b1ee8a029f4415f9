#pragma once
// The sample of the heavy tables of plant files that the sanitizer run takes: the one place that
// reads VERDO_SAMPLE.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sweeptest {

/// The stride of the sample that the sanitizer run takes of the heavy tables of plant files (the
/// sweeps, the random plants): with VERDO_SAMPLE holding an integer N > 1, a table runs only the
/// cases whose index i, counted from 0 in the table's order, has i % N == 0; unset or anything
/// else, 1 (every case). A table counts its cases with a `Sample`, whose order lets the stride
/// reach every kind the table sweeps. The default run leaves it unset and runs them all.
inline std::size_t sampleStride() {
    static std::size_t const stride = [] {
        char const* text = std::getenv("VERDO_SAMPLE");
        if (!text || !*text)
            return std::size_t{1};
        char* end = nullptr;
        long const n = std::strtol(text, &end, 10);
        return *end == '\0' && n > 1 ? std::size_t(n) : std::size_t{1};
    }();
    return stride;
}

/// Whether only a sample of the tables runs: what holds for a table as a whole (the largest
/// distance of its files reaching each figure) is then not checked.
inline bool sampling() {
    return sampleStride() > 1;
}

/// Whether the case of index `i` of a table runs.
inline bool inSample(std::size_t i) {
    return i % sampleStride() == 0;
}

/// Counts a table's cases as its loops meet them and says which of them run. The index it holds
/// to i % N == 0 is the place in an interleaved order: each run of N cases met is turned by one
/// place more than the run before (the first case of the first run, the last of the second, the
/// last but one of the third, ...). A plain stride of N over nested loops meets only what an
/// inner loop makes at the places N brings it back to (with N = 10 never the odd ones, so never
/// the second of a pair); the turned one meets every place of an inner loop of fewer than N
/// cases. With VERDO_SAMPLE_LIST set, each case taken is named on stdout, to list what a sample
/// reaches.
class Sample {
public:
    /// A table split over several tests counts on from the place `first` its own cases start at.
    explicit Sample(std::size_t first = 0) : next(first) {}

    bool takes(std::string const& name) {
        std::size_t const n = sampleStride();
        std::size_t const run = next / n, at = next % n;
        ++next;
        bool const taken = inSample(run * n + (at + run) % n);
        if (taken && std::getenv("VERDO_SAMPLE_LIST"))
            std::printf("sampled: %s\n", name.c_str());
        return taken;
    }

private:
    std::size_t next;
};

} // namespace sweeptest
