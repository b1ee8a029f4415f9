#include "Extrusion.h"

#include "vd/CurvatureSpline.h"

#include <climits>

#include "ClassicMatrix.h"
#include "vd/Count.h"
#include "SweepSide.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/Scalar.h"
#include "vd/Spline.h"

namespace vd {

// Spine

SpineFrames createCurvature(CurveParam const& rotX, CurveParam const& rotY, CurveParam const& rotZ,
                            CurveParam const& moveX, CurveParam const& moveY, CurveParam const& moveZ,
                            CurveParam const& twist, CurveParam const&, double steps, double length,
                            double zFactor) {
    SpineFrames spine;
    createCurvature(rotX, rotY, rotZ, moveX, moveY, moveZ, &twist, steps, length, zFactor, spine);
    return spine;
}

void createCurvature(CurveParam const& rotX, CurveParam const& rotY, CurveParam const& rotZ,
                     CurveParam const& moveX, CurveParam const& moveY, CurveParam const& moveZ,
                     CurveParam const* twist, double steps, double length, double zFactor, SpineFrames& spine) {
    spine.clear();
    // Fewer than one step would make the parameters i / 0; a plant file may hold any value.
    if (!(steps >= 1.0))
        steps = 1.0;
    // An infinite count makes no spine; a huge one is bounded, in the step length too.
    steps = finiteCount(steps);
    int const n = copyCount(steps, false);
    if (n < 1)
        return;
    double const step = length / steps;
    spine.reserve(static_cast<std::size_t>(n) + 1);
    // The turn of a twist of 0: the same matrix a curve of 0 gives, made once.
    static mt::BaseMatrix<double> const untwisted = mt::zrotate<double>(-0.0);

    mt::BaseMatrix<double> m;
    double previous = 0.0;
    for (int i = 0; i <= n; ++i) {
        double const t = static_cast<double>(i) / n;
        if (i > 0) {
            // Each step uses the curves at its start.
            m = classicProduct(mt::xrotate<double>(-rotX.evaluate(previous) * step), m);
            m = classicProduct(mt::yrotate<double>(rotY.evaluate(previous) * step), m);
            m = classicProduct(mt::zrotate<double>(-rotZ.evaluate(previous) * step), m);
            mt::Vector const move = readZYX(moveX, moveY, moveZ, previous);
            m = classicProduct(mt::translate<double>(mt::Vector(move.x * step, move.y * step, move.z * step * zFactor)),
                               m);
        }
        // The twist turns the stored frame only, so it never accumulates along the walk.
        spine.emplace_back(t, classicProduct(twist ? mt::zrotate<double>(-twist->evaluate(t)) : untwisted, m));
        previous = t;
    }
}

// Sweep

namespace {

/// The profile segment's points as they enter every ring: x and y scaled by the profile curve and
/// taken through the profile matrix, the first point repeated for a closed segment. False when
/// the spline does not hold the points its segment claims.
bool profileRing(Spline const& profile, unsigned int first, int nu, bool closed,
                 CurveParam const& profileCurve, mt::BaseMatrix<double> const& profileMatrix,
                 std::vector<mt::Point>& ring) {
    ring.clear();
    ring.reserve(static_cast<std::size_t>(nu) + 1);
    int const read = closed ? nu : nu + 1;
    for (int j = 0; j < read; ++j) {
        double t = 0.0;
        mt::Point p;
        if (!profile.getLinearPoint(first + static_cast<unsigned int>(j), t, p))
            return false;
        double const factor = profileCurve.evaluate(t) + 1.0;
        ring.push_back(profileMatrix * mt::Point(p.x * factor, p.y * factor, 0.0));
    }
    if (closed)
        ring.push_back(ring.front());
    return true;
}

} // namespace

bool makeExtrusionMesh(OGeomStream& out, SpineFrames const& spine, CurveParam const& thickness,
                       Spline const& profile, mt::BaseMatrix<double> const& profileMatrix, double growth,
                       double scale, bool closeTip, CurveParam const& profileCurve,
                       std::vector<std::vector<mt::Point>>* rings) {
    growth = clamp(growth, 0.0, 1.0);
    if (!(growth > 1e-8) || spine.size() < 2)
        return true;

    // Spans along the spine: up to the first frame that reaches growth. The rows are the same for
    // every segment.
    std::size_t const lastFrame = spine.size() - 1;
    std::size_t nv = 1;
    while (nv < lastFrame && !(spine[nv].first >= growth))
        ++nv;
    int const rows = static_cast<int>(nv) + 1;

    // Room kept from one sweep to the next on this thread.
    thread_local std::vector<mt::Point> section, grid;
    thread_local std::vector<mt::BaseMatrix<double>> ringFrames;
    thread_local std::vector<double> texture;
    ringFrames.resize(static_cast<std::size_t>(rows));
    unsigned int first = 0;
    unsigned int const segments = profile.getSegmentCount();
    for (unsigned int s = 0; s < segments; first += profile.getSegmentPointCount(s), ++s) {
        unsigned int const count = profile.getSegmentPointCount(s);
        bool const closed = profile.isSegmentClosed(s);
        // A segment without a span sweeps no area: no patch.
        if (count == 0 || (!closed && count < 2) || count >= static_cast<unsigned int>(INT_MAX))
            continue;
        int const nu = static_cast<int>(closed ? count : count - 1);
        if (!profileRing(profile, first, nu, closed, profileCurve, profileMatrix, section))
            continue;

        // The ring frames, each scaled by the thickness at its frame. They are the same for every
        // segment, but the curves are read in this order, segment by segment, since a formula may
        // draw random numbers.
        for (int k = 0; k < rows; ++k) {
            double const parameter = spine[k].first;
            double const f = clamp(thickness.evaluate(parameter / growth), 0.0, 1.0) * scale;
            mt::BaseMatrix<double>& ring = ringFrames[static_cast<std::size_t>(k)];
            if (k == 0 || parameter <= growth) {
                ring = spine[k].second;
            } else {
                // The cut end: the frame where the spine reaches growth.
                double const before = spine[k - 1].first;
                ring =
                    mt::lerp(spine[k - 1].second, spine[k].second, (growth - before) / (parameter - before));
            }
            ring = classicProduct(mt::scale<double>(f), ring);
            // The last ring is the tip, whether it was cut or reaches growth on a frame of its own.
            if (closeTip && k == rows - 1)
                ring = classicProduct(mt::scale<double>(mt::Vector(0.0, 0.0, 0.0)), ring);
        }

        // A closed section that would face its axis in the host is written turned over.
        bool turn = false;
        if (closed) {
            SweepSide side(std::span<mt::Point const>(section.data(), static_cast<std::size_t>(nu)));
            for (mt::BaseMatrix<double> const& ring : ringFrames)
                side.add(ring);
            turn = side.facesAxis();
        }
        beginSide(out, turn);

        out << KwPatch;
        writeLinearAxis(out, nu);
        writeLinearAxis(out, rows - 1);

        // The points and the texture coordinates, each handed over as one block.
        grid.clear();
        grid.reserve(section.size() * ringFrames.size());
        for (mt::BaseMatrix<double> const& ring : ringFrames) {
            for (mt::Point const& q : section)
                grid.push_back(ring * q);
            if (rings)
                rings->emplace_back(grid.end() - static_cast<std::ptrdiff_t>(section.size()), grid.end());
        }
        out << TkPoints << '[';
        out.writePoints(grid);
        out << ']';

        texture.clear();
        texture.reserve(2 * grid.size());
        for (int k = 0; k < rows; ++k)
            for (int j = 0; j <= nu; ++j) {
                texture.push_back(static_cast<double>(j) / nu);
                texture.push_back(static_cast<double>(k));
            }
        out << TkTexCoords << '[';
        out.writeFloats(texture);
        out << ']';
        endSide(out, turn);
    }
    return true;
}

} // namespace vd
