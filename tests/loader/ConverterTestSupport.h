#pragma once
// Helpers of the converter tests: a struct read from plant-file text and created as the walk
// creates it, into a recording converter with settings of the test's choice.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ComponentCreation.h"
#include "LoaderTestSupport.h"
#include "RecordingConverter.h"
#include "vd/CurveParam.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"

namespace loadertest {

constexpr double pi = std::numbers::pi;
using Curve = vd::CurveParam;
using RC = RecordingConverter;

/// One `createComponent` call, as the walk makes it, into a recording converter whose settings
/// are `settings` (unit scale 1, switches clear unless a test sets them).
struct Conversion {
    RecordingConverter loader;
    std::vector<vd::VdrMaterial> materials;
    vd::ObjectNameMap objects;
    vd::HierarchyHelp help{materials, objects, vd::progress};
    vd::ParameterSetData settings;
    std::string special;
    std::vector<vd::LinkSegment> links;

    Conversion() {
        loader.init(settings, 1.0);
        loader.setSettings(&settings);
    }
    std::string create(vd::StructData const& data) {
        return vd::createComponent(settings, loader, data, help, special, links);
    }
    /// The first call of an operation; fails the test when there is none.
    LoaderCall const& call(std::string const& op) const {
        for (LoaderCall const& c : loader.calls)
            if (c.op == op)
                return c;
        ADD_FAILURE() << "no call of " << op;
        static LoaderCall const none;
        return none;
    }
};

/// A constant curve over [min, max]: linear ends, no inner vertex.
inline vd::CurveParam flatCurve(double v, double min = 0.0, double max = 1.0) {
    return vd::CurveParam(min, max, v, v, "id");
}

/// A curve with one smooth inner vertex at 0.5, which makes it count as "not zero" whenever ymid
/// is away from zero.
inline vd::CurveParam innerCurve(double y0, double ymid, double y1, double min = 0.0, double max = 1.0) {
    return vd::CurveParam(min, max, y0, ymid, y1, vd::InterpSmooth);
}

/// A struct named "A" with the given component block lines and primitive lines.
inline vd::StructData componentStruct(std::string const& component, std::string const& componentLines,
                                      std::string const& primitiveLines = "") {
    return readStruct("Name \"A\"\n" + component + " {\n" + componentLines + "\n}\nPrimitive {\n" + primitiveLines +
                      "\n}");
}

/// A block of points as the file writes it.
inline std::string pointBlock(std::string const& name, std::vector<mt::Point> const& points) {
    std::string text = name + " {\nSize " + std::to_string(points.size()) + "\n";
    for (mt::Point const& p : points)
        text += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "\n";
    return text + "}";
}

/// A curve's range and vertices against the expected ones.
inline void expectVertices(vd::CurveParam const& c, double min, double max,
                           std::vector<std::pair<double, double>> const& points, std::string const& what,
                           double eps = 1e-12) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(c.getMin(), min, eps);
    EXPECT_NEAR(c.getMax(), max, eps);
    auto const got = curveVertices(c);
    ASSERT_EQ(got.size(), points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, points[i].first, eps) << "vertex " << i;
        EXPECT_NEAR(got[i].second, points[i].second, eps) << "vertex " << i;
    }
}

/// A constant curve with linear ends over [min, max], without inner vertices.
inline void expectConstant(vd::CurveParam const& c, double min, double max, double value, std::string const& what) {
    expectVertices(c, min, max, {{0.0, value}, {1.0, value}}, what);
}

/// Every vertex and the range are finite numbers.
inline bool finiteCurve(vd::CurveParam const& c) {
    if (!std::isfinite(c.getMin()) || !std::isfinite(c.getMax()))
        return false;
    for (auto [x, y] : curveVertices(c))
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
    return true;
}

/// Every number and every curve of a call is finite.
inline bool finiteCall(LoaderCall const& c) {
    for (double v : c.numbers)
        if (!std::isfinite(v))
            return false;
    for (vd::CurveParam const& curve : c.curves)
        if (!finiteCurve(curve))
            return false;
    std::vector<mt::Point> points = c.points;
    for (mt::Point const& p : splinePoints(c))
        points.push_back(p);
    for (mt::Point const& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

} // namespace loadertest
