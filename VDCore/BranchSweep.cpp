#include "BranchSweep.h"

#include <algorithm>
#include <vector>

#include "SweepSide.h"
#include "vd/GeomStream.h"

namespace vd::branch {

bool writeSweep(OGeomStream& out, std::span<mt::Point const> section, bool sectionClosed,
                LinkSegment const& rings) {
    std::size_t const nPoints = section.size();
    std::size_t const nRings = rings.links.size();
    // A single open point or an empty section has no extent to sweep; no rings, nothing to sweep
    // along. A closed single point would only repeat itself as its own seam.
    if (nPoints < 2 || nRings == 0)
        return false;

    int const nU = static_cast<int>(sectionClosed ? nPoints : nPoints - 1);
    int const nV = static_cast<int>(rings.closed ? nRings : nRings - 1);
    // Column nU of a closed section repeats point 0; every other column is its own point.
    auto const sectionPoint = [&](int k) -> mt::Point const& {
        std::size_t const i = static_cast<std::size_t>(k);
        return section[i < nPoints ? i : 0];
    };
    auto const ring = [&](int r) -> Link const& { return rings.links[static_cast<std::size_t>(r) % nRings]; };

    out << KwPatch;
    writeLinearAxis(out, nU);
    writeLinearAxis(out, nV);

    // Each row goes to the stream as one block.
    std::vector<mt::Point> row(static_cast<std::size_t>(nU) + 1);
    out << TkPoints << '[';
    for (int r = 0; r <= nV; ++r) {
        mt::Matrix const& frame = ring(r).frame;
        for (int k = 0; k <= nU; ++k)
            row[static_cast<std::size_t>(k)] = frame * sectionPoint(k);
        out.writePoints(row);
    }
    out << ']';

    // The first coordinates are the same in every row; only the path parameter changes.
    std::vector<double> pairs(2 * row.size());
    for (int k = 0; k <= nU; ++k)
        pairs[2 * static_cast<std::size_t>(k)] = static_cast<double>(k) / nU;
    out << TkTexCoords << '[';
    for (int r = 0; r <= nV; ++r) {
        double const v = ring(r).v;
        for (std::size_t k = 0; k < row.size(); ++k)
            pairs[2 * k + 1] = v;
        out.writeFloats(pairs);
    }
    out << ']';
    return true;
}

bool facesAxis(std::span<mt::Point const> section, LinkSegment const& rings) {
    SweepSide side(section);
    for (Link const& ring : rings.links)
        side.add(ring.frame);
    // Closed rings come back to their first ring, as the patch's last row does.
    if (rings.closed && !rings.links.empty())
        side.add(rings.links.front().frame);
    return side.facesAxis();
}

double unitCoordinate(double value, double lo, double hi) {
    double const extent = hi - lo;
    return extent == 0.0 ? 0.0 : (value - lo) / extent;
}

void writeCap(OGeomStream& out, std::span<mt::Point const> outline, mt::Matrix const& frame, bool reversed,
              std::string const& name) {
    mt::Point lo(1e38, 1e38, 1e38), hi(-1e38, -1e38, -1e38);
    for (mt::Point const& p : outline) {
        lo = mt::Point(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = mt::Point(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    std::size_t const n = outline.size();
    auto const point = [&](std::size_t i) -> mt::Point const& { return outline[reversed ? n - 1 - i : i]; };

    out << KwNodeBegin;
    out << KwAttribute << TkName << name;
    out << KwPolygon << 1 << '[' << static_cast<int>(n) << ']';
    out << TkPoints << '[';
    for (std::size_t i = 0; i < n; ++i)
        out << frame * point(i);
    out << ']';
    out << TkTexCoords << '[';
    for (std::size_t i = 0; i < n; ++i)
        out << unitCoordinate(point(i).x, lo.x, hi.x) << unitCoordinate(point(i).y, lo.y, hi.y);
    out << ']';
    out << KwNodeEnd;
}

} // namespace vd::branch
