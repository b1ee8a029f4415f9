#pragma once
// The stream floor and the polygon stream over order-2 patches, shared by the polygon-stream
// benchmark and the whole-plant benchmark, so that both measure against the same floor: the
// points, quads and texture quads of the patches written straight into pre-sized vectors.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "QuadRate.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"

namespace benchstream {

struct Grid {
    int nu, nv;
    bool closed;
    std::vector<mt::Point> points;
    int quads() const { return (nu - 1) * (nv - 1); }
    int meshPoints() const { return (closed ? nu - 1 : nu) * nv; }
};

inline Grid sheet(int nu, int nv) {
    Grid g{nu, nv, false, {}};
    g.points.reserve(static_cast<std::size_t>(nu) * nv);
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u)
            g.points.emplace_back(u, 0.001 * u * v, v);
    return g;
}

// nu - 1 distinct points around each ring, the last repeating the first.
inline Grid tube(int nu, int nv) {
    Grid g{nu, nv, true, {}};
    for (int v = 0; v < nv; ++v)
        for (int u = 0; u < nu; ++u) {
            double a = 2.0 * std::numbers::pi * (u % (nu - 1)) / (nu - 1);
            g.points.emplace_back(std::cos(a), std::sin(a), 0.1 * v);
        }
    return g;
}

inline Grid const& largeGrid() {
    static Grid g = sheet(1000, 1000);
    return g;
}

inline Grid const& tubeGrid() {
    static Grid g = tube(9, 20);
    return g;
}

constexpr int kTubeRepeats = 10000;

// How a writer hands over its values.
enum class Dispatch {
    Blocks, // knots and each row of points as one block, as the engine's writers do
    Values, // one operator<< per value
};

// The header of one direction of an order-2 patch, one value at a time.
inline void writeAxisByValue(vd::OGeomStream& out, int n) {
    out << n + 1 << 2 << '[' << 0;
    for (int k = 0; k <= n; ++k)
        out << k;
    out << n << ']' << 0 << n;
}

// The sentence of an order-2 patch with its points and no texture.
inline void writePatch(vd::OGeomStream& out, Grid const& g, Dispatch how = Dispatch::Blocks) {
    out << vd::KwPatch;
    if (how == Dispatch::Blocks) {
        vd::writeLinearAxis(out, g.nu - 1);
        vd::writeLinearAxis(out, g.nv - 1);
    } else {
        writeAxisByValue(out, g.nu - 1);
        writeAxisByValue(out, g.nv - 1);
    }
    out << vd::TkPoints << '[';
    if (how == Dispatch::Blocks) {
        std::span<mt::Point const> const all(g.points);
        for (int v = 0; v < g.nv; ++v)
            out.writePoints(all.subspan(static_cast<std::size_t>(v) * g.nu, static_cast<std::size_t>(g.nu)));
    } else {
        for (mt::Point const& p : g.points)
            out << p;
    }
    out << ']';
}

inline void clearMesh(vd::MeshData& mesh) {
    mesh.points.clear();
    mesh.polygons.clear();
    mesh.texturePolygons.clear();
}

// The floor: the same points, quads and generated texture quads of `repeats` copies of g, written
// straight into vectors already sized for them.
inline void floorFill(Grid const& g, int repeats, std::vector<mt::Point>& pts, std::vector<vd::Polygon>& polys,
               std::vector<vd::TexturePolygon>& tex) {
    unsigned rowLength = static_cast<unsigned>(g.closed ? g.nu - 1 : g.nu);
    unsigned qu = static_cast<unsigned>(g.nu - 1), qv = static_cast<unsigned>(g.nv - 1);
    std::size_t p = 0, q = 0;
    for (int r = 0; r < repeats; ++r) {
        unsigned base = static_cast<unsigned>(p);
        for (int v = 0; v < g.nv; ++v)
            for (unsigned u = 0; u < rowLength; ++u)
                pts[p++] = g.points[static_cast<std::size_t>(v) * g.nu + u];
        for (unsigned j = 0; j < qv; ++j)
            for (unsigned i = 0; i < qu; ++i) {
                unsigned a = (j + 1) * rowLength + i, b = a + 1, d = j * rowLength + i, c = d + 1;
                if (g.closed && i == qu - 1) {
                    b = (j + 1) * rowLength;
                    c = j * rowLength;
                }
                polys[q] = vd::Polygon(base + a, base + b, base + c, base + d, -1);
                double s0 = double(i) / qu, s1 = double(i + 1) / qu, t0 = double(j) / qv,
                       t1 = double(j + 1) / qv;
                tex[q] = vd::TexturePolygon(mt::Point(s0, t1, 0), mt::Point(s1, t1, 0), mt::Point(s1, t0, 0),
                                            mt::Point(s0, t0, 0));
                ++q;
            }
    }
    benchmark::ClobberMemory();
}

inline void runFloor(benchmark::State& state, Grid const& g, int repeats, bool cold) {
    std::size_t nPts = static_cast<std::size_t>(g.meshPoints()) * repeats;
    std::size_t nQuads = static_cast<std::size_t>(g.quads()) * repeats;
    std::vector<mt::Point> pts;
    std::vector<vd::Polygon> polys;
    std::vector<vd::TexturePolygon> tex;
    if (!cold) {
        pts.resize(nPts);
        polys.resize(nQuads);
        tex.resize(nQuads);
        floorFill(g, repeats, pts, polys, tex); // first touch of every page before timing
    }
    for (auto _ : state) {
        if (cold) {
            std::vector<mt::Point> p(nPts);
            std::vector<vd::Polygon> y(nQuads);
            std::vector<vd::TexturePolygon> t(nQuads);
            floorFill(g, repeats, p, y, t);
            benchmark::DoNotOptimize(t.data());
        } else {
            floorFill(g, repeats, pts, polys, tex);
        }
    }
    benchsupport::perQuad(state, static_cast<long long>(nQuads));
}

inline void runStreamCold(benchmark::State& state, Grid const& g, int repeats) {
    for (auto _ : state) {
        vd::MeshData mesh;
        {
            vd::OPolygonStream s(mesh, true);
            for (int r = 0; r < repeats; ++r)
                writePatch(s, g);
        }
        benchmark::DoNotOptimize(mesh.texturePolygons.data());
    }
    benchsupport::perQuad(state, static_cast<long long>(g.quads()) * repeats);
}

inline void runStreamWarm(benchmark::State& state, Grid const& g, int repeats, Dispatch how = Dispatch::Blocks) {
    vd::MeshData mesh;
    // Room for the whole run first: the mesh grows to the exact size asked at every primitive, so
    // growing it patch by patch would copy it once per patch.
    mesh.init(static_cast<unsigned>(g.meshPoints() * repeats), static_cast<unsigned>(g.quads() * repeats));
    vd::OPolygonStream s(mesh, true);
    auto pass = [&] {
        clearMesh(mesh);
        for (int r = 0; r < repeats; ++r)
            writePatch(s, g, how);
        s.flush();
        benchmark::DoNotOptimize(mesh.texturePolygons.data());
    };
    pass(); // grows the mesh and the stream's buffers to their full size before timing
    for (auto _ : state)
        pass();
    benchsupport::perQuad(state, static_cast<long long>(g.quads()) * repeats);
}

} // namespace benchstream
