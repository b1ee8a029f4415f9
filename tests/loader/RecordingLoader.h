#pragma once
// A loader that builds nothing and remembers every call made to it, with its arguments, in call
// order. Each create operation answers the name it was asked for, unless that name is listed in
// `refuse`, which makes it answer the empty name as a failed creation does. Shared by the loader
// tests, the plant-file fuzz target and the plant-file benchmark.

#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ClassicSpline.h"
#include "mt/Color.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"
#include "vd/ComponentParams.h"
#include "vd/CurveParam.h"
#include "vd/Mesh.h"
#include "vd/SplineData.h"
#include "vd/VdrLoader.h"
#include "vd/VdrMaterial.h"

namespace loadertest {

/// One call: its operation name and its arguments sorted by kind, each kind in argument order.
struct LoaderCall {
    std::string op;
    /// The requested name; the child of `insertUnder`, the object of `addMaterial`, the
    /// parameters' name of a classic component.
    std::string name;
    /// The parent of `insertUnder`; the primitive of a tree, horn, leaf or revo; the cross-section
    /// of a branch and the path of a phyllotaxis.
    std::string other;
    /// The path of a branch.
    std::string path;
    mt::Matrix matrix;
    std::vector<double> numbers;
    /// Ints, unsigned counts, 16-bit words and spline types.
    std::vector<long> ints;
    std::vector<bool> flags;
    std::vector<mt::Point> points;
    /// A copy of the spline handed to the spline form of `createSpline`.
    vd::SplineData spline;
    vd::ComponentParams params;
    std::vector<vd::CurveParam> curves;
    vd::ClassicSpline classic;
    vd::VdrMaterial material;
    /// Texture scale and offset of `addMaterial`.
    std::vector<mt::Vector> vectors;
    mt::Color color;
    /// `createMesh`: the mesh's counts; its points go to `points`.
    unsigned int meshPoints = 0;
    unsigned int meshPolygons = 0;
};

/// The recording of every operation a loader and a converter share; `Base` is the loader class
/// whose operations are recorded.
template <typename Base> class RecordingBase : public Base {
public:
    using Base::createSpline;
    using Matrix = mt::BaseMatrix<double>;
    using Points = std::vector<mt::Point>;

    std::vector<LoaderCall> calls;
    std::vector<int> frameCounts;
    /// Requested names that the create operations refuse.
    std::set<std::string> refuse;
    /// Objects whose `addMaterial` answers false.
    std::set<std::string> refuseMaterials;
    /// When set, a name answered before is answered with "_2", "_3", ... appended (the first that
    /// is free), as a loader that keeps its objects under unique names does.
    bool uniqueNames = false;
    /// Create operations after this many made objects answer the empty name, as a loader out of
    /// room would.
    std::size_t capacity = std::numeric_limits<std::size_t>::max();
    /// When clear, calls are only counted, for walks too large to keep.
    bool keepCalls = true;
    std::size_t callCount = 0;

    /// The calls of one operation, in order.
    std::vector<LoaderCall> callsOf(std::string const& op) const {
        std::vector<LoaderCall> out;
        for (LoaderCall const& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    /// True when the recorded insertions hang some object, through any chain of parents, under
    /// itself.
    bool hangsUnderItself() const {
        std::map<std::string, std::vector<std::string>> parents;
        for (LoaderCall const& c : calls)
            if (c.op == "insertUnder" && !c.other.empty())
                parents[c.name].push_back(c.other);
        // Depth-first up the parent links on a stack of our own; a name met again while still
        // on the path closes a loop.
        enum Colour { OnPath, Done };
        std::map<std::string, Colour> colour;
        for (auto const& [start, ignored] : parents) {
            if (colour.contains(start))
                continue;
            std::vector<std::pair<std::string const*, std::size_t>> path{{&start, 0}};
            colour[start] = OnPath;
            while (!path.empty()) {
                auto& [name, next] = path.back();
                auto const up = parents.find(*name);
                if (up == parents.end() || next == up->second.size()) {
                    colour[*name] = Done;
                    path.pop_back();
                    continue;
                }
                std::string const& parent = up->second[next++];
                auto const seen = colour.find(parent);
                if (seen != colour.end() && seen->second == OnPath)
                    return true;
                if (seen == colour.end()) {
                    colour[parent] = OnPath;
                    path.emplace_back(&parent, 0);
                }
            }
        }
        return false;
    }

    /// True when an object that the walk reports as hanging nowhere was inserted after all.
    bool insertedAnUninserted() const {
        std::vector<std::string> const left = this->uninsertedObjects();
        std::set<std::string> const nowhere(left.begin(), left.end());
        for (LoaderCall const& c : calls)
            if (c.op == "insertUnder" && nowhere.contains(c.name))
                return true;
        return false;
    }

    bool setNFrames(int frames) override {
        frameCounts.push_back(frames);
        record("setNFrames", "").ints = {frames};
        return true;
    }
    bool setBackgroundColor(mt::Color const& color) override {
        record("setBackgroundColor", "").color = color;
        return true;
    }
    bool addMaterial(std::string const& object, vd::VdrMaterial const& material, mt::Vector const& textureScale,
                     mt::Vector const& textureOffset, int id) override {
        LoaderCall& c = record("addMaterial", object);
        c.material = material;
        c.vectors = {textureScale, textureOffset};
        c.ints = {id};
        return !refuse.contains(object) && !refuseMaterials.contains(object);
    }
    bool insertUnder(std::string const& child, std::string const& parent) override {
        record("insertUnder", child).other = parent;
        return !refuse.contains(child);
    }

    std::string createMesh(std::string const& name, bool hide, Matrix const& matrix, vd::IMesh const& mesh,
                           bool smooth) override {
        LoaderCall& c = record("createMesh", name, matrix);
        c.flags = {hide, smooth};
        c.meshPoints = mesh.getPointCount();
        c.meshPolygons = mesh.getPolyCount();
        for (unsigned int i = 0; i < c.meshPoints; ++i)
            c.points.push_back(mesh.getPoint(i));
        return answer(name);
    }
    std::string createSpline(std::string const& name, bool profile, Matrix const& matrix,
                             vd::ImportSplineType type, unsigned int subdivision,
                             vd::Spline const& spline) override {
        LoaderCall& c = record("createSpline", name, matrix);
        c.flags = {profile};
        c.ints = {static_cast<long>(type), static_cast<long>(subdivision)};
        c.spline.copyFrom(spline);
        return answer(name);
    }
    std::string createBox(std::string const& name, Matrix const& matrix, double size, int segments) override {
        return solid("createBox", name, matrix, {size}, {segments});
    }
    std::string createCone(std::string const& name, Matrix const& matrix, double height, double radius, int around,
                           int along, int caps) override {
        return solid("createCone", name, matrix, {height, radius}, {around, along, caps});
    }
    std::string createCylinder(std::string const& name, Matrix const& matrix, double radius, double height,
                               int segments) override {
        return solid("createCylinder", name, matrix, {radius, height}, {segments});
    }
    std::string createSphere(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        return solid("createSphere", name, matrix, {radius}, {segments});
    }
    std::string createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                            int segments) override {
        return solid("createPlane", name, matrix, {size}, {code, segments});
    }
    std::string createDisk(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        return solid("createDisk", name, matrix, {radius}, {segments});
    }
    std::string createCircle(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        return solid("createCircle", name, matrix, {radius}, {segments});
    }
    std::string createArc(std::string const& name, double radius, double endAngle, double startAngle,
                          double offset) override {
        return solid("createArc", name, Matrix(), {radius, endAngle, startAngle, offset}, {});
    }
    std::string createAttractorPrim(std::string const& name, Matrix const& matrix, double center, double strength,
                                    int mode) override {
        return solid("createAttractorPrim", name, matrix, {center, strength}, {mode});
    }
    std::string createVariation(std::string const& name, int mode, int seed, int index) override {
        return solid("createVariation", name, Matrix(), {}, {mode, seed, index});
    }

protected:
    LoaderCall& record(std::string const& op, std::string const& name, Matrix const& matrix = Matrix()) {
        ++callCount;
        LoaderCall& c = keepCalls ? calls.emplace_back() : scratch_;
        c.op = op;
        c.name = name;
        c.matrix = matrix;
        return c;
    }
    LoaderCall& recordClassic(std::string const& op, vd::ComponentParams const& params) {
        LoaderCall& c = record(op, params.name, params.matrix);
        c.params = params;
        return c;
    }
    /// True when a create call has answered this name.
    bool made(std::string const& name) const { return answered_.contains(name); }
    std::string answer(std::string const& name) {
        if (refuse.contains(name) || answered_.size() >= capacity)
            return std::string();
        std::string given = name;
        for (int k = 2; uniqueNames && answered_.contains(given); ++k)
            given = name + "_" + std::to_string(k);
        if (!given.empty())
            answered_.insert(given);
        return given;
    }
    std::string solid(std::string const& op, std::string const& name, Matrix const& matrix,
                      std::vector<double> numbers, std::vector<long> ints) {
        LoaderCall& c = record(op, name, matrix);
        c.numbers = std::move(numbers);
        c.ints = std::move(ints);
        return answer(name);
    }
    std::string classic(std::string const& op, vd::ComponentParams const& params, std::vector<double> numbers = {},
                        std::vector<long> ints = {}, std::vector<bool> flags = {},
                        std::vector<vd::CurveParam> curves = {}) {
        LoaderCall& c = recordClassic(op, params);
        c.numbers = std::move(numbers);
        c.ints = std::move(ints);
        c.flags = std::move(flags);
        c.curves = std::move(curves);
        return answer(params.name);
    }

private:
    std::multiset<std::string> answered_;
    LoaderCall scratch_;
};

/// A loader that records the classic create operations too.
class RecordingLoader : public RecordingBase<vd::VdrLoader> {
public:
    std::string createClassicSimple(vd::ComponentParams const& params) override {
        return classic("createClassicSimple", params);
    }
    std::string createClassicPruning(vd::ComponentParams const& params, int method) override {
        return classic("createClassicPruning", params, {}, {method});
    }
    std::string createClassicAttractor(vd::ComponentParams const& params) override {
        return classic("createClassicAttractor", params);
    }
    std::string createClassicSimpleAttractor(vd::ComponentParams const& params, double center, double strength,
                                             int mode) override {
        return classic("createClassicSimpleAttractor", params, {center, strength}, {mode});
    }
    std::string createClassicHyperpatch(vd::ComponentParams const& params, Points const& patchPoints) override {
        recordClassic("createClassicHyperpatch", params).points = patchPoints;
        return answer(params.name);
    }
    std::string createClassicRevo(vd::ComponentParams const& params, std::string const& primitive,
                                  Points const& profile, vd::CurveParam const& displace) override {
        LoaderCall& c = recordClassic("createClassicRevo", params);
        c.other = primitive;
        c.points = profile;
        c.curves = {displace};
        return answer(params.name);
    }
    std::string createClassicHydra(vd::ComponentParams const& params, double unit, double number,
                                   vd::CurveParam const& spin, vd::CurveParam const& twist, vd::CurveParam const& fan,
                                   vd::CurveParam const& scale) override {
        return classic("createClassicHydra", params, {unit, number}, {}, {}, {spin, twist, fan, scale});
    }
    std::string createClassicWreath(vd::ComponentParams const& params, double number, double radius) override {
        return classic("createClassicWreath", params, {number, radius});
    }
    std::string createClassicPhiball(vd::ComponentParams const& params, double unit, double number, double radius,
                                     double influence, vd::CurveParam const& angle, vd::CurveParam const& fan,
                                     vd::CurveParam const& scale, vd::CurveParam const& trans) override {
        return classic("createClassicPhiball", params, {unit, number, radius, influence}, {}, {},
                       {angle, fan, scale, trans});
    }
    std::string createClassicHorn(vd::ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double moveScale, double length, bool top, bool smooth,
                                  vd::ClassicSpline const& spline, vd::CurveParam const& shape,
                                  vd::CurveParam const& rotX, vd::CurveParam const& rotY, vd::CurveParam const& rotZ,
                                  vd::CurveParam const& trX, vd::CurveParam const& trY, vd::CurveParam const& dense,
                                  vd::CurveParam const& screw, vd::CurveParam const& flap,
                                  vd::CurveParam const& scale, vd::CurveParam const& steps,
                                  vd::CurveParam const& displace, bool separator) override {
        LoaderCall& c = recordClassic("createClassicHorn", params);
        c.other = primitive;
        c.numbers = {unit, segments, moveScale, length};
        c.flags = {top, smooth, separator};
        c.classic = spline;
        c.curves = {shape, rotX, rotY, rotZ, trX, trY, dense, screw, flap, scale, steps, displace};
        return answer(params.name);
    }
    std::string createClassicLeaf(vd::ComponentParams const& params, std::string const& primitive, bool hasChildren,
                                  double unit, double segments, double length, bool smooth,
                                  vd::ClassicSpline const& spline, vd::CurveParam const& shape,
                                  vd::CurveParam const& rotX, vd::CurveParam const& rotY, vd::CurveParam const& rotZ,
                                  vd::CurveParam const& trX, vd::CurveParam const& trY, vd::CurveParam const& dense,
                                  vd::CurveParam const& screw, vd::CurveParam const& flap,
                                  vd::CurveParam const& scale, vd::CurveParam const& phototropism,
                                  vd::CurveParam const& gravitropism, vd::CurveParam const& displace) override {
        LoaderCall& c = recordClassic("createClassicLeaf", params);
        c.other = primitive;
        c.numbers = {unit, segments, length};
        c.flags = {hasChildren, smooth};
        c.classic = spline;
        c.curves = {shape, rotX,  rotY,         rotZ,         trX,     trY, dense,
                    screw, flap, scale, phototropism, gravitropism, displace};
        return answer(params.name);
    }
    std::string createClassicTree(vd::ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double length, double iniScale, bool top, double branchNum,
                                  vd::CurveParam const& shape, vd::CurveParam const& deviate, double kruschtlKnots,
                                  vd::CurveParam const& kruschtl, vd::CurveParam const& branchiness,
                                  vd::CurveParam const& screw, vd::CurveParam const& angle,
                                  vd::CurveParam const& dense, vd::CurveParam const& scale,
                                  vd::CurveParam const& geomScale, std::uint16_t pairs,
                                  vd::CurveParam const& phototropism, vd::CurveParam const& gravitropism,
                                  std::uint16_t version, vd::ClassicSpline const& spline,
                                  vd::CurveParam const& displace, bool separator) override {
        LoaderCall& c = recordClassic("createClassicTree", params);
        c.other = primitive;
        c.numbers = {unit, segments, length, iniScale, branchNum, kruschtlKnots};
        c.flags = {top, separator};
        c.ints = {pairs, version};
        c.classic = spline;
        c.curves = {shape, deviate,   kruschtl,     branchiness,  screw,   angle, dense,
                    scale, geomScale, phototropism, gravitropism, displace};
        return answer(params.name);
    }
};


} // namespace loadertest
