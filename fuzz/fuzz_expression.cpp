// Feeds arbitrary bytes to the formula parser, then evaluates and prints whatever parses. The
// holder's evaluation is checked against a plain walk of a separately parsed tree, and a binding
// of the same values against the holder.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "vd/Expression.h"

namespace {

bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string text(reinterpret_cast<char const*>(data), size);
    vd::Expression e;
    if (!e.set(text))
        return 0;
    vd::ExprVariables vars{{'x', 0.5}, {'u', 0.25}, {'t', 2.0}, {'f', 48.0}, {'i', 3.0}, {'n', 7.0}};

    mt::Random const start = vd::ExprFuncRnd::random();
    double value = e.evaluate(vars);
    std::set<char> unused;
    vd::ExprNode tree = vd::resolve(vd::isFunction(text) ? text + "(x)" : text, unused);
    if (!tree)
        __builtin_trap();
    vd::ExprFuncRnd::random() = start;
    if (!sameValue(value, tree->evaluate(vars)))
        __builtin_trap();
    // A binding of the same values gives the same value from the same draws, also with x and u
    // handed over.
    vd::ExprFuncRnd::random() = start;
    vd::BoundExpression bound(e, vars);
    if (!sameValue(value, bound.evaluate()))
        __builtin_trap();
    vd::ExprFuncRnd::random() = start;
    double handedOver = e.evaluate(vars, -0.75, 3.5);
    vd::ExprFuncRnd::random() = start;
    if (!sameValue(handedOver, bound.evaluate(-0.75, 3.5)))
        __builtin_trap();

    std::string printed = e.get();
    if (printed != tree->str())
        __builtin_trap();
    // Printed text may not parse again (constants in exponent form); it must not crash either.
    vd::Expression again;
    again.set(printed);
    vd::Expression copy = e;
    if (!(copy == e) || copy.get() != printed)
        __builtin_trap();
    return 0;
}
