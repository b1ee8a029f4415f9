// The triangulation of single polygons (branch caps, solids' faces, closed profiles): ear clipping
// followed by the edge flips, against a floor of the ear clipping alone on the same rings, so
// that the cost of the flips and of their edge table reads as a ratio. Warm: the rings are made
// once, each iteration triangulates all of them. Rings of 8, 16 and 32 corners, round (every
// corner on one circle, the flips' worst case of ties) and wavy.
//
//     build/bench/bench/bench_triangulate --benchmark_repetitions=10

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "QuadRate.h"
#include "Triangulate.h"

namespace {

constexpr int kRings = 64;

std::vector<std::vector<mt::Point>> const& rings(int corners) {
    static std::vector<std::vector<mt::Point>> made[3];
    auto& out = made[corners == 8 ? 0 : corners == 16 ? 1 : 2];
    if (out.empty())
        for (int k = 0; k < kRings; ++k) {
            std::vector<mt::Point> ring;
            for (int i = 0; i < corners; ++i) {
                double const a = 2.0 * std::numbers::pi * i / corners;
                double const r = 1.0 + (k % 2) * 0.3 * std::sin(3.0 * a + 0.1 * k);
                ring.emplace_back(r * std::cos(a), r * std::sin(a), 0.01 * k);
            }
            out.push_back(std::move(ring));
        }
    return out;
}

void triangulate(benchmark::State& state, bool optimize) {
    int const corners = static_cast<int>(state.range(0));
    auto const& all = rings(corners);
    auto tris = std::make_unique<int[][3]>(static_cast<std::size_t>(corners - 2));
    for (auto _ : state)
        for (auto const& ring : all) {
            benchmark::DoNotOptimize(vd::Triangulate(ring, tris.get(), optimize));
            benchmark::ClobberMemory();
        }
    // One "quad" is one triangle made.
    benchsupport::perQuad(state, static_cast<long long>(kRings) * (corners - 2));
}

void BM_Triangulate_Flips_Warm(benchmark::State& state) {
    triangulate(state, true);
}
void BM_Triangulate_Floor_Warm(benchmark::State& state) {
    triangulate(state, false);
}

} // namespace

BENCHMARK(BM_Triangulate_Flips_Warm)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_Triangulate_Floor_Warm)->Arg(8)->Arg(16)->Arg(32);

int main(int argc, char** argv) {
    return benchsupport::runAndPrintRatios(argc, argv, [](std::string const& name) {
        std::size_t const at = name.find("_Flips_");
        return at == std::string::npos ? std::string() : name.substr(0, at) + "_Floor_" + name.substr(at + 7);
    });
}
