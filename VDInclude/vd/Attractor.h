#pragma once
/// The attractor deformer of an imported scene: once the scene evaluation has gathered the
/// geometry of an attractor node's subtree into one mesh, it pushes every point of that mesh away
/// from (or pulls it towards) each attractor primitive hanging under the node, fading smoothly to
/// nothing over a radius of 50 in the primitive's space. Several primitives act one after the
/// other, each on the result of the one before.
///
/// It has no parameters of its own. From each child node's parameters it reads:
///
/// | id | kind | meaning |
/// |---|---|---|
/// | 5001 | float | strength: 0 leaves the child out; otherwise the push at the centre is 100 times it |
/// | 5002 | int | centre: 0 (0, 0, 0), 1 (1, 0, 0), 2 (0, 1, 0), 3 (0, 0, 1), 4 (1, 1, 1), other (0, 0, 0) |
///
/// The deformer needs the scene node's children, so it lives with the scene graph in the loader
/// library, although its interface is the engine's.

#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "vd/Simple.h"

namespace vd {

/// sqrt(x * x + y * y + z * z), computed in doubles and returned as a float.
float Len(mt::Point p);

/// A raised-cosine fall-off: 1 below `inner`, 0 from `outer` on (and for a NaN distance), and
/// (cos(t * pi) + 1) / 2 between, t = (d - inner) / (outer - inner) in single precision.
float Kernel(float d, float inner, float outer);

/// Adds to `acc` the push on `p` away from `centre`: the unit direction from the centre times
/// `Kernel`(distance, 0, radius) times `strength` (negative pulls). A point at the centre has no
/// direction and adds nothing, and neither does a point at a NaN or infinite distance, so that no
/// NaN reaches `acc`. Always true; it does not recurse.
bool GetDeformDirectionRecursive(mt::Point& p, mt::Point& acc, mt::Point& centre, float radius,
                                 float strength);

/// The centre of an attractor primitive's push in its own space, chosen by its int 5002.
mt::Point attractorCentre(int mode);

/// One attractor acting on every point of `mesh`, `frame` being the primitive's placement in the
/// mesh's space: the point taken through inverse(`frame`) is pushed by
/// `GetDeformDirectionRecursive` and taken back through `frame`. A point that gets no
/// push (beyond the radius, or at the centre) is left exactly where it is.
void attractPoints(EditableMesh& mesh, mt::BaseMatrix<double> const& frame, mt::Point centre, float radius,
                   float strength);

class Attractor : public virtual Simple {
public:
    Attractor() = default;
    ~Attractor() override = default;

    /// Writes nothing.
    bool init(ParameterSet& params, double size) override;
    /// "Attractor".
    std::string type() const override;
    /// `DeformMeshLinked`: it needs the scene node.
    int isDeformer() const override;
    using Simple::deform;
    /// `node` is the `vd::Node` being evaluated (null acts as a node without children). Each of
    /// its children with a non-zero strength pushes the mesh in turn, in child order, measured in
    /// that child's space (its parent-to-object matrix). `params` and `segments` play no part.
    /// Always true.
    bool deform(ParameterSet const& params, EditableMesh& mesh, std::vector<LinkSegment>& segments,
                void* node) const override;
};

} // namespace vd
