#include "ClassicSpline.h"

#include <cmath>
#include <iterator>

#include "mt/Vector.h"
#include "vd/Scalar.h"

namespace vd {

double hermite(double p0, double m0, double p1, double m1, double u) {
    return (2 * p0 + m0 - 2 * p1 + m1) * u * u * u + (-3 * p0 - 2 * m0 + 3 * p1 - m1) * u * u + m0 * u + p0;
}

bool ClassicSpline::setKey(double t, mt::Point const& p) {
    if (!std::isfinite(t))
        return false;
    keys_[t] = p;
    return true;
}

ClassicSpline::operator void*() const {
    return keys_.empty() ? nullptr : const_cast<ClassicSpline*>(this);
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

} // namespace

mt::Point ClassicSpline::evaluate(double t) const {
    if (keys_.empty())
        return mt::Point();
    if (keys_.size() == 1)
        return keys_.begin()->second;
    t = clamp(t, 0.0, 1.0);
    auto b = keys_.lower_bound(t);
    if (b == keys_.begin())
        b = std::next(b);
    else if (b == keys_.end())
        b = std::prev(b);
    auto a = std::prev(b);
    mt::Point const& pa = a->second;
    mt::Point const& pb = b->second;
    mt::Vector d = pb - pa;
    mt::Vector ma =
        a == keys_.begin() ? endTangent(d, tension_) : innerTangent(d, pa - std::prev(a)->second, tension_);
    auto next = std::next(b);
    mt::Vector mb =
        next == keys_.end() ? endTangent(d, tension_) : innerTangent(d, next->second - pb, tension_);
    double u = (t - a->first) / (b->first - a->first);
    return mt::Point(hermite(pa.x, ma.x, pb.x, mb.x, u), hermite(pa.y, ma.y, pb.y, mb.y, u),
                     hermite(pa.z, ma.z, pb.z, mb.z, u));
}

double ClassicSpline::hullLength() const {
    double total = 0.0;
    for (auto it = keys_.begin(); it != keys_.end() && std::next(it) != keys_.end(); ++it)
        total += (std::next(it)->second - it->second).length();
    return total;
}

} // namespace vd
