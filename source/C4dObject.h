#pragma once
/// A host object seen as an engine node: its name, its matrices in engine axes, its line as a
/// spline, its polygons as a mesh, and ray casts against its polygon form. A node may also stand
/// over a bare line with a matrix (no object): it then offers only that spline.

#include "C4dLine.h"
#include "C4dPolygonMesh.h"
#include "c4d.h"
#include "vd/BaseNode.h"

/// Marks an object as under way on this thread for as long as the mark lives: a generator while it
/// evaluates, an object while its current state is made for a ray cast. Links are the only way
/// one object's evaluation reaches another's, so a chain of links that comes back to where it
/// started (a branch pruned by one that is pruned by it, a generator whose copies prune by it)
/// meets a marked object, and following the link there would start that object's evaluation
/// again inside itself.
class UnderWay {
public:
    explicit UnderWay(BaseObject const* op);
    ~UnderWay();
    UnderWay(UnderWay const&) = delete;
    UnderWay& operator=(UnderWay const&) = delete;

    /// Whether op is marked on this thread.
    static bool contains(BaseObject const* op);
};

class C4dObject : public vd::BaseNode {
public:
    C4dObject(BaseObject* op, BaseDocument* doc);
    /// Over a line read through m; no object, so no name, matrices, mesh or ray hits.
    C4dObject(LineObject* line, Matrix64 const& m);
    C4dObject(C4dObject const&) = delete;
    C4dObject& operator=(C4dObject const&) = delete;
    /// Frees the polygon form made for ray casts.
    ~C4dObject() override;

    std::string getName() const override;
    mt::BaseMatrix<double> getWorldToObject() const override;
    mt::BaseMatrix<double> getParentToObject() const override;
    vd::Spline const* getObjSpline() const override;
    using vd::BaseNode::getObjMesh;
    vd::IMesh const* getObjMesh() const override;
    /// The distance along the ray as given (in the units of `direction`) to the nearest polygon,
    /// or -1. Objects that are not polygon objects are hit through their current state, made once;
    /// an object under way is not hit (-1), so links that lead round in a circle end.
    double intersect(mt::Point const& origin, mt::Vector const& direction, bool limited) const override;

    /// Sets the object (broken when null) and reads its mesh or line when it has one.
    virtual void setBaseObject(BaseObject* op);

    /// Where a node over a bare line stands in the world; a node over an object answers the
    /// object's global matrix instead.
    Matrix64 placement;
    mutable PolygonObject* currentState = nullptr;
    /// Whether the current state was made (a polygon object or not): an object without a polygon
    /// form is asked once, not once per ray.
    mutable bool currentStateMade = false;
    BaseDocument* document = nullptr;
    BaseObject* object = nullptr;
    C4dPolygonMesh mesh;
    C4dLine line;

private:
    /// The polygon object rays are cast at; null when the object has no polygon form.
    PolygonObject* polygonForm() const;
};
