#pragma once
/// The curve model of the classic plant file: points keyed by a parameter in [0, 1], joined by
/// cubic Hermite segments whose tangents come from the neighbouring points and a tension.

#include <utility>
#include <vector>

#include "mt/Point.h"
#include "mt/Vector.h"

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
    /// refused (false) and leaves the spline unchanged: the keys stay well ordered. Keys set in
    /// rising order cost a constant each.
    bool setKey(double t, mt::Point const& p);
    /// Sets every key of `keys` in order, as `setKey` would one by one, and works out the segments
    /// once at the end: keys in rising order cost a constant each, without the segments that
    /// later keys would change again.
    void setKeys(std::vector<std::pair<double, mt::Point>> const& keys);
    /// Removes every key; the tension and the room stay.
    void clear();
    /// The keys in rising parameter order, each parameter once.
    std::vector<std::pair<double, mt::Point>> const& keys() const { return keys_; }

    double tension() const { return tension_; }
    void setTension(double tension);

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
    /// The chord from key k to key k + 1: its length and its direction (`mt::Vector::normalized`).
    struct Chord {
        double length;
        mt::Vector unit;
    };
    /// The tangents at both ends of the segment from key k to key k + 1.
    struct Tangents {
        mt::Vector start, end;
    };
    /// Recomputes the chords `first` to `last` (clipped to the chords there are) and the tangents
    /// of every segment that reads one of them.
    void update(std::size_t first, std::size_t last);
    /// Recomputes the tangents of segment a from the chords.
    void updateTangents(std::size_t a);
    /// Places key (t, p) as `setKey` does, leaving the chords and tangents to the caller; false for
    /// a t that is not finite. Answers through `k` the index of the key.
    bool placeKey(double t, mt::Point const& p, std::size_t& k, bool& inserted);

    std::vector<std::pair<double, mt::Point>> keys_;
    // Kept with the keys, since every evaluation of a segment needs both of its tangents, and
    // every tangent two chords.
    std::vector<Chord> chords_;
    std::vector<Tangents> tangents_;
    double tension_ = defaultTension;
};

} // namespace vd
