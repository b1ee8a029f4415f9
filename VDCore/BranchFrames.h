#pragma once
/// The geometry behind a branch's link frames, as functions over plain values so that each step
/// (growth per path segment, rings along the path with pruning, node spacing and turning) can be
/// tested without a parameter set. `vd::Branch::linkCSys` reads its parameters and strings these
/// together.

#include <cstddef>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Link.h"

namespace mt {
class Integration;
}

namespace vd {

class BaseNode;
class CurveParam;
class Spline;

namespace branch {

// Growth

/// How far one path segment has grown: segments grow one after the other, so with S segments
/// and a growth fraction g segment s holds g * S - s of its length.
struct SegmentGrowth {
    bool grows = false;   ///< false: the segment makes no links at all
    bool partial = false; ///< grown to less than its full length
    double grown = 0.0;   ///< the grown fraction of the segment's path parameter, 1.0 when full
};

SegmentGrowth segmentGrowth(double growth, unsigned int segmentCount, unsigned int segment);

/// The parameter `v` relative to a length of the path (the cut or the grown length). A length of
/// 0 (a branch pruned right at its start) gives 0: the only ring then stands at the start.
double relativeParameter(double v, double length);

// Rings

/// A surface that cuts a branch off, tested in world space.
struct PruneTest {
    BaseNode const* node = nullptr; ///< null: no pruning
    mt::Matrix world;               ///< the branch's world matrix
};

/// Appends to `rings` the ring frames of one path segment (its `count` linear points from
/// `first` on), each referred to the previous one so that the rings do not twist, up to the path
/// parameter `cut`; a ring falling beyond the cut is interpolated onto it. With `prune.node` set,
/// the edge between two rings is tested against the surface and a hit lowers the cut. A partial
/// closed segment may also grow along its closing edge. A failed frame query ends the walk.
/// Returns the cut, lowered by a hit or as given.
double walkRings(Spline const& path, unsigned int first, unsigned int count, bool closed, bool partial,
                 double cut, PruneTest const& prune, std::vector<Link>& rings);

/// Scales every ring frame by thickness(v / length) * factor (see `relativeParameter`).
void scaleRings(std::vector<Link>& rings, CurveParam const& thickness, double factor, double length);

// Nodes

/// Writes into `xs` the path parameters of the nodes: node i stands where the integral of the
/// distribution from 0 reaches (i + 1) * total / (nodeCount + 1), for i below floor(nodeCount),
/// and the nodes end before the first one at or beyond `cut`. A distribution whose integral is
/// within 1e-6 of zero gives no nodes, and so does a count that is NaN or infinite; a count beyond
/// `countLimit` (vd/Count.h) is taken as that limit. `xs` is cleared first.
void nodeParameters(mt::Integration& distribution, double nodeCount, double cut, std::vector<double>& xs);

/// How one node is turned, all in radians: `screw` is the accumulated turn about the path,
/// `angle` the tilt away from it and `flap` the turn of the child about its own axis.
struct NodeTurn {
    double screw = 0.0;
    double angle = 0.0;
    double flap = 0.0;
};

/// Node arrangements; any other value leaves node frames unturned.
enum NodeArrangement : int { Whorls = 0, Pairs = 1 };

/// How many frames `turnNode` appends per node.
std::size_t childrenPerNode(int arrangement, int whorl);

/// Appends the frames that one node gives its children to `out`. Pairs: the node turned, then
/// its mirror image across the frame's x-z plane, with indices 2i and 2i + 1 and the count
/// doubled. Whorls: `whorl` members spaced by 2pi / whorl about the path, all with the node's
/// index and count; a whorl below 1 leaves the node unturned. Any other arrangement appends the
/// node unturned.
void turnNode(Link const& node, NodeTurn const& turn, int arrangement, int whorl, std::vector<Link>& out);

} // namespace branch
} // namespace vd
