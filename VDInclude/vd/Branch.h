#pragma once
/// The branch: a generator that grows along a path spline and sweeps a cross-section spline
/// along it. Its children hang on it by position: the cross-section (link type 1), the path
/// (type 2), the object repeated at the nodes along the path (type 4), the object put on the tip
/// of each open path segment (type 8); further children get type 16 and are not placed.
///
/// It keeps no data: every call reads its parameters from the parameter set.
///
/// | id | name | kind | default |
/// |---|---|---|---|
/// | 1006 | crossSection | spline | |
/// | 1007 | pathSpline | spline | |
/// | 1004 | world matrix | matrix | (places the pruning test in world space) |
/// | 1103 | growth | float | 1.0, clamped to [0, 1] after the product with 6000 |
/// | 1104 | thickness | curve | a quarter cosine from 1 down to 0 |
/// | 1106 | inheritGrowth | bool | true: growth times the inherited 6000 |
/// | 1114 | inheritThickness | bool | true: thickness times the inherited 6003 |
/// | 1120 | pruneObject | object | whose surface cuts the branch off |
/// | 1121 | pruneRelative | int | 1: curves run along the cut length, else along the grown length |
/// | 1130, 1131 | capStart, capEnd | bool | false: close the ends of a tube |
/// | 1134 | nodeThickness | bool | true: node and tip children get the thickness as 6003 |
/// | 1301 | nodeCount | float | 10.0 nodes per path segment (integer part) |
/// | 1302 | inheritDensity | bool | true: node count times the inherited 6004 |
/// | 1303 | nodeGrowth | curve | growth handed to node and tip children as 6000 |
/// | 1304 | nodeAngle | curve | tilt of node children away from the path, radians |
/// | 1305 | nodeFlap | curve | turn of each node child about its own axis, radians |
/// | 1306 | nodeDistribution | curve | density by which the nodes are spaced |
/// | 1307 | nodeScale | curve | uniform scale of node children |
/// | 1308 | nodeWhorl | int | 1 child per whorl |
/// | 1309 | nodeScrew | curve | turn about the path from node to node (golden angle) |
/// | 1310 | nodeDensity | curve | handed to node and tip children as 6004 |
/// | 1311 | nodePairs | int | 0: whorls; 1: mirrored pairs; else unturned |
/// | 1323, 1330 | useNodeGrowth, useNodeDensity | bool | true; false passes 6000 / 6004 through |

#include <string>
#include <vector>

#include "vd/Simple.h"

namespace vd {

class Branch : public virtual Simple {
public:
    Branch() = default;
    ~Branch() override = default;

    /// Runs `Simple::init`, then writes the defaults above; `size` plays no part.
    bool init(ParameterSet& params, double size) override;
    /// "Branch".
    std::string type() const override;
    /// True when both the cross-section (1006) and the path (1007) are splines.
    bool makesMesh(ParameterSet const& params) const override;
    /// Child 0 gets type 1, child 1 type 2, child 2 type 4, child 3 type 8, the rest type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// `linkCSys`, then, when `makesMesh`, `getObjMesh` over the rings just made (so a mesh
    /// needs bit 1 in `mask`). Returns the result of `linkCSys`.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& links,
                 double lod) override;

    /// `linkCSys` alone: the frames without the mesh.
    virtual int evaluateLinks(ParameterSet const& params, int mask, std::vector<LinkSegment>& links,
                              double lod);
    /// Appends, per path segment, the rings (type 1), nodes (type 4) and tip (type 8) that
    /// `mask` asks for, and returns the OR of the types appended. Missing parameters are reported
    /// on the error channel and give 0. `lod` plays no part.
    virtual int linkCSys(ParameterSet const& params, int mask, std::vector<LinkSegment>& links, double lod);
    /// Sweeps the cross-section (1006) along every type-1 segment of `links` into `out`, with
    /// the caps that 1130 and 1131 ask for. False, writing nothing, without a cross-section.
    virtual bool getObjMesh(ParameterSet const& params, OGeomStream& out,
                            std::vector<LinkSegment> const& links) const;
};

} // namespace vd
