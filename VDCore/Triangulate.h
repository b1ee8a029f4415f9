#pragma once
// Ear-clipping triangulation of a planar 3-D polygon, improved by edge flips. Internal to the
// engine: the polygon stream triangulates single polygons with it.
//
// Reentrant: each call keeps its own edge table, so polygons may be triangulated on several
// threads at once.

#include <vector>

#include "mt/Point.h"

namespace vd {

/// Splits the ring `points` (n >= 3, not repeated at the end) into n - 2 triangles written to
/// `tris` (room for n - 2 provided by the caller), as index triples into `points` running in the
/// ring's own orientation. False for fewer than 3 points or when no ear can be found (a
/// self-intersecting or degenerate ring). `optimize` improves the result by edge flips.
bool Triangulate(std::vector<mt::Point> const& points, int (*tris)[3], bool optimize);

/// Flips interior edges of the n - 2 triangles `tris` of `points` (projected without `axis`, all
/// counter-clockwise in that projection) while that makes the roundest triangle of a pair rounder.
/// False when the table or the triangles are inconsistent; the flips made so far stay.
bool Optimize(std::vector<mt::Point> const& points, int (*tris)[3], int axis);

/// The axis (0 x, 1 y, 2 z) along which the points' bounding box is thinnest; ties go to x.
int findLeastDominantAxis(std::vector<mt::Point> const& points);

/// Signed area of the ring projected without `axis` onto its other two axes in increasing
/// order; positive when counter-clockwise there.
double area(std::vector<mt::Point> const& points, int axis);

/// True when the corner V[u], V[v], V[w] of the ring V (n entries) is a convex ear that holds no
/// other vertex of the ring, in the projection without `axis`.
bool snip(int u, int v, int w, int n, int const* V, std::vector<mt::Point> const& points, int axis);

/// True when (px, py) lies inside or on the counter-clockwise triangle a, b, c.
bool insideTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py);

/// Four times the squared circumradius of the triangle P0 P1 P2 (smaller is rounder); -1 for a
/// clockwise or degenerate triangle.
double Rho(double x0, double y0, double x1, double y1, double x2, double y2);

} // namespace vd
