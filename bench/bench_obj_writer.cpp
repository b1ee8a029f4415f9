// What verdo-host's OBJ writer costs against what it writes. Warm: the host, the plug-in and the
// plant's document stay; each iteration writes the files anew (into a scratch folder).
//
// Cases:
// - WriteObj: the OBJ and MTL of a plant of a few hundred thousand faces (the sample with eight
//   times its branches, twigs and leaves per level: 220,676 faces), imported in mesh mode; reported per byte of
//   the two files.
// - Fwrite: the floor, the same bytes written with one fwrite a file.
// - Import: opening the same plant through the plug-in's importer and evaluating the document,
//   per byte of the files it leads to. ImportCollect: the same and collecting the document's
//   geometry, which `verdo-host import` does with or without an OBJ to write.
// - ManyGroups/n: n polygon objects of one name (a box each), per group: the unique names of the
//   groups must cost the same per group at every n.
//
// Times are wall-clock (the files are written through the kernel). After the table the program prints each case's fastest ns per unit, the writer against its
// floor, the writer against the import, and the cost per group at the most groups against the
// fewest. Run it with --benchmark_repetitions=5 on a busy machine and read the fastest repetition.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry.h"
#include "ObjWriter.h"
#include "PluginHost.h"
#include "QuadRate.h"
#include "c4d.h"

namespace {

namespace fs = std::filesystem;

/// Records that each iteration handles `units` units (bytes or groups).
void perUnit(benchmark::State& state, long long units) {
    state.counters["units_per_s"] =
        benchmark::Counter(static_cast<double>(units), benchmark::Counter::kIsIterationInvariantRate);
}

std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The sample plant with eight times its branches, twigs and leaves per level (each stem keeping
/// its rings at its nodes).
std::string largePlant() {
    std::string text = readFile(fs::path(VERDO_SOURCE_DIR) / "samples" / "plant.vdr");
    std::pair<char const*, char const*> const more[] = {
        {"Segments {9,1,100}\nBranch_Num {7,1,100}", "Segments {58,1,100}\nBranch_Num {56,1,100}"},
        {"Segments {6,1,100}\nBranch_Num {4,1,100}", "Segments {34,1,100}\nBranch_Num {32,1,100}"},
        {"Segments {7,1,100}\nBranch_Num {5,1,100}", "Segments {42,1,100}\nBranch_Num {40,1,100}"},
    };
    for (auto const& [from, to] : more) {
        std::size_t const at = text.find(from);
        if (at == std::string::npos)
            std::abort();
        text.replace(at, std::string(from).size(), to);
    }
    return text;
}

/// The plant imported once, evaluated and collected, with what the writer needs.
struct Plant {
    benchsupport::PluginHost host{"verdo_bench_obj_"};
    std::string file;
    BaseDocument* doc = nullptr;
    cli::Geometry geometry;
    std::vector<BaseMaterial*> materials;
    cli::TextureFiles textures;
    std::string obj;
    /// The bytes of the OBJ and MTL the writer makes.
    std::string bytes;

    Plant() {
        file = (host.folder / "large.vdr").string();
        std::ofstream(file, std::ios::binary) << largePlant();
        doc = importPlant();
        geometry = cli::collectGeometry(doc);
        for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
            materials.push_back(m);
        textures = cli::TextureFiles(file);
        obj = (host.folder / "large.obj").string();
        write();
        bytes = readFile(obj) + readFile(cli::mtlPathFor(obj));
        std::printf("plant: %d faces, %d points, %zu polygon objects, OBJ and MTL %.1f MB\n",
                    geometry.polygonCount(), geometry.pointCount(), geometry.meshes.size(), bytes.size() / 1e6);
    }
    ~Plant() { BaseDocument::Free(doc); }
    Plant(Plant const&) = delete;
    Plant& operator=(Plant const&) = delete;

    /// A fresh document holding the evaluated plant.
    BaseDocument* importPlant() {
        host.loader->GetDataInstance()->SetInt32(VdrImportSetting::Mode, static_cast<Int32>(VdrImportMode::Mesh));
        BaseDocument* d = BaseDocument::Alloc();
        if (host.session.importFile(d, Filename(file.c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS).error !=
            FILEERROR_NONE)
            std::abort();
        host.session.evaluate(d);
        host.session.clearOutput();
        return d;
    }

    void write() const {
        std::string error;
        std::vector<std::string> warnings;
        if (!cli::writeObj(geometry, materials, textures, obj, error, warnings)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
};

Plant& plant() {
    static Plant p;
    return p;
}

void BM_WriteObj(benchmark::State& state) {
    Plant const& p = plant();
    for (auto _ : state)
        p.write();
    perUnit(state, static_cast<long long>(p.bytes.size()));
}
BENCHMARK(BM_WriteObj)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fwrite(benchmark::State& state) {
    Plant const& p = plant();
    std::string const path = (p.host.folder / "floor.obj").string();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(p.bytes.data(), 1, p.bytes.size(), f) != p.bytes.size() || std::fclose(f) != 0)
            std::abort();
    }
    perUnit(state, static_cast<long long>(p.bytes.size()));
}
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Opening the plant and evaluating it; with `collect`, also collecting its geometry.
void importPlant(benchmark::State& state, bool collect) {
    Plant& p = plant();
    for (auto _ : state) {
        BaseDocument* d = p.importPlant();
        if (collect)
            benchmark::DoNotOptimize(cli::collectGeometry(d).meshes.size());
        state.PauseTiming();
        BaseDocument::Free(d);
        state.ResumeTiming();
    }
    perUnit(state, static_cast<long long>(p.bytes.size()));
}

void BM_Import(benchmark::State& state) {
    importPlant(state, false);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportCollect(benchmark::State& state) {
    importPlant(state, true);
}
BENCHMARK(BM_ImportCollect)->Unit(benchmark::kMillisecond)->UseRealTime();

/// n boxes, all named "Box".
cli::Geometry boxes(int n) {
    cli::MeshPart box;
    box.name = "Box";
    for (int i = 0; i < 8; ++i)
        box.points.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    box.polygons = {CPolygon(0, 2, 3, 1), CPolygon(4, 5, 7, 6), CPolygon(0, 1, 5, 4),
                    CPolygon(2, 6, 7, 3), CPolygon(0, 4, 6, 2), CPolygon(1, 3, 7, 5)};
    box.materials.assign(box.polygons.size(), nullptr);
    box.placements.assign(box.polygons.size(), {0.0, 0.0, 1.0, 1.0});
    cli::Geometry g;
    g.meshes.assign(static_cast<std::size_t>(n), box);
    return g;
}

void BM_ManyGroups(benchmark::State& state) {
    int const n = static_cast<int>(state.range(0));
    cli::Geometry const g = boxes(n);
    std::string const obj = (plant().host.folder / "groups.obj").string();
    for (auto _ : state) {
        std::string error;
        std::vector<std::string> warnings;
        if (!cli::writeObj(g, {}, cli::TextureFiles(), obj, error, warnings))
            std::abort();
    }
    perUnit(state, n);
}
BENCHMARK(BM_ManyGroups)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    plant();
    benchsupport::NsPerQuadReporter reporter("units_per_s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // By case name, without the "/real_time" every case carries.
    std::map<std::string, double> ns;
    for (auto const& [name, v] : reporter.nsPerQuad)
        ns[name.substr(0, name.find("/real_time"))] = v;
    std::printf("\nns per byte or group (fastest repetition):\n");
    for (auto const& [name, v] : ns)
        std::printf("  %-28s %10.3f\n", name.c_str(), v);
    auto ratio = [&](char const* what, std::string const& a, std::string const& b) {
        if (ns.count(a) && ns.count(b))
            std::printf("  %-40s %8.2f\n", what, ns.at(a) / ns.at(b));
    };
    std::printf("\n");
    if (ns.count("BM_WriteObj") && ns.count("BM_Fwrite"))
        std::printf("  writer %.0f MB/s, fwrite floor %.0f MB/s\n", 1e3 / ns.at("BM_WriteObj"), 1e3 / ns.at("BM_Fwrite"));
    ratio("writer / fwrite floor", "BM_WriteObj", "BM_Fwrite");
    ratio("writer / import", "BM_WriteObj", "BM_Import");
    ratio("writer / import and collecting", "BM_WriteObj", "BM_ImportCollect");
    std::string first, last;
    for (auto const& [name, v] : ns)
        if (name.rfind("BM_ManyGroups/", 0) == 0) {
            int const n = std::stoi(name.substr(14));
            if (first.empty() || n < std::stoi(first.substr(14)))
                first = name;
            if (last.empty() || n > std::stoi(last.substr(14)))
                last = name;
        }
    if (!first.empty())
        ratio(("per group, " + last.substr(14) + " / " + first.substr(14) + " groups").c_str(), last, first);
    // The fewest groups also carry the fixed cost of making and renaming two files.
    if (ns.count("BM_ManyGroups/16000") && ns.count("BM_ManyGroups/64000"))
        ratio("per group, 64000 / 16000 groups", "BM_ManyGroups/64000", "BM_ManyGroups/16000");
    benchmark::Shutdown();
    return 0;
}
