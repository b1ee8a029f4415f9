// The classic hyperpatch: a 5 x 5 x 5 lattice (Bernstein degree 4, 125 basis products per
// point) bending 1,000,000 points of an in-memory mesh. The figure is time per point
// ("s_per_point"), set beside the floor: the same pass over the mesh that reads every point and
// writes it back unchanged.
//
// Every run starts by copying the original points back into the mesh, in all four programs.
// BM_HyperpatchWarm reuses the mesh's buffer (no allocation); BM_HyperpatchCold copies into a
// fresh mesh every run, so first-touch page costs are included; BM_HyperpatchPlain is the same
// sum with every basis value found where it is used (3 x 125 calls per point instead of 15), the
// form the precomputation replaces; BM_Floor is the read-and-write pass alone (warm).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ClassicHyperpatch.h"
#include "vd/MeshData.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kSize = 5;

struct Scene {
    std::vector<mt::Point> original;
    std::vector<mt::Point> lattice;

    Scene() {
        std::mt19937 gen(5);
        std::uniform_real_distribution<double> r(-1.0, 1.0);
        original.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i)
            original.emplace_back(r(gen) * 3.0, r(gen) * 2.0, r(gen));
        // The identity lattice, shaken a little so that every product counts.
        for (int z = 0; z < kSize; ++z)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    lattice.emplace_back(x / 4.0 + r(gen) * 0.05, y / 4.0 + r(gen) * 0.05, z / 4.0 + r(gen) * 0.05);
    }
};

void reportPoints(benchmark::State& state) {
    state.counters["s_per_point"] =
        benchmark::Counter(double(kPoints), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_HyperpatchWarm(benchmark::State& state) {
    Scene const scene;
    vd::MeshData mesh;
    mesh.points = scene.original;
    for (auto _ : state) {
        std::copy(scene.original.begin(), scene.original.end(), mesh.points.begin());
        vd::hyperpatchDeform(scene.lattice, mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportPoints(state);
}
BENCHMARK(BM_HyperpatchWarm)->Unit(benchmark::kMillisecond);

void BM_HyperpatchCold(benchmark::State& state) {
    Scene const scene;
    for (auto _ : state) {
        vd::MeshData mesh;
        mesh.points = scene.original;
        vd::hyperpatchDeform(scene.lattice, mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportPoints(state);
}
BENCHMARK(BM_HyperpatchCold)->Unit(benchmark::kMillisecond);

/// The sum of the deformation with the basis looked up and evaluated inside the triple loop.
void plainDeform(std::vector<mt::Point> const& lattice, vd::MeshData& mesh) {
    mt::Point lo, hi;
    mesh.getBound(lo, hi);
    mt::Point const c((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0);
    double e = 0.0;
    for (int k = 0; k < 3; ++k)
        if (hi[k] - lo[k] > e)
            e = hi[k] - lo[k];
    int const d = kSize;
    vd::BernsteinFunction const* basis = vd::Bernstein[d - 2];
    unsigned int const n = mesh.getPointCount();
    for (unsigned int i = 0; i < n; ++i) {
        mt::Point const p = mesh.getPoint(i);
        double const qx = 0.5 + (p.x - c.x) / e, qy = 0.5 + (p.y - c.y) / e, qz = 0.5 + (p.z - c.z) / e;
        double s[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < d; ++a)
            for (int b = 0; b < d; ++b)
                for (int g = 0; g < d; ++g) {
                    mt::Point const& lp = lattice[g * d * d + b * d + a];
                    for (int k = 0; k < 3; ++k)
                        s[k] = s[k] + lp[k] * basis[a](qx) * basis[b](qy) * basis[g](qz);
                }
        mesh.setPoint(i, mt::Point(c.x + (s[0] - 0.5) * e, c.y + (s[1] - 0.5) * e, c.z + (s[2] - 0.5) * e));
    }
}

void BM_HyperpatchPlain(benchmark::State& state) {
    Scene const scene;
    vd::MeshData mesh;
    mesh.points = scene.original;
    for (auto _ : state) {
        std::copy(scene.original.begin(), scene.original.end(), mesh.points.begin());
        plainDeform(scene.lattice, mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportPoints(state);
}
BENCHMARK(BM_HyperpatchPlain)->Unit(benchmark::kMillisecond);

/// The floor: every point read through the mesh and written back, after the same copy.
void BM_Floor(benchmark::State& state) {
    Scene const scene;
    vd::MeshData mesh;
    mesh.points = scene.original;
    for (auto _ : state) {
        std::copy(scene.original.begin(), scene.original.end(), mesh.points.begin());
        unsigned int const n = mesh.getPointCount();
        for (unsigned int i = 0; i < n; ++i)
            mesh.setPoint(i, mesh.getPoint(i));
        benchmark::DoNotOptimize(mesh.points.data());
        benchmark::ClobberMemory();
    }
    reportPoints(state);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
