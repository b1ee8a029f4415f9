// Large plants imported as a user imports them (the file read, the document evaluated), in mesh
// and in objects mode, with the allocator and memory policy of verdo-host:
// - plant: a trunk tree of 40 branches, each a tree of 40 twigs, each a tree of 30 leaves;
// - chain/D: D structs nested one in the next, each a hydra of one copy, over hydras of two
//   nested 16 deep over a box (393,216 faces whatever D is). Each level of the chain makes
//   nothing new, so what a level costs is what it takes to pass its child's geometry up.
// The import cases are cold: every iteration imports into a fresh document (the host, the
// plug-in and the memory the allocator keeps stay). Each reports its page faults per iteration,
// its heap peak (of one more import, untimed, as the allocator counts it: AllocatorPeak.h) and the
// polygons the document shows.
//
// BM_CopyFloor is the floor, warm (its buffers allocated and touched before timing): a plain
// memcpy of the bytes one level's polygon object holds, a face's polygon, UVW entry and share of
// the points. After the table the program prints a level's time per face in objects mode,
// (chain/200 - chain/10) / 190 / faces, against the floor's time per face, measured in the same
// run: absolute times on a shared machine say little. Run it pinned (taskset) and alone; some
// minutes in all. With --benchmark_repetitions each case counts its fastest repetition.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AllocatorPeak.h"
#include "FastestReporter.h"
#include "MemoryPolicy.h"
#include "PageFaults.h"
#include "PlantText.h"
#include "PluginHost.h"
#include "PointObject.h"
#include "VariableTag.h"

namespace {

using importtest::numbered;

constexpr int kChainDepths[] = {10, 50, 200};
constexpr int kShortChain = 10;
constexpr int kLongChain = 200;

// What one face of a polygon object holds, besides its share of the points.
constexpr double kPolygonBytes = sizeof(CPolygon);
constexpr double kUvwBytes = sizeof(UVWStruct);
constexpr double kPointBytes = sizeof(Vector64);
static_assert(sizeof(CPolygon) == 16 && sizeof(UVWStruct) == 96 && sizeof(Vector64) == 24);

benchsupport::PluginHost& pluginHost() {
    static benchsupport::PluginHost host("verdo_bench_large_import_");
    return host;
}

/// D hydras of one copy over hydras of two nested 16 deep over a box.
std::string chain(int depth) {
    std::vector<int> copies(static_cast<std::size_t>(depth), 1);
    copies.insert(copies.end(), 16, 2);
    return importtest::nestedHydras(copies);
}

std::string writePlant(std::string const& name, std::string const& text) {
    std::string const path = (pluginHost().folder / (name + ".vdr")).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using benchsupport::Shown;

Shown importShown(std::string const& path, VdrImportMode mode) {
    return pluginHost().importShown(path, mode);
}

std::map<std::string, Shown>& shownByCase() {
    static std::map<std::string, Shown> shown;
    return shown;
}

void BM_Import(benchmark::State& state, std::string const& name, std::string const& path, VdrImportMode mode) {
    Shown shown;
    benchsupport::FaultCounter const faults;
    for (auto _ : state)
        shown = importShown(path, mode);
    faults.report(state);
    long long peak = 0;
    {
        benchsupport::AllocatorPeak const heap;
        importShown(path, mode);
        peak = heap.peak();
    }
    shownByCase()[name] = shown;
    state.counters["heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["polygons"] = static_cast<double>(shown.polygons);
}

std::string chainCase(VdrImportMode mode, int depth) {
    return std::string("BM_Import/chain/") + (mode == VdrImportMode::Mesh ? "mesh/" : "objects/") +
           std::to_string(depth);
}

/// The chain's faces and points, from its objects-mode import when it ran (else one untimed).
Shown chainShown(std::string const& shortChainPath) {
    auto const it = shownByCase().find(chainCase(VdrImportMode::Objects, kShortChain));
    return it != shownByCase().end() ? it->second : importShown(shortChainPath, VdrImportMode::Objects);
}

double copyBytes = 0;

void BM_CopyFloor(benchmark::State& state, std::string const& shortChainPath) {
    Shown const shown = chainShown(shortChainPath);
    if (shown.polygons <= 0) {
        state.SkipWithError("the chain did not import: no face count to size the copy by");
        return;
    }
    double const faces = static_cast<double>(shown.polygons);
    double const pointsPerFace = static_cast<double>(shown.points) / faces;
    copyBytes = faces * (kPolygonBytes + kUvwBytes + pointsPerFace * kPointBytes);
    auto const bytes = static_cast<std::size_t>(copyBytes);
    std::vector<char> from(bytes, 1), to(bytes, 0);
    std::memcpy(to.data(), from.data(), bytes);
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    faults.report(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["copy_MB"] = copyBytes / 1e6;
    state.counters["points_per_face"] = pointsPerFace;
}

using benchsupport::FastestReporter;

void printSummary(FastestReporter const& reporter) {
    auto const& shown = shownByCase();
    for (auto const& [name, s] : shown)
        if (name.find("/objects") != std::string::npos) {
            std::string mesh = name;
            mesh.replace(mesh.find("/objects"), 8, "/mesh");
            auto const m = shown.find(mesh);
            if (m != shown.end() && m->second.polygons != s.polygons)
                std::printf("%s shows %lld polygons, its mesh mode %lld\n", name.c_str(), s.polygons,
                            m->second.polygons);
        }
    auto const time = [&](std::string const& name) {
        auto const it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? -1.0 : it->second;
    };
    auto const faces = [&](std::string const& name) {
        auto const it = shown.find(name);
        return it == shown.end() ? -1.0 : static_cast<double>(it->second.polygons);
    };
    double const floor = time("BM_CopyFloor");
    std::string const shortObjects = chainCase(VdrImportMode::Objects, kShortChain);
    std::string const longObjects = chainCase(VdrImportMode::Objects, kLongChain);
    double const n = faces(longObjects);
    if (floor <= 0 || time(shortObjects) <= 0 || time(longObjects) <= 0 || n <= 0 || faces(shortObjects) != n) {
        std::printf("no per-level ratio: the copy floor or an objects-mode chain did not run whole\n");
        return;
    }
    double const floorPerFace = floor / n * 1e9;
    std::printf("copy floor: %.1f MB, %.3f ns per face (%.2f GB/s)\n", copyBytes / 1e6, floorPerFace,
                copyBytes / floor / 1e9);
    for (VdrImportMode mode : {VdrImportMode::Objects, VdrImportMode::Mesh}) {
        double const shortTime = time(chainCase(mode, kShortChain)), longTime = time(chainCase(mode, kLongChain));
        if (shortTime <= 0 || longTime <= 0)
            continue;
        double const perLevelPerFace = (longTime - shortTime) / (kLongChain - kShortChain) / n * 1e9;
        std::printf("chain, %s mode: a level %.3f ms, %.3f ns per face; against the copy floor %.2f\n",
                    mode == VdrImportMode::Mesh ? "mesh" : "objects",
                    (longTime - shortTime) / (kLongChain - kShortChain) * 1e3, perLevelPerFace,
                    perLevelPerFace / floorPerFace);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Before anything large is allocated, as verdo-host does.
    host::applyMemoryPolicy();
    std::printf("memory: %s\n", host::memoryPolicy().c_str());
    std::printf("heap_MB: %s\n", benchsupport::AllocatorPeak().whole()
                                      ? "the allocator's peak of the importing thread, every block"
                                      : "blocks from operator new only (no jemalloc): geometry arrays left out");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    constexpr VdrImportMode modes[] = {VdrImportMode::Mesh, VdrImportMode::Objects};
    auto const modeName = [](VdrImportMode mode) { return mode == VdrImportMode::Mesh ? "mesh" : "objects"; };
    std::string const plantPath = writePlant("trunk40_branch40_twig30", importtest::nestedTrees({40, 40, 30}));
    for (VdrImportMode mode : modes) {
        std::string const name = std::string("BM_Import/plant/") + modeName(mode);
        benchmark::RegisterBenchmark(name.c_str(), BM_Import, name, plantPath, mode)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    std::string shortChainPath;
    for (int depth : kChainDepths) {
        std::string const path = writePlant(numbered("chain", static_cast<std::size_t>(depth)), chain(depth));
        if (depth == kShortChain)
            shortChainPath = path;
        for (VdrImportMode mode : modes) {
            std::string const name = chainCase(mode, depth);
            benchmark::RegisterBenchmark(name.c_str(), BM_Import, name, path, mode)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
        }
    }
    benchmark::RegisterBenchmark("BM_CopyFloor", BM_CopyFloor, shortChainPath)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
