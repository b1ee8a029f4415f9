#include "SweepSide.h"

#include "vd/GeomStream.h"

namespace vd {

namespace {

/// The area vector of the section carried by the frame's 3x3 part: the axes' cross products
/// weighted by the area vector's components, so that a mirroring or squashing frame carries it as
/// it carries the section's points.
mt::Vector carried(mt::Vector const& area, mt::BaseMatrix<double> const& frame) {
    mt::Vector const x = frame.getRight(), y = frame.getFront(), z = frame.getUp();
    return area.x * (y % z) + area.y * (z % x) + area.z * (x % y);
}

} // namespace

SweepSide::SweepSide(std::span<mt::Point const> section) {
    std::size_t const n = section.size();
    if (n == 0)
        return;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mt::Vector const p(section[i]), q(section[i + 1 < n ? i + 1 : 0]);
        area_ = area_ + 0.5 * (p % q);
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    centre_ = mt::Point(sx / n, sy / n, sz / n);
}

void SweepSide::add(mt::BaseMatrix<double> const& frame) {
    mt::Point const centre = frame * centre_;
    mt::Vector const area = carried(area_, frame);
    if (started_)
        turn_ += (centre - lastCentre_) * (area + lastArea_);
    lastCentre_ = centre;
    lastArea_ = area;
    started_ = true;
}

void beginSide(OGeomStream& out, bool turn) {
    if (turn)
        out << KwGroupBegin << KwReverseOrientation;
}

void endSide(OGeomStream& out, bool turn) {
    if (turn)
        out << KwGroupEnd;
}

} // namespace vd
