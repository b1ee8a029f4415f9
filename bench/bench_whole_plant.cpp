// The whole road of a mesh import: a generated classic plant file (one trunk, about 10 branches,
// about 100 twigs and about 1,000 leaves; tube cross-sections of 16, 12 and 8 points) loaded by
// the scene loader and evaluated into one mesh, against the stream floor of the polygon-stream
// benchmark for the same number of quads, measured in the same run.
//
// Cases, each reported in ns per quad of the plant:
// - WholePlant_Cold: every iteration parses the text, builds a fresh graph and evaluates it into
//   a fresh mesh.
// - WholePlant_Warm: the same, into one mesh reused (emptied, keeping its room).
// - Load: parsing and building the graph only. Evaluate_Warm: evaluating a graph built once into
//   the reused mesh.
// - Floor_Cold / Floor_Warm and Stream_Warm: the polygon-stream benchmark's floor and stream over
//   closed 9 x 20 tube patches, repeated to the plant's quad count.
// The whole-plant cases also report their page faults per quad ("faults_per_quad": a fresh page
// costs microseconds in a virtual machine). Before the table the program prints the plant's
// counts, its mesh's fingerprint against the recorded one (tests/loader/WholePlant.h), the page
// faults of a first import (on a thread of its own, with a heap of its own) and the peak heap of
// one cold import; a warm case whose last mesh is not the recorded one bit for bit fails.
// Run it with --benchmark_repetitions=5 on a busy machine and read the fastest repetition.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "HeapPeak.h"
#include "PageFaults.h"
#include "QuadRate.h"
#include "StreamFloor.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/VdrSceneLoader.h"

#include "../tests/loader/MeshHash.h"
#include "../tests/loader/ScenePlant.h"
#include "../tests/loader/WholePlant.h"

namespace {

using wholeplant::plant;

/// Loads the plant into `scene`.
void load(vd::SceneGraph& scene) {
    vd::VdrSceneLoader loader(scene);
    vd::ParameterSetData settings;
    loader.init(settings, 100.0);
    std::istringstream in(plant());
    if (!loader.loadFrom(settings, in))
        std::abort();
}

/// The plant's quad count, from one import.
long long plantQuads() {
    static long long const quads = static_cast<long long>(scenetest::importText(plant()).mesh.polygons.size());
    return quads;
}

/// Stream-floor repeats of the 152-quad tube patch nearest to the plant's quad count.
int floorRepeats() {
    return static_cast<int>((plantQuads() + benchstream::tubeGrid().quads() / 2) / benchstream::tubeGrid().quads());
}

/// Fails the case when the last mesh it made is not, bit for bit, the recorded one.
void checkMesh(benchmark::State& state, vd::MeshData const& mesh) {
    if (meshhash::of(mesh) != wholeplant::kFingerprint)
        state.SkipWithError("the mesh differs from the recorded one");
}

void BM_WholePlant_Cold(benchmark::State& state) {
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        vd::SceneGraph scene;
        load(scene);
        vd::MeshData mesh;
        scenetest::evaluateScene(scene, mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    faults.report(state, plantQuads());
    benchsupport::perQuad(state, plantQuads());
}

void BM_WholePlant_Warm(benchmark::State& state) {
    vd::MeshData mesh;
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        scenetest::clearMesh(mesh);
        vd::SceneGraph scene;
        load(scene);
        scenetest::evaluateScene(scene, mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    faults.report(state, plantQuads());
    checkMesh(state, mesh);
    benchsupport::perQuad(state, plantQuads());
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        vd::SceneGraph scene;
        load(scene);
        benchmark::DoNotOptimize(&scene);
    }
    benchsupport::perQuad(state, plantQuads());
}

void BM_Evaluate_Warm(benchmark::State& state) {
    vd::SceneGraph scene;
    load(scene);
    vd::MeshData mesh;
    scenetest::evaluateScene(scene, mesh);
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        scenetest::clearMesh(mesh);
        scenetest::evaluateScene(scene, mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    faults.report(state, plantQuads());
    checkMesh(state, mesh);
    benchsupport::perQuad(state, plantQuads());
}

void BM_Floor_Cold(benchmark::State& state) {
    benchstream::runFloor(state, benchstream::tubeGrid(), floorRepeats(), true);
}
void BM_Floor_Warm(benchmark::State& state) {
    benchstream::runFloor(state, benchstream::tubeGrid(), floorRepeats(), false);
}
void BM_Stream_Warm(benchmark::State& state) {
    benchstream::runStreamWarm(state, benchstream::tubeGrid(), floorRepeats());
}

BENCHMARK(BM_WholePlant_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePlant_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stream_Warm)->Unit(benchmark::kMillisecond);

/// Counts the node evaluations of a scene evaluation: each sets one progress value.
class CountedProgress : public vd::ProgressHandler {
public:
    CountedProgress() { vd::progress.setHandler(this); }
    ~CountedProgress() override { vd::progress.setHandler(nullptr); }
    CountedProgress(CountedProgress const&) = delete;
    CountedProgress& operator=(CountedProgress const&) = delete;
    void init(std::string const&) override {}
    void clear() override {}
    void spin() override {}
    void setVal(double) override { ++values; }
    bool getCancel() const override { return false; }
    long values = 0;
};

/// The plant's counts by material, its node evaluations, and the heap peak of one cold import.
void printPlant() {
    scenetest::Import const out = scenetest::importText(plant());
    long evaluations = 0;
    {
        vd::SceneGraph scene;
        load(scene);
        CountedProgress counter;
        vd::MeshData mesh;
        scenetest::evaluateScene(scene, mesh);
        evaluations = counter.values;
    }
    std::printf("node evaluations: %ld\n", evaluations);
    std::printf("mesh fingerprint %016llx: %s\n", static_cast<unsigned long long>(meshhash::of(out.mesh)),
                meshhash::of(out.mesh) == wholeplant::kFingerprint ? "the recorded one"
                                                                   : "DIFFERS from the recorded one");
    std::map<int, long long> perMaterial;
    for (vd::Polygon const& p : out.mesh.polygons)
        ++perMaterial[p.material];
    std::printf("plant: %zu quads, %zu points, %d floor patches of %d quads\n", out.mesh.polygons.size(),
                out.mesh.points.size(), floorRepeats(), benchstream::tubeGrid().quads());
    for (auto const& [id, count] : perMaterial) {
        auto const m = out.materials.find(id);
        std::printf("  %-12s %8lld quads\n", m == out.materials.end() ? "(none)" : m->second.name.c_str(), count);
    }
    {
        // glibc gives a thread a heap of its own: the faults of a process's first import, where
        // the cold case's repeated imports may find pages an earlier one left behind.
        long long faults = 0;
        std::thread first([&faults] {
            long long const before = benchsupport::pageFaults();
            vd::SceneGraph scene;
            load(scene);
            vd::MeshData mesh;
            scenetest::evaluateScene(scene, mesh);
            faults = benchsupport::pageFaults() - before;
        });
        first.join();
        std::printf("page faults of a first import: %lld (%.3f per quad)\n", faults,
                    static_cast<double>(faults) / static_cast<double>(out.mesh.polygons.size()));
    }
    benchsupport::HeapPeak const heap;
    vd::SceneGraph scene;
    load(scene);
    long long const graph = heap.live();
    vd::MeshData mesh;
    scenetest::evaluateScene(scene, mesh);
    std::printf("heap: graph %.2f MB, mesh %.2f MB, peak of one cold import %.2f MB\n", graph / 1e6,
                (heap.live() - graph) / 1e6, heap.peak() / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    printPlant();
    // Each case against the warm floor of the same quad count.
    return benchsupport::runAndPrintRatios(argc, argv, [](std::string const& name) {
        return name == "BM_Floor_Warm" ? std::string() : std::string("BM_Floor_Warm");
    });
}
