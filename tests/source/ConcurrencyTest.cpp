// Evaluations of different scenes and documents on different threads at once. A host evaluates
// the user's document while a render evaluates its copy on another thread; neither may see what
// the other writes. Eight threads each evaluate, many times over, a table of scenes that between
// them reach every component, the triangulation of caps and the plug-in's generators and import:
// every evaluation must give, bit for bit, the mesh that one thread alone gives.

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "../loader/MeshHash.h"
#include "../loader/RandomPlant.h"
#include "../loader/ScenePlant.h"
#include "BranchSweep.h"
#include "Evaluation.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "VdrImportSupport.h"
#include "mt/Matrix.h"
#include "vd/Expression.h"

namespace {

constexpr int kThreads = 8;
/// Each thread evaluates every scene this many times: enough for the old file-wide edge table to
/// crash every run, few enough for the sanitizer builds on two cores.
constexpr int kRounds = 6;

using Fingerprint = std::uint64_t;

// Engine scenes

/// Branch caps: rings of 5 to 24 corners, round and wavy, each closing a tube at both ends. Every
/// ring of more than four corners goes through the triangulation and its edge flips.
Fingerprint caps() {
    vd::MeshData mesh;
    {
        vd::OPolygonStream out(mesh, true);
        std::vector<mt::Point> ring;
        for (int n = 5; n <= 24; ++n) {
            ring.clear();
            for (int i = 0; i < n; ++i) {
                double const a = 2.0 * std::numbers::pi * i / n;
                double const r = 1.0 + 0.3 * std::sin(3.0 * a) * (n % 2);
                ring.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
            }
            mt::Matrix const frame = mt::translate<double>(mt::Vector(0.0, 0.0, n));
            vd::branch::writeCap(out, ring, frame, false, "C1");
            vd::branch::writeCap(out, ring, frame, true, "C2");
        }
    }
    return meshhash::of(mesh);
}

Fingerprint importedMesh(std::string const& text) {
    scenetest::Import const in = scenetest::importText(text);
    return in.loaded && in.evaluated ? meshhash::of(in.mesh) : 0;
}

// Every solid the plant files know, a deformer over two of them, at their smallest and larger
// resolutions.
char const* const kSolids = R"vdr(Version 0.93
Model {
Struct {
Name "Cam"
Camera {
}
Children {
"Box"
"Sphere"
"Cylinder"
"Cone"
"Disc"
"Square"
"Triangle"
"Pull"
}
}
Struct {
Name "Box"
Primitive {
Type "Box"
Resolution 3
}
}
Struct {
Name "Sphere"
Primitive {
Type "Sphere"
Resolution 7
Translation {2,-50,50} {0,-50,50} {0,-50,50}
}
}
Struct {
Name "Cylinder"
Primitive {
Type "Cylinder"
Resolution 5
Translation {-2,-50,50} {0,-50,50} {0,-50,50}
}
}
Struct {
Name "Cone"
Primitive {
Type "Cone"
Resolution 6
Translation {0,-50,50} {2,-50,50} {0,-50,50}
}
}
Struct {
Name "Disc"
Primitive {
Type "Circle"
Resolution 9
Translation {0,-50,50} {-2,-50,50} {0,-50,50}
}
}
Struct {
Name "Square"
Primitive {
Type "Square"
Resolution 4
}
}
Struct {
Name "Triangle"
Primitive {
Type "Triangle1"
Resolution 2
}
}
Struct {
Name "Pull"
Primitive {
Type "Attractor"
}
Children {
"Sphere"
"Box"
}
}
}
)vdr";

// Host documents

/// Folds the host's geometry into a fingerprint: points, polygons and lines, in document order.
class HostPrint {
public:
    void add(BaseObject const* op) {
        for (; op; op = op->GetNext()) {
            h_.add(static_cast<std::uint64_t>(op->GetType()));
            if (op->GetType() == Opolygon) {
                auto const* p = static_cast<PolygonObject const*>(op);
                points(p->GetPointR(), p->GetPointCount());
                h_.add(p->GetPolygonCount());
                for (Int32 i = 0; i < p->GetPolygonCount(); ++i) {
                    CPolygon const& q = p->GetPolygonR()[i];
                    h_.add(q.a);
                    h_.add(q.b);
                    h_.add(q.c);
                    h_.add(q.d);
                }
            }
            if (BaseObject const* form = host::deformedForm(op); form && form->GetType() == Oline) {
                auto const* line = static_cast<LineObject const*>(form);
                points(line->GetPointR(), line->GetPointCount());
            }
            add(op->GetCache());
            add(op->GetDown());
        }
    }
    Fingerprint value() const { return h_.value(); }

private:
    void points(Vector64 const* p, Int32 n) {
        h_.add(n);
        for (Int32 i = 0; i < n; ++i) {
            h_.add(p[i].x);
            h_.add(p[i].y);
            h_.add(p[i].z);
        }
    }
    meshhash::Fnv1a h_;
};

/// A square leaf of 4 points.
PolygonObject* leaf() {
    PolygonObject* p = PolygonObject::Alloc(4, 1);
    p->GetPointW()[1] = Vector64(4, 0, 0);
    p->GetPointW()[2] = Vector64(4, 4, 0);
    p->GetPointW()[3] = Vector64(0, 4, 0);
    p->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    return p;
}

BaseObject* under(BaseObject* parent, Int32 type) {
    BaseObject* op = BaseObject::Alloc(type);
    if (op)
        op->InsertUnderLast(parent);
    return op;
}

/// The user's plant of generators, made from the menu: a capped branch with a leafy phyllotaxis
/// and a tropism on its path, a capped branch with a deviation on its path, a branch along a
/// curvature spline, a hydra of spheres and a variation between two leaves.
bool buildPlant(plugintest::PluginHost& host, BaseDocument* doc) {
    host.setActiveDocument(doc);
    BaseObject* branch = host.createFromMenu(PluginId::BranchObject);
    BaseObject* phyllotaxis = host.createFromMenu(PluginId::PhyllotaxisObject);
    if (!branch || !phyllotaxis)
        return false;
    branch->GetDataInstance()->SetBool(1130, true);
    branch->GetDataInstance()->SetBool(1131, true);
    branch->GetDataInstance()->SetFloat(1301, 4.0);
    phyllotaxis->GetDataInstance()->SetFloat(1500, 12.0);
    leaf()->InsertUnderLast(phyllotaxis);
    phyllotaxis->InsertUnderLast(branch);
    if (!under(branch->GetDown()->GetNext(), PluginId::TropismObject))
        return false;

    BaseObject* kinked = host.createFromMenu(PluginId::BranchObject);
    if (!kinked || !under(kinked->GetDown()->GetNext(), PluginId::DeviationObject))
        return false;
    kinked->GetDataInstance()->SetBool(1130, true);
    kinked->GetDataInstance()->SetBool(1131, true);

    BaseObject* curved = host.createFromMenu(PluginId::BranchObject);
    BaseObject* curvature = BaseObject::Alloc(PluginId::CurvatureSpline);
    if (!curved || !curvature)
        return false;
    BaseObject* path = curved->GetDown()->GetNext();
    BaseObject::Free(path);
    curvature->InsertUnderLast(curved);

    BaseObject* hydra = BaseObject::Alloc(PluginId::HydraObject);
    BaseObject* variation = BaseObject::Alloc(PluginId::VariationObject);
    if (!hydra || !variation || !under(hydra, Osphere))
        return false;
    doc->InsertObject(hydra, nullptr, nullptr);
    doc->InsertObject(variation, nullptr, nullptr);
    leaf()->InsertUnderLast(variation);
    PolygonObject* other = leaf();
    other->GetPointW()[2] = Vector64(6, 6, 0);
    other->InsertUnderLast(variation);
    return true;
}

void markChanged(BaseObject* op) {
    for (; op; op = op->GetNext()) {
        op->SetDirty(DIRTYFLAGS_DATA);
        markChanged(op->GetDown());
    }
}

/// Rebuilds every generator of the document and fingerprints what it made.
Fingerprint evaluatePlant(plugintest::PluginHost& host, BaseDocument* doc) {
    markChanged(doc->GetFirstObject());
    host.evaluate(doc);
    HostPrint print;
    print.add(doc->GetFirstObject());
    return print.value();
}

/// Imports the plant file as one mesh into a fresh document, through the plug-in's importer.
Fingerprint importPlant(plugintest::PluginHost& host, std::string const& file) {
    BaseDocument* doc = BaseDocument::Alloc();
    host::Session::Import const in = host.importFile(doc, Filename(file.c_str()), importtest::kFilter);
    HostPrint print;
    print.add(doc->GetFirstObject());
    BaseDocument::Free(doc);
    return in.error == FILEERROR_NONE ? print.value() : 0;
}

// The table

struct Scene {
    char const* name;
    /// Evaluates the scene on the thread numbered `thread` (0 to kThreads; kThreads is the
    /// reference evaluation).
    std::function<Fingerprint(int thread)> evaluate;
    char const* why;
};

class Concurrency : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.start());
        for (BaseDocument*& doc : documents) {
            doc = host.newDocument();
            ASSERT_TRUE(buildPlant(host, doc));
        }
        host.setActiveDocument(nullptr);
    }

    plugintest::PluginHost host;
    std::array<BaseDocument*, kThreads + 1> documents{};
};

TEST_F(Concurrency, EveryThreadGetsTheMeshOneThreadGets) {
    std::string const rich = importtest::readFile(importtest::dataFile("scene_rich.vdr"));
    std::string const flower = importtest::readFile(importtest::dataFile("tree_with_box_flower.vdr"));
    std::string const imported = importtest::dataFile("scene_leaf.vdr");
    Scene const scenes[] = {
        {"caps", [](int) { return caps(); }, "rings of 5 to 24 corners: the triangulation and its edge flips"},
        {"rich scene", [&](int) { return importedMesh(rich); },
         "every classic component once, with prune, instances and switches"},
        {"tree with a box flower", [&](int) { return importedMesh(flower); }, "trees, leaves, a phi-ball of boxes"},
        {"solids", [](int) { return importedMesh(kSolids); }, "every solid and an attractor over two of them"},
        {"random plant",
         [](int) {
             vd::ExprFuncRnd::random().seed(mt::Random::kDefaultSeed);
             return importedMesh(randomplant::kText);
         },
         "curves drawing random numbers from a generator restarted on this thread"},
        {"generators", [&](int thread) { return evaluatePlant(host, documents[static_cast<std::size_t>(thread)]); },
         "a document per thread: branches with caps, phyllotaxis, hydra, variation, curvature, tropism, deviation"},
        {"import", [&](int) { return importPlant(host, imported); }, "the plug-in's mesh import into a new document"},
    };
    std::size_t const n = std::size(scenes);

    // One thread alone.
    std::vector<Fingerprint> reference(n);
    for (std::size_t s = 0; s < n; ++s) {
        reference[s] = scenes[s].evaluate(kThreads);
        ASSERT_NE(reference[s], 0u) << scenes[s].name << " makes nothing";
        EXPECT_EQ(scenes[s].evaluate(kThreads), reference[s]) << scenes[s].name << " repeats itself on one thread";
    }

    // Eight at once, each starting at another scene so that different scenes meet too.
    std::vector<std::vector<Fingerprint>> seen(kThreads, std::vector<Fingerprint>(n * kRounds));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < n * kRounds; ++k) {
                std::size_t const s = (k + static_cast<std::size_t>(t)) % n;
                seen[static_cast<std::size_t>(t)][k] = scenes[s].evaluate(t);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (std::size_t k = 0; k < n * kRounds; ++k) {
            std::size_t const s = (k + static_cast<std::size_t>(t)) % n;
            Fingerprint const got = seen[static_cast<std::size_t>(t)][k];
            if (got != reference[s]) {
                char hex[2][32];
                std::snprintf(hex[0], sizeof hex[0], "0x%016" PRIx64, got);
                std::snprintf(hex[1], sizeof hex[1], "0x%016" PRIx64, reference[s]);
                ADD_FAILURE() << scenes[s].name << " (" << scenes[s].why << ") on thread " << t << ", evaluation "
                              << k / n << ": " << hex[0] << " where one thread gives " << hex[1];
            }
        }
}

} // namespace
