// What an import costs against what the file holds: generated plant files of four kinds, each at
// four sizes doubling from the smallest, opened through the plug-in's registered importer in the
// host stand-in as `verdo-host import` opens them, in mesh mode (the scene graph built, printed
// and evaluated into one polygon object) and in object mode (the version-4 objects made). Each
// iteration imports into a fresh document and frees it (warm: the host, the plug-in and the
// importer stay); the heap peak of one more import per case is measured apart, untimed.
//
// Kinds of file:
// - switches: a camera holding n boxes, each under 120 variations from its switch words (eight
//   words 0x0001: bit 0 set, so that copy index 0 runs the whole chain), 60 bytes of switch words
//   a box;
// - chains: a camera holding 16 chains of plain structs n deep, a box at each bottom (the deepest
//   240, below the nesting limit);
// - wide: a camera holding n plain structs side by side, each with a box;
// - points: one surface of revolution whose profile holds n points, one ring each;
// - refused: the switches of one box made of n words 0x0000, as in the file that once took
//   minutes: the walk refuses it at the nesting limit, so only the reading is left to cost.
//
// After the table the program prints, per kind and mode, each size's time and heap peak per
// byte of file, and the ratio of the largest file's to the smallest's (the floor of its kind):
// above 3, a cost grows faster than the file, and the program then ends with 1. Below 1, a fixed
// cost of every import weighs on the small files. Run it with --benchmark_repetitions=3 on a busy machine: each case counts its
// fastest repetition.

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AllocatorPeak.h"
#include "FastestReporter.h"
#include "PluginHost.h"
#include "c4d.h"

namespace {

/// One struct: name, body lines and blocks, and children.
std::string structBlock(std::string const& name, std::string const& body, std::vector<std::string> const& children) {
    std::ostringstream text;
    text << "Struct {\nName \"" << name << "\"\n" << body;
    if (!children.empty()) {
        text << "Children {\n";
        for (std::string const& c : children)
            text << '"' << c << "\"\n";
        text << "}\n";
    }
    text << "}\n";
    return text.str();
}

/// A prefix followed by a number.
std::string numbered(std::string const& prefix, int n) {
    std::ostringstream text;
    text << prefix << n;
    return text.str();
}

std::string const box = "Primitive {\nType \"Box\"\n}\n";

/// A file of a camera "Cam" holding `roots`, with the other structs given.
std::string plantFile(std::vector<std::string> const& roots, std::string const& structs) {
    std::ostringstream text;
    text << "Version 0.93\nModel {\n" << structBlock("Cam", "Camera {\n}\n", roots) << structs << "}\n";
    return text.str();
}

std::string switchesFile(int n) {
    std::string const words = "Switch {\n0x0001,0x0001,0x0001,0x0001,0x0001,0x0001,0x0001,0x0001\n}\n";
    std::vector<std::string> roots;
    std::string structs;
    for (int i = 0; i < n; ++i) {
        roots.push_back(numbered("S", i));
        structs += structBlock(roots.back(), box + words, {});
    }
    return plantFile(roots, structs);
}

std::string chainsFile(int depth) {
    std::vector<std::string> roots;
    std::string structs;
    for (int c = 0; c < 16; ++c) {
        std::string const prefix = numbered("C", c) + "_";
        roots.push_back(numbered(prefix, 0));
        for (int k = 0; k < depth; ++k) {
            bool const last = k + 1 == depth;
            structs += structBlock(numbered(prefix, k), last ? box : "",
                                   last ? std::vector<std::string>{} : std::vector{numbered(prefix, k + 1)});
        }
    }
    return plantFile(roots, structs);
}

std::string wideFile(int n) {
    std::vector<std::string> roots;
    std::string structs;
    for (int i = 0; i < n; ++i) {
        roots.push_back(numbered("W", i));
        structs += structBlock(roots.back(), box, {});
    }
    return plantFile(roots, structs);
}

std::string pointsFile(int n) {
    std::ostringstream profile;
    profile << "Revo {\nShape {\nSize " << n << "\n";
    for (int i = 0; i < n; ++i)
        profile << 0.3 + 0.2 * (i % 7) / 7.0 << ",0," << double(i) / n << "\n";
    profile << "}\n}\nPrimitive {\nType \"Tube\"\nPoints 8\n}\n";
    return plantFile({"R"}, structBlock("R", profile.str(), {}));
}

std::string refusedFile(int words) {
    std::ostringstream block;
    block << box << "Switch {\n0x0000";
    for (int w = 1; w < words; ++w)
        block << (w % 10 ? ",0x0000" : "\n0x0000");
    block << "\n}\n";
    return plantFile({"Cube"}, structBlock("Cube", block.str(), {}));
}

struct Kind {
    char const* name;
    std::string (*file)(int);
    int smallest; ///< the size parameter of the smallest case; the others double it
};

Kind const kinds[] = {
    {"switches", switchesFile, 50}, {"chains", chainsFile, 30},     {"wide", wideFile, 1000},
    {"points", pointsFile, 2000},   {"refused", refusedFile, 250},
};
constexpr int sizes = 4;

/// The host with the plug-in started and a scratch folder of this process.
struct Host : benchsupport::PluginHost {
    Host() : PluginHost("verdo_import_scaling_") {}

    /// Opens the file in the mode into a fresh document, frees the document, and answers the
    /// import's answer.
    Int32 import(std::string const& path, VdrImportMode mode) {
        return PluginHost::import(path, mode, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, [](BaseDocument*) {});
    }
};

Host& theHost() {
    static Host h;
    return h;
}

/// What one case measured apart from its timing.
struct Measured {
    std::string kind;
    std::string mode;
    int size = 0;
    long long bytes = 0;
    long long peak = 0;
    bool refused = false;
};
std::map<std::string, Measured>& measured() {
    static std::map<std::string, Measured> m;
    return m;
}

void importCase(benchmark::State& state, std::string const& name, std::string const& path, VdrImportMode mode) {
    Measured& m = measured()[name];
    {
        benchsupport::AllocatorPeak const heap;
        m.refused = theHost().import(path, mode) != FILEERROR_NONE;
        m.peak = heap.peak();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(theHost().import(path, mode));
    state.counters["bytes"] = static_cast<double>(m.bytes);
}

using benchsupport::FastestReporter;

/// Prints each kind's costs per byte and how they grow from its smallest file to its largest;
/// false when one grows more than 3x.
bool printRatios(FastestReporter const& reporter) {
    bool within = true;
    std::map<std::string, std::vector<std::pair<Measured, double>>> groups;
    for (auto const& [name, m] : measured()) {
        auto const s = reporter.seconds.find(name);
        if (s != reporter.seconds.end())
            groups[m.kind + " " + m.mode].emplace_back(m, s->second);
    }
    std::printf("\n%-18s %6s %9s %10s %9s %10s %10s  %s\n", "kind, mode", "size", "bytes", "ms", "ns/byte",
                "peak MB", "peak/byte", "answer");
    for (auto& [group, cases] : groups) {
        std::sort(cases.begin(), cases.end(), [](auto const& a, auto const& b) { return a.first.size < b.first.size; });
        auto const nsPerByte = [](Measured const& m, double s) { return s * 1e9 / static_cast<double>(m.bytes); };
        auto const peakPerByte = [](Measured const& m) {
            return static_cast<double>(m.peak) / static_cast<double>(m.bytes);
        };
        for (auto const& [m, s] : cases)
            std::printf("%-18s %6d %9lld %10.2f %9.1f %10.2f %10.1f  %s\n", group.c_str(), m.size, m.bytes, s * 1e3,
                        nsPerByte(m, s), static_cast<double>(m.peak) / 1e6, peakPerByte(m),
                        m.refused ? "refused" : "loaded");
        auto const& [small, smallSeconds] = cases.front();
        auto const& [large, largeSeconds] = cases.back();
        double const time = nsPerByte(large, largeSeconds) / nsPerByte(small, smallSeconds);
        double const heap = peakPerByte(large) / peakPerByte(small);
        bool const ok = time <= 3.0 && heap <= 3.0;
        within = within && ok;
        std::printf("%-18s largest / smallest file, per byte: time %.2f, heap peak %.2f  %s\n\n", group.c_str(), time,
                    heap, ok ? "within 3x" : "OVER 3x");
    }
    return within;
}

} // namespace

int main(int argc, char** argv) {
    for (Kind const& kind : kinds) {
        for (int k = 0; k < sizes; ++k) {
            int const size = kind.smallest << k;
            std::string const path = (theHost().folder / (numbered(kind.name, size) + ".vdr")).string();
            std::string const text = kind.file(size);
            std::ofstream(path, std::ios::binary) << text;
            for (auto const& [mode, modeName] : {std::pair{VdrImportMode::Mesh, "mesh"}, {VdrImportMode::Objects, "objects"}}) {
                std::ostringstream caseName;
                caseName << "BM_Import/" << kind.name << "/" << modeName << "/" << size;
                std::string const name = caseName.str();
                Measured& m = measured()[name];
                m = {kind.name, modeName, size, static_cast<long long>(text.size()), 0, false};
                benchmark::RegisterBenchmark(name.c_str(), [name, path, mode](benchmark::State& state) {
                    importCase(state, name, path, mode);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool const within = printRatios(reporter);
    benchmark::Shutdown();
    return within ? 0 : 1;
}
