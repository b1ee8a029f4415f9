/*
 * Describes and evaluates the leaf on top of the horn. init adds two tropism curves to the horn's
 * parameters. evaluate grows a unit-length spine, charges its frames to the output's work budget,
 * bends it with the tropisms, then turns and scales every frame. It sweeps the primitive child's
 * profile along the spine when there is one and appends the tip and plain link segments. The spine
 * and profile buffers are thread_local and are rewritten on every call.
 */
#include "ClassicLeaf.h"

#include "ClassicMatrix.h"
#include "ClassicSweep.h"
#include "ClassicTree.h"
#include "Extrusion.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/ParameterSet.h"
#include "vd/SplineData.h"

namespace vd {

// Description

bool ClassicLeaf::init(ParameterSet& params, double size) {
    if (!ClassicHorn::init(params, size))
        return false;
    params.setCurve(ClassicLeafId::Phototropism, CurveParam(0.0, 1.0, 0.0, 0.0, "id"));
    params.setCurve(ClassicLeafId::Gravitropism, CurveParam(0.0, 1.0, 0.0, 0.0, "id"));
    return true;
}

std::string ClassicLeaf::type() const {
    return "ClassicLeaf";
}

bool ClassicLeaf::makesMesh(ParameterSet const&) const {
    return true;
}

bool ClassicLeaf::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                   unsigned int nChildren) const {
    // Index 0 takes the profile and index 1 the tip; exactly one flag is pushed per child, so
    // nothing is added for zero children.
    static constexpr LinkTypeFlag kFirst[] = {LinkPrimitive, LinkEnd};
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i < 2 ? kFirst[i] : LinkOther);
    return true;
}

// Evaluation

int ClassicLeaf::evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                          std::vector<LinkSegment>& segments, double) {
    using namespace ClassicHornId;
    double const size = params.getFloat(ClassicId::Size);
    CurveParam const* profileCurve = params.getCurve(ClassicId::Profile);
    double const steps = params.getFloat(Steps);
    double const zFactor = params.getFloat(ZFactor);
    Curves curve;
    // A failed curve read and a missing profile both answer 0 before any work is charged to out.
    if (!curve.read(params, RibScale) || !profileCurve)
        return 0;
    // Room kept from one evaluation to the next on this thread.
    thread_local SpineFrames spine;
    thread_local SplineData profile;

    // The blade always has length 1 before the size scales it.
    growSpine(curve, steps, 1.0, zFactor, spine);
    // Every frame costs work, with or without a surface to sweep.
    if (!out.takeSteps(static_cast<long long>(spine.size())))
        return 0;

    // These curves are fetched only after the steps are taken, so a missing tropism curve still
    // costs the spine's frames.
    CurveParam const* photo = params.getCurve(ClassicLeafId::Phototropism);
    CurveParam const* gravi = params.getCurve(ClassicLeafId::Gravitropism);
    if (!photo || !gravi)
        return 0;

    mt::BaseMatrix<double> const parentToObject = params.getMatrix(ReservedId::ParentToObject);
    mt::BaseMatrix<double> const world = params.getMatrix(ReservedId::World);
    ClassicTree::applyClassicTropisms(*photo, *gravi, spine, world.inverted(), 1.0, 5.0);

    // The photo tropism of the parent's world frame, applied as it is (not relative to the parent
    // as the horn does).
    mt::BaseMatrix<double> const turn =
        photoTropismTurns(params)
            ? getOrientationTropism(params, (world * parentToObject.inverted()).inverted())
            : mt::BaseMatrix<double>();
    // classicProduct lets each bent frame act first and turn after it, so the whole-leaf turn
    // lands on top of the tropisms; conjugateBySize then brings in the size.
    for (auto& frame : spine)
        frame.second = conjugateBySize(classicProduct(frame.second, turn), size);

    mt::BaseMatrix<double> profileParent;
    // Without a primitive profile no mesh is written, yet the tip and plain segments are still
    // appended below.
    if (classicPrimitiveProfile(params, profile, profileParent)) {
        profile.transform(profileParent.inverted());
        makeExtrusionMesh(out, spine, curve[Thickness], profile, mt::BaseMatrix<double>(), 1.0, 1.0, true,
                          *profileCurve, nullptr);
    }

    return appendTipAndPlain(params, mask, spine, turn, segments);
}

} // namespace vd
