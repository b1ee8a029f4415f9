#include "PrimitiveGeometry.h"

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "Primitives.h"
#include "VariableTag.h"

namespace {

using host::kMaxPrimitiveSegments;

/// A count from the container: an int, or a float cut toward zero; the default when missing, of
/// another kind or not a number; then held within [fewest, kMaxPrimitiveSegments].
Int32 countOf(BaseContainer const* bc, Int32 id, Int32 preset, Int32 fewest) {
    double v = preset;
    if (GeData const* d = bc->GetDataPointer(id)) {
        if (d->GetType() == DA_LONG)
            v = d->GetInt32();
        else if (d->GetType() == DA_REAL && std::isfinite(d->GetFloat()))
            v = std::trunc(d->GetFloat());
    }
    if (v < fewest)
        return fewest;
    return v > kMaxPrimitiveSegments ? kMaxPrimitiveSegments : static_cast<Int32>(v);
}

/// A size from the container; a negative size is taken as its length, so faces keep their side.
Float sizeOf(BaseContainer const* bc, Int32 id, Float preset) {
    return std::abs(bc->GetFloat(id, preset));
}

/// Points, polygons and their texture corners as they are made.
struct Shape {
    std::vector<Vector64> points;
    std::vector<CPolygon> polygons;
    std::vector<UVWStruct> uvw;

    void reserve(std::size_t p, std::size_t q) {
        points.reserve(p);
        polygons.reserve(q);
        uvw.reserve(q);
    }
    Int32 point(Vector64 const& p) {
        points.push_back(p);
        return static_cast<Int32>(points.size() - 1);
    }
    void quad(CPolygon const& poly, UVWStruct const& t) {
        polygons.push_back(poly);
        uvw.push_back(t);
    }
};

Vector64 uv(double u, double v) {
    return Vector64(u, v, 0.0);
}

/// A surface of revolution about y: the profile's points (radius, height) from first to last,
/// each a ring of n points (a single point where the radius is 0), neighbouring rings joined by
/// quads (triangles at a single point). Read from top to bottom on the outside, or outward on a
/// face looking up, the faces wind outward. v runs along the profile, u around.
Shape lathe(std::vector<std::pair<double, double>> const& profile, Int32 n) {
    Shape s;
    std::size_t const rings = profile.size();
    std::size_t ringPoints = 0;
    for (auto const& [r, y] : profile)
        ringPoints += r == 0.0 ? 1 : static_cast<std::size_t>(n);
    s.reserve(ringPoints, (rings - 1) * static_cast<std::size_t>(n));
    std::vector<Int32> first(rings);
    for (std::size_t k = 0; k < rings; ++k) {
        auto const [r, y] = profile[k];
        first[k] = static_cast<Int32>(s.points.size());
        if (r == 0.0) {
            s.point(Vector64(0.0, y, 0.0));
            continue;
        }
        for (Int32 i = 0; i < n; ++i) {
            double const a = 2.0 * std::numbers::pi * i / n;
            s.point(Vector64(r * std::cos(a), y, r * std::sin(a)));
        }
    }
    double const last = static_cast<double>(rings - 1);
    for (std::size_t k = 0; k + 1 < rings; ++k) {
        bool const apex = profile[k].first == 0.0;
        bool const foot = profile[k + 1].first == 0.0;
        if (apex && foot)
            continue;
        double const v0 = k / last, v1 = (k + 1) / last;
        for (Int32 i = 0; i < n; ++i) {
            Int32 const j = (i + 1) % n;
            double const u0 = static_cast<double>(i) / n, u1 = static_cast<double>(i + 1) / n;
            Int32 const a = apex ? first[k] : first[k] + i;
            Int32 const b = apex ? first[k] : first[k] + j;
            Int32 const c = foot ? first[k + 1] : first[k + 1] + j;
            Int32 const d = foot ? first[k + 1] : first[k + 1] + i;
            UVWStruct const t{uv(u0, v0), uv(u1, v0), uv(u1, v1), uv(u0, v1)};
            if (apex)
                s.quad(CPolygon(a, c, d), UVWStruct{t.a, t.c, t.d, t.d});
            else if (foot)
                s.quad(CPolygon(a, b, c), UVWStruct{t.a, t.b, t.c, t.c});
            else
                s.quad(CPolygon(a, b, c, d), t);
        }
    }
    return s;
}

/// Appends the points from `from` to `to` in `parts` equal steps, `from` itself left out. The
/// ends are taken by value: `from` is often the profile's own last point.
void section(std::vector<std::pair<double, double>>& profile, std::pair<double, double> from,
             std::pair<double, double> to, Int32 parts) {
    for (Int32 p = 1; p <= parts; ++p) {
        double const f = static_cast<double>(p) / parts;
        profile.emplace_back(from.first + (to.first - from.first) * f, from.second + (to.second - from.second) * f);
    }
}

/// A closed solid of revolution: the top cap from the axis out to the top radius (none when it is
/// 0: an apex), the side down to the bottom radius, the bottom cap in to the axis.
Shape solid(double top, double bottom, double height, Int32 sides, Int32 heightParts, Int32 capParts) {
    double const h = height / 2.0;
    std::vector<std::pair<double, double>> profile{{0.0, h}};
    std::pair<double, double> const topRim{top, h}, bottomRim{bottom, -h};
    if (top > 0.0)
        section(profile, profile.back(), topRim, capParts);
    section(profile, topRim, bottomRim, heightParts);
    if (bottom > 0.0)
        section(profile, bottomRim, {0.0, -h}, capParts);
    return lathe(profile, sides);
}

Shape sphere(BaseContainer const* bc) {
    double const r = sizeOf(bc, PRIM_SPHERE_RAD, 100.0);
    Int32 const n = countOf(bc, PRIM_SPHERE_SUB, 24, 3);
    Int32 const rows = n / 2 < 2 ? 2 : n / 2;
    std::vector<std::pair<double, double>> profile;
    profile.reserve(static_cast<std::size_t>(rows) + 1);
    for (Int32 k = 0; k <= rows; ++k) {
        double const a = std::numbers::pi * k / rows;
        // The poles exactly on the axis, so that they are single points.
        profile.emplace_back(k == 0 || k == rows ? 0.0 : r * std::sin(a), r * std::cos(a));
    }
    return lathe(profile, n);
}

Shape cone(BaseContainer const* bc) {
    return solid(sizeOf(bc, PRIM_CONE_TRAD, 0.0), sizeOf(bc, PRIM_CONE_BRAD, 100.0),
                 sizeOf(bc, PRIM_CONE_HEIGHT, 200.0), countOf(bc, PRIM_CONE_SEG, 36, 3),
                 countOf(bc, PRIM_CONE_HSUB, 8, 1), countOf(bc, PRIM_CONE_FSUB, 1, 1));
}

Shape cylinder(BaseContainer const* bc) {
    double const r = sizeOf(bc, PRIM_CYLINDER_RADIUS, 50.0);
    return solid(r, r, sizeOf(bc, PRIM_CYLINDER_HEIGHT, 200.0), countOf(bc, PRIM_CYLINDER_SEG, 36, 3),
                 countOf(bc, PRIM_CYLINDER_HSUB, 4, 1), 1);
}

Shape disc(BaseContainer const* bc) {
    double const inner = sizeOf(bc, PRIM_DISC_IRAD, 0.0);
    double const outer = sizeOf(bc, PRIM_DISC_ORAD, 100.0);
    std::vector<std::pair<double, double>> profile{{inner, 0.0}};
    section(profile, profile.back(), {outer, 0.0}, countOf(bc, PRIM_DISC_DSUB, 1, 1));
    return lathe(profile, countOf(bc, PRIM_DISC_SUB, 36, 3));
}

/// A grid of nu by nv quads whose corner (i, j) is at(i, j), winding from i towards j; texture
/// coordinates (i / nu, j / nv). Points shared with earlier grids are found through `weld` by
/// their lattice key.
template <typename At, typename Key>
void grid(Shape& s, std::map<std::array<Int32, 3>, Int32>& weld, Int32 nu, Int32 nv, At at, Key key) {
    auto index = [&](Int32 i, Int32 j) {
        auto [it, fresh] = weld.emplace(key(i, j), 0);
        if (fresh)
            it->second = s.point(at(i, j));
        return it->second;
    };
    for (Int32 j = 0; j < nv; ++j)
        for (Int32 i = 0; i < nu; ++i) {
            double const u0 = static_cast<double>(i) / nu, u1 = static_cast<double>(i + 1) / nu;
            double const v0 = static_cast<double>(j) / nv, v1 = static_cast<double>(j + 1) / nv;
            s.quad(CPolygon(index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)),
                   UVWStruct{uv(u0, v0), uv(u1, v0), uv(u1, v1), uv(u0, v1)});
        }
}

Shape cube(BaseContainer const* bc) {
    Vector64 const len = bc->GetVector(PRIM_CUBE_LEN, Vector64(200.0, 200.0, 200.0));
    std::array<double, 3> const size{std::abs(len.x), std::abs(len.y), std::abs(len.z)};
    std::array<Int32, 3> const n{countOf(bc, PRIM_CUBE_SUBX, 1, 1), countOf(bc, PRIM_CUBE_SUBY, 1, 1),
                                 countOf(bc, PRIM_CUBE_SUBZ, 1, 1)};
    Shape s;
    std::size_t const faces = 2 * (static_cast<std::size_t>(n[0]) * n[1] + static_cast<std::size_t>(n[1]) * n[2] +
                                   static_cast<std::size_t>(n[2]) * n[0]);
    // A closed grid of quads on a sphere's topology: two more points than faces.
    s.reserve(faces + 2, faces);
    std::map<std::array<Int32, 3>, Int32> weld;
    // Each face: the axis it faces along, its side, and the axes of i and j, with i x j outward.
    struct Face {
        int axis, u, v;
        bool high;
    };
    static constexpr Face kFaces[] = {{0, 1, 2, true}, {0, 2, 1, false}, {1, 2, 0, true},
                                      {1, 0, 2, false}, {2, 0, 1, true}, {2, 1, 0, false}};
    for (Face const& f : kFaces) {
        auto key = [&](Int32 i, Int32 j) {
            std::array<Int32, 3> k{};
            k[static_cast<std::size_t>(f.axis)] = f.high ? n[static_cast<std::size_t>(f.axis)] : 0;
            k[static_cast<std::size_t>(f.u)] = i;
            k[static_cast<std::size_t>(f.v)] = j;
            return k;
        };
        auto at = [&](Int32 i, Int32 j) {
            std::array<Int32, 3> const k = key(i, j);
            std::array<double, 3> p{};
            for (std::size_t a = 0; a < 3; ++a)
                p[a] = size[a] * (static_cast<double>(k[a]) / n[a] - 0.5);
            return Vector64(p[0], p[1], p[2]);
        };
        grid(s, weld, n[static_cast<std::size_t>(f.u)], n[static_cast<std::size_t>(f.v)], at, key);
    }
    return s;
}

Shape singlePolygon(BaseContainer const* bc) {
    double const w = sizeOf(bc, PRIM_POLY_WIDTH, 400.0);
    double const h = sizeOf(bc, PRIM_POLY_HEIGHT, 400.0);
    Int32 const n = countOf(bc, PRIM_POLY_SUB, 1, 1);
    Shape s;
    std::size_t const quads = static_cast<std::size_t>(n) * n;
    s.reserve((static_cast<std::size_t>(n) + 1) * (n + 1), quads);
    std::map<std::array<Int32, 3>, Int32> weld;
    // i runs along z and j along x, so that z x x = +y is the front.
    grid(
        s, weld, n, n,
        [&](Int32 i, Int32 j) { return Vector64(w * (static_cast<double>(j) / n - 0.5), 0.0, h * (static_cast<double>(i) / n - 0.5)); },
        [](Int32 i, Int32 j) { return std::array<Int32, 3>{i, j, 0}; });
    return s;
}

/// The proper rotation that turns +y onto the axis that PRIM_AXIS names.
Vector64 alongAxis(Int32 axis, Vector64 const& p) {
    switch (axis) {
    case 0:
        return Vector64(p.y, -p.x, p.z);
    case 1:
        return Vector64(-p.y, p.x, p.z);
    case 3:
        return Vector64(p.x, -p.y, -p.z);
    case 4:
        return Vector64(p.x, -p.z, p.y);
    case 5:
        return Vector64(p.x, p.z, -p.y);
    default:
        return p;
    }
}

} // namespace

bool host::isPolygonPrimitive(BaseObject const* op) {
    if (!op)
        return false;
    switch (op->GetType()) {
    case Ocube:
    case Osphere:
    case Ocone:
    case Ocylinder:
    case Odisc:
    case Osinglepoly:
        return true;
    default:
        return false;
    }
}

PolygonObject* host::primitivePolygons(BaseObject const* op) {
    if (!isPolygonPrimitive(op))
        return nullptr;
    BaseContainer const* bc = op->GetDataInstance();
    Shape s;
    switch (op->GetType()) {
    case Ocube:
        s = cube(bc);
        break;
    case Osphere:
        s = sphere(bc);
        break;
    case Ocone:
        s = cone(bc);
        break;
    case Ocylinder:
        s = cylinder(bc);
        break;
    case Odisc:
        s = disc(bc);
        break;
    default:
        s = singlePolygon(bc);
        break;
    }
    if (op->GetType() != Ocube) {
        Int32 const axis = bc->GetInt32(PRIM_AXIS, 2);
        for (Vector64& p : s.points)
            p = alongAxis(axis, p);
    }
    Int32 const pc = static_cast<Int32>(s.points.size());
    Int32 const vc = static_cast<Int32>(s.polygons.size());
    PolygonObject* poly = PolygonObject::Alloc(pc, vc);
    VariableTag* tag = poly ? VariableTag::Alloc(Tuvw, vc) : nullptr;
    if (!tag) {
        BaseObject* o = poly;
        BaseObject::Free(o);
        return nullptr;
    }
    std::copy(s.points.begin(), s.points.end(), poly->GetPointW());
    std::copy(s.polygons.begin(), s.polygons.end(), poly->GetPolygonW());
    auto* uvw = static_cast<UVWTag*>(tag);
    for (Int32 i = 0; i < vc; ++i)
        uvw->SetSlow(i, s.uvw[static_cast<std::size_t>(i)]);
    poly->InsertTag(tag);
    try {
        poly->SetName(op->GetName());
    } catch (...) {
        // The name's copy failed: the polygons go with the tag they hold.
        BaseObject* o = poly;
        BaseObject::Free(o);
        throw;
    }
    return poly;
}
