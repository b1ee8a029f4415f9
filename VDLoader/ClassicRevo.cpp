#include "ClassicRevo.h"

#include <map>

#include "ClassicSweep.h"
#include "Extrusion.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSet.h"
#include "vd/SplineData.h"

namespace vd {

// Description

std::string ClassicRevo::type() const {
    return "ClassicRevo";
}

bool ClassicRevo::makesMesh(ParameterSet const&) const {
    return true;
}

bool ClassicRevo::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                   unsigned int nChildren) const {
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i == 0 ? LinkPrimitive : LinkOther);
    return true;
}

// Evaluation

int ClassicRevo::evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                          std::vector<LinkSegment>& segments, double) {
    CurveParam const* profileCurve = params.getCurve(ClassicId::Profile);
    if (!profileCurve)
        return 0;

    // Room kept from one evaluation to the next on this thread.
    thread_local SplineData section;
    thread_local SpineFrames spine;

    // A surface needs two rings; with fewer points t = i / (n - 1) would not be a number.
    mt::BaseMatrix<double> sectionParent;
    if (profile.size() >= 2 && classicPrimitiveProfile(params, section, sectionParent)) {
        spine.clear();
        spine.reserve(profile.size());
        std::map<double, double> radii;
        double smallest = 1e38, largest = -1e38;
        double const last = static_cast<double>(profile.size() - 1);
        for (std::size_t i = 0; i < profile.size(); ++i) {
            mt::Point const& p = profile[i];
            double const t = static_cast<double>(i) / last;
            spine.emplace_back(t, mt::translate<double>(mt::Vector(0.0, 0.0, p.z)));
            radii.emplace(t, p.x);
            smallest = std::min(smallest, p.x);
            largest = std::max(largest, p.x);
        }
        CurveParam const radius(smallest, largest, radii, false, "id");
        section.transform(sectionParent.inverted());
        makeExtrusionMesh(out, spine, radius, section, mt::BaseMatrix<double>(), 1.0, 1.0, false,
                          *profileCurve, nullptr);
    }

    if (!(mask & LinkOther))
        return 0;
    LinkSegment plain(LinkOther);
    plain.links.emplace_back();
    segments.push_back(std::move(plain));
    return LinkOther;
}

} // namespace vd
