#include "Triangulate.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "vd/Message.h"

namespace vd {

namespace {

// Projection

// The coordinates that remain when `axis` is dropped, in increasing axis order.
struct Projected {
    double x, y;
};

Projected project(mt::Point const& p, int axis) {
    switch (axis) {
    case 0:
        return {p.y, p.z};
    case 1:
        return {p.x, p.z};
    default:
        return {p.x, p.y};
    }
}

// Edge table
//
// One table per call of Optimize, so that triangulations on different threads never meet. A
// triangulation is small (caps and profiles), so a linear scan is fast enough and keeps the table
// a plain array.

struct EDGE {
    int first;   // smaller vertex index
    int second;  // larger vertex index
    int left;    // triangle running first -> second, -1 if none
    int right;   // triangle running second -> first, -1 if none
    int suspect; // non-zero while the edge still has to be examined
};

// The table's diagnostics are tracing, not failures of the caller's input.
void edgeDiagnostic(char const* text) {
    msg.debug(text);
}

class EdgeTable {
public:
    // Room for k edges; empty (and reported) when that room cannot be had.
    explicit EdgeTable(int k) : edges_(new(std::nothrow) EDGE[static_cast<std::size_t>(k)]) {
        if (!edges_) {
            edgeDiagnostic("AllocateEdges: no room!");
            return;
        }
        max_ = k;
    }

    explicit operator bool() const { return edges_ != nullptr; }

    int find(int a, int b) const {
        int lo = a < b ? a : b, hi = a < b ? b : a;
        for (int i = 0; i < n_; ++i)
            if (edges_[i].first == lo && edges_[i].second == hi)
                return i;
        return -1;
    }

    void add(int a, int b, int triangle) {
        int e = find(a, b);
        if (e < 0) {
            if (n_ >= max_) {
                edgeDiagnostic("Too many Edges!");
                return;
            }
            e = n_++;
            edges_[e] = EDGE{a < b ? a : b, a < b ? b : a, -1, -1, 0};
        }
        if (a < b)
            edges_[e].left = triangle;
        else
            edges_[e].right = triangle;
        edges_[e].suspect = 1;
    }

    void remove(int a, int b) {
        int e = find(a, b);
        if (e < 0) {
            edgeDiagnostic("DeleteEdge: WARNING - attempt to Delete unknown edge");
            return;
        }
        edges_[e] = edges_[n_ - 1];
        --n_;
    }

    void markSuspect(int a, int b, int value) {
        int e = find(a, b);
        if (e < 0) {
            edgeDiagnostic("DeleteEdge: WARNING - attempt to MarkSuspect unknown edge");
            return;
        }
        edges_[e].suspect = value;
    }

    // Clears suspects from the start of the table until one has a triangle on both sides; border
    // edges cannot be flipped and are passed over.
    bool chooseSuspect(EDGE* chosen) {
        for (int i = 0; i < n_; ++i) {
            if (!edges_[i].suspect)
                continue;
            edges_[i].suspect = 0;
            if (edges_[i].left >= 0 && edges_[i].right >= 0) {
                *chosen = edges_[i];
                return true;
            }
        }
        return false;
    }

private:
    std::unique_ptr<EDGE[]> edges_;
    int n_ = 0;
    int max_ = 0;
};

// The vertex of triangle t that is neither a nor b, or -1.
int oppositeVertex(int const (&t)[3], int a, int b) {
    for (int k = 0; k < 3; ++k)
        if (t[k] != a && t[k] != b)
            return t[k];
    return -1;
}

} // namespace

// Geometry helpers

int findLeastDominantAxis(std::vector<mt::Point> const& points) {
    mt::Point lo(1e38), hi(-1e38);
    for (mt::Point const& p : points)
        for (int k = 0; k < 3; ++k) {
            if (lo[k] > p[k])
                lo[k] = p[k];
            if (p[k] > hi[k])
                hi[k] = p[k];
        }
    double ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
    if (ex > ey && ez > ey)
        return 1;
    if (ex > ez && ey > ez)
        return 2;
    return 0;
}

double area(std::vector<mt::Point> const& points, int axis) {
    std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t p = n - 1, i = 0; i < n; p = i++) {
        Projected a = project(points[p], axis), b = project(points[i], axis);
        sum += a.x * b.y - a.y * b.x;
    }
    return sum * 0.5;
}

bool insideTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    double aCrossBp = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    double bCrossCp = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    double cCrossAp = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return aCrossBp >= 0.0 && bCrossCp >= 0.0 && cCrossAp >= 0.0;
}

bool snip(int u, int v, int w, int n, int const* V, std::vector<mt::Point> const& points, int axis) {
    Projected A = project(points[V[u]], axis), B = project(points[V[v]], axis),
              C = project(points[V[w]], axis);
    // A reflex or degenerate corner is no ear.
    if (1e-10 > (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x))
        return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w)
            continue;
        Projected P = project(points[V[p]], axis);
        if (insideTriangle(A.x, A.y, B.x, B.y, C.x, C.y, P.x, P.y))
            return false;
    }
    return true;
}

double Rho(double x0, double y0, double x1, double y1, double x2, double y2) {
    double d12x = x2 - x1, d12y = y2 - y1;
    double d20x = x0 - x2, d20y = y0 - y2;
    double d01x = x1 - x0, d01y = y1 - y0;
    double c = d12x * d20y - d12y * d20x;
    if (!(c > 0.0))
        return -1.0;
    if (c < 1e-10)
        c = 1e-10;
    double l12 = d12x * d12x + d12y * d12y;
    double l20 = d20x * d20x + d20y * d20y;
    double l01 = d01x * d01x + d01y * d01y;
    return l12 * l20 * l01 / (c * c);
}

// Triangulation

namespace {

/// The power of two that brings the points' extent (the largest side of their bounding box) to
/// between 1 and 2; 0 when the extent is 0 or no finite number.
int unitScaleExponent(std::vector<mt::Point> const& points) {
    mt::Point lo = points.front(), hi = points.front();
    for (mt::Point const& p : points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
    double const extent = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
    if (!(extent > 0.0) || !std::isfinite(extent))
        return 0;
    return -std::ilogb(extent);
}

} // namespace

bool Triangulate(std::vector<mt::Point> const& points, int (*tris)[3], bool optimize) {
    int n = static_cast<int>(points.size());
    if (n < 3)
        return false;
    // A corner too thin to be an ear is judged at the polygon's own size: the ring is clipped at
    // an extent between 1 and 2, scaled by a power of two, which rounds nothing (and so changes
    // no comparison). Judged by a fixed area, every corner of a small polygon (a cap at a tiny
    // unit) was degenerate and the polygon was dropped.
    if (int const e = unitScaleExponent(points); e != 0) {
        std::vector<mt::Point> scaled;
        scaled.reserve(points.size());
        for (mt::Point const& p : points)
            scaled.emplace_back(std::ldexp(p.x, e), std::ldexp(p.y, e), std::ldexp(p.z, e));
        return Triangulate(scaled, tris, optimize);
    }
    int axis = findLeastDominantAxis(points);
    std::unique_ptr<int[]> V(new (std::nothrow) int[static_cast<std::size_t>(n)]);
    if (!V) {
        msg.error("Triangulation: Memory Allocation Error!");
        return false;
    }
    // Ears are clipped from a counter-clockwise ring; a clockwise input is walked backwards.
    bool reversed = !(area(points, axis) > 0.0);
    for (int i = 0; i < n; ++i)
        V[i] = reversed ? n - 1 - i : i;

    int nv = n, budget = 2 * nv, m = 0;
    for (int v = nv - 1; nv >= 3;) {
        // Every vertex tried twice without an ear: the ring is not a simple polygon.
        if (budget <= 0) {
            msg.error("Triangulation: Probable Bad Polygon! " + std::to_string(m));
            return false;
        }
        --budget;
        int u = v;
        if (u >= nv)
            u = 0;
        v = u + 1;
        if (v >= nv)
            v = 0;
        int w = v + 1;
        if (w >= nv)
            w = 0;
        if (snip(u, v, w, nv, V.get(), points, axis)) {
            tris[m][0] = V[u];
            tris[m][1] = V[v];
            tris[m][2] = V[w];
            ++m;
            for (int s = v, t = v + 1; t < nv; ++s, ++t)
                V[s] = V[t];
            --nv;
            budget = 2 * nv;
        }
    }
    V.reset();
    if (optimize)
        Optimize(points, tris, axis);
    if (reversed)
        for (int k = 0; k < n - 2; ++k) {
            int t = tris[k][0];
            tris[k][0] = tris[k][2];
            tris[k][2] = t;
        }
    return true;
}

// Edge flips

bool Optimize(std::vector<mt::Point> const& points, int (*tris)[3], int axis) {
    int n = static_cast<int>(points.size());
    int nTris = n - 2;
    EdgeTable edges(2 * n - 2);
    if (!edges)
        return false;
    for (int t = 0; t < nTris; ++t) {
        edges.add(tris[t][0], tris[t][1], t);
        edges.add(tris[t][1], tris[t][2], t);
        edges.add(tris[t][2], tris[t][0], t);
    }
    // A triangle's value is computed from its smallest vertex on, whichever corner the caller
    // names first: rounded differently from another corner, the ties of cocircular points (a
    // disk's rim) would flip one diagonal back and forth for ever. With one value per triangle
    // every flip lowers the ascending list of all values, so no triangulation comes back.
    auto rho3 = [&](int i0, int i1, int i2) {
        Projected p0 = project(points[i0], axis), p1 = project(points[i1], axis),
                  p2 = project(points[i2], axis);
        return Rho(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
    };
    auto rho = [&](int i0, int i1, int i2) {
        if (i1 < i0 && i1 < i2)
            return rho3(i1, i2, i0);
        if (i2 < i0 && i2 < i1)
            return rho3(i2, i0, i1);
        return rho3(i0, i1, i2);
    };
    EDGE e{};
    while (edges.chooseSuspect(&e)) {
        int a = e.first, b = e.second;
        int left = e.left, right = e.right;
        int c = oppositeVertex(tris[left], a, b);
        int d = oppositeVertex(tris[right], a, b);
        if (c < 0 || d < 0) {
            edgeDiagnostic("ERROR: can't find quad");
            return false;
        }
        double r1 = rho(a, d, b), r2 = rho(a, b, c), r3 = rho(d, b, c), r4 = rho(d, c, a);
        if (r1 < 0.0 || r2 < 0.0) {
            edgeDiagnostic("ERROR: original triangles backwards!");
            return false;
        }
        // Only a convex quad can take the other diagonal; a value lost to overflow (NaN) orders
        // nothing.
        if (r3 < 0.0 || r4 < 0.0 || std::isnan(r1 + r2 + r3 + r4))
            continue;
        double oldQuality = r1 < r2 ? r1 : r2;
        double newQuality = r3 < r4 ? r3 : r4;
        if (!(newQuality < oldQuality))
            continue;
        edges.remove(a, b);
        tris[left][0] = d;
        tris[left][1] = b;
        tris[left][2] = c;
        tris[right][0] = d;
        tris[right][1] = c;
        tris[right][2] = a;
        edges.add(d, b, left);
        edges.add(b, c, left);
        edges.add(c, d, left);
        edges.add(c, a, right);
        edges.add(a, d, right);
        edges.add(d, c, right);
        // The new diagonal is final for now; the four outer edges are examined again.
        edges.markSuspect(d, c, 0);
    }
    return true;
}

} // namespace vd
