// Feeds arbitrary bytes to the formula parser, then evaluates and prints whatever parses.

#include <cstddef>
#include <cstdint>
#include <string>

#include "vd/Expression.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string text(reinterpret_cast<char const*>(data), size);
    vd::Expression e;
    if (!e.set(text))
        return 0;
    vd::ExprVariables vars{{'x', 0.5}, {'u', 0.25}, {'t', 2.0}, {'f', 48.0}, {'i', 3.0}, {'n', 7.0}};
    volatile double value = e.evaluate(vars);
    (void)value;
    std::string printed = e.get();
    // A printed formula parses again unless a constant printed in exponent form or as inf/nan.
    vd::Expression again;
    again.set(printed);
    vd::Expression copy = e;
    if (!(copy == e) || copy.get() != printed)
        __builtin_trap();
    return 0;
}
