// The plant-file import as a user's host runs it: arbitrary bytes written as a ".vdr" file and
// opened through the host's file import, which hands it to the registered scene loader, once as
// a mesh and once as component objects, each into a fresh document that is then evaluated as the
// host does before drawing. The host stand-in and the plug-in start once and stay for the run.
// Besides crashes and sanitizer reports (leaks included, at the end of the run) it traps when an
// import answers anything but success or the read error, when a failed import changed its
// document, and when a polygon object anywhere in a document (caches included) indexes a point it
// does not hold.
//
// The first byte chooses: bit 0 set puts the header "Version 0.93" before the bytes, so that half
// the inputs are identified and parsed deep; bit 1 set loads with the unit scale 100, clear with
// 0.01, so that sizes of both kinds are met.
//
// Bounds, so that no input can legitimately ask for minutes of work (as in the scene loader's
// target):
// - inputs longer than 1 MiB are skipped (the import costs what the file holds, so the bound
//   only keeps each run short);
// - the loader's settings bound the load: counts to at most 24, profile and lattice lists to 64
//   points, at most 10000 objects (then the load fails, as a loader out of room would);
// - the import and the evaluation stop (by an exception from the progress channel) after 20000
//   node evaluations each, and placements along links stop (the evaluation thread asks for a
//   break) after 20000 tests.
// Generators may nest as deep as a file makes them: the stand-in evaluates each object once per
// copy that shows it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "../tests/source/PluginHost.h"
#include "Console.h"
#include "PluginIds.h"
#include "VdrLoader.h"
#include "c4d.h"
#include "vd/Message.h"
#include "vd/VdrLoader.h"

namespace {

constexpr int maxCount = 24;
constexpr int maxPoints = 64;
constexpr int maxObjects = 10000;
constexpr std::size_t maxInput = 1 << 20;
constexpr long maxEvaluations = 20000;
constexpr Int32 maxBreakTests = 20000;

/// Thrown to end an import or evaluation that has done its share.
struct Exhausted {};

/// The plug-in's own progress receiver, which also counts node evaluations (each sets one
/// progress value) and ends the work past the bound.
class Budget : public vd::ProgressHandler {
public:
    void init(std::string const& title) override { c4dprogress.init(title); }
    void clear() override { c4dprogress.clear(); }
    void spin() override { c4dprogress.spin(); }
    void setVal(double fraction) override {
        c4dprogress.setVal(fraction);
        if (++evaluations > maxEvaluations)
            throw Exhausted();
    }
    bool getCancel() const override { return c4dprogress.getCancel(); }

    long evaluations = 0;
};

/// The host with the plug-in started, the loader's bounds set, and a scratch folder of this
/// process (parallel fuzzing jobs each have their own).
struct Harness {
    Harness() {
        if (!host.start())
            std::abort();
        loader = host.sceneLoader(PluginId::SceneLoader);
        if (!loader)
            std::abort();
        BaseContainer* bc = loader->GetDataInstance();
        bc->SetInt32(static_cast<Int32>(vd::ImportSetting::CountBound), maxCount);
        bc->SetInt32(static_cast<Int32>(vd::ImportSetting::PointBound), maxPoints);
        bc->SetInt32(static_cast<Int32>(vd::ImportSetting::ObjectBound), maxObjects);
        folder = std::filesystem::temp_directory_path() / ("verdo_fuzz_import_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        file = (folder / "plant.vdr").string();
        vd::progress.setHandler(&budget);
    }
    ~Harness() {
        vd::progress.setHandler(&c4dprogress);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    Harness(Harness const&) = delete;
    Harness& operator=(Harness const&) = delete;

    plugintest::PluginHost host;
    BaseSceneLoader* loader = nullptr;
    Budget budget;
    std::filesystem::path folder;
    std::string file;
};

/// Traps on a polygon object below `op` (its caches included) that indexes a missing point.
void checkPolygons(BaseObject* op) {
    for (; op; op = op->GetNext()) {
        if (op->GetType() == Opolygon) {
            auto const* poly = static_cast<PolygonObject const*>(op);
            Int32 const n = poly->GetPointCount();
            CPolygon const* p = poly->GetPolygonR();
            for (Int32 i = 0; i < poly->GetPolygonCount(); ++i)
                for (Int32 k : {p[i].a, p[i].b, p[i].c, p[i].d})
                    if (k < 0 || k >= n)
                        std::abort();
        }
        checkPolygons(op->GetCache());
        checkPolygons(op->GetDown());
    }
}

/// Imports the file in `mode` into a fresh document, evaluates it and frees it.
void importAs(Harness& h, VdrImportMode mode) {
    h.loader->GetDataInstance()->SetInt32(VdrImportSetting::Mode, static_cast<Int32>(mode));
    BaseDocument* doc = BaseDocument::Alloc();
    if (!doc)
        return;
    h.host.setActiveDocument(doc);
    h.budget.evaluations = 0;
    try {
        host::Session::Import const result =
            h.host.importFile(doc, Filename(h.file.c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS);
        if (result.error != FILEERROR_NONE) {
            if (result.error != FILEERROR_READ && result.error != FILEERROR_OPEN)
                std::abort();
            // A failed import leaves the document as it was.
            if (doc->GetFirstObject() || doc->GetFirstMaterial())
                std::abort();
        }
        h.budget.evaluations = 0;
        h.host.breakAfterTests(maxBreakTests);
        h.host.evaluate(doc);
    } catch (Exhausted const&) {
    }
    checkPolygons(doc->GetFirstObject());
    h.host.setActiveDocument(nullptr);
    BaseDocument::Free(doc);
    h.host.clearOutput();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size > maxInput)
        return 0;
    static Harness h;
    {
        std::ofstream out(h.file, std::ios::binary | std::ios::trunc);
        if (size > 0 && (data[0] & 1))
            out << "Version 0.93\n";
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();
    }
    h.loader->GetDataInstance()->SetFloat(VdrImportSetting::UnitScale, size > 0 && (data[0] & 2) ? 100.0 : 0.01);
    importAs(h, VdrImportMode::Mesh);
    importAs(h, VdrImportMode::Objects);
    return 0;
}
