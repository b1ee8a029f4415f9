#include "C4dObject.h"

#include <algorithm>
#include <vector>

#include "Axes.h"
#include "StdString.h"

namespace {

/// The objects under way on this thread, innermost last.
thread_local std::vector<BaseObject const*> underWay;

} // namespace

// Objects under way

UnderWay::UnderWay(BaseObject const* op) {
    underWay.push_back(op);
}

UnderWay::~UnderWay() {
    underWay.pop_back();
}

bool UnderWay::contains(BaseObject const* op) {
    return std::find(underWay.begin(), underWay.end(), op) != underWay.end();
}

// The node

C4dObject::C4dObject(BaseObject* op, BaseDocument* doc) : document(doc) {
    setBaseObject(op);
}

C4dObject::C4dObject(LineObject* line_, Matrix64 const& m) : line(line_, m, 0) {}

C4dObject::~C4dObject() {
    if (currentState) {
        BaseObject* op = currentState;
        BaseObject::Free(op);
    }
}

void C4dObject::setBaseObject(BaseObject* op) {
    object = op;
    setBroken(op == nullptr);
    if (!op)
        return;
    if (op->GetType() == Opolygon)
        mesh = C4dPolygonMesh(static_cast<PolygonObject*>(op), 0);
    else if (op->GetType() == Oline)
        line = C4dLine(static_cast<LineObject*>(op), Matrix64(), 0);
}

std::string C4dObject::getName() const {
    return object ? StdString(object->GetName(), STRINGENCODING_8BIT) : std::string();
}

mt::BaseMatrix<double> C4dObject::getWorldToObject() const {
    return object ? C4dToVerdo(object->GetMg()) : C4dToVerdo(placement);
}

mt::BaseMatrix<double> C4dObject::getParentToObject() const {
    return object ? C4dToVerdo(object->GetMl()) : C4dToVerdo(Matrix64());
}

vd::Spline const* C4dObject::getObjSpline() const {
    return line.line ? &line : nullptr;
}

vd::IMesh const* C4dObject::getObjMesh() const {
    return mesh.polygonObject ? &mesh : nullptr;
}

PolygonObject* C4dObject::polygonForm() const {
    if (object->GetType() == Opolygon)
        return static_cast<PolygonObject*>(object);
    // A spline's current state is no polygon object; remade for every ray, a branch pruned by a
    // long spline would evaluate that spline once per ring.
    if (currentStateMade)
        return currentState;
    // An object under way further out has no polygon form to cast at yet.
    if (UnderWay::contains(object))
        return nullptr;
    UnderWay const scope(object);
    BaseObject* clone = object->GetClone();
    BaseDocument* temp = clone ? BaseDocument::Alloc() : nullptr;
    if (!temp) {
        BaseObject::Free(clone);
        return nullptr;
    }
    temp->InsertObject(clone, nullptr, nullptr);
    ModelingCommandData cd;
    cd.doc = temp;
    cd.op = clone;
    bool const ok = SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd);
    currentStateMade = true;
    for (std::size_t k = 0; k < cd.result.size(); ++k) {
        BaseObject* r = cd.result[k];
        if (ok && k == 0 && r && r->GetType() == Opolygon)
            currentState = static_cast<PolygonObject*>(r);
        else
            BaseObject::Free(r);
    }
    BaseDocument::Free(temp);
    return currentState;
}

double C4dObject::intersect(mt::Point const& origin, mt::Vector const& direction, bool limited) const {
    // A node over a bare line has no object to cast at.
    if (!object)
        return -1.0;
    GeRayCollider* rc = GeRayCollider::Alloc();
    if (!rc)
        return -1.0;
    double answer = -1.0;
    PolygonObject* poly = polygonForm();
    if (poly && rc->Init(poly)) {
        Matrix64 const m = !object->GetMg();
        Vector64 const start = m * VerdoToC4d(origin);
        Vector64 dir = m.TransformVector(VerdoToC4d(mt::Point(direction.x, direction.y, direction.z)));
        Float const length = dir.GetLength();
        GeRayColResult res;
        if (length > 0.0 && rc->Intersect(start, dir / length, limited ? length : 1e38) &&
            rc->GetNearestIntersection(&res)) {
            // The collider measures in the object's local units; the caller's ray is in its own
            // units, so the hit is answered as the same fraction of the ray as given.
            answer = res.distance / length * direction.length();
        }
    }
    GeRayCollider::Free(rc);
    return answer;
}
