// Curve parameter evaluation, the call made for every ring, node and copy. All runs are warm:
// the curve is built once and only evaluated inside the loop. The "allocs/call" counter counts
// heap allocations made by the timed calls (operator new is replaced in this program only).

#include <benchmark/benchmark.h>

#include <map>

#include "CountingNew.h"
#include "vd/CurveParam.h"

namespace {

/// Five vertices, all smooth: ends at 0 and 0.5, inner vertices at 0.25, 0.5 and 0.75.
vd::CurveParam fiveVertexSmooth(std::string const& formula) {
    vd::CurveParam c(0.0, 1.0, 0.0, 0.5, formula);
    c.setInterpolation(vd::InterpSmooth);
    c.addCv(0.25, 1.0, vd::InterpSmooth);
    c.addCv(0.5, 0.2, vd::InterpSmooth);
    c.addCv(0.75, 0.8, vd::InterpSmooth);
    return c;
}

void run(benchmark::State& state, vd::CurveParam const& c, bool withFormula) {
    double u = 0.0;
    long const before = benchsupport::allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(withFormula ? c.evaluate(u) : c.evaluateCurve(u));
        u += 0.0001220703125; // 1/8192: sweeps all segments
        if (u > 1.0)
            u = 0.0;
    }
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(benchsupport::allocations.load() - before), benchmark::Counter::kAvgIterations);
}

/// Warm: the default formula "id" on a 5-vertex smooth curve.
void BM_CurveEvaluate_DefaultFormula_Warm(benchmark::State& state) {
    vd::CurveParam const c = fiveVertexSmooth("id");
    run(state, c, true);
}
BENCHMARK(BM_CurveEvaluate_DefaultFormula_Warm);

/// Warm: default formula, 5 vertices alternating linear and smooth. Every segment then joins a
/// handle on its vertex to one a third along, and its x must be inverted by the cubic solve that
/// all-smooth curves skip.
void BM_CurveEvaluate_MixedLinearSmooth_Warm(benchmark::State& state) {
    vd::CurveParam c(0.0, 1.0, 0.0, 0.5, "id");
    c.addCv(0.25, 1.0, vd::InterpSmooth);
    c.addCv(0.5, 0.2, vd::InterpLinear);
    c.addCv(0.75, 0.8, vd::InterpSmooth);
    run(state, c, true);
}
BENCHMARK(BM_CurveEvaluate_MixedLinearSmooth_Warm);

/// Warm: the curve alone, without its formula, for comparison.
void BM_CurveEvaluateCurve_Warm(benchmark::State& state) {
    vd::CurveParam const c = fiveVertexSmooth("id");
    run(state, c, false);
}
BENCHMARK(BM_CurveEvaluateCurve_Warm);

/// Warm: a formula of x and u on a curve that also carries host state variables (f, t, i, n).
void BM_CurveEvaluate_XUFormulaWithState_Warm(benchmark::State& state) {
    vd::CurveParam c = fiveVertexSmooth("x*(1-u)");
    c.setState({{'f', 10.0}, {'t', 0.4}, {'i', 2.0}, {'n', 8.0}}, 0);
    run(state, c, true);
}
BENCHMARK(BM_CurveEvaluate_XUFormulaWithState_Warm);

/// Warm: a formula reading a state variable, which needs the state copied per call.
void BM_CurveEvaluate_StateFormula_Warm(benchmark::State& state) {
    vd::CurveParam c = fiveVertexSmooth("x*t");
    c.setState({{'f', 10.0}, {'t', 0.4}, {'i', 2.0}, {'n', 8.0}}, 0);
    run(state, c, true);
}
BENCHMARK(BM_CurveEvaluate_StateFormula_Warm);

} // namespace

BENCHMARK_MAIN();
