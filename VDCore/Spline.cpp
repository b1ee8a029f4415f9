#include "vd/Spline.h"

#include <cmath>

namespace vd {

namespace {

/// One linear point with its parameter.
struct Sample {
    double t = 0.0;
    mt::Point p;
};

// Some implementations do no range test of their own, so every read goes through here.
bool readPoint(Spline const& s, unsigned int i, Sample& out) {
    return i < s.getLinearPointCount() && s.getLinearPoint(i, out.t, out.p);
}

/// Index of the first linear point of `segment`.
unsigned int firstPointOf(Spline const& s, unsigned int segment) {
    unsigned int first = 0;
    for (unsigned int k = 0; k < segment; ++k)
        first += s.getSegmentPointCount(k);
    return first;
}

// acos of a dot product of unit vectors; rounding can push it a hair past +-1, where acos gives NaN.
double safeAcos(double c) {
    return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));
}

/// The frame whose z axis is the unit tangent, reached from the identity by tilting +z about the
/// horizontal axis perpendicular to it.
mt::BaseMatrix<double> tiltFrame(mt::Vector const& tangent, mt::Point const& position) {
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
mt::BaseMatrix<double> referenceFrame(mt::Vector const& tangent, mt::BaseMatrix<double> const& reference,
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

} // namespace

// Emptiness

Spline::operator void*() const {
    return getLinearPointCount() != 0 ? const_cast<Spline*>(this) : nullptr;
}

bool Spline::operator!() const {
    return getLinearPointCount() == 0;
}

// Tangents

mt::Vector Spline::uniformTangent(double t, unsigned int segment, bool smooth) const {
    if (segment >= getSegmentCount())
        return mt::Vector();
    unsigned int first = firstPointOf(*this, segment);
    unsigned int n = getSegmentPointCount(segment);
    if (n < 2)
        return mt::Vector();
    Sample a, b;
    if (n == 2)
        return readPoint(*this, first, a) && readPoint(*this, first + 1, b) ? b.p - a.p : mt::Vector();

    unsigned int end = first + n;
    unsigned int k = first + 1;
    Sample at;
    for (; k < end; ++k) {
        if (!readPoint(*this, k, at))
            return mt::Vector();
        if (!(at.t < t))
            break;
    }
    if (k == end)
        return mt::Vector();
    Sample before;
    if (!readPoint(*this, k - 1, before))
        return mt::Vector();
    if (!smooth)
        return at.p - before.p;

    // Blend around the point nearest to t.
    unsigned int j = std::fabs(before.t - t) < std::fabs(at.t - t) ? k - 1 : k;
    Sample prev, mid, next;
    if (j == first)
        return readPoint(*this, j, mid) && readPoint(*this, j + 1, next) ? next.p - mid.p : mt::Vector();
    if (j == end - 1)
        return readPoint(*this, j - 1, prev) && readPoint(*this, j, mid) ? mid.p - prev.p : mt::Vector();
    if (!readPoint(*this, j - 1, prev) || !readPoint(*this, j, mid) || !readPoint(*this, j + 1, next))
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

bool Spline::getLinearTangent(unsigned int i, double& t, mt::Vector& v) const {
    unsigned int total = getLinearPointCount();
    if (total == 0 || i >= total)
        return false;
    if (total == 1) {
        t = 0.0;
        v = mt::Vector(0, 0, 1);
        return true;
    }
    unsigned int first = 0, n = 0, segment = 0, nSegments = getSegmentCount();
    for (; segment < nSegments; ++segment) {
        n = getSegmentPointCount(segment);
        if (i - first < n)
            break;
        first += n;
    }
    if (segment == nSegments)
        return false;
    unsigned int local = i - first;
    bool closed = isSegmentClosed(segment);

    Sample here, other;
    if (!readPoint(*this, i, here))
        return false;
    if (!closed && local == 0) {
        if (!readPoint(*this, i + 1, other))
            return false;
        v = other.p - here.p;
    } else if (!closed && local == n - 1) {
        if (!readPoint(*this, i - 1, other))
            return false;
        v = here.p - other.p;
    } else {
        Sample prev, next;
        if (!readPoint(*this, local == 0 ? first + n - 1 : i - 1, prev) ||
            !readPoint(*this, local == n - 1 ? first : i + 1, next))
            return false;
        v = 0.5 * (here.p - prev.p).normalized() + 0.5 * (next.p - here.p).normalized();
    }
    t = here.t;
    return true;
}

// Frames

mt::BaseMatrix<double> Spline::uniformSpace(double t, unsigned int segment, bool smooth) const {
    return tiltFrame(uniformTangent(t, segment, smooth), uniformPosition(t, segment));
}

mt::BaseMatrix<double> Spline::uniformSpace(double t, mt::BaseMatrix<double> const& reference,
                                            unsigned int segment, bool smooth) const {
    return referenceFrame(uniformTangent(t, segment, smooth), reference, uniformPosition(t, segment));
}

bool Spline::getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const {
    mt::Vector v;
    Sample here;
    if (!getLinearTangent(i, t, v) || !readPoint(*this, i, here))
        return false;
    t = here.t;
    m = tiltFrame(v, here.p);
    return true;
}

bool Spline::getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                            mt::BaseMatrix<double>& m) const {
    mt::Vector v;
    Sample here;
    if (!getLinearTangent(i, t, v) || !readPoint(*this, i, here))
        return false;
    t = here.t;
    m = referenceFrame(v, reference, here.p);
    return true;
}

// Closest point

bool Spline::getClosestPointOnSpline(mt::Point const& p, unsigned int& segment, double& t) const {
    double best = 1e38;
    bool found = false;
    unsigned int first = 0, nSegments = getSegmentCount();
    for (unsigned int s = 0; s < nSegments; first += getSegmentPointCount(s), ++s) {
        unsigned int n = getSegmentPointCount(s);
        unsigned int edges = isSegmentClosed(s) ? n : (n > 0 ? n - 1 : 0);
        for (unsigned int e = 0; e < edges; ++e) {
            Sample a, b;
            if (!readPoint(*this, first + e, a) || !readPoint(*this, e + 1 == n ? first : first + e + 1, b))
                continue;
            double u = 0.0;
            double d = distancePointLineSegment(p, a.p, b.p, &u, nullptr);
            if (d < best) {
                best = d;
                found = true;
                segment = s;
                t = a.t + u * (b.t - a.t);
            }
        }
    }
    return found;
}

// Writing: refused unless an editable spline says otherwise

unsigned int Spline::getLinearPointCount() const {
    return 0;
}

bool Spline::getLinearPoint(unsigned int, double&, mt::Point&) const {
    return false;
}

bool Spline::init(unsigned int, unsigned int) {
    return false;
}

bool Spline::finish() {
    return false;
}

bool Spline::setLinearPoint(unsigned int, double, mt::Point const&) {
    return false;
}

bool Spline::setSegment(unsigned int, unsigned int, bool) {
    return false;
}

bool Spline::copyFrom(Spline const& source) {
    // Writing into itself would reset the segments before they are read back.
    if (&source == this)
        return true;
    unsigned int nPoints = source.getLinearPointCount(), nSegments = source.getSegmentCount();
    if (!init(nPoints, nSegments))
        return false;
    for (unsigned int i = 0; i < nPoints; ++i) {
        Sample s;
        if (!source.getLinearPoint(i, s.t, s.p) || !setLinearPoint(i, s.t, s.p))
            return false;
    }
    for (unsigned int s = 0; s < nSegments; ++s)
        if (!setSegment(s, source.getSegmentPointCount(s), source.isSegmentClosed(s)))
            return false;
    return finish();
}

// Free helpers

double magnitude(mt::Point const& a, mt::Point const& b) {
    return (b - a).length();
}

double distancePointLineSegment(mt::Point const& p, mt::Point const& a, mt::Point const& b, double* u,
                                mt::Point* q) {
    mt::Vector ab = b - a;
    double len2 = ab * ab;
    // A segment of one point has no direction to project on: its closest point is a.
    double s = len2 > 0.0 ? ((p - a) * ab) / len2 : 0.0;
    mt::Point c = a;
    if (s >= 1.0)
        c = b;
    else if (s > 0.0)
        c += s * ab;
    if (u)
        *u = len2 > 0.0 ? magnitude(a, c) / std::sqrt(len2) : 0.0;
    if (q)
        *q = c;
    return magnitude(c, p);
}

} // namespace vd
