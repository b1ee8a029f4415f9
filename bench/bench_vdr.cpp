// Reading a classic plant file: the block parser and the record readers against the floor of
// splitting the same text into lines with std::getline. The file (about 50 MB: thousands of
// structs with components, profiles and transforms) is generated in memory once, before any
// benchmark runs, so no generator work is timed.
//
// Every benchmark here is cold: each iteration starts from fresh allocations (a new line
// string for the floor, a new block tree and new records for the parser), so the parser and
// the floor are compared like for like. Within one process the allocator hands freed pages
// back out (see the allocator below), so after the first iteration no run pays for first-touch
// page faults.
//
// BM_VdrParseBlocksCold: the block tree alone; its teardown is not timed.
// BM_VdrParseRecordsCold: a block tree and the records read from it; teardown not timed.
// BM_VdrParseRecordsAndFreeCold: the same with freeing the tree and the records timed too,
//   the whole cost of one import's reading.
// BM_GetlineFloorCold: std::getline into one string made fresh per iteration; the floor that
//   the parser is measured against.
// BM_GetlineIntoStringsCold: std::getline into a fresh string per line, all kept: what merely
//   keeping the lines costs on this machine, for context.
// After all have run, the throughputs and the time ratios to the floor are printed, from the
// fastest repetition of each (run with --benchmark_repetitions=5 on a busy machine: other
// processes only ever add time). The "faults" counter is the page faults per iteration.
//
// The allocator: freed memory stays in the process (PageFaults.h), so that every run times the
// reader and not the kernel; run it with --return_freed_memory for glibc's own behaviour.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <istream>
#include <limits>
#include <memory>
#include <random>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Chunk.h"
#include "Records.h"
#include "vd/VdrLoader.h"

#include "../tests/loader/RecordingLoader.h"
#include "PageFaults.h"

namespace {

using benchsupport::FaultCounter;

/// An input stream over text held elsewhere, so that no iteration copies the 50 MB.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string const& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

/// Appends pieces to one text; plain appends keep the generator simple and fast.
class Writer {
public:
    explicit Writer(std::string& text) : text_(text) {}
    Writer& operator<<(std::string_view s) {
        text_.append(s);
        return *this;
    }
    Writer& operator<<(long n) {
        char buf[24];
        int len = std::snprintf(buf, sizeof buf, "%ld", n);
        text_.append(buf, static_cast<std::size_t>(len));
        return *this;
    }
    Writer& operator<<(double v) {
        char buf[32];
        int len = std::snprintf(buf, sizeof buf, "%.6g", v);
        text_.append(buf, static_cast<std::size_t>(len));
        return *this;
    }

private:
    std::string& text_;
};

std::string generatePlantFile(std::size_t targetBytes) {
    std::mt19937 rng(4357);
    std::uniform_real_distribution<double> value(-10, 10);
    std::string text;
    text.reserve(targetBytes + (1u << 16));
    Writer w(text);
    auto triple = [&] { w << "{" << value(rng) << "," << value(rng) << "," << value(rng) << "}"; };
    auto triples = [&] {
        triple();
        w << " ";
        triple();
        w << " ";
        triple();
    };
    auto range = [&] {
        w << value(rng) << "," << value(rng) << ",\"id\"," << value(rng) << "," << value(rng);
    };
    auto profile = [&](std::string_view name, long n) {
        w << name << " {\nSize " << n << "\n";
        for (long i = 0; i < n; ++i)
            w << value(rng) << "," << value(rng) << "," << value(rng) << "\n";
        w << "}\n";
    };

    w << "Version 0.93\nBackground 255,255,255\nQueue {\nFrames 100\n}\nKeyFrame {\nName \"Key 1\"\nTime 0\n"
         "Model {\n";
    static std::string_view const kinds[] = {"Tree", "Horn", "Leaf", "Hydra", "PhiBall"};
    for (long id = 0; text.size() < targetBytes; ++id) {
        std::string_view kind = kinds[id % 5];
        w << "Struct {\nName \"S" << id << "\"\nPhoto_Dir Y\nPhoto {0,-1,1}\nExistence ";
        range();
        w << "\nChildren {\n\"S" << id + 1 << "\"\n\"S" << id + 2 << "\"\n}\n";
        w << "Transform {\nScale ";
        triples();
        w << "\nRotation ";
        triples();
        w << "\nTranslation ";
        triples();
        w << "\n}\nSwitch {\n0xffff,0xfffe\n}\n";
        w << "Primitive {\nType \"Tube\"\nPoints 8\nResolution 2\nColor \"Bark\"\nTexture_Handler 1\n"
             "Texture_ScaleS ";
        triple();
        w << "\nTexture_ShiftT ";
        triple();
        w << "\nAlpha {1,0,1}\nUse_GFXColor\nGFXColor {\nAMBIENT 0.1,0.1,0.1\nDIFFUSE 0.5,0.4,0.3\n}\n";
        profile("Profil", 8);
        w << "}\n" << kind << " {\nSegments ";
        if (kind == "Leaf")
            w << value(rng);
        else
            triple();
        w << "\nScale ";
        if (kind == "Horn" || kind == "Hydra" || kind == "PhiBall")
            range();
        else
            triples();
        for (std::string_view key : {"Steps", "Flap", "Screw", "RotX", "RotY", "TrX", "Twist"}) {
            w << "\n" << key << " ";
            range();
        }
        w << "\nLength ";
        triple();
        w << "\nBranch_Num ";
        triple();
        w << "\nVersion 6\nMethod 1\nSmooth\n";
        profile("Knots", 12);
        profile("Shape", 6);
        profile("Scale", 6);
        profile("Angle", 4);
        w << "Ribs {\n\"R" << id << "\"\n}\n}\n}\n";
    }
    w << "}\n}\n";
    return text;
}

std::string const& plantFile() {
    static std::string const text = generatePlantFile(50u << 20);
    return text;
}

void BM_VdrParseBlocksCold(benchmark::State& state) {
    std::string const& text = plantFile();
    FaultCounter faults;
    for (auto _ : state) {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        auto root = std::make_unique<vd::Chunk>();
        root->parse(in);
        benchmark::DoNotOptimize(root->children.data());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    faults.report(state);
}

/// Parses the file into a block tree and reads the records from it. The tree and the records
/// are freed inside the timing only when `timeFree` is set.
void parseRecords(benchmark::State& state, bool timeFree) {
    std::string const& text = plantFile();
    loadertest::RecordingLoader loader;
    std::size_t structs = 0;
    FaultCounter faults;
    for (auto _ : state) {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        auto root = std::make_unique<vd::Chunk>();
        root->parse(in);
        auto frames = std::make_unique<vd::KeyFrameMap>();
        for (auto const& [name, block] : root->children)
            vd::processChunk(loader, 1, name, *block, *frames);
        structs = frames->empty() ? 0 : frames->begin()->second.structs.size();
        benchmark::DoNotOptimize(frames.get());
        if (!timeFree)
            state.PauseTiming();
        frames.reset();
        root.reset();
        if (!timeFree)
            state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["structs"] = static_cast<double>(structs);
    faults.report(state);
}

void BM_VdrParseRecordsCold(benchmark::State& state) {
    parseRecords(state, false);
}

void BM_VdrParseRecordsAndFreeCold(benchmark::State& state) {
    parseRecords(state, true);
}

void BM_GetlineFloorCold(benchmark::State& state) {
    std::string const& text = plantFile();
    for (auto _ : state) {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        std::string line;
        std::size_t bytes = 0;
        while (std::getline(in, line))
            bytes += line.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_GetlineIntoStringsCold(benchmark::State& state) {
    std::string const& text = plantFile();
    for (auto _ : state) {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

double fastestOf(std::vector<double> const& times) {
    return *std::min_element(times.begin(), times.end());
}

/// Every benchmark here: milliseconds, two seconds a repetition, the fastest repetition kept.
void registerBenchmarks() {
    std::pair<char const*, void (*)(benchmark::State&)> const all[] = {
        {"BM_VdrParseBlocksCold", BM_VdrParseBlocksCold},
        {"BM_VdrParseRecordsCold", BM_VdrParseRecordsCold},
        {"BM_VdrParseRecordsAndFreeCold", BM_VdrParseRecordsAndFreeCold},
        {"BM_GetlineFloorCold", BM_GetlineFloorCold},
        {"BM_GetlineIntoStringsCold", BM_GetlineIntoStringsCold},
    };
    for (auto const& [name, run] : all)
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->ComputeStatistics("min", fastestOf);
}

/// Prints the usual table and, at the end, each benchmark's fastest CPU time per iteration and
/// its ratio to the floor's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override {
        for (Run const& run : runs) {
            bool fastest = run.run_type == Run::RT_Iteration || run.aggregate_name == "min";
            if (!fastest || run.error_occurred)
                continue;
            double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto at = std::find_if(times_.begin(), times_.end(),
                                   [&](auto const& t) { return t.first == run.run_name.function_name; });
            if (at == times_.end())
                times_.emplace_back(run.run_name.function_name, seconds);
            else
                at->second = std::min(at->second, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double floor = 0;
        for (auto const& [name, seconds] : times_)
            if (name == "BM_GetlineFloorCold")
                floor = seconds;
        std::ostream& out = GetOutputStream();
        out << "plant file " << plantFile().size() / 1e6 << " MB; fastest repetition, CPU time\n";
        for (auto const& [name, seconds] : times_) {
            out << "  " << name << ": " << seconds * 1e3 << " ms, " << plantFile().size() / seconds / 1e6
                << " MB/s";
            if (floor > 0)
                out << ", " << seconds / floor << "x the time of the getline floor";
            out << "\n";
        }
    }

private:
    std::vector<std::pair<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchsupport::keepFreedMemory(argc, argv);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    plantFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
