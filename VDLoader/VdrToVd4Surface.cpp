// The conversions of the classic components that grow a surface along a spine: horn, leaf and
// surface of revolution, each into a branch on a path.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "ClassicRevo.h"
#include "ClassicSpline.h"
#include "ClassicSweep.h"
#include "ClassicTree.h"
#include "Extrusion.h"
#include "vd/BaseNode.h"
#include "vd/Budget.h"
#include "vd/Count.h"
#include "vd/CurvatureSpline.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/Scalar.h"
#include "vd/SplineData.h"
#include "vd/VdrToVd4Loader.h"
#include "VdrToVd4Curves.h"

namespace vd {

namespace {

constexpr double pi = std::numbers::pi;

/// u = k / steps; the single step of a zero step count sits at 0.
double stepParameter(int k, double steps) {
    return k == 0 ? 0.0 : k / steps;
}

/// The number of the steps k = 0, 1, ... with k <= steps, bounded like every count from a file.
int stepSamples(double steps) {
    return steps >= 0.0 ? classicCount(std::min(steps, double(countLimit - 1))) + 1 : 0;
}

/// The factor 20 (steps + 1) / steps that turns a classic angle per step into the curvature
/// spline's; 20 where steps leave it without a finite value (no steps at all).
double rotationScale(double steps) {
    double const f = 20.0 * (steps + 1.0) / steps;
    return std::isfinite(f) ? f : 20.0;
}

/// The rotation and move curves scaled as a curvature spline reads them.
struct CurvatureCurves {
    CurveParam rotX, rotY, rotZ, moveX, moveY, moveZ;

    CurvatureCurves(double steps, double size, CurveParam const& rx, CurveParam const& ry, CurveParam const& rz,
                    CurveParam const& mx, CurveParam const& my, CurveParam const& mz)
        : rotX(rx), rotY(ry), rotZ(rz), moveX(mx), moveY(my), moveZ(mz) {
        double const f = rotationScale(steps);
        rotX.scale(f);
        rotY.scale(f);
        rotZ.scale(f);
        // The curvature spline moves by L / N per step, a twentieth of the classic step length
        // (its L is the classic length over 20); along z its stretch makes up for it, across
        // the path the moves themselves do.
        moveX.scale(20.0 * size);
        moveY.scale(20.0 * size);
        moveZ.scale(size);
    }
};

/// The parameters of the rings a sweep of `spans` equal spans lays: k / spans, k = 0 .. spans.
std::vector<double> ringParameters(int spans) {
    std::vector<double> at;
    at.reserve(static_cast<std::size_t>(std::max(spans, 0)) + 1);
    for (int k = 0; k <= spans; ++k)
        at.push_back(spans > 0 ? double(k) / spans : 0.0);
    return at;
}

/// p with each coordinate times s.
mt::Point scaled(mt::Point const& p, double s) {
    return mt::Point(p.x * s, p.y * s, p.z * s);
}

/// A constant curve on [min, max].
CurveParam constant(double min, double max, double value) {
    return CurveParam(min, max, value, value, "id");
}

/// The points of the path a curvature spline walks with these curves, as the host lays them.
std::vector<mt::Point> curvaturePoints(double steps, bool fractional, double zStretch, double length,
                                       CurvatureCurves const& c) {
    CurvatureFrames frames;
    {
        ReadingsLeaveTheDraws const kept;
        curvatureWalk(steps, fractional, zStretch, length,
                      [&](double u) {
                          CurvatureRates rates;
                          rates.turn = readZYX(c.rotX, c.rotY, c.rotZ, u);
                          rates.move = readZYX(c.moveX, c.moveY, c.moveZ, u);
                          return rates;
                      },
                      frames);
    }
    std::vector<mt::Point> points;
    points.reserve(frames.size());
    for (auto const& frame : frames)
        points.push_back(frame.first * mt::Point());
    return points;
}

/// What carries a child from the tip a branch gives an open path through `points` (its last
/// point, standing along its last edge) to `classicTip`, in the branch's tip frame; none where
/// the two agree, or where either frame is no frame. The classic horn and leaf keep their tip in
/// the frame their steps turn it to: level however far a step moves it sideways, rolled with
/// their turns about the path, and on a spine laid along knots a step short of the last knot.
std::optional<mt::BaseMatrix<double>> tipMove(std::vector<mt::Point> const& points,
                                              mt::BaseMatrix<double> const& classicTip) {
    if (points.size() < 2)
        return std::nullopt;
    SplineData path;
    auto const n = static_cast<unsigned int>(points.size());
    if (!path.init(n, 1) || !path.setSegment(0, n, false))
        return std::nullopt;
    for (unsigned int i = 0; i < n; ++i)
        path.setLinearPoint(i, double(i) / (n - 1), points[i]);
    // The spline here knows its frames, not its places: the tip stands on the last point.
    mt::BaseMatrix<double> tip = path.uniformSpace(1.0, 0, true);
    tip.setPosition(points.back());
    // A child's own frame is taken through the holder, then through the tip: row vectors.
    mt::BaseMatrix<double> const move = classicTip * tip.inverted();
    // The path's turns reach the host as formulas of six digits: a turn or move below that
    // leaves the tip as it is. A move is measured against the size of the path and its tip, not a
    // fixed length, so that the tip of a plant at a tiny unit keeps its moves.
    auto const size = [](mt::Point const& p) { return std::abs(p.x) + std::abs(p.y) + std::abs(p.z); };
    double scale = size(classicTip.getPosition());
    for (mt::Point const& p : points)
        scale = std::max(scale, size(p));
    bool same = true;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            double const v = move.at(r, k);
            if (!std::isfinite(v))
                return std::nullopt;
            double const identity = r == k ? 1.0 : 0.0;
            same = same && std::abs(v - identity) <= (r == 3 ? 1e-5 * scale : 1e-5);
        }
    if (same)
        return std::nullopt;
    return move;
}

/// `tipMove` to the tip of the spine the classic horn or leaf grows from these curves: its last
/// frame, the size scaling its moves.
std::optional<mt::BaseMatrix<double>> classicTipMove(std::vector<mt::Point> const& points, CurveParam const& rotX,
                                                     CurveParam const& rotY, CurveParam const& rotZ,
                                                     CurveParam const& moveX, CurveParam const& moveY,
                                                     CurveParam const& moveZ, double steps, double length,
                                                     double zFactor, double size) {
    SpineFrames spine;
    {
        ReadingsLeaveTheDraws const kept;
        createCurvature(rotX, rotY, rotZ, moveX, moveY, moveZ, nullptr, steps, length, zFactor, spine);
    }
    if (spine.empty())
        return std::nullopt;
    return tipMove(points, conjugateBySize(spine.back().second, size));
}

} // namespace

// Horn

std::string VdrToVd4Loader::createClassicHorn(ComponentParams const& params, std::string const& primitive,
                                              double size, double steps, double length, double zFactor, bool,
                                              bool totalLength, ClassicSpline const& spine,
                                              CurveParam const& thickness, CurveParam const& rotX,
                                              CurveParam const& rotY, CurveParam const& rotZ,
                                              CurveParam const& moveX, CurveParam const& moveY,
                                              CurveParam const& moveZ, CurveParam const& twist,
                                              CurveParam const& ribSpin, CurveParam const& ribScale,
                                              CurveParam const&, CurveParam const&, bool) {
    int const samples = stepSamples(steps);

    // The classic horn turns the rib at step k by the twist there, from an untwisted frame; the
    // branch turns each node by the screw at it added to the nodes' before (in radians), its
    // nodes standing at the steps 1 .. steps - 1. So the screw holds each step's increment of the
    // twist, the first step its whole twist.
    CurveParam screw = constant(0.0, 1.0, 0.0);
    std::map<double, double> increments;
    bool twisted = false;
    {
        ReadingsLeaveTheDraws const kept;
        double prev = 0.0;
        for (int k = 0; k < samples; ++k) {
            double const u = stepParameter(k, steps);
            double const v = twist.evaluate(u);
            twisted = twisted || std::abs(v) > 1e-8;
            increments.emplace(u, v - prev);
            if (k > 0)
                prev = v;
        }
    }
    // Zero at every step (the nodes read it nowhere else): no twist.
    if (twisted)
        screw = CurveParam(0.0, 1.0, increments, false, "id");

    std::string path;
    std::optional<mt::BaseMatrix<double>> move;
    if (spine) {
        if (setting(ImportSetting::HornSplineInterpolated)) {
            // The classic horn lays its frames at the spine's points times its size (the unit
            // scale), as every length of the file is taken.
            Points points;
            for (auto const& [t, p] : spine.keys())
                points.push_back(scaled(p, size));
            unsigned int subdivision = 0;
            if (steps >= 1.0) {
                double const perPoint = std::floor(steps - 1.0) / double(points.size());
                subdivision = static_cast<unsigned int>(std::min(perPoint, double(countLimit)));
            }
            path = createSpline(params.name + "_Spline", false, Matrix(), ImportSplineType::Interpolated, false,
                                subdivision, points);
        } else {
            Points points;
            points.reserve(static_cast<std::size_t>(samples));
            for (int k = 0; k < samples; ++k) {
                points.push_back(scaled(spine.evaluate(stepParameter(k, steps)), size));
            }
            path = createSpline(params.name + "_Spline", false, Matrix(), ImportSplineType::Linear, false, 0, points);
            // The classic horn lays a frame at each i / steps below 1, unturned: its tip is the
            // last of them.
            double const bounded = finiteCount(steps);
            int const frames = copyCount(bounded, true);
            if (frames > 0) {
                ReadingsLeaveTheDraws const kept;
                mt::BaseMatrix<double> tip;
                tip.setPosition(scaled(spine.evaluate((frames - 1) / bounded), size));
                move = tipMove(points, tip);
            }
        }
    } else {
        CurvatureCurves const c(steps, size, rotX, rotY, rotZ, moveX, moveY, moveZ);
        double const spanned = totalLength ? length / 20.0 : length * steps / 20.0;
        bool const fractional = setting(ImportSetting::CurvatureFractional);
        path = createCurvature(params.name + "_Curvature", steps, fractional, zFactor * 20.0, spanned, c.rotX,
                               c.rotY, c.rotZ, c.moveX, c.moveY, c.moveZ);
        move = classicTipMove(curvaturePoints(steps, fractional, zFactor * 20.0, spanned, c), rotX, rotY, rotZ,
                              moveX, moveY, moveZ, steps, totalLength ? length : length * steps, zFactor, size);
    }
    if (path.empty())
        return std::string();

    // The classic sweep holds the thickness to [0, 1] at each ring; the branch takes it as it is.
    CurveParam held = thickness;
    {
        ReadingsLeaveTheDraws const kept;
        clampSplineRange(held, ringParameters(samples - 1), 0.0, 1.0);
    }
    std::string const made =
        createBranch(params, primitive, path, 1.0, false, false, false, held, steps - 1.0, true, false,
                     constant(0.0, pi, pi / 2.0), false, constant(0.0, 1.0, 1.0), ribSpin, constant(0.0, 1.0, 0.5),
                     ribScale, screw, false, constant(0.0, 4.0, 1.0), 0);
    if (move && !made.empty())
        tipTurns_[made] = *move;
    return made;
}

// Leaf

std::string VdrToVd4Loader::createClassicLeaf(ComponentParams const& params, std::string const& primitive,
                                              bool hasChildren, double size, double steps, double zFactor, bool,
                                              ClassicSpline const&, CurveParam const& thickness,
                                              CurveParam const& rotX, CurveParam const& rotY,
                                              CurveParam const& rotZ, CurveParam const& moveX,
                                              CurveParam const& moveY, CurveParam const& moveZ, CurveParam const&,
                                              CurveParam const&, CurveParam const&, CurveParam const& phototropism,
                                              CurveParam const& gravitropism, CurveParam const&) {
    // The classic leaf grows at least one step whatever the file asks (fewer would leave its
    // blade without a ring to join); the converted leaf grows the same blade.
    if (!(steps >= 1.0))
        steps = 1.0;
    // N = the integer part of steps, bounded like every count from a file.
    int const stepCount = classicCount(steps);

    // The classic blade lays ring k at k / N with the thickness there held to [0, 1], and closes
    // its last ring to a point; the branch lays its rings at the same parameters of its path. A
    // thickness that ends at 0 and stays within [0, 1] there is handed on as it is; any other is
    // laid as a polyline through the classic rings' widths, ending at 0.
    // The widths are read ring by ring from the first, as the classic sweep reads them.
    std::vector<double> const rings = ringParameters(stepCount);
    std::vector<std::pair<double, double>> widths;
    {
        ReadingsLeaveTheDraws const kept;
        for (double u : rings)
            widths.emplace_back(u, thickness.evaluate(u));
    }
    double const end = widths.back().second;
    CurveParam tapered = thickness;
    if (std::abs(end) > 1e-8) {
        for (auto& w : widths)
            w.second = clamp(w.second, 0.0, 1.0);
        widths.back().second = 0.0;
        tapered = curveOfAddedVertices(widths, InterpLinear);
    } else {
        ReadingsLeaveTheDraws const kept;
        clampSplineRange(tapered, rings, 0.0, 1.0);
    }

    CurvatureCurves const c(steps, size, rotX, rotY, rotZ, moveX, moveY, moveZ);
    bool const fractional = setting(ImportSetting::CurvatureFractional);
    std::string const path = createCurvature(params.name + "_Curvature", steps, fractional, zFactor * 20.0, 0.05,
                                             c.rotX, c.rotY, c.rotZ, c.moveX, c.moveY, c.moveZ);

    // The classic blade turns the frame that ends each step towards +z by 5 times its photo-
    // less its gravitropism (each held to [0, 1], read at the step's end) times the step's
    // length; the turned frame carries the steps after it, so a step's pull bends the step that
    // follows it. A tropism deformer turns each edge of the path by its strength integrated over
    // the edge's parameter. So edge k's strength is step k - 1's pull per unit of parameter,
    // held over the whole edge (the first edge, after the unstepped start, has none): its
    // positive part pulls towards +z (axis 4), its negative part away (axis 5). Where the two
    // pull alike (both blocks left out hold 0.5 each) nothing is made.
    std::vector<double> pulls{0.0};
    double const perParameter = stepCount / steps;
    {
        ReadingsLeaveTheDraws const kept;
        for (int k = 1; k < stepCount; ++k) {
            double const before = rings[static_cast<std::size_t>(k - 1)];
            double const u = rings[static_cast<std::size_t>(k)];
            double const net =
                clamp(phototropism.evaluate(u), 0.0, 1.0) - clamp(gravitropism.evaluate(u), 0.0, 1.0);
            mt::Vector const move = readZYX(moveX, moveY, moveZ, before);
            double const length = std::hypot(move.x, move.y, move.z * zFactor);
            double const pull = 5.0 * net * length * perParameter;
            // A curve whose formula gives no number pulls nowhere.
            pulls.push_back(std::isfinite(pull) ? pull : 0.0);
        }
    }
    // Each edge's strength stands from a millionth of the edge past its start to as much before
    // its end, a step from one edge's to the next.
    std::vector<std::pair<double, double>> towards{{0.0, 0.0}}, away{{0.0, 0.0}};
    for (int k = 1; k <= stepCount; ++k) {
        double const from = rings[static_cast<std::size_t>(k - 1)];
        double const to = rings[static_cast<std::size_t>(k)];
        double const pull = pulls[static_cast<std::size_t>(k - 1)];
        double const inset = 1e-6 * (to - from);
        for (double at : {from + inset, to - inset}) {
            towards.emplace_back(at, std::max(pull, 0.0));
            away.emplace_back(at, std::max(-pull, 0.0));
        }
    }
    towards.emplace_back(1.0, towards.back().second);
    away.emplace_back(1.0, away.back().second);
    bool bent = false;
    auto tropism = [&](std::vector<std::pair<double, double>> const& strengths, std::string const& name, int axis) {
        if (std::none_of(strengths.begin(), strengths.end(), [](auto const& p) { return p.second > 1e-8; }))
            return;
        bent = true;
        std::string const made = createTropism(name, 0, axis, curveOfAddedVertices(strengths, InterpLinear));
        // Without a path the empty name would hang the tropism at the top.
        if (!path.empty())
            insertUnder(made, path);
    };
    tropism(towards, "Phototropism", 4);
    tropism(away, "Gravitropism", 5);

    std::string const result = createBranch(
        params, primitive, path, 1.0, false, false, false, tapered, 10.0, true, false, constant(0.0, pi, pi / 2.0),
        false, CurveParam(0.0, 1.0, 0.5, 0.5, 0.5, InterpSmooth), constant(-pi / 2.0, pi, 0.0),
        CurveParam(0.0, 1.0, 0.0, 0.5, 0.2, InterpSmooth), constant(0.0, 4.0, 1.0),
        constant(0.0, 2.0 * pi, 3.883221519818898), false, constant(0.0, 4.0, 1.0), 0);
    // A blade bent by its tropisms ends where the deformers take its path, which is not known here.
    if (!bent && !result.empty())
        if (auto const move = classicTipMove(curvaturePoints(steps, fractional, zFactor * 20.0, 0.05, c), rotX,
                                             rotY, rotZ, moveX, moveY, moveZ, steps, 1.0, zFactor, size))
            tipTurns_[result] = *move;

    // The branch's third child carries the nodes' links; what the walk hangs under the branch
    // afterwards (ribs, children) follows it, the first on the tip.
    if (hasChildren) {
        std::string const link = createNull(ComponentParams("Standard_Link"));
        // Without a branch the empty name would hang the link object at the top.
        if (!result.empty())
            insertUnder(link, result);
    }
    return result;
}

// Surface of revolution

std::string VdrToVd4Loader::createClassicRevo(ComponentParams const& params, std::string const& primitive,
                                              Points const& profile, CurveParam const& displace) {
    // A profile whose height turns back (a step of 1e-8 or less keeps the direction) cannot be
    // a branch, nor can one of no height (fewer than two points, or all at one height): its path
    // would have no length to sweep along, where the classic revo lays its rings flat.
    // The height climbed (or fallen) from the first point to the last.
    double height = 0.0;
    for (std::size_t i = 1; i < profile.size(); ++i)
        height += std::abs(profile[i].z - profile[i - 1].z);
    bool classicMesh = height == 0.0;
    if (profile.size() >= 2) {
        double prev = profile[1].z - profile[0].z;
        for (std::size_t i = 2; i < profile.size() && !classicMesh; ++i) {
            double const d = profile[i].z - profile[i - 1].z;
            if (std::abs(d) > 1e-8 && std::abs(prev) > 1e-8 && (d > 0.0) != (prev > 0.0))
                classicMesh = true;
            if (std::abs(d) > 1e-8)
                prev = d;
        }
    }

    if (classicMesh) {
        // Evaluated at once with the classic component, into a finished mesh.
        ClassicRevo revo;
        revo.profile = profile;
        std::unique_ptr<BaseNode> const section = getObject(primitive);
        ParameterSetData set;
        set.setCurve(ClassicId::Profile, displace);
        set.setInt(ClassicId::PhotoAxis, params.photoAxis);
        set.setInt(ClassicId::PhotoMode, params.photoMode);
        set.setFloat(ClassicId::PhotoStrength, params.photoValue);
        set.setPrimitive(section.get());
        MeshData mesh;
        {
            OPolygonStream out(mesh, true);
            out.setBudget(budget());
            std::vector<LinkSegment> segments;
            revo.evaluate(set, out, LinkPrimitive, segments, 1.0);
            out.flush();
        }
        if (budget() && budget()->exceeded()) {
            budget()->noteCrossing(params.name);
            return std::string();
        }
        // A revo that draws nothing (a profile of one point, no cross-section) still holds its
        // children in place.
        if (mesh.getPolyCount() == 0)
            return createNull(params);
        // The classic sweep counts its rows in t; the texture is laid along the height from 0 to
        // 1, as a branch lays it, so that the struct's material maps alike on either.
        if (double const rows = double(profile.size()) - 1.0; rows >= 1.0)
            for (TexturePolygon& t : mesh.texturePolygons)
                for (mt::Point& corner : t.p)
                    corner.y /= rows;
        return createMesh(params.name, false, params.matrix, mesh, true);
    }

    Points heights;
    heights.reserve(profile.size());
    for (mt::Point const& p : profile)
        heights.emplace_back(0.0, 0.0, p.z);
    std::string const path =
        createSpline(params.name + "_Path", false, Matrix(), ImportSplineType::Linear, false, 0, heights);

    // The radius at each profile point's ring: the path's point i stands at the parameter
    // i / (n - 1), as the classic revo's ring i does, which draws the radius held to [0, 1].
    std::map<double, double> radius;
    double minX = profile.empty() ? 0.0 : 1e38;
    double maxX = profile.empty() ? 0.0 : -1e38;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        double const x = clamp(profile[i].x, 0.0, 1.0);
        radius.emplace(profile.size() > 1 ? double(i) / double(profile.size() - 1) : 0.0, x);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    CurveParam thickness(minX + 0.1 * minX, maxX + 0.1 * maxX, radius, true, "id");
    thickness.setInterpolation(InterpLinear);

    CurveParam const plain;
    return createBranch(params, primitive, path, 1.0, false, false, false, thickness, 0.0, true, false, plain, false,
                        plain, plain, plain, plain, plain, false, plain, 0);
}

} // namespace vd
