#include "SplineForm.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "BaseContainer.h"
#include "HostState.h"
#include "NodeData.h"

namespace {

constexpr Float kPi = std::numbers::pi;

/// How the spans between a spline's points are cut into parts (rule 124).
struct Subdivision {
    Int32 mode = SPLINEOBJECT_INTERPOLATION_NONE;
    Int32 count = 0;
    Float angle = 0.0;
};

Subdivision subdivisionOf(BaseContainer const& bc, Subdivision const& preset) {
    return {bc.GetInt32(SPLINEOBJECT_INTERPOLATION, preset.mode), bc.GetInt32(SPLINEOBJECT_SUB, preset.count),
            bc.GetFloat(SPLINEOBJECT_ANGLE, preset.angle)};
}

/// The parts of a span whose tangent turns by `turn` radians along it.
Int32 partsOf(Subdivision const& s, Float turn) {
    switch (s.mode) {
    case SPLINEOBJECT_INTERPOLATION_NATURAL:
    case SPLINEOBJECT_INTERPOLATION_UNIFORM:
        return static_cast<Int32>(std::clamp<long long>(static_cast<long long>(s.count) + 1, 1, host::kMaxSpanParts));
    case SPLINEOBJECT_INTERPOLATION_ADAPTIVE: {
        if (!(turn > 1e-12))
            return 1;
        if (!(s.angle > 0.0))
            return host::kMaxSpanParts;
        // A turn that is a whole multiple of the angle is not cut once more by rounding.
        Float const parts = std::ceil(turn / s.angle - 1e-9);
        return static_cast<Int32>(std::clamp(parts, 1.0, static_cast<Float>(host::kMaxSpanParts)));
    }
    default:
        return 1;
    }
}

/// One span between points p1 and p2 with their neighbours p0 and p3: a uniform Catmull-Rom
/// cubic when cubic, else the straight edge.
struct Span {
    Vector64 p0, p1, p2, p3;
    bool cubic;

    Vector64 b, c, d; // the cubic's coefficients, set once the four points are known

    void setCoefficients() {
        b = p2 - p0;
        c = p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3;
        d = p1 * 3.0 - p0 - p2 * 3.0 + p3;
    }
    Vector64 at(Float u) const {
        if (!cubic)
            return p1 + (p2 - p1) * u;
        return p1 + (b * u + c * (u * u) + d * (u * u * u)) * 0.5;
    }
    Vector64 tangent(Float u) const {
        if (!cubic)
            return p2 - p1;
        return (b + c * (2.0 * u) + d * (3.0 * u * u)) * 0.5;
    }
    /// How far the tangent turns along the span, summed over fine steps.
    Float turn() const {
        if (!cubic)
            return 0.0;
        constexpr int kSteps = 32;
        Float sum = 0.0;
        Vector64 before = tangent(0.0).GetNormalized();
        for (int i = 1; i <= kSteps; ++i) {
            Vector64 const now = tangent(static_cast<Float>(i) / kSteps).GetNormalized();
            if (now == Vector64())
                continue;
            if (!(before == Vector64()))
                sum += std::acos(std::clamp(Dot(before, now), -1.0, 1.0));
            before = now;
        }
        return sum;
    }
};

/// Span j of a segment of n points (n >= 2); an open segment's missing neighbours are its end
/// points mirrored, so a straight row stays straight.
Span spanOf(Vector64 const* p, Int32 n, bool closed, Int32 j, bool cubic) {
    Int32 const a = j;
    Int32 const b = (j + 1) % n;
    Span s{{}, p[a], p[b], {}, cubic, {}, {}, {}};
    if (closed) {
        s.p0 = p[(a + n - 1) % n];
        s.p3 = p[(b + 1) % n];
    } else {
        s.p0 = a == 0 ? p[a] * 2.0 - p[b] : p[a - 1];
        s.p3 = b == n - 1 ? p[b] * 2.0 - p[a] : p[b + 1];
    }
    s.setCoefficients();
    return s;
}

/// A point at angle a on a circle of radius r in a primitive's plane (xy for any unknown plane).
Vector64 onPlane(Int32 plane, Float r, Float a) {
    Float const c = r * std::cos(a);
    Float const s = r * std::sin(a);
    switch (plane) {
    case 1:
        return {0.0, s, c};
    case 2:
        return {c, 0.0, s};
    default:
        return {c, s, 0.0};
    }
}

/// A new linear spline of one segment through the points; null when allocation fails.
SplineObject* splineThrough(std::vector<Vector64> const& points, bool closed) {
    Int32 const n = static_cast<Int32>(points.size());
    SplineObject* s = SplineObject::Alloc(n, SPLINETYPE_LINEAR);
    if (!s)
        return nullptr;
    if (!s->ResizeObject(n, 1)) {
        BaseObject* o = s;
        BaseObject::Free(o);
        return nullptr;
    }
    std::copy(points.begin(), points.end(), s->GetPointW());
    s->GetSegmentW()[0] = Segment{n, closed};
    return s;
}

/// What a new primitive holds before anything is written into it (rule 125).
constexpr Subdivision kPrimitivePreset{SPLINEOBJECT_INTERPOLATION_ADAPTIVE, 8, 5.0 * kPi / 180.0};

} // namespace

LineObject* SplineObject::GetLineObject(BaseDocument*, Float, BaseThread*) const {
    std::vector<Segment> segments(segments_.begin(), segments_.end());
    if (segments.empty())
        segments.push_back(Segment{GetPointCount(), false});
    Subdivision const sub = subdivisionOf(*GetDataInstance(), Subdivision{});
    bool const cubic = type_ == SPLINETYPE_CUBIC;

    // Count first: every span's parts, and the line's points per segment.
    std::vector<std::vector<Int32>> parts(segments.size());
    std::vector<Int32> lineCounts(segments.size(), 0);
    Int32 start = 0;
    Int32 total = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        Int32 const cnt = std::max<Int32>(0, std::min(segments[s].cnt, GetPointCount() - start));
        segments[s].cnt = cnt;
        Int32 const spans = cnt < 2 ? 0 : (segments[s].closed ? cnt : cnt - 1);
        Int32 points = 0;
        for (Int32 j = 0; j < spans; ++j) {
            Span const span = spanOf(points_.data() + start, cnt, segments[s].closed, j, cubic);
            // Only the cut by angle needs the turn, which costs a fine walk along the span.
            bool const byAngle = sub.mode == SPLINEOBJECT_INTERPOLATION_ADAPTIVE;
            parts[s].push_back(partsOf(sub, byAngle ? span.turn() : 0.0));
            points += parts[s].back();
        }
        lineCounts[s] = spans == 0 ? cnt : (segments[s].closed ? points : points + 1);
        total += lineCounts[s];
        start += cnt;
    }

    LineObject* l = LineObject::Alloc(total, static_cast<Int32>(segments.size()));
    if (!l)
        return nullptr;
    Vector64* out = l->GetPointW();
    Float* t = l->GetLineW();
    start = 0;
    Int32 k = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        Int32 const cnt = segments[s].cnt;
        bool const closed = segments[s].closed;
        l->GetSegmentW()[s] = Segment{lineCounts[s], closed};
        Vector64 const* p = points_.data() + start;
        Int32 const spans = static_cast<Int32>(parts[s].size());
        for (Int32 j = 0; j < spans; ++j) {
            Span const span = spanOf(p, cnt, closed, j, cubic);
            Int32 const m = parts[s][static_cast<std::size_t>(j)];
            for (Int32 i = 0; i < m; ++i, ++k) {
                Float const u = static_cast<Float>(i) / m;
                out[k] = i == 0 ? p[j] : span.at(u);
                t[k] = (j + u) / spans;
            }
        }
        if (spans == 0) {
            for (Int32 i = 0; i < cnt; ++i, ++k) {
                out[k] = p[i];
                t[k] = 0.0;
            }
        } else if (!closed) {
            out[k] = p[cnt - 1];
            t[k] = 1.0;
            ++k;
        }
        start += cnt;
    }
    return l;
}

SplineObject* host::primitiveSpline(BaseObject const* op) {
    if (!op)
        return nullptr;
    BaseContainer const& bc = *op->GetDataInstance();
    Subdivision const sub = subdivisionOf(bc, kPrimitivePreset);
    Int32 const plane = bc.GetInt32(PRIM_PLANE, 0);
    std::vector<Vector64> points;
    switch (op->GetType()) {
    case Ocircle: {
        // Four quarter spans, each cut alike; the points stand evenly round the circle.
        Float const r = bc.GetFloat(PRIM_CIRCLE_RADIUS, 200.0);
        Int32 const n = 4 * partsOf(sub, kPi / 2);
        for (Int32 i = 0; i < n; ++i)
            points.push_back(onPlane(plane, r, 2.0 * kPi * i / n));
        return splineThrough(points, true);
    }
    case Onside: {
        Float const r = bc.GetFloat(PRIM_NSIDE_RADIUS, 200.0);
        Int32 const sides = std::max<Int32>(3, bc.GetInt32(PRIM_NSIDE_SIDES, 6));
        // Straight edges: only a number of points cuts them.
        Int32 const m = partsOf(sub, 0.0);
        for (Int32 k = 0; k < sides; ++k) {
            Vector64 const a = onPlane(plane, r, 2.0 * kPi * k / sides);
            Vector64 const b = onPlane(plane, r, 2.0 * kPi * (k + 1) / sides);
            for (Int32 i = 0; i < m; ++i)
                points.push_back(i == 0 ? a : a + (b - a) * (static_cast<Float>(i) / m));
        }
        return splineThrough(points, true);
    }
    case Oarc: {
        Float const r = bc.GetFloat(PRIM_ARC_RADIUS, 200.0);
        Float const from = bc.GetFloat(PRIM_ARC_START, 0.0);
        Float const to = bc.GetFloat(PRIM_ARC_END, kPi / 2);
        Float const sweep = to - from;
        // Spans of at most a quarter turn, each cut alike.
        Float const quarters = std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9);
        Int32 const q = static_cast<Int32>(std::clamp(std::isfinite(quarters) ? quarters : 1.0, 1.0,
                                                      static_cast<Float>(host::kMaxSpanParts)));
        Int32 const n = q * partsOf(sub, std::abs(sweep) / q);
        for (Int32 i = 0; i < n; ++i)
            points.push_back(onPlane(plane, r, from + sweep * i / n));
        points.push_back(onPlane(plane, r, to));
        return splineThrough(points, false);
    }
    default:
        return nullptr;
    }
}

SplineObject* host::madeSpline(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* thread) {
    if (!op || !(op->GetInfo() & OBJECT_ISSPLINE) || op->GetType() == Ospline)
        return nullptr;
    if (auto* data = static_cast<ObjectData*>(op->GetNodeData())) {
        host::PluginCall const call(op);
        return data->GetContour(op, doc, lod, thread);
    }
    return primitiveSpline(op);
}
