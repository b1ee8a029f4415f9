#pragma once
/// The shapes of the host's splines: the line form of a spline object (its points with the
/// intermediate points its settings ask for) and the spline that a spline primitive (circle,
/// n-side, arc) stands for. The rules are host/README.md's (rules 107, 121, 124 to 127).

#include "PointObject.h"

/// Intermediate-point settings of a spline object, and of a primitive's line form.
enum : Int32 {
    /// 0 none, 1 and 2 a number of points per span, 3 by angle; other values none.
    SPLINEOBJECT_INTERPOLATION = 1001,
    SPLINEOBJECT_SUB = 1003,
    /// Radians.
    SPLINEOBJECT_ANGLE = 1004,
};

enum : Int32 {
    SPLINEOBJECT_INTERPOLATION_NONE = 0,
    SPLINEOBJECT_INTERPOLATION_NATURAL = 1,
    SPLINEOBJECT_INTERPOLATION_UNIFORM = 2,
    SPLINEOBJECT_INTERPOLATION_ADAPTIVE = 3,
};

/// Container ids of the spline primitives that the stand-in gives a shape.
enum : Int32 {
    /// The plane a primitive lies in: 0 xy, 1 zy, 2 xz.
    PRIM_PLANE = 2300,
    PRIM_CIRCLE_RADIUS = 2012,
    PRIM_NSIDE_RADIUS = 2130,
    PRIM_NSIDE_SIDES = 2131,
    PRIM_ARC_RADIUS = 2001,
    /// Radians.
    PRIM_ARC_START = 2005,
    PRIM_ARC_END = 2006,
};

namespace host {
/// The most parts one span of a line form is cut into, whatever the settings ask.
constexpr Int32 kMaxSpanParts = 1024;

/// The spline a spline primitive stands for, as a new linear spline the caller owns whose points
/// already hold the intermediate points (its own settings ask for none); null for any other
/// object or when allocation fails.
SplineObject* primitiveSpline(BaseObject const* op);
/// The spline that a spline primitive or a plug-in spline (its `GetContour`) stands for, new and
/// owned by the caller; null for other objects (a spline object is its own) or when nothing is
/// made.
SplineObject* madeSpline(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* thread);
} // namespace host
