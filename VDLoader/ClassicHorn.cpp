#include "ClassicHorn.h"

#include <algorithm>
#include <numbers>

#include "ClassicSweep.h"
#include "Extrusion.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/ParameterSet.h"
#include "vd/SplineData.h"

namespace vd {

// Description

bool ClassicHorn::init(ParameterSet& params, double size) {
    if (!ClassicSimple::init(params, size))
        return false;
    params.setBool(ClassicHornId::WholeLength, true);
    params.setCurve(ClassicHornId::RibSpacing, CurveParam(1.0, 200.0, 1.0, 1.0, "id"));
    return true;
}

std::string ClassicHorn::type() const {
    return "ClassicHorn";
}

bool ClassicHorn::makesMesh(ParameterSet const&) const {
    return true;
}

bool ClassicHorn::writesNothing(ParameterSet const& params) const {
    return !classicHasProfile(params);
}

bool ClassicHorn::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                   unsigned int nChildren) const {
    static constexpr LinkTypeFlag kFirst[] = {LinkPrimitive, LinkDistributed, LinkEnd};
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i < 3 ? kFirst[i] : LinkOther);
    return true;
}

// Evaluation

int ClassicHorn::evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                          std::vector<LinkSegment>& segments, double) {
    using namespace ClassicHornId;
    double const size = params.getFloat(ClassicId::Size);
    CurveParam const* profileCurve = params.getCurve(ClassicId::Profile);
    bool const closeTip = params.getBool(CloseTip);
    double const steps = params.getFloat(Steps);
    double const length =
        params.getBool(WholeLength) ? params.getFloat(Length) : params.getFloat(Length) * steps;
    double const zFactor = params.getFloat(ZFactor);
    Curves curve;
    if (!curve.read(params, RibSpacing) || !profileCurve)
        return 0;

    // Room kept from one evaluation to the next on this thread.
    thread_local SpineFrames spine, twisted;
    thread_local SplineData profile;

    // Spine: grown without twist, or laid along the shape with unturned frames.
    spine.clear();
    if (shape) {
        // One frame for each i = 0, 1, ... below steps, so t stays below 1. No count for steps
        // that are NaN or infinite; huge steps are bounded, in t too.
        double const bounded = finiteCount(steps);
        int const n = copyCount(bounded, true);
        for (int i = 0; i < n; ++i) {
            double const t = i / bounded;
            spine.emplace_back(t, mt::translate<double>(mt::Vector(shape.evaluate(t))));
        }
    } else {
        growSpine(curve, steps, length, zFactor, spine);
    }
    // Every frame costs work, with or without a surface to sweep.
    if (!out.takeSteps(static_cast<long long>(spine.size())))
        return 0;

    // The photo tropism, found in the orientation inverse(1004) * 1005 and expressed relative to
    // the parent; it turns the whole spine.
    mt::BaseMatrix<double> const parentToObject = params.getMatrix(ReservedId::ParentToObject);
    mt::BaseMatrix<double> const world = params.getMatrix(ReservedId::World);
    mt::BaseMatrix<double> const turn =
        parentToObject.inverted() *
        (photoTropismTurns(params) ? getOrientationTropism(params, world.inverted() * parentToObject)
                                   : mt::BaseMatrix<double>()) *
        parentToObject;
    for (auto& frame : spine)
        frame.second = conjugateBySize(frame.second * turn, size);

    twisted = spine;
    for (auto& [t, frame] : twisted)
        mt::zrotate(frame, -curve[Twist].evaluate(t));

    mt::BaseMatrix<double> profileParent;
    if (!spine.empty() && classicPrimitiveProfile(params, profile, profileParent)) {
        // The primitive's placement holds its move in the file's units times the unit scale
        // already, as the cross-section's points are: it applies as it stands.
        profile.transform(profileParent.inverted());
        makeExtrusionMesh(out, twisted, curve[Thickness], profile, mt::BaseMatrix<double>(), 1.0, 1.0,
                          closeTip, *profileCurve, nullptr);
    }

    double const s6000 = params.getFloat(ReservedId::Growth);
    double const s6003 = params.getFloat(ReservedId::Thickness);
    double const s6004 = params.getFloat(ReservedId::Density);
    int result = 0;
    // Without a frame there is nothing to hang ribs or a tip on.
    if ((mask & LinkDistributed) && !spine.empty()) {
        LinkSegment ribs(LinkDistributed);
        int const count = static_cast<int>(twisted.size()) - 2;
        ribs.links.reserve(static_cast<std::size_t>(std::max(count, 0)));
        double skipped = 0.0;
        // Frame 0 takes part in the spacing but carries no rib; the last frame carries none either.
        for (std::size_t i = 0; i + 1 < twisted.size(); ++i) {
            double const t = twisted[i].first;
            if (curve[RibSpacing].evaluate(t) > skipped + 1.0) {
                skipped += 1.0;
                continue;
            }
            skipped = 0.0;
            mt::BaseMatrix<double> rib = twisted[i].second;
            mt::xrotate(rib, -std::numbers::pi / 2);
            mt::zrotate(rib, -curve[RibSpin].evaluate(t));
            mt::scale(rib, curve[RibScale].evaluate(t));
            if (i > 0)
                ribs.links.emplace_back(rib, t, count, static_cast<int>(i) - 1, s6003, s6000, s6004);
        }
        segments.push_back(std::move(ribs));
        result |= LinkDistributed;
    }
    return result | appendTipAndPlain(params, mask, spine, turn, segments);
}

// Shared with the leaf

bool ClassicHorn::Curves::read(ParameterSet const& params, long last) {
    for (long id = ClassicHornId::Thickness; id <= last; ++id)
        if (!(byId_[id - ClassicHornId::Thickness] = params.getCurve(id)))
            return false;
    return true;
}

void ClassicHorn::growSpine(Curves const& curve, double steps, double length, double zFactor, SpineFrames& spine) {
    using namespace ClassicHornId;
    createCurvature(curve[TurnX], curve[TurnY], curve[TurnZ], curve[MoveX], curve[MoveY], curve[MoveZ], nullptr,
                    steps, length, zFactor, spine);
}

int ClassicHorn::appendTipAndPlain(ParameterSet const& params, int mask, SpineFrames const& spine,
                                   mt::BaseMatrix<double> const& turn, std::vector<LinkSegment>& segments) {
    int result = 0;
    if ((mask & LinkEnd) && !spine.empty()) {
        LinkSegment tip(LinkEnd);
        tip.links.emplace_back(spine.back().second, spine.back().first, 1, 0,
                               params.getFloat(ReservedId::Thickness), params.getFloat(ReservedId::Growth),
                               params.getFloat(ReservedId::Density));
        segments.push_back(std::move(tip));
        result |= LinkEnd;
    }
    if (mask & LinkOther) {
        LinkSegment plain(LinkOther);
        plain.links.emplace_back(turn, false);
        segments.push_back(std::move(plain));
        result |= LinkOther;
    }
    return result;
}

} // namespace vd
