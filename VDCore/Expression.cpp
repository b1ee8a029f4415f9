#include "vd/Expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// A variable missing from the map counts as 0.
double lookup(ExprVariables const& variables, char name) {
    auto it = variables.find(name);
    return it == variables.end() ? 0.0 : it->second;
}

constexpr char kOperatorChars[] = {'+', '-', '*', '/', '^'};

// a, b and c end to end. (Built by appending: chains of operator+ on temporaries trip a false
// overlap warning in some compilers.)
std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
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
    return lookup(variables, name_);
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
    return joined(left_->str(), std::string_view(&kOperatorChars[static_cast<int>(op())], 1), right_->str());
}

double ExprOpNeg::evaluate(ExprVariables const& variables) const {
    return operand_ ? -operand_->evaluate(variables) : 0.0;
}

std::string ExprOpNeg::str() const {
    return operand_ ? joined("-", operand_->str(), "") : std::string();
}

double ExprParenthesis::evaluate(ExprVariables const& variables) const {
    return inner_ ? inner_->evaluate(variables) : 0.0;
}

std::string ExprParenthesis::str() const {
    return inner_ ? joined("(", inner_->str(), ")") : std::string();
}

double ExprFunction::evaluate(ExprVariables const& variables) const {
    return argument_ ? argument_->evaluate(variables) : 0.0;
}

std::string ExprFunction::str() const {
    return joined(name() + "(", argument_ ? argument_->str() : std::string("0"), ")");
}

#define VD_DEFINE_FUNCTION(Class, Name)                                                                      \
    double Class::evaluate(ExprVariables const& variables) const {                                           \
        return argument() ? applyFunction(kind(), argument()->evaluate(variables)) : 0.0;                    \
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
    if (!argument())
        return 0.0;
    double r = random.get();
    return (2.0 * r - 1.0) * argument()->evaluate(variables);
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

// Flat evaluation
//
// Formulas run for every curve value, so the holder does not walk its tree: at parse time the
// tree is flattened into a postfix program, and each variable is looked up once per evaluation
// however often it occurs. The top of the value stack stays in a register, and an operator whose
// right operand is a constant or a variable takes it directly. The program performs the very
// operations of the tree in the same order, "rnd" drawing before its argument, so values are
// identical. A tree the program cannot hold (too many variables or too deep a stack) is walked.

namespace {

// Binary operators come in three forms by where the right operand is: below on the stack, a
// constant in the instruction, or a variable slot. The left operand is always the top.
#define VD_BINARY_CODES(Op) Op##Stack, Op##Const, Op##Var
enum class Code : std::uint8_t {
    Const,
    Var,
    Neg,
    Func,
    RndDraw,
    RndApply,
    VD_BINARY_CODES(Add),
    VD_BINARY_CODES(Sub),
    VD_BINARY_CODES(Mult),
    VD_BINARY_CODES(Div),
    VD_BINARY_CODES(Pow)
};
#undef VD_BINARY_CODES

// The code of an operator in the given form (0 stack, 1 constant, 2 variable).
Code binaryCode(Operator op, int form) {
    return static_cast<Code>(static_cast<int>(Code::AddStack) + 3 * static_cast<int>(op) + form);
}

struct Instruction {
    Code code;
    std::uint8_t arg; // variable slot, or the FunctionKind of Func
    double value;     // the constant of Const and of the constant forms
};

constexpr std::size_t kMaxStack = 32;
constexpr std::size_t kMaxSlots = 8;

struct Program {
    std::vector<Instruction> code;
    std::vector<char> variables; // slot i holds the value of variables[i]
    bool usable = false;
    bool loneVariable = false; // the whole formula is one variable, as the default id(x)
};

class Compiler {
public:
    explicit Compiler(Program& program) : program_(program) {}

    bool compile(ExpressionAtom const& node) {
        if (auto const* c = dynamic_cast<ExprConstant const*>(&node))
            return push(Code::Const, 0, c->value());
        if (auto const* v = dynamic_cast<ExprVariable const*>(&node)) {
            std::uint8_t slot = 0;
            return variable(v->name(), slot) && push(Code::Var, slot, 0);
        }
        if (auto const* n = dynamic_cast<ExprOpNeg const*>(&node))
            return n->operand() && compile(*n->operand()) && emit(Code::Neg, 0, 0);
        if (auto const* p = dynamic_cast<ExprParenthesis const*>(&node))
            return p->inner() && compile(*p->inner());
        if (auto const* b = dynamic_cast<ExprBinary const*>(&node))
            return b->left() && b->right() && compile(*b->left()) && binary(b->op(), *b->right());
        if (auto const* f = dynamic_cast<ExprFunction const*>(&node)) {
            if (!f->argument())
                return false;
            if (f->kind() == FunctionKind::Rnd)
                return push(Code::RndDraw, 0, 0) && compile(*f->argument()) && pop(Code::RndApply);
            if (f->kind() == FunctionKind::Identity)
                return compile(*f->argument());
            return compile(*f->argument()) && emit(Code::Func, static_cast<std::uint8_t>(f->kind()), 0);
        }
        return false;
    }

private:
    // A right operand without side effects is read by the operator itself; anything else is
    // computed onto the stack first.
    bool binary(Operator op, ExpressionAtom const& right) {
        if (auto const* c = dynamic_cast<ExprConstant const*>(&right))
            return emit(binaryCode(op, 1), 0, c->value());
        if (auto const* v = dynamic_cast<ExprVariable const*>(&right)) {
            std::uint8_t slot = 0;
            return variable(v->name(), slot) && emit(binaryCode(op, 2), slot, 0);
        }
        return compile(right) && pop(binaryCode(op, 0));
    }
    bool emit(Code code, std::uint8_t arg, double value) {
        program_.code.push_back({code, arg, value});
        return true;
    }
    bool push(Code code, std::uint8_t arg, double value) {
        if (++depth_ > kMaxStack)
            return false;
        return emit(code, arg, value);
    }
    bool pop(Code code) {
        --depth_;
        return emit(code, 0, 0);
    }
    bool variable(char name, std::uint8_t& slot) {
        auto& vars = program_.variables;
        auto it = std::find(vars.begin(), vars.end(), name);
        if (it == vars.end()) {
            if (vars.size() == kMaxSlots)
                return false;
            it = vars.insert(vars.end(), name);
        }
        slot = static_cast<std::uint8_t>(it - vars.begin());
        return true;
    }

    Program& program_;
    std::size_t depth_ = 0;
};

Program compileProgram(ExpressionAtom const& root) {
    Program program;
    program.usable = Compiler(program).compile(root);
    program.loneVariable = program.code.size() == 1 && program.code[0].code == Code::Var;
    return program;
}

double run(Program const& program, double const* slots) {
    double top = 0.0;                    // the top of the stack
    std::array<double, kMaxStack> below; // the values under it (written before read)
    std::size_t n = 0;                   // below[0, n) is in use
    auto in = program.code.begin();
    // Most programs open with a variable or a constant onto the empty stack; taking it before the
    // loop saves a dispatch, which is much of the cost of a short formula.
    if (in->code == Code::Var) {
        top = slots[in->arg];
        ++in;
    } else if (in->code == Code::Const) {
        top = in->value;
        ++in;
    }
    for (; in != program.code.end(); ++in) {
        switch (in->code) {
        case Code::Const:
            below[n++] = top;
            top = in->value;
            break;
        case Code::Var:
            below[n++] = top;
            top = slots[in->arg];
            break;
        case Code::Neg:
            top = -top;
            break;
        case Code::Func:
            top = applyFunction(static_cast<FunctionKind>(in->arg), top);
            break;
        case Code::RndDraw:
            below[n++] = top;
            top = ExprFuncRnd::random.get();
            break;
        case Code::RndApply:
            top = (2.0 * below[--n] - 1.0) * top;
            break;
#define VD_BINARY_CASES(Op, expr)                                                                            \
    case Code::Op##Stack: {                                                                                  \
        double a = below[--n];                                                                               \
        double b = top;                                                                                      \
        top = expr;                                                                                          \
        break;                                                                                               \
    }                                                                                                        \
    case Code::Op##Const: {                                                                                  \
        double a = top;                                                                                      \
        double b = in->value;                                                                                \
        top = expr;                                                                                          \
        break;                                                                                               \
    }                                                                                                        \
    case Code::Op##Var: {                                                                                    \
        double a = top;                                                                                      \
        double b = slots[in->arg];                                                                           \
        top = expr;                                                                                          \
        break;                                                                                               \
    }
            VD_BINARY_CASES(Add, a + b)
            VD_BINARY_CASES(Sub, a - b)
            VD_BINARY_CASES(Mult, a * b)
            VD_BINARY_CASES(Div, a / b)
            VD_BINARY_CASES(Pow, std::pow(a, b))
#undef VD_BINARY_CASES
        }
    }
    return top;
}

// Runs a usable program with each variable's value taken from value(name).
template <class Value> double runWith(Program const& program, Value value) {
    std::array<double, kMaxSlots> slots;
    for (std::size_t i = 0; i < program.variables.size(); ++i)
        slots[i] = value(program.variables[i]);
    return program.loneVariable ? slots[0] : run(program, slots.data());
}

} // namespace

// The holder

struct Expression::Tree {
    Tree(ExprNode r, std::string t) : root(std::move(r)), program(compileProgram(*root)), text(std::move(t)) {}
    ExprNode root;
    Program program;
    std::string text;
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
        tree_ = std::make_shared<Tree const>(std::move(root), text);
    return static_cast<bool>(tree_);
}

std::string Expression::get() const {
    return tree_ ? tree_->root->str() : std::string();
}

std::string Expression::text() const {
    return tree_ ? tree_->text : std::string();
}

double Expression::evaluate(ExprVariables const& variables) const {
    if (!tree_)
        return 0.0;
    Program const& program = tree_->program;
    if (!program.usable)
        return tree_->root->evaluate(variables);
    return runWith(program, [&variables](char name) { return lookup(variables, name); });
}

double Expression::evaluate(ExprVariables const& variables, double x, double u) const {
    if (!tree_)
        return 0.0;
    Program const& program = tree_->program;
    if (!program.usable) {
        ExprVariables copy = variables;
        copy['x'] = x;
        copy['u'] = u;
        return tree_->root->evaluate(copy);
    }
    return runWith(program, [&variables, x, u](char name) {
        return name == 'x' ? x : name == 'u' ? u : lookup(variables, name);
    });
}

} // namespace vd
