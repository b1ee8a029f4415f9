#pragma once
/// The mesh interfaces: the engine reads meshes through `IMesh` and writes them through
/// `OMesh`; `EditableMesh` is both, for deformers. Writers grow a mesh with `enlarge` and then
/// fill the reserved slots; `set...` never grows it.

#include <set>
#include <span>
#include <string>

#include "mt/Matrix.h"
#include "mt/Point.h"

namespace vd {

/// Four point indices in winding order (a triangle repeats its third index as `d`) and a
/// material index, -1 for none.
class Polygon {
public:
    unsigned int a = 0, b = 0, c = 0, d = 0;
    int material = -1;

    Polygon() = default;
    Polygon(unsigned int a_, unsigned int b_, unsigned int c_, unsigned int d_, int material_)
        : a(a_), b(b_), c(c_), d(d_), material(material_) {}
};

/// Texture coordinates (u, v, w) of a polygon's corners a, b, c, d; writers leave w at 0.
class TexturePolygon {
public:
    mt::Point p[4];

    TexturePolygon() = default;
    TexturePolygon(mt::Point const& p0, mt::Point const& p1, mt::Point const& p2, mt::Point const& p3)
        : p{p0, p1, p2, p3} {}
};

class IMesh {
public:
    virtual ~IMesh() = default;
    /// Non-null exactly when the mesh has points.
    explicit operator void*() const { return getPointCount() != 0 ? const_cast<IMesh*>(this) : nullptr; }
    bool operator!() const { return getPointCount() == 0; }

    virtual unsigned int getPointCount() const = 0;
    virtual unsigned int getPolyCount() const = 0;
    virtual mt::Point getPoint(unsigned int i) const = 0;
    virtual Polygon getPolygon(unsigned int i) const = 0;
    virtual TexturePolygon getTexturePolygon(unsigned int i) const = 0;
    /// Axis-aligned bounds of the points; false, with min and max untouched, for no points.
    virtual bool getBound(mt::Point& min, mt::Point& max) const;
};

class OMesh {
public:
    virtual ~OMesh() = default;
    /// Makes room for more points and polygons (with their texture polygons) and reports the
    /// index of the first new point and polygon; false when the room cannot be made.
    virtual bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                         unsigned int& firstPoly) = 0;
    /// Called by the owner when writing is complete.
    virtual bool finish() = 0;
    virtual bool setPoint(unsigned int i, mt::Point const& p) = 0;
    virtual bool setPolygon(unsigned int i, Polygon const& p) = 0;
    virtual bool setTexturePolygon(unsigned int i, TexturePolygon const& t) = 0;
    /// A named set of polygon indices.
    virtual bool setSelection(std::string const& name, std::set<int> const& polygons) = 0;

    // Filling: the road for writers that fill every new slot in index order. It ends in the same
    // mesh as `enlarge` followed by one `set...` per slot, but a mesh may skip clearing slots that
    // are about to be overwritten and take many values in one call.

    /// As `enlarge`, for a writer that then fills every new slot in index order through
    /// `setPoints` and `setPolygons`, not the single `set...` operations. Until the last slot is
    /// filled the counts may leave out the slots not yet filled. The default is `enlarge`.
    virtual bool enlargeToFill(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                               unsigned int& firstPoly);
    /// Stores `points` from index `first` on; false when a point is refused. The default calls
    /// `setPoint` for each.
    virtual bool setPoints(unsigned int first, std::span<mt::Point const> points);
    /// Stores `polygons` and the texture polygons of the same positions in `textures` (a list as
    /// long) from index `first` on; false when one is refused. The default calls `setPolygon` and
    /// `setTexturePolygon` for each.
    virtual bool setPolygons(unsigned int first, std::span<Polygon const> polygons,
                             std::span<TexturePolygon const> textures);

    /// Appends `src` transformed by `m` (row vectors). A material of 0 or more replaces every
    /// copied polygon's material; a negative one keeps the source's. Selections are not copied
    /// and `finish` is not called.
    bool merge(IMesh const& src, mt::BaseMatrix<double> const& m, int material);
};

class EditableMesh : public IMesh, public OMesh {};

} // namespace vd
