#pragma once
/// The geometry of a branch's surface: a cross-section swept along ring frames as one bilinear
/// patch, and the polygons that close the ends of a tube. Written as functions over plain values
/// so that they can be tested without a parameter set; `vd::Branch::getObjMesh` feeds them.

#include <span>
#include <string>

#include "mt/Matrix.h"
#include "vd/Link.h"

namespace vd {

class OGeomStream;

namespace branch {

/// Writes the patch that sweeps the cross-section `section` along `rings`: one column per
/// section point and one row per ring, row r being the section transformed by ring r's frame.
/// A closed section repeats its first point as a last column, and closed rings repeat their first
/// ring as a last row. Texture coordinates run from 0 to 1 around the section and along the path
/// with each ring's path parameter. A section of fewer than two points, or no rings, sweeps no
/// area and writes nothing. Returns whether a patch was written.
bool writeSweep(OGeomStream& out, std::span<mt::Point const> section, bool sectionClosed,
                LinkSegment const& rings);

/// Whether the patch of `writeSweep` for this closed section would face its axis in the host, so
/// that it is to be written turned over (see `SweepSide`).
bool facesAxis(std::span<mt::Point const> section, LinkSegment const& rings);

/// Writes a single polygon named `name` through the outline points transformed by `frame`, in
/// reverse order when `reversed` is set (so that the end cap faces the other way). Its texture
/// coordinates map the outline's bounding box in x and y onto [0, 1]; an axis without extent
/// gives 0.
void writeCap(OGeomStream& out, std::span<mt::Point const> outline, mt::Matrix const& frame, bool reversed,
              std::string const& name);

/// (value - lo) / (hi - lo), or 0 when the range has no extent.
double unitCoordinate(double value, double lo, double hi);

} // namespace branch
} // namespace vd
