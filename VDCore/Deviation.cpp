#include "vd/Deviation.h"

#include <algorithm>

namespace vd {

// Geometry

void kinkPolyline(std::span<mt::Point> points, std::span<double const> params, std::span<Kink const> kinks) {
    if (kinks.empty())
        return;
    // Each kink's frame relative to the one before, turned by its screw and bend: chained from the
    // first, they rebuild the kink frames with every earlier turn carried along.
    std::vector<mt::BaseMatrix<double>> relative;
    std::vector<mt::BaseMatrix<double>> toLocal;
    relative.reserve(kinks.size());
    toLocal.reserve(kinks.size());
    for (std::size_t i = 0; i < kinks.size(); ++i) {
        toLocal.push_back(kinks[i].frame.inverted());
        mt::BaseMatrix<double> q = i == 0 ? kinks[0].frame : kinks[i].frame * toLocal[i - 1];
        relative.push_back(mt::xrotate(-kinks[i].angle) * mt::zrotate(-kinks[i].screw) * q);
    }

    mt::BaseMatrix<double> chained;
    std::ptrdiff_t applied = -1;
    auto byParameter = [](double t, Kink const& k) { return t < k.x; };
    for (std::size_t k = 0; k < points.size() && k < params.size(); ++k) {
        // The last kink whose parameter does not exceed the point's.
        std::ptrdiff_t j =
            std::upper_bound(kinks.begin(), kinks.end(), params[k], byParameter) - kinks.begin() - 1;
        while (applied < j) {
            ++applied;
            chained = relative[applied] * chained;
        }
        if (j < 0 && applied < 0)
            continue;
        mt::Point local = j < 0 ? points[k] : toLocal[j] * points[k];
        points[k] = chained * local;
    }
}

} // namespace vd
