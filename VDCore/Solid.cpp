/*
 * Defines the solid primitives (box, sphere, cone, cylinder, disk, plane and attractor), each as a
 * kind of Simple. Each init stores default parameters scaled from the given size. Each evaluate
 * that draws reads those parameters back and writes order-2 patches straight to the geometry
 * stream through writePatch, returning LinkOther. Cone and cylinder share writeMantle and differ
 * only in taper, while the box turns one square into six faces through kBoxFaces. isInside answers
 * containment from the same stored parameters.
 */
#include "vd/Solid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mt/Matrix.h"
#include "mt/Vector.h"
#include "vd/Count.h"
#include "vd/GeomStream.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idSegmentsU = 10000;
constexpr long idSegmentsV = 10001;
constexpr long idCaps = 10002;
constexpr long idBoxSegments = 10003;
constexpr long idSphereRadius = 10100;
constexpr long idConeRadius = 10200;
constexpr long idConeHeight = 10201;
constexpr long idDiskRadius = 10200;
constexpr long idDiskHeight = 10201;
constexpr long idCylinderRadius = 10300;
constexpr long idCylinderHeight = 10301;
constexpr long idPlaneSize = 10400;
constexpr long idPlaneOrientation = 10401;
constexpr long idBoxSize = 10600;

constexpr double pi = std::numbers::pi;

// Patches

/// A segment count, at least 1 and at most `resolutionLimit`: each side of a patch is one.
int segments(ParameterSet const& params, long id) {
    // boundCount caps the stored value, and max lifts zero or a negative result to 1, so the
    // divisions by nu and nv in the point functions below never divide by zero.
    return std::max(1, boundCount(params.getInt(id, nullptr), resolutionLimit));
}

/// Writes an order-2 patch of (nu + 1) x (nv + 1) control points, `pointAt(u, v)` for each, row
/// by row with u running fastest. The points go straight into the stream: nothing is buffered.
template <typename PointAt> void writePatch(OGeomStream& out, int nu, int nv, PointAt pointAt) {
    // Keyword, then the u axis, the v axis and the bracketed points, in that order; with nu = nv =
    // 4 the block holds 5 x 5 = 25 points.
    out << KwPatch;
    writeLinearAxis(out, nu);
    writeLinearAxis(out, nv);
    out << TkPoints << '[';
    for (int v = 0; v <= nv; ++v)
        for (int u = 0; u <= nu; ++u)
            out << pointAt(u, v);
    out << ']';
}

/// A surface of revolution about z from z = -h/2 (row 0) to +h/2 (row nv), whose radius shrinks
/// from r to r * (1 - taper) along the rows: taper 0 gives a cylinder, 1 a cone.
void writeMantle(OGeomStream& out, int nu, int nv, double r, double h, double taper) {
    // Column u = nu comes round to longitude 2 pi, so each row ends on its first point up to
    // rounding. With taper 1 the top row (v = nv) has radius 0 and collapses to the apex; with
    // taper 0.5 the middle row (f = 0.5) has radius 0.75 r.
    writePatch(out, nu, nv, [&](int u, int v) {
        double const f = double(v) / nv;
        double const lon = (double(u) / nu) * 2.0 * pi;
        double const radius = r * (1.0 - taper * f);
        return mt::Point(radius * std::sin(-lon), radius * std::cos(-lon), (f - 0.5) * h);
    });
}

/// Inside an upright cylinder of radius r and height |h| centred on the origin, bounds included.
bool insideUpright(mt::Point const& p, double r, double h) {
    // The absolute height lets a negative height describe the same volume; both ends and the rim
    // count as inside.
    double const half = std::fabs(h) * 0.5;
    return p.z >= -half && p.z <= half && std::sqrt(p.x * p.x + p.y * p.y) <= r;
}

// Box faces

/// One face of the box: the square at local z = depth/2, turned outwards by a rotation. Width and
/// height are the edge lengths along the axes onto which the rotation carries local x and y.
struct BoxFace {
    // The axes index the box size vector: width and height give the square's edges, and depth
    // gives how far it is pushed out.
    enum Axis { X, Y, Z };
    void (*rotate)(mt::BaseMatrix<double>&, double);
    double angle;
    Axis width, height, depth;
};

void noRotation(mt::BaseMatrix<double>&, double) {}

// One row per face, in the order the trailing labels give; the +x and -x faces take their depth
// from size.x and their width from size.z.
constexpr BoxFace kBoxFaces[] = {
    {noRotation, 0.0, BoxFace::X, BoxFace::Y, BoxFace::Z},                 // +z
    {mt::yrotate<double>, pi / 2, BoxFace::Z, BoxFace::Y, BoxFace::X},     // +x
    {mt::yrotate<double>, pi, BoxFace::X, BoxFace::Y, BoxFace::Z},         // -z
    {mt::yrotate<double>, 3 * pi / 2, BoxFace::Z, BoxFace::Y, BoxFace::X}, // -x
    {mt::xrotate<double>, -pi / 2, BoxFace::X, BoxFace::Z, BoxFace::Y},    // +y
    {mt::xrotate<double>, pi / 2, BoxFace::X, BoxFace::Z, BoxFace::Y},     // -y
};

} // namespace

// Box

bool Box::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    // The default is a unit cube, whatever size is given.
    params.setVector(idBoxSize, mt::Vector(1.0, 1.0, 1.0));
    return true;
}

std::string Box::type() const {
    return "Box";
}

bool Box::makesMesh(ParameterSet const&) const {
    return true;
}

int Box::evaluate(ParameterSet const& params, OGeomStream& out, int, std::vector<LinkSegment>&, double) {
    msg.debug("Box::evaluate");
    // All six faces share one segment count, used for both u and v.
    int const n = segments(params, idBoxSegments);
    mt::Vector const size = params.getVector(idBoxSize, nullptr);
    for (BoxFace const& face : kBoxFaces) {
        mt::BaseMatrix<double> m;
        // The face's rotation and its push-out of half the depth along local z are both built into
        // m before any point is made.
        face.rotate(m, face.angle);
        mt::translate(m, mt::Vector(0.0, 0.0, size[face.depth] * 0.5));
        double const width = size[face.width], height = size[face.height];
        writePatch(out, n, n, [&](int u, int v) {
            // u runs from +width/2 down to -width/2 and v from +height/2 down: with n = 2 and
            // width 1, u = 0, 1, 2 give x = 0.5, 0, -0.5.
            return m * mt::Point((0.5 - double(u) / n) * width, ((1.0 - double(v) / n) - 0.5) * height, 0.0);
        });
    }
    return LinkOther;
}

bool Box::isInside(ParameterSet const& params, mt::Point const& p) const {
    mt::Vector const size = params.getVector(idBoxSize, nullptr);
    for (int k = 0; k < 3; ++k) {
        // Absolute half-extents, so a negative size still bounds the point; the faces count as
        // inside.
        double const half = std::fabs(size[k]) * 0.5;
        if (p[k] < -half || p[k] > half)
            return false;
    }
    return true;
}

// Sphere

bool Sphere::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idSegmentsU, 4);
    params.setInt(idSegmentsV, 4);
    // Radius half the size, so the sphere's diameter matches the size.
    params.setFloat(idSphereRadius, size * 0.5);
    return true;
}

std::string Sphere::type() const {
    return "Sphere";
}

int Sphere::evaluate(ParameterSet const& params, OGeomStream& out, int, std::vector<LinkSegment>&, double) {
    int const nu = segments(params, idSegmentsU), nv = segments(params, idSegmentsV);
    double const r = params.getFloat(idSphereRadius, nullptr);
    writePatch(out, nu, nv, [&](int u, int v) {
        // Row 0 lies at latitude -pi/2 and row nv at +pi/2, both collapsing to a pole; with nv =
        // 4, row 1 is at -pi/4. As on the mantle, column nu repeats column 0.
        double const lat = (double(v) / nv - 0.5) * pi;
        double const lon = (double(u) / nu) * 2.0 * pi;
        return mt::Point(r * std::sin(-lon) * std::cos(lat), r * std::cos(-lon) * std::cos(lat),
                         r * std::sin(lat));
    });
    return LinkOther;
}

bool Sphere::isInside(ParameterSet const& params, mt::Point const& p) const {
    // Points on the surface count as inside.
    return mt::Vector(p).length() <= params.getFloat(idSphereRadius, nullptr);
}

// Cone

bool SolidCone::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idSegmentsU, 4);
    params.setInt(idSegmentsV, 4);
    params.setInt(idCaps, 1);
    // Radius half the size and height the full size, so the default cone fits a cube of that size.
    params.setFloat(idConeRadius, size * 0.5);
    params.setFloat(idConeHeight, size);
    return true;
}

std::string SolidCone::type() const {
    return "Cone";
}

int SolidCone::evaluate(ParameterSet const& params, OGeomStream& out, int, std::vector<LinkSegment>&,
                        double) {
    // Taper 1 shrinks the radius to 0 at row nv, so the apex sits at z = +h/2 and the base at
    // -h/2.
    writeMantle(out, segments(params, idSegmentsU), segments(params, idSegmentsV),
                params.getFloat(idConeRadius, nullptr), params.getFloat(idConeHeight, nullptr), 1.0);
    return LinkOther;
}

bool SolidCone::isInside(ParameterSet const& params, mt::Point const& p) const {
    return insideUpright(p, params.getFloat(idConeRadius, nullptr), params.getFloat(idConeHeight, nullptr));
}

// Cylinder

bool SolidCylinder::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idSegmentsU, 8);
    params.setInt(idSegmentsV, 4);
    params.setInt(idCaps, 1);
    params.setFloat(idCylinderRadius, size * 0.5);
    params.setFloat(idCylinderHeight, size);
    return true;
}

std::string SolidCylinder::type() const {
    return "Cylinder";
}

int SolidCylinder::evaluate(ParameterSet const& params, OGeomStream& out, int, std::vector<LinkSegment>&,
                            double) {
    writeMantle(out, segments(params, idSegmentsU), segments(params, idSegmentsV),
                params.getFloat(idCylinderRadius, nullptr), params.getFloat(idCylinderHeight, nullptr), 0.0);
    return LinkOther;
}

bool SolidCylinder::isInside(ParameterSet const& params, mt::Point const& p) const {
    return insideUpright(p, params.getFloat(idCylinderRadius, nullptr),
                         params.getFloat(idCylinderHeight, nullptr));
}

// Disk

bool Disk::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idSegmentsU, 4);
    params.setInt(idSegmentsV, 4);
    params.setFloat(idDiskRadius, size * 0.5);
    params.setFloat(idDiskHeight, size);
    return true;
}

std::string Disk::type() const {
    return "Disk";
}

int Disk::evaluate(ParameterSet const&, OGeomStream&, int, std::vector<LinkSegment>&, double) {
    return LinkOther;
}

// Plane

bool Plane::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idSegmentsU, 1);
    params.setInt(idSegmentsV, 1);
    params.setFloat(idPlaneSize, size);
    return true;
}

std::string Plane::type() const {
    return "Plane";
}

int Plane::evaluate(ParameterSet const& params, OGeomStream& out, int, std::vector<LinkSegment>&, double) {
    int const nu = segments(params, idSegmentsU), nv = segments(params, idSegmentsV);
    double const s = params.getFloat(idPlaneSize, nullptr);
    int const orientation = params.getInt(idPlaneOrientation, nullptr);
    // Orientations 3 and 2 turn the square a quarter turn about x in opposite senses; any other
    // value leaves it in the xy plane.
    mt::BaseMatrix<double> const turn = orientation == 3   ? mt::xrotate<double>(pi / 2)
                                        : orientation == 2 ? mt::xrotate<double>(-pi / 2)
                                                           : mt::BaseMatrix<double>();
    writePatch(out, nu, nv, [&](int u, int v) {
        // Turned as a direction: the square stays centred on the origin.
        return mt::Point(turn * mt::Vector(s * (0.5 - double(u) / nu), s * (double(v) / nv - 0.5), 0.0));
    });
    return LinkOther;
}

// Attractor primitive

bool AttractorPrim::init(ParameterSet&, double) {
    return true;
}

std::string AttractorPrim::type() const {
    return "AttractorPrim";
}

int AttractorPrim::evaluate(ParameterSet const&, OGeomStream&, int, std::vector<LinkSegment>&, double) {
    return LinkOther;
}

} // namespace vd
