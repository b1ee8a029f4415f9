#pragma once
// The reading of fuzz bytes shared by the targets that turn them into values: plain reads, the
// numbers naive arithmetic gets wrong, and curves.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "vd/CurveParam.h"

namespace fuzzing {

/// Reads the fuzz bytes; past the end every read answers zero.
class FuzzBytes {
public:
    FuzzBytes(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool flag() { return byte() & 1u; }
    unsigned pick(unsigned n) { return n ? byte() % n : 0; }
    double unit() { return byte() / 255.0; }

    /// One of the numbers naive arithmetic gets wrong, by `kind` (taken modulo 7): NaN, infinity,
    /// minus infinity, 1e300 or -1e300 (a further byte chooses), 0, -0 and the smallest denormal.
    double awkward(unsigned kind) {
        switch (kind % 7) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -std::numeric_limits<double>::infinity();
        case 3:
            return flag() ? 1e300 : -1e300;
        case 4:
            return 0.0;
        case 5:
            return -0.0;
        default:
            return std::numeric_limits<double>::denorm_min();
        }
    }

private:
    std::uint8_t const* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// A curve over two values of `value()` as its range, with up to four vertices at keys from the
/// bytes and values from `value()`, now and then (with `formulas`) a formula of the list or of
/// raw bytes, and now and then one interpolation for all. A formula other than "id" clears `tame`.
template <typename Value> vd::CurveParam fuzzCurve(FuzzBytes& in, Value&& value, bool formulas, bool& tame) {
    double const min = value(), max = value();
    std::map<double, double> points;
    unsigned const n = in.pick(5);
    for (unsigned i = 0; i < n; ++i) {
        double const key = in.unit();
        points[key] = value();
    }
    bool const linearEnds = in.flag();
    static char const* const kFormulas[] = {"id", "x*2", "sin(u)", "1/x", "x/u", "sqrt(x)", "log(x)", "rnd(x)"};
    std::string formula = "id";
    unsigned const kind = formulas ? in.pick(8) : 0;
    if (kind == 1) {
        formula = kFormulas[in.pick(8)];
    } else if (kind == 2) {
        unsigned const length = in.pick(12);
        formula.clear();
        for (unsigned i = 0; i < length; ++i)
            formula.push_back(static_cast<char>(in.byte()));
    }
    if (formula != "id")
        tame = false;
    vd::CurveParam c(min, max, points, linearEnds, formula);
    if (in.pick(4) == 0)
        c.setInterpolation(static_cast<vd::Interpolation>(in.pick(4)));
    return c;
}

} // namespace fuzzing
