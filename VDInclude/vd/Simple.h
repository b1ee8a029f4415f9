#pragma once
/// The component interface. Every generator, deformer and solid is a `Simple`: it writes its
/// default parameters, tells on which link type each child hangs, evaluates into a geometry
/// stream and link frames, and may deform meshes or splines. It keeps no state between calls:
/// everything it needs comes from the parameter set it is handed.
///
/// Callers: `init` once when the parameters are set up; then per evaluation
/// `getLinkBehaviour` (empty flags), `isDeformer`/`makesMesh` as needed, `evaluate` (empty
/// segments), and for deformers the deform operation of their kind.

#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Link.h"

namespace vd {

class ParameterSet;
class OGeomStream;
class Spline;
class EditableMesh;

class Simple {
public:
    /// Deformer kind bits answered by `isDeformer`.
    enum DeformerKind : int {
        DeformMesh = 1,       ///< deforms the mesh gathered from its children
        DeformSpline = 2,     ///< bends the spline it is applied to
        DeformMeshLinked = 4, ///< like DeformMesh, also seeing its own links and the scene node
    };

    virtual ~Simple() = default;

    /// Writes the default parameter values; `size` scales default dimensions (host 100, scene 1).
    virtual bool init(ParameterSet& params, double size);
    /// Display name.
    virtual std::string type() const;
    /// True when `evaluate` emits geometry of the component's own.
    virtual bool makesMesh(ParameterSet const& params) const;
    /// True when `evaluate` is known to write nothing into its stream with these parameters (the
    /// cross-section child among them), whatever the placement's state: a walk may then skip a
    /// subtree of such components. The default, false, claims nothing.
    virtual bool writesNothing(ParameterSet const& params) const;
    /// Appends one link type per child, in child order. The default gives each child type 16.
    virtual bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                                  unsigned int nChildren) const;
    /// Writes geometry into `out`, appends a segment for each requested link type served, and
    /// returns the bits of `mask` served. The default serves type 16 with one identity link.
    virtual int evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                         std::vector<LinkSegment>& segments, double lod);
    virtual bool getObjSpline(ParameterSet const& params, Spline& spline) const;
    /// A combination of `DeformerKind` bits; 0 for a generator.
    virtual int isDeformer() const;
    virtual bool deform(ParameterSet const& params, EditableMesh& mesh) const;
    /// `node` is the scene node being evaluated, passed untyped.
    virtual bool deform(ParameterSet const& params, EditableMesh& mesh, std::vector<LinkSegment>& segments,
                        void* node) const;
    /// Bends `spline` in place; `m` is the spline's frame.
    virtual bool deform(ParameterSet const& params, Spline& spline, mt::BaseMatrix<double> const& m) const;
};

} // namespace vd
