#pragma once
// The signed volume a mesh encloses, and the side a swept tube's polygons face, for tests that
// check which side of a surface faces out.

#include <algorithm>
#include <climits>
#include <vector>

#include "mt/Vector.h"
#include "vd/Mesh.h"

namespace vdtest {

/// The signed volume enclosed by polygons [first, end) of `mesh`, each split into the triangles
/// (a, b, c) and (a, c, d); a triangle's repeated last corner adds nothing. Positive when the
/// polygons run counter-clockwise seen from outside in the engine's own right-handed axes.
inline double signedVolume(vd::IMesh const& mesh, unsigned int first = 0, unsigned int end = UINT_MAX) {
    double v = 0.0;
    auto const tri = [&](unsigned int a, unsigned int b, unsigned int c) {
        mt::Vector const pa(mesh.getPoint(a)), pb(mesh.getPoint(b)), pc(mesh.getPoint(c));
        v += pa * (pb % pc) / 6.0;
    };
    for (unsigned int i = first; i < std::min(end, mesh.getPolyCount()); ++i) {
        vd::Polygon const q = mesh.getPolygon(i);
        tri(q.a, q.b, q.c);
        tri(q.a, q.c, q.d);
    }
    return v;
}

/// The same volume as the host measures it: the host's axes exchange y and z, a mirror, so the
/// sign turns. Positive when the polygons face outward in the host, where their normal
/// (b - a) x (c - a) is taken over the exchanged points.
inline double hostSignedVolume(vd::IMesh const& mesh, unsigned int first = 0, unsigned int end = UINT_MAX) {
    return -signedVolume(mesh, first, end);
}

/// A point in the host's axes: y and z exchanged.
inline mt::Vector inHost(mt::Point const& p) {
    return mt::Vector(p.x, p.z, p.y);
}

/// Twice the area vector of polygon q over the host's axes, as the host's normal rule gives it
/// for a quad ((c - a) x (d - b)) and for a triangle (its repeated corner adds nothing).
inline mt::Vector hostAreaNormal(vd::IMesh const& mesh, vd::Polygon const& q) {
    unsigned int const c[4] = {q.a, q.b, q.c, q.d};
    mt::Vector n;
    for (int k = 0; k < 4; ++k)
        n = n + inHost(mesh.getPoint(c[k])) % inHost(mesh.getPoint(c[(k + 1) % 4]));
    return n;
}

/// The polygons of a swept tube that face its axis in the host. The mesh holds one patch written
/// with open seams: rows of `columns` points, each a closed ring whose last point repeats its
/// first. A polygon's axis runs between the centres of the rings its corners lie on; it faces
/// outward when its normal points away from the nearest point of that axis. Polygons of no area
/// (a tip's) are not judged.
inline std::vector<unsigned int> facingTheAxisInHost(vd::IMesh const& mesh, unsigned int columns) {
    std::vector<unsigned int> inward;
    if (columns < 2)
        return inward;
    unsigned int const rows = mesh.getPointCount() / columns;
    std::vector<mt::Vector> centres(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned int j = 0; j + 1 < columns; ++j)
            centres[r] = centres[r] + inHost(mesh.getPoint(r * columns + j));
        centres[r] = centres[r] / (columns - 1);
    }
    for (unsigned int i = 0; i < mesh.getPolyCount(); ++i) {
        vd::Polygon const q = mesh.getPolygon(i);
        unsigned int const c[4] = {q.a, q.b, q.c, q.d};
        unsigned int lo = rows, hi = 0;
        mt::Vector centroid;
        for (unsigned int k : c) {
            lo = std::min(lo, k / columns);
            hi = std::max(hi, k / columns);
            centroid = centroid + inHost(mesh.getPoint(k)) / 4.0;
        }
        mt::Vector const n = hostAreaNormal(mesh, q);
        if (hi >= rows || n.length() < 1e-12)
            continue;
        mt::Vector const axis = centres[hi] - centres[lo];
        double const along =
            axis * axis > 0.0 ? std::clamp((centroid - centres[lo]) * axis / (axis * axis), 0.0, 1.0) : 0.0;
        if (!(n * (centroid - (centres[lo] + along * axis)) > 0.0))
            inward.push_back(i);
    }
    return inward;
}

} // namespace vdtest
