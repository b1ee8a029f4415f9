#pragma once
/// An engine mesh written straight into a host polygon object: points go over in host axes, each
/// material index used gets a polygon-selection tag named after it, texture polygons go into the
/// object's UVW tag. The arrays grow with spare room and `finish` trims them to what was written.
///
/// The adapter is deliberately small: it offers only the mesh interface, so that the engine never
/// sees a host type, and the host object stays the one place the geometry lives.

#include <map>

#include "c4d.h"
#include "vd/Mesh.h"

class C4dPolygonMesh : public virtual vd::EditableMesh {
public:
    /// No object yet: the first `enlarge` makes one, which the mesh then owns.
    C4dPolygonMesh() = default;
    /// Over an existing object with its own counts; the mesh frees it only when owned is non-zero.
    C4dPolygonMesh(PolygonObject* op, int owned);
    C4dPolygonMesh(C4dPolygonMesh const&) = default;
    /// Copies every field, the selection map and ownership included.
    C4dPolygonMesh& operator=(C4dPolygonMesh const&) = default;
    /// Frees an owned object (with the tags on it) and a UVW tag that is on no object.
    ~C4dPolygonMesh() override;

    // Writing
    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                 unsigned int& firstPoly) override;
    bool finish() override;
    bool setPoint(unsigned int i, mt::Point const& p) override;
    bool setPolygon(unsigned int i, vd::Polygon const& p) override;
    bool setTexturePolygon(unsigned int i, vd::TexturePolygon const& t) override;
    bool setSelection(std::string const& name, std::set<int> const& polygons) override;

    // Reading
    unsigned int getPointCount() const override;
    unsigned int getPolyCount() const override;
    mt::Point getPoint(unsigned int i) const override;
    vd::Polygon getPolygon(unsigned int i) const override;
    vd::TexturePolygon getTexturePolygon(unsigned int i) const override;

    /// Whether an object exists (not whether it has points).
    explicit operator void*() const { return polygonObject; }
    bool operator!() const { return polygonObject == nullptr; }

    /// Hands the object (with its tags) to the caller and forgets it; null without an object.
    PolygonObject* ReleaseObject();
    /// As `ReleaseObject` when a polygon was written; an object of points alone would show nothing
    /// where the host expects a surface, so it is freed instead and the answer is null.
    PolygonObject* ReleasePolygons();

    PolygonObject* polygonObject = nullptr;
    UVWTag* uvwTag = nullptr;
    std::map<unsigned int, SelectionTag*> materialSelections;
    int owned = 0;
    unsigned int pointCount = 0;
    unsigned int polyCount = 0;
};
