/*
 * Carries out the geometry steps declared in BranchFrames.h as free functions with no shared
 * state. For each path segment, Branch::linkCSys calls segmentGrowth, walkRings and scaleRings,
 * then nodeParameters and turnNode. walkRings is the only one that touches a spline and a prune
 * surface; the others work on plain numbers and frames.
 */
#include "BranchFrames.h"

#include <cmath>
#include <numbers>

#include "mt/Integration.h"
#include "vd/BaseNode.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Spline.h"

namespace vd::branch {

// Growth

SegmentGrowth segmentGrowth(double growth, unsigned int segmentCount, unsigned int segment) {
    SegmentGrowth g;
    // With growth 0.75 and two segments, segment 0 gets 1.5 and segment 1 gets 0.5.
    g.grown = growth * segmentCount - segment;
    if (g.grown < 1e-08)
        return g;
    g.grows = true;
    // The tolerance lets values just under 1 count as full growth.
    g.partial = g.grown < 0.99999999;
    if (!g.partial)
        g.grown = 1.0;
    return g;
}

double relativeParameter(double v, double length) {
    return length == 0.0 ? 0.0 : v / length;
}

// Rings

double walkRings(Spline const& path, unsigned int first, unsigned int count, bool closed, bool partial,
                 double cut, PruneTest const& prune, std::vector<Link>& rings) {
    // The first point's frame is the reference for the first step, so the first ring is referred
    // to itself.
    Link last;
    double t = 0.0;
    // A failure here also fails the first step below, which ends the walk.
    path.getLinearSpace(first, t, last.frame);

    // The extra step revisits the first point, so that a partly grown closed path can grow along
    // its closing edge.
    unsigned int const bound = (partial && closed) ? count + 1 : count;
    std::size_t const start = rings.size();
    for (unsigned int j = 0; j < bound; ++j) {
        mt::Matrix frame;
        if (!path.getLinearSpace(j < count ? first + j : first, last.frame, t, frame))
            break;
        // The revisited first point reports its start parameter, so the closing step is set to the
        // end of the path at 1.
        if (j == count)
            t = 1.0;

        // From the second point on, the edge from the last ring to this point is tested in world
        // space.
        if (j > 0 && prune.node) {
            mt::Point const p0 = prune.world * last.frame.getPosition();
            mt::Point const p1 = prune.world * frame.getPosition();
            mt::Vector const dir = p1 - p0;
            double const d = prune.node->intersect(p0, dir, true);
            if (d > 0) {
                if (std::fabs(d) > 0.0001) {
                    // The hit is scaled from the edge into path parameter: for last.v 0.2, t 0.4
                    // and a hit at half the edge's length, the cut becomes 0.3.
                    cut = last.v + (t - last.v) * d / dir.length();
                } else {
                    // A hit at the previous ring cuts there and ends the walk without appending a
                    // ring.
                    cut = last.v;
                    break;
                }
            }
        }

        bool end;
        Link ring;
        // Past the cut with a ring already made, the frame is interpolated onto the cut: prev.v
        // 0.2, t 0.4 and cut 0.3 give a = 0.5. A first point beyond the cut is kept as it is.
        if (t > cut && rings.size() > start) {
            Link const& prev = rings.back();
            double const a = (cut - prev.v) / (t - prev.v);
            ring = Link(mt::lerp(prev.frame, frame, a), cut, static_cast<int>(count),
                        static_cast<int>(first + j), 1.0, 1.0, 1.0);
            end = true;
        } else {
            ring = Link(frame, t, static_cast<int>(count), static_cast<int>(first + j), 1.0, 1.0, 1.0);
            // Reaching the cut within 1e-8 ends the walk after this ring.
            end = cut - t < 1e-08;
        }
        rings.push_back(ring);
        last = ring;
        if (end)
            break;
    }
    return cut;
}

void scaleRings(std::vector<Link>& rings, CurveParam const& thickness, double factor, double length) {
    for (Link& ring : rings)
        mt::scale(ring.frame, thickness.evaluate(relativeParameter(ring.v, length)) * factor);
}

// Nodes

void nodeParameters(mt::Integration& distribution, double nodeCount, double cut, std::vector<double>& xs) {
    xs.clear();
    nodeCount = finiteCount(nodeCount);
    // The negated test also rejects NaN; a count below 1 makes no nodes.
    if (!(nodeCount >= 1.0))
        return;
    double const total = distribution.integrateOver(0.0, 1.0);
    if (!(std::fabs(total) > 1e-06))
        return;
    // The step uses the unrounded count, so a fractional count spreads whole nodes more tightly.
    double const step = total / (nodeCount + 1.0);
    double const m = std::floor(nodeCount);
    double x = 0.0;
    for (double i = 0; i < m; ++i) {
        // Each call advances x from the last node until the integral grows by one step.
        x = distribution.integrateUntil(x, 1.0, step);
        if (x >= cut)
            break;
        xs.push_back(x);
    }
}

std::size_t childrenPerNode(int arrangement, int whorl) {
    // These counts match what turnNode appends for each arrangement.
    if (arrangement == Pairs)
        return 2;
    if (arrangement == Whorls && whorl >= 1)
        return static_cast<std::size_t>(whorl);
    return 1;
}

void turnNode(Link const& node, NodeTurn const& turn, int arrangement, int whorl, std::vector<Link>& out) {
    // Each turn pre-multiplies: the screw about the path acts first, then the tilt, then the flap.
    auto const turned = [&](Link link, double screw, bool mirrored) {
        mt::zrotate(link.frame, screw);
        if (mirrored)
            mt::scale(link.frame, mt::Vector(1.0, -1.0, 1.0));
        mt::xrotate(link.frame, turn.angle);
        mt::zrotate(link.frame, turn.flap);
        return link;
    };

    if (arrangement == Pairs) {
        Link first = turned(node, -turn.screw, false);
        Link second = turned(node, -turn.screw, true);
        // Each pair gets its own two indices, so children of one node stay distinct.
        first.index = 2 * node.index;
        second.index = 2 * node.index + 1;
        first.count = second.count = 2 * node.count;
        out.push_back(first);
        out.push_back(second);
    } else if (arrangement == Whorls && whorl >= 1) {
        double const spacing = 2.0 * std::numbers::pi / whorl;
        for (int w = 0; w < whorl; ++w)
            out.push_back(turned(node, -turn.screw + w * spacing, false));
    } else {
        out.push_back(node);
    }
}

} // namespace vd::branch
