// Reading a stored curve (the curve data type's level 3 record) of n evenly spaced smooth
// vertices, n from 1,000 to 100,000 (the most a record may claim), in rising and in falling x
// order. Each run reads the same record into a fresh value (cold for the curve, warm for the
// record, which is built once). The counter "time/vertex" is the cost per vertex, which should stay
// flat as n grows; the floor, BM_CurveRecordValuesOnly, reads the same record's values alone
// without building a curve, so the ratio of the two shows what validating and building add.

#include <benchmark/benchmark.h>

#include <variant>
#include <vector>

#include "CurveDataType.h"

namespace {

using V = HyperFile::Value;

/// A level 3 record of n smooth vertices (ends included) at x = i / (n - 1), in rising or falling
/// x order; the inner vertices have ids 2 to n - 1.
std::vector<V> record(int n, bool falling) {
    std::vector<V> rec = {V(Int32(n))};
    for (int k = 0; k < n; ++k) {
        int const i = falling ? n - 1 - k : k;
        double const x = double(i) / (n - 1);
        double const y = (i % 7) * 0.1;
        Int32 const id = i == 0 ? 0 : i == n - 1 ? 1 : i + 1;
        rec.insert(rec.end(), {V(id), V(x), V(y), V(x), V(y), V(x), V(y), V(Int32(1))});
    }
    rec.insert(rec.end(), {V(String("")), V(1.0), V(0.0), V(Int32(0))});
    return rec;
}

/// Every value of the record read with the type it has: the floor any reader pays.
double readAll(HyperFile& f, std::vector<V> const& rec) {
    double sum = 0.0;
    for (V const& v : rec) {
        if (std::holds_alternative<Float>(v)) {
            Float x = 0.0;
            f.ReadFloat(&x);
            sum += x;
        } else if (std::holds_alternative<Int32>(v)) {
            Int32 i = 0;
            f.ReadInt32(&i);
            sum += i;
        } else {
            String s;
            f.ReadString(&s);
        }
    }
    return sum;
}

/// The cost per vertex as a counter: the time for each of the n vertices of one read.
benchmark::Counter perVertex(int n) {
    return benchmark::Counter(double(n),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CurveReadLevel3(benchmark::State& state, bool falling) {
    int const n = static_cast<int>(state.range(0));
    std::vector<V> const rec = record(n, falling);
    CurveDataTypeClass cls;
    for (auto _ : state) {
        state.PauseTiming();
        HyperFile f(rec);
        CurveDataType d;
        state.ResumeTiming();
        if (!cls.ReadData(&d, &f, 3) || d.curve.getCvCount() != unsigned(n))
            state.SkipWithError("the record did not read whole");
        benchmark::DoNotOptimize(d);
    }
    state.counters["time/vertex"] = perVertex(n);
}

/// The floor: the record's values read alone.
void BM_CurveRecordValuesOnly(benchmark::State& state) {
    int const n = static_cast<int>(state.range(0));
    std::vector<V> const rec = record(n, false);
    for (auto _ : state) {
        state.PauseTiming();
        HyperFile f(rec);
        state.ResumeTiming();
        benchmark::DoNotOptimize(readAll(f, rec));
    }
    state.counters["time/vertex"] = perVertex(n);
}

void BM_CurveReadLevel3_Rising(benchmark::State& state) {
    BM_CurveReadLevel3(state, false);
}
void BM_CurveReadLevel3_Falling(benchmark::State& state) {
    BM_CurveReadLevel3(state, true);
}
BENCHMARK(BM_CurveReadLevel3_Rising)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveRecordValuesOnly)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveReadLevel3_Falling)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
