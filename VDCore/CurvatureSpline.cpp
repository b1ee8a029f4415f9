#include "vd/CurvatureSpline.h"

#include <cmath>
#include <numbers>

#include "vd/Scalar.h"

namespace vd {

// Geometry

void curvatureWalk(double steps, bool fractionalCount, double zStretch, double length,
                   CurvatureRatesAt const& ratesAt, CurvatureFrames& frames) {
    frames.clear();
    double turnStep = length / (steps + 1.0);
    double moveStep = length / steps;
    double count = fractionalCount ? std::ceil(steps) : std::floor(steps);
    if (!(count >= 0.0))
        return;
    frames.reserve(static_cast<std::size_t>(count) + 1);
    mt::BaseMatrix<double> m;
    double previous = 0.0;
    for (double i = 0.0; i <= count; i += 1.0) {
        // The first frame is the start of the walk, parameter 0, even when there is no step at
        // all and i / count would be 0 / 0.
        double u = 0.0;
        if (i > 0.0)
            u = fractionalCount ? clamp(i / steps, 0.0, 1.0) : i / count;
        if (i > 0.0) {
            double f = i <= steps ? 1.0 : 1.0 - (i - steps);
            double turn = std::sin(f * std::numbers::pi / 2) * turnStep;
            double move = f * moveStep;
            CurvatureRates r = ratesAt(previous);
            mt::xrotate(m, -r.turn.x * turn);
            mt::yrotate(m, r.turn.y * turn);
            mt::zrotate(m, -r.turn.z * turn);
            mt::translate(m, mt::Vector(r.move.x * move, r.move.y * move, r.move.z * move * zStretch));
        }
        frames.emplace_back(m, u);
        previous = u;
    }
}

} // namespace vd
