#pragma once
/// The evaluated geometry of a document, as the host's viewport would draw it: every polygon
/// object and every spline's line form, generators by their caches, flattened into world space,
/// each polygon with the material its texture tags lay on it (a texture tag on a generator dresses
/// its cache, an unrestricted one on a parent its children).

#include <array>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "Material.h"
#include "PointObject.h"
#include "VariableTag.h"

namespace cli {

/// One polygon object as drawn.
struct MeshPart {
    std::string name;
    /// World-space points (host axes).
    std::vector<Vector64> points;
    std::vector<CPolygon> polygons;
    /// Per polygon: its corners' texture coordinates, or none when the object has no UVW tag.
    std::vector<UVWStruct> uvw;
    /// Per polygon: the material laid on it, or null.
    std::vector<BaseMaterial*> materials;
    /// Per polygon: the offset and length of the texture tag that laid the material (u, v).
    std::vector<std::array<Float, 4>> placements;
};

/// One line form of a spline: its segments as world-space polylines.
struct LinePart {
    std::string name;
    std::vector<std::vector<Vector64>> segments;
};

struct Geometry {
    std::vector<MeshPart> meshes;
    std::vector<LinePart> lines;
    Int32 polygonCount() const;
    Int32 pointCount() const;
};

/// Collects what an evaluated document draws. A generator that made nothing adds nothing; the
/// children of a generator that consumes them are drawn only through its cache; an object the
/// viewport hides (editor mode off, or inherited off) adds nothing.
Geometry collectGeometry(BaseDocument* doc);

} // namespace cli
