#include "ClassicTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ClassicMatrix.h"
#include "ClassicSweep.h"
#include "ClassicTropism.h"
#include "Extrusion.h"
#include "vd/CurveParam.h"
#include "vd/GeomStream.h"
#include "vd/Node.h"
#include "vd/ParameterSet.h"
#include "vd/Scalar.h"
#include "vd/Solid.h"
#include "vd/SplineData.h"

namespace vd {

namespace {

constexpr double pi = std::numbers::pi;

/// The divergence of the arrangements that fix it: pi from one node to the next.
CurveParam const& constantPi() {
    static CurveParam const curve(0.0, 2.0 * pi, pi, pi, "id");
    return curve;
}

/// True when the curve has exactly three vertices, all at 0.
bool isThreeZeros(CurveParam const& c) {
    if (c.getCvCount() != 3)
        return false;
    for (unsigned i = 0; i < 3; ++i)
        if (c.getCv(i)->getY() != 0.0)
            return false;
    return true;
}

} // namespace

// Counts

int classicCount(double x) {
    double const bounded = boundCount(x);
    return std::isnan(bounded) ? 0 : static_cast<int>(bounded);
}

ClassicStations classicParameterInsertNew(std::vector<double> const& params, int count) {
    ClassicStations stations;
    classicParameterInsertNew(params, count, stations);
    return stations;
}

void classicParameterInsertNew(std::vector<double> const& params, int count, ClassicStations& stations) {
    stations.clear();
    if (params.empty())
        return;
    if (params.size() == 1 || count < 1) {
        stations.reserve(params.size());
        for (double p : params)
            stations.emplace_back(p, true);
        return;
    }
    count = std::min(count, countLimit);
    stations.reserve(params.size() + static_cast<std::size_t>(count));

    double const range = params.back() - params.front();
    double carry = 0.0;
    int remaining = count;
    std::size_t const lastGap = params.size() - 2;
    for (std::size_t i = 0; i <= lastGap; ++i) {
        stations.emplace_back(params[i], true);
        double const gap = params[i + 1] - params[i];
        double const share = (gap + 5e-6 + carry) / range;
        if (!(share > 0.0) && i != lastGap) {
            carry += gap;
            continue;
        }
        // share lies in (0, 1] here unless it is the last gap or share > 1, so the product stays
        // within [0, remaining].
        int const k = (i == lastGap || share > 1.0)
                          ? remaining
                          : static_cast<int>(static_cast<unsigned>(remaining * share));
        if (k == 0) {
            carry += gap;
            continue;
        }
        for (int j = 1; j <= k; ++j)
            stations.emplace_back(params[i] + j * gap / (k + 1), false);
        // A length after a gap without stations, a fraction after one with: both are the rule.
        carry += gap / range - static_cast<double>(k) / remaining;
        remaining -= k;
    }
    stations.emplace_back(1.0, true);
}

// Description

bool ClassicTree::init(ParameterSet& params, double size) {
    using namespace ClassicTreeId;
    if (!ClassicSimple::init(params, size))
        return false;
    params.setFloat(Stations, 19.0);
    params.setFloat(Length, 1.0);
    params.setFloat(Growth, 1.0);
    params.setBool(CloseTip, true);
    params.setFloat(NodeCount, 10.0);
    params.setCurve(Thickness, CurveParam(0.0, 1.0, 0.8, 0.6, 0.0, InterpSmooth));
    params.setCurve(Bend, CurveParam(0.0, 1.0, 0.0, 0.0, 0.0, InterpSmooth));
    params.setFloat(PathDensity, 2.0);
    params.setCurve(Zigzag, CurveParam(0.0, 1.0, 0.0, 0.0, 0.0, InterpSmooth));
    params.setCurve(NodeDensity, CurveParam(0.0, 1.0, 0.0, 0.2, 0.1, InterpSmooth));
    params.setCurve(Divergence, CurveParam(0.0, pi, 3.8832221, 3.8832221, "id"));
    params.setCurve(BranchAngle, CurveParam(0.0, 1.0, 0.4, 0.4, 0.4, InterpSmooth));
    params.setCurve(BranchScale, CurveParam(0.0, 1.0, 0.5, 0.5, 0.1, InterpSmooth));
    params.setCurve(BranchGrowth, CurveParam(0.0, 1.0, 0.8, 0.8, 0.3, InterpSmooth));
    params.setCurve(FrameScale, CurveParam(0.0, 2.0, 1.0, 1.0, 1.0, InterpSmooth));
    params.setInt(Arrangement, 0);
    params.setCurve(Phototropism, CurveParam(0.0, 1.0, 0.0, 0.0, 0.0, InterpSmooth));
    params.setCurve(Gravitropism, CurveParam(0.0, 1.0, 0.0, 0.0, 0.0, InterpSmooth));
    params.setInt(Version, 6);
    return true;
}

std::string ClassicTree::type() const {
    return "ClassicTree";
}

bool ClassicTree::makesMesh(ParameterSet const&) const {
    return true;
}

bool ClassicTree::writesNothing(ParameterSet const& params) const {
    return !classicHasProfile(params);
}

bool ClassicTree::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                   unsigned int nChildren) const {
    static constexpr LinkTypeFlag kFirst[] = {LinkPrimitive, LinkDistributed, LinkEnd};
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i < 3 ? kFirst[i] : LinkOther);
    return true;
}

// Nodes

std::vector<double> ClassicTree::getNodeParameters(CurveParam const& density, double N,
                                                   unsigned short version, double s6004) {
    std::vector<double> nodes;
    getNodeParameters(density, N, version, s6004, nodes);
    return nodes;
}

void ClassicTree::getNodeParameters(CurveParam const& density, double N, unsigned short version, double s6004,
                                    std::vector<double>& nodes) {
    nodes.clear();
    double c = N + 1.0;
    if (version > 3)
        c = c / s6004;
    int const k = classicCount(c);
    if (k <= 0)
        return;
    CurveParamIntegration integration(density);
    double const total = integration.integrateOver(0.0, 1.0);
    if (!(std::fabs(total) >= 1e-6))
        return;
    nodes.reserve(static_cast<std::size_t>(k) + 1);
    nodes.push_back(0.0);
    for (int i = 1; i <= k; ++i)
        nodes.push_back(integration.integrateUntil(0.0, 1.0, i * total / c));
}

// Path

ClassicSpline ClassicTree::createTreeSpline(std::vector<double> const& nodes, double A, double B,
                                            unsigned short version, double C, CurveParam const& zigzag,
                                            CurveParam const& bend, ClassicSpline const& shape,
                                            CurveParam const& divergence, ClassicStations& stations,
                                            double& length, double s6004) {
    ClassicSpline path;
    createTreeSpline(nodes, A, B, version, C, zigzag, bend, shape, divergence, stations, length, s6004, path);
    return path;
}

void ClassicTree::createTreeSpline(std::vector<double> const& nodes, double A, double B, unsigned short version,
                                   double C, CurveParam const& zigzag, CurveParam const& bend,
                                   ClassicSpline const& shape, CurveParam const& divergence,
                                   ClassicStations& stations, double& length, double s6004, ClassicSpline& path) {
    path.clear();
    stations.clear();
    // Without nodes the stem has nothing to grow along.
    if (nodes.empty()) {
        length = 0.0;
        return;
    }
    // Room kept from one stem to the next on this thread.
    thread_local ClassicStations samples;
    thread_local std::vector<mt::Point> points;

    classicParameterInsertNew(nodes, classicCount(std::floor(static_cast<double>(nodes.size() - 1) * C)), samples);
    int const nodeCount = static_cast<int>(nodes.size());
    int const count = version < 4 ? classicCount(A) - nodeCount
                                  : classicCount(classicCount(A) / s6004 - static_cast<double>(nodes.size()));
    classicParameterInsertNew(nodes, count, stations);
    stations.back().second = false; // the stem's end carries no branches

    bool const keyed = shape;
    points.clear();
    points.reserve(samples.size());
    for (auto const& [p, node] : samples)
        points.push_back(keyed ? shape.evaluate(p) : mt::Point(0.0, 0.0, B * p));
    length = keyed ? shape.hullLength() : B;

    double arc = 0.0;
    if (isThreeZeros(bend) && isThreeZeros(zigzag)) {
        // Straight: the points stay, and so do the stations' node-scale parameters.
        arc = keyed ? shape.hullLength() : 0.0;
    } else {
        mt::BaseMatrix<double> toBent;   // from the current node's frame to the bent path
        mt::BaseMatrix<double> fromPath; // from the unbent path into the current node's frame
        mt::Point previousNode;
        double phi = 0.0; // divergence summed over every sample
        double e = 0.0;   // divergence summed over the nodes
        std::size_t j = 1, s = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            auto const [p, node] = samples[i];
            double const a = divergence.evaluate(p);
            phi += a;
            if (i == 0)
                continue;
            if (node)
                e += a;

            if (!node) {
                mt::Point q = classicMatrix3hMultVector3D(fromPath, points[i]);
                double const z = clamp(zigzag.evaluate(p), zigzag.getMin(), zigzag.getMax());
                if (std::fabs(z) > 1e-8) {
                    q.x = q.x + z * std::sin(phi);
                    q.y = q.y + z * std::cos(phi);
                }
                points[i] = classicMatrix3hMultVector3D(toBent, q);
            } else {
                double const dl = (points[i] - previousNode).length();
                previousNode = points[i];
                mt::Point const r = classicMatrix3hMultVector3D(fromPath, points[i]);
                mt::BaseMatrix<double> u = classicRotateTowards(mt::Vector(r));
                // The new node becomes fromPath's origin, its segment the z axis.
                mt::BaseMatrix<double> ut = u.transposed();
                ut.at(3, 2) -= dl;
                fromPath = fromPath * ut;
                u.at(3, 0) += r.x;
                u.at(3, 1) += r.y;
                u.at(3, 2) += r.z;
                toBent = u * toBent;
                double b = clamp(bend.evaluate(p), 0.0, 1.0);
                if (version > 5)
                    b = -b;
                if (std::fabs(b) > 1e-8)
                    toBent = classicRRotate(classicRRotate(toBent, 0.0, 0.0, e), -b * pi / 3.0, 0.0, -e);
                points[i] = toBent.getPosition();
            }
            arc += (points[i - 1] - points[i]).length();

            if (node) {
                while (j < stations.size() - 1 && !stations[j].second)
                    ++j;
                // Every node sample after the first has a station of its own; the test only guards
                // the list.
                if (j >= stations.size())
                    continue;
                stations[j].first = arc;
                // The in-between stations are spread in single precision, as long as the arc fits
                // a float: beyond that the narrowing would be undefined (in practice an infinity,
                // which the division below turns into NaN stations), and double precision serves.
                if (arc <= static_cast<double>(std::numeric_limits<float>::max())) {
                    float const start = static_cast<float>(stations[s].first);
                    float const step = static_cast<float>((arc - start) / static_cast<double>(j - s));
                    for (std::size_t m = s + 1; m < j; ++m)
                        stations[m].first = start + step * static_cast<float>(m - s);
                } else {
                    double const start = stations[s].first;
                    double const step = (arc - start) / static_cast<double>(j - s);
                    for (std::size_t m = s + 1; m < j; ++m)
                        stations[m].first = start + step * static_cast<double>(m - s);
                }
                s = j;
                ++j;
            }
        }
        // A path of no length leaves the parameters as they are rather than 0 / 0.
        if (arc > 0.0)
            for (auto& station : stations)
                station.first /= arc;
        length = arc;
    }
    stations.back().first = 1.0;

    thread_local std::vector<std::pair<double, mt::Point>> keys;
    keys.clear();
    keys.reserve(points.size());
    double walked = 0.0;
    std::size_t const last = points.size() - 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            walked += (points[i] - points[i - 1]).length();
        double const key = arc > 0.0 ? walked / arc : (last > 0 ? static_cast<double>(i) / last : 0.0);
        keys.emplace_back(key, points[i]);
    }
    path.setKeys(keys);
}

// Frames

SpineFrames ClassicTree::evaluateTreeSpline(double B, double, unsigned short version,
                                            ClassicSpline const& path, ClassicStations const& stations,
                                            double length, ClassicSpline const& shape, double s6004) {
    SpineFrames frames;
    evaluateTreeSpline(B, version, path, stations, length, shape, s6004, frames);
    return frames;
}

void ClassicTree::evaluateTreeSpline(double B, unsigned short version, ClassicSpline const& path,
                                     ClassicStations const& stations, double length, ClassicSpline const& shape,
                                     double s6004, SpineFrames& frames) {
    frames.clear();
    frames.reserve(stations.size());
    bool const keyed = shape;
    // The path's point at every station, found once: a node station also reads those of the
    // nodes on either side. Room kept from one stem to the next on this thread.
    thread_local std::vector<mt::Point> targets;
    targets.clear();
    targets.reserve(stations.size());
    for (auto const& station : stations)
        targets.push_back(path.evaluate(station.first));

    mt::BaseMatrix<double> m;
    double t[4][4]; // from the path into the current frame
    copy_matrixh(t, matrixh_Identity);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        double const parameter = stations[i].first;
        double step = i == 0 ? parameter : parameter - stations[i - 1].first;
        step *= keyed ? B : 20.0;
        if (version < 4)
            step *= s6004;
        step *= length / 20.0;

        mt::Point const& target = targets[i];
        double q[3] = {target.x, target.y, target.z};
        matrix3h_mult_vector3D(q, t, q);
        if (std::fabs(q[0]) > 1e-8 || std::fabs(q[1]) > 1e-8 || std::fabs(q[2]) > 1e-8) {
            // Turn towards the path's point and advance by the step; t advances by the true
            // distance.
            double u[4][4], ut[4][4];
            turn_to_point3D_matrixh(u, q);
            transpose_matrixh(ut, u);
            ut[3][2] -= std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            mult_matrix3h(t, ut, t);
            m = classicProduct(classicToMatrix(u), m);
            m = classicProduct(mt::translate<double>(mt::Vector(0.0, 0.0, step)), m);

            if (stations[i].second) {
                // A node frame points along the chord from the previous node to the next.
                std::size_t next = i + 1;
                while (next < stations.size() && !stations[next].second)
                    ++next;
                if (next < stations.size()) {
                    std::size_t previous = i > 0 ? i - 1 : 0;
                    while (previous > 0 && !stations[previous].second)
                        --previous;
                    mt::Vector const chord = targets[next] - targets[previous];
                    double const w0[3] = {chord.x, chord.y, chord.z};
                    double w[3];
                    matrix3h_rotate_vector3D(w, t, w0);
                    turn_to_point3D_matrixh(u, w);
                    transpose_matrixh(ut, u);
                    mult_matrix3h(t, ut, t);
                    m = classicProduct(classicToMatrix(u), m);
                }
            }

            // Roll: keep the frame's x axis on the path's x axis as seen from the frame.
            double const x[3] = {t[0][0], t[0][1], 0.0};
            double a[4][4], at[4][4];
            align_x_matrixh(a, x);
            transpose_matrixh(at, a);
            mult_matrix3h(t, at, t);
            m = classicProduct(classicToMatrix(a), m);
        }
        frames.emplace_back(parameter, m);
    }
}

// Evaluation

namespace {

/// The first closed solid among the prune node's children, with its node; null when there is
/// none.
Node const* envelopeOf(BaseNode const* prune, Solid const*& solid) {
    auto const* node = dynamic_cast<Node const*>(prune);
    if (!node)
        return nullptr;
    for (Node const* child : node->getChildren()) {
        Simple const* object = child ? child->getObject() : nullptr;
        if (!object)
            continue;
        std::string const kind = object->type();
        if (kind != "Sphere" && kind != "Cylinder" && kind != "Cone" && kind != "Box")
            continue;
        if ((solid = dynamic_cast<Solid const*>(object)))
            return child;
    }
    return nullptr;
}

/// The state 6004 handed to a branch or the tip: the branch scale at t (from version 5), at t / L
/// (version 4), or at t / L times the stem's own 6004 (up to version 3).
double branchScale(CurveParam const& scale, unsigned short version, double t, double tOverL, double s6004) {
    if (version >= 5)
        return clamp(scale.evaluate(t), 0.05, 1.0);
    if (version == 4)
        return clamp(scale.evaluate(tOverL), 0.05, 1.0);
    return clamp(scale.evaluate(tOverL), 0.05, 1.0) * s6004;
}

} // namespace

int ClassicTree::evaluate(ParameterSet const& params, OGeomStream& out, int mask,
                          std::vector<LinkSegment>& segments, double) {
    using namespace ClassicTreeId;
    double const A = params.getFloat(Stations);
    double const B = params.getFloat(Length);
    double const G = params.getFloat(Growth);
    bool const closeTip = params.getBool(CloseTip);
    double const N = params.getFloat(NodeCount);
    double const C = params.getFloat(PathDensity);
    CurveParam const* thickness = params.getCurve(Thickness);
    CurveParam const* bend = params.getCurve(Bend);
    CurveParam const* zigzag = params.getCurve(Zigzag);
    CurveParam const* nodeDensity = params.getCurve(NodeDensity);
    CurveParam const* divergence = params.getCurve(Divergence);
    CurveParam const* branchAngle = params.getCurve(BranchAngle);
    CurveParam const* branchScaleCurve = params.getCurve(BranchScale);
    CurveParam const* branchGrowth = params.getCurve(BranchGrowth);
    CurveParam const* frameScale = params.getCurve(FrameScale);
    CurveParam const* photo = params.getCurve(Phototropism);
    CurveParam const* gravi = params.getCurve(Gravitropism);
    int const arrangement = params.getInt(Arrangement);
    auto const version = static_cast<unsigned short>(params.getInt(Version));
    if (!thickness || !bend || !zigzag || !nodeDensity || !divergence || !branchAngle || !branchScaleCurve ||
        !branchGrowth || !frameScale || !photo || !gravi)
        return 0;
    auto const axis = static_cast<unsigned short>(params.getInt(ClassicId::PhotoAxis));
    auto const mode = static_cast<unsigned short>(params.getInt(ClassicId::PhotoMode));
    double const strength = params.getFloat(ClassicId::PhotoStrength);
    double const size = params.getFloat(ClassicId::Size);
    CurveParam const* profileCurve = params.getCurve(ClassicId::Profile);
    if (!profileCurve)
        return 0;
    checkSwitch(static_cast<unsigned int>(params.getInt(ReservedId::CopyIndex)));

    // Arrangement: the start angle, the divergence used and whether nodes carry pairs.
    double startAngle = pi;
    CurveParam const* turnCurve = divergence;
    switch (arrangement) {
    case 0:
        break;
    case 1:
        startAngle = -pi / 2.0;
        break;
    case 2:
    case 4:
        turnCurve = &constantPi();
        break;
    case 3:
    case 5:
        startAngle = -pi / 2.0;
        turnCurve = &constantPi();
        break;
    default:
        break;
    }
    bool const pairs = arrangement > 3;
    if (version == 2)
        startAngle = 0.0;
    else if (version >= 3 && version <= 5)
        startAngle -= pi;

    double const s6000 = params.getFloat(ReservedId::Growth);
    double const s6003 = params.getFloat(ReservedId::Thickness);
    double const s6004 = params.getFloat(ReservedId::Density);
    double const L = G * s6000;
    if (!(L >= 1e-8))
        return 0;

    // Room kept from one stem to the next on this thread.
    thread_local std::vector<double> nodes;
    thread_local ClassicStations stations;
    thread_local ClassicSpline path;
    thread_local SpineFrames frames;
    thread_local SplineData profile;

    // The spine.
    getNodeParameters(*nodeDensity, N, version, s6004, nodes);
    double length = 0.0;
    createTreeSpline(nodes, A, B, version, C, *zigzag, *bend, shape, *turnCurve, stations, length, s6004, path);
    // Every station costs work, with or without a surface to sweep.
    if (!out.takeSteps(static_cast<long long>(stations.size())))
        return 0;
    evaluateTreeSpline(B, version, path, stations, length, shape, s6004, frames);

    // Before version 6 the whole spine turns half about the stem's z axis.
    if (version < 6)
        for (auto& frame : frames)
            frame.second = frame.second * mt::scale<double>(mt::Vector(-1.0, -1.0, 1.0));

    // Tropisms: photo and gravi along the stem, then the deformation tropism, which grows with the
    // station parameter; last the change into the component's size.
    mt::BaseMatrix<double> const parentToObject = params.getMatrix(ReservedId::ParentToObject);
    mt::BaseMatrix<double> const world = params.getMatrix(ReservedId::World);
    mt::BaseMatrix<double> const worldInverse = world.inverted();
    applyClassicTropisms(*photo, *gravi, frames, worldInverse, L, 1.0);
    mt::BaseMatrix<double> const objectToParent = parentToObject.inverted();
    // Without a deformation tropism every frame takes the same change, made once, and the
    // orientation it would be found in is not needed.
    bool const deforms = !(std::fabs(strength) < 1e-8);
    mt::BaseMatrix<double> const parentOrientation =
        deforms ? (world * objectToParent).inverted() : mt::BaseMatrix<double>();
    mt::BaseMatrix<double> const unturned = objectToParent * mt::BaseMatrix<double>() * parentToObject;
    for (auto& [t, frame] : frames) {
        if (deforms) {
            mt::BaseMatrix<double> const turn =
                applyDeformationTropism(parentOrientation, frame, axis, strength, mode, t);
            frame = conjugateBySize(frame * (objectToParent * turn * parentToObject), size);
        } else {
            frame = conjugateBySize(classicProduct(frame, unturned), size);
        }
    }

    // Envelope: the stem ends before its first frame outside the prune node's first solid.
    Solid const* solid = nullptr;
    if (Node const* envelope = envelopeOf(params.getObject(ReservedId::Linked), solid)) {
        mt::BaseMatrix<double> const intoSolid = envelope->getParentToObject();
        ParameterSetData const& solidParams = envelope->getParameters();
        for (std::size_t i = 1; i < frames.size(); ++i) {
            mt::Point const p = intoSolid * (worldInverse * frames[i].second.getPosition());
            if (!solid->isInside(solidParams, p)) {
                frames.resize(i);
                break;
            }
        }
    }

    // Surface.
    mt::BaseMatrix<double> profileParent;
    if (!frames.empty() && classicPrimitiveProfile(params, profile, profileParent)) {
        // The primitive's placement holds its move in the file's units times the unit scale
        // already, as the cross-section's points are: it applies as it stands.
        profile.transform(profileParent.inverted());
        makeExtrusionMesh(out, frames, *thickness, profile, mt::BaseMatrix<double>(), L, s6003, closeTip,
                          *profileCurve, nullptr);
    }

    int result = 0;
    int const branchCount = classicCount(std::floor(N));
    if ((mask & LinkDistributed) && !frames.empty()) {
        LinkSegment branches(LinkDistributed);
        // Room for every link at once: the node stations below L, two links each in pairs.
        std::size_t nodesBelow = 0;
        for (std::size_t i = 1; i + 1 < frames.size() && frames[i].first < L; ++i)
            nodesBelow += stations[i].second ? 1 : 0;
        branches.links.reserve(pairs ? 2 * nodesBelow : nodesBelow);
        double angle = pi;
        int index = 0;
        for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
            if (!stations[i].second)
                continue;
            double const t = frames[i].first;
            if (t >= L)
                break;
            double const tl = t / L;
            mt::BaseMatrix<double> f = frames[i].second;
            mt::scale(f, frameScale->evaluate(tl));
            angle = angle + turnCurve->evaluate(tl);
            mt::zrotate(f, version < 6 ? pi - angle : -angle);
            mt::BaseMatrix<double> partner = f;
            double const tilt = branchAngle->evaluate(t);
            mt::xrotate(f, -tilt);
            mt::zrotate(f, startAngle);

            double const b6003 = clamp(thickness->evaluate(tl) * s6003, 0.0, 1.0);
            double const b6000 = clamp(branchGrowth->evaluate(tl), 0.0, 1.0) * L;
            double const b6004 = branchScale(*branchScaleCurve, version, t, tl, s6004);
            branches.links.emplace_back(f, t, branchCount, index++, b6003, b6000, b6004);
            if (pairs) {
                mt::xrotate(partner, tilt);
                mt::zrotate(partner, startAngle);
                branches.links.emplace_back(partner, t, branchCount, index++, b6003, b6000, b6004);
            }
        }
        segments.push_back(std::move(branches));
        result |= LinkDistributed;
    }

    if ((mask & LinkEnd) && !frames.empty()) {
        std::size_t k = frames.size() - 1;
        double t = frames[k].first;
        mt::BaseMatrix<double> f = frames[k].second;
        if (L < 1.0) {
            std::size_t first = 1;
            while (first < frames.size() && !(frames[first].first >= L))
                ++first;
            // When the envelope cut the stem short of L, the tip stays on the last frame left.
            if (first < frames.size()) {
                k = first;
                double const before = frames[k - 1].first, at = frames[k].first;
                f = at == L ? frames[k].second
                            : mt::lerp(frames[k - 1].second, frames[k].second, (L - before) / (at - before));
                t = L;
            }
        }
        double tn = t;
        for (std::size_t i = k; i < stations.size(); ++i)
            if (stations[i].second) {
                tn = stations[i].first;
                break;
            }
        double const tl = t / L;
        LinkSegment tip(LinkEnd);
        // Read last to first, in a fixed order: a formula's rnd draws as its curve is read.
        double const scale = branchScale(*branchScaleCurve, version, tn, tl, s6004);
        double const growth = clamp(branchGrowth->evaluate(tl), 0.0, 1.0) * L;
        tip.links.emplace_back(f, frames[k].first, 1, 0, clamp(thickness->evaluate(tl) * s6003, 0.0, 1.0), growth,
                               scale);
        segments.push_back(std::move(tip));
        result |= LinkEnd;
    }

    if (mask & LinkOther) {
        LinkSegment plain(LinkOther);
        plain.links.emplace_back();
        segments.push_back(std::move(plain));
        result |= LinkOther;
    }
    return result;
}

} // namespace vd
