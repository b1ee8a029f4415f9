#include "ComponentCreation.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <sstream>

#include "ClassicConversion.h"
#include "ClassicSpline.h"
#include "PrimitiveCreation.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/Message.h"

namespace vd {

namespace {

constexpr double pi = std::numbers::pi;

// The tree's screw profile is scaled by this value, written as the classic files' own
// approximation of twice the golden ratio (3.2360679775).
constexpr double screwFactor = 3.2360678;

/// A range as a curve exactly as the file writes it: no expression conversion, no special case.
CurveParam directCurve(RangeData const& r) {
    return CurveParam(r.minimum, r.maximum, r.start, r.end, r.expression);
}

/// A profile as a curve of its points (x, y) over [min, max]; `collapse` merges a flat profile
/// into its two ends.
CurveParam profileCurve(Profile const& points, bool collapse, double min, double max) {
    return CurveParam(min, max, splineConvert(points, collapse), false, "id");
}

/// The values shared by horns and leaves.
struct HornLeafValues {
    CurveParam shape, rotX, rotY, rotZ, trX, trY, dense, screw, flap, scale, displace;
    ClassicSpline spline;

    explicit HornLeafValues(StructData const& data)
        : shape(data.component.applyShape ? shapeToCurve(data.component.shapeKnots, 1, false)
                                          : directCurve(data.component.shape)),
          rotX(rangeConvert(data.component.rotX)), rotY(rangeConvert(data.component.rotY)),
          rotZ(rangeConvert(data.component.rotZ)), trX(rangeConvert(data.component.trX)),
          trY(rangeConvert(data.component.trY)), dense(rangeConvert(data.component.dense)),
          screw(directCurve(data.component.screw)), flap(rangeConvert(data.component.flap)),
          scale(rangeConvert(data.component.scaleRange)), displace(rangeConvert(data.primitive.displace)) {
        if (data.component.spline)
            spline = classicSplineCreate(data.component.knots, 20.0);
    }
};

std::string createTree(VdrLoader& loader, StructData const& data, ComponentParams params,
                       std::string const& primitive, double unit) {
    ComponentData const& c = data.component;
    // The stem's nodes number Branch_Num + 1, so from -1 down there are none: the tree grows
    // nothing, which the file may well mean, but the user should hear of it.
    if (c.branchNum[0] <= -1.0) {
        std::ostringstream text;
        text << "Tree \"" << data.name << "\": Branch_Num " << c.branchNum[0]
             << " leaves the stem no nodes; nothing is grown";
        msg.warning(text.str());
    }
    // Older trees stand with their stem along another axis.
    double const turn = c.version < 6 ? pi : -pi / 2.0;
    params.matrix = mt::zrotate<double>(turn) * params.matrix;

    CurveParam branchiness = profileCurve(c.branchiness, true, 0.0, 1.0);
    branchiness.setInterpolation(InterpLinear);
    std::map<double, double> screw = splineConvert(c.screwProfile, true);
    for (auto& [x, y] : screw)
        y *= screwFactor;
    // A path of its own only when the file asks for one; its points keep their file units.
    ClassicSpline const knots = c.spline ? classicSplineCreate(c.knots, 20.0) : ClassicSpline();

    return loader.createClassicTree(
        params, primitive, unit, c.segments[0], c.length[0], c.iniScale[0], c.top, c.branchNum[0],
        profileCurve(c.shapeKnots, true, 0.0, 1.0), profileCurve(c.deviate, false, 0.0, 1.0), c.kruschtlKnots[0],
        profileCurve(c.kruschtl, false, 0.0, 1.0), branchiness, CurveParam(0.0, 2.0 * pi, screw, false, "id"),
        CurveParam(0.0, pi, splineConvert(0.0, 1.0, 0.0, pi, c.angleProfile), false, "id"),
        profileCurve(c.denseProfile, true, 0.0, 4.0), profileCurve(c.scaleProfile, true, 0.0, 1.0),
        profileCurve(c.geomScale, true, 0.0, 4.0), static_cast<std::uint16_t>(c.pairs),
        profileCurve(c.phototropism, true, 0.0, 1.0), profileCurve(c.gravitropism, true, 0.0, 1.0), c.version,
        knots, rangeConvert(data.primitive.displace), data.primitive.separator);
}

std::string createHorn(VdrLoader& loader, StructData const& data, ComponentParams const& params,
                       std::string const& primitive, double unit) {
    ComponentData const& c = data.component;
    HornLeafValues const v(data);
    return loader.createClassicHorn(params, primitive, unit, c.segments[0], c.moveScale, c.length[0], c.top,
                                    c.smooth, v.spline, v.shape, v.rotX, v.rotY, v.rotZ, v.trX, v.trY, v.dense,
                                    v.screw, v.flap, v.scale, rangeConvert(c.steps), v.displace,
                                    data.primitive.separator);
}

std::string createLeaf(VdrLoader& loader, StructData const& data, ComponentParams const& params,
                       std::string const& primitive, double unit) {
    ComponentData const& c = data.component;
    HornLeafValues const v(data);
    // Whatever the walk hangs under the leaf, its ribs as its children, goes on the tip.
    bool const hasChildren = !data.children.empty() || !c.ribs.empty();
    return loader.createClassicLeaf(params, primitive, hasChildren, unit, c.segments[0], c.length[0],
                                    c.smooth, v.spline, v.shape, v.rotX, v.rotY, v.rotZ, v.trX, v.trY, v.dense,
                                    v.screw, v.flap, v.scale, profileCurve(c.phototropism, true, 0.0, 1.0),
                                    profileCurve(c.gravitropism, true, 0.0, 1.0), v.displace);
}

std::string createRevo(VdrLoader& loader, StructData const& data, ComponentParams const& params,
                       std::string const& primitive, double unit) {
    // Only the profile's depth is a length: its x and y are the radius and height shares.
    std::vector<mt::Point> points;
    points.reserve(data.component.shapeKnots.size());
    for (mt::Point const& p : data.component.shapeKnots)
        points.emplace_back(p.x, p.y, p.z * unit);
    return loader.createClassicRevo(params, primitive, points, rangeConvert(data.primitive.displace));
}

std::string createPhiball(VdrLoader& loader, StructData const& data, ComponentParams const& params, double unit) {
    ComponentData const& c = data.component;
    RangeData const& a = c.angle;
    // The file gives the angle as a share of a full turn; with "phi" it is a share of the golden
    // angle, and the curve carries no formula.
    bool const golden = a.expression.find("phi") != std::string::npos;
    CurveParam const angle(phiballAngle(a.minimum, golden), phiballAngle(a.maximum, golden),
                           phiballAngle(a.start, golden), phiballAngle(a.end, golden),
                           golden ? std::string("id") : a.expression);
    return loader.createClassicPhiball(params, unit, c.number[0], c.radius[0], c.influence[0], angle,
                                       directCurve(c.fan), rangeConvert(c.scaleRange), rangeConvert(c.trans));
}

bool isFlatBlade(std::string const& primitiveType) {
    return primitiveType == "Square" || primitiveType == "Triangle1" || primitiveType == "Triangle2";
}

std::uint16_t photoAxis(std::string const& direction) {
    if (direction == "X")
        return 0;
    if (direction == "Z")
        return 2;
    return 1;
}

} // namespace

double phiballAngle(double value, bool golden) {
    double const divisor = golden ? value * std::numbers::phi : value;
    if (divisor == 0.0)
        return 0.0;
    double const angle = 2.0 * pi / divisor;
    return std::isfinite(angle) ? angle : 0.0;
}

std::string createComponent(ParameterSet const& settings, VdrLoader& loader, StructData const& data,
                            HierarchyHelp& help, std::string& special, std::vector<LinkSegment>& links) {
    PrimitiveData const& primitive = data.primitive;
    msg.debug("createComponent(" + data.name + ", " + primitive.type + ")");
    // A struct reached a second time is the object made the first time.
    if (std::string const made = loader.objectExists(data.name); !made.empty())
        return made;

    double const unit = settings.getFloat(ImportSetting::UnitScale);
    ComponentParams params = getInitialComponentParams(
        data, help, getTransformation(data.translation[0], data.rotation[0], data.scale[0], unit));
    params.photoAxis = photoAxis(data.photoDir);
    params.photoMode = 0;
    params.photoValue = data.photo[0];
    params.attractorMode = primitive.attractorMode;
    params.attractorCenter = primitive.attractorCenter;
    params.attractorStrength = primitive.attractorStrength[0];
    params.primitiveTranslation = primitive.translation[0];
    params.primitiveScale = primitive.scale[0];
    params.primitiveRotation = primitive.rotation[0];

    LoadRecord& record = loader.walkRecord();
    std::string const primName = createPrimitive(settings, loader, data);
    record.created(primName);

    ComponentData const& c = data.component;
    std::string const& type = c.type;
    // The components that take their primitive as an argument place it themselves.
    bool takesPrimitive = false;
    std::string name;
    if (type == "Camera") {
        LinkSegment& segment = links.emplace_back(LinkDistributed);
        segment.links.emplace_back();
        name = loader.createClassicSimple(params);
    } else if (type == "Prune") {
        name = loader.createClassicPruning(params, c.method);
        special = primName;
    } else if (type == "Tree") {
        name = createTree(loader, data, params, primName, unit);
        takesPrimitive = true;
    } else if (type == "Horn") {
        name = createHorn(loader, data, params, primName, unit);
        takesPrimitive = true;
    } else if (type == "Leaf" && !isFlatBlade(primitive.type)) {
        name = createLeaf(loader, data, params, primName, unit);
        takesPrimitive = true;
    } else if (type == "Revo" && primitive.type == "Tube") {
        name = createRevo(loader, data, params, primName, unit);
        takesPrimitive = true;
    } else if (type == "PhiBall") {
        name = createPhiball(loader, data, params, unit);
        special = primName;
    } else if (type == "Hydra") {
        name = loader.createClassicHydra(params, unit, c.number[0], rangeConvert(c.spin), rangeConvert(c.twist),
                                         rangeConvert(c.fan), rangeConvert(c.scaleRange));
    } else if (type == "Wreath") {
        name = loader.createClassicWreath(params, c.number[0], c.translation[0] * unit);
    } else if (type == "Simple" || (type == "Leaf" && isFlatBlade(primitive.type))) {
        name = loader.createClassicSimple(params);
        special = primName;
    } else if (type == "HyperPatch") {
        name = loader.createClassicHyperpatch(params, c.patchPoints);
    } else {
        msg.debug("Unknown Component Type");
        msg.debug(type);
        name = loader.createClassicSimple(params);
    }

    record.created(name);
    if (takesPrimitive && !name.empty())
        record.handedOn(primName);
    if (!name.empty())
        loader.objectRegister(data.name, name);
    return name;
}

} // namespace vd
