/*
 * Records a version-4 conversion so tests can inspect it afterwards. Each override below writes
 * one `LoaderCall` through the inherited `record` and returns through `answer`, so the `refuse`,
 * `capacity` and `uniqueNames` settings of `RecordingBase` apply here as well. `createSpline` and
 * `createCircle` first copy their spline into `splines_` under the requested name, then hand on to
 * the base. A later `getObject` for that name builds an `OwnedSplineNode` from the copy.
 * `ownSettings` points the converter at a parameter set it holds itself.
 */
#pragma once
// A version-4 converter that builds nothing and remembers every call made to it, with its
// arguments, in call order: the shared operations as `RecordingLoader` records them, and the
// eight version-4 operations below. Each answers the name it was asked for. A branch whose path
// names nothing made so far, a phyllotaxis without a path and a curvature spline without a name
// fail, as the operations' contracts say. `getObject` answers a node over the spline made by
// `createSpline` or `createCircle` under that name.

#include <map>
#include <memory>
#include <string>

#include "RecordingLoader.h"
#include "vd/BaseNode.h"
#include "vd/ParameterSetData.h"
#include "vd/SplineData.h"
#include "vd/VdrToVd4Loader.h"

namespace loadertest {

/// A node that answers one spline it owns, and nothing else.
class OwnedSplineNode : public vd::BaseNode {
public:
    // Copies the spline in, so the node stays valid after the converter's map entry is replaced or
    // the converter is gone.
    explicit OwnedSplineNode(vd::SplineData const& s) { spline.copyFrom(s); }
    std::string getName() const override { return "spline"; }
    // Both matrices are default-constructed values; the node has no placement of its own.
    mt::Matrix getWorldToObject() const override { return {}; }
    mt::Matrix getParentToObject() const override { return {}; }
    // Points into the node's own member, so the pointer lives exactly as long as this node.
    vd::Spline const* getObjSpline() const override { return &spline; }
    // Answers -1.0 for every ray, whatever its origin, direction or flag.
    double intersect(mt::Point const&, mt::Vector const&, bool) const override { return -1.0; }

    vd::SplineData spline;
};

class RecordingConverter : public RecordingBase<vd::VdrToVd4Loader> {
public:
    using vd::VdrToVd4Loader::setSettings;

    /// Settings of the converter's own, in use from now on: for conversions driven without a load.
    vd::ParameterSetData& ownSettings() {
        // Stores a pointer to the member `own_`, so these settings are valid only while this
        // converter lives; each call installs the same object again.
        setSettings(&own_);
        return own_;
    }

    // Branch, in the argument order of `createBranch`.
    enum BranchCurve { Thickness, NodeAngle, NodeGrowth, NodeFlap, NodeDistribution, NodeScale, NodeScrew,
                       NodeDensity };
    enum BranchFlag { InheritGrowth, InheritThickness, NodeThicknessFlag, NodeWhorl, InheritDensity,
                      UseNodeGrowth, UseNodeDensity };

    std::string createCircle(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        vd::SplineData circle;
        // Segment counts below 3 are raised to 3, so 0 or -5 give a three-point circle, while the
        // recorded call still keeps the segment count as given.
        circle.circle(radius, static_cast<unsigned int>(segments < 3 ? 3 : segments));
        // `operator[]` creates or overwrites the entry, so a later spline under the same name
        // replaces the earlier one. The copy is kept even when `answer` then refuses the name.
        splines_[name].copyFrom(circle);
        return RecordingBase::createCircle(name, matrix, radius, segments);
    }
    std::string createSpline(std::string const& name, bool profile, Matrix const& matrix,
                             vd::ImportSplineType type, unsigned int subdivision,
                             vd::Spline const& spline) override {
        // Kept before recording, under the requested name, whatever name the base answers.
        splines_[name].copyFrom(spline);
        return RecordingBase::createSpline(name, profile, matrix, type, subdivision, spline);
    }
    using RecordingBase::createSpline;

    std::string createNull(vd::ComponentParams const& params) override {
        recordComponent("createNull", params);
        return answer(params.name);
    }
    std::string createBranch(vd::ComponentParams const& params, std::string const& crossSection,
                             std::string const& path, double growth, bool inheritGrowth, bool inheritThickness,
                             bool nodeThickness, vd::CurveParam const& thickness, double nodeCount, bool nodeWhorl,
                             bool inheritDensity, vd::CurveParam const& nodeAngle, bool useNodeGrowth,
                             vd::CurveParam const& nodeGrowth, vd::CurveParam const& nodeFlap,
                             vd::CurveParam const& nodeDistribution, vd::CurveParam const& nodeScale,
                             vd::CurveParam const& nodeScrew, bool useNodeDensity,
                             vd::CurveParam const& nodeDensity, int nodePreset) override {
        // The call is recorded even when the branch then fails, so tests can inspect refused
        // branches too.
        LoaderCall& c = recordComponent("createBranch", params);
        c.other = crossSection;
        c.path = path;
        c.numbers = {growth, nodeCount};
        c.flags = {inheritGrowth, inheritThickness, nodeThickness, nodeWhorl,
                   inheritDensity, useNodeGrowth, useNodeDensity};
        c.curves = {thickness, nodeAngle, nodeGrowth, nodeFlap, nodeDistribution, nodeScale, nodeScrew, nodeDensity};
        c.ints = {nodePreset};
        // The path must be a name some create call has answered, e.g. after `createSpline("P")`
        // answered "P", path "P" succeeds and "Q" answers the empty name. With `uniqueNames` this
        // means the suffixed answer, such as "P_2".
        return path.empty() || !made(path) ? std::string() : answer(params.name);
    }
    std::string createPhyllotaxis(vd::ComponentParams const& params, std::string const& path, double number,
                                  vd::CurveParam const& divergenceAngle, vd::CurveParam const& elementScale,
                                  double scaleSpacing, bool fractionalCount, bool makeMesh,
                                  vd::CurveParam const& tiltAngle, bool followSpline) override {
        LoaderCall& c = recordComponent("createPhyllotaxis", params);
        c.other = path;
        c.numbers = {number, scaleSpacing};
        c.flags = {fractionalCount, makeMesh, followSpline};
        c.curves = {divergenceAngle, elementScale, tiltAngle};
        // Unlike a branch, any non-empty path is accepted, whether or not it names an object made
        // so far.
        return path.empty() ? std::string() : answer(params.name);
    }
    std::string createHydra(vd::ComponentParams const& params, double number, double radius, bool fractionalCount,
                            vd::CurveParam const& ringAngle, vd::CurveParam const& bendAngle, int hydraMode,
                            vd::CurveParam const& spinAngle, vd::CurveParam const& elementScale) override {
        LoaderCall& c = recordComponent("createHydra", params);
        c.numbers = {number, radius};
        c.flags = {fractionalCount};
        c.ints = {hydraMode};
        c.curves = {ringAngle, bendAngle, spinAngle, elementScale};
        return answer(params.name);
    }
    std::string createTropism(std::string const& name, int tropismMode, int tropismAxis,
                              vd::CurveParam const& tropismStrength) override {
        // Tropism and curvature carry a bare name rather than component parameters, so their call
        // holds a default matrix and default `params`.
        LoaderCall& c = record("createTropism", name);
        c.ints = {tropismMode, tropismAxis};
        c.curves = {tropismStrength};
        return answer(name);
    }
    std::string createCurvature(std::string const& name, double steps, bool fractionalCount, double zStretch,
                                double length, vd::CurveParam const& rotX, vd::CurveParam const& rotY,
                                vd::CurveParam const& rotZ, vd::CurveParam const& tranX, vd::CurveParam const& tranY,
                                vd::CurveParam const& tranZ) override {
        LoaderCall& c = record("createCurvature", name);
        c.numbers = {steps, zStretch, length};
        c.flags = {fractionalCount};
        c.curves = {rotX, rotY, rotZ, tranX, tranY, tranZ};
        return name.empty() ? std::string() : answer(name);
    }
    std::string createFFD(vd::ComponentParams const& params, Points const& points) override {
        // The control points are stored as handed in, in order.
        recordComponent("createFFD", params).points = points;
        return answer(params.name);
    }
    std::unique_ptr<vd::BaseNode> getObject(std::string const& name) const override {
        // Looks up by the requested name, so with `uniqueNames` a suffixed answer such as "S_2"
        // finds nothing.
        auto const it = splines_.find(name);
        if (it == splines_.end())
            return nullptr;
        // A fresh node for each call; the caller owns it and its copy of the spline.
        return std::make_unique<OwnedSplineNode>(it->second);
    }

private:
    LoaderCall& recordComponent(std::string const& op, vd::ComponentParams const& params) {
        // `params` is copied whole, so tests read every component setting from `c.params` as well
        // as the name and matrix.
        LoaderCall& c = record(op, params.name, params.matrix);
        c.params = params;
        return c;
    }

    // Keyed by requested name; at most one spline per name, the latest.
    std::map<std::string, vd::SplineData> splines_;
    // Owned here so that `ownSettings` can point the converter at it for as long as the converter
    // lives.
    vd::ParameterSetData own_;
};

/// The points of a recorded spline, in order.
inline std::vector<mt::Point> splinePoints(LoaderCall const& c) {
    // Walks the spline's linear points from index 0 to `getLinearPointCount()`; an empty spline
    // gives an empty vector.
    std::vector<mt::Point> out;
    for (unsigned int i = 0; i < c.spline.getLinearPointCount(); ++i) {
        double t = 0.0;
        mt::Point p;
        // `t` is handed in on every step and not read afterwards; only the point is kept.
        c.spline.getLinearPoint(i, t, p);
        out.push_back(p);
    }
    return out;
}

/// The vertices (x, y) of a curve, in order.
inline std::vector<std::pair<double, double>> curveVertices(vd::CurveParam const& c) {
    std::vector<std::pair<double, double>> out;
    // Pairs each control vertex's x and y in index order, e.g. a two-vertex curve gives
    // {(x0,y0),(x1,y1)}.
    for (unsigned int i = 0; i < c.getCvCount(); ++i)
        out.emplace_back(c.getCv(i)->getX(), c.getCv(i)->getY());
    return out;
}

} // namespace loadertest
