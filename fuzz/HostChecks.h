#pragma once
// What the targets that run the plug-in in the host stand-in check of a document after its
// evaluation (the tests that sweep parameters count the same faults).

#include <cmath>
#include <cstdlib>

#include "c4d.h"

namespace fuzzing {

/// What a document holds that it should not.
struct Faults {
    /// Polygon corners that index a point the polygon object does not hold.
    int outsideCorners = 0;
    /// Points (of polygon objects, and of the line forms of splines) that are not finite.
    int nonFinitePoints = 0;
    /// Points looked at.
    int points = 0;

    bool any() const { return outsideCorners != 0 || nonFinitePoints != 0; }
};

inline bool finite(Vector64 const& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline void countPoints(Vector64 const* points, Int32 n, Faults& faults) {
    for (Int32 i = 0; points && i < n; ++i) {
        ++faults.points;
        faults.nonFinitePoints += !finite(points[i]);
    }
}

/// Counts the faults of one object alone: a polygon object's corners and points, a line's points.
inline void countOwnFaults(BaseObject const* op, Faults& faults) {
    if (!op)
        return;
    if (op->GetType() == Opolygon) {
        auto const* poly = static_cast<PolygonObject const*>(op);
        Int32 const n = poly->GetPointCount();
        CPolygon const* p = poly->GetPolygonR();
        for (Int32 i = 0; i < poly->GetPolygonCount(); ++i)
            for (Int32 k : {p[i].a, p[i].b, p[i].c, p[i].d})
                faults.outsideCorners += k < 0 || k >= n;
        countPoints(poly->GetPointR(), n, faults);
    } else if (op->GetType() == Oline || op->GetType() == Ospline) {
        auto const* line = static_cast<SegmentedObject const*>(op);
        countPoints(line->GetPointR(), line->GetPointCount(), faults);
    }
}

/// Counts the faults of `op` and its following objects with everything below them: caches, the
/// forms the modifiers made (a spline's line form, a polygon object's deformed copy) and
/// children.
inline void countFaults(BaseObject* op, Faults& faults) {
    for (; op; op = op->GetNext()) {
        countOwnFaults(op, faults);
        countOwnFaults(host::deformedForm(op), faults);
        countFaults(op->GetCache(), faults);
        countFaults(op->GetDown(), faults);
    }
}

/// Aborts on a polygon object below `op` and its following objects (their caches included) that
/// indexes a point it does not hold, or, with `finitePoints`, on a point that is not finite (of a
/// polygon object or of a spline's line form).
inline void checkPolygons(BaseObject* op, bool finitePoints) {
    Faults faults;
    countFaults(op, faults);
    if (faults.outsideCorners != 0 || (finitePoints && faults.nonFinitePoints != 0))
        std::abort();
}

} // namespace fuzzing
