#include "vd/ClassicHydra.h"

#include "CopyCount.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"

namespace vd {

// Placement

bool classicHydraLinks(ClassicHydraSettings const& s, std::vector<Link>& links) {
    double const n = s.number;
    if (!(n > 1e-8))
        return false;
    int const count = copyCount(n, false);
    if (count < 0)
        return false;

    links.reserve(links.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        double const t = double(i) / count;
        double const u = count > 1 ? double(i) / (count - 1) : 0.0;
        // Each transform pre-multiplies, so the one applied last acts first on the copy.
        mt::BaseMatrix<double> m;
        mt::zrotate(m, -s.twist->evaluate(u));
        mt::xrotate(m, -s.fan->evaluate(t));
        mt::zrotate(m, -s.spin->evaluate(u));
        double const k = s.scale->evaluate(u);
        mt::scale(m, mt::Vector(k, k, k));
        links.emplace_back(m, i / n, count, i, s.state6003, s.state6000, s.state6004);
    }
    return true;
}

} // namespace vd
