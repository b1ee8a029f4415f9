#pragma once
/// The polygons the host's parametric primitives stand for (rule 150): cube, sphere, cone,
/// cylinder, disc and single polygon, made from their containers. Closed solids are one welded
/// piece whose faces wind outward; every polygon carries texture coordinates in [0, 1].

#include "PointObject.h"

/// Container ids of the polygon primitives; sizes are floats, counts ints (the single polygon's
/// count may also be a float). Values a primitive's container lacks read as the defaults of
/// host/README.md.
enum : Int32 {
    PRIM_CUBE_LEN = 1100,
    PRIM_CUBE_SUBX = 1102,
    PRIM_CUBE_SUBY = 1103,
    PRIM_CUBE_SUBZ = 1104,
    PRIM_SPHERE_RAD = 1110,
    PRIM_SPHERE_SUB = 1111,
    PRIM_CYLINDER_RADIUS = 1120,
    PRIM_CYLINDER_HEIGHT = 1121,
    PRIM_CYLINDER_HSUB = 1122,
    PRIM_CYLINDER_SEG = 1123,
    PRIM_CONE_TRAD = 1130,
    PRIM_CONE_BRAD = 1131,
    PRIM_CONE_HEIGHT = 1132,
    PRIM_CONE_HSUB = 1133,
    PRIM_CONE_FSUB = 1134,
    PRIM_CONE_SEG = 1135,
    PRIM_DISC_IRAD = 1160,
    PRIM_DISC_ORAD = 1161,
    PRIM_DISC_DSUB = 1162,
    PRIM_DISC_SUB = 1163,
    PRIM_POLY_WIDTH = 1270,
    PRIM_POLY_HEIGHT = 1271,
    PRIM_POLY_SUB = 1272,
    /// Which way a primitive's axis (a plane's or disc's front) points: 0 +x, 1 -x, 2 +y, 3 -y,
    /// 4 +z, 5 -z; any other value +y.
    PRIM_AXIS = 1300,
};

namespace host {
/// The most segments a primitive is cut into along one direction, whatever its container asks.
constexpr Int32 kMaxPrimitiveSegments = 1000;

/// Whether op is one of the polygon primitives.
bool isPolygonPrimitive(BaseObject const* op);
/// A new polygon object (with a UVW tag) of the primitive's shape in its own space, named like it,
/// which the caller owns; null for any other object or when allocation fails.
PolygonObject* primitivePolygons(BaseObject const* op);
} // namespace host
