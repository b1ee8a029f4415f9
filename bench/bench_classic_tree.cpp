// A three-generation classic tree built as a scene graph in code: one trunk (40 stations, 10 nodes),
// 10 branches on it (20 stations, 10 nodes each) and 100 twigs (10 stations each), every stem swept
// from a 16-point circle, evaluated through the polygon stream into an in-memory mesh. Branch scale
// and growth are 1 so that every generation grows fully; gravitropism and the deformation tropism
// are on, as in a plant file. Reported in ns per quad:
// - Tree_Warm: one mesh and one stream reused, emptied but keeping their capacity.
// - Tree_Cold: a fresh mesh and stream every iteration (fresh allocations, first-touch pages). Most
//   of its time goes to the mesh's vectors doubling into fresh pages as the stream fills them.
// Both report their page faults per quad ("faults_per_quad": a fresh page costs microseconds in a
// virtual machine).
// - Floor_Warm / Floor_Cold: the same points, quads and texture quads copied into vectors of their
//   size, kept or fresh every iteration.
// "allocs/stem" counts heap allocations per stem (operator new is replaced in this program only).
// Tree_Warm fails when its last mesh is not, bit for bit, the recorded one
// (tests/loader/ClassicTreeScene.h).
//
// The stage runs take the same 111 stems (1 trunk, 10 branches, 100 twigs, each stem with its own
// parameters) through one stage of the stem at a time, all warm, and are reported per tree:
// - Nodes: the node placement, the integration of the density curve.
// - Curves: every curve value a stem reads (also counted inside the stages below).
// - Frames: the bent path and the walk of its frames.
// - Tropisms: photo- and gravitropism along the spine, the deformation tropism and the size.
// - Sweep: the extrusion of the cross-section into the stream.
// - Stem: the whole `ClassicTree::evaluate` of each stem (links included), without the scene graph.
// After the table the program prints the ratios to the floors and each stage's share of Stem.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ClassicSweep.h"
#include "ClassicTree.h"
#include "ClassicTropism.h"
#include "CountingNew.h"
#include "PageFaults.h"
#include "Extrusion.h"
#include "QuadRate.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/SplineData.h"

#include "../tests/loader/ClassicTreeScene.h"
#include "../tests/loader/MeshHash.h"

namespace {

using treescene::kBranch;
using treescene::kTrunk;
using treescene::kTwig;
using treescene::setGeneration;
constexpr int kSectionPoints = treescene::kSectionPoints;
constexpr int kStems = 1 + 10 + 100;

/// The tree, and the recorded mesh of one evaluation.
struct Scene {
    vd::SceneGraph root;
    vd::MeshData recorded;

    Scene() {
        treescene::build(root);
        evaluate(recorded);
    }

    void evaluate(vd::MeshData& mesh) const {
        vd::OPolygonStream out(mesh, true);
        vd::EHierarchyHelp help(vd::progress);
        root.evaluate(help, out);
        out.flush();
    }
    long long quads() const { return static_cast<long long>(recorded.polygons.size()); }
};

Scene const& scene() {
    static Scene s;
    return s;
}

void perQuad(benchmark::State& state, long before) {
    benchsupport::perQuad(state, scene().quads());
    state.counters["allocs/stem"] =
        benchmark::Counter(static_cast<double>(benchsupport::allocations.load() - before) / kStems,
                           benchmark::Counter::kAvgIterations);
}

void clear(vd::MeshData& mesh) {
    mesh.points.clear();
    mesh.polygons.clear();
    mesh.texturePolygons.clear();
    mesh.selections.clear();
}

/// Fails the case when the last mesh it made is not, bit for bit, the recorded one.
void checkMesh(benchmark::State& state, vd::MeshData const& mesh) {
    if (meshhash::of(mesh) != treescene::kFingerprint)
        state.SkipWithError("the mesh differs from the recorded one");
}

void BM_ClassicTree_Tree_Warm(benchmark::State& state) {
    Scene const& s = scene();
    vd::MeshData mesh;
    s.evaluate(mesh); // grows the mesh to its full size before timing
    long const before = benchsupport::allocations.load();
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        clear(mesh);
        s.evaluate(mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    faults.report(state, s.quads());
    checkMesh(state, mesh);
    perQuad(state, before);
}

void BM_ClassicTree_Tree_Cold(benchmark::State& state) {
    Scene const& s = scene();
    long const before = benchsupport::allocations.load();
    benchsupport::FaultCounter const faults;
    for (auto _ : state) {
        vd::MeshData mesh;
        s.evaluate(mesh);
        benchmark::DoNotOptimize(mesh.points.data());
    }
    faults.report(state, s.quads());
    perQuad(state, before);
}

/// The recorded mesh copied into vectors of its size.
struct FloorMesh {
    std::vector<mt::Point> pts;
    std::vector<vd::Polygon> polys;
    std::vector<vd::TexturePolygon> tex;
    FloorMesh()
        : pts(scene().recorded.points.size()), polys(scene().recorded.polygons.size()),
          tex(scene().recorded.texturePolygons.size()) {}
    void fill() {
        vd::MeshData const& r = scene().recorded;
        for (std::size_t i = 0; i < pts.size(); ++i)
            pts[i] = r.points[i];
        for (std::size_t i = 0; i < polys.size(); ++i) {
            polys[i] = r.polygons[i];
            tex[i] = r.texturePolygons[i];
        }
        benchmark::ClobberMemory();
    }
};

void BM_ClassicTree_Floor_Warm(benchmark::State& state) {
    FloorMesh floor;
    floor.fill(); // first touch of every page before timing
    long const before = benchsupport::allocations.load();
    for (auto _ : state)
        floor.fill();
    perQuad(state, before);
}

// The same into fresh vectors every iteration: the floor of the cold tree.
void BM_ClassicTree_Floor_Cold(benchmark::State& state) {
    scene();
    long const before = benchsupport::allocations.load();
    for (auto _ : state) {
        FloorMesh floor;
        floor.fill();
    }
    perQuad(state, before);
}

// Stages

/// A stem's inputs as `evaluate` reads them, with the states every stem of this tree gets.
struct Stem {
    vd::ClassicTree tree;
    vd::ParameterSetData params;
    vd::SplineData section;
    vd::Node sectionNode; // the primitive child, for the whole stem
    int copies = 1;
    // Outputs of the earlier stages, so that each stage can run alone.
    std::vector<double> nodes;
    vd::ClassicStations stations;
    double length = 0.0;
    vd::ClassicSpline path;
    vd::SpineFrames frames;

    Stem(treescene::Generation const& g, int n) : copies(n) {
        tree.init(params, 1.0);
        setGeneration(params, g);
        section.circle(g.radius, kSectionPoints);
        sectionNode.setSpline(new vd::SplineData(section));
        params.primitive = &sectionNode;
        nodes = vd::ClassicTree::getNodeParameters(curve(20209), params.getFloat(20204), 6, 1.0);
        path = vd::ClassicTree::createTreeSpline(nodes, params.getFloat(20200), params.getFloat(20201), 6,
                                                 params.getFloat(20207), curve(20208), curve(20206),
                                                 tree.shape, curve(20210), stations, length, 1.0);
        frames = vd::ClassicTree::evaluateTreeSpline(params.getFloat(20201), 1.0, 6, path, stations, length,
                                                     tree.shape, 1.0);
    }
    vd::CurveParam const& curve(long id) const { return *params.getCurve(id); }
};

/// The three generations, each stem standing for its copies in the tree.
struct Stems {
    Stem trunk{kTrunk, 1}, branch{kBranch, 10}, twig{kTwig, 100};
    Stem* all[3] = {&trunk, &branch, &twig};
};

Stems& stems() {
    static Stems s;
    return s;
}

/// Runs `stage` on every stem of the tree per iteration; `mesh`, when given, is emptied (keeping
/// its capacity) before each tree, as the warm tree's mesh is.
template <typename Stage> void runStage(benchmark::State& state, Stage stage, vd::MeshData* mesh = nullptr) {
    auto tree = [&] {
        if (mesh)
            clear(*mesh);
        for (Stem* s : stems().all)
            for (int i = 0; i < s->copies; ++i)
                stage(*s);
    };
    tree(); // warm up
    long const before = benchsupport::allocations.load();
    for (auto _ : state)
        tree();
    perQuad(state, before);
}

void BM_ClassicTree_Stage_Nodes(benchmark::State& state) {
    runStage(state, [](Stem& s) {
        std::vector<double> nodes =
            vd::ClassicTree::getNodeParameters(s.curve(20209), s.params.getFloat(20204), 6, 1.0);
        benchmark::DoNotOptimize(nodes.data());
    });
}

/// Every curve value the stem's evaluation reads, read as often: the divergence and the bend or
/// zigzag at each path sample, photo- and gravitropism at each frame, the thickness at each ring,
/// and six curves at each branch node. (These reads are part of the other stages.)
void BM_ClassicTree_Stage_Curves(benchmark::State& state) {
    runStage(state, [](Stem& s) {
        double sum = 0.0;
        std::size_t const samples = s.path.keys().size();
        for (std::size_t i = 0; i < samples; ++i) {
            double const u = static_cast<double>(i) / samples;
            sum += s.curve(20210).evaluate(u) + s.curve(20206).evaluate(u);
        }
        for (auto const& [t, node] : s.stations) {
            sum += s.curve(20216).evaluate(t) + s.curve(20217).evaluate(t) + s.curve(20205).evaluate(t);
            if (node)
                for (long id : {20214L, 20210L, 20211L, 20205L, 20213L, 20212L})
                    sum += s.curve(id).evaluate(t);
        }
        benchmark::DoNotOptimize(sum);
    });
}

void BM_ClassicTree_Stage_Frames(benchmark::State& state) {
    runStage(state, [](Stem& s) {
        vd::ClassicStations stations;
        double length = 0.0;
        vd::ClassicSpline const path = vd::ClassicTree::createTreeSpline(
            s.nodes, s.params.getFloat(20200), s.params.getFloat(20201), 6, s.params.getFloat(20207),
            s.curve(20208), s.curve(20206), s.tree.shape, s.curve(20210), stations, length, 1.0);
        vd::SpineFrames frames = vd::ClassicTree::evaluateTreeSpline(s.params.getFloat(20201), 1.0, 6, path,
                                                                     stations, length, s.tree.shape, 1.0);
        benchmark::DoNotOptimize(frames.data());
    });
}

void BM_ClassicTree_Stage_Tropisms(benchmark::State& state) {
    runStage(state, [](Stem& s) {
        vd::SpineFrames frames = s.frames;
        mt::Matrix const identity;
        vd::ClassicTree::applyClassicTropisms(s.curve(20216), s.curve(20217), frames, identity, 1.0, 1.0);
        for (auto& [t, f] : frames)
            f = vd::conjugateBySize(f * vd::applyDeformationTropism(identity, f, 0, 0.3, 0, t), 1.0);
        benchmark::DoNotOptimize(frames.data());
    });
}

void BM_ClassicTree_Stage_Sweep(benchmark::State& state) {
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, true);
    runStage(
        state,
        [&](Stem& s) {
            vd::makeExtrusionMesh(out, s.frames, s.curve(20205), s.section, mt::Matrix(), 1.0, 1.0, true,
                                  s.curve(20107), nullptr);
            out.flush();
        },
        &mesh);
}

void BM_ClassicTree_Stage_Stem(benchmark::State& state) {
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, true);
    std::vector<vd::LinkSegment> segments;
    runStage(
        state,
        [&](Stem& s) {
            segments.clear();
            s.tree.evaluate(s.params, out, vd::LinkDistributed | vd::LinkEnd | vd::LinkOther, segments, 1.0);
            out.flush();
        },
        &mesh);
}

BENCHMARK(BM_ClassicTree_Tree_Warm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Tree_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Floor_Warm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Floor_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Stage_Nodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Stage_Curves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Stage_Frames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Stage_Tropisms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Stage_Sweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTree_Stage_Stem)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsupport::NsPerQuadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto const find = [&](char const* name) {
        auto it = reporter.nsPerQuad.find(name);
        return it == reporter.nsPerQuad.end() ? 0.0 : it->second;
    };
    double const floorWarm = find("BM_ClassicTree_Floor_Warm"), floorCold = find("BM_ClassicTree_Floor_Cold");
    double const stems = find("BM_ClassicTree_Stage_Stem");
    std::printf("\nthree-generation classic tree: %d stems, %lld quads\n", kStems, scene().quads());
    std::printf(
        "ns per quad; warm runs against the warm floor, cold against the cold floor; stages as a share\n"
        "of the stems' own evaluation (Stage_Stem):\n");
    for (auto const& [name, ns] : reporter.nsPerQuad) {
        bool const cold = name.find("Cold") != std::string::npos;
        double const floor = cold ? floorCold : floorWarm;
        std::printf("  %-32s %9.2f ns  floor x %7.2f", name.c_str(), ns, floor > 0 ? ns / floor : 0.0);
        if (name.find("Stage_") != std::string::npos && stems > 0)
            std::printf("  stems %5.1f %%", 100.0 * ns / stems);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
