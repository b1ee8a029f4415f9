#pragma once
// Sends values recorded from a writer back into a stream with each run of ints, doubles or points
// in one call, as writers send knot lists, rows and blocks.

#include <cstddef>
#include <variant>
#include <vector>

#include "vd/GeomStream.h"

namespace vdtest {

/// Sends values[from, to): runs of ints, doubles and points through `writeInts`, `writeFloats`
/// and `writePoints`, every other value through `one(out, value)`.
template <typename Value, typename SendOne>
void sendRuns(vd::OGeomStream& out, std::vector<Value> const& values, std::size_t from, std::size_t to,
              SendOne const& one) {
    auto const run = [&](auto tag, std::size_t i, std::size_t j) {
        using T = decltype(tag);
        std::vector<T> block;
        for (std::size_t k = i; k < j; ++k)
            block.push_back(std::get<T>(values[k]));
        return block;
    };
    for (std::size_t i = from; i < to;) {
        std::size_t j = i + 1;
        while (j < to && values[j].index() == values[i].index())
            ++j;
        if (std::holds_alternative<int>(values[i]))
            out.writeInts(run(int(), i, j));
        else if (std::holds_alternative<double>(values[i]))
            out.writeFloats(run(double(), i, j));
        else if (std::holds_alternative<mt::Point>(values[i]))
            out.writePoints(run(mt::Point(), i, j));
        else
            for (std::size_t k = i; k < j; ++k)
                one(out, values[k]);
        i = j;
    }
}

} // namespace vdtest
