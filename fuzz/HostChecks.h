#pragma once
// What the targets that run the plug-in in the host stand-in check of a document after its
// evaluation.

#include <cmath>
#include <cstdlib>

#include "c4d.h"

namespace fuzzing {

/// Aborts on a polygon object below `op` and its following objects (their caches included) that
/// indexes a point it does not hold, or, with `finitePoints`, that holds a point that is not
/// finite.
inline void checkPolygons(BaseObject* op, bool finitePoints) {
    for (; op; op = op->GetNext()) {
        if (op->GetType() == Opolygon) {
            auto const* poly = static_cast<PolygonObject const*>(op);
            Int32 const n = poly->GetPointCount();
            CPolygon const* p = poly->GetPolygonR();
            for (Int32 i = 0; i < poly->GetPolygonCount(); ++i)
                for (Int32 k : {p[i].a, p[i].b, p[i].c, p[i].d})
                    if (k < 0 || k >= n)
                        std::abort();
            Vector64 const* points = poly->GetPointR();
            for (Int32 i = 0; finitePoints && i < n; ++i)
                if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
                    std::abort();
        }
        checkPolygons(op->GetCache(), finitePoints);
        checkPolygons(op->GetDown(), finitePoints);
    }
}

} // namespace fuzzing
