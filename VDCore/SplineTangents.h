#pragma once
/// The tangent and frame rules of `vd::Spline`, written once over a source of points so that the
/// interface's own operations (which read through the virtual point accessors) and `SplineData`
/// (which reads its vectors directly) compute the same values in the same way.
///
/// A source offers: `count()` (linear points), `segments()`, `segmentCount(s)` (0 for a missing
/// segment), `closed(s)` (false for a missing segment) and `read(i, sample)` (false, sample
/// untouched, for a missing point).

#include <cmath>
#include <span>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd::splinerules {

/// One linear point with its parameter.
struct Sample {
    double t = 0.0;
    mt::Point p;
};

// acos of a dot product of unit vectors; rounding can push it a hair past +-1, where acos gives NaN.
inline double safeAcos(double c) {
    return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));
}

/// The frame whose z axis is the unit tangent, reached from the identity by tilting +z about the
/// horizontal axis perpendicular to it.
inline mt::BaseMatrix<double> tiltFrame(mt::Vector const& tangent, mt::Point const& position) {
    mt::Vector T = tangent.normalized();
    mt::BaseMatrix<double> m;
    double theta = safeAcos(T * mt::Vector(0, 0, 1));
    if (theta > 1e-8) {
        double phi = safeAcos(mt::Vector(T.x, T.y, 0).normalized() * mt::Vector(0, -1, 0));
        if (tangent.x > 0)
            phi = -phi;
        mt::zrotate(m, -phi);
        mt::xrotate(m, theta);
        mt::zrotate(m, phi);
    }
    m.setPosition(position);
    return m;
}

/// The frame along the tangent whose front is the reference's front made perpendicular to it.
inline mt::BaseMatrix<double> referenceFrame(mt::Vector const& tangent, mt::BaseMatrix<double> const& reference,
                                             mt::Point const& position) {
    mt::Vector T = tangent.normalized();
    mt::Vector r = reference.getFront() % T;
    if (r.hasZeroLength(1e-8)) {
        r = reference.getRight();
        if (r.hasZeroLength(1e-8))
            r = mt::Vector(1, 0, 0);
    }
    mt::Vector front = (T % r).normalized();
    mt::Vector right = (front % T).normalized();
    return mt::BaseMatrix<double>(T, right, front, position);
}

/// Index of the first linear point of `segment`.
template <typename Source> unsigned int firstPointOf(Source const& src, unsigned int segment) {
    unsigned int first = 0;
    for (unsigned int k = 0; k < segment; ++k)
        first += src.segmentCount(k);
    return first;
}

/// `Spline::uniformTangent`. With `from` given, the search for the first point whose t is not
/// below t starts at index *from instead of the segment's second point (the caller vouches that
/// every point before *from has a parameter below t, as when t has not fallen since the search
/// that left *from), and *from receives where it ended.
template <typename Source>
mt::Vector uniformTangent(Source const& src, double t, unsigned int segment, bool smooth,
                          unsigned int* from = nullptr) {
    if (segment >= src.segments())
        return mt::Vector();
    unsigned int first = firstPointOf(src, segment);
    unsigned int n = src.segmentCount(segment);
    if (n < 2)
        return mt::Vector();
    Sample a, b;
    if (n == 2)
        return src.read(first, a) && src.read(first + 1, b) ? b.p - a.p : mt::Vector();

    unsigned int end = first + n;
    unsigned int k = from && *from > first + 1 ? *from : first + 1;
    Sample at;
    for (; k < end; ++k) {
        if (!src.read(k, at))
            return mt::Vector();
        if (!(at.t < t))
            break;
    }
    if (from)
        *from = k;
    if (k == end)
        return mt::Vector();
    Sample before;
    if (!src.read(k - 1, before))
        return mt::Vector();
    if (!smooth)
        return at.p - before.p;

    // Blend around the point nearest to t.
    unsigned int j = std::fabs(before.t - t) < std::fabs(at.t - t) ? k - 1 : k;
    Sample prev, mid, next;
    if (j == first)
        return src.read(j, mid) && src.read(j + 1, next) ? next.p - mid.p : mt::Vector();
    if (j == end - 1)
        return src.read(j - 1, prev) && src.read(j, mid) ? mid.p - prev.p : mt::Vector();
    if (!src.read(j - 1, prev) || !src.read(j, mid) || !src.read(j + 1, next))
        return mt::Vector();
    mt::Vector dIn = (mid.p - prev.p).normalized();
    mt::Vector dOut = (next.p - mid.p).normalized();
    double m1 = (prev.t + mid.t) / 2.0;
    double m2 = (mid.t + next.t) / 2.0;
    // Three points sharing one parameter leave no span to blend over: take the even mix, as at a
    // linear point, rather than 0 / 0.
    double s = m2 != m1 ? (t - m1) / (m2 - m1) : 0.5;
    return dIn * (1.0 - s) + dOut * s;
}

/// `Spline::uniformSpaces` for a source whose positions by parameter are `position(t)`: the
/// search for each tangent carries on from the previous parameter while they rise.
template <typename Source, typename Position>
void uniformSpaces(Source const& src, std::span<double const> ts, unsigned int segment, bool smooth,
                   std::span<mt::BaseMatrix<double>> frames, Position const& position) {
    unsigned int from = 0;
    double last = 0.0;
    for (std::size_t i = 0; i < ts.size() && i < frames.size(); ++i) {
        // Points passed over for the previous parameter lie below this one only while the
        // parameters rise; a fall (or NaN) starts the search afresh.
        if (i == 0 || !(ts[i] >= last))
            from = 0;
        last = ts[i];
        frames[i] = tiltFrame(uniformTangent(src, ts[i], segment, smooth, &from), position(ts[i]));
    }
}

/// `Spline::getLinearTangent`.
template <typename Source> bool linearTangent(Source const& src, unsigned int i, double& t, mt::Vector& v) {
    unsigned int total = src.count();
    if (total == 0 || i >= total)
        return false;
    if (total == 1) {
        t = 0.0;
        v = mt::Vector(0, 0, 1);
        return true;
    }
    unsigned int first = 0, n = 0, segment = 0, nSegments = src.segments();
    for (; segment < nSegments; ++segment) {
        n = src.segmentCount(segment);
        if (i - first < n)
            break;
        first += n;
    }
    if (segment == nSegments)
        return false;
    unsigned int local = i - first;
    bool closed = src.closed(segment);

    Sample here, other;
    if (!src.read(i, here))
        return false;
    if (!closed && local == 0) {
        if (!src.read(i + 1, other))
            return false;
        v = other.p - here.p;
    } else if (!closed && local == n - 1) {
        if (!src.read(i - 1, other))
            return false;
        v = here.p - other.p;
    } else {
        Sample prev, next;
        if (!src.read(local == 0 ? first + n - 1 : i - 1, prev) || !src.read(local == n - 1 ? first : i + 1, next))
            return false;
        v = 0.5 * (here.p - prev.p).normalized() + 0.5 * (next.p - here.p).normalized();
    }
    t = here.t;
    return true;
}

/// `Spline::getLinearSpace`, without a reference (`reference` null) or with one, given the
/// tangent rule of the spline at hand.
template <typename Source, typename Tangent>
bool linearSpace(Source const& src, Tangent const& tangent, unsigned int i, mt::BaseMatrix<double> const* reference,
                 double& t, mt::BaseMatrix<double>& m) {
    mt::Vector v;
    Sample here;
    if (!tangent(i, t, v) || !src.read(i, here))
        return false;
    t = here.t;
    m = reference ? referenceFrame(v, *reference, here.p) : tiltFrame(v, here.p);
    return true;
}

/// `Spline::getLinearSpace` for a source whose tangents are the shared rules' own.
template <typename Source>
bool linearSpace(Source const& src, unsigned int i, mt::BaseMatrix<double> const* reference, double& t,
                 mt::BaseMatrix<double>& m) {
    auto const tangent = [&src](unsigned int k, double& tk, mt::Vector& v) { return linearTangent(src, k, tk, v); };
    return linearSpace(src, tangent, i, reference, t, m);
}

} // namespace vd::splinerules
