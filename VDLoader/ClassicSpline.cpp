#include "ClassicSpline.h"

#include <algorithm>
#include <cmath>

#include "vd/Scalar.h"

namespace vd {

double hermite(double p0, double m0, double p1, double m1, double u) {
    return (2 * p0 + m0 - 2 * p1 + m1) * u * u * u + (-3 * p0 - 2 * m0 + 3 * p1 - m1) * u * u + m0 * u + p0;
}

namespace {

/// The tangent at a key whose segment chord is d and whose other chord is `side`: along the
/// sum of both unit directions, scaled by the summed chord lengths over 4 tension.
mt::Vector innerTangent(mt::Vector const& d, mt::Vector const& side, double tension) {
    return (d.length() + side.length()) / (4 * tension) * (d.normalized() + side.normalized());
}

/// The tangent at an end key: along its only chord, the chord length over the tension.
mt::Vector endTangent(mt::Vector const& d, double tension) {
    return d.length() / tension * d.normalized();
}

/// The first key whose parameter is not below t.
template <typename Keys> auto firstNotBelow(Keys& keys, double t) {
    return std::lower_bound(keys.begin(), keys.end(), t,
                            [](std::pair<double, mt::Point> const& key, double v) { return key.first < v; });
}

} // namespace

// Keys

bool ClassicSpline::setKey(double t, mt::Point const& p) {
    if (!std::isfinite(t))
        return false;
    auto const at = firstNotBelow(keys_, t);
    std::size_t const k = static_cast<std::size_t>(at - keys_.begin());
    if (at != keys_.end() && at->first == t) {
        at->second = p;
        updateTangents(k < 2 ? 0 : k - 2, k + 1);
        return true;
    }
    keys_.insert(at, {t, p});
    // Every segment from the one two keys before on moved or changed.
    updateTangents(k < 2 ? 0 : k - 2, keys_.size());
    return true;
}

void ClassicSpline::clear() {
    keys_.clear();
    tangents_.clear();
}

void ClassicSpline::setTension(double tension) {
    tension_ = tension;
    updateTangents(0, keys_.size());
}

void ClassicSpline::updateTangents(std::size_t first, std::size_t last) {
    std::size_t const n = keys_.size();
    tangents_.resize(n < 2 ? 0 : n - 1);
    for (std::size_t a = first; a <= last && a + 1 < n; ++a) {
        mt::Point const& pa = keys_[a].second;
        mt::Point const& pb = keys_[a + 1].second;
        mt::Vector const d = pb - pa;
        tangents_[a].start = a == 0 ? endTangent(d, tension_) : innerTangent(d, pa - keys_[a - 1].second, tension_);
        tangents_[a].end = a + 2 == n ? endTangent(d, tension_) : innerTangent(d, keys_[a + 2].second - pb, tension_);
    }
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
