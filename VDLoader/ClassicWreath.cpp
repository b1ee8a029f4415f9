#include "vd/ClassicWreath.h"

#include <numbers>

#include "CopyCount.h"
#include "mt/Matrix.h"

namespace vd {

// Placement

bool classicWreathLinks(double number, double radius, double state6003, double state6000, double state6004,
                        std::vector<Link>& links) {
    double const n = number;
    if (!(n > 1e-8))
        return false;
    int const count = copyCount(n, false);
    if (count < 0)
        return false;

    links.reserve(links.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Out along y, then about z: the copy turns with its place on the circle.
        mt::BaseMatrix<double> m;
        mt::zrotate(m, -(i / n) * std::numbers::pi * 2);
        mt::translate(m, mt::Vector(0.0, radius, 0.0));
        links.emplace_back(m, i / n, count, i, state6003, state6000, state6004);
    }
    return true;
}

} // namespace vd
