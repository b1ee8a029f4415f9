#pragma once
/// The in-memory editable mesh used by the scene graph, the deformers and the loaders.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "vd/Mesh.h"

namespace vd {

class MeshData : public EditableMesh {
public:
    std::vector<mt::Point> points;
    std::vector<Polygon> polygons;
    /// Always as long as `polygons`.
    std::vector<TexturePolygon> texturePolygons;
    std::map<std::string, std::set<int>> selections;

    MeshData() = default;

    unsigned int getPointCount() const override { return static_cast<unsigned int>(points.size()); }
    unsigned int getPolyCount() const override { return static_cast<unsigned int>(polygons.size()); }
    /// Out-of-range indices read as a zero point, `Polygon()` and a zero texture polygon.
    mt::Point getPoint(unsigned int i) const override;
    Polygon getPolygon(unsigned int i) const override;
    TexturePolygon getTexturePolygon(unsigned int i) const override;
    /// Resizes to nPoints points and nPolys polygons; existing entries and selections stay,
    /// new ones are zero points, `Polygon()` and zero texture polygons.
    virtual bool init(unsigned int nPoints, unsigned int nPolys);

    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                 unsigned int& firstPoly) override;
    bool finish() override { return true; }
    bool setPoint(unsigned int i, mt::Point const& p) override;
    bool setPolygon(unsigned int i, Polygon const& p) override;
    bool setTexturePolygon(unsigned int i, TexturePolygon const& t) override;
    bool setSelection(std::string const& name, std::set<int> const& polygons) override;

    /// Reserves the room and grows nothing: the fills below append, so no slot is cleared first.
    bool enlargeToFill(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                       unsigned int& firstPoly) override;
    /// Overwrite the entries below the count and append the rest; false, storing nothing, when
    /// `first` lies beyond the count.
    bool setPoints(unsigned int first, std::span<mt::Point const> points) override;
    bool setPolygons(unsigned int first, std::span<Polygon const> polygons,
                     std::span<TexturePolygon const> textures) override;
};

} // namespace vd
