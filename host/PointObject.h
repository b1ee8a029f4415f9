#pragma once
/// Host objects that hold their own geometry: polygon objects (points and quadrangles; a triangle
/// repeats its third index as d) and line objects (the evaluated polyline of a spline: points,
/// segments, and per-point spline parameters kept in their line tag). Their arrays are resized
/// only as a whole; variable tags on the object (UVW) are resized with the polygons.

#include <vector>

#include "BaseObject.h"
#include "GeometryArray.h"

enum : Int32 {
    Opolygon = 5100,
    Ospline = 5101,
    Oline = 5137,
};

/// Interpolation of a spline object's points.
enum : Int32 {
    SPLINETYPE_LINEAR = 0,
    SPLINETYPE_CUBIC = 1,
};

class BaseThread;

/// The messages that tell an object its points moved and that its data changed (rule 66).
enum : Int32 { MSG_POINTS_CHANGED = 1, MSG_UPDATE = 5 };

struct CPolygon {
    Int32 a = 0, b = 0, c = 0, d = 0;
    constexpr CPolygon() = default;
    constexpr CPolygon(Int32 a_, Int32 b_, Int32 c_) : a(a_), b(b_), c(c_), d(c_) {}
    constexpr CPolygon(Int32 a_, Int32 b_, Int32 c_, Int32 d_) : a(a_), b(b_), c(c_), d(d_) {}
    bool IsTriangle() const { return c == d; }
    bool operator==(CPolygon const&) const = default;
};

struct Segment {
    Int32 cnt = 0;
    Bool closed = false;
};

class PolygonObject : public BaseObject {
public:
    /// A polygon object of pcnt zero points and vcnt zero polygons, or null when allocation fails.
    static PolygonObject* Alloc(Int32 pcnt, Int32 vcnt);

    Int32 GetPointCount() const { return static_cast<Int32>(points_.size()); }
    Int32 GetPolygonCount() const { return static_cast<Int32>(polygons_.size()); }
    Vector64 const* GetPointR() const { return points_.data(); }
    Vector64* GetPointW() { return points_.data(); }
    CPolygon const* GetPolygonR() const { return polygons_.data(); }
    CPolygon* GetPolygonW() { return polygons_.data(); }
    /// New sizes for both arrays, keeping what fits and zeroing what is new; the object's UVW tags
    /// follow the polygon count. False (nothing changed) for a negative count or a failed
    /// allocation.
    Bool ResizeObject(Int32 pcnt, Int32 vcnt);

private:
    PolygonObject() : BaseObject(Opolygon, 0) {}
    BaseObject* cloneOwn() const override;

    host::GeometryArray<Vector64> points_;
    host::GeometryArray<CPolygon> polygons_;
};

/// Points in segments: what line and spline objects share.
class SegmentedObject : public BaseObject {
public:
    Int32 GetPointCount() const { return static_cast<Int32>(points_.size()); }
    Int32 GetSegmentCount() const { return static_cast<Int32>(segments_.size()); }
    Vector64 const* GetPointR() const { return points_.data(); }
    Vector64* GetPointW() { return points_.data(); }
    Segment const* GetSegmentR() const { return segments_.data(); }
    Segment* GetSegmentW() { return segments_.data(); }

protected:
    using BaseObject::BaseObject;
    /// Copies the points and segments into another of the kind.
    void copyInto(SegmentedObject& c) const {
        c.points_ = points_;
        c.segments_ = segments_;
    }

    host::GeometryArray<Vector64> points_;
    host::GeometryArray<Segment> segments_;
};

class LineObject : public SegmentedObject {
public:
    /// A line object of pcnt zero points and scnt empty open segments with a line tag of pcnt zero
    /// parameters, or null when allocation fails.
    static LineObject* Alloc(Int32 pcnt, Int32 scnt);

    /// The spline parameter of each point, from the object's line tag; null without one.
    Float const* GetLineR() const;
    Float* GetLineW();

private:
    LineObject() : SegmentedObject(Oline, 0) {}
    BaseObject* cloneOwn() const override;
};

/// A spline object: points and segments (none: one open segment of all points), of a type. Its
/// line form runs through its points, with the intermediate points its container's settings ask
/// for on the straight (linear) or Catmull-Rom (cubic) spans between them (host/README.md).
class SplineObject : public SegmentedObject {
public:
    /// A spline of pcnt zero points and no segments, or null when allocation fails.
    static SplineObject* Alloc(Int32 pcnt, Int32 type);

    Int32 GetInterpolationType() const { return type_; }
    /// New sizes for both arrays, keeping what fits; false for a negative count or a failed
    /// allocation.
    Bool ResizeObject(Int32 pcnt, Int32 scnt);
    /// A new line object that the caller owns: the points in order, segment by segment, with
    /// intermediate points between them; each segment's line parameters run from 0 to 1, evenly
    /// over its spans and over the parts of each span (a closed segment's last point stands
    /// before 1). Null when allocation fails.
    LineObject* GetLineObject(BaseDocument* doc, Float lod, BaseThread* thread) const;

private:
    explicit SplineObject(Int32 type) : SegmentedObject(Ospline, OBJECT_ISSPLINE), type_(type) {}
    BaseObject* cloneOwn() const override;

    Int32 type_;
};
