#include "PrimitiveCreation.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "Chunk.h"
#include "ClassicConversion.h"
#include "mt/Matrix.h"
#include "vd/Message.h"
#include "vd/SplineData.h"

namespace vd {

namespace {

// The attractor primitive's own parameter ids, asked of the import settings.
constexpr long idAttractorCenter = 5000;
constexpr long idAttractorStrength = 5001;
constexpr long idAttractorMode = 5002;

// Plane codes: a blade standing upright under a leaf, a plane lying flat elsewhere.
constexpr int planeLeaf = 3;
constexpr int planeFlat = 4;

// The fewest segments each primitive is made with: a solid needs one, a circle three points.
constexpr int fewestSegments = 1;
constexpr int fewestCircleSegments = 3;

constexpr double pi = std::numbers::pi;

using Matrix = mt::BaseMatrix<double>;

/// The outline of an Area primitive: n points running from x = 0.5 to x = -0.5 at the
/// parameters 0 to 1, lifted by the profile read backwards or replaced by the profile itself.
SplineData areaOutline(PrimitiveData const& primitive) {
    Profile const& profile = primitive.profile;
    auto const n = static_cast<unsigned int>(profile.size());
    SplineData spline;
    spline.init(n, 1);
    for (unsigned int i = 0; i < n; ++i) {
        // A single point has no run to spread: it stands at the middle, at parameter 0.
        double const t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        mt::Point p(n > 1 ? 0.5 - t : 0.0, 0.0, 0.0);
        if (primitive.applyProfil)
            p.y = profile[n - 1 - i].y;
        else if (primitive.applyProfil3D)
            p = profile[i];
        spline.setLinearPoint(i, t, p);
    }
    spline.setSegment(0, n, false);
    spline.finish();
    return spline;
}

} // namespace

std::string createPrimitive(ParameterSet const& settings, VdrLoader& loader, StructData const& data) {
    PrimitiveData const& primitive = data.primitive;
    std::string const& type = primitive.type;
    std::string const name = data.name + "_" + type;
    msg.debug("createPrimitive: " + data.component.type + " : " + type);

    auto unit = [&settings] { return settings.getFloat(ImportSetting::UnitScale); };
    Matrix placement = getTransformation(primitive.translation[0], primitive.rotation[0], primitive.scale[0], unit());
    // A Tree sweeps its Tube or Area; the loader may turn it within its plane, after its own
    // placement, to stand as the classic stem's rings do.
    if (data.component.type == "Tree" && (type == "Tube" || type == "Area"))
        if (std::optional<Matrix> const turn = loader.treeSectionTurn(data.component.version))
            placement = placement * *turn;
    bool const leaf = data.component.type == "Leaf";
    double const resolution = primitive.resolution;
    // Counts come from the file: no value of it may turn into a negative, wrapped or unbounded
    // count.
    auto truncated = [](double v, int fewest) { return toCount(std::trunc(v), fewest); };
    auto blade = [&unit] { return mt::translate<double>(mt::Vector(0.0, 0.0, 0.5 * unit())); };

    if (type == "Attractor")
        return loader.createAttractorPrim(name, placement, settings.getFloat(idAttractorCenter),
                                          settings.getFloat(idAttractorStrength), settings.getInt(idAttractorMode));
    if (type == "Tube") {
        if (!primitive.applyProfil3D)
            return loader.createCircle(name, placement, 0.5 * unit(),
                                       truncated(primitive.points, fewestCircleSegments));
        std::vector<mt::Point> points;
        points.reserve(primitive.profile.size());
        double const u = unit();
        for (mt::Point const& p : primitive.profile)
            points.emplace_back(p.x * u, p.y * u, p.z * u);
        return loader.createSpline(name, true, placement, ImportSplineType::Linear, true, 0, points);
    }
    if (type == "Area") {
        Matrix outlineScale;
        if (leaf) {
            mt::Vector const& s = data.component.scale[0];
            outlineScale = mt::scale<double>(mt::Vector(0.5 * s.x, s.z, s.y));
        }
        SplineData outline = areaOutline(primitive);
        outline.transform(mt::scale<double>(unit()));
        return loader.createSpline(name, true, placement * outlineScale, ImportSplineType::Linear, 0, outline);
    }
    if (type == "Square" || type == "Triangle1" || type == "Triangle2") {
        // The square's blade offset acts before the placement, the triangles' after it.
        Matrix const matrix = !leaf ? placement : type == "Square" ? blade() * placement : placement * blade();
        return loader.createPlane(name, matrix, leaf ? planeLeaf : planeFlat, unit(),
                                  toCount(std::floor(resolution), fewestSegments));
    }
    if (type == "Circle")
        return loader.createDisk(name, placement, 0.5 * unit(), truncated(resolution, fewestSegments));
    if (type == "Box")
        return loader.createBox(name, placement * mt::zrotate<double>(pi), unit(),
                                truncated(resolution, fewestSegments));
    if (type == "Sphere")
        return loader.createSphere(name, placement * mt::zrotate<double>(pi / 2.0), 0.5 * unit(),
                                   truncated(resolution, fewestSegments));
    if (type == "Cylinder")
        return loader.createCylinder(name, placement, 0.5 * unit(), unit(), truncated(resolution, fewestSegments));
    if (type == "Cone")
        return loader.createCone(name, placement, unit(), 0.5 * unit(),
                                 toCount(std::trunc(resolution) + 5.0, fewestSegments),
                                 truncated(resolution, fewestSegments),
                                 toCount(std::ceil(0.5 * resolution), fewestSegments));
    // "Undefined" and every unknown type make nothing.
    return std::string();
}

} // namespace vd
