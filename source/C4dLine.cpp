#include "C4dLine.h"

#include "Axes.h"
#include "SplineTangents.h"

namespace {

/// The line's points as the engine's shared spline rules read them: straight from the host's
/// arrays, through the matrix and into engine axes, answering what the adapter's own accessors
/// answer.
class LineSource {
public:
    explicit LineSource(C4dLine const& l) : matrix_(l.matrix) {
        if (!l.line)
            return;
        points_ = l.line->GetPointR();
        params_ = l.line->GetLineR();
        segmentTable_ = l.line->GetSegmentR();
        count_ = static_cast<unsigned int>(l.line->GetPointCount());
        segments_ = static_cast<unsigned int>(l.line->GetSegmentCount());
    }
    unsigned int count() const { return count_; }
    unsigned int segments() const { return segments_; }
    unsigned int segmentCount(unsigned int segment) const {
        if (segment >= segments_)
            return 0;
        Int32 const cnt = segmentTable_[segment].cnt;
        return cnt > 0 ? static_cast<unsigned int>(cnt) : 0u;
    }
    bool closed(unsigned int segment) const { return segment < segments_ && segmentTable_[segment].closed; }
    /// The index at which the shared rules' search for parameter t ends, found from the
    /// parameters alone: the first point from `from` on whose parameter is not below t, or the
    /// first that cannot be read, or `end`.
    unsigned int firstNotBelow(double t, unsigned int from, unsigned int end) const {
        unsigned int k = from;
        while (k < end && k < count_ && (params_ ? params_[k] : 0.0) < t)
            ++k;
        return k;
    }
    bool read(unsigned int i, vd::splinerules::Sample& out) const {
        if (i >= count_)
            return false;
        out.p = C4dToVerdoPoint(matrix_ * points_[i]);
        out.t = params_ ? params_[i] : 0.0;
        return true;
    }

private:
    Matrix64 const& matrix_;
    Vector64 const* points_ = nullptr;
    Float const* params_ = nullptr;
    Segment const* segmentTable_ = nullptr;
    unsigned int count_ = 0;
    unsigned int segments_ = 0;
};

} // namespace

C4dLine::C4dLine(LineObject* line_, Matrix64 const& m, int owned_) : matrix(m), line(line_), owned(owned_) {}

C4dLine::~C4dLine() {
    if (owned && line) {
        BaseObject* op = line;
        BaseObject::Free(op);
    }
}

// Reading

unsigned int C4dLine::getSegmentCount() const {
    return line ? static_cast<unsigned int>(line->GetSegmentCount()) : 0u;
}

unsigned int C4dLine::getSegmentPointCount(unsigned int segment) const {
    if (segment >= getSegmentCount())
        return 0;
    Int32 const cnt = line->GetSegmentR()[segment].cnt;
    return cnt > 0 ? static_cast<unsigned int>(cnt) : 0u;
}

bool C4dLine::isSegmentClosed(unsigned int segment) const {
    return segment < getSegmentCount() && line->GetSegmentR()[segment].closed;
}

unsigned int C4dLine::getLinearPointCount() const {
    return line ? static_cast<unsigned int>(line->GetPointCount()) : 0u;
}

mt::Point C4dLine::point(Int32 i) const {
    return C4dToVerdoPoint(matrix * line->GetPointR()[i]);
}

bool C4dLine::getLinearPoint(unsigned int i, double& t, mt::Point& p) const {
    // Past the last point there is nothing to read: answering false keeps a caller that miscounts
    // from reading outside the line's arrays.
    if (i >= getLinearPointCount())
        return false;
    Float const* params = line->GetLineR();
    p = point(static_cast<Int32>(i));
    t = params ? params[i] : 0.0;
    return true;
}

bool C4dLine::segmentRange(unsigned int segment, Int32& start, Int32& end) const {
    unsigned int const count = getSegmentPointCount(segment);
    if (count == 0)
        return false;
    start = 0;
    for (unsigned int s = 0; s < segment; ++s)
        start += line->GetSegmentR()[s].cnt;
    end = start + static_cast<Int32>(count);
    // A segment table that claims more points than the line has is read no further than the line.
    return start >= 0 && end <= line->GetPointCount();
}

mt::Point C4dLine::positionBetween(double t, Int32 start, Int32 end, Int32& from) const {
    if (end - start == 1)
        return point(start);
    Float const* r = line->GetLineR();
    if (!r)
        return point(start);
    Int32 i = from > start ? from : start;
    while (i < end && r[i] < t)
        ++i;
    from = i;
    if (i == end)
        return point(end - 1);
    if (r[i] == t || i == start)
        return point(i);
    double const f = (t - r[i - 1]) / (r[i] - r[i - 1]);
    Vector64 const a = line->GetPointR()[i - 1], b = line->GetPointR()[i];
    return C4dToVerdoPoint(matrix * (a + (b - a) * f));
}

mt::Point C4dLine::uniformPosition(double t, unsigned int segment) const {
    Int32 start = 0, end = 0;
    if (!segmentRange(segment, start, end))
        return mt::Point(0, 0, 0);
    Int32 from = start;
    return positionBetween(t, start, end, from);
}

// Tangents and frames

mt::Vector C4dLine::uniformTangent(double t, unsigned int segment, bool smooth) const {
    LineSource const src(*this);
    if (segment >= src.segments())
        return mt::Vector();
    // The rules walk the segment to the first point whose parameter is not below t; walked over
    // the parameters here, no point is moved through the matrix on the way.
    unsigned int const first = vd::splinerules::firstPointOf(src, segment);
    unsigned int from = src.firstNotBelow(t, first + 1, first + src.segmentCount(segment));
    return vd::splinerules::uniformTangent(src, t, segment, smooth, &from);
}

void C4dLine::uniformSpaces(std::span<double const> ts, unsigned int segment, bool smooth,
                            std::span<mt::BaseMatrix<double>> frames) const {
    // The positions carry their search on like the tangents: a generator asks for a frame per
    // copy along the segment, and a walk from the segment's start for each would cost N * M.
    Int32 start = 0, end = 0;
    bool const found = segmentRange(segment, start, end);
    Int32 from = start;
    double last = 0.0;
    bool first = true;
    auto const position = [&](double t) {
        if (!found)
            return mt::Point(0, 0, 0);
        // Points passed over for the previous parameter lie below this one only while the
        // parameters rise; a fall (or NaN) starts the search afresh.
        if (first || !(t >= last))
            from = start;
        first = false;
        last = t;
        return positionBetween(t, start, end, from);
    };
    vd::splinerules::uniformSpaces(LineSource(*this), ts, segment, smooth, frames, position);
}

bool C4dLine::getLinearTangent(unsigned int i, double& t, mt::Vector& v) const {
    return vd::splinerules::linearTangent(LineSource(*this), i, t, v);
}

bool C4dLine::getLinearSpace(unsigned int i, double& t, mt::BaseMatrix<double>& m) const {
    return vd::splinerules::linearSpace(LineSource(*this), i, nullptr, t, m);
}

bool C4dLine::getLinearSpace(unsigned int i, mt::BaseMatrix<double> const& reference, double& t,
                             mt::BaseMatrix<double>& m) const {
    return vd::splinerules::linearSpace(LineSource(*this), i, &reference, t, m);
}

// Writing

bool C4dLine::init(unsigned int, unsigned int) {
    return false;
}

bool C4dLine::setLinearPoint(unsigned int i, double, mt::Point const& p) {
    if (i >= getLinearPointCount())
        return false;
    line->GetPointW()[i] = VerdoToC4d(p);
    return true;
}

bool C4dLine::finish() {
    if (!line)
        return false;
    line->Message(MSG_UPDATE);
    return true;
}
