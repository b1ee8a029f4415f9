#include "ClassicSweep.h"

#include "vd/BaseNode.h"
#include "vd/ParameterSet.h"
#include "vd/SplineData.h"

namespace vd {

bool classicPrimitiveProfile(ParameterSet const& params, SplineData& profile,
                             mt::BaseMatrix<double>& parentToObject) {
    BaseNode const* primitive = params.getObject(ReservedId::Primitive);
    Spline const* spline = primitive ? primitive->getObjSpline() : nullptr;
    if (!spline)
        return false;
    // Straight into `profile`, whose room a caller keeps from one evaluation to the next.
    if (!profile.copyFrom(*spline))
        return false;
    parentToObject = primitive->getParentToObject();
    return true;
}

bool classicHasProfile(ParameterSet const& params) {
    BaseNode const* primitive = params.getObject(ReservedId::Primitive);
    return primitive && primitive->getObjSpline();
}

mt::BaseMatrix<double> conjugateBySize(mt::BaseMatrix<double> const& m, double size) {
    // Element (r, c) of the product is m(r, c) times (1 / size for r < 3) times (size for c < 3).
    mt::BaseMatrix<double> r = m;
    for (int c = 0; c < 3; ++c)
        r.at(3, c) = m.at(3, c) * size;
    for (int row = 0; row < 3; ++row)
        if (m.at(row, 3) != 0.0)
            r.at(row, 3) = m.at(row, 3) / size;
    return r;
}

} // namespace vd
