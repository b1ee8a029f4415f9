#pragma once
/// The root of an imported plant scene: a node named "World" with a plain component, so that its
/// children are placed once in world coordinates, and the scene's material records. Also the
/// write-only mesh that lets a component be evaluated for its links alone.

#include <string>
#include <vector>

#include "mt/Vector.h"
#include "vd/Mesh.h"
#include "vd/Node.h"

namespace vd {

/// A material record of the scene: its name and texture placement.
class Material {
public:
    std::string name;
    mt::Vector textureOffset;
    mt::Vector textureScale;

    /// Empty name, zero offset and scale.
    Material();
    virtual ~Material() = default;
};

class SceneGraph : public Node {
public:
    /// A node named "World" carrying a plain `Simple`, with no materials.
    SceneGraph();
    /// Deletes the materials in order, then the node and, through the reference counts, every
    /// node reachable from it.
    ~SceneGraph() override;

    /// Keeps `material` (owned from then on); false, and nothing kept, for null.
    bool addMaterial(Material* material);
    /// The materials in the order they were added.
    std::vector<Material*> const& getMaterials() const { return materials_; }

private:
    std::vector<Material*> materials_;
};

/// A mesh that discards everything written to it. A component evaluated into a polygon stream
/// over it produces only its links.
class OMeshDummy : public OMesh {
public:
    /// Reports 0 for both first indices and succeeds.
    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                 unsigned int& firstPoly) override;
    bool finish() override { return true; }
    bool setPoint(unsigned int, mt::Point const&) override { return true; }
    bool setPolygon(unsigned int, Polygon const&) override { return true; }
    bool setTexturePolygon(unsigned int, TexturePolygon const&) override { return true; }
    bool setSelection(std::string const&, std::set<int> const&) override { return true; }
};

} // namespace vd
