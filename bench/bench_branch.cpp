// One branch: a 16-point circular cross-section swept along a 1,000-point path
// with 50 nodes and a tip, evaluated into a polygon stream over an in-memory
// mesh. The figure is time per output quad, set beside the floor: the same
// points, polygons and texture polygons written straight into vectors, from
// ring frames computed beforehand.
//
// BM_BranchWarm reuses the mesh's buffers between runs (cleared, capacity
// kept); BM_BranchCold starts from a fresh mesh every run; BM_StreamOnly is the
// polygon stream's own cost for the same patch (warm); BM_LinkFrames the frames
// alone (warm). BM_FloorWarm writes into vectors sized once, BM_FloorCold into
// fresh vectors every run.
//
// After the table the program prints ns per quad and each case's ratio to the
// floor of its kind (warm or cold), from the fastest of the repetitions: run it
// with --benchmark_repetitions=5 (and --benchmark_enable_random_interleaving=true
// on a busy machine).
//
// Freed memory stays in the process (PageFaults.h), so that the cold cases time fresh
// allocations and not the kernel's first touch of pages glibc happened to hand back; the
// "faults" counter is each case's page faults per iteration. Run it with --return_freed_memory
// for glibc's own behaviour.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BranchSweep.h"
#include "PageFaults.h"
#include "PathParams.h"
#include "QuadRate.h"
#include "../tests/core/SplineNode.h"
#include "vd/BaseNode.h"
#include "vd/Branch.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SplineData.h"

namespace {

constexpr unsigned int pathPoints = 1000;
constexpr unsigned int sectionPoints = 16;
constexpr double nodeCount = 50;
constexpr int mask = vd::LinkPrimitive | vd::LinkDistributed | vd::LinkEnd;

using vdtest::SplineNode;

using Params = benchsupport::PathParams;

/// A branch over a gently winding path, with the defaults and a constant
/// distribution.
struct Scene {
    vd::SplineData pathSpline, section;
    SplineNode pathNode{&pathSpline}, sectionNode{&section};
    Params params;
    vd::Branch branch;

    Scene() {
        pathSpline.init(pathPoints, 1);
        for (unsigned int i = 0; i < pathPoints; ++i) {
            double const t = double(i) / (pathPoints - 1);
            pathSpline.setLinearPoint(i, t, mt::Point(std::sin(6 * t), std::cos(4 * t) - 1, 10 * t));
        }
        pathSpline.setSegment(0, pathPoints, false);
        section.circle(0.2, sectionPoints);
        branch.init(params, 1.0);
        params.setFloat(1301, nodeCount);
        params.setCurve(1306, vd::CurveParam(0, 1, 1, 1, "id"));
        params.path = &pathNode;
        params.setPrimitive(&sectionNode);
    }
};

void reportQuads(benchmark::State& state, std::size_t quads, benchsupport::FaultCounter const& faults) {
    faults.report(state);
    state.counters["quads"] = double(quads);
    benchsupport::perQuad(state, static_cast<long long>(quads));
}

void clearMesh(vd::MeshData& mesh) {
    mesh.points.clear();
    mesh.polygons.clear();
    mesh.texturePolygons.clear();
}

void BM_BranchWarm(benchmark::State& state) {
    Scene scene;
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> links;
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        clearMesh(mesh);
        links.clear();
        {
            vd::OPolygonStream out(mesh, true);
            scene.branch.evaluate(scene.params, out, mask, links, 1.0);
        }
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportQuads(state, mesh.polygons.size(), faults);
}
BENCHMARK(BM_BranchWarm);

void BM_BranchCold(benchmark::State& state) {
    Scene scene;
    std::size_t quads = 0;
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        vd::MeshData mesh;
        std::vector<vd::LinkSegment> links;
        {
            vd::OPolygonStream out(mesh, true);
            scene.branch.evaluate(scene.params, out, mask, links, 1.0);
        }
        quads = mesh.polygons.size();
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportQuads(state, quads, faults);
}
BENCHMARK(BM_BranchCold);

/// The stream's own cost: the same patch, from ring frames computed beforehand,
/// written into the polygon stream over a mesh whose buffers are reused (warm).
void BM_StreamOnly(benchmark::State& state) {
    Scene scene;
    std::vector<vd::LinkSegment> links;
    scene.branch.linkCSys(scene.params, vd::LinkPrimitive, links, 1.0);
    std::vector<mt::Point> sectionPts(sectionPoints);
    for (unsigned int k = 0; k < sectionPoints; ++k) {
        double t;
        scene.section.getLinearPoint(k, t, sectionPts[k]);
    }
    vd::MeshData mesh;
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        clearMesh(mesh);
        {
            vd::OPolygonStream out(mesh, true);
            vd::branch::writeSweep(out, sectionPts, true, links.front());
        }
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportQuads(state, mesh.polygons.size(), faults);
}
BENCHMARK(BM_StreamOnly);

/// The link frames alone (rings, nodes, tip), into a reused list (warm).
void BM_LinkFrames(benchmark::State& state) {
    Scene scene;
    std::vector<vd::LinkSegment> links;
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        links.clear();
        scene.branch.linkCSys(scene.params, mask, links, 1.0);
        benchmark::DoNotOptimize(links.data());
    }
    reportQuads(state, (pathPoints - 1) * sectionPoints, faults);
}
BENCHMARK(BM_LinkFrames);

/// The sweep's output from ring frames computed beforehand.
struct FloorInput {
    std::vector<vd::Link> rings;
    std::vector<mt::Point> section;
    FloorInput() {
        Scene scene;
        std::vector<vd::LinkSegment> links;
        scene.branch.linkCSys(scene.params, vd::LinkPrimitive, links, 1.0);
        rings = links.front().links;
        section.resize(sectionPoints);
        for (unsigned int k = 0; k < sectionPoints; ++k) {
            double t;
            scene.section.getLinearPoint(k, t, section[k]);
        }
    }
    std::size_t points() const { return rings.size() * sectionPoints; }
    std::size_t quads() const { return (rings.size() - 1) * sectionPoints; }
};

/// The floor: the sweep's output written straight into vectors already sized for it.
void floorFill(FloorInput const& in, std::vector<mt::Point>& points, std::vector<vd::Polygon>& polygons,
               std::vector<vd::TexturePolygon>& texture) {
    std::vector<vd::Link> const& rings = in.rings;
    std::size_t const nRings = rings.size();
    unsigned int const row = sectionPoints;
    for (std::size_t r = 0; r < nRings; ++r)
        for (unsigned int k = 0; k < sectionPoints; ++k)
            points[r * row + k] = rings[r].frame * in.section[k];
    for (unsigned int j = 0; j + 1 < nRings; ++j) {
        double const v0 = rings[j].v, v1 = rings[j + 1].v;
        for (unsigned int i = 0; i < row; ++i) {
            unsigned int const next = (i + 1) % row;
            double const s0 = double(i) / row, s1 = double(i + 1) / row;
            std::size_t const q = std::size_t(j) * row + i;
            polygons[q] = vd::Polygon((j + 1) * row + i, (j + 1) * row + next, j * row + next, j * row + i, -1);
            texture[q] = vd::TexturePolygon(mt::Point(s0, v1, 0), mt::Point(s1, v1, 0), mt::Point(s1, v0, 0),
                                            mt::Point(s0, v0, 0));
        }
    }
    benchmark::DoNotOptimize(points.data());
    benchmark::DoNotOptimize(polygons.data());
    benchmark::DoNotOptimize(texture.data());
    benchmark::ClobberMemory();
}

void BM_FloorWarm(benchmark::State& state) {
    FloorInput const in;
    std::vector<mt::Point> points(in.points());
    std::vector<vd::Polygon> polygons(in.quads());
    std::vector<vd::TexturePolygon> texture(in.quads());
    benchsupport::FaultCounter const faults;
    for (auto _ : state)
        floorFill(in, points, polygons, texture);
    reportQuads(state, in.quads(), faults);
}
BENCHMARK(BM_FloorWarm);

void BM_FloorCold(benchmark::State& state) {
    FloorInput const in;
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        std::vector<mt::Point> points(in.points());
        std::vector<vd::Polygon> polygons(in.quads());
        std::vector<vd::TexturePolygon> texture(in.quads());
        floorFill(in, points, polygons, texture);
    }
    reportQuads(state, in.quads(), faults);
}
BENCHMARK(BM_FloorCold);

} // namespace

int main(int argc, char** argv) {
    benchsupport::keepFreedMemory(argc, argv);
    // Each case against the floor of its kind: the cold branch starts from a fresh mesh as the
    // cold floor starts from fresh vectors.
    std::map<std::string, std::string> const floors = {{"BM_BranchWarm", "BM_FloorWarm"},
                                                       {"BM_BranchCold", "BM_FloorCold"},
                                                       {"BM_StreamOnly", "BM_FloorWarm"},
                                                       {"BM_LinkFrames", "BM_FloorWarm"}};
    return benchsupport::runAndPrintRatios(argc, argv, [&](std::string const& name) {
        auto const it = floors.find(name);
        return it == floors.end() ? std::string() : it->second;
    });
}
