// The sweep of a profile along a spine, the surface of every classic tree, horn, leaf and revo:
// a 64-point closed profile along 1,000 frames (64 x 999 = 63,936 quads) through the polygon
// stream into an in-memory mesh. All runs are warm: one mesh and one stream are reused, emptied
// but keeping their capacity, and the spine and curves are built once. Each is reported in ns per
// quad:
// - Sweep: `makeExtrusionMesh` into the stream (curve evaluation, ring frames, the sentence, the
//   stream's meshing).
// - Patch: the same sentence from precomputed points and texture pairs: the stream's own share.
// - Floor: the same points, quads and texture quads written straight into pre-sized vectors, as
//   the floor of the polygon-stream benchmark measures it.
// "allocs/call" counts heap allocations per call (operator new is replaced in this program only):
// a warm sweep allocates a fixed few, none per point. After the table the program prints the
// ratios to the floor.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "Extrusion.h"
#include "QuadRate.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"
#include "vd/SplineData.h"

namespace {

constexpr int kFrames = 1000;
constexpr int kProfilePoints = 64;
constexpr long long kQuads = static_cast<long long>(kProfilePoints) * (kFrames - 1);

/// The curves of a horn as a plant file gives them: default formulas, a few vertices.
struct Scene {
    vd::CurveParam thickness{0.0, 1.0, 1.0, 0.6, 0.1, vd::InterpSmooth};
    vd::CurveParam profileCurve{0.0, 1.0, 0.0, 0.0, "id"};
    vd::SplineData profile;
    vd::SpineFrames spine;

    Scene() {
        profile.circle(1.0, kProfilePoints);
        vd::CurveParam zero(0.0, 1.0, 0.0, 0.0, "id");
        vd::CurveParam turn(0.0, 2.0, 1.5, 0.5, "id");
        vd::CurveParam forward(0.0, 2.0, 1.0, 1.0, "id");
        spine =
            vd::createCurvature(turn, zero, zero, zero, zero, forward, zero, zero, kFrames - 1, 10.0, 1.0);
    }
};

Scene const& scene() {
    static Scene s;
    return s;
}

void sweep(vd::OGeomStream& out, std::vector<std::vector<mt::Point>>* rings) {
    Scene const& s = scene();
    vd::makeExtrusionMesh(out, s.spine, s.thickness, s.profile, mt::Matrix(), 1.0, 1.0, true, s.profileCurve,
                          rings);
}

/// The sweep's points and texture pairs, recorded once.
struct Recorded {
    std::vector<mt::Point> points;
    std::vector<double> pairs;
    Recorded() {
        std::vector<std::vector<mt::Point>> rings;
        vd::MeshData discard;
        {
            vd::OPolygonStream out(discard, true);
            sweep(out, &rings);
        }
        for (auto const& ring : rings)
            for (std::size_t j = 0; j < ring.size(); ++j) {
                points.push_back(ring[j]);
                pairs.push_back(double(j) / kProfilePoints);
                pairs.push_back(double(&ring - rings.data()));
            }
    }
};

Recorded const& recorded() {
    static Recorded r;
    return r;
}

void writeAxis(vd::OGeomStream& out, int n) {
    out << n + 1 << 2 << '[' << 0;
    for (int i = 0; i <= n; ++i)
        out << i;
    out << n << ']' << 0 << n;
}

void writeRecordedPatch(vd::OGeomStream& out) {
    Recorded const& r = recorded();
    out << vd::KwPatch;
    writeAxis(out, kProfilePoints);
    writeAxis(out, kFrames - 1);
    out << vd::TkPoints << '[';
    for (mt::Point const& p : r.points)
        out << p;
    out << ']' << vd::TkTexCoords << '[';
    for (double d : r.pairs)
        out << d;
    out << ']';
}

void perQuad(benchmark::State& state, long before) {
    benchsupport::perQuad(state, kQuads);
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(benchsupport::allocations.load() - before), benchmark::Counter::kAvgIterations);
}

template <typename Write> void runWarm(benchmark::State& state, Write write) {
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, true);
    auto pass = [&] {
        mesh.points.clear();
        mesh.polygons.clear();
        mesh.texturePolygons.clear();
        write(out);
        out.flush();
        benchmark::DoNotOptimize(mesh.texturePolygons.data());
    };
    pass(); // grows the mesh and the stream's buffers to their full size before timing
    long const before = benchsupport::allocations.load();
    for (auto _ : state)
        pass();
    perQuad(state, before);
}

void BM_Extrusion_Sweep_Warm(benchmark::State& state) {
    scene();
    runWarm(state, [](vd::OGeomStream& out) { sweep(out, nullptr); });
}

void BM_Extrusion_Patch_Warm(benchmark::State& state) {
    recorded();
    runWarm(state, writeRecordedPatch);
}

// The closed band: 64 points a row (the seam column joins the first), 64 quads a row.
void BM_Extrusion_Floor_Warm(benchmark::State& state) {
    Recorded const& r = recorded();
    unsigned const row = kProfilePoints, nu = kProfilePoints, rows = kFrames;
    std::vector<mt::Point> pts(static_cast<std::size_t>(row) * rows);
    std::vector<vd::Polygon> polys(static_cast<std::size_t>(kQuads));
    std::vector<vd::TexturePolygon> tex(static_cast<std::size_t>(kQuads));
    auto fill = [&] {
        std::size_t p = 0, q = 0;
        for (unsigned k = 0; k < rows; ++k)
            for (unsigned j = 0; j < row; ++j)
                pts[p++] = r.points[static_cast<std::size_t>(k) * (nu + 1) + j];
        for (unsigned k = 0; k + 1 < rows; ++k)
            for (unsigned j = 0; j < nu; ++j, ++q) {
                unsigned a = (k + 1) * row + j, d = k * row + j;
                unsigned b = j + 1 == nu ? (k + 1) * row : a + 1, c = j + 1 == nu ? k * row : d + 1;
                polys[q] = vd::Polygon(a, b, c, d, -1);
                double s0 = double(j) / nu, s1 = double(j + 1) / nu;
                tex[q] = vd::TexturePolygon(mt::Point(s0, k + 1, 0), mt::Point(s1, k + 1, 0),
                                            mt::Point(s1, k, 0), mt::Point(s0, k, 0));
            }
        benchmark::ClobberMemory();
    };
    fill(); // first touch of every page before timing
    long const before = benchsupport::allocations.load();
    for (auto _ : state)
        fill();
    perQuad(state, before);
}

BENCHMARK(BM_Extrusion_Sweep_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extrusion_Patch_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extrusion_Floor_Warm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsupport::NsPerQuadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto const floor = reporter.nsPerQuad.find("BM_Extrusion_Floor_Warm");
    std::printf("\nns per quad (64-point closed profile, 1,000 frames, warm):\n");
    for (auto const& [name, ns] : reporter.nsPerQuad) {
        if (floor != reporter.nsPerQuad.end() && floor->second > 0)
            std::printf("  %-28s %8.2f ns  ratio to floor %.2f\n", name.c_str(), ns, ns / floor->second);
        else
            std::printf("  %-28s %8.2f ns\n", name.c_str(), ns);
    }
    benchmark::Shutdown();
    return 0;
}
