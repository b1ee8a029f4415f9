/*
 * Tests the formula parser and evaluator behind vd::Expression. A table of texts, each with its
 * expected parse result, value and printed form, drives the main checks. Further tests probe tree
 * shapes, numbers at the edges of the double range, nesting limits, how holders share trees, the
 * per-thread "rnd" generator and the stateless "noise" function. A grammar-driven maker of random
 * formulas cross-checks Expression::evaluate, its x-and-u overload and vd::BoundExpression against
 * a separately resolved tree, bit for bit and draw for draw. The "rnd" generator state is saved
 * and restored around each path so that every path sees the same draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "vd/Expression.h"

using vd::Expression;
using vd::ExprVariables;

namespace {

// Expected values for domain errors; expectValue compares them specially because NaN never equals
// itself and infinities must match in sign.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One table row: vars is handed to evaluate, and printed is compared with get(), the text rebuilt
// from the tree.
struct Case {
    char const* text;
    bool parses;
    ExprVariables vars;
    double value;        // expected value for vars (ignored when the text does not parse)
    char const* printed; // expected text of the tree
    char const* why;
};

// Values are hand-worked or standard closed forms.
Case const kCases[] = {
    // Precedence and associativity
    {"2^3^2", true, {}, 64, "2^3^2", "^ is left-associative: (2^3)^2"},
    {"8/2/2", true, {}, 2, "8/2/2", "/ is left-associative"},
    {"1-2-3", true, {}, -4, "1-2-3", "- is left-associative"},
    {"1+2*3^2", true, {}, 19, "1+2*3^2", "^ before * before +"},
    {"2*3+4*5", true, {}, 26, "2*3+4*5", "two products, then the sum"},
    {"12/4*3", true, {}, 9, "12/4*3", "* and / share a pass, left to right"},
    {"1-(2-3)", true, {}, 2, "1-(2-3)", "a group keeps its own grouping"},
    // Unary minus
    {"-2^2", true, {}, 4, "-2^2", "unary minus binds before ^"},
    {"-x^2", true, {{'x', 3}}, 9, "-x^2", "(-x)^2"},
    {"-x", true, {{'x', 3}}, -3, "-x", "negated variable"},
    {"2*-3", true, {}, -6, "2*-3", "minus after an operator negates"},
    {"2^-1", true, {}, 0.5, "2^-1", "negative exponent"},
    {"-(x+1)", true, {{'x', 3}}, -4, "-(x+1)", "negated group"},
    {"-sin(x)", true, {{'x', 0.5}}, -0.479425538604203, "-sin(x)", "negated call"},
    {"2*--x", true, {{'x', 3}}, -6, "2*-x", "several minus signs after an operator negate once"},
    {"--x", false, {}, 0, "", "the second minus is an infix operator without a left operand"},
    // Function names alone, groups
    {"sin", true, {{'x', 0.5}}, 0.479425538604203, "sin(x)", "a bare function name means f(x)"},
    {"id", true, {{'x', 2.5}}, 2.5, "id(x)", "the default formula"},
    {"(x)", true, {{'x', 7}}, 7, "x", "one group around one character leaves no group node"},
    {"(2)", true, {}, 2, "2", "one group around a number leaves no group node"},
    {"((x))", true, {{'x', 7}}, 7, "(x)", "the inner group stays"},
    {"(x+1)", true, {{'x', 7}}, 8, "(x+1)", "a group around several tokens stays"},
    {"2*(x+1)", true, {{'x', 3}}, 8, "2*(x+1)", "group as right operand"},
    {"sin(x", true, {{'x', 0.5}}, 0.479425538604203, "sin(x)", "an unclosed group runs to the end"},
    {"2*(x+1", true, {{'x', 3}}, 8, "2*(x+1)", "an unclosed group runs to the end"},
    {"2()", true, {}, 2, "2", "an empty group ends the formula"},
    {"x()+y", true, {{'x', 4}, {'y', 5}}, 4, "x", "nothing after an empty group counts"},
    {"()", false, {}, 0, "", "an empty group alone"},
    {"sin()", false, {}, 0, "", "a call needs an argument"},
    {"x+(", false, {}, 0, "", "an open group at the end is empty"},
    // Numbers
    {"1.2.3", true, {}, 1.2, "1.2", "a number reads its leading decimal"},
    {".5", true, {}, 0.5, "0.5", "leading point"},
    {"5.", true, {}, 5, "5", "trailing point"},
    {".", true, {}, 0, "0", "a lone point is zero"},
    {"3.14159265*x", true, {{'x', 1}}, 3.14159265, "3.14159*x", "printing keeps six significant digits"},
    {"1234567", true, {}, 1234567, "1.23457e+06", "seven integer digits print in exponent form"},
    {"0.00001", true, {}, 1e-5, "1e-05", "small constants print in exponent form"},
    {"007", true, {}, 7, "7", "leading zeros"},
    {"1e5", false, {}, 0, "", "no exponent notation"},
    // Variables
    {"x", true, {}, 0, "x", "a variable missing from the map is 0"},
    {"a*b+c", true, {{'a', 2}, {'b', 3}, {'c', 4}}, 10, "a*b+c", "any letter is a variable"},
    {"_+#", true, {{'_', 1}, {'#', 2}}, 3, "_+#", "any one character is a variable"},
    {"u*x", true, {{'x', 2}, {'u', 0.25}, {'t', 9}}, 0.5, "u*x", "unused entries are ignored"},
    // Refused texts
    {"", false, {}, 0, "", "empty text"},
    {"+x", false, {}, 0, "", "infix operator at the start"},
    {"2*+3", false, {}, 0, "", "+ after an operator"},
    {"x**2", false, {}, 0, "", "* after an operator"},
    {"x+", false, {}, 0, "", "operator without a right operand"},
    {"2*-", false, {}, 0, "", "negation without an operand"},
    {"2x", false, {}, 0, "", "two operands without an operator"},
    {"x(2)", false, {}, 0, "", "a variable is not a function"},
    {"(x)(y)", false, {}, 0, "", "two groups without an operator"},
    {"xy", false, {}, 0, "", "two-letter name"},
    {"pi", false, {}, 0, "", "no named constants"},
    {"x+sin", false, {}, 0, "", "function name without an argument"},
    {"sin+x", false, {}, 0, "", "function argument must be a group"},
    {"Sin(x)", false, {}, 0, "", "function names are case-sensitive"},
    {"exp2(x)", false, {}, 0, "", "a known name without a function"},
    {"rndabs(x)", false, {}, 0, "", "a known name without a function"},
    {"x + 1", false, {}, 0, "", "blanks are refused"},
    {" x", false, {}, 0, "", "a leading blank is refused"},
    {"(x)+1)", false, {}, 0, "", "a ) attached to other text"},
    {"x)", false, {}, 0, "", "a stray )"},
    // Functions
    {"id(x)", true, {{'x', 2.5}}, 2.5, "id(x)", "identity"},
    {"cos(x)", true, {{'x', 0.5}}, 0.8775825618903728, "cos(x)", "cosine"},
    {"tan(x)", true, {{'x', 0.5}}, 0.5463024898437905, "tan(x)", "tangent"},
    {"asin(x)", true, {{'x', 0.5}}, std::numbers::pi / 6, "asin(x)", "asin(1/2) = pi/6"},
    {"acos(x)", true, {{'x', 0.5}}, std::numbers::pi / 3, "acos(x)", "acos(1/2) = pi/3"},
    {"atan(1)", true, {}, std::numbers::pi / 4, "atan(1)", "atan(1) = pi/4"},
    {"sinh(1)", true, {}, 1.1752011936438014, "sinh(1)", "(e - 1/e) / 2"},
    {"cosh(1)", true, {}, 1.5430806348152437, "cosh(1)", "(e + 1/e) / 2"},
    {"tanh(1)", true, {}, 0.7615941559557649, "tanh(1)", "sinh / cosh"},
    {"exp(1)", true, {}, std::numbers::e, "exp(1)", "e"},
    {"log(8)/log(2)", true, {}, 3, "log(8)/log(2)", "natural logarithm ratio"},
    {"sqr(-3)", true, {}, 9, "sqr(-3)", "square"},
    {"sqrt(2)", true, {}, std::numbers::sqrt2, "sqrt(2)", "square root"},
    {"ceil(-1.5)", true, {}, -1, "ceil(-1.5)", "ceil rounds up"},
    {"floor(-1.5)", true, {}, -2, "floor(-1.5)", "floor rounds down"},
    {"abs(-0.5)", true, {}, 0.5, "abs(-0.5)", "absolute value"},
    {"phi(1)", true, {}, std::numbers::phi, "phi(1)", "golden ratio"},
    {"rnd(0)", true, {}, 0, "rnd(0)", "rnd scales by its argument"},
    {"sin(cos(x))*2", true, {{'x', 0}}, 2 * 0.8414709848078965, "sin(cos(x))*2", "nested calls"},
    {"sin(u*3.14159)", true, {{'u', 0.5}}, std::sin(0.5 * 3.14159), "sin(u*3.14159)", "call of a group"},
    // Domain errors propagate
    {"1/x", true, {}, kInf, "1/x", "division by zero"},
    {"0/0", true, {}, kNaN, "0/0", "zero by zero"},
    {"log(0)", true, {}, -kInf, "log(0)", "log of zero"},
    {"sqrt(-1)", true, {}, kNaN, "sqrt(-1)", "square root of a negative"},
    {"asin(2)", true, {}, kNaN, "asin(2)", "asin outside its domain"},
    {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99999999999999999999",
     true,
     {},
     kInf,
     "inf",
     "a number too large for a double"},
};

// Any NaN is accepted for a NaN expectation. Infinities must match exactly, so log(0) must give
// -inf and not +inf. Finite values use a relative tolerance of 1e-12 that never drops below an
// absolute 1e-12; for 1234567 it allows about 1.2e-6.
void expectValue(double actual, double expected, std::string const& why) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << why;
    else if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << why;
    else
        EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << why;
}

} // namespace

// For each row, the result of set() must agree with both conversions, operator! and the pointer
// conversion. A refused text must leave get() empty and evaluate to 0 whatever variables are
// given.
TEST(Expression, TableOfFormulas) {
    for (Case const& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\": " + c.why);
        Expression e;
        EXPECT_EQ(e.set(c.text), c.parses);
        EXPECT_EQ(!e, !c.parses);
        // The void* conversion is non-null exactly when a tree was built.
        EXPECT_EQ(static_cast<void*>(e) != nullptr, c.parses);
        if (!c.parses) {
            EXPECT_EQ(e.get(), "");
            EXPECT_EQ(e.evaluate(c.vars), 0.0);
            continue;
        }
        EXPECT_EQ(e.get(), c.printed);
        expectValue(e.evaluate(c.vars), c.value, c.why);
    }
}

// Each row's printed form is parsed again and must give the value of its first parse under the
// same variables.
TEST(Expression, PrintedTextParsesToTheSameValue) {
    // Printing adds no parentheses, yet groups come only from the text, so a printed formula
    // evaluates the same once parsed again.
    ExprVariables vars{{'x', 0.7}, {'u', 0.3}};
    for (Case const& c : kCases) {
        Expression e;
        std::string printed = c.printed;
        // The 'e' test matches any printed text that holds the letter, so rows such as exp(1) and
        // ceil(-1.5) are skipped along with the exponent forms.
        if (!e.set(c.text) || printed.find('e') != std::string::npos ||
            printed.find("inf") != std::string::npos)
            continue; // exponent form and infinity do not parse again
        SCOPED_TRACE(c.text);
        Expression again;
        ASSERT_TRUE(again.set(e.get()));
        // Values are compared only without rnd, since every evaluation draws new numbers. Texts
        // holding 3.14159265 are also left out, because their six-digit printed form 3.14159 is a
        // different constant.
        if (e.get().find("rnd") == std::string::npos &&
            std::string(c.text).find("3.14159265") == std::string::npos)
            expectValue(again.evaluate(vars), e.evaluate(vars), c.why);
    }
}

// text() returns the input string unchanged, so parsing it again reproduces values exactly,
// checked with EXPECT_EQ. rnd results and NaN results are left out, because rnd draws anew and NaN
// never compares equal.
TEST(Expression, TextKeepsWhatWasParsed) {
    // The printed form rounds constants; the kept text parses again to exactly the same values,
    // for every formula of the table that parses.
    ExprVariables vars{{'x', 0.7}, {'u', 0.3}};
    for (Case const& c : kCases) {
        Expression e;
        if (!e.set(c.text))
            continue;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(e.text(), c.text);
        Expression again;
        ASSERT_TRUE(again.set(e.text()));
        double const a = again.evaluate(vars), b = e.evaluate(vars);
        if (e.get().find("rnd") == std::string::npos && !std::isnan(b)) {
            EXPECT_EQ(a, b);
        }
    }
    // The closing checks show three things: get() rounds to six significant digits while text()
    // keeps the input, a copy keeps the text, and a failed set clears it.
    Expression e;
    ASSERT_TRUE(e.set("x*1.23456789"));
    EXPECT_EQ(e.get(), "x*1.23457");
    EXPECT_EQ(e.text(), "x*1.23456789");
    Expression copy = e;
    EXPECT_EQ(copy.text(), "x*1.23456789");
    EXPECT_FALSE(e.set("x*("));
    EXPECT_EQ(e.text(), "") << "no tree, no text";
}

// The texts are built at run time from repeated zeros. With 400 zeros after the point the value
// underflows past the smallest subnormal to 0. With 309 zeros and then a 1 it is 1e-310, a
// subnormal. A 1 followed by 308 zeros is 1e308. A 1 followed by 309 zeros is 1e309, above the
// largest double, so it reads as infinity and prints as "inf".
TEST(Expression, NumbersAtTheEdgesOfTheDoubleRange) {
    struct Row {
        std::string text;
        double value;
        char const* printed;
        char const* why;
    };
    Row const rows[] = {
        {"0." + std::string(400, '0') + "1", 0.0, "0", "too small for a double: zero"},
        {"0." + std::string(309, '0') + "1", 1e-310, "1e-310", "a subnormal keeps its value"},
        {"1" + std::string(308, '0'), 1e308, "1e+308", "just below the largest double"},
        {"1" + std::string(309, '0') + ".5", kInf, "inf", "too large for a double: infinity"},
    };
    for (Row const& r : rows) {
        Expression e;
        ASSERT_TRUE(e.set(r.text)) << r.why;
        // Exact equality rather than a tolerance, so these long decimals must be converted to the
        // nearest double.
        EXPECT_EQ(e.evaluate({}), r.value) << r.why;
        EXPECT_EQ(e.get(), r.printed) << r.why;
    }
}

// vd::resolve returns the tree itself and adds variable names to the set. The dynamic_cast checks
// confirm four shapes: a group around one token collapses, a double group keeps one
// ExprParenthesis, ^ nests to the left, and unary minus sits beneath ^.
TEST(Expression, TreeShapes) {
    std::set<char> vars;
    auto v = vd::resolve("(x)", vars);
    EXPECT_NE(dynamic_cast<vd::ExprVariable*>(v.get()), nullptr);
    auto c = vd::resolve("(2)", vars);
    EXPECT_NE(dynamic_cast<vd::ExprConstant*>(c.get()), nullptr);
    auto p = vd::resolve("((x))", vars);
    auto* paren = dynamic_cast<vd::ExprParenthesis*>(p.get());
    ASSERT_NE(paren, nullptr);
    EXPECT_NE(dynamic_cast<vd::ExprVariable const*>(paren->inner()), nullptr);
    auto pow = vd::resolve("2^3^2", vars);
    auto* root = dynamic_cast<vd::ExprOpPow*>(pow.get());
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<vd::ExprOpPow const*>(root->left()), nullptr) << "left-associative";
    EXPECT_NE(dynamic_cast<vd::ExprConstant const*>(root->right()), nullptr);
    auto neg = vd::resolve("-x^2", vars);
    auto* negPow = dynamic_cast<vd::ExprOpPow*>(neg.get());
    ASSERT_NE(negPow, nullptr);
    EXPECT_NE(dynamic_cast<vd::ExprOpNeg const*>(negPow->left()), nullptr) << "minus binds first";
}

// isFunction recognises exp2 and rndabs, but getFunction returns null for both. Every other name
// builds an ExprFunction whose name() and str() give back the name and "name(1)".
TEST(Expression, NamesAndCharacterClasses) {
    char const* names[] = {"id",    "sin",    "cos", "tan",  "asin", "acos", "atan", "sinh",
                           "cosh",  "tanh",   "exp", "exp2", "log",  "sqr",  "sqrt", "ceil",
                           "floor", "rndabs", "rnd", "abs",  "phi",  "noise"};
    for (char const* n : names) {
        EXPECT_TRUE(vd::isFunction(n)) << n;
        bool buildable = std::string(n) != "exp2" && std::string(n) != "rndabs";
        auto node = vd::getFunction(n, std::make_unique<vd::ExprConstant>(1));
        EXPECT_EQ(node != nullptr, buildable) << n;
        if (node) {
            auto* f = dynamic_cast<vd::ExprFunction*>(node.get());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->name(), n);
            EXPECT_EQ(f->str(), std::string(n) + "(1)");
        }
    }
    EXPECT_FALSE(vd::isFunction("SIN"));
    EXPECT_FALSE(vd::isFunction("si"));
    EXPECT_FALSE(vd::isFunction(""));
    EXPECT_EQ(vd::getFunction("pi", nullptr), nullptr);

    // isOperator has a char form and a string form; the string form accepts only a single operator
    // character.
    for (char c : std::string("+-*/^"))
        EXPECT_TRUE(vd::isOperator(c)) << c;
    EXPECT_FALSE(vd::isOperator('('));
    EXPECT_FALSE(vd::isOperator('%'));
    EXPECT_TRUE(vd::isOperator(std::string("^")));
    EXPECT_FALSE(vd::isOperator(std::string("++")));
    EXPECT_FALSE(vd::isOperator(std::string("")));

    EXPECT_TRUE(vd::isNumber('0'));
    EXPECT_TRUE(vd::isNumber('9'));
    EXPECT_TRUE(vd::isNumber('.'));
    EXPECT_FALSE(vd::isNumber('e'));
    // On a string, isNumber accepts digits and points in any count, the empty string included, and
    // refuses exponent letters and signs.
    EXPECT_TRUE(vd::isNumber(std::string("1.2.3")));
    EXPECT_TRUE(vd::isNumber(std::string("")));
    EXPECT_FALSE(vd::isNumber(std::string("1e5")));
    EXPECT_FALSE(vd::isNumber(std::string("-1")));
}

// Nodes built with null children. Binary, unary and group nodes evaluate to 0 and print empty. A
// function prints a null argument as 0 and evaluates to 0 without applying its math: cos gives 0,
// not 1. rnd with no argument does not advance the shared generator.
TEST(Expression, NodesWithMissingChildren) {
    ExprVariables none;
    vd::ExprOpAdd add(nullptr, std::make_unique<vd::ExprConstant>(1));
    EXPECT_EQ(add.evaluate(none), 0.0);
    EXPECT_EQ(add.str(), "");
    vd::ExprOpNeg neg(nullptr);
    EXPECT_EQ(neg.evaluate(none), 0.0);
    EXPECT_EQ(neg.str(), "");
    vd::ExprParenthesis paren(nullptr);
    EXPECT_EQ(paren.evaluate(none), 0.0);
    EXPECT_EQ(paren.str(), "");
    vd::ExprFuncSin sin(nullptr);
    EXPECT_EQ(sin.evaluate(none), 0.0);
    EXPECT_EQ(sin.str(), "sin(0)");
    vd::ExprFuncCos cos(nullptr);
    EXPECT_EQ(cos.evaluate(none), 0.0) << "0, not cos(0)";
    // before is a copy of the generator state. Equal next draws from after and from a fresh copy
    // of before show that no draw happened in between.
    mt::Random const before = vd::ExprFuncRnd::random();
    vd::ExprFuncRnd rnd(nullptr);
    EXPECT_EQ(rnd.evaluate(none), 0.0);
    mt::Random after = vd::ExprFuncRnd::random();
    EXPECT_EQ(after.get(), mt::Random(before).get()) << "nothing drawn";
}

// The reference sequence comes from a default-constructed mt::Random. Eight threads share one
// Expression, and each must reproduce the whole reference sequence from its first draw.
TEST(Expression, EachThreadDrawsItsOwnRandomNumbers) {
    // A render evaluating its copy of a plant on another thread must not take numbers out of the
    // editor's sequence: every thread starts from the seed 4357 at its first draw, however much
    // the others draw at the same time.
    constexpr int kDraws = 2000;
    std::vector<double> expected;
    mt::Random reference;
    for (int i = 0; i < kDraws; ++i)
        expected.push_back(2.0 * reference.get() - 1.0);
    Expression e;
    ASSERT_TRUE(e.set("rnd(1)"));
    // Reseeding and drawing on the main thread moves its generator off the start, so any sharing
    // with the worker threads would show in their output.
    vd::ExprFuncRnd::random().seed(99); // this thread's generator, elsewhere in its sequence
    e.evaluate({});
    std::vector<std::vector<double>> drawn(8);
    std::vector<std::thread> threads;
    for (std::vector<double>& out : drawn)
        threads.emplace_back([&e, &out] {
            for (int i = 0; i < kDraws; ++i)
                out.push_back(e.evaluate({}));
        });
    for (std::thread& t : threads)
        t.join();
    for (std::vector<double> const& out : drawn)
        EXPECT_EQ(out, expected);
}

// variablesUsed gathers names from every parse attempt, failed ones included, and a new set never
// clears it. A bare "sin" adds x, which is already present. A copy carries the same set.
TEST(Expression, VariableSetAccumulatesOverEveryParse) {
    Expression e;
    EXPECT_TRUE(e.variablesUsed().empty());
    ASSERT_TRUE(e.set("t*x"));
    ASSERT_TRUE(e.set("x"));
    EXPECT_EQ(e.variablesUsed(), (std::set<char>{'t', 'x'}));
    EXPECT_FALSE(e.set("q+"));
    EXPECT_EQ(e.variablesUsed(), (std::set<char>{'q', 't', 'x'})) << "failed parses count too";
    ASSERT_TRUE(e.set("sin"));
    EXPECT_EQ(e.variablesUsed(), (std::set<char>{'q', 't', 'x'})) << "sin means sin(x)";
    Expression copy = e;
    EXPECT_EQ(copy.variablesUsed(), e.variablesUsed());
}

// A failed set drops the previous tree rather than keeping it, so the holder then acts as empty.
TEST(Expression, FailedSetReleasesTheOldTree) {
    Expression e;
    ASSERT_TRUE(e.set("x*2"));
    EXPECT_FALSE(e.set("x*"));
    EXPECT_TRUE(!e);
    EXPECT_EQ(e.get(), "");
    EXPECT_EQ(e.evaluate({{'x', 3}}), 0.0);
}

// == compares tree identity. Two empty holders are equal, and copies and assignments share the
// parsed tree and compare equal. Separate parses of the same text differ. Setting a holder again
// gives it a new tree, while a copy keeps the old tree alive.
TEST(Expression, HoldersCompareByIdentity) {
    Expression a;
    Expression b;
    EXPECT_TRUE(a == b) << "two holders without a tree";
    ASSERT_TRUE(a.set("x+1"));
    EXPECT_TRUE(a != b);
    Expression copy = a;
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(copy != a);
    ASSERT_TRUE(b.set("x+1"));
    EXPECT_TRUE(b != a) << "same text, separate parses";
    Expression assigned;
    assigned = a;
    EXPECT_TRUE(assigned == a);
    ASSERT_TRUE(a.set(a.get()));
    EXPECT_TRUE(a != copy) << "set again from its own text";
    EXPECT_EQ(copy.get(), "x+1") << "the copy keeps the shared tree";
    EXPECT_EQ(copy.evaluate({{'x', 2}}), 3.0);
}

// The tree lives as long as any holder shares it: after the holder that parsed it is destroyed,
// the copy still prints and evaluates it.
TEST(Expression, SharedTreeOutlivesTheHolderThatParsedIt) {
    Expression copy;
    {
        Expression e;
        ASSERT_TRUE(e.set("2*x"));
        copy = e;
    }
    EXPECT_EQ(copy.get(), "2*x");
    EXPECT_EQ(copy.evaluate({{'x', 4}}), 8.0);
}

// Deep nesting

TEST(Expression, DeepNestingIsRefusedNotOverflowed) {
    // Text from files reaches the parser; thousands of groups must fail like any bad formula.
    for (std::size_t depth : {1001u, 5000u, 100000u}) {
        // The depths start at 1001, above the 999 groups that the next test accepts. Each form
        // must make set return false: balanced groups, unclosed openers, a call with open groups,
        // and nested calls.
        std::string open(depth, '(');
        Expression e;
        EXPECT_FALSE(e.set(open + "x" + std::string(depth, ')'))) << depth;
        EXPECT_FALSE(e.set(open)) << depth;
        EXPECT_FALSE(e.set("sin" + open + "x")) << depth;
        std::string calls;
        for (std::size_t i = 0; i < depth; ++i)
            calls += "sin(";
        EXPECT_FALSE(e.set(calls + "x")) << depth;
    }
}

// 999 nested groups parse. The innermost group, around a single x, leaves no node, so printing
// shows 998 pairs.
TEST(Expression, NestingBelowTheLimitStillParses) {
    std::string deep = std::string(999, '(') + "x" + std::string(999, ')');
    Expression e;
    ASSERT_TRUE(e.set(deep));
    EXPECT_EQ(e.evaluate({{'x', 1.5}}), 1.5);
    EXPECT_EQ(e.get(), std::string(998, '(') + "x" + std::string(998, ')'));
}

// Each of the 100 groups holds several tokens, so every group node is kept and get() reproduces
// the text exactly. With x = 1 and 100 added ones, the value is 101.
TEST(Expression, ModerateNestingStillParses) {
    std::string text = "x";
    for (int i = 0; i < 100; ++i)
        text = "(" + text + "+1)";
    Expression e;
    ASSERT_TRUE(e.set(text));
    EXPECT_EQ(e.get(), text);
    EXPECT_EQ(e.evaluate({{'x', 1}}), 101.0);
}

TEST(Expression, LongOperatorChainsAreBounded) {
    // A long chain builds a tree as deep as it is long; beyond the depth limit it is refused
    // rather than overflowing the stack while evaluating, printing or destroying it.
    auto chain = [](int terms) {
        // chain(n) joins n copies of x with +. With x = 1, 500 terms evaluate to 500; 300000 terms
        // must be refused.
        std::string s = "x";
        for (int i = 1; i < terms; ++i)
            s += "+x";
        return s;
    };
    Expression e;
    ASSERT_TRUE(e.set(chain(500)));
    EXPECT_EQ(e.evaluate({{'x', 1}}), 500.0);
    EXPECT_FALSE(e.set(chain(300000)));
}

// The shared generators behind "rnd" and "noise"

namespace {

// The "rnd" generator as it stood before any test ran, captured once main has started.
mt::Random rndAtStart;

// Registered as a global environment, SetUp runs once before any test. It copies this thread's
// generator state so that later tests can inspect the start however many draws have been made
// since.
class CaptureRndAtStart : public ::testing::Environment {
public:
    void SetUp() override { rndAtStart = vd::ExprFuncRnd::random(); }
};

// The pointer exists only so that AddGlobalTestEnvironment runs during static initialisation;
// gtest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const captureRndAtStart =
    ::testing::AddGlobalTestEnvironment(new CaptureRndAtStart);

// 2r - 1 for the first draws of a generator seeded with 4357 (published reference outputs).
double firstRnd(int i) {
    static double const words[] = {3510405877.0, 4290933890.0, 2191955339.0};
    // Dividing by 4294967295 maps a 32-bit word into [0, 1], and 2r - 1 maps that into [-1, 1],
    // the same mapping that rnd(1) shows in the tests below.
    return 2.0 * (words[i] / 4294967295.0) - 1.0;
}

} // namespace

TEST(ExpressionRnd, SharedGeneratorStartsAtTheDefaultSeed) {
    // Drawing from a copy leaves the captured state untouched for any other use.
    mt::Random start = rndAtStart;
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(2.0 * start.get() - 1.0, firstRnd(i)) << i;
    EXPECT_NEAR(firstRnd(0), 0.6346601200, 1e-10);
}

// mirror copies the generator before any evaluation and is advanced once for each draw an
// evaluation makes, so each expectation names the exact draws used. rnd(a) gives (2r - 1) * a.
TEST(ExpressionRnd, EachCallDrawsOnceBeforeItsArgument) {
    mt::Random mirror = vd::ExprFuncRnd::random(); // follows the shared generator draw by draw
    Expression one;
    ASSERT_TRUE(one.set("rnd(1)"));
    double v = one.evaluate({});
    EXPECT_EQ(v, 2.0 * mirror.get() - 1.0);
    EXPECT_GE(v, -1.0);
    EXPECT_LE(v, 1.0);

    Expression zero;
    ASSERT_TRUE(zero.set("rnd(0)"));
    EXPECT_EQ(zero.evaluate({}), 0.0);
    // rnd(0) evaluated to 0 but still advanced the generator, so the mirror skips one draw to stay
    // in step.
    mirror.get(); // rnd(0) still consumed a draw

    // Left operand first: the left call gets the earlier draw.
    Expression sum;
    ASSERT_TRUE(sum.set("rnd(x)+2*rnd(x)"));
    double r1 = mirror.get();
    double r2 = mirror.get();
    // r1 goes to the left call and r2 to the right. With x = 3 the value is 3(2r1 - 1) + 6(2r2 -
    // 1).
    EXPECT_EQ(sum.evaluate({{'x', 3}}), (2 * r1 - 1) * 3 + 2 * ((2 * r2 - 1) * 3));

    // The outer call draws before its argument's call does.
    Expression nested;
    ASSERT_TRUE(nested.set("rnd(rnd(1)+2)"));
    double outer = mirror.get();
    double inner = mirror.get();
    EXPECT_EQ(nested.evaluate({}), (2 * outer - 1) * ((2 * inner - 1) + 2));

    // Every evaluation advances the sequence: the same formula gives a new value.
    double again = one.evaluate({});
    EXPECT_EQ(again, 2.0 * mirror.get() - 1.0);
}

// noise matches a default-constructed mt::ValueNoise exactly at negative, zero, fractional and
// large inputs. Repeated evaluation gives equal values because nothing advances.
TEST(ExpressionNoise, UsesTheDefaultTable) {
    mt::ValueNoise reference;
    Expression e;
    ASSERT_TRUE(e.set("noise(x*10)*0.5+x"));
    for (double x : {-0.3, 0.0, 0.05, 0.5, 1.7, 30.0}) {
        EXPECT_EQ(e.evaluate({{'x', x}}), reference.get(x * 10) * 0.5 + x) << x;
    }
    Expression n;
    ASSERT_TRUE(n.set("noise(5)"));
    EXPECT_NEAR(n.evaluate({}), -0.3230321, 5e-8);
    EXPECT_EQ(n.evaluate({}), n.evaluate({})) << "noise has no state";
}

// The holder's evaluation against a plain walk of the parsed tree

namespace {

// Random formula text from the grammar, driven by a fixed-seed generator.
class FormulaMaker {
public:
    // The seed fixes random_, so the same seed always yields the same sequence of formulas.
    explicit FormulaMaker(unsigned long seed) : random_(seed) {}

    // An operand followed by zero to three more terms. Each term has one of the five operators,
    // and in one case out of six a unary minus before its operand.
    std::string make(int depth) {
        std::string s = operand(depth);
        int terms = pick(4);
        for (int i = 0; i < terms; ++i)
            s += std::string(1, "+-*/^"[pick(5)]) + (pick(6) == 0 ? "-" : "") + operand(depth);
        return s;
    }

private:
    // Scales a draw into 0..n-1; the min keeps a draw of exactly 1 from giving n.
    int pick(int n) { return std::min(n - 1, static_cast<int>(random_.get() * n)); }

    // A unary minus never stands before another: "--" where an operand belongs does not parse.
    std::string operand(int depth, bool negatable = true) {
        static char const* const functions[] = {"id",   "sin",   "cos",  "tan", "asin", "acos", "atan",
                                                "sinh", "cosh",  "tanh", "exp", "log",  "sqr",  "sqrt",
                                                "ceil", "floor", "rnd",  "abs", "phi",  "noise"};
        // At depth 0 only variables and numbers are chosen, which ends the recursion. When
        // negatable is false, pick(4) excludes the default case, so a negated operand never gets a
        // second minus.
        int kind = depth > 0 ? pick(negatable ? 5 : 4) : pick(2);
        switch (kind) {
        case 0:
            // Variables come from x, u, t, a and b. The test map lacks a and b, so they read as 0.
            return std::string(1, "xutab"[pick(5)]);
        case 1:
            // An integer 0..19, optionally followed by a point and an integer 0..99, e.g. "12.3".
            return std::to_string(pick(20)) + (pick(2) ? "." + std::to_string(pick(100)) : "");
        case 2:
            // pick(20) covers all twenty entries. The list leaves out exp2 and rndabs, which
            // getFunction does not build.
            return std::string(functions[pick(20)]) + "(" + make(depth - 1) + ")";
        case 3:
            return "(" + make(depth - 1) + ")";
        default:
            return "-" + operand(depth - 1, false);
        }
    }

    mt::Random random_;
};

// Bit for bit, except that any NaN equals any NaN: the sign and payload of a NaN are not part
// of a value, and compilers may swap the operands of + and * that decide them.
bool sameBits(double a, double b) {
    // memcmp compares object representations, so +0 and -0 count as different, while any two NaNs
    // count as equal.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Evaluates a parsed holder and a separately parsed tree of the same text from the same "rnd"
// state; both must give the same bits and leave the generator in the same state.
void expectSameAsTree(std::string const& text, ExprVariables const& vars) {
    // Parses the same text twice, once into a holder and once as a bare tree from vd::resolve, so
    // that the two evaluation paths can be compared.
    Expression e;
    ASSERT_TRUE(e.set(text)) << text;
    std::set<char> unused;
    vd::ExprNode tree = vd::resolve(text, unused);
    ASSERT_NE(tree, nullptr);

    mt::Random const start = vd::ExprFuncRnd::random();
    double fromHolder = e.evaluate(vars);
    mt::Random afterHolder = vd::ExprFuncRnd::random();
    // Assigning the saved state back rewinds this thread's generator, so the tree sees the same
    // draws as the holder.
    vd::ExprFuncRnd::random() = start;
    double fromTree = tree->evaluate(vars);
    EXPECT_TRUE(sameBits(fromHolder, fromTree)) << text << ": " << fromHolder << " vs " << fromTree;
    // Equal next draws from the two generator states show that both evaluations consumed the same
    // number of draws.
    EXPECT_EQ(afterHolder.get(), vd::ExprFuncRnd::random().get()) << text << ": draws differ";

    // The x-and-u form equals the map form over a map holding those values.
    ExprVariables withXU = vars;
    withXU['x'] = 0.375;
    withXU['u'] = -1.25;
    mt::Random const again = vd::ExprFuncRnd::random();
    // evaluate(vars, x, u) must match the map form with x and u written into the map;
    // XAndUArgumentsOverrideTheMap checks the override explicitly.
    double direct = e.evaluate(vars, 0.375, -1.25);
    vd::ExprFuncRnd::random() = again;
    double viaMap = e.evaluate(withXU);
    EXPECT_TRUE(sameBits(direct, viaMap)) << text << ": " << direct << " vs " << viaMap;

    // A binding gives the map form's bits and draws, for the values bound, for x and u handed
    // over, and for values changed through it afterwards.
    vd::BoundExpression bound(e, vars);
    // Runs one binding call, rewinds the generator, and then compares the call against
    // e.evaluate(map) for both the value bits and the generator state afterwards.
    auto expectBoundMatches = [&](auto boundValue, ExprVariables const& map, char const* form) {
        mt::Random const before = vd::ExprFuncRnd::random();
        double fromBinding = boundValue();
        mt::Random afterBinding = vd::ExprFuncRnd::random();
        vd::ExprFuncRnd::random() = before;
        double fromMap = e.evaluate(map);
        EXPECT_TRUE(sameBits(fromBinding, fromMap))
            << text << " " << form << ": " << fromBinding << " vs " << fromMap;
        EXPECT_EQ(afterBinding.get(), vd::ExprFuncRnd::random().get())
            << text << " " << form << ": draws differ";
    };
    expectBoundMatches([&] { return bound.evaluate(); }, vars, "as bound");
    expectBoundMatches([&] { return bound.evaluate(0.375, -1.25); }, withXU, "with x and u");
    ExprVariables changed = vars;
    for (auto& [name, value] : changed) {
        // Each value is changed both in the map and through the binding, e.g. x 0.7 becomes 0.8,
        // so both forms read the same numbers.
        value = value * 1.5 - 0.25;
        bound.variable(name) = value;
    }
    expectBoundMatches([&] { return bound.evaluate(); }, changed, "after changes");
}

} // namespace

TEST(Expression, HolderMatchesTheTreeOnRandomFormulas) {
    // Depth 3 allows up to three levels of nested groups or calls. With the fixed seed, the same
    // 3000 formulas are checked on every run.
    FormulaMaker maker(20240611);
    ExprVariables vars{{'x', 0.7}, {'u', 0.3}, {'t', -2.5}, {'n', 8}};
    for (int i = 0; i < 3000; ++i)
        expectSameAsTree(maker.make(3), vars);
}

TEST(Expression, HolderMatchesTheTreeBeyondItsFastPath) {
    struct Row {
        std::string text;
        char const* why;
    };
    // Wraps x in 40 levels of "u-(...)", each nesting to the right.
    std::string deepRight = "x";
    for (int i = 0; i < 40; ++i)
        deepRight = "u-(" + deepRight + ")";
    Row const rows[] = {
        {"a+b*c-d/e+f^g-h+i*j", "more distinct variables than the fast path holds"},
        {deepRight, "a right-nested formula needs a deep value stack"},
        {"rnd(" + deepRight + ")", "draw order kept on the slow path"},
        {"x*x*x+x", "a variable used several times"},
    };
    ExprVariables vars{{'a', 1.5}, {'b', 2}, {'c', 3}, {'d', 4},  {'e', 5},   {'f', 0.5},
                       {'g', 2},   {'h', 8}, {'i', 9}, {'j', 10}, {'x', 0.7}, {'u', 0.3}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        expectSameAsTree(r.text, vars);
    }
    Expression e;
    ASSERT_TRUE(e.set(rows[0].text));
    // An independent arithmetic check of the first row: 1.5 + 6 - 0.8 + 0.25 - 8 + 90 = 88.95.
    EXPECT_DOUBLE_EQ(e.evaluate(vars), 1.5 + 2 * 3 - 4.0 / 5 + std::pow(0.5, 2) - 8 + 9 * 10);
}

TEST(Expression, LoneVariablesMatchTheTree) {
    // A formula that is one variable takes a short way in a binding: x and u handed over, any
    // other bound value, and a variable in parentheses alike.
    struct Row {
        std::string text;
        char const* why;
    };
    // "q" is missing from the map, so both paths must read it as 0.
    Row const rows[] = {
        {"x", "the handed-over x"}, {"id(x)", "the curves' default"}, {"u", "the handed-over u"},
        {"t", "a bound value"},     {"(x)", "in parentheses"},        {"q", "a variable the map lacks"},
    };
    ExprVariables vars{{'x', 0.7}, {'u', 0.3}, {'t', -2.5}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        expectSameAsTree(r.text, vars);
    }
}

TEST(Expression, XAndUArgumentsOverrideTheMap) {
    Expression e;
    ASSERT_TRUE(e.set("x*10+u+t"));
    ExprVariables state{{'x', 100}, {'u', 200}, {'t', 3}};
    // x = 1 and u = 2 override the map's 100 and 200, giving 10 + 2 + 3 = 15. With an empty map t
    // reads as 0, giving 12. A holder without a tree gives 0.
    EXPECT_EQ(e.evaluate(state, 1, 2), 15.0);
    EXPECT_EQ(e.evaluate({}, 1, 2), 12.0);
    Expression none;
    EXPECT_EQ(none.evaluate(state, 1, 2), 0.0);
}

TEST(BoundExpression, KeepsItsOwnValues) {
    Expression e;
    ASSERT_TRUE(e.set("x*10+u+t"));
    // The binding takes its values from the map at construction: x = 1, t = 3 and a missing u = 0
    // give 10 + 0 + 3 = 13. After x = 2 and u = 0.5 the value is 23.5, and evaluate(4, 0.25) gives
    // 40 + 0.25 + 3 = 43.25.
    vd::BoundExpression bound(e, {{'x', 1}, {'t', 3}, {'q', 7}});
    EXPECT_EQ(bound.evaluate(), 13.0) << "u is missing from the map and starts at 0";

    double& x = bound.variable('x');
    x = 2;
    bound.variable('u') = 0.5;
    EXPECT_EQ(bound.evaluate(), 23.5) << "values written through the binding are read";
    EXPECT_EQ(bound.evaluate(4, 0.25), 43.25) << "x and u handed over";
    EXPECT_EQ(bound.evaluate(), 23.5) << "handing x and u over leaves the stored ones";

    // Writing a variable the formula does not read changes nothing.
    bound.variable('q') = 1000;
    bound.variable('z') = -1000;
    EXPECT_EQ(bound.evaluate(), 23.5);
    EXPECT_EQ(&bound.variable('x'), &x) << "a variable keeps its place";

    // The copy with x = 0 gives 0 + 0.5 + 3 = 3.5, while the original keeps its x = 2.
    vd::BoundExpression copy = bound;
    copy.variable('x') = 0;
    EXPECT_EQ(copy.evaluate(), 3.5);
    EXPECT_EQ(bound.evaluate(), 23.5) << "a copy is a binding of its own";

    // Setting e again gives it a new tree; the binding still evaluates the tree it was built from.
    ASSERT_TRUE(e.set("x"));
    EXPECT_EQ(bound.evaluate(), 23.5) << "the binding keeps the formula it was bound to";
}

TEST(BoundExpression, FormulasBeyondTheSlotsAndNoFormula) {
    // A default binding and a binding of a failed holder both evaluate to 0, and writes to them
    // change nothing.
    vd::BoundExpression none;
    EXPECT_EQ(none.evaluate(), 0.0);
    EXPECT_EQ(none.evaluate(1, 2), 0.0);
    none.variable('x') = 5; // harmless
    EXPECT_EQ(none.evaluate(), 0.0);

    Expression failed;
    EXPECT_FALSE(failed.set("x+"));
    EXPECT_EQ(vd::BoundExpression(failed, {{'x', 1}}).evaluate(), 0.0);

    // Nine distinct variables: one more than a binding keeps in place.
    Expression many;
    // Nine distinct names, more than slotCount. a through g sum to 28, and h, x and u start at 0,
    // so x*u adds nothing. With h = 8, x = 2 and u = 10 the value is 28 + 8 + 20 = 56. Handing
    // over x = 3 and u = 3 gives 28 + 8 + 9 = 45.
    ASSERT_TRUE(many.set("a+b+c+d+e+f+g+h+x*u"));
    ASSERT_GT(many.variablesUsed().size(), vd::BoundExpression::slotCount);
    vd::BoundExpression bound(many, {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}, {'e', 5}, {'f', 6}, {'g', 7}});
    EXPECT_EQ(bound.evaluate(), 28.0);
    bound.variable('h') = 8;
    bound.variable('x') = 2;
    bound.variable('u') = 10;
    EXPECT_EQ(bound.evaluate(), 56.0);
    EXPECT_EQ(bound.evaluate(3, 3), 45.0);
    EXPECT_EQ(bound.evaluate(), 56.0) << "handing x and u over leaves the stored ones";
}
