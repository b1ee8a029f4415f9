#pragma once
/// Formulas over one-letter variables, as curve parameters apply them to their values.
///
/// A formula is text made of numbers (digits and "."; no sign, no exponent), one-character
/// variables, the infix operators + - * / ^, a unary minus, parentheses and the named functions
/// of `isFunction`. Parsing builds a tree of `ExpressionAtom` nodes that never changes afterwards
/// and that every copy of an `Expression` shares. Evaluation never fails: domain errors give the
/// floating-point result (infinity, NaN). "rnd" draws from one process-wide generator, so nothing
/// here is safe to evaluate from two threads at once.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "mt/Noise.h"
#include "mt/Random.h"

namespace vd {

/// Variable values by character; a variable missing from the map counts as 0.
using ExprVariables = std::map<char, double>;

/// The infix operators, by the parser's codes.
enum class Operator { Add = 0, Sub = 1, Mult = 2, Div = 3, Pow = 4 };

// Nodes

/// A node of a parse tree. A node owns its children.
class ExpressionAtom {
public:
    virtual ~ExpressionAtom() = default;
    virtual double evaluate(ExprVariables const& variables) const = 0;
    /// The formula text of the subtree; adds no blanks and no parentheses of its own.
    virtual std::string str() const = 0;
};

using ExprNode = std::unique_ptr<ExpressionAtom>;

class ExprConstant : public ExpressionAtom {
public:
    explicit ExprConstant(double value) : value_(value) {}
    double evaluate(ExprVariables const& variables) const override;
    /// Six significant digits in the %g form: 3.14159, 1e-05, 1.23457e+06.
    std::string str() const override;
    double value() const { return value_; }

private:
    double value_;
};

class ExprVariable : public ExpressionAtom {
public:
    explicit ExprVariable(char name) : name_(name) {}
    /// The map's value for the character, 0 when the map has none.
    double evaluate(ExprVariables const& variables) const override;
    std::string str() const override;
    char name() const { return name_; }

private:
    char name_;
};

/// A node with a left and a right operand; the left one is evaluated first. A missing child
/// (never built by the parser) makes the node evaluate to 0 and print as "".
class ExprBinary : public ExpressionAtom {
public:
    ExprBinary(ExprNode left, ExprNode right) : left_(std::move(left)), right_(std::move(right)) {}
    double evaluate(ExprVariables const& variables) const final;
    std::string str() const final;
    virtual Operator op() const = 0;
    ExpressionAtom const* left() const { return left_.get(); }
    ExpressionAtom const* right() const { return right_.get(); }

private:
    ExprNode left_;
    ExprNode right_;
};

class ExprOpAdd final : public ExprBinary {
public:
    using ExprBinary::ExprBinary;
    Operator op() const override { return Operator::Add; }
};
class ExprOpSub final : public ExprBinary {
public:
    using ExprBinary::ExprBinary;
    Operator op() const override { return Operator::Sub; }
};
class ExprOpMult final : public ExprBinary {
public:
    using ExprBinary::ExprBinary;
    Operator op() const override { return Operator::Mult; }
};
/// No test for zero: the floating-point quotient (infinity, NaN) is the value.
class ExprOpDiv final : public ExprBinary {
public:
    using ExprBinary::ExprBinary;
    Operator op() const override { return Operator::Div; }
};
/// std::pow(left, right).
class ExprOpPow final : public ExprBinary {
public:
    using ExprBinary::ExprBinary;
    Operator op() const override { return Operator::Pow; }
};

/// Unary minus; prints as "-" and the operand.
class ExprOpNeg final : public ExpressionAtom {
public:
    explicit ExprOpNeg(ExprNode operand) : operand_(std::move(operand)) {}
    double evaluate(ExprVariables const& variables) const override;
    std::string str() const override;
    ExpressionAtom const* operand() const { return operand_.get(); }

private:
    ExprNode operand_;
};

/// A group written in the text; the only source of parentheses in printed text.
class ExprParenthesis final : public ExpressionAtom {
public:
    explicit ExprParenthesis(ExprNode inner) : inner_(std::move(inner)) {}
    double evaluate(ExprVariables const& variables) const override;
    std::string str() const override;
    ExpressionAtom const* inner() const { return inner_.get(); }

private:
    ExprNode inner_;
};

/// Which named function a function node computes.
enum class FunctionKind {
    Identity,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Sinh,
    Cosh,
    Tanh,
    Exp,
    Log,
    Sqr,
    Sqrt,
    Ceil,
    Floor,
    Rnd,
    Abs,
    Phi,
    Noise
};

/// A call of a named function with one argument. Prints as name "(" argument ")", with "0" for
/// a missing argument, which evaluates as 0.
class ExprFunction : public ExpressionAtom {
public:
    explicit ExprFunction(ExprNode argument) : argument_(std::move(argument)) {}
    /// The argument's value; each function other than "id" applies itself to it.
    double evaluate(ExprVariables const& variables) const override;
    std::string str() const final;
    virtual std::string name() const = 0;
    virtual FunctionKind kind() const = 0;
    ExpressionAtom const* argument() const { return argument_.get(); }

private:
    ExprNode argument_;
};

#define VD_EXPR_FUNCTION(Class, Kind)                                                                        \
    class Class final : public ExprFunction {                                                                \
    public:                                                                                                  \
        using ExprFunction::ExprFunction;                                                                    \
        double evaluate(ExprVariables const& variables) const override;                                      \
        std::string name() const override;                                                                   \
        FunctionKind kind() const override { return FunctionKind::Kind; }                                    \
    };

/// "id": the argument itself.
class ExprFuncIdentity final : public ExprFunction {
public:
    using ExprFunction::ExprFunction;
    std::string name() const override;
    FunctionKind kind() const override { return FunctionKind::Identity; }
};
VD_EXPR_FUNCTION(ExprFuncSin, Sin)
VD_EXPR_FUNCTION(ExprFuncCos, Cos)
VD_EXPR_FUNCTION(ExprFuncTan, Tan)
VD_EXPR_FUNCTION(ExprFuncAsin, Asin)
VD_EXPR_FUNCTION(ExprFuncAcos, Acos)
VD_EXPR_FUNCTION(ExprFuncAtan, Atan)
VD_EXPR_FUNCTION(ExprFuncSinh, Sinh)
VD_EXPR_FUNCTION(ExprFuncCosh, Cosh)
VD_EXPR_FUNCTION(ExprFuncTanh, Tanh)
VD_EXPR_FUNCTION(ExprFuncExp, Exp)
/// "log": the natural logarithm.
VD_EXPR_FUNCTION(ExprFuncLog, Log)
/// "sqr": a * a.
VD_EXPR_FUNCTION(ExprFuncSqr, Sqr)
VD_EXPR_FUNCTION(ExprFuncSqrt, Sqrt)
VD_EXPR_FUNCTION(ExprFuncCeil, Ceil)
VD_EXPR_FUNCTION(ExprFuncFloor, Floor)
/// "abs": the argument with its sign bit cleared.
VD_EXPR_FUNCTION(ExprFuncAbs, Abs)
/// "phi": the argument times the golden ratio, as a * (1 + sqrt(5)) / 2.
VD_EXPR_FUNCTION(ExprFuncPhi, Phi)
#undef VD_EXPR_FUNCTION

/// "rnd": (2r - 1) * a, where r in [0, 1] is drawn from `random` before the argument is evaluated.
class ExprFuncRnd final : public ExprFunction {
public:
    using ExprFunction::ExprFunction;
    double evaluate(ExprVariables const& variables) const override;
    std::string name() const override;
    FunctionKind kind() const override { return FunctionKind::Rnd; }
    /// Shared by every "rnd" of a thread, seeded once with 4357 and never reseeded: each thread
    /// draws its own numbers, so evaluations on other threads never change this one's.
    static mt::Random& random();
};

/// "noise": `vnoise`.get(a), a value in [-1, 1].
class ExprFuncNoise final : public ExprFunction {
public:
    using ExprFunction::ExprFunction;
    double evaluate(ExprVariables const& variables) const override;
    std::string name() const override;
    FunctionKind kind() const override { return FunctionKind::Noise; }
    /// Shared by every "noise" of the process; its table is fixed at load.
    static mt::ValueNoise const vnoise;
};

// Parsing

/// Deepest tree the parser builds. Deeper text (thousands of nested groups, say) is refused like
/// any malformed formula, so that parsing, evaluating, printing and destroying a tree never
/// exhaust the stack. No formula written by hand comes near it.
constexpr int kMaxExpressionDepth = 1000;

/// Parses text; null when it does not parse. Every variable character met is inserted into
/// `variables`, also when the parse fails. level is the nesting depth of the call (0 outermost).
ExprNode resolve(std::string const& text, std::set<char>& variables, int level = 0);

/// True for + - * / ^.
bool isOperator(char c);
/// True when s is exactly one operator character.
bool isOperator(std::string const& s);
/// True for the digits and ".".
bool isNumber(char c);
/// True when every character of s is a digit or "." (also for an empty s).
bool isNumber(std::string const& s);
/// True for the 22 function names, case-sensitive; "exp2" and "rndabs" are names without a
/// function, so formulas using them do not parse.
bool isFunction(std::string const& s);
/// A new node for the named function owning the argument; null for names without a function.
ExprNode getFunction(std::string const& name, ExprNode argument);

// The holder

class BoundExpression;

/// A parsed formula. Copies share the tree; two holders are equal exactly when they share the
/// same tree (or both have none), not when their texts match.
class Expression {
public:
    Expression() = default;
    Expression(Expression const&) = default;
    Expression& operator=(Expression const&) = default;
    virtual ~Expression() = default;

    /// Non-null exactly when a tree is present.
    virtual operator void*() const;
    /// True exactly when no tree is present.
    virtual bool operator!() const;

    /// Parses text into this holder's tree; true when it parsed. A text that is exactly a function
    /// name means that function of x ("sin" is sin(x)). On failure the holder has no tree.
    /// The variable set is never cleared: it gathers the variables of every parse into this
    /// holder, failed ones included.
    virtual bool set(std::string const& text);
    /// The tree printed back to text; empty without a tree.
    virtual std::string get() const;
    /// The text the tree was parsed from, exactly as given to `set`; empty without a tree.
    /// Parsing it again gives a tree of the same values, which `get` cannot promise, since it
    /// prints constants with six significant digits.
    std::string text() const;
    /// The formula's value for the given variables; 0 without a tree.
    virtual double evaluate(ExprVariables const& variables) const;
    /// The same value as `evaluate` over a copy of the map whose entries for 'x' and 'u' are
    /// set to x and u, without making the copy: what a curve needs for every value.
    double evaluate(ExprVariables const& variables, double x, double u) const;

    /// Every variable character met by the parses into this holder.
    std::set<char> variablesUsed() const { return variables_; }

    bool operator==(Expression const& other) const { return tree_ == other.tree_; }
    bool operator!=(Expression const& other) const { return tree_ != other.tree_; }

private:
    friend class BoundExpression;
    struct Tree;
    std::shared_ptr<Tree const> tree_;
    std::set<char> variables_;
};

// Binding

/// A formula bound to values of its own: an evaluation context for a caller that evaluates one
/// formula many times over changing values. Each variable is found once, when it is bound,
/// instead of being looked up in a map on every evaluation. Set the values through `variable`,
/// then `evaluate`. The results are those of `Expression::evaluate` over a map holding the same
/// values, "rnd" draws included. A copy is a binding of its own with the same values.
class BoundExpression {
public:
    /// No formula: evaluates to 0.
    BoundExpression() = default;
    /// Binds the formula `expression` holds now (a later `set` of that holder does not reach the
    /// binding); each variable starts from its value in `variables`, 0 when the map has none.
    explicit BoundExpression(Expression const& expression, ExprVariables const& variables = {});

    /// Where the value of a variable is kept; the reference lasts as long as this binding.
    /// Writing a variable that the formula does not read changes no result.
    double& variable(char name);
    /// The formula's value for the current values; 0 without a formula.
    double evaluate() const;
    /// The same with x and u in place of the current values of 'x' and 'u', which stay as they
    /// are: what a curve needs for every value.
    double evaluate(double x, double u) const;

    /// Values a binding keeps in place; a formula with more variables keeps them in a map.
    static constexpr std::size_t slotCount = 8;

private:
    std::shared_ptr<Expression::Tree const> tree_;
    // The value of the formula's variable i in slot i, and one spare slot for every other name.
    std::array<double, slotCount + 1> slots_{};
    unsigned char xSlot_ = slotCount;
    unsigned char uSlot_ = slotCount;
    // The values of a formula that does not fit the slots.
    ExprVariables overflow_;
};

} // namespace vd
