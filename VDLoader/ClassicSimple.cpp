/*
 * Holds the behaviour shared by the classic objects. `init` adds the classic parameter defaults
 * after `Simple::init`. `evaluate` answers one type-16 link, which turns the children by
 * photo-tropism unless its strength is near zero. The tropism is found in the object's orientation
 * relative to the world and then carried back into the parent's frame. `getOrientationTropism`
 * reads the axis, strength and mode and passes them, with that frame, to `applySimpleTropism`.
 */
#include "ClassicSimple.h"

#include <cmath>

#include "ClassicMatrix.h"
#include "ClassicTropism.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSet.h"

namespace vd {

// Description

bool ClassicSimple::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setFloat(ClassicId::Unused20100, 0.0);
    params.setFloat(ClassicId::Unused20101, 1.0);
    params.setFloat(ClassicId::Size, size);
    params.setInt(ClassicId::PhotoAxis, 0);
    params.setInt(ClassicId::PhotoMode, 0);
    params.setFloat(ClassicId::PhotoStrength, 1.0);
    params.setBool(ClassicId::Unused20106, true);
    params.setCurve(ClassicId::Profile, CurveParam(0.0, 1.0, 0.0, 0.0, "id"));
    return true;
}

std::string ClassicSimple::type() const {
    return "ClassicSimple";
}

bool ClassicSimple::writesNothing(ParameterSet const&) const {
    return true;
}

// Evaluation

int ClassicSimple::evaluate(ParameterSet const& params, OGeomStream&, int mask, std::vector<LinkSegment>& segments,
                            double) {
    if (!(mask & LinkOther))
        return 0;
    mt::BaseMatrix<double> const parentToObject = params.getMatrix(ReservedId::ParentToObject);
    // The frame handed to the tropism is the inverse world matrix times parent-to-object. The
    // tropism is computed only when `photoTropismTurns` allows it.
    mt::BaseMatrix<double> const turn =
        photoTropismTurns(params)
            ? getOrientationTropism(params, params.getMatrix(ReservedId::World).inverted() * parentToObject)
            : mt::BaseMatrix<double>();
    // The turn was found in that orientation; the link is relative to the parent. Without a turn
    // the link is exactly the identity, so the children sit on the node's own frame.
    mt::BaseMatrix<double> const link =
        classicSameMatrix(turn, mt::BaseMatrix<double>()) ? mt::BaseMatrix<double>() : parentToObject.inverted() * turn * parentToObject;
    LinkSegment seg(LinkOther);
    seg.links.emplace_back(link, false);
    segments.push_back(seg);
    return LinkOther;
}

mt::BaseMatrix<double> ClassicSimple::getOrientationTropism(ParameterSet const& params,
                                                            mt::BaseMatrix<double> const& frame) const {
    auto const axis = static_cast<unsigned short>(params.getInt(ClassicId::PhotoAxis));
    double const strength = params.getFloat(ClassicId::PhotoStrength);
    auto const mode = static_cast<unsigned short>(params.getInt(ClassicId::PhotoMode));
    return applySimpleTropism(frame, axis, strength, mode);
}

bool ClassicSimple::photoTropismTurns(ParameterSet const& params) {
    // Any strength below 1e-8 in size counts as no turn: -5e-9 gives false, while -0.5 gives true.
    // A NaN strength fails the comparison and so counts as turning.
    return !(std::fabs(params.getFloat(ClassicId::PhotoStrength)) < 1e-8);
}

// Accepts every switch value.
bool ClassicSimple::checkSwitch(unsigned int) const {
    return true;
}

} // namespace vd
