#include "C4dLine.h"

#include "Axes.h"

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

mt::Point C4dLine::uniformPosition(double t, unsigned int segment) const {
    unsigned int const count = getSegmentPointCount(segment);
    if (count == 0)
        return mt::Point(0, 0, 0);
    Int32 start = 0;
    for (unsigned int s = 0; s < segment; ++s)
        start += line->GetSegmentR()[s].cnt;
    Int32 const end = start + static_cast<Int32>(count);
    // A segment table that claims more points than the line has is read no further than the line.
    if (start < 0 || end > line->GetPointCount())
        return mt::Point(0, 0, 0);
    if (count == 1)
        return point(start);
    Float const* r = line->GetLineR();
    if (!r)
        return point(start);
    Int32 i = start;
    while (i < end && r[i] < t)
        ++i;
    if (i == end)
        return point(end - 1);
    if (r[i] == t || i == start)
        return point(i);
    double const f = (t - r[i - 1]) / (r[i] - r[i - 1]);
    Vector64 const a = line->GetPointR()[i - 1], b = line->GetPointR()[i];
    return C4dToVerdoPoint(matrix * (a + (b - a) * f));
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
