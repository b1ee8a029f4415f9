// Nested generators: a plant file whose hydras nest `depth` deep, each hydra placing `n` copies of
// a small swept stem (a classic tree of 4 segments, a 6-point tube) and `n` copies of the next
// hydra. n = 1 makes a chain (depth stems), n = 2 a tree (2 + 4 + ... + 2^depth stems).
//
// Every iteration imports the file through the plug-in's scene loader into a fresh document of
// the host stand-in and evaluates the document (warm: the session and plug-in stay, the document
// and everything in it is new):
// - Chain_Objects/depth and Tree_Objects/depth: object mode, the hydras come in as generator
//   objects and the stand-in evaluates them, generators inside caches included.
// - Chain_Mesh/depth: mesh mode, the import evaluates the plant into one polygon object.
// Each case counts the stems it made (checked once against the polygons the document holds) and
// is reported in ns per stem. After the table the program prints, per depth, the object modes'
// ns per stem and its ratio to depth 4 (a cost that grows with what is made keeps it near 1), and
// the chain's ratio of object mode to mesh mode. Run it with --benchmark_repetitions=5 on a busy
// machine: the fastest repetition counts.
//
// The allocator is told to keep what is freed: each iteration frees a whole document, and glibc
// would hand the top of its heap back to the system and fault it in again at the next import
// (in a virtual machine each hand-back costs a flush of every processor's address cache). That
// is a cost of this loop, not of importing or evaluating, and it comes and goes with the heap's
// size (a depth of 8 paid three times the depth of 12 for it).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "PluginHost.h"
#include "QuadRate.h"

namespace {

constexpr int polygonsPerStem = 66;
constexpr char const* counter = "stems_per_s";

/// The plant file: hydra Hk holds the stem Sk and the next hydra.
std::string plant(int depth, int copies) {
    // A stream, since GCC 12 at -O3 misreads chains of string additions as overlapping copies.
    std::ostringstream out;
    out << "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"H0\"\n}\n}\n";
    for (int k = 0; k < depth; ++k) {
        out << "Struct {\nName \"H" << k << "\"\nHydra {\nNumber {" << copies << ",1,500}\n}\nChildren {\n\"S" << k
            << "\"\n";
        if (k + 1 < depth)
            out << "\"H" << k + 1 << "\"\n";
        out << "}\n}\n";
        out << "Struct {\nName \"S" << k << "\"\nTree {\nSegments {4,1,100}\n}\nPrimitive {\nType \"Tube\"\nPoints 6\n}\n}\n";
    }
    out << "}\n";
    return out.str();
}

long long stems(int depth, int copies) {
    long long total = 0;
    long long level = 1;
    for (int k = 0; k < depth; ++k) {
        level *= copies;
        total += level;
    }
    return total;
}

/// The polygons of op's evaluated geometry and of everything after it: caches stand for their
/// generators, and the children of a generator that takes them in show only through it.
long long polygonsOf(BaseObject const* op) {
    long long n = 0;
    for (; op; op = op->GetNext()) {
        if (BaseObject const* cache = op->GetCache())
            n += polygonsOf(cache);
        else if (op->GetType() == Opolygon)
            n += static_cast<PolygonObject const*>(op)->GetPolygonCount();
        if (!((op->GetInfo() & OBJECT_GENERATOR) && (op->GetInfo() & OBJECT_INPUT)))
            n += polygonsOf(op->GetDown());
    }
    return n;
}

/// The host with the plug-in started, writing the plant files to its scratch folder.
struct Host : benchsupport::PluginHost {
    Host() : PluginHost("verdo_bench_nested_") {}

    std::string write(int depth, int copies) {
        std::ostringstream name;
        name << "nested_" << depth << "_" << copies << ".vdr";
        std::string const file = (folder / name.str()).string();
        std::ofstream(file) << plant(depth, copies);
        return file;
    }

    /// Imports the file in the mode into a fresh document and evaluates it; the polygons made.
    long long importAndEvaluate(std::string const& file, VdrImportMode mode) {
        long long polygons = -1;
        import(file, mode, SCENEFILTER_OBJECTS, [&](BaseDocument* doc) {
            session.evaluate(doc);
            polygons = polygonsOf(doc->GetFirstObject());
        });
        return polygons;
    }
};

Host& host() {
    static Host h;
    return h;
}

void run(benchmark::State& state, int copies, VdrImportMode mode) {
    int const depth = static_cast<int>(state.range(0));
    std::string const file = host().write(depth, copies);
    long long const made = stems(depth, copies);
    if (host().importAndEvaluate(file, mode) != made * polygonsPerStem) {
        state.SkipWithError("the plant did not make its stems");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(host().importAndEvaluate(file, mode));
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsIterationInvariantRate);
}

void Chain_Objects(benchmark::State& state) {
    run(state, 1, VdrImportMode::Objects);
}
void Chain_Mesh(benchmark::State& state) {
    run(state, 1, VdrImportMode::Mesh);
}
void Tree_Objects(benchmark::State& state) {
    run(state, 2, VdrImportMode::Objects);
}

BENCHMARK(Chain_Objects)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(Chain_Mesh)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(Tree_Objects)->DenseRange(4, 10, 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsupport::NsPerQuadReporter reporter(counter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> const& ns = reporter.nsPerQuad;
    auto at = [&](std::string const& name, int depth) {
        auto it = ns.find(name + "/" + std::to_string(depth));
        return it == ns.end() ? 0.0 : it->second;
    };
    std::printf("\nns per stem (fastest repetition), ratio to depth 4, object mode / mesh mode:\n");
    for (char const* name : {"Chain_Objects", "Tree_Objects"}) {
        double const base = at(name, 4);
        for (int depth = 4; depth <= 24; ++depth) {
            double const v = at(name, depth);
            if (v <= 0 || base <= 0)
                continue;
            std::printf("  %-14s depth %2d %12.0f ns  x%.2f of depth 4", name, depth, v, v / base);
            double const mesh = std::string(name) == "Chain_Objects" ? at("Chain_Mesh", depth) : 0.0;
            if (mesh > 0)
                std::printf("  objects/mesh %.2f", v / mesh);
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
