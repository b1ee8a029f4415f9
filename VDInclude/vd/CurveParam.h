#pragma once
/// The curve parameter: the value type of every curve-valued component parameter. A function of
/// a parameter u in [0, 1] given by control vertices with Bezier handles and a per-vertex
/// interpolation, a value range [min, max] with optionally fixed bounds, a formula applied to the
/// curve's value, and the state variables of that formula. Held and copied by value.
///
/// Vertices are addressed by id: the first vertex has id 0 (x always 0), the last id 1 (x always
/// 1), inner vertices ids >= 2, unique and never changed by edits. The position index used by
/// `getCv` is 0 for the first vertex, 1..n for the inner vertices in x order, n + 1 for the last.
///
/// Curves change only through the validated edits below; a refused edit leaves the curve
/// unchanged and is reported by its result alone. Every edit that changes something recomputes
/// the automatic handles (`makeTangents`). Every value an edit puts in (a vertex's y and handle
/// y, min and max) is a finite number of at most `valueLimit` in size, and every two vertices
/// lie at least 1e-8 apart in x, so that the curve's own arithmetic (the slopes of the automatic
/// handles, the Bezier sums, the range's width) stays finite. The constructors take their values
/// as given: they serve the engine's own defaults.

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mt/Integration.h"
#include "vd/Expression.h"

namespace vd {

/// Kind of the curve at a vertex, stored as a 32-bit int (values 0 to 3).
using Interpolation = std::int32_t;
/// Handles on the vertex; a segment between two linear vertices is a straight line.
inline constexpr Interpolation InterpLinear = 0;
/// Handles computed from the neighbouring vertices.
inline constexpr Interpolation InterpSmooth = 1;
/// User handles; moving one mirrors the other through the vertex.
inline constexpr Interpolation InterpBezierMirrored = 2;
/// User handles that move independently.
inline constexpr Interpolation InterpBezierFree = 3;

/// Which bounds of a curve's value range are fixed, stored as a 32-bit int. A fixed bound is never
/// moved by the range fitting.
using Limits = std::int32_t;
inline constexpr Limits LimitNone = 0;
inline constexpr Limits LimitMin = 1;
inline constexpr Limits LimitMax = 2;
inline constexpr Limits LimitBoth = 3;

class CurveParam {
public:
    /// The largest size of a value a curve holds: far beyond any measure of a plant, and small
    /// enough that the slope between two vertices 1e-8 apart, the Bezier sums over the handles
    /// and a component's products of a few curve values stay finite.
    static constexpr double valueLimit = 1e15;
    /// One control vertex: the vertex (x, y), its incoming and outgoing Bezier handles (points in
    /// the same coordinates), its interpolation and its id.
    class CVert {
    public:
        /// All coordinates 0, interpolation smooth, id 0.
        CVert() = default;
        /// Both handles on the vertex.
        CVert(std::uint32_t id, double x, double y, Interpolation interpolation)
            : x_(x), y_(y), inX_(x), inY_(y), outX_(x), outY_(y), interpolation_(interpolation), id_(id) {}
        CVert(std::uint32_t id, double x, double y, double inX, double inY, double outX, double outY,
              Interpolation interpolation)
            : x_(x), y_(y), inX_(inX), inY_(inY), outX_(outX), outY_(outY), interpolation_(interpolation),
              id_(id) {}

        /// Orders by x.
        bool operator<(CVert const& o) const { return x_ < o.x_; }
        /// Compares position, handles and interpolation; not the id.
        bool operator==(CVert const& o) const {
            return x_ == o.x_ && y_ == o.y_ && inX_ == o.inX_ && inY_ == o.inY_ && outX_ == o.outX_ &&
                   outY_ == o.outY_ && interpolation_ == o.interpolation_;
        }

        double getX() const { return x_; }
        double getY() const { return y_; }
        double getInX() const { return inX_; }
        double getInY() const { return inY_; }
        double getOutX() const { return outX_; }
        double getOutY() const { return outY_; }
        Interpolation getInterpolation() const { return interpolation_; }
        std::uint32_t getId() const { return id_; }

        /// Shifts the vertex and both handles.
        void moveBy(double dx, double dy) {
            x_ += dx;
            y_ += dy;
            inX_ += dx;
            inY_ += dy;
            outX_ += dx;
            outY_ += dy;
        }
        void moveByX(double dx) { moveBy(dx, 0.0); }
        /// Shifts vertex and handles so that the vertex lands on x.
        void moveToX(double x) { moveBy(x - x_, 0.0); }
        /// Shifts vertex and handles so that the vertex lands on y.
        void moveToY(double y) { moveBy(0.0, y - y_); }

        /// Moves the in handle; with mirrored handles the out handle follows through the vertex.
        void moveInTangentBy(double dx, double dy) { moveHandle(inX_, inY_, outX_, outY_, dx, dy); }
        /// Moves the out handle; with mirrored handles the in handle follows through the vertex.
        void moveOutTangentBy(double dx, double dy) { moveHandle(outX_, outY_, inX_, inY_, dx, dy); }
        void moveInTangentByX(double dx) { moveInTangentBy(dx, 0.0); }
        void moveInTangentByY(double dy) { moveInTangentBy(0.0, dy); }
        void moveOutTangentByX(double dx) { moveOutTangentBy(dx, 0.0); }
        void moveOutTangentByY(double dy) { moveOutTangentBy(0.0, dy); }

    private:
        friend class CurveParam;

        void moveHandle(double& hx, double& hy, double& otherX, double& otherY, double dx, double dy) {
            hx += dx;
            hy += dy;
            if (interpolation_ == InterpBezierMirrored) {
                otherX = 2.0 * x_ - hx;
                otherY = 2.0 * y_ - hy;
            }
        }

        double x_ = 0.0, y_ = 0.0;
        double inX_ = 0.0, inY_ = 0.0;
        double outX_ = 0.0, outY_ = 0.0;
        Interpolation interpolation_ = InterpSmooth;
        std::uint32_t id_ = 0;
    };

    // Construction

    /// Range [0, 1], both ends linear at y 0, formula "id".
    CurveParam();
    /// Linear ends at y0 and y1, no inner vertex. A formula that does not parse is replaced by
    /// "id" with a warning on `vd::msg`.
    CurveParam(double min, double max, double y0, double y1, std::string const& expression);
    /// A curve through the points (key x, value y). The smallest key gives the first y, the
    /// largest the last y; keys strictly inside (0, 1) become smooth inner vertices with ids 2, 3,
    /// ... in key order. Ends are linear when `linearEnds`, else smooth. An empty map puts both
    /// ends at (min + max) / 2. The points are not validated, and a formula that does not parse
    /// leaves the curve without one.
    CurveParam(double min, double max, std::map<double, double> const& points, bool linearEnds,
               std::string const& expression);
    /// Linear ends at y0 and y1 and one inner vertex (id 2) at (0.5, ymid); formula "id".
    CurveParam(double min, double max, double y0, double ymid, double y1, Interpolation interpolation);

    /// Equal vertices (by `CVert::operator==`), range, limit, and the same formula instance
    /// (copies share it; separately parsed formulas differ). State variables are not compared.
    bool operator==(CurveParam const& o) const;
    bool operator!=(CurveParam const& o) const { return !(*this == o); }

    // Queries

    double getMin() const { return min_; }
    double getMax() const { return max_; }
    Limits getLimit() const { return limit_; }
    bool hasMinLimit() const { return limit_ == LimitMin || limit_ == LimitBoth; }
    bool hasMaxLimit() const { return limit_ == LimitMax || limit_ == LimitBoth; }
    /// Inner vertices + 2.
    unsigned getCvCount() const { return static_cast<unsigned>(cvs_.size()) + 2u; }
    /// By position index; null beyond the count. Invalidated by the next edit.
    CVert const* getCv(unsigned index) const;
    /// Null when no vertex has the id. Invalidated by the next edit.
    CVert const* getCvById(std::uint32_t id) const;
    /// 0 for an id that no vertex has.
    Interpolation getCvInterpolationById(std::uint32_t id) const;
    /// The formula's text; empty without a formula.
    std::string getExpression() const { return expression_.get(); }
    /// The formula's text as it was parsed, exact where `getExpression` rounds constants; empty
    /// without a formula.
    std::string getExpressionText() const { return expression_.text(); }
    bool hasExpression() const { return !!expression_; }
    /// Replaces the set's content with every variable the formula holder has met while parsing.
    void getExprUsedVariables(std::set<char>& variables) const;
    /// True when some inner vertex has |y| > tolerance; the ends are not examined.
    bool isNotZero(double tolerance) const;

    // Validation

    /// Whether a curve may hold the value: finite and at most `valueLimit` in size.
    static bool isValue(double v) { return v >= -valueLimit && v <= valueLimit; }
    /// A finite value held to [-valueLimit, valueLimit]; NaN stays NaN.
    static double clampValue(double v);
    /// Whether the vertex may stand in a curve on its own: x and handle x in [0, 1], y and handle
    /// y values (`isValue`), an interpolation of 0 to 3, a Bezier vertex's handles around it, the
    /// first vertex (id 0) within 1e-8 of x 0 and the last (id 1) of x 1, neither with mirrored
    /// handles.
    static bool isValidVertex(CVert const& cv);
    /// Whether two vertices (of different ids) cannot stand in one curve: their x values lie
    /// less than 1e-8 apart, or one lies in the x span of the other's Bezier handles.
    static bool conflicts(CVert const& a, CVert const& b);

    // Range setters

    /// A range value that is no value (`isValue`) is refused (false, nothing changes), so that
    /// the range's width stays finite. min may lie above max: the range then runs downward.
    bool setMin(double min);
    bool setMax(double max);
    /// False, nothing changed, for a value outside 0 to 3.
    bool setLimit(Limits limit);
    /// Replaces the formula's state variables. The seed has no effect: the generator behind "rnd"
    /// is process-wide and never reseeded.
    void setState(std::map<char, double> const& state, unsigned long seed);

    // Editing

    /// Validated replace (by id) or, with `allowInsert`, insert of a vertex. Refused (false, curve
    /// unchanged) when the vertex is not valid on its own (`isValidVertex`) or conflicts with
    /// another vertex of the curve (`conflicts`).
    bool setCv(CVert const& cv, bool allowInsert);
    /// The same as `setCv(v, true)` of each vertex in turn, ends included, with the same result;
    /// on a curve without inner vertices (a record is read into one) in time n log n for n
    /// vertices rather than n^2.
    void setCvs(std::vector<CVert> const& vertices);
    /// Moves an end vertex vertically when x is within 1e-8 of 0 or 1 (result 0 or 1; a y or
    /// handle y that would not be a value leaves it); otherwise inserts a new vertex and returns
    /// its id, even when the insertion is refused.
    std::uint32_t addCv(double x, double y, Interpolation interpolation);
    /// The same as `addCv(x, y, interpolation)` of each point (x, y) in turn; on a curve without
    /// inner vertices in n log n.
    void addCvs(std::vector<std::pair<double, double>> const& points, Interpolation interpolation);
    /// False for the end vertices and unknown ids.
    bool removeCvById(std::uint32_t id);
    /// Moves a vertex vertically, handles included; a move to where a value would not be a value
    /// (`isValue`) is refused. False only for an unknown id.
    bool setCvYById(std::uint32_t id, double y);
    /// Moves an inner vertex horizontally, handles included; a refused move leaves it in place.
    /// True when the id names an inner vertex.
    bool setCvXById(std::uint32_t id, double x);
    /// Removes all inner vertices; always true.
    bool clearCvs();
    /// Sets the interpolation of every vertex, ends included; nothing for a value outside 0 to 3.
    void setInterpolation(Interpolation interpolation);
    /// False for an unknown id, a value outside 0 to 3 and mirrored handles on an end vertex.
    /// Handles are kept.
    bool setCvInterpolationById(std::uint32_t id, Interpolation interpolation);
    /// Parses a new formula; when it does not parse the previous one is rebuilt from its text and
    /// the result is false.
    bool setExpression(std::string const& text);
    /// With a formula: the formula becomes f*(old formula). Without one: as `scaleVertex`.
    void scale(double f);
    /// Multiplies min, max and every vertex y (not the handles' y) by f, each vertex through
    /// `setCv` and the range held to the values a curve holds.
    void scaleVertex(double f);
    /// Recomputes the handles of linear and smooth vertices.
    void makeTangents();

    // Evaluation

    /// The curve's own value at u (clamped to [0, 1]), without the formula.
    double evaluateCurve(double u) const;
    /// The formula over the state variables, x = the curve's value and u = the argument as given
    /// (not clamped). Without a formula: the curve's value. Does not allocate when the formula
    /// uses no variables other than x and u.
    double evaluate(double u) const;
    /// Replaces the curve by n samples of its value (n >= 2) and the formula by "id". False when
    /// n < 2, the formula uses variables other than x and u, or a sample is no value (`isValue`).
    bool bakeExpression(int n, Interpolation interpolation);
    /// The same at the given parameters; those within 1e-8 of 0 or 1 are skipped.
    bool bakeExpression(std::set<double> const& parameters, Interpolation interpolation);

    // Range fitting

    /// Widens free bounds so that every vertex y lies in the range (a margin held to the values
    /// a curve holds).
    void limitsEnlarge();
    /// Fits free bounds to the vertex y values with 10% margins, held likewise.
    void limitsBestFit();

    friend std::ostream& operator<<(std::ostream& os, CurveParam const& c);

private:
    class Inserter;
    CVert* findCvById(std::uint32_t id);
    bool parseFormula(std::string const& text);
    void bind() { bound_ = BoundExpression(expression_, state_); }

    double min_ = 0.0;
    double max_ = 1.0;
    std::vector<CVert> cvs_;
    CVert first_;
    CVert last_;
    Limits limit_ = LimitNone;
    Expression expression_;
    std::map<char, double> state_;
    // The formula bound to the state, rebound whenever either changes.
    BoundExpression bound_;
};

/// Writes "(x, y)".
std::ostream& operator<<(std::ostream& os, CurveParam::CVert const& cv);

/// Real roots of a3 t^3 + a2 t^2 + a1 t + a0 = 0 (a3 != 0) by Cardano's method into roots[0..2].
/// Returns 1 (only roots[0] written) or 3 (a double root is written twice).
int polynomialRoots(double a0, double a1, double a2, double a3, double* roots);

/// The cubic Bernstein polynomial p0 (1-t)^3 + 3 p1 t (1-t)^2 + 3 p2 t^2 (1-t) + p3 t^3.
inline double bezier(double t, double p0, double p1, double p2, double p3) {
    return (((-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t + (3.0 * p0 - 6.0 * p1 + 3.0 * p2)) * t +
            (-3.0 * p0 + 3.0 * p1)) *
               t +
           p0;
}

/// Integrates the polyline through a curve's vertices (handles, interpolation and formula play no
/// part). The curve is not owned: it must outlive the integrator and stay unedited while in use.
class CurveParamIntegration : public mt::Integration {
public:
    explicit CurveParamIntegration(CurveParam const& curve) : curve_(&curve) {}

    void iterateInit() override { index_ = 0; }
    void goTo(double x) override;
    bool iterate(double& x, double& f) override;

private:
    int index_ = 0;
    CurveParam const* curve_;
};

} // namespace vd
