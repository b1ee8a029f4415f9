// One branch: a 16-point circular cross-section swept along a 1,000-point path
// with 50 nodes and a tip, evaluated into a polygon stream over an in-memory
// mesh. The figure is time per output quad ("s_per_quad"), set beside the
// floor: the same points, polygons and texture polygons written straight into
// pre-sized vectors.
//
// BM_BranchWarm reuses the mesh's buffers between runs (cleared, capacity
// kept); BM_BranchCold starts from a fresh mesh every run; BM_StreamOnly is the
// polygon stream's own cost for the same patch (warm); BM_LinkFrames the frames
// alone (warm); BM_Floor writes into vectors sized once.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BranchSweep.h"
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

class SplineNode : public vd::BaseNode {
public:
    explicit SplineNode(vd::Spline const* s) : spline(s) {}
    std::string getName() const override { return "spline"; }
    mt::Matrix getWorldToObject() const override { return {}; }
    mt::Matrix getParentToObject() const override { return {}; }
    vd::Spline const* getObjSpline() const override { return spline; }
    double intersect(mt::Point const&, mt::Vector const&, bool) const override { return -1.0; }
    vd::Spline const* spline;
};

/// The in-memory set, answering the path as the host would.
class Params : public vd::ParameterSetData {
public:
    vd::BaseNode const* path = nullptr;
    vd::BaseNode const* getObject(long id, bool* found) const override {
        if (id != 1007)
            return vd::ParameterSetData::getObject(id, found);
        if (found)
            *found = path != nullptr;
        return path;
    }
};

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

void reportQuads(benchmark::State& state, std::size_t quads) {
    state.counters["quads"] = double(quads);
    state.counters["s_per_quad"] = benchmark::Counter(
        double(quads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BranchWarm(benchmark::State& state) {
    Scene scene;
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> links;
    for (auto _ : state) {
        mesh.points.clear();
        mesh.polygons.clear();
        mesh.texturePolygons.clear();
        links.clear();
        {
            vd::OPolygonStream out(mesh, true);
            scene.branch.evaluate(scene.params, out, mask, links, 1.0);
        }
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportQuads(state, mesh.polygons.size());
}
BENCHMARK(BM_BranchWarm);

void BM_BranchCold(benchmark::State& state) {
    Scene scene;
    std::size_t quads = 0;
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
    reportQuads(state, quads);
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
    for (auto _ : state) {
        mesh.points.clear();
        mesh.polygons.clear();
        mesh.texturePolygons.clear();
        {
            vd::OPolygonStream out(mesh, true);
            vd::branch::writeSweep(out, sectionPts, true, links.front());
        }
        benchmark::DoNotOptimize(mesh.points.data());
    }
    reportQuads(state, mesh.polygons.size());
}
BENCHMARK(BM_StreamOnly);

/// The link frames alone (rings, nodes, tip), into a reused list (warm).
void BM_LinkFrames(benchmark::State& state) {
    Scene scene;
    std::vector<vd::LinkSegment> links;
    for (auto _ : state) {
        links.clear();
        scene.branch.linkCSys(scene.params, mask, links, 1.0);
        benchmark::DoNotOptimize(links.data());
    }
    reportQuads(state, (pathPoints - 1) * sectionPoints);
}
BENCHMARK(BM_LinkFrames);

/// The floor: the sweep's output written straight into vectors sized once, from
/// ring frames computed beforehand.
void BM_Floor(benchmark::State& state) {
    Scene scene;
    std::vector<vd::LinkSegment> links;
    scene.branch.linkCSys(scene.params, vd::LinkPrimitive, links, 1.0);
    std::vector<vd::Link> const& rings = links.front().links;
    std::vector<mt::Point> sectionPts(sectionPoints);
    for (unsigned int k = 0; k < sectionPoints; ++k) {
        double t;
        scene.section.getLinearPoint(k, t, sectionPts[k]);
    }
    std::size_t const nRings = rings.size();
    std::size_t const quads = (nRings - 1) * sectionPoints;
    std::vector<mt::Point> points(nRings * sectionPoints);
    std::vector<vd::Polygon> polygons(quads);
    std::vector<vd::TexturePolygon> texture(quads);
    unsigned int const row = sectionPoints;
    for (auto _ : state) {
        for (std::size_t r = 0; r < nRings; ++r)
            for (unsigned int k = 0; k < sectionPoints; ++k)
                points[r * row + k] = rings[r].frame * sectionPts[k];
        for (unsigned int j = 0; j + 1 < nRings; ++j) {
            double const v0 = rings[j].v, v1 = rings[j + 1].v;
            for (unsigned int i = 0; i < row; ++i) {
                unsigned int const next = (i + 1) % row;
                double const s0 = double(i) / row, s1 = double(i + 1) / row;
                std::size_t const q = std::size_t(j) * row + i;
                polygons[q] =
                    vd::Polygon((j + 1) * row + i, (j + 1) * row + next, j * row + next, j * row + i, -1);
                texture[q] = vd::TexturePolygon(mt::Point(s0, v1, 0), mt::Point(s1, v1, 0),
                                                mt::Point(s1, v0, 0), mt::Point(s0, v0, 0));
            }
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(polygons.data());
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    reportQuads(state, quads);
}
BENCHMARK(BM_Floor);

} // namespace

BENCHMARK_MAIN();
