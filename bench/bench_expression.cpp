// Formula evaluation against muparser and against the same formula written as plain C++, in one
// run.
//
// Every benchmark here is warm: the formula is parsed once and its variables are set up once;
// each iteration changes x and u in place and evaluates once.
// - map/*: `vd::Expression::evaluate` over a variable map changed in place, as a caller that
//   holds its values in a map does.
// - bound/*: a `vd::BoundExpression`, whose variables are found once when it is bound; each
//   iteration writes x and u into it. The like of muparser's variables bound by pointer.
// - muparser/*: muparser with x and u bound by pointer (only when muparser is installed; see the
//   README).
// - plain/*: the formula as C++, inlined into its loop; the floor.
// After the run, one line per formula reports each time and its ratios. On a busy machine run it
// with --benchmark_repetitions=10: the fastest repetition counts, since other processes only ever
// add time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef VERDO_HAVE_MUPARSER
#include <muParser.h>
#endif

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

bool parsed(benchmark::State& state, vd::Expression& e, char const* text) {
    if (e.set(text))
        return true;
    state.SkipWithError("formula does not parse");
    return false;
}

void byMap(benchmark::State& state, char const* text) {
    vd::Expression e;
    if (!parsed(state, e, text))
        return;
    vd::ExprVariables vars = curveVariables();
    double& xVar = vars['x'];
    double& uVar = vars['u'];
    overSamples(state, [&](double x, double u) {
        xVar = x;
        uVar = u;
        return e.evaluate(vars);
    });
}

void byBinding(benchmark::State& state, char const* text) {
    vd::Expression e;
    if (!parsed(state, e, text))
        return;
    vd::BoundExpression bound(e, curveVariables());
    double& xVar = bound.variable('x');
    double& uVar = bound.variable('u');
    overSamples(state, [&](double x, double u) {
        xVar = x;
        uVar = u;
        return bound.evaluate();
    });
}

#ifdef VERDO_HAVE_MUPARSER
void byMuparser(benchmark::State& state, char const* text) {
    double xVar = 0.0;
    double uVar = 0.0;
    mu::Parser p;
    try {
        p.DefineVar("x", &xVar);
        p.DefineVar("u", &uVar);
        p.SetExpr(text);
        p.Eval(); // the first evaluation turns the text into byte code
    } catch (mu::Parser::exception_type const&) {
        state.SkipWithError("muparser refuses the formula");
        return;
    }
    overSamples(state, [&](double x, double u) {
        xVar = x;
        uVar = u;
        return p.Eval();
    });
}
#endif

// What a curve does per value when its formula reads state variables: hand over x and u beside
// the state, either by copying the state into a fresh map (cold: allocates every time), through
// the x-and-u form of evaluate (warm: no map is built, the state is looked up), or through a
// binding of the state made once (warm: what a curve does now).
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

void curveByBinding(benchmark::State& state) {
    vd::Expression e;
    e.set(kStateFormula);
    vd::BoundExpression bound(e, stateVariables);
    overSamples(state, [&](double x, double u) { return bound.evaluate(x, u); });
}

// The plain twin of each formula is inlined into its own loop, the strictest comparison.
template <class F> void plainBenchmark(benchmark::State& state) {
    overSamples(state, F{});
}

struct Formula {
    char const* name;
    char const* text;
    void (*plain)(benchmark::State& state);
    bool muparser; // muparser knows every function of the formula
};

auto variable = [](double x, double) { return x; };
auto twice = [](double x, double) { return x * 2; };
auto wave = [](double x, double u) { return std::sin(u * 3.14159) * x + 1; };
auto mixed = [](double x, double u) { return x * u + 2 * x - u / 3; };
auto noisy = [](double x, double) { return plainNoise.get(x * 10) * 0.5 + x; };

// "x" is also what the default formula "id" evaluates as.
Formula const kFormulas[] = {
    {"variable", "x", plainBenchmark<decltype(variable)>, true},
    {"double", "x*2", plainBenchmark<decltype(twice)>, true},
    {"wave", "sin(u*3.14159)*x+1", plainBenchmark<decltype(wave)>, true},
    {"mixed", "x*u+2*x-u/3", plainBenchmark<decltype(mixed)>, true},
    {"noise", "noise(x*10)*0.5+x", plainBenchmark<decltype(noisy)>, false},
};

// Prints the usual table, then each formula's times and ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the fastest repetition stands for the formula.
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
        std::printf("\nwarm, CPU time per evaluation, fastest repetition:\n");
        std::printf("  %-9s %-19s %9s %9s %9s %9s  %-10s %-10s %-10s\n", "formula", "text", "bound", "map",
                    "muparser", "plain", "bound/mu", "map/mu", "bound/plain");
        for (Formula const& f : kFormulas) {
            double bound = time("bound/", f.name);
            double map = time("map/", f.name);
            double mu = time("muparser/", f.name);
            double plain = time("plain/", f.name);
            std::printf("  %-9s %-19s %9s %9s %9s %9s  %-10s %-10s %-10s\n", f.name, f.text,
                        ns(bound).c_str(), ns(map).c_str(), ns(mu).c_str(), ns(plain).c_str(),
                        ratio(bound, mu).c_str(), ratio(map, mu).c_str(), ratio(bound, plain).c_str());
        }
    }

private:
    double time(std::string const& prefix, char const* name) const {
        auto it = times_.find(prefix + name);
        return it == times_.end() ? 0.0 : it->second;
    }
    static std::string ns(double t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f ns", t);
        return t > 0 ? buf : "-";
    }
    static std::string ratio(double a, double b) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", a / b);
        return a > 0 && b > 0 ? buf : "-";
    }
    std::map<std::string, double> times_;
};

double fastestOf(std::vector<double> const& times) {
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<benchmark::internal::Benchmark*> all;
    for (Formula const& f : kFormulas) {
        std::string name(f.name);
        char const* text = f.text;
        all.push_back(benchmark::RegisterBenchmark(("bound/" + name).c_str(),
                                                   [text](benchmark::State& s) { byBinding(s, text); }));
        all.push_back(benchmark::RegisterBenchmark(("map/" + name).c_str(),
                                                   [text](benchmark::State& s) { byMap(s, text); }));
#ifdef VERDO_HAVE_MUPARSER
        if (f.muparser)
            all.push_back(benchmark::RegisterBenchmark(("muparser/" + name).c_str(),
                                                       [text](benchmark::State& s) { byMuparser(s, text); }));
#endif
        all.push_back(benchmark::RegisterBenchmark(("plain/" + name).c_str(), f.plain));
    }
    all.push_back(benchmark::RegisterBenchmark("curve/state_by_map_copy_cold", curveByMapCopy));
    all.push_back(benchmark::RegisterBenchmark("curve/state_with_x_u_arguments_warm", curveByArguments));
    all.push_back(benchmark::RegisterBenchmark("curve/state_bound_with_x_u_warm", curveByBinding));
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
