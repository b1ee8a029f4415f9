// Formula evaluation against the same formula written as plain C++, in one run.
//
// Every benchmark here is warm: the formula is parsed once and the variable map is built once;
// each iteration changes x and u in place and evaluates once. The plain C++ twins read the same
// inputs from doubles. After the run, one line per formula reports the ratio of the two times;
// on a busy machine run it with --benchmark_repetitions=10, and the fastest repetitions count.
// (muparser is not compared: the build has no way to link it without changing the build files.)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mt/Noise.h"
#include "vd/Expression.h"

namespace {

constexpr std::size_t kSamples = 1024;

struct Inputs {
    std::array<double, kSamples> x{};
    std::array<double, kSamples> u{};
    Inputs() {
        for (std::size_t i = 0; i < kSamples; ++i) {
            u[i] = static_cast<double>(i) / (kSamples - 1);
            x[i] = 0.25 + 0.5 * std::sin(3.0 * u[i]);
        }
    }
};

Inputs const inputs;
mt::ValueNoise const plainNoise;

// A map as a curve hands it over: x and u beside the host's state variables.
vd::ExprVariables curveVariables() {
    return {{'f', 12.0}, {'i', 3.0}, {'n', 8.0}, {'t', 0.5}, {'u', 0.0}, {'x', 0.0}};
}

// Runs step(x, u) once per iteration over the sample inputs.
template <class Step> void overSamples(benchmark::State& state, Step step) {
    std::size_t i = 0;
    for (auto _ : state) {
        double x = inputs.x[i];
        double u = inputs.u[i];
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(u);
        benchmark::DoNotOptimize(step(x, u));
        i = (i + 1) % kSamples;
    }
}

void evaluateFormula(benchmark::State& state, char const* text) {
    vd::Expression e;
    if (!e.set(text)) {
        state.SkipWithError("formula does not parse");
        return;
    }
    vd::ExprVariables vars = curveVariables();
    double& xVar = vars['x'];
    double& uVar = vars['u'];
    overSamples(state, [&](double x, double u) {
        xVar = x;
        uVar = u;
        return e.evaluate(vars);
    });
}

// What a curve does per value when its formula reads state variables: hand over x and u beside
// the state, either by copying the state into a fresh map (cold: allocates every time) or through
// the x-and-u form of evaluate (warm: no map is built).
char const* const kStateFormula = "sin(u*3.14159)*x+t";
vd::ExprVariables const stateVariables{{'f', 12.0}, {'i', 3.0}, {'n', 8.0}, {'t', 0.5}};

void curveByMapCopy(benchmark::State& state) {
    vd::Expression e;
    e.set(kStateFormula);
    overSamples(state, [&](double x, double u) {
        vd::ExprVariables vars = stateVariables;
        vars['x'] = x;
        vars['u'] = u;
        return e.evaluate(vars);
    });
}

void curveByArguments(benchmark::State& state) {
    vd::Expression e;
    e.set(kStateFormula);
    overSamples(state, [&](double x, double u) { return e.evaluate(stateVariables, x, u); });
}

// The plain twin of each formula is inlined into its own loop, the strictest comparison.
template <class F> void plainBenchmark(benchmark::State& state) {
    overSamples(state, F{});
}

struct Formula {
    char const* name;
    char const* text;
    void (*plain)(benchmark::State& state);
};

auto identity = [](double x, double) { return x; };
auto twice = [](double x, double) { return x * 2; };
auto wave = [](double x, double u) { return std::sin(u * 3.14159) * x + 1; };
auto noisy = [](double x, double) { return plainNoise.get(x * 10) * 0.5 + x; };

Formula const kFormulas[] = {
    {"identity", "id(x)", plainBenchmark<decltype(identity)>},
    {"double", "x*2", plainBenchmark<decltype(twice)>},
    {"wave", "sin(u*3.14159)*x+1", plainBenchmark<decltype(wave)>},
    {"noise", "noise(x*10)*0.5+x", plainBenchmark<decltype(noisy)>},
};

// Prints the usual table, then the expression-to-plain ratio of each formula.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the fastest repetition stands for the formula: on a shared
        // machine the other processes only ever add time.
        for (Run const& r : runs) {
            if (r.error_occurred)
                continue;
            std::string const& name = r.run_name.function_name;
            double t = r.GetAdjustedCPUTime();
            bool fastest = r.run_type == Run::RT_Iteration || r.aggregate_name == "min";
            if (fastest && (!times_.count(name) || t < times_[name]))
                times_[name] = t;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio expression / plain C++ (warm, CPU time, fastest repetition):\n");
        for (Formula const& f : kFormulas) {
            auto e = times_.find(std::string("expression/") + f.name);
            auto p = times_.find(std::string("plain/") + f.name);
            if (e != times_.end() && p != times_.end() && p->second > 0)
                std::printf("  %-10s %-22s %8.2f ns vs %6.2f ns  ratio %.1f\n", f.name, f.text, e->second,
                            p->second, e->second / p->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

double fastestOf(std::vector<double> const& times) {
    return *std::min_element(times.begin(), times.end());
}

int main(int argc, char** argv) {
    std::vector<benchmark::internal::Benchmark*> all;
    for (Formula const& f : kFormulas) {
        all.push_back(
            benchmark::RegisterBenchmark((std::string("expression/") + f.name).c_str(),
                                         [text = f.text](benchmark::State& s) { evaluateFormula(s, text); }));
        all.push_back(benchmark::RegisterBenchmark((std::string("plain/") + f.name).c_str(), f.plain));
    }
    all.push_back(benchmark::RegisterBenchmark("curve/state_by_map_copy_cold", curveByMapCopy));
    all.push_back(benchmark::RegisterBenchmark("curve/state_with_x_u_arguments_warm", curveByArguments));
    for (benchmark::internal::Benchmark* b : all)
        b->ComputeStatistics("min", fastestOf);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
