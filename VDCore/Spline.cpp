/*
 * Gives every spline its emptiness tests, tangents, frames, closest-point search and copying, all
 * built on the virtual point and segment accessors. Tangent and frame work is handed to the shared
 * splinerules templates through a VirtualSource that wraps the spline for one call. copyFrom
 * drives the writing order init, then setLinearPoint, then setSegment, then finish. The base
 * versions here report no points and refuse every write, so a plain Spline reads as empty and
 * cannot be written.
 */
#include "vd/Spline.h"

#include <cmath>

#include "SplineTangents.h"

namespace vd {

using splinerules::Sample;

namespace {

// Some implementations do no range test of their own, so every read goes through here.
bool readPoint(Spline const& s, unsigned int i, Sample& out) {
    // The index is tested against the count before getLinearPoint is called, so an out-of-range
    // index returns false without reaching the accessor.
    return i < s.getLinearPointCount() && s.getLinearPoint(i, out.t, out.p);
}

/// The spline's points as the shared rules read them: through the virtual accessors.
class VirtualSource {
public:
    // Holds only a reference, so each VirtualSource is built as a temporary inside the call that
    // uses it and must not outlive the spline.
    explicit VirtualSource(Spline const& s) : s_(s) {}
    unsigned int count() const { return s_.getLinearPointCount(); }
    unsigned int segments() const { return s_.getSegmentCount(); }
    unsigned int segmentCount(unsigned int segment) const { return s_.getSegmentPointCount(segment); }
    bool closed(unsigned int segment) const { return s_.isSegmentClosed(segment); }
    bool read(unsigned int i, Sample& out) const { return readPoint(s_, i, out); }

private:
    Spline const& s_;
};

} // namespace

// Emptiness

Spline::operator void*() const {
    // A non-null pointer exactly when there are points, so a spline can be tested in a condition
    // for being non-empty.
    return getLinearPointCount() != 0 ? const_cast<Spline*>(this) : nullptr;
}

bool Spline::operator!() const {
    return getLinearPointCount() == 0;
}

// Tangents

mt::Vector Spline::uniformTangent(double t, unsigned int segment, bool smooth) const {
    return splinerules::uniformTangent(VirtualSource(*this), t, segment, smooth);
}

bool Spline::getLinearTangent(unsigned int i, double& t, mt::Vector& v) const {
    return splinerules::linearTangent(VirtualSource(*this), i, t, v);
}

// Frames

mt::BaseMatrix<double> Spline::uniformSpace(double t, unsigned int segment, bool smooth) const {
    return splinerules::tiltFrame(uniformTangent(t, segment, smooth), uniformPosition(t, segment));
}

mt::BaseMatrix<double> Spline::uniformSpace(double t, mt::BaseMatrix<double> const& reference,
                                            unsigned int segment, bool smooth) const {
    return splinerules::referenceFrame(uniformTangent(t, segment, smooth), reference, uniformPosition(t, segment));
}

void Spline::uniformSpaces(std::span<double const> ts, unsigned int segment, bool smooth,
                           std::span<mt::BaseMatrix<double>> frames) const {
    // Handles the shorter of the two spans and leaves extra frames untouched; each parameter
    // starts its point search afresh.
    for (std::size_t i = 0; i < ts.size() && i < frames.size(); ++i)
        frames[i] = uniformSpace(ts[i], segment, smooth);
}

bool Spline::getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const {
    // The lambda goes through the virtual getLinearTangent, so a spline that overrides its
    // tangents gets frames built on its own tangents.
    auto const tangent = [this](unsigned int k, double& tk, mt::Vector& v) { return getLinearTangent(k, tk, v); };
    return splinerules::linearSpace(VirtualSource(*this), tangent, i, nullptr, t, m);
}

bool Spline::getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                            mt::BaseMatrix<double>& m) const {
    auto const tangent = [this](unsigned int k, double& tk, mt::Vector& v) { return getLinearTangent(k, tk, v); };
    return splinerules::linearSpace(VirtualSource(*this), tangent, i, &reference, t, m);
}

// Closest point

bool Spline::getClosestPointOnSpline(mt::Point const& p, unsigned int& segment, double& t) const {
    // Starts above any real distance so the first readable edge always wins; found stays false
    // when no edge can be read.
    double best = 1e38;
    bool found = false;
    unsigned int first = 0, nSegments = getSegmentCount();
    for (unsigned int s = 0; s < nSegments; first += getSegmentPointCount(s), ++s) {
        unsigned int n = getSegmentPointCount(s);
        // A closed segment of n points has n edges, the last one wrapping back to its first point;
        // an open one has n - 1, and n = 0 gives none. With n = 4 and closed, the edges are 0-1,
        // 1-2, 2-3 and 3-0.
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
                // u is the fraction along the edge, so with a.t = 0.2, b.t = 0.4 and u = 0.25 the
                // result is t = 0.25. The strict comparison keeps the earlier edge on a tie.
                t = a.t + u * (b.t - a.t);
            }
        }
    }
    // segment and t are written only when an edge improved the best distance, so they are
    // unchanged when this returns false.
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
    // Any refusal stops the copy at once and returns false, leaving this spline partly written.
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
