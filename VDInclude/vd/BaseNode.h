#pragma once
/// A reference to another object of the scene: its name, matrices, spline, mesh and a ray test.
/// The scene graph's nodes and the host's objects implement it; components reach it through a
/// parameter set's `getObject`. A node does not own what it answers: a spline or mesh pointer is
/// valid while the node is.

#include <string>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

class Spline;
class IMesh;
class OGeomStream;

class BaseNode {
public:
    /// True until an implementation has found the object it refers to usable.
    bool broken = true;

    virtual ~BaseNode() = default;

    virtual std::string getName() const = 0;
    virtual mt::BaseMatrix<double> getWorldToObject() const = 0;
    virtual mt::BaseMatrix<double> getParentToObject() const = 0;
    /// The object's spline; null when it has none.
    virtual Spline const* getObjSpline() const { return nullptr; }
    /// The object's mesh; null when it has none.
    virtual IMesh const* getObjMesh() const { return nullptr; }
    // An implementation that overrides only one of the two getObjMesh forms hides the other
    // unless it says `using BaseNode::getObjMesh;`.
    /// Writes the object's geometry into the stream; the base writes nothing and succeeds.
    virtual bool getObjMesh(OGeomStream&) const { return true; }
    /// Distance from `origin` along `direction` to the nearest hit on the object, -1 when there
    /// is none. With `limited` set, only hits within the length of `direction` count.
    virtual double intersect(mt::Point const& origin, mt::Vector const& direction, bool limited) const = 0;

    /// Stores the flag and returns it.
    bool setBroken(bool b) {
        broken = b;
        return broken;
    }
};

} // namespace vd
