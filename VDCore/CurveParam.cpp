#include "vd/CurveParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "vd/Message.h"
#include "vd/Scalar.h"

namespace vd {

namespace {

constexpr double kEps = 1e-8;

bool isBezier(Interpolation i) {
    return i == InterpBezierMirrored || i == InterpBezierFree;
}

bool isInterpolation(Interpolation i) {
    return i >= InterpLinear && i <= InterpBezierFree;
}

bool inUnit(double v) {
    return v >= 0.0 && v <= 1.0;
}

} // namespace

// Validation

double CurveParam::clampValue(double v) {
    return std::isnan(v) ? v : std::clamp(v, -valueLimit, valueLimit);
}

namespace {

/// Whether the vertex's y and handle y are values a curve holds. Automatic handles are recomputed
/// from the vertices, so for them only a finite number is asked.
bool valuesValid(CurveParam::CVert const& cv) {
    auto handle = [&cv](double v) {
        return isBezier(cv.getInterpolation()) ? CurveParam::isValue(v) : std::isfinite(v);
    };
    return CurveParam::isValue(cv.getY()) && handle(cv.getInY()) && handle(cv.getOutY());
}

} // namespace

bool CurveParam::isValidVertex(CVert const& cv) {
    if (!inUnit(cv.x_) || !inUnit(cv.inX_) || !inUnit(cv.outX_) || !valuesValid(cv) ||
        !isInterpolation(cv.interpolation_))
        return false;
    if (isBezier(cv.interpolation_) && !(cv.inX_ <= cv.x_ && cv.x_ <= cv.outX_))
        return false;
    if (cv.id_ > 1)
        return true;
    double const endX = cv.id_ == 0 ? 0.0 : 1.0;
    return std::fabs(cv.x_ - endX) <= kEps && cv.interpolation_ != InterpBezierMirrored;
}

bool CurveParam::conflicts(CVert const& a, CVert const& b) {
    // A Bezier vertex reserves the x span of its handles. Any two vertices keep 1e-8 apart, so
    // that no slope between neighbours divides by next to nothing.
    auto within = [](double v, CVert const& bezier) {
        return isBezier(bezier.interpolation_) && bezier.inX_ <= v && v <= bezier.outX_;
    };
    return std::fabs(a.x_ - b.x_) < kEps || within(b.x_, a) || within(a.x_, b);
}

bool CurveParam::setMin(double min) {
    if (!isValue(min))
        return false;
    min_ = min;
    return true;
}

bool CurveParam::setMax(double max) {
    if (!isValue(max))
        return false;
    max_ = max;
    return true;
}

bool CurveParam::setLimit(Limits limit) {
    if (limit < LimitNone || limit > LimitBoth)
        return false;
    limit_ = limit;
    return true;
}

// Construction

CurveParam::CurveParam() : first_(0, 0.0, 0.0, InterpLinear), last_(1, 1.0, 0.0, InterpLinear) {
    parseFormula("id");
    makeTangents();
}

CurveParam::CurveParam(double min, double max, double y0, double y1, std::string const& expression)
    : min_(min), max_(max), first_(0, 0.0, y0, InterpLinear), last_(1, 1.0, y1, InterpLinear) {
    if (!parseFormula(expression)) {
        msg.warning("CurveParam initialized with invalid Expression (" + expression + ")!");
        parseFormula("id");
    }
    makeTangents();
}

CurveParam::CurveParam(double min, double max, std::map<double, double> const& points, bool linearEnds,
                       std::string const& expression)
    : min_(min), max_(max) {
    if (points.empty()) {
        double const mid = (min + max) / 2.0;
        first_ = CVert(0, 0.0, mid, InterpLinear);
        last_ = CVert(1, 1.0, mid, InterpLinear);
    } else {
        Interpolation const ends = linearEnds ? InterpLinear : InterpSmooth;
        first_ = CVert(0, 0.0, points.begin()->second, ends);
        last_ = CVert(1, 1.0, points.rbegin()->second, ends);
        std::uint32_t id = 2;
        // Keys at or beyond the ends only give the end values: an inner vertex there would share
        // an end's x (or lie outside the curve) and make the handle slopes divide by zero.
        for (auto const& [x, y] : points)
            if (x > 0.0 && x < 1.0)
                cvs_.emplace_back(id++, x, y, InterpSmooth);
    }
    parseFormula(expression);
    makeTangents();
}

CurveParam::CurveParam(double min, double max, double y0, double ymid, double y1, Interpolation interpolation)
    : min_(min), max_(max), cvs_{CVert(2, 0.5, ymid, interpolation)}, first_(0, 0.0, y0, InterpLinear),
      last_(1, 1.0, y1, InterpLinear) {
    parseFormula("id");
    makeTangents();
}

bool CurveParam::operator==(CurveParam const& o) const {
    return first_ == o.first_ && last_ == o.last_ && cvs_ == o.cvs_ && expression_ == o.expression_ &&
           min_ == o.min_ && max_ == o.max_ && limit_ == o.limit_;
}

bool CurveParam::parseFormula(std::string const& text) {
    bool parsed = expression_.set(text);
    bind();
    return parsed;
}

std::ostream& operator<<(std::ostream& os, CurveParam::CVert const& cv) {
    return os << "(" << cv.getX() << ", " << cv.getY() << ")";
}

std::ostream& operator<<(std::ostream& os, CurveParam const& c) {
    os << c.first_;
    for (auto const& cv : c.cvs_)
        os << " " << cv;
    return os << " " << c.last_;
}

// Queries

CurveParam::CVert const* CurveParam::getCv(unsigned index) const {
    if (index == 0)
        return &first_;
    if (index <= cvs_.size())
        return &cvs_[index - 1];
    if (index == cvs_.size() + 1)
        return &last_;
    return nullptr;
}

CurveParam::CVert* CurveParam::findCvById(std::uint32_t id) {
    if (id == 0)
        return &first_;
    if (id == 1)
        return &last_;
    auto it = std::find_if(cvs_.begin(), cvs_.end(), [id](CVert const& cv) { return cv.id_ == id; });
    return it == cvs_.end() ? nullptr : &*it;
}

CurveParam::CVert const* CurveParam::getCvById(std::uint32_t id) const {
    return const_cast<CurveParam*>(this)->findCvById(id);
}

Interpolation CurveParam::getCvInterpolationById(std::uint32_t id) const {
    CVert const* cv = getCvById(id);
    return cv ? cv->interpolation_ : InterpLinear;
}

void CurveParam::getExprUsedVariables(std::set<char>& variables) const {
    variables = expression_.variablesUsed();
}

bool CurveParam::isNotZero(double tolerance) const {
    return std::any_of(cvs_.begin(), cvs_.end(),
                       [tolerance](CVert const& cv) { return std::fabs(cv.y_) > tolerance; });
}

void CurveParam::setState(std::map<char, double> const& state, unsigned long) {
    state_ = state;
    bind();
}

// Editing

namespace {

/// An end vertex shifted, handles along, onto its x: 0 for the first, 1 for the last.
CurveParam::CVert atEnd(CurveParam::CVert cv) {
    cv.moveToX(cv.getId() == 0 ? 0.0 : 1.0);
    return cv;
}

} // namespace

bool CurveParam::setCv(CVert const& cv, bool allowInsert) {
    if (!isValidVertex(cv))
        return false;
    auto clash = [&cv](CVert const& v) { return v.id_ != cv.id_ && conflicts(cv, v); };
    if (clash(first_) || clash(last_) || std::any_of(cvs_.begin(), cvs_.end(), clash))
        return false;

    if (cv.id_ <= 1) {
        (cv.id_ == 0 ? first_ : last_) = atEnd(cv);
    } else {
        auto it = std::find_if(cvs_.begin(), cvs_.end(), [&cv](CVert const& v) { return v.id_ == cv.id_; });
        if (it != cvs_.end())
            *it = cv;
        else if (allowInsert)
            cvs_.push_back(cv);
        else
            return false;
        std::sort(cvs_.begin(), cvs_.end());
    }
    makeTangents();
    return true;
}

/// Sets many vertices as `setCv` of each in turn would, with the inner vertices held by x. Every
/// two vertices of a curve keep the conflict rule, so a Bezier vertex's span holds no other
/// vertex's x and no two x values lie within 1e-8: a new vertex can only conflict with its
/// neighbours in x order or with an end (whose state before the first edit is not known to keep
/// the rule with the other end). That makes one vertex cost log n instead of n.
class CurveParam::Inserter {
public:
    /// Starts from the curve's ends; it holds no inner vertex.
    explicit Inserter(CurveParam& c) : c_(c), first_(c.first_), last_(c.last_) {}

    /// As `setCv(cv, true)`, without the handles' recomputation.
    bool insert(CVert const& cv) {
        if (!isValidVertex(cv) || clashes(cv))
            return false;
        if (cv.id_ <= 1) {
            (cv.id_ == 0 ? first_ : last_) = atEnd(cv);
        } else {
            if (auto old = xById_.find(cv.id_); old != xById_.end()) {
                inner_.erase(old->second);
                old->second = cv.x_;
            } else {
                xById_.emplace(cv.id_, cv.x_);
            }
            inner_.emplace(cv.x_, cv);
        }
        return true;
    }

    /// As `addCv` on an end: the end moves vertically when its values stay values.
    void moveEnd(bool first, double y) {
        CVert& end = first ? first_ : last_;
        CVert moved = end;
        moved.moveToY(y);
        if (valuesValid(moved))
            end = moved;
    }

    /// Hands the vertices to the curve and recomputes its handles once.
    void finish() {
        c_.first_ = first_;
        c_.last_ = last_;
        c_.cvs_.clear();
        c_.cvs_.reserve(inner_.size());
        for (auto const& [x, cv] : inner_)
            c_.cvs_.push_back(cv);
        c_.makeTangents();
    }

private:
    bool clashes(CVert const& cv) const {
        auto clash = [&cv](CVert const& v) { return v.id_ != cv.id_ && conflicts(cv, v); };
        if (clash(first_) || clash(last_))
            return true;
        // The nearest inner vertex on each side, passing over the one this vertex replaces.
        auto const at = inner_.lower_bound(cv.x_);
        auto next = at;
        if (next != inner_.end() && next->second.id_ == cv.id_)
            ++next;
        if (next != inner_.end() && clash(next->second))
            return true;
        auto prev = at;
        while (prev != inner_.begin()) {
            --prev;
            if (prev->second.id_ != cv.id_)
                return clash(prev->second);
        }
        return false;
    }

    CurveParam& c_;
    CVert first_, last_;
    std::map<double, CVert> inner_;
    std::unordered_map<std::uint32_t, double> xById_;
};

void CurveParam::setCvs(std::vector<CVert> const& vertices) {
    // Inner vertices the curve already holds may come from a constructor, which does not keep the
    // conflict rule that the neighbour search relies on.
    if (!cvs_.empty()) {
        for (CVert const& cv : vertices)
            setCv(cv, true);
        return;
    }
    Inserter in(*this);
    for (CVert const& cv : vertices)
        in.insert(cv);
    in.finish();
}

void CurveParam::addCvs(std::vector<std::pair<double, double>> const& points, Interpolation interpolation) {
    if (!cvs_.empty()) {
        for (auto const& [x, y] : points)
            addCv(x, y, interpolation);
        return;
    }
    Inserter in(*this);
    // What addCv counts on from: the larger of 2 and the largest inner id, of which there is none.
    std::uint32_t largest = 2;
    for (auto const& [x, y] : points) {
        if (x < kEps) {
            in.moveEnd(true, y);
        } else if (x > 1.0 - kEps) {
            in.moveEnd(false, y);
        } else if (in.insert(CVert(largest + 1, x, y, interpolation))) {
            ++largest;
        }
    }
    in.finish();
}

std::uint32_t CurveParam::addCv(double x, double y, Interpolation interpolation) {
    if (x < kEps || x > 1.0 - kEps) {
        bool const first = x < kEps;
        setCvYById(first ? 0 : 1, y);
        return first ? 0 : 1;
    }
    std::uint32_t largest = 2;
    for (auto const& cv : cvs_)
        largest = std::max(largest, cv.id_);
    std::uint32_t const id = largest + 1;
    setCv(CVert(id, x, y, interpolation), true);
    return id;
}

bool CurveParam::removeCvById(std::uint32_t id) {
    auto it = std::find_if(cvs_.begin(), cvs_.end(), [id](CVert const& cv) { return cv.id_ == id; });
    if (id < 2 || it == cvs_.end())
        return false;
    cvs_.erase(it);
    makeTangents();
    return true;
}

bool CurveParam::setCvYById(std::uint32_t id, double y) {
    CVert* cv = findCvById(id);
    if (!cv)
        return false;
    CVert moved = *cv;
    moved.moveToY(y);
    if (id >= 2) {
        setCv(moved, false);
    } else if (valuesValid(moved)) {
        // An end keeps its x and handle x, so only its values can fail.
        *cv = moved;
        makeTangents();
    }
    return true;
}

bool CurveParam::setCvXById(std::uint32_t id, double x) {
    CVert* cv = findCvById(id);
    if (id < 2 || !cv)
        return false;
    CVert moved = *cv;
    moved.moveToX(x);
    setCv(moved, false);
    return true;
}

bool CurveParam::clearCvs() {
    cvs_.clear();
    makeTangents();
    return true;
}

void CurveParam::setInterpolation(Interpolation interpolation) {
    if (!isInterpolation(interpolation))
        return;
    first_.interpolation_ = interpolation;
    last_.interpolation_ = interpolation;
    for (auto& cv : cvs_)
        cv.interpolation_ = interpolation;
    makeTangents();
}

bool CurveParam::setCvInterpolationById(std::uint32_t id, Interpolation interpolation) {
    CVert* cv = findCvById(id);
    if (!cv || !isInterpolation(interpolation) || (id < 2 && interpolation == InterpBezierMirrored))
        return false;
    cv->interpolation_ = interpolation;
    makeTangents();
    return true;
}

bool CurveParam::setExpression(std::string const& text) {
    std::string const previous = expression_.get();
    if (parseFormula(text))
        return true;
    parseFormula(previous);
    return false;
}

void CurveParam::scale(double f) {
    if (!expression_) {
        scaleVertex(f);
        return;
    }
    std::string const previous = expression_.get();
    // The formula language reads numbers in positional notation only. The shortest such form
    // that reads back as f keeps every factor whole: a tiny unit's (1e-300, some 300 zeros) as
    // much as one of many digits. Six significant digits, or a fixed count of decimals, would
    // round a small factor to 0 and flatten what it scales.
    char digits[512];
    auto const [end, error] = std::to_chars(digits, digits + sizeof digits, f, std::chars_format::fixed);
    if (error == std::errc() && parseFormula(std::string(digits, end) + "*(" + previous + ")"))
        return;
    parseFormula(previous);
}

void CurveParam::scaleVertex(double f) {
    setMin(clampValue(min_ * f));
    setMax(clampValue(max_ * f));
    // Re-set through the validated edit, one vertex at a time, so that the handles follow.
    auto rescaled = [f](CVert cv) {
        cv.y_ *= f;
        return cv;
    };
    setCv(rescaled(first_), false);
    for (std::size_t i = 0; i < cvs_.size(); ++i)
        setCv(rescaled(cvs_[i]), false);
    setCv(rescaled(last_), false);
}

void CurveParam::makeTangents() {
    std::size_t const n = cvs_.size();
    for (std::size_t s = 0; s <= n; ++s) {
        CVert& l = s == 0 ? first_ : cvs_[s - 1];
        CVert& r = s == n ? last_ : cvs_[s];
        CVert const* prev = s == 0 ? nullptr : (s == 1 ? &first_ : &cvs_[s - 2]);
        CVert const* next = s == n ? nullptr : (s + 1 == n ? &last_ : &cvs_[s + 1]);
        double const dx = r.x_ - l.x_;
        double const dy = r.y_ - l.y_;

        // A smooth vertex's handle lies on the line whose slope is the mean of the slopes of
        // its two chords; an end vertex has only one chord to follow.
        if (l.interpolation_ == InterpSmooth) {
            l.outX_ = l.x_ + dx / 3.0;
            if (prev) {
                double const slopePrev = (l.y_ - prev->y_) / (l.x_ - prev->x_);
                l.outY_ = l.y_ + (slopePrev * dx + dy) * 0.5 / 3.0;
            } else {
                l.outY_ = l.y_ + dy / 3.0;
            }
        } else if (l.interpolation_ == InterpLinear) {
            l.outX_ = l.x_;
            l.outY_ = l.y_;
        }

        if (r.interpolation_ == InterpSmooth) {
            r.inX_ = r.x_ - dx / 3.0;
            if (next) {
                double const slopeNext = (next->y_ - r.y_) / (next->x_ - r.x_);
                r.inY_ = r.y_ - (dy + slopeNext * dx) * 0.5 / 3.0;
            } else {
                r.inY_ = r.y_ - dy / 3.0;
            }
        } else if (r.interpolation_ == InterpLinear) {
            r.inX_ = r.x_;
            r.inY_ = r.y_;
        }
    }
}

// Evaluation

double CurveParam::evaluateCurve(double u) const {
    u = clamp(u, 0.0, 1.0);
    std::size_t const n = cvs_.size();
    std::size_t i = 0;
    if (n > 0 && u >= cvs_[0].x_) {
        // The inner vertices stand in ascending x, all apart: the first at or past u closes the
        // segment. Halving finds it, so reading a curve of n vertices at each of them costs
        // n log n, not n^2.
        auto const right = std::lower_bound(cvs_.begin() + 1, cvs_.end(), u,
                                            [](CVert const& v, double x) { return v.x_ < x; });
        i = static_cast<std::size_t>(right - cvs_.begin());
    }
    CVert const& l = i == 0 ? first_ : cvs_[i - 1];
    CVert const& r = i == n ? last_ : cvs_[i];

    bool const straight = (l.interpolation_ == InterpLinear && r.interpolation_ == InterpLinear) ||
                          (n == 0 && !isBezier(first_.interpolation_) && !isBezier(last_.interpolation_));
    if (straight)
        return l.y_ + (r.y_ - l.y_) * (u - l.x_) / (r.x_ - l.x_);

    // Bezier segment: invert its x(t) (normalised to the segment) to find the t at u.
    double const k = 1.0 / (r.x_ - l.x_);
    double const t0 = (u - l.x_) * k;
    if (t0 < kEps)
        return l.y_;
    if (t0 - 1.0 > -kEps)
        return r.y_;
    double const a = (l.outX_ - l.x_) * k;
    double const b = (r.inX_ - l.x_) * k;
    double const c3 = 3.0 * a - 3.0 * b + 1.0;
    double const c2 = -6.0 * a + 3.0 * b;
    double const c1 = 3.0 * a;

    // Handles at one third of the segment make x(t) = t, so the common smooth case needs no solve.
    double t = t0;
    if (std::fabs(c3) > kEps) {
        double roots[3] = {0.0, 0.0, 0.0};
        int const count = polynomialRoots(-t0, c1, c2, c3, roots);
        bool found = false;
        for (int j = count - 1; j >= 0; --j) {
            if (roots[j] > 0.0 && roots[j] < 1.0) {
                t = roots[j];
                found = true;
                break;
            }
        }
        if (!found) {
            std::ostringstream text;
            text << "Curve Evaluation Problem: [" << roots[0] << " " << roots[1] << " " << roots[2] << "] ["
                 << c3 << " " << c2 << " " << c1 << " " << -t0 << "]\n";
            msg.error(text.str());
        }
    }
    return bezier(t, l.y_, l.outY_, r.inY_, r.y_);
}

double CurveParam::evaluate(double u) const {
    double const y = evaluateCurve(u);
    if (!expression_)
        return y;
    // The state is bound once, when it or the formula changes; x and u are handed over.
    return bound_.evaluate(y, u);
}

bool CurveParam::bakeExpression(int n, Interpolation interpolation) {
    if (n < 2)
        return false;
    std::set<double> parameters;
    for (int j = 1; j <= n - 2; ++j)
        parameters.insert(static_cast<double>(j) / (n - 1));
    return bakeExpression(parameters, interpolation);
}

bool CurveParam::bakeExpression(std::set<double> const& parameters, Interpolation interpolation) {
    if (!expression_)
        return true;
    for (char c : expression_.variablesUsed())
        if (c != 'x' && c != 'u')
            return false;

    double lo = 1e38;
    double hi = -1e38;
    auto takeIn = [&lo, &hi](double y) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    };
    if (!isInterpolation(interpolation))
        return false;
    std::vector<CVert> baked;
    std::uint32_t k = 1;
    for (double p : parameters) {
        // Samples closer than the vertices of a curve may stand are left out like those at the ends.
        if (p > kEps && p < 0.99999999 && (baked.empty() || p - baked.back().x_ >= kEps)) {
            double const y = evaluate(p);
            baked.emplace_back(k + 1, p, y, interpolation);
            takeIn(y);
        }
        ++k;
    }
    CVert const oldFirst = first_;
    double const y0 = evaluate(0.0);
    first_ = CVert(0, 0.0, y0, InterpLinear);
    double const y1 = evaluate(1.0);
    takeIn(y0);
    takeIn(y1);
    // A formula that leaves the values a curve holds (1/x at 0, say) cannot be baked.
    if (!isValue(lo) || !isValue(hi) || std::isnan(y0) || std::isnan(y1) ||
        std::any_of(baked.begin(), baked.end(), [](CVert const& cv) { return std::isnan(cv.y_); })) {
        first_ = oldFirst;
        return false;
    }
    last_ = CVert(1, 1.0, y1, InterpLinear);

    min_ = clampValue(lo - 0.1);
    max_ = clampValue(hi + 0.1);
    cvs_ = std::move(baked);
    parseFormula("id");
    makeTangents();
    return true;
}

// Range fitting

namespace {

/// Smallest and largest vertex y, ends included.
struct YRange {
    double lo, hi;
};

YRange vertexYRange(CurveParam const& c) {
    YRange r{c.getCv(0)->getY(), c.getCv(0)->getY()};
    for (unsigned k = 1; k < c.getCvCount(); ++k) {
        r.lo = std::min(r.lo, c.getCv(k)->getY());
        r.hi = std::max(r.hi, c.getCv(k)->getY());
    }
    return r;
}

} // namespace

void CurveParam::limitsEnlarge() {
    auto const [lo, hi] = vertexYRange(*this);
    // The vertices' values and the range lie within the values a curve holds, so the margin is
    // finite; held to those values, the range keeps a finite width.
    if (!hasMinLimit() && lo < min_)
        min_ = clampValue(lo - 0.1 * (hi - lo));
    if (!hasMaxLimit() && hi > max_)
        max_ = clampValue(hi + 0.1 * (hi - lo));
}

void CurveParam::limitsBestFit() {
    auto [lo, hi] = vertexYRange(*this);
    double const s = hi - lo;
    if (std::fabs(s) < kEps)
        return;
    if (std::fabs(s) < 0.01) {
        double const spread = (0.01 - s) / 2.0;
        hi += spread;
        lo -= spread;
    }
    if (!hasMinLimit() && (min_ < lo - 0.1 * s || min_ > lo))
        min_ = clampValue(lo - 0.1 * s);
    if (!hasMaxLimit() && (max_ < hi || max_ > hi + 0.1 * s))
        max_ = clampValue(hi + 0.1 * s);
}

// Cubic roots

int polynomialRoots(double a0, double a1, double a2, double a3, double* roots) {
    // Real cube root by pow, keeping the sign.
    auto cubeRoot = [](double w) { return w >= 0.0 ? std::pow(w, 1.0 / 3.0) : -std::pow(-w, 1.0 / 3.0); };
    double const m = 1.0 / a3;
    double const A = a2 * m;
    double const B = a1 * m;
    double const C = a0 * m;
    double const sub = A * (1.0 / 3.0);
    double const p = B - A * sub;
    double const q = 0.5 * (C + A * (2.0 * A * A - 9.0 * B) / 27.0);
    double D = q * q + p * p * p / 27.0;
    if (std::fabs(D) <= kEps)
        D = 0.0;

    if (D > 0.0) {
        double const s = std::sqrt(D);
        roots[0] = cubeRoot(-q + s) + cubeRoot(-q - s) - sub;
        return 1;
    }
    if (D < 0.0) {
        double const r = std::sqrt(-p / 3.0);
        double const f = std::atan2(std::sqrt(-D), -q) / 3.0;
        double const cf = std::cos(f);
        double const sf = std::sqrt(3.0) * std::sin(f);
        roots[0] = 2.0 * r * cf - sub;
        roots[1] = -r * (cf + sf) - sub;
        roots[2] = -r * (cf - sf) - sub;
        return 3;
    }
    double const w = cubeRoot(-q);
    roots[0] = 2.0 * w - sub;
    roots[1] = roots[2] = -w - sub;
    return 3;
}

// Integration along a curve

void CurveParamIntegration::goTo(double x) {
    unsigned const inner = curve_->getCvCount() - 2;
    if (x <= 0.0) {
        index_ = 0;
    } else if (x >= 1.0) {
        index_ = static_cast<int>(inner) + 1;
    } else {
        index_ = 0;
        for (unsigned k = 1; k <= inner && curve_->getCv(k)->getX() <= x; ++k)
            index_ = static_cast<int>(k);
    }
}

bool CurveParamIntegration::iterate(double& x, double& f) {
    // Position index and sample index coincide: 0 the first vertex, n + 1 the last.
    CurveParam::CVert const* cv = index_ < 0 ? nullptr : curve_->getCv(static_cast<unsigned>(index_));
    if (!cv)
        return false;
    x = cv->getX();
    f = cv->getY();
    ++index_;
    return true;
}

} // namespace vd
