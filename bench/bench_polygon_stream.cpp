// Patches through the polygon stream into an in-memory mesh, against the floor of writing the same
// points, quads and texture quads straight into pre-sized vectors.
//
// Cases, each reported in ns per quad:
// - LargePatch: one 1000 x 1000 sheet of order 2 (998001 quads).
// - SmallPatches: a closed 9 x 20 tube patch written 10,000 times (152 quads each); cold also at
//   100 copies, to show that the time per quad does not grow with the count.
// The writer sends its knots and each row of points as one block, as the engine's writers do.
// "Cold" runs start every iteration with a fresh mesh and stream (fresh allocations, first-touch
// page faults); "warm" runs reuse one mesh and one stream, emptied but keeping their capacity.
// The breakdown runs split the warm stream's cost: "PerValue" sends every value with its own
// operator<<, "Buffer" only writes the sentences (the mesh refuses room, so nothing is flushed),
// "NullMesh" flushes into a mesh that discards every value.
// After the table the program prints each case's ns per quad and each stream case's ratio to its
// floor, from the fastest of the repetitions: run it with --benchmark_repetitions=5 (and
// --benchmark_enable_random_interleaving=true on a busy machine).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "QuadRate.h"
#include "StreamFloor.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"

namespace {

using namespace benchstream;

// Accepts every primitive and keeps nothing: the stream's own work without the mesh's storage.
class NullMesh : public vd::OMesh {
public:
    explicit NullMesh(bool giveRoom) : giveRoom_(giveRoom) {}
    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                 unsigned int& firstPoly) override {
        firstPoint = points_;
        firstPoly = polys_;
        points_ += addPoints;
        polys_ += addPolys;
        return giveRoom_;
    }
    bool finish() override { return true; }
    bool setPoint(unsigned int, mt::Point const& p) override {
        benchmark::DoNotOptimize(p);
        return true;
    }
    bool setPolygon(unsigned int, vd::Polygon const& p) override {
        benchmark::DoNotOptimize(p);
        return true;
    }
    bool setTexturePolygon(unsigned int, vd::TexturePolygon const& t) override {
        benchmark::DoNotOptimize(t);
        return true;
    }
    bool setSelection(std::string const&, std::set<int> const&) override { return true; }
    bool setPoints(unsigned int, std::span<mt::Point const> p) override {
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
        return true;
    }
    bool setPolygons(unsigned int, std::span<vd::Polygon const> p, std::span<vd::TexturePolygon const> t) override {
        benchmark::DoNotOptimize(p.data());
        benchmark::DoNotOptimize(t.data());
        benchmark::ClobberMemory();
        return true;
    }

private:
    bool giveRoom_;
    unsigned int points_ = 0, polys_ = 0;
};

void runStreamNull(benchmark::State& state, Grid const& g, int repeats, bool giveRoom) {
    NullMesh mesh(giveRoom);
    vd::OPolygonStream s(mesh, true);
    auto pass = [&] {
        for (int r = 0; r < repeats; ++r)
            writePatch(s, g);
        s.flush();
    };
    pass(); // grows the stream's buffers before timing
    for (auto _ : state)
        pass();
    benchsupport::perQuad(state, static_cast<long long>(g.quads()) * repeats);
}

void BM_LargePatch_Stream_Cold(benchmark::State& s) {
    runStreamCold(s, largeGrid(), 1);
}
void BM_LargePatch_Floor_Cold(benchmark::State& s) {
    runFloor(s, largeGrid(), 1, true);
}
void BM_LargePatch_Stream_Warm(benchmark::State& s) {
    runStreamWarm(s, largeGrid(), 1);
}
void BM_LargePatch_Floor_Warm(benchmark::State& s) {
    runFloor(s, largeGrid(), 1, false);
}
void BM_LargePatch_PerValue_Warm(benchmark::State& s) {
    runStreamWarm(s, largeGrid(), 1, Dispatch::Values);
}
void BM_LargePatch_Buffer_Warm(benchmark::State& s) {
    runStreamNull(s, largeGrid(), 1, false);
}
void BM_LargePatch_NullMesh_Warm(benchmark::State& s) {
    runStreamNull(s, largeGrid(), 1, true);
}

// Cold small patches at two counts: the mesh grows geometrically, so the time per quad should
// stay flat as the count grows.
void BM_SmallPatches_Stream_Cold(benchmark::State& s) {
    runStreamCold(s, tubeGrid(), static_cast<int>(s.range(0)));
}
void BM_SmallPatches_Floor_Cold(benchmark::State& s) {
    runFloor(s, tubeGrid(), static_cast<int>(s.range(0)), true);
}
void BM_SmallPatches_Stream_Warm(benchmark::State& s) {
    runStreamWarm(s, tubeGrid(), kTubeRepeats);
}
void BM_SmallPatches_Floor_Warm(benchmark::State& s) {
    runFloor(s, tubeGrid(), kTubeRepeats, false);
}
void BM_SmallPatches_PerValue_Warm(benchmark::State& s) {
    runStreamWarm(s, tubeGrid(), kTubeRepeats, Dispatch::Values);
}
void BM_SmallPatches_Buffer_Warm(benchmark::State& s) {
    runStreamNull(s, tubeGrid(), kTubeRepeats, false);
}
void BM_SmallPatches_NullMesh_Warm(benchmark::State& s) {
    runStreamNull(s, tubeGrid(), kTubeRepeats, true);
}

BENCHMARK(BM_LargePatch_Stream_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePatch_Floor_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePatch_Stream_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePatch_Floor_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePatch_PerValue_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePatch_Buffer_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePatch_NullMesh_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_Stream_Cold)->Arg(100)->Arg(kTubeRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_Floor_Cold)->Arg(100)->Arg(kTubeRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_Stream_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_Floor_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_PerValue_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_Buffer_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPatches_NullMesh_Warm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Each stream case against the floor of the same case and argument.
    return benchsupport::runAndPrintRatios(argc, argv, [](std::string const& name) {
        std::size_t const at = name.find("_Stream_");
        return at == std::string::npos ? std::string() : name.substr(0, at) + "_Floor_" + name.substr(at + 8);
    });
}
