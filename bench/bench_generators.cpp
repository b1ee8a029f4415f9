// A phyllotaxis generator object of 200 leaves (each a one-quad polygon object) on a half-circle
// profile, rebuilt inside the host stand-in: in merge mode (the leaves merged into one polygon
// object) and in multiply mode (one copy object per leaf, each with its data tag). Every
// iteration marks the generator changed and evaluates the document, so each one is a full
// rebuild (warm: the document, plug-in and registrations stay; the cache is rebuilt).
//
// The floor, BM_EngineOnly, is the same plant without host objects: the phyllotaxis component
// evaluated over an in-memory parameter set and profile, and the leaf's four points placed on
// every frame into an in-memory mesh whose buffers are reused (warm).
//
// After the table the program prints ns per leaf ("quad") and each host case's ratio to the
// floor, from the fastest of the repetitions: run it with --benchmark_repetitions=5.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Main.h"
#include "PathParams.h"
#include "QuadRate.h"
#include "Session.h"
#include "VerdoObjectData.h"
#include "../tests/core/SplineNode.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/Phyllotaxis.h"
#include "vd/PolygonStream.h"
#include "vd/SplineData.h"

namespace {

constexpr int leaves = 200;
constexpr int profilePoints = 33;

class PhyllotaxisObject : public vd::Phyllotaxis, public VerdoObjectData {
public:
    static NodeData* Alloc() { return new PhyllotaxisObject; }
};

/// The profile in host axes: a half circle of radius 100 in the xy plane, from the bottom up.
Vector64 profilePoint(int k) {
    double const a = -std::numbers::pi / 2 + k * std::numbers::pi / (profilePoints - 1);
    return {100 * std::cos(a), 100 * std::sin(a), 0};
}

Vector64 const leafPoints[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};

/// A host session with the plug-in's data tag, curve type and the phyllotaxis object, and one
/// document holding the generator.
struct HostScene {
    host::Session session;
    BaseDocument* doc = nullptr;
    BaseObject* phyllotaxis = nullptr;

    explicit HostScene(bool multiply) {
        session.setPluginFolder(Filename(VERDO_SOURCE_DIR));
        session.load(c4d_main);
        RegisterObjectPlugin(1009762, String("Phyllotaxis"), OBJECT_GENERATOR | OBJECT_INPUT, PhyllotaxisObject::Alloc,
                             String("Ophyllotaxis"), String(""), String(""), 0);
        doc = session.newDocument();
        phyllotaxis = BaseObject::Alloc(1009762);
        doc->InsertObject(phyllotaxis, nullptr, nullptr);
        phyllotaxis->GetDataInstance()->SetFloat(1500, leaves);
        phyllotaxis->GetDataInstance()->SetBool(1115, multiply);
        SplineObject* profile = SplineObject::Alloc(profilePoints, SPLINETYPE_LINEAR);
        for (int k = 0; k < profilePoints; ++k)
            profile->GetPointW()[k] = profilePoint(k);
        profile->InsertUnderLast(phyllotaxis);
        PolygonObject* leaf = PolygonObject::Alloc(4, 1);
        for (int k = 0; k < 4; ++k)
            leaf->GetPointW()[k] = leafPoints[k];
        leaf->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
        leaf->SetName(String("Leaf"));
        leaf->InsertUnderLast(phyllotaxis);
    }
    void rebuild() {
        phyllotaxis->SetDirty(DIRTYFLAGS_DATA);
        session.evaluate(doc);
    }
};

/// The leaves in the generator's cache: merged polygons, or copies.
Int32 leavesMade(BaseObject const* cache, bool multiply) {
    if (!cache)
        return 0;
    if (!multiply)
        return cache->GetType() == Opolygon ? static_cast<PolygonObject const*>(cache)->GetPolygonCount() : 0;
    Int32 n = 0;
    for (BaseObject const* c = cache->GetDown(); c; c = c->GetNext())
        ++n;
    return n;
}

void hostRebuild(benchmark::State& state, bool multiply) {
    HostScene scene(multiply);
    scene.rebuild();
    if (leavesMade(scene.phyllotaxis->GetCache(), multiply) != leaves) {
        state.SkipWithError("the generator did not make its leaves");
        return;
    }
    for (auto _ : state) {
        scene.rebuild();
        benchmark::DoNotOptimize(scene.phyllotaxis->GetCache());
    }
    benchsupport::perQuad(state, leaves);
}

void BM_HostMerge(benchmark::State& state) {
    hostRebuild(state, false);
}

void BM_HostMultiply(benchmark::State& state) {
    hostRebuild(state, true);
}

void BM_EngineOnly(benchmark::State& state) {
    vd::SplineData profile;
    profile.init(profilePoints, 1);
    for (int k = 0; k < profilePoints; ++k) {
        Vector64 const h = profilePoint(k);
        profile.setLinearPoint(static_cast<unsigned>(k), double(k) / (profilePoints - 1), mt::Point(h.x, h.z, h.y));
    }
    profile.setSegment(0, profilePoints, false);
    vdtest::SplineNode node(&profile);
    benchsupport::PathParams params;
    vd::Phyllotaxis component;
    component.init(params, 100.0);
    params.setFloat(1500, leaves);
    params.path = &node;
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> links;
    for (auto _ : state) {
        links.clear();
        mesh.points.clear();
        mesh.polygons.clear();
        mesh.texturePolygons.clear();
        vd::OPolygonStream none(mesh, true);
        component.evaluate(params, none, vd::LinkDistributed, links, 1.0);
        for (vd::LinkSegment const& s : links) {
            unsigned firstPoint = 0, firstPoly = 0;
            mesh.enlarge(static_cast<unsigned>(4 * s.links.size()), static_cast<unsigned>(s.links.size()), firstPoint,
                         firstPoly);
            for (vd::Link const& l : s.links) {
                for (int k = 0; k < 4; ++k)
                    mesh.setPoint(firstPoint + k, l.frame * mt::Point(leafPoints[k].x, leafPoints[k].z, leafPoints[k].y));
                mesh.setPolygon(firstPoly++, vd::Polygon(firstPoint, firstPoint + 1, firstPoint + 2, firstPoint + 3, -1));
                firstPoint += 4;
            }
        }
        benchmark::DoNotOptimize(mesh.getPointCount());
    }
    benchsupport::perQuad(state, leaves);
}

BENCHMARK(BM_EngineOnly);
BENCHMARK(BM_HostMerge);
BENCHMARK(BM_HostMultiply);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::runAndPrintRatios(argc, argv, [](std::string const& name) {
        return name.rfind("BM_Host", 0) == 0 ? std::string("BM_EngineOnly") : std::string();
    });
}
