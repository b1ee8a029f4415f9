#pragma once
// The signed volume a mesh encloses, for tests that check which side of a surface faces out.

#include <algorithm>
#include <climits>

#include "mt/Vector.h"
#include "vd/Mesh.h"

namespace vdtest {

/// The signed volume enclosed by polygons [first, end) of `mesh`, each split into the triangles
/// (a, b, c) and (a, c, d); a triangle's repeated last corner adds nothing. Positive when the
/// polygons run counter-clockwise seen from outside, that is when they face outward.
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

} // namespace vdtest
