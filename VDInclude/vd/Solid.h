#pragma once
/// The solids that a plant file places as primitives. Each is centred on its own origin with its
/// axis along z and emits its surface as order-2 patches (no texture block, no normals), which a
/// polygon stream turns into quads. None keeps data: everything comes from the parameter set.
///
/// The closed solids (`Box`, `Sphere`, `SolidCone`, `SolidCylinder`) also answer whether a point
/// lies inside them, so that they can serve as envelopes. `Disk`, `Plane` and `AttractorPrim` are
/// flat or marker primitives without an inside test; the attractor deformer reads the
/// parameters of its `AttractorPrim` children.
///
/// | id | kind | solid | default written by `init(params, size)` | meaning |
/// |---|---|---|---|---|
/// | 10000 | int | sphere, cone, cylinder, disk, plane | 4; cylinder 8; plane 1 | segments around the axis
/// (plane: along x) | | 10001 | int | sphere, cone, cylinder, disk, plane | 4; plane 1 | segments along the
/// axis, pole to pole (plane: along y) | | 10002 | int | cone, cylinder | 1 | not used | | 10003 | int | box
/// | none | segments along each edge of a face | | 10100 | float | sphere | size / 2 | radius | | 10200 |
/// float | cone, disk | size / 2 | cone: base radius; disk: not used | | 10201 | float | cone, disk | size |
/// cone: height; disk: not used | | 10300 | float | cylinder | size / 2 | radius | | 10301 | float | cylinder
/// | size | height | | 10400 | float | plane | size | edge length of the square | | 10401 | int | plane |
/// none (reads as 0) | 3: upright in the xz plane; 2: the same mirrored | | 10600 | vector | box | (1, 1, 1)
/// | edge lengths along x, y, z | | 5000, 5001, 5002 | float, float, int | attractor primitive | none | read
/// by the attractor |
///
/// A segment count below 1 is taken as 1: a grid needs at least one cell, and none would divide
/// by zero. A count above `resolutionLimit` (vd/Count.h) is taken as that limit.

#include <string>
#include <vector>

#include "mt/Point.h"
#include "vd/Simple.h"

namespace vd {

/// A closed solid: a component that can also tell whether a point lies inside it.
class Solid : public Simple {
public:
    /// True when `p`, in the solid's own coordinates, lies inside or on the surface.
    virtual bool isInside(ParameterSet const& params, mt::Point const& p) const = 0;
};

/// A primitive that makes a mesh of its own and hangs none of its children on a link, so that
/// none of them is ever placed. `Base` is `Solid` or `Simple`.
template <typename Base> class Primitive : public Base {
public:
    bool makesMesh(ParameterSet const&) const override { return true; }
    /// Appends no link type.
    bool getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>&, unsigned int) const override {
        return true;
    }
};

/// A box of edge lengths (sx, sy, sz), six faces of n by n quads. Each face takes the edge
/// lengths along its own axes, so the faces meet as a closed box.
class Box : public Solid {
public:
    /// Writes only the edge lengths (1, 1, 1), whatever the size.
    bool init(ParameterSet& params, double size) override;
    /// "Box".
    std::string type() const override;
    bool makesMesh(ParameterSet const& params) const override;
    /// Sends the debug text "Box::evaluate", writes the faces +z, +x, -z, -x, +y, -y and returns
    /// 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
    /// Within half the absolute edge length on every axis, bounds included.
    bool isInside(ParameterSet const& params, mt::Point const& p) const override;
};

/// A sphere from the south pole (z = -r) to the north pole; each row of the patch starts and ends
/// at the same point, so a seam-closing stream joins it into a band.
class Sphere : public Primitive<Solid> {
public:
    bool init(ParameterSet& params, double size) override;
    /// "Sphere".
    std::string type() const override;
    /// Writes the surface and returns 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
    /// |p| <= r.
    bool isInside(ParameterSet const& params, mt::Point const& p) const override;
};

/// A cone with its base circle at z = -h/2 (left open) and its apex at z = +h/2.
class SolidCone : public Primitive<Solid> {
public:
    bool init(ParameterSet& params, double size) override;
    /// "Cone".
    std::string type() const override;
    /// Writes the mantle and returns 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
    /// The test of the cone's bounding cylinder: |pz| <= |h|/2 and the distance from the axis at
    /// most the base radius, at every height.
    bool isInside(ParameterSet const& params, mt::Point const& p) const override;
};

/// A cylinder from z = -h/2 to z = +h/2, both ends left open.
class SolidCylinder : public Primitive<Solid> {
public:
    bool init(ParameterSet& params, double size) override;
    /// "Cylinder".
    std::string type() const override;
    /// Writes the mantle and returns 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
    /// |pz| <= |h|/2 and the distance from the axis at most the radius.
    bool isInside(ParameterSet const& params, mt::Point const& p) const override;
};

/// A disk primitive that emits no geometry.
class Disk : public Primitive<Simple> {
public:
    bool init(ParameterSet& params, double size) override;
    /// "Disk".
    std::string type() const override;
    /// Writes nothing and returns 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

/// A square of edge length s centred on the origin, in the xy plane unless turned upright.
/// Along a row of the patch x runs from +s/2 to -s/2; across the rows y runs from -s/2 to +s/2
/// (orientation 3 carries y to +z, orientation 2 to -z).
class Plane : public Primitive<Simple> {
public:
    bool init(ParameterSet& params, double size) override;
    /// "Plane".
    std::string type() const override;
    /// Writes the square and returns 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

/// Marks a child of an attractor node; emits no geometry. Its parameters 5001 (strength) and
/// 5002 (centre) are read by the attractor deformer.
class AttractorPrim : public Primitive<Simple> {
public:
    /// Writes nothing.
    bool init(ParameterSet& params, double size) override;
    /// "AttractorPrim".
    std::string type() const override;
    /// Writes nothing and returns 16, appending no link segment.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;
};

} // namespace vd
