// Feeds arbitrary parameter values, curves and splines to the components, the way a plant file or
// a host object may hand them over, and runs each component's whole cycle: defaults, link
// behaviour, evaluation into a mesh and, for deformers, the deformation. Besides crashes and
// sanitizer reports it traps when a mesh or spline point comes out NaN or infinite although every
// value put in was tame (finite, of moderate size, no formula).
//
// Counts (copies, nodes, steps, segments) are bounded so that no input can legitimately ask for
// billions of elements; NaN still reaches them, and every other float may be huge, NaN or infinite.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzBytes.h"
#include "mt/Matrix.h"
#include "mt/Point.h"
#include "vd/Attractor.h"
#include "vd/BaseNode.h"
#include "vd/Branch.h"
#include "vd/CurvatureSpline.h"
#include "vd/CurveParam.h"
#include "vd/Deviation.h"
#include "vd/Hydra.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/Phyllotaxis.h"
#include "vd/PolygonStream.h"
#include "vd/Solid.h"
#include "vd/SplineData.h"
#include "vd/Tropism.h"
#include "vd/Variation.h"

namespace {

/// The fuzz bytes, read as the components' values.
class Bytes : public fuzzing::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    /// Any double; clears `tame` when the value is not finite or beyond 1e6 in size.
    double anyFloat() {
        double v = 0.0;
        unsigned kind = byte() % 16;
        if (onlyTame && (kind < 4 || kind == 7))
            kind += 8;
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            v = awkward(kind);
            break;
        case 7: {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | byte();
            std::memcpy(&v, &bits, sizeof v);
            break;
        }
        case 8:
            v = static_cast<double>(static_cast<std::int8_t>(byte())) * 1000.0;
            break;
        default:
            v = (static_cast<double>(static_cast<std::int16_t>(byte() << 8 | byte()))) / 1000.0;
            break;
        }
        note(v);
        return v;
    }

    /// Any float, out-of-range doubles going to infinity rather than through a conversion.
    float anyFloat32() {
        double v = anyFloat();
        if (std::fabs(v) > std::numeric_limits<float>::max())
            return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return static_cast<float>(v);
    }

    /// A count: within [-bound, bound], now and then NaN.
    double count(double bound) {
        switch (byte() % 8 + (onlyTame ? 1 : 0)) {
        case 0:
            tame = false;
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return bound;
        case 2:
            return -bound;
        case 3:
            return 0.0;
        default:
            return std::fmod(static_cast<double>(static_cast<std::int16_t>(byte() << 8 | byte())) / 16.0,
                             bound);
        }
    }

    int anyInt() {
        switch (byte() % 8) {
        case 0:
            return std::numeric_limits<int>::max();
        case 1:
            return std::numeric_limits<int>::min();
        case 2:
            return -1;
        case 3: {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = (bits << 8) | byte();
            return static_cast<int>(bits);
        }
        default:
            return static_cast<int>(byte() % 8);
        }
    }

    int countInt(int bound) {
        switch (byte() % 4) {
        case 0:
            return bound;
        case 1:
            return -bound;
        default:
            return static_cast<int>(static_cast<std::int16_t>(byte() << 8 | byte()) % (bound + 1));
        }
    }

    void note(double v) {
        if (!(std::fabs(v) <= 1e6))
            tame = false;
    }

    mt::Point point() {
        double x = anyFloat(), y = anyFloat(), z = anyFloat();
        return mt::Point(x, y, z);
    }

    /// Mostly the identity; otherwise any entries.
    mt::BaseMatrix<double> matrix() {
        mt::BaseMatrix<double> m;
        if (pick(4) != 0)
            return m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.at(r, c) = anyFloat();
        return m;
    }

    vd::CurveParam curve() {
        return fuzzing::fuzzCurve(*this, [this] { return anyFloat(); }, !onlyTame, tame);
    }

    bool tame = true;
    /// Set for half the inputs, so that the NaN check gets inputs to judge.
    bool onlyTame = false;
};

/// An in-memory spline that also answers positions by parameter, blending the linear points of
/// the segment around t; the origin for a segment without points.
class FuzzSpline : public vd::SplineData {
public:
    mt::Point uniformPosition(double t, unsigned int segment) const override {
        std::size_t first = 0;
        for (unsigned s = 0; s < segment && s < segments.size(); ++s)
            first += segments[s].count;
        if (segment >= segments.size())
            return mt::Point();
        std::size_t n = segments[segment].count;
        if (n == 0 || first + n > points.size())
            return mt::Point();
        for (std::size_t i = first + 1; i < first + n; ++i) {
            auto const& [t0, p0] = points[i - 1];
            auto const& [t1, p1] = points[i];
            if (t <= t1) {
                double a = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0;
                return mt::Point(p0.x + a * (p1.x - p0.x), p0.y + a * (p1.y - p0.y),
                                 p0.z + a * (p1.z - p0.z));
            }
        }
        return points[first + n - 1].second;
    }
};

/// Up to four segments of up to eight points each, counts adding up to the points: empty, single,
/// repeated and closed segments included. Parameters run evenly over each segment, now and then
/// arbitrary.
void makeSpline(Bytes& in, vd::SplineData& s) {
    unsigned nSeg = in.pick(5);
    std::vector<unsigned> counts(nSeg);
    unsigned total = 0;
    for (unsigned& c : counts) {
        c = in.pick(9);
        total += c;
    }
    s.init(total, nSeg);
    unsigned i = 0;
    for (unsigned seg = 0; seg < nSeg; ++seg) {
        mt::Point last;
        for (unsigned k = 0; k < counts[seg]; ++k, ++i) {
            double t = counts[seg] > 1 ? double(k) / (counts[seg] - 1) : 0.0;
            if (in.pick(8) == 0)
                t = in.anyFloat();
            mt::Point p = (k > 0 && in.pick(4) == 0) ? last : in.point();
            s.setLinearPoint(i, t, p);
            last = p;
        }
        s.setSegment(seg, counts[seg], in.flag());
    }
}

/// A scene object answering a spline and matrices, and cutting rays at a plane z = cut.
class FuzzNode : public vd::BaseNode {
public:
    vd::Spline const* spline = nullptr;
    mt::BaseMatrix<double> toObject;
    bool cuts = false;
    double cut = 0.0;
    std::string getName() const override { return "fuzz"; }
    mt::BaseMatrix<double> getWorldToObject() const override { return toObject; }
    mt::BaseMatrix<double> getParentToObject() const override { return toObject; }
    vd::Spline const* getObjSpline() const override { return spline; }
    double intersect(mt::Point const& o, mt::Vector const& d, bool limited) const override {
        if (!cuts || d.z == 0.0)
            return -1.0;
        double along = (cut - o.z) / d.z;
        if (!(along >= 0.0) || (limited && along > 1.0))
            return -1.0;
        return along * d.length();
    }
};

enum Kind { F, I, B, C, V };
struct Param {
    long id;
    Kind kind;
    double bound = 0.0; ///< non-zero for counts
};

void setParams(Bytes& in, vd::ParameterSetData& p, std::vector<Param> const& table) {
    for (Param const& q : table) {
        if (!in.flag())
            continue;
        switch (q.kind) {
        case F:
            p.setFloat(q.id, q.bound > 0.0 ? in.count(q.bound) : in.anyFloat());
            break;
        case I:
            p.setInt(q.id, q.bound > 0.0 ? in.countInt(static_cast<int>(q.bound)) : in.anyInt());
            break;
        case B:
            p.setBool(q.id, in.flag());
            break;
        case C:
            p.setCurve(q.id, in.curve());
            break;
        case V:
            p.setVector(q.id, in.point());
            break;
        }
    }
}

bool finite(mt::Point const& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void checkMesh(Bytes const& in, vd::MeshData const& mesh) {
    if (!in.tame)
        return;
    for (mt::Point const& p : mesh.points)
        if (!finite(p))
            __builtin_trap();
}

void checkSpline(Bytes const& in, vd::SplineData const& s) {
    if (!in.tame)
        return;
    for (auto const& [t, p] : s.points)
        if (!finite(p))
            __builtin_trap();
}

/// The whole cycle of one component: defaults, overwritten parameters, link behaviour, evaluation.
void cycle(Bytes& in, vd::Simple& comp, vd::ParameterSetData& p, std::vector<Param> const& table) {
    comp.init(p, in.anyFloat());
    setParams(in, p, table);
    std::vector<vd::LinkTypeFlag> flags;
    comp.getLinkBehaviour(p, flags, in.pick(8));
    comp.makesMesh(p);
    vd::MeshData mesh;
    std::vector<vd::LinkSegment> segments;
    {
        vd::OPolygonStream out(mesh, in.flag());
        // The level of detail multiplies a count (a phyllotaxis reduced by detail), so it is
        // bounded like one.
        comp.evaluate(p, out, static_cast<int>(in.byte() & 31u), segments, in.count(10.0));
    }
    checkMesh(in, mesh);
}

// A branch makes nodeCount (1301) * inherited density (6004) * whorl (1308) links on each of up to
// four path segments; with at most 1000 * 2 * 8 that stays near 64,000 links, a second or two
// under the sanitizers, well inside the run's per-input timeout.
std::vector<Param> const branchParams = {
    {1103, F}, {1104, C},       {1106, B}, {1114, B}, {1121, I}, {1130, B}, {1131, B},
    {1134, B}, {1301, F, 1000}, {1302, B}, {1303, C}, {1304, C}, {1305, C}, {1306, C},
    {1307, C}, {1308, I, 8},    {1309, C}, {1310, C}, {1311, I}, {1323, B}, {1330, B}};
std::vector<Param> const phyllotaxisParams = {
    {1105, B}, {1303, C}, {1323, B}, {1401, I}, {1406, F, 1000}, {1407, F}, {1500, F, 1000},
    {1503, C}, {1504, B}, {1505, F}, {1506, C}, {1507, B},       {1508, C}};
std::vector<Param> const hydraParams = {{1105, B}, {1303, C}, {1323, B}, {1500, F, 1000}, {1501, F},
                                        {1503, C}, {1601, C}, {1602, C}, {1603, C},       {1605, I}};
std::vector<Param> const variationParams = {{1000, I}, {1001, I}, {1002, I}, {9003, I}, {9004, F}, {9005, F}};
std::vector<Param> const curvatureParams = {{1102, F, 1000}, {1105, B}, {1201, F}, {1202, F}, {1203, C},
                                            {1204, C},       {1205, C}, {1206, C}, {1207, C}, {1208, C}};
std::vector<Param> const solidParams = {{10000, I, 200}, {10001, I, 200}, {10002, I}, {10003, I, 200},
                                        {10100, F},      {10200, F},      {10201, F}, {10300, F},
                                        {10301, F},      {10400, F},      {10401, I}, {10600, V}};
std::vector<Param> const tropismParams = {{1101, I}, {7000, I}, {7001, C}, {7003, B}};
std::vector<Param> const deviationParams = {{7001, C}, {8301, F, 1000}, {8306, C}, {8309, C}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Bytes in(data, size);
    in.onlyTame = in.flag();

    vd::ParameterSetData p;
    double const s6000 = in.anyFloat(), s6003 = in.anyFloat();
    double const s6004 = in.count(2.0); // multiplies a branch's node count
    // The copy index is a count: a random variation draws once per index up to it.
    int const i6001 = in.countInt(100000), i6002 = in.anyInt();
    p.setState(in.matrix(), in.matrix(), 0, s6000, s6003, s6004, i6001, i6002);
    if (in.flag())
        p.setFloat(vd::ReservedId::Inherited, in.anyFloat());

    FuzzSpline section, path, target;
    makeSpline(in, section);
    makeSpline(in, path);
    FuzzNode sectionNode, pathNode, pruneNode, targetNode;
    sectionNode.spline = &section;
    pathNode.spline = &path;
    pruneNode.cuts = in.flag();
    pruneNode.cut = in.anyFloat();
    if (in.flag())
        p.primitive = &sectionNode;
    if (in.flag())
        p.path = &pathNode;
    if (in.flag())
        p.prune = &pruneNode;

    switch (in.pick(12)) {
    case 0: {
        vd::Branch b;
        cycle(in, b, p, branchParams);
        break;
    }
    case 1: {
        vd::Phyllotaxis ph;
        cycle(in, ph, p, phyllotaxisParams);
        break;
    }
    case 2: {
        vd::Hydra h;
        cycle(in, h, p, hydraParams);
        break;
    }
    case 3: {
        vd::Variation v;
        cycle(in, v, p, variationParams);
        break;
    }
    case 4: {
        vd::CurvatureSpline c;
        cycle(in, c, p, curvatureParams);
        mt::BaseMatrix<double> m = c.uniformSpace(in.anyFloat(), 0, true);
        (void)m;
        double t = 0.0;
        mt::Point q;
        for (unsigned i = 0; i < c.getLinearPointCount(); ++i)
            c.getLinearPoint(i, t, q);
        break;
    }
    case 5: {
        std::unique_ptr<vd::Simple> solid;
        switch (in.pick(7)) {
        case 0:
            solid = std::make_unique<vd::Box>();
            break;
        case 1:
            solid = std::make_unique<vd::Sphere>();
            break;
        case 2:
            solid = std::make_unique<vd::SolidCone>();
            break;
        case 3:
            solid = std::make_unique<vd::SolidCylinder>();
            break;
        case 4:
            solid = std::make_unique<vd::Disk>();
            break;
        case 5:
            solid = std::make_unique<vd::Plane>();
            break;
        default:
            solid = std::make_unique<vd::AttractorPrim>();
            break;
        }
        cycle(in, *solid, p, solidParams);
        if (auto const* closed = dynamic_cast<vd::Solid const*>(solid.get()))
            closed->isInside(p, in.point());
        break;
    }
    case 6:
    case 7: {
        vd::Tropism t;
        t.init(p, in.anyFloat());
        setParams(in, p, tropismParams);
        makeSpline(in, target);
        targetNode.spline = in.flag() ? &target : nullptr;
        targetNode.toObject = in.matrix();
        if (in.flag())
            p.setObject(7002, &targetNode);
        FuzzSpline bent = path;
        t.deform(p, bent, in.matrix());
        checkSpline(in, bent);
        break;
    }
    case 8:
    case 9: {
        vd::Deviation d;
        d.init(p, in.anyFloat());
        setParams(in, p, deviationParams);
        FuzzSpline bent = path;
        d.deform(p, bent, in.matrix());
        checkSpline(in, bent);
        break;
    }
    case 10: {
        vd::MeshData mesh;
        unsigned n = in.pick(8);
        for (unsigned i = 0; i < n; ++i)
            mesh.points.push_back(in.point());
        float const radius = in.anyFloat32();
        float const strength = in.anyFloat32();
        vd::attractPoints(mesh, in.matrix(), vd::attractorCentre(in.anyInt()), radius, strength);
        checkMesh(in, mesh);
        break;
    }
    default: {
        // A branch over a path bent by a curvature spline, as a plant file chains them.
        vd::CurvatureSpline c;
        vd::ParameterSetData cp;
        c.init(cp, in.anyFloat());
        setParams(in, cp, curvatureParams);
        std::vector<vd::LinkSegment> segs;
        c.linkCSys(cp, 1, segs, 1.0);
        pathNode.spline = &c;
        p.path = &pathNode;
        vd::Branch b;
        cycle(in, b, p, branchParams);
        break;
    }
    }
    return 0;
}
