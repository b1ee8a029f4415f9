#pragma once
/// The curve model of the classic plant file: points keyed by a parameter in [0, 1], joined by
/// cubic Hermite segments whose tangents come from the neighbouring points and a tension.

#include <map>

#include "mt/Point.h"

namespace vd {

/// The cubic Hermite value with the values p0, p1 and the tangents m0, m1 at u = 0 and u = 1.
double hermite(double p0, double m0, double p1, double m1, double u);

class ClassicSpline {
public:
    /// The default tension of every classic spline.
    static constexpr double defaultTension = 1.325;

    ClassicSpline() = default;
    ClassicSpline(ClassicSpline const&) = default;
    ClassicSpline& operator=(ClassicSpline const&) = default;
    virtual ~ClassicSpline() = default;

    /// Sets the point for parameter t, replacing an existing one. A t that is not finite is
    /// refused (false) and leaves the spline unchanged: the keys stay a well-ordered map.
    bool setKey(double t, mt::Point const& p);
    /// The keys in parameter order.
    std::map<double, mt::Point> const& keys() const { return keys_; }

    double tension() const { return tension_; }
    void setTension(double tension) { tension_ = tension; }

    /// Non-null exactly when the spline has at least one key, i.e. when it is usable.
    operator void*() const;

    /// The point at parameter t: the origin without keys, the only key's point for one key;
    /// otherwise t is clamped to [0, 1] and the Hermite segment of the first pair of keys
    /// (a, b) with t <= b is evaluated (the last pair when there is none), so a t before the
    /// first key extrapolates the first segment.
    mt::Point evaluate(double t) const;
    /// The sum of the distances between consecutive key points; 0 for fewer than two keys.
    double hullLength() const;

private:
    std::map<double, mt::Point> keys_;
    double tension_ = defaultTension;
};

} // namespace vd
