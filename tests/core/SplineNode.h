#pragma once
// A node that answers one spline, as a path or cross-section child does, and nothing else.

#include <string>

#include "vd/BaseNode.h"

namespace vdtest {

class SplineNode : public vd::BaseNode {
public:
    explicit SplineNode(vd::Spline const* s) : spline(s) {}
    std::string getName() const override { return "spline"; }
    mt::Matrix getWorldToObject() const override { return {}; }
    mt::Matrix getParentToObject() const override { return {}; }
    vd::Spline const* getObjSpline() const override { return spline; }
    /// No ray hits it.
    double intersect(mt::Point const&, mt::Vector const&, bool) const override { return -1.0; }

    vd::Spline const* spline;
};

} // namespace vdtest
