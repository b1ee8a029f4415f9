#pragma once
/// The evaluated geometry of a document, as a viewer would take it: the current state of every
/// top-level object, flattened into polygon objects and polylines in world space, each polygon
/// with the material its texture tags lay on it.

#include <array>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "Material.h"
#include "PointObject.h"
#include "VariableTag.h"

namespace cli {

/// One polygon object of the current state.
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

/// Evaluates the current state of every top-level object of doc and collects it. An object with
/// no current state (a generator that made nothing) adds nothing.
Geometry collectGeometry(BaseDocument* doc);

} // namespace cli
