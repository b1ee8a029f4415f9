/*
 * Sets up a branch's parameter defaults and, on evaluation, turns a path spline into link frames
 * for three kinds of children: rings along the path for the cross-section, nodes distributed along
 * it, and a tip. When both the cross-section and the path spline are present, the cross-section is
 * then swept along the rings into a patch mesh. evaluate first charges the stream's step budget,
 * then calls linkCSys, then getObjMesh, which reads the LinkPrimitive segments that linkCSys
 * appended. Growth, thickness and density can each multiply in the inherited state values, and the
 * path's segments grow one after another. The geometry itself is done by the branch:: functions of
 * BranchFrames and BranchSweep.
 */
#include "vd/Branch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "BranchFrames.h"
#include "BranchSweep.h"
#include "mt/Integration.h"
#include "SweepSide.h"
#include "vd/BaseNode.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/GeomStream.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"
#include "vd/Scalar.h"
#include "vd/Spline.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idWorld = ReservedId::World;
constexpr long idCrossSection = ReservedId::Primitive;
constexpr long idPath = ReservedId::Path;
constexpr long idGrowth = 1103;
constexpr long idThickness = 1104;
constexpr long idInheritGrowth = 1106;
constexpr long idInheritThickness = 1114;
constexpr long idPruneObject = ReservedId::Linked;
constexpr long idPruneRelative = 1121;
constexpr long idCapStart = 1130;
constexpr long idCapEnd = 1131;
constexpr long idNodeThickness = 1134;
constexpr long idNodeCount = 1301;
constexpr long idInheritDensity = 1302;
constexpr long idNodeGrowth = 1303;
constexpr long idNodeAngle = 1304;
constexpr long idNodeFlap = 1305;
constexpr long idNodeDistribution = 1306;
constexpr long idNodeScale = 1307;
constexpr long idNodeWhorl = 1308;
constexpr long idNodeScrew = 1309;
constexpr long idNodeDensity = 1310;
constexpr long idNodePairs = 1311;
constexpr long idUseNodeGrowth = 1323;
constexpr long idUseNodeDensity = 1330;
// linkCSys reads these three state ids as the inherited growth, thickness and density, which the
// inherit switches multiply in.
constexpr long idStateGrowth = ReservedId::Growth;
constexpr long idStateThickness = ReservedId::Thickness;
constexpr long idStateDensity = ReservedId::Density;

/// Reports a missing parameter and answers the failed result.
int missing(char const* names) {
    // The message is the missing-parameter prefix, then "Branch::", then the given names.
    msg.error(std::string(ERROR_PARAMETER_MISSING) + "Branch::" + names);
    // 0 carries no link-type bits, so a caller returning it serves no links.
    return 0;
}

/// The thickness default: a quarter cosine from 1 at the base to 0 at the tip, baked into five
/// vertices so that it evaluates without a formula.
CurveParam defaultThickness() {
    CurveParam curve(-std::numbers::pi, std::numbers::pi, 0.0, std::numbers::pi / 2, "cos");
    curve.bakeExpression(5, Interpolation(1));
    return curve;
}

} // namespace

// Description

bool Branch::init(ParameterSet& params, double size) {
    // The base defaults come first; if they fail, none of the branch defaults are set.
    if (!Simple::init(params, size))
        return false;
    double const pi = std::numbers::pi;
    params.setFloat(idGrowth, 1.0);
    params.setCurve(idThickness, defaultThickness());
    params.setBool(idInheritGrowth, true);
    params.setBool(idInheritThickness, true);
    // 1 makes the curves along the branch run over the cut length (see linkCSys); any other value
    // uses the grown length.
    params.setInt(idPruneRelative, 1);
    params.setBool(idCapStart, false);
    params.setBool(idCapEnd, false);
    params.setBool(idNodeThickness, true);
    // Multiplied by the inherited density when idInheritDensity is set, then bounded, in linkCSys.
    params.setFloat(idNodeCount, 10.0);
    params.setBool(idInheritDensity, true);
    params.setCurve(idNodeGrowth, CurveParam(0.0, 1.0, 0.5, 0.5, 0.0, Interpolation(1)));
    params.setCurve(idNodeAngle, CurveParam(0.0, pi, pi / 2, pi / 2, "id"));
    params.setCurve(idNodeFlap, CurveParam(-pi / 2, pi, 0.0, 0.0, "id"));
    params.setCurve(idNodeDistribution, CurveParam(0.0, 1.0, 0.0, 0.5, 0.2, Interpolation(0)));
    params.setCurve(idNodeScale, CurveParam(0.0, 4.0, 1.0, 1.0, "id"));
    params.setInt(idNodeWhorl, 1);
    // The golden angle, which keeps successive nodes from shading each other.
    double const golden = 2.0 * pi * 0.6180339;
    // The screw adds up from node to node in linkCSys, so with this default each node turns one
    // golden angle further than the last.
    params.setCurve(idNodeScrew, CurveParam(0.0, 2.0 * pi, golden, golden, "id"));
    params.setCurve(idNodeDensity, CurveParam(0.0, 4.0, 1.0, 1.0, "id"));
    // Arrangement 0 is Whorls in BranchFrames.h; with a whorl of 1, each node then gives one
    // child, turned by screw, angle and flap.
    params.setInt(idNodePairs, 0);
    params.setBool(idUseNodeGrowth, true);
    params.setBool(idUseNodeDensity, true);
    return true;
}

std::string Branch::type() const {
    return "Branch";
}

bool Branch::makesMesh(ParameterSet const& params) const {
    return params.getSpline(idCrossSection, nullptr) != nullptr &&
           params.getSpline(idPath, nullptr) != nullptr;
}

bool Branch::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                              unsigned int nChildren) const {
    // The link type goes by the child's slot: cross-section, path, distributed nodes, tip, and
    // LinkOther for any further child. Flags are appended, never cleared.
    static constexpr LinkTypeFlag byPosition[] = {LinkPrimitive, LinkPath, LinkDistributed, LinkEnd};
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i < std::size(byPosition) ? byPosition[i] : LinkOther);
    return true;
}

// Evaluation

int Branch::evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& links,
                     double lod) {
    // Every point of the path is a ring to walk, with or without a surface to sweep.
    if (out.budget()) {
        // One step per point of every path segment, charged before any link is made; a refused
        // charge returns 0 with no links and no mesh.
        long long rings = 0;
        if (Spline const* path = params.getSpline(idPath, nullptr))
            for (unsigned int s = 0; s < path->getSegmentCount(); ++s)
                rings += path->getSegmentPointCount(s);
        if (!out.takeSteps(rings))
            return 0;
    }
    // Links come first because getObjMesh sweeps the ring segments this call appends.
    int const served = linkCSys(params, mask, links, lod);
    // getObjMesh sweeps only LinkPrimitive segments, and linkCSys adds those only when mask
    // includes LinkPrimitive, so a mask without it gives no surface.
    if (makesMesh(params))
        getObjMesh(params, out, links);
    return served;
}

// The same link work as evaluate, with no budget charge and no mesh.
int Branch::evaluateLinks(ParameterSet const& params, int mask, std::vector<LinkSegment>& links, double lod) {
    return linkCSys(params, mask, links, lod);
}

int Branch::linkCSys(ParameterSet const& params, int mask, std::vector<LinkSegment>& links, double) {
    double const inheritedGrowth = params.getFloat(idStateGrowth, nullptr);
    double const inheritedThickness = boundSize(params.getFloat(idStateThickness, nullptr));
    double const inheritedDensity = params.getFloat(idStateDensity, nullptr);

    double growth = params.getFloat(idGrowth, nullptr);
    if (params.getBool(idInheritGrowth, nullptr))
        growth *= inheritedGrowth;
    // Clamped after inheritance: growth 0.5 with an inherited 0.6 gives 0.3, and 1.5 with an
    // inherited 1 gives 1.
    growth = clamp(growth, 0.0, 1.0);
    // Without inheritance the thickness curve's values are used as they stand.
    double const thicknessFactor = params.getBool(idInheritThickness, nullptr) ? inheritedThickness : 1.0;
    bool const nodeThickness = params.getBool(idNodeThickness, nullptr);
    bool const useNodeGrowth = params.getBool(idUseNodeGrowth, nullptr);
    bool const useNodeDensity = params.getBool(idUseNodeDensity, nullptr);

    Spline const* path = params.getSpline(idPath, nullptr);
    CurveParam const* thickness = params.getCurve(idThickness, nullptr);
    CurveParam const* nodeGrowth = params.getCurve(idNodeGrowth, nullptr);
    CurveParam const* nodeDensity = params.getCurve(idNodeDensity, nullptr);
    branch::PruneTest prune;
    prune.node = params.getObject(idPruneObject, nullptr);
    bool const pruneRelative = params.getInt(idPruneRelative, nullptr) == 1;
    prune.world = params.getMatrix(idWorld, nullptr);
    // The checks follow the reads, and a failed one returns before any link is appended.
    if (!path)
        return missing("pathSpline");
    if (!thickness)
        return missing("thickness");
    if (!nodeGrowth)
        return missing("nodeGrowth");
    if (!nodeDensity)
        return missing("nodeDensity");

    double nodeCount = params.getFloat(idNodeCount, nullptr);
    bool const inheritDensity = params.getBool(idInheritDensity, nullptr);
    int const nodeWhorl = params.getInt(idNodeWhorl, nullptr);
    int const nodePairs = params.getInt(idNodePairs, nullptr);
    CurveParam const* nodeDistribution = params.getCurve(idNodeDistribution, nullptr);
    CurveParam const* nodeScale = params.getCurve(idNodeScale, nullptr);
    if (!nodeDistribution || !nodeScale)
        return missing("nodeDistribution,nodeScale,thickness");
    if (inheritDensity)
        nodeCount *= inheritedDensity;
    // Bounded once here, so the count handed to the children is the count of nodes made.
    nodeCount = finiteCount(nodeCount);

    unsigned int const segmentCount = path->getSegmentCount();
    int result = 0;
    // A running index of each segment's first point in the path's flat point list, which walkRings
    // addresses.
    unsigned int first = 0;
    std::vector<double> nodeParams;
    std::vector<mt::Matrix> nodeFrames;
    std::vector<Link> nodes;
    // Each segment adds its own link segments, and the link-type bits of all segments are ORed
    // together into the result.
    for (unsigned int s = 0; s < segmentCount; ++s) {
        unsigned int const count = path->getSegmentPointCount(s);
        bool const closed = path->isSegmentClosed(s);
        unsigned int const segmentFirst = first;
        first += count;

        // With growth 0.75 and two segments: segment 0 gets 1.5, full and set to 1, and segment 1
        // gets 0.5, partial. With growth 0.5, segment 1 gets 0 and is skipped.
        branch::SegmentGrowth const g = branch::segmentGrowth(growth, segmentCount, s);
        if (!g.grows)
            continue;
        double cut = g.grown;

        // Rings are walked for pruning too: a hit moves the cut that nodes and tip obey.
        LinkSegment rings(LinkPrimitive);
        // When neither rings nor pruning are asked for, the walk is skipped and the cut stays at
        // the grown fraction. The extra slot is for the closing edge of a partial closed segment.
        if ((mask & LinkPrimitive) || prune.node) {
            rings.links.reserve(count + 1);
            cut = branch::walkRings(*path, segmentFirst, count, closed, g.partial, cut, prune, rings.links);
        }
        // Curves along the branch run over the cut length or over the grown length.
        double const length = pruneRelative ? cut : g.grown;
        if ((mask & LinkPrimitive) && !rings.links.empty()) {
            branch::scaleRings(rings.links, *thickness, thicknessFactor, length);
            // A partly grown closed path gives open rings, so the sweep does not wrap back to the
            // start.
            rings.closed = !g.partial && closed;
            links.push_back(std::move(rings));
            result |= LinkPrimitive;
        }

        // The state values handed to node and tip children: thickness and growth along the
        // branch at u, density at the path parameter x.
        auto const childLink = [&](mt::Matrix const& frame, double v, int n, int index, double u,
                                   double uGrowth, double x) {
            // Read last to first, in a fixed order: a formula's rnd draws as its curve is read.
            double const density = useNodeDensity ? nodeDensity->evaluate(x) : inheritedDensity;
            // Scaled by the grown fraction, so children of a partly grown segment get less growth.
            double const growth = useNodeGrowth ? nodeGrowth->evaluate(uGrowth) * g.grown : inheritedGrowth;
            // With node thickness off, the inherited thickness is passed on unchanged, without the
            // factor.
            return Link(frame, v, n, index,
                        nodeThickness ? thickness->evaluate(u) * thicknessFactor : inheritedThickness, growth,
                        density);
        };

        // A count bounded down to 0 makes no nodes.
        if ((mask & LinkDistributed) && nodeCount > 0) {
            CurveParamIntegration distribution(*nodeDistribution);
            // Node parameters stop before the cut, so nodes beyond a prune hit are not made.
            branch::nodeParameters(distribution, nodeCount, cut, nodeParams);
            // Each child is told floor(nodeCount) as its count, even when the cut leaves fewer
            // nodes.
            int const m = static_cast<int>(std::floor(nodeCount));
            // The nodes rise along the path: their frames come from one walk along it.
            nodeFrames.resize(nodeParams.size());
            // uniformSpaces writes into the frames already sized, one per node parameter.
            path->uniformSpaces(nodeParams, s, true, nodeFrames);
            // Cleared because the node list is reused from segment to segment.
            nodes.clear();
            for (std::size_t i = 0; i < nodeParams.size(); ++i) {
                double const x = nodeParams[i];
                // u is the node's parameter relative to the curve length and is used both for
                // thickness and for node growth.
                double const u = branch::relativeParameter(x, length);
                mt::Matrix frame = nodeFrames[i];
                double const k = nodeScale->evaluate(u);
                mt::scale(frame, mt::Vector(k, k, k));
                nodes.push_back(childLink(frame, x, m, static_cast<int>(i), u, u, x));
            }

            // These three curves are checked only when nodes are made.
            CurveParam const* nodeAngle = params.getCurve(idNodeAngle, nullptr);
            CurveParam const* nodeFlap = params.getCurve(idNodeFlap, nullptr);
            CurveParam const* nodeScrew = params.getCurve(idNodeScrew, nullptr);
            if (!nodeAngle || !nodeFlap || !nodeScrew)
                return missing("nodeAngle,nodeFlap,nodeScrew");

            // A whorl shares the bound on the children of one segment with the nodes it repeats.
            int const whorl =
                boundCount(nodeWhorl, countLimit / static_cast<int>(std::max<std::size_t>(nodes.size(), 1)));
            LinkSegment turned(LinkDistributed);
            turned.closed = closed;
            // childrenPerNode gives exactly what turnNode appends per node, so this reservation
            // fits.
            turned.links.reserve(nodes.size() * branch::childrenPerNode(nodePairs, whorl));
            branch::NodeTurn turn;
            // The screw starts at pi and each node adds its own screw before it is turned: with
            // the default, node 0 turns by pi plus one golden angle and node 1 by pi plus two.
            turn.screw = std::numbers::pi;
            for (Link const& node : nodes) {
                turn.screw += nodeScrew->evaluate(node.v);
                // Angle and flap are negated before turnNode rotates by them.
                turn.angle = -nodeAngle->evaluate(node.v);
                turn.flap = -nodeFlap->evaluate(node.v);
                branch::turnNode(node, turn, nodePairs, whorl, turned.links);
            }
            // An empty node segment is left out, unlike the tip segment.
            if (!turned.links.empty()) {
                links.push_back(std::move(turned));
                result |= LinkDistributed;
            }
        }

        if (mask & LinkEnd) {
            // The tip segment is pushed even when empty, so LinkEnd is set whenever it is asked
            // for.
            LinkSegment tip(LinkEnd);
            // Closed segments and cuts at about 0 get no tip. With full growth and no prune hit,
            // cut and grown are 1, so thickness, node growth and density are all read at 1.
            if (!closed && cut > 1e-08)
                tip.links.push_back(childLink(path->uniformSpace(cut, s, true), g.grown,
                                              static_cast<int>(segmentCount), static_cast<int>(s), 1.0 / cut,
                                              1.0 / g.grown, 1.0));
            links.push_back(std::move(tip));
            result |= LinkEnd;
        }
    }
    return result;
}

bool Branch::getObjMesh(ParameterSet const& params, OGeomStream& out,
                        std::vector<LinkSegment> const& links) const {
    // Without a cross-section nothing is written and false is returned.
    Spline const* section = params.getSpline(idCrossSection, nullptr);
    if (!section)
        return false;
    bool const capStart = params.getBool(idCapStart, nullptr);
    bool const capEnd = params.getBool(idCapEnd, nullptr);
    // May be null, and then capped answers false, so no caps are written.
    CurveParam const* thickness = params.getCurve(idThickness, nullptr);

    // The cross-section is read once and swept along every ring segment.
    std::vector<mt::Point> points(section->getLinearPointCount());
    for (unsigned int i = 0; i < points.size(); ++i) {
        double t = 0.0;
        // Points are read by linear index; their parameter is not needed.
        section->getLinearPoint(i, t, points[i]);
    }
    unsigned int const sectionSegments = section->getSegmentCount();

    // A pointed end (thickness 0 there) is left open.
    auto const capped = [&](double v) { return thickness && std::fabs(thickness->evaluate(v)) > 1e-08; };

    // Each ring segment gets its own sweep for every section segment.
    for (LinkSegment const& rings : links) {
        if (rings.type != LinkPrimitive)
            continue;
        std::size_t first = 0;
        // Each section segment takes the next run of points from the flat list.
        for (unsigned int c = 0; c < sectionSegments; ++c) {
            std::size_t const count = section->getSegmentPointCount(c);
            bool const closed = section->isSegmentClosed(c);
            // A segment claiming more points than the spline holds is left out.
            if (first + count > points.size())
                break;
            std::span<mt::Point const> const outline(points.data() + first, count);
            first += count;
            // A closed section that would face its axis in the host is written turned over, its
            // caps with it.
            bool const turn = closed && branch::facesAxis(outline, rings);
            // beginSide and endSide bracket each sweep with the same turn flag.
            beginSide(out, turn);
            // Caps are written only when the sweep wrote a patch, the section is closed and the
            // rings are open; a closed ring tube has no ends.
            if (branch::writeSweep(out, outline, closed, rings) && closed && !rings.closed) {
                // The start cap faces forward and the end cap is reversed, so the two face
                // opposite ways; the end is tested at the last ring's path parameter.
                if (capStart && capped(0.0))
                    branch::writeCap(out, outline, rings.links.front().frame, false, "C1");
                if (capEnd && capped(rings.links.back().v))
                    branch::writeCap(out, outline, rings.links.back().frame, true, "C2");
            }
            endSide(out, turn);
        }
    }
    return true;
}

} // namespace vd
