/*
 * Builds a surface of revolution. `evaluate` turns the profile points into a spine of translations
 * up z at t = i / (n - 1) and takes the primitive child's cross-section. It passes both, with a
 * radius curve through the points (t, x), to `makeExtrusionMesh`. `radiusCurve` keeps the curve in
 * `radius_` beside a copy of the profile it was built from, and rebuilds it only when the
 * profile's bytes change. Whether or not a surface was made, the plain link of type 16 is appended
 * when `mask` asks for it.
 */
#include "ClassicRevo.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ClassicSweep.h"
#include "Extrusion.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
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

bool ClassicRevo::writesNothing(ParameterSet const& params) const {
    return !classicHasProfile(params);
}

bool ClassicRevo::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                   unsigned int nChildren) const {
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i == 0 ? LinkPrimitive : LinkOther);
    return true;
}

// Evaluation

CurveParam const& ClassicRevo::radiusCurve() {
    static_assert(sizeof(mt::Point) == 3 * sizeof(double), "a profile is compared as its doubles");
    // Compared bit for bit: a curve made from -0.0 or from a NaN is not the one made from 0.0.
    bool const same = radius_ && radiusProfile_.size() == profile.size() &&
                      std::memcmp(radiusProfile_.data(), profile.data(), profile.size() * sizeof(mt::Point)) == 0;
    if (same)
        return *radius_;
    // Only reached with two or more points, so `last` is at least 1. Three points give the keys 0,
    // 0.5 and 1, each mapped to that point's x.
    std::map<double, double> radii;
    // Both bounds start outside any ordinary value so that the first x replaces them. They become
    // the curve's value range, so a profile with x from 0.2 to 0.9 gets the range [0.2, 0.9].
    double smallest = 1e38, largest = -1e38;
    double const last = static_cast<double>(profile.size() - 1);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        double const x = profile[i].x;
        radii.emplace(static_cast<double>(i) / last, x);
        smallest = std::min(smallest, x);
        largest = std::max(largest, x);
    }
    radius_.emplace(smallest, largest, radii, false, "id");
    // Saved only after the curve is built, so the next call compares against the profile this
    // curve really came from.
    radiusProfile_ = profile;
    return *radius_;
}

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
    // The cross-section is read before any steps are taken. A refused `takeSteps` returns 0 at
    // once, and then no type-16 link is appended even if `mask` asks for one.
    if (profile.size() >= 2 && classicPrimitiveProfile(params, section, sectionParent)) {
        if (!out.takeSteps(static_cast<long long>(profile.size())))
            return 0;
        spine.clear();
        spine.reserve(profile.size());
        double const last = static_cast<double>(profile.size() - 1);
        for (std::size_t i = 0; i < profile.size(); ++i)
            spine.emplace_back(static_cast<double>(i) / last,
                               mt::translate<double>(mt::Vector(0.0, 0.0, profile[i].z)));
        CurveParam const& radius = radiusCurve();
        // Undoes `sectionParent` on the section before the sweep, so each ring is placed by the
        // spine alone.
        section.transform(sectionParent.inverted());
        makeExtrusionMesh(out, spine, radius, section, mt::BaseMatrix<double>(), 1.0, 1.0, false,
                          *profileCurve, nullptr);
    }

    // Reached whether or not a surface was written, so the plain link does not depend on the
    // profile.
    if (!(mask & LinkOther))
        return 0;
    LinkSegment plain(LinkOther);
    plain.links.emplace_back();
    segments.push_back(std::move(plain));
    return LinkOther;
}

} // namespace vd
