#include "vd/Expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace vd {

mt::Random ExprFuncRnd::random;
mt::ValueNoise const ExprFuncNoise::vnoise;

namespace {

// Function names in the order they are tested, with the node each builds; "exp2" and "rndabs" are
// known names without a node.
struct FunctionEntry {
    std::string_view name;
    ExprNode (*make)(ExprNode argument);
};

template <class Node> ExprNode makeNode(ExprNode argument) {
    return std::make_unique<Node>(std::move(argument));
}

constexpr std::array<FunctionEntry, 22> kFunctions{{
    {"id", makeNode<ExprFuncIdentity>}, {"sin", makeNode<ExprFuncSin>},     {"cos", makeNode<ExprFuncCos>},
    {"tan", makeNode<ExprFuncTan>},     {"asin", makeNode<ExprFuncAsin>},   {"acos", makeNode<ExprFuncAcos>},
    {"atan", makeNode<ExprFuncAtan>},   {"sinh", makeNode<ExprFuncSinh>},   {"cosh", makeNode<ExprFuncCosh>},
    {"tanh", makeNode<ExprFuncTanh>},   {"exp", makeNode<ExprFuncExp>},     {"exp2", nullptr},
    {"log", makeNode<ExprFuncLog>},     {"sqr", makeNode<ExprFuncSqr>},     {"sqrt", makeNode<ExprFuncSqrt>},
    {"ceil", makeNode<ExprFuncCeil>},   {"floor", makeNode<ExprFuncFloor>}, {"rndabs", nullptr},
    {"rnd", makeNode<ExprFuncRnd>},     {"abs", makeNode<ExprFuncAbs>},     {"phi", makeNode<ExprFuncPhi>},
    {"noise", makeNode<ExprFuncNoise>},
}};

FunctionEntry const* findFunction(std::string_view name) {
    for (FunctionEntry const& f : kFunctions)
        if (f.name == name)
            return &f;
    return nullptr;
}

double applyOperator(Operator op, double a, double b) {
    switch (op) {
    case Operator::Add:
        return a + b;
    case Operator::Sub:
        return a - b;
    case Operator::Mult:
        return a * b;
    case Operator::Div:
        return a / b;
    case Operator::Pow:
        return std::pow(a, b);
    }
    return 0.0;
}

char operatorChar(Operator op) {
    static constexpr char kChars[] = {'+', '-', '*', '/', '^'};
    return kChars[static_cast<int>(op)];
}

double applyFunction(FunctionKind kind, double a) {
    switch (kind) {
    case FunctionKind::Identity:
        return a;
    case FunctionKind::Sin:
        return std::sin(a);
    case FunctionKind::Cos:
        return std::cos(a);
    case FunctionKind::Tan:
        return std::tan(a);
    case FunctionKind::Asin:
        return std::asin(a);
    case FunctionKind::Acos:
        return std::acos(a);
    case FunctionKind::Atan:
        return std::atan(a);
    case FunctionKind::Sinh:
        return std::sinh(a);
    case FunctionKind::Cosh:
        return std::cosh(a);
    case FunctionKind::Tanh:
        return std::tanh(a);
    case FunctionKind::Exp:
        return std::exp(a);
    case FunctionKind::Log:
        return std::log(a);
    case FunctionKind::Sqr:
        return a * a;
    case FunctionKind::Sqrt:
        return std::sqrt(a);
    case FunctionKind::Ceil:
        return std::ceil(a);
    case FunctionKind::Floor:
        return std::floor(a);
    case FunctionKind::Abs:
        return std::fabs(a);
    case FunctionKind::Phi:
        return a * (1.0 + std::sqrt(5.0)) / 2.0;
    case FunctionKind::Noise:
        return ExprFuncNoise::vnoise.get(a);
    case FunctionKind::Rnd:
        // Draws before its argument is known; served by its node, never here.
        break;
    }
    return a;
}

} // namespace

// Evaluation and printing

double ExprConstant::evaluate(ExprVariables const&) const {
    return value_;
}

std::string ExprConstant::str() const {
    // The %g form with six significant digits, independent of the process locale.
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value_, std::chars_format::general, 6);
    return std::string(buf.data(), res.ptr);
}

double ExprVariable::evaluate(ExprVariables const& variables) const {
    auto it = variables.find(name_);
    return it == variables.end() ? 0.0 : it->second;
}

std::string ExprVariable::str() const {
    return std::string(1, name_);
}

double ExprBinary::evaluate(ExprVariables const& variables) const {
    if (!left_ || !right_)
        return 0.0;
    double a = left_->evaluate(variables);
    double b = right_->evaluate(variables);
    return applyOperator(op(), a, b);
}

std::string ExprBinary::str() const {
    if (!left_ || !right_)
        return {};
    return left_->str() + operatorChar(op()) + right_->str();
}

double ExprOpNeg::evaluate(ExprVariables const& variables) const {
    return operand_ ? -operand_->evaluate(variables) : 0.0;
}

std::string ExprOpNeg::str() const {
    return operand_ ? "-" + operand_->str() : std::string();
}

double ExprParenthesis::evaluate(ExprVariables const& variables) const {
    return inner_ ? inner_->evaluate(variables) : 0.0;
}

std::string ExprParenthesis::str() const {
    return inner_ ? "(" + inner_->str() + ")" : std::string();
}

double ExprFunction::evaluate(ExprVariables const& variables) const {
    return argument_ ? argument_->evaluate(variables) : 0.0;
}

std::string ExprFunction::str() const {
    return name() + "(" + (argument_ ? argument_->str() : std::string("0")) + ")";
}

#define VD_DEFINE_FUNCTION(Class, Name)                                                                      \
    double Class::evaluate(ExprVariables const& variables) const {                                           \
        return applyFunction(kind(), ExprFunction::evaluate(variables));                                     \
    }                                                                                                        \
    std::string Class::name() const {                                                                        \
        return Name;                                                                                         \
    }

std::string ExprFuncIdentity::name() const {
    return "id";
}
VD_DEFINE_FUNCTION(ExprFuncSin, "sin")
VD_DEFINE_FUNCTION(ExprFuncCos, "cos")
VD_DEFINE_FUNCTION(ExprFuncTan, "tan")
VD_DEFINE_FUNCTION(ExprFuncAsin, "asin")
VD_DEFINE_FUNCTION(ExprFuncAcos, "acos")
VD_DEFINE_FUNCTION(ExprFuncAtan, "atan")
VD_DEFINE_FUNCTION(ExprFuncSinh, "sinh")
VD_DEFINE_FUNCTION(ExprFuncCosh, "cosh")
VD_DEFINE_FUNCTION(ExprFuncTanh, "tanh")
VD_DEFINE_FUNCTION(ExprFuncExp, "exp")
VD_DEFINE_FUNCTION(ExprFuncLog, "log")
VD_DEFINE_FUNCTION(ExprFuncSqr, "sqr")
VD_DEFINE_FUNCTION(ExprFuncSqrt, "sqrt")
VD_DEFINE_FUNCTION(ExprFuncCeil, "ceil")
VD_DEFINE_FUNCTION(ExprFuncFloor, "floor")
VD_DEFINE_FUNCTION(ExprFuncAbs, "abs")
VD_DEFINE_FUNCTION(ExprFuncPhi, "phi")
VD_DEFINE_FUNCTION(ExprFuncNoise, "noise")
#undef VD_DEFINE_FUNCTION

double ExprFuncRnd::evaluate(ExprVariables const& variables) const {
    double r = random.get();
    return (2.0 * r - 1.0) * ExprFunction::evaluate(variables);
}

std::string ExprFuncRnd::name() const {
    return "rnd";
}

// Parsing

bool isOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

bool isOperator(std::string const& s) {
    return s.size() == 1 && isOperator(s[0]);
}

bool isNumber(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool isNumber(std::string const& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return isNumber(c); });
}

bool isFunction(std::string const& s) {
    return findFunction(s) != nullptr;
}

ExprNode getFunction(std::string const& name, ExprNode argument) {
    FunctionEntry const* f = findFunction(name);
    if (!f || !f->make)
        return nullptr;
    return f->make(std::move(argument));
}

namespace {

Operator operatorCode(char c) {
    switch (c) {
    case '+':
        return Operator::Add;
    case '-':
        return Operator::Sub;
    case '*':
        return Operator::Mult;
    case '/':
        return Operator::Div;
    default:
        return Operator::Pow;
    }
}

ExprNode makeOperator(Operator op, ExprNode left, ExprNode right) {
    switch (op) {
    case Operator::Add:
        return std::make_unique<ExprOpAdd>(std::move(left), std::move(right));
    case Operator::Sub:
        return std::make_unique<ExprOpSub>(std::move(left), std::move(right));
    case Operator::Mult:
        return std::make_unique<ExprOpMult>(std::move(left), std::move(right));
    case Operator::Div:
        return std::make_unique<ExprOpDiv>(std::move(left), std::move(right));
    case Operator::Pow:
        break;
    }
    return std::make_unique<ExprOpPow>(std::move(left), std::move(right));
}

// A number token holds only digits and "."; its value is that of its longest leading decimal
// number ("1.2.3" is 1.2, "." is 0), read without the locale and never past the token's end.
double numberValue(std::string_view token) {
    double value = 0.0;
    auto res = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large overflows to infinity; too small underflows to zero.
        std::string_view whole = token.substr(0, token.find('.'));
        bool large = whole.find_first_not_of('0') != std::string_view::npos;
        return large ? HUGE_VAL : 0.0;
    }
    return res.ec == std::errc() ? value : 0.0;
}

// Cuts text into operands, operators and the contents of groups. A group's token is the text
// between "(" and its matching ")" (or the end of the text when it has none), even when empty.
std::vector<std::string_view> tokenize(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t pending = 0; // start of the pending token
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '(' || isOperator(c)) {
            if (i > pending)
                tokens.push_back(text.substr(pending, i - pending));
            if (c == '(') {
                std::size_t close = i + 1;
                for (int depth = 1; close < text.size(); ++close) {
                    if (text[close] == '(')
                        ++depth;
                    else if (text[close] == ')' && --depth == 0)
                        break;
                }
                tokens.push_back(text.substr(i + 1, close - (i + 1)));
                i = close + 1;
            } else {
                tokens.push_back(text.substr(i, 1));
                ++i;
            }
            pending = i;
        } else {
            ++i;
        }
    }
    if (pending < text.size())
        tokens.push_back(text.substr(pending));
    return tokens;
}

struct Operand {
    ExprNode node;
    int height; // levels of the subtree, 1 for a leaf
};

ExprNode parse(std::string_view text, std::set<char>& variables, int level, int& height);

// The operand for a token that is not an operator; null node when the formula fails.
// `consumed` is set when a function took the next token as its argument.
Operand operand(std::vector<std::string_view> const& tokens, std::size_t i, std::string_view text,
                std::set<char>& variables, int level, bool& consumed) {
    std::string_view token = tokens[i];
    if (FunctionEntry const* f = findFunction(token)) {
        consumed = true;
        int h = 0;
        ExprNode argument = parse(tokens[i + 1], variables, level + 1, h);
        if (!argument || !f->make)
            return {nullptr, 0};
        return {f->make(std::move(argument)), h + 1};
    }
    if (std::all_of(token.begin(), token.end(), [](char c) { return isNumber(c); }))
        return {std::make_unique<ExprConstant>(numberValue(token)), 1};
    if (token.size() == 1) {
        variables.insert(token[0]);
        return {std::make_unique<ExprVariable>(token[0]), 1};
    }
    // A longer token is a group to parse again, unless nothing was cut off: then it is a name
    // that is no function, or text with blanks.
    if (token == text)
        return {nullptr, 0};
    int h = 0;
    ExprNode inner = parse(token, variables, level + 1, h);
    if (!inner)
        return {nullptr, 0};
    return {std::make_unique<ExprParenthesis>(std::move(inner)), h + 1};
}

// Combines, left to right, every operator that `takes` accepts with its two operands.
template <class Takes>
bool combine(std::vector<Operand>& operands, std::vector<Operator>& operators, Takes takes) {
    std::size_t out = 0; // operands [0, out] and operators [0, out) are kept
    for (std::size_t k = 0; k < operators.size(); ++k) {
        Operand& right = operands[k + 1];
        if (takes(operators[k])) {
            Operand& left = operands[out];
            int h = std::max(left.height, right.height) + 1;
            if (h > kMaxExpressionDepth)
                return false;
            left.node = makeOperator(operators[k], std::move(left.node), std::move(right.node));
            left.height = h;
        } else {
            operators[out] = operators[k];
            ++out;
            operands[out] = std::move(right);
        }
    }
    operands.resize(out + 1);
    operators.resize(out);
    return true;
}

ExprNode parse(std::string_view text, std::set<char>& variables, int level, int& height) {
    if (level > kMaxExpressionDepth)
        return nullptr;
    std::vector<std::string_view> tokens = tokenize(text);

    std::vector<Operand> operands;
    std::vector<Operator> operators;
    bool negateNext = false;
    bool afterOperator = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view token = tokens[i];
        if (token.empty()) // an empty group ends the formula
            break;
        if (token.size() == 1 && isOperator(token[0])) {
            if (i == 0 || afterOperator) {
                // A minus where an operand belongs negates the next operand, however many there are.
                if (token[0] != '-')
                    return nullptr;
                negateNext = true;
            } else {
                operators.push_back(operatorCode(token[0]));
                afterOperator = true;
            }
            continue;
        }
        afterOperator = false;
        if (findFunction(token) && i + 1 == tokens.size())
            break; // a function name without an argument adds nothing; the count check refuses it
        bool consumed = false;
        Operand op = operand(tokens, i, text, variables, level, consumed);
        if (!op.node)
            return nullptr;
        if (consumed)
            ++i;
        if (negateNext) {
            op.node = std::make_unique<ExprOpNeg>(std::move(op.node));
            ++op.height;
            negateNext = false;
        }
        if (op.height > kMaxExpressionDepth)
            return nullptr;
        operands.push_back(std::move(op));
    }
    if (operands.size() != operators.size() + 1)
        return nullptr;

    // Precedence: "^" first, then "*" and "/", then "+" and "-"; each left-associative.
    if (!combine(operands, operators, [](Operator o) { return o == Operator::Pow; }) ||
        !combine(operands, operators, [](Operator o) { return o == Operator::Mult || o == Operator::Div; }) ||
        !combine(operands, operators, [](Operator) { return true; }))
        return nullptr;
    height = operands.front().height;
    return std::move(operands.front().node);
}

// The deepest nesting of "(" in text; a ")" without its "(" does not count.
int groupDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    for (char c : text) {
        if (c == '(')
            deepest = std::max(deepest, ++depth);
        else if (c == ')' && depth > 0)
            --depth;
    }
    return deepest;
}

} // namespace

ExprNode resolve(std::string const& text, std::set<char>& variables, int level) {
    // Refusing over-deep text up front costs one pass, where finding out by recursion would
    // rescan the text once per level.
    if (level == 0 && groupDepth(text) > kMaxExpressionDepth)
        return nullptr;
    int height = 0;
    return parse(text, variables, level, height);
}

// The holder

struct Expression::Tree {
    ExprNode root;
};

Expression::operator void*() const {
    // The address is only a truth value for callers; they never write through it.
    return tree_ ? const_cast<Tree*>(tree_.get()) : nullptr;
}

bool Expression::operator!() const {
    return !tree_;
}

bool Expression::set(std::string const& text) {
    tree_.reset();
    ExprNode root = isFunction(text) ? resolve(text + "(x)", variables_) : resolve(text, variables_);
    if (root)
        tree_ = std::make_shared<Tree const>(Tree{std::move(root)});
    return static_cast<bool>(tree_);
}

std::string Expression::get() const {
    return tree_ ? tree_->root->str() : std::string();
}

double Expression::evaluate(ExprVariables const& variables) const {
    return tree_ ? tree_->root->evaluate(variables) : 0.0;
}

} // namespace vd
