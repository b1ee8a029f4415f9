#include "vd/Attractor.h"

#include <cmath>
#include <numbers>

#include "mt/Vector.h"
#include "vd/Mesh.h"
#include "vd/Message.h"
#include "vd/Node.h"
#include "vd/ParameterSetData.h"

namespace vd {

namespace {

// Parameter ids, read from the child nodes
constexpr long idStrength = 5001;
constexpr long idCentre = 5002;

/// Distance over which a push fades to nothing, in the primitive's space.
constexpr float kRadius = 50.0f;
/// Push at the centre per unit of strength.
constexpr float kStrengthScale = 100.0f;

} // namespace

// Fall-off

float Len(mt::Point p) {
    return static_cast<float>(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
}

float Kernel(float d, float inner, float outer) {
    if (!(d < outer))
        return 0.0f;
    if (d < inner)
        return 1.0f;
    float const t = (d - inner) / (outer - inner);
    return static_cast<float>((std::cos(t * std::numbers::pi) + 1.0) * 0.5);
}

bool GetDeformDirectionRecursive(mt::Point& p, mt::Point& acc, mt::Point& centre, float radius,
                                 float strength) {
    mt::Vector const v = p - centre;
    float const length = Len(v);
    // At the centre (or closer than a float can tell) there is no direction to push along; nor
    // for a point whose distance is not a finite number (a placement too thin to invert), where
    // the zero fall-off times a NaN direction would still be NaN.
    if (!(length > 0.0f) || std::isinf(length))
        return true;
    acc += (v / length) * Kernel(length, radius * 0.0f, radius) * strength;
    return true;
}

mt::Point attractorCentre(int mode) {
    switch (mode) {
    case 1:
        return mt::Point(1.0, 0.0, 0.0);
    case 2:
        return mt::Point(0.0, 1.0, 0.0);
    case 3:
        return mt::Point(0.0, 0.0, 1.0);
    case 4:
        return mt::Point(1.0, 1.0, 1.0);
    default:
        return mt::Point(0.0, 0.0, 0.0);
    }
}

void attractPoints(EditableMesh& mesh, mt::BaseMatrix<double> const& frame, mt::Point centre, float radius,
                   float strength) {
    mt::BaseMatrix<double> const inverse = frame.inverted();
    unsigned int const n = mesh.getPointCount();
    for (unsigned int i = 0; i < n; ++i) {
        mt::Point q = inverse * mesh.getPoint(i);
        mt::Point acc;
        GetDeformDirectionRecursive(q, acc, centre, radius, strength);
        // Most points lie beyond the radius; the round trip through the matrices would only
        // blur them.
        if (acc.x == 0.0 && acc.y == 0.0 && acc.z == 0.0)
            continue;
        q += mt::Vector(acc);
        mesh.setPoint(i, frame * q);
    }
}

// Component

bool Attractor::init(ParameterSet&, double) {
    return true;
}

std::string Attractor::type() const {
    return "Attractor";
}

int Attractor::isDeformer() const {
    return DeformMeshLinked;
}

bool Attractor::deform(ParameterSet const&, EditableMesh& mesh, std::vector<LinkSegment>&, void* node) const {
    msg.debug("Attractor::deform points" + std::to_string(mesh.getPointCount()));
    if (!node)
        return true;
    for (Node const* child : static_cast<Node const*>(node)->getChildren()) {
        // A child list may hold a null entry; there is nothing to read from it.
        if (!child)
            continue;
        ParameterSetData const& params = child->getParameters();
        float const s = static_cast<float>(params.getFloat(idStrength, nullptr));
        if (s == 0.0f)
            continue;
        msg.debug(" child: " + std::to_string(child->getChildren().size()));
        // A node's parent-to-object matrix takes parent space into the node's own; its inverse is
        // the primitive's placement, through which the push is measured.
        attractPoints(mesh, child->getParentToObject().inverted(),
                      attractorCentre(params.getInt(idCentre, nullptr)), kRadius, kStrengthScale * s);
    }
    return true;
}

} // namespace vd
