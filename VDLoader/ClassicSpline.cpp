#include "ClassicSpline.h"

#include <algorithm>
#include <cmath>

#include "vd/Scalar.h"

namespace vd {

double hermite(double p0, double m0, double p1, double m1, double u) {
    return (2 * p0 + m0 - 2 * p1 + m1) * u * u * u + (-3 * p0 - 2 * m0 + 3 * p1 - m1) * u * u + m0 * u + p0;
}

namespace {

/// The first key whose parameter is not below t.
template <typename Keys> auto firstNotBelow(Keys& keys, double t) {
    return std::lower_bound(keys.begin(), keys.end(), t,
                            [](std::pair<double, mt::Point> const& key, double v) { return key.first < v; });
}

} // namespace

// Keys

bool ClassicSpline::placeKey(double t, mt::Point const& p, std::size_t& k, bool& inserted) {
    if (!std::isfinite(t))
        return false;
    // Keys set in rising order land at the end: no search.
    auto const at = keys_.empty() || t > keys_.back().first ? keys_.end() : firstNotBelow(keys_, t);
    k = static_cast<std::size_t>(at - keys_.begin());
    inserted = !(at != keys_.end() && at->first == t);
    if (inserted)
        keys_.insert(at, {t, p});
    else
        at->second = p;
    return true;
}

bool ClassicSpline::setKey(double t, mt::Point const& p) {
    std::size_t k = 0;
    bool inserted = false;
    if (!placeKey(t, p, k, inserted))
        return false;
    // Key k starts chord k and ends chord k - 1; a key inserted before others moves every chord
    // after it.
    update(k == 0 ? 0 : k - 1, inserted ? keys_.size() : k);
    return true;
}

void ClassicSpline::setKeys(std::vector<std::pair<double, mt::Point>> const& keys) {
    keys_.reserve(keys_.size() + keys.size());
    std::size_t k = 0;
    bool inserted = false;
    for (auto const& [t, p] : keys)
        placeKey(t, p, k, inserted);
    // Chords and tangents depend on the final keys alone, so one pass over them gives what
    // updating after every key would.
    update(0, keys_.size());
}

void ClassicSpline::clear() {
    keys_.clear();
    chords_.clear();
    tangents_.clear();
}

void ClassicSpline::setTension(double tension) {
    tension_ = tension;
    update(0, keys_.size());
}

void ClassicSpline::update(std::size_t first, std::size_t last) {
    std::size_t const n = keys_.size();
    std::size_t const segments = n < 2 ? 0 : n - 1;
    chords_.resize(segments);
    tangents_.resize(segments);
    for (std::size_t a = first; a <= last && a < segments; ++a) {
        mt::Vector const d = keys_[a + 1].second - keys_[a].second;
        chords_[a] = {d.length(), d.normalized()};
    }
    // The segments on either side read a changed chord too.
    for (std::size_t a = first == 0 ? 0 : first - 1; a <= last + 1 && a < segments; ++a)
        updateTangents(a);
}

void ClassicSpline::updateTangents(std::size_t a) {
    // The tangent at an inner key runs along the sum of its two chords' directions, scaled by
    // their summed lengths over 4 tension; at an end key along its only chord, its length over
    // the tension.
    Chord const& d = chords_[a];
    Tangents& m = tangents_[a];
    if (a == 0)
        m.start = d.length / tension_ * d.unit;
    else
        m.start = (d.length + chords_[a - 1].length) / (4 * tension_) * (d.unit + chords_[a - 1].unit);
    if (a + 1 == chords_.size())
        m.end = d.length / tension_ * d.unit;
    else
        m.end = (d.length + chords_[a + 1].length) / (4 * tension_) * (d.unit + chords_[a + 1].unit);
}

ClassicSpline::operator void*() const {
    return keys_.empty() ? nullptr : const_cast<ClassicSpline*>(this);
}

// Evaluation

mt::Point ClassicSpline::evaluate(double t) const {
    if (keys_.empty())
        return mt::Point();
    if (keys_.size() == 1)
        return keys_.front().second;
    t = clamp(t, 0.0, 1.0);
    auto b = firstNotBelow(keys_, t);
    if (b == keys_.begin())
        ++b;
    else if (b == keys_.end())
        --b;
    std::size_t const a = static_cast<std::size_t>(b - keys_.begin()) - 1;
    auto const& [ta, pa] = keys_[a];
    auto const& [tb, pb] = *b;
    mt::Vector const& ma = tangents_[a].start;
    mt::Vector const& mb = tangents_[a].end;
    double u = (t - ta) / (tb - ta);
    return mt::Point(hermite(pa.x, ma.x, pb.x, mb.x, u), hermite(pa.y, ma.y, pb.y, mb.y, u),
                     hermite(pa.z, ma.z, pb.z, mb.z, u));
}

double ClassicSpline::hullLength() const {
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < keys_.size(); ++i)
        total += (keys_[i + 1].second - keys_[i].second).length();
    return total;
}

} // namespace vd
