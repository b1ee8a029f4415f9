#pragma once
/// The host's parametric polygon objects (their shapes are `PrimitiveGeometry.h`'s, rule 150),
/// the instance object (rule 151) and the free-form deformation with its lattice points, which
/// bends what lies below it (rule 152).

#include <vector>

#include "BaseObject.h"
#include "GeometryArray.h"

enum : Int32 {
    Ocube = 5159,
    Ocone = 5162,
    Odisc = 5164,
    Ocylinder = 5170,
    /// The single polygon (a plane of one or more segments).
    Osinglepoly = 5174,
    Oinstance = 5126,
    Offd = 5108,
};

/// The instance object's link to the object it stands for.
enum : Int32 { INSTANCEOBJECT_LINK = 1001 };

/// The free-form deformation's container: the size of its box (a vector, centred on the object's
/// origin) and its lattice points along x, y and z (ints).
enum : Int32 {
    FFDOBJECT_SIZE = 1000,
    FFDOBJECT_SUBX = 1001,
    FFDOBJECT_SUBY = 1002,
    FFDOBJECT_SUBZ = 1003,
};

/// A free-form deformation (`BaseObject::Alloc(Offd)`, of no points at first): a lattice of points
/// in the deformation's own space, point (x, y, z) at index x + y * nx + z * nx * ny. It bends
/// what lies below it (rule 152).
class FfdObject : public BaseObject {
public:
    /// Moves p, given in the deformation's own space, through the Bezier volume of the lattice
    /// over the box; false (p unchanged) for a point outside the box or a lattice that does not
    /// match its counts.
    Bool DeformPoint(Vector64& p) const;

    Int32 GetPointCount() const { return static_cast<Int32>(points_.size()); }
    Vector64 const* GetPointR() const { return points_.data(); }
    Vector64* GetPointW() { return points_.data(); }
    /// A new point count, keeping what fits and zeroing what is new; false (nothing changed) for a
    /// negative count or a failed allocation.
    Bool ResizeObject(Int32 pcnt);

private:
    // Made by `BaseObject::Alloc(Offd)`, which counts the allocation.
    friend class BaseObject;
    FfdObject() : BaseObject(Offd, OBJECT_MODIFIER) {}
    BaseObject* cloneOwn() const override;

    host::GeometryArray<Vector64> points_;
};
