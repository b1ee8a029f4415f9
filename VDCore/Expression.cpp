#include "vd/Expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace vd {

mt::Random& ExprFuncRnd::random() {
    // A function's own thread_local, not a static member: its first use on a thread seeds it,
    // without the cross-unit wrapper a thread_local member needs.
    thread_local mt::Random generator;
    return generator;
}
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
    double r = random().get();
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

// Compiled evaluation
//
// Formulas run for every curve value, so the holder does not walk its tree of virtual nodes: at
// parse time the tree is compiled into steps, one function per kind of node and kind of operand,
// where an operand that is a variable or a constant is read by the step itself. Each variable
// gets a slot, filled once per evaluation (or once per binding) instead of being looked up
// wherever it occurs. The steps perform the very operations of the tree in the same order, left
// operand before right and "rnd" drawing before its argument, so values are identical. A tree
// with more variables than there are slots is walked.

namespace {

// Where a step finds an operand.
enum class Source : std::uint8_t { Step, Slot, Constant };

struct Step;
using StepFunction = double (*)(Step const& step, double const* slots);

struct Arg {
    Step const* step = nullptr;
    double constant = 0.0;
    std::uint8_t slot = 0;
    Source source = Source::Constant;
};

struct Step {
    StepFunction run = nullptr;
    Arg a; // the left operand, or the only one
    Arg b; // the right operand
};

template <Source S> double read(Arg const& arg, double const* slots) {
    if constexpr (S == Source::Slot)
        return slots[arg.slot];
    else if constexpr (S == Source::Constant)
        return arg.constant;
    else
        return arg.step->run(*arg.step, slots);
}

template <Source S> double valueStep(Step const& s, double const* slots) {
    return read<S>(s.a, slots);
}

template <Operator Op, Source L, Source R> double binaryStep(Step const& s, double const* slots) {
    double a = read<L>(s.a, slots); // the left operand first, as the tree evaluates it
    double b = read<R>(s.b, slots);
    return applyOperator(Op, a, b);
}

template <Source S> double negateStep(Step const& s, double const* slots) {
    return -read<S>(s.a, slots);
}

template <FunctionKind K, Source S> double functionStep(Step const& s, double const* slots) {
    return applyFunction(K, read<S>(s.a, slots));
}

template <Source S> double rndStep(Step const& s, double const* slots) {
    double r = ExprFuncRnd::random().get(); // drawn before the argument is evaluated
    return (2.0 * r - 1.0) * read<S>(s.a, slots);
}

// Step functions by operand source, so that the compiler picks one at run time.
template <template <Source> class Pick> constexpr std::array<StepFunction, 3> bySource() {
    return {Pick<Source::Step>::value, Pick<Source::Slot>::value, Pick<Source::Constant>::value};
}

template <Source S> struct PickValue { static constexpr StepFunction value = valueStep<S>; };
template <Source S> struct PickNegate { static constexpr StepFunction value = negateStep<S>; };
template <Source S> struct PickRnd { static constexpr StepFunction value = rndStep<S>; };

template <Operator Op> constexpr std::array<std::array<StepFunction, 3>, 3> binarySteps() {
    return {{{binaryStep<Op, Source::Step, Source::Step>, binaryStep<Op, Source::Step, Source::Slot>,
              binaryStep<Op, Source::Step, Source::Constant>},
             {binaryStep<Op, Source::Slot, Source::Step>, binaryStep<Op, Source::Slot, Source::Slot>,
              binaryStep<Op, Source::Slot, Source::Constant>},
             {binaryStep<Op, Source::Constant, Source::Step>, binaryStep<Op, Source::Constant, Source::Slot>,
              binaryStep<Op, Source::Constant, Source::Constant>}}};
}

constexpr std::array<std::array<std::array<StepFunction, 3>, 3>, 5> kBinarySteps{
    binarySteps<Operator::Add>(), binarySteps<Operator::Sub>(), binarySteps<Operator::Mult>(),
    binarySteps<Operator::Div>(), binarySteps<Operator::Pow>()};

template <FunctionKind K> constexpr std::array<StepFunction, 3> functionSteps() {
    return {functionStep<K, Source::Step>, functionStep<K, Source::Slot>, functionStep<K, Source::Constant>};
}

template <std::size_t... K>
constexpr std::array<std::array<StepFunction, 3>, sizeof...(K)> allFunctionSteps(std::index_sequence<K...>) {
    return {functionSteps<static_cast<FunctionKind>(K)>()...};
}

constexpr auto kFunctionSteps =
    allFunctionSteps(std::make_index_sequence<static_cast<std::size_t>(FunctionKind::Noise) + 1>());

constexpr std::size_t index(Source s) {
    return static_cast<std::size_t>(s);
}

constexpr std::size_t kMaxSlots = BoundExpression::slotCount;

struct Program {
    std::deque<Step> steps; // a deque, so that steps stay where they are while more are added
    Step const* root = nullptr;
    std::vector<char> variables; // slot i holds the value of variables[i]
    bool usable = false;
    bool loneVariable = false; // the whole formula is one variable, as the default id(x)
};

class Compiler {
public:
    explicit Compiler(Program& program) : program_(program) {}

    // The operand that stands for the node; false when the tree cannot be compiled.
    bool compile(ExpressionAtom const& node, Arg& out) {
        if (auto const* c = dynamic_cast<ExprConstant const*>(&node)) {
            out.source = Source::Constant;
            out.constant = c->value();
            return true;
        }
        if (auto const* v = dynamic_cast<ExprVariable const*>(&node)) {
            out.source = Source::Slot;
            return slot(v->name(), out.slot);
        }
        if (auto const* p = dynamic_cast<ExprParenthesis const*>(&node))
            return p->inner() && compile(*p->inner(), out);
        Step step;
        if (auto const* n = dynamic_cast<ExprOpNeg const*>(&node)) {
            if (!n->operand() || !compile(*n->operand(), step.a))
                return false;
            step.run = bySource<PickNegate>()[index(step.a.source)];
        } else if (auto const* b = dynamic_cast<ExprBinary const*>(&node)) {
            if (!b->left() || !b->right() || !compile(*b->left(), step.a) || !compile(*b->right(), step.b))
                return false;
            step.run =
                kBinarySteps[static_cast<std::size_t>(b->op())][index(step.a.source)][index(step.b.source)];
        } else if (auto const* f = dynamic_cast<ExprFunction const*>(&node)) {
            if (!f->argument())
                return false;
            if (f->kind() == FunctionKind::Identity)
                return compile(*f->argument(), out);
            if (!compile(*f->argument(), step.a))
                return false;
            std::size_t source = index(step.a.source);
            step.run = f->kind() == FunctionKind::Rnd
                           ? bySource<PickRnd>()[source]
                           : kFunctionSteps[static_cast<std::size_t>(f->kind())][source];
        } else {
            return false;
        }
        out.source = Source::Step;
        out.step = &program_.steps.emplace_back(step);
        return true;
    }

private:
    bool slot(char name, std::uint8_t& slot) {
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
};

Program compileProgram(ExpressionAtom const& root) {
    Program program;
    Arg top;
    program.usable = Compiler(program).compile(root, top);
    if (!program.usable)
        return program;
    program.loneVariable = top.source == Source::Slot;
    if (top.source == Source::Step) {
        program.root = top.step;
    } else {
        // A formula that is one variable or one constant still runs as a step.
        Step step;
        step.a = top;
        step.run = bySource<PickValue>()[index(top.source)];
        program.root = &program.steps.emplace_back(step);
    }
    return program;
}

double run(Program const& program, double const* slots) {
    return program.root->run(*program.root, slots);
}

// Runs a usable program with each variable's value taken from value(name).
template <class Value> double runWith(Program const& program, Value value) {
    std::array<double, kMaxSlots> slots;
    for (std::size_t i = 0; i < program.variables.size(); ++i)
        slots[i] = value(program.variables[i]);
    return program.loneVariable ? slots[0] : run(program, slots.data());
}

// The tree's value over a copy of the map with x and u set, for trees that have no program.
double walkWith(ExpressionAtom const& root, ExprVariables const& variables, double x, double u) {
    ExprVariables copy = variables;
    copy['x'] = x;
    copy['u'] = u;
    return root.evaluate(copy);
}

} // namespace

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
    if (!program.usable)
        return walkWith(*tree_->root, variables, x, u);
    return runWith(program, [&variables, x, u](char name) {
        return name == 'x' ? x : name == 'u' ? u : lookup(variables, name);
    });
}

// Binding

namespace {

// The slot of a variable in the program's order, or the spare slot after them.
unsigned char slotOf(Program const& program, char name) {
    auto const& vars = program.variables;
    return static_cast<unsigned char>(std::find(vars.begin(), vars.end(), name) - vars.begin());
}

} // namespace

BoundExpression::BoundExpression(Expression const& expression, ExprVariables const& variables)
    : tree_(expression.tree_) {
    if (!tree_)
        return;
    Program const& program = tree_->program;
    if (!program.usable) {
        overflow_ = variables;
        return;
    }
    for (std::size_t i = 0; i < program.variables.size(); ++i)
        slots_[i] = lookup(variables, program.variables[i]);
    xSlot_ = slotOf(program, 'x');
    uSlot_ = slotOf(program, 'u');
}

double& BoundExpression::variable(char name) {
    if (tree_ && !tree_->program.usable)
        return overflow_[name];
    return tree_ ? slots_[slotOf(tree_->program, name)] : slots_[slotCount];
}

double BoundExpression::evaluate() const {
    if (!tree_)
        return 0.0;
    Program const& program = tree_->program;
    if (!program.usable)
        return tree_->root->evaluate(overflow_);
    return program.loneVariable ? slots_[0] : run(program, slots_.data());
}

double BoundExpression::evaluate(double x, double u) const {
    if (!tree_)
        return 0.0;
    Program const& program = tree_->program;
    if (!program.usable)
        return walkWith(*tree_->root, overflow_, x, u);
    // A formula of one variable, as a curve's default id(x), is the value of slot 0.
    if (program.loneVariable)
        return xSlot_ == 0 ? x : (uSlot_ == 0 ? u : slots_[0]);
    std::array<double, slotCount + 1> values;
    std::copy_n(slots_.begin(), program.variables.size(), values.begin());
    values[xSlot_] = x;
    values[uSlot_] = u;
    return run(program, values.data());
}

} // namespace vd
