#include "ClassicConversion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

namespace vd {

// Ranges

CurveParam rangeConvert(RangeData const& range) {
    // A cosine from 0 to 0 is how classic files write "no effect": a constant 1.
    if ((range.expression == "cos" || range.expression == "cos(x)") && range.start == 0.0 && range.end == 0.0)
        return CurveParam(-1.0, 2.0, 1.0, 1.0, "id");
    return CurveParam(range.minimum, range.maximum, range.start, range.end, expressionConvert(range.expression));
}

// Expressions

namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

/// The formula name of a classic variable, if the text is one.
std::optional<std::string_view> classicVariable(std::string_view text) {
    struct Variable {
        std::string_view classic, formula;
    };
    static constexpr Variable variables[] = {
        {"frame", "f"}, {"ftime", "a"}, {"iter", "i"}, {"chdrn", "n"}, {"rec", "0"}};
    for (Variable const& v : variables)
        if (text == v.classic)
            return v.formula;
    return std::nullopt;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// A token of one level: a view into the whole text, and whether it stood in parentheses.
struct Token {
    std::string_view text;
    bool group;
};

/// For every '(' of the text, the index of the ')' that closes it, or `none`.
std::vector<std::size_t> closingParentheses(std::string_view text) {
    std::vector<std::size_t> match(text.size(), none);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')' && !open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    return match;
}

/// The tokens of whole[begin, end): up to the first blank, a parenthesised group (to its closing
/// parenthesis, or to the end when unclosed) is one token, each operator is one, and the text
/// between them another.
std::vector<Token> levelTokens(std::string_view whole, std::size_t begin, std::size_t end,
                               std::vector<std::size_t> const& match) {
    std::vector<Token> tokens;
    std::size_t start = begin;
    std::size_t i = begin;
    auto collected = [&](std::size_t upto) {
        if (upto > start)
            tokens.push_back({whole.substr(start, upto - start), false});
    };
    while (i < end && !isBlank(whole[i])) {
        char const c = whole[i];
        if (c == '(') {
            collected(i);
            std::size_t const close = match[i] < end ? match[i] : end;
            tokens.push_back({whole.substr(i + 1, close - i - 1), true});
            i = close < end ? close + 1 : end;
            start = i;
        } else if (isOp(c)) {
            collected(i);
            tokens.push_back({whole.substr(i, 1), false});
            start = ++i;
        } else {
            ++i;
        }
    }
    collected(i);
    return tokens;
}

} // namespace

bool isOp(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

std::string expressionConvert(std::string const& classic) {
    // Every token is converted like a text of its own, one level per parenthesis. The levels are
    // kept on a stack of our own rather than the call stack, so that no nesting a file can hold
    // overflows it; the output of the levels comes out in text order, into one string.
    struct Level {
        std::vector<Token> tokens;
        std::size_t next;
        std::string_view input;
        bool group;
    };
    std::string_view const whole = classic;
    std::vector<std::size_t> const match = closingParentheses(whole);
    std::string out;
    std::vector<Level> levels;
    levels.push_back({levelTokens(whole, 0, whole.size(), match), 0, whole, false});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.tokens.size()) {
            if (level.group)
                out += ')';
            levels.pop_back();
            continue;
        }
        Token const token = level.tokens[level.next++];
        if (std::optional<std::string_view> formula = classicVariable(token.text)) {
            // Appended piece by piece: GCC 12 at -O3 takes a concatenated temporary for an
            // overlapping copy and stops a warnings-as-errors build.
            if (token.group)
                out += '(';
            out += *formula;
            if (token.group)
                out += ')';
            // The token after a variable (its argument list, or whatever stands there) goes.
            if (level.next < level.tokens.size())
                ++level.next;
        } else if (token.text == level.input) {
            out += token.text;
        } else {
            if (token.group)
                out += '(';
            std::size_t const begin = static_cast<std::size_t>(token.text.data() - whole.data());
            levels.push_back({levelTokens(whole, begin, begin + token.text.size(), match), 0, token.text, token.group});
        }
    }
    return out;
}

// Point lists

std::map<double, double> splineConvert(std::vector<mt::Point> const& points, bool collapse) {
    std::map<double, double> values;
    if (points.empty())
        return values;
    double const y0 = points.front().y;
    if (collapse && std::all_of(points.begin(), points.end(),
                                [y0](mt::Point const& p) { return std::fabs(p.y - y0) <= 1e-8; }))
        return {{0.0, y0}, {1.0, y0}};
    for (mt::Point const& p : points)
        values.emplace(p.x, p.y);
    return values;
}

std::map<double, double> splineConvert(double a, double b, double c, double d, std::vector<mt::Point> const& points) {
    std::map<double, double> values = splineConvert(points, true);
    for (auto& [x, y] : values)
        y = (y - a) / (b - a) * (d - c) + c;
    return values;
}

CurveParam shapeToCurve(std::vector<mt::Point> const& points, int axis, bool linearEnds) {
    CurveParam const constant(-0.1, 1.1, 1.0, 1.0, "id");
    axis = std::clamp(axis, 1, 2);
    if (points.size() < 2)
        return constant;
    mt::Point least(1e38), greatest(-1e38);
    for (mt::Point const& p : points)
        for (int k = 0; k < 3; ++k) {
            least[k] = std::min(least[k], p[k]);
            greatest[k] = std::max(greatest[k], p[k]);
        }
    double const low = least[axis];
    double const extent = greatest[axis] - low;
    // No run along the axis leaves nothing to spread over the parameter.
    if (!(extent > 0.0))
        return constant;
    // Halving both sides keeps a run wider than the double range finite.
    bool const halve = !std::isfinite(extent);
    std::map<double, double> values;
    for (mt::Point const& p : points) {
        double const key = halve ? (p[axis] * 0.5 - low * 0.5) / (greatest[axis] * 0.5 - low * 0.5)
                                 : (p[axis] - low) / extent;
        values.emplace(key, p.x);
    }
    return CurveParam(least.x, greatest.x, values, linearEnds, "id");
}

ClassicSpline classicSplineCreate(std::vector<mt::Point> const& points, double size) {
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += (points[i] - points[i - 1]).length();
    double const factor = size / 20.0;
    // Without a length the points are spread evenly; a single point sits at 0.
    double const last = points.size() > 1 ? static_cast<double>(points.size() - 1) : 1.0;
    ClassicSpline spline;
    double walked = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            walked += (points[i] - points[i - 1]).length();
        double const key = total > 0.0 ? walked / total : static_cast<double>(i) / last;
        mt::Point const& p = points[i];
        spline.setKey(key, mt::Point(p.x * factor, p.y * factor, p.z * factor));
    }
    return spline;
}

// Placement and creation parameters

mt::BaseMatrix<double> getTransformation(mt::Vector const& translation, mt::Vector const& rotation,
                                         mt::Vector const& scale, double unit) {
    // Each step pre-multiplies, so the last one written acts first on a point.
    mt::BaseMatrix<double> m;
    mt::translate(m, translation * unit);
    mt::zrotate(m, -rotation.z);
    mt::yrotate(m, rotation.y);
    mt::xrotate(m, -rotation.x);
    mt::scale(m, scale);
    return m;
}

ComponentParams getInitialComponentParams(StructData const& data, HierarchyHelp const& help,
                                          mt::BaseMatrix<double> const& matrix) {
    ComponentParams params(data.name);
    params.hide = help.hide || data.hide;
    params.existenceStart = data.existence.start;
    params.existenceEnd = data.existence.end;
    params.matrix = matrix;
    params.switches = data.switches;
    params.primitiveType = data.primitive.type;
    params.smooth = data.primitive.type != "Undefined" && !data.primitive.flat;
    return params;
}

} // namespace vd
