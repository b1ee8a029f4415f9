#include "vd/PolygonStream.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "mt/Vector.h"
#include "Triangulate.h"
#include "vd/Budget.h"
#include "vd/Message.h"

namespace vd {

namespace {

// Row and column of a seam: first and last point of a row closer than this fraction of the row's
// extent are one point. Relative, so that a plant at a tiny unit scale keeps its open profiles
// open: an absolute distance would close every row smaller than it.
constexpr double kSeamTolerance = 1e-6;

/// Whether the row of n points starts and ends at the same point, relative to its extent (the
/// farthest any of its points lies from its first). A row shrunk to one point counts as closed.
bool rowCloses(mt::Point const* row, std::size_t n) {
    // The squares of a plain length underflow to 0 for the points of a plant at a tiny unit
    // (below some 1e-154), which would close every row; hypot scales them first.
    auto const distance = [](mt::Point const& a, mt::Point const& b) {
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    };
    double const gap = distance(row[n - 1], row[0]);
    // A row that repeats its first point exactly (the usual seam) closes whatever its extent.
    if (gap == 0.0)
        return true;
    // The extent only grows, so the first point far enough out settles it; only an open row
    // measures every point.
    double extent = 0.0;
    for (std::size_t u = 1; u < n; ++u) {
        extent = std::max(extent, distance(row[u], row[0]));
        if (gap <= kSeamTolerance * extent)
            return true;
    }
    return false;
}

mt::Point st(double s, double t) {
    return mt::Point(s, t, 0.0);
}

/// Whether the transform mirrors: its 3x3 part has a negative determinant, so a polygon written
/// through it with its corners in the original order would face inward.
bool mirrors(mt::BaseMatrix<double> const& T) {
    return T.minor3(3, 3) < 0.0;
}

/// Whether polygons written through T under these attributes take their corners in reverse order:
/// a mirror turns them, and so do reversed attributes; both together turn them back.
bool turned(mt::BaseMatrix<double> const& T, OBaseGeomStream::Attributes const& a) {
    return mirrors(T) != a.reversed;
}

// A patch declares its point count before its points: room for that many is made at once, so
// that a large patch is not copied while it grows. A larger count is left to grow as it comes.
constexpr long long kMaxReserve = 1LL << 22;

/// Room for n values when n is plausible; a refusal only leaves v to grow as it fills.
template <typename V> void reserveAhead(V& v, long long n) {
    if (n <= 0 || n > kMaxReserve || static_cast<std::size_t>(n) <= v.capacity())
        return;
    try {
        v.reserve(static_cast<std::size_t>(n));
    } catch (std::exception const&) {
    }
}

// Values handed to the mesh per call. Small chunks let the copy into the mesh, which waits on
// memory, overlap the computing of the next chunk; a call per 32 values costs next to nothing.
constexpr std::size_t kChunk = 32;

/// Hands finished points to the mesh a chunk at a time, from index `first` on.
class PointFeed {
public:
    PointFeed(OMesh& mesh, unsigned int first, std::vector<mt::Point>& chunk) : mesh_(mesh), next_(first) {
        if (chunk.size() < kChunk)
            chunk.resize(kChunk);
        chunk_ = chunk.data();
    }
    ~PointFeed() { send(); }
    PointFeed(PointFeed const&) = delete;
    PointFeed& operator=(PointFeed const&) = delete;

    void add(mt::Point const& p) {
        chunk_[n_++] = p;
        if (n_ == kChunk)
            send();
    }

private:
    void send() {
        if (n_ == 0)
            return;
        mesh_.setPoints(next_, {chunk_, n_});
        next_ += static_cast<unsigned int>(n_);
        n_ = 0;
    }
    OMesh& mesh_;
    unsigned int next_;
    mt::Point* chunk_;
    std::size_t n_ = 0;
};

/// Hands finished polygons with their texture polygons to the mesh a chunk at a time, from index
/// `first` on.
class PolygonFeed {
public:
    PolygonFeed(OMesh& mesh, unsigned int first, std::vector<Polygon>& polygons,
                std::vector<TexturePolygon>& textures)
        : mesh_(mesh), next_(first) {
        if (polygons.size() < kChunk)
            polygons.resize(kChunk);
        if (textures.size() < kChunk)
            textures.resize(kChunk);
        polygons_ = polygons.data();
        textures_ = textures.data();
    }
    ~PolygonFeed() { send(); }
    PolygonFeed(PolygonFeed const&) = delete;
    PolygonFeed& operator=(PolygonFeed const&) = delete;

    /// Queues the polygon (a, b, c, d) with texture corners t0..t3. `reversed` takes the corners
    /// in reverse order, the texture corners with them, so that a mirrored polygon keeps its
    /// outward side (and a reversed one takes the other); a triangle (c repeated as d) stays a
    /// triangle repeating its last corner.
    void add(unsigned int a, unsigned int b, unsigned int c, unsigned int d, int material, mt::Point const& t0,
             mt::Point const& t1, mt::Point const& t2, mt::Point const& t3, bool reversed) {
        // Each slot is written once in its final order: turning a written pair over would read
        // back values still on their way to memory, which stalls the loop.
        Polygon& p = polygons_[n_];
        TexturePolygon& t = textures_[n_];
        if (!reversed) {
            p = Polygon(a, b, c, d, material);
            t = TexturePolygon(t0, t1, t2, t3);
        } else if (c == d) {
            p = Polygon(c, b, a, a, material);
            t = TexturePolygon(t2, t1, t0, t0);
        } else {
            p = Polygon(d, c, b, a, material);
            t = TexturePolygon(t3, t2, t1, t0);
        }
        if (++n_ == kChunk)
            send();
    }

private:
    void send() {
        if (n_ == 0)
            return;
        mesh_.setPolygons(next_, {polygons_, n_}, {textures_, n_});
        next_ += static_cast<unsigned int>(n_);
        n_ = 0;
    }
    OMesh& mesh_;
    unsigned int next_;
    Polygon* polygons_;
    TexturePolygon* textures_;
    std::size_t n_ = 0;
};

} // namespace

OPolygonStream::OPolygonStream(OMesh& mesh_, bool closeSeams_) : mesh(mesh_), closeSeams(closeSeams_) {}

OPolygonStream::~OPolygonStream() {
    // A stream given up by an exception (memory that ran out) has nothing left to finish, and a
    // destructor that threw on top of it would end the program.
    if (std::uncaught_exceptions() > 0)
        return;
    try {
        flush();
    } catch (...) {
        // Nowhere to report it from here: a caller that needs to know calls flush itself.
    }
}

// Buffering

OGeomStream& OPolygonStream::operator<<(mt::Point const& p) {
    AddPoint(p);
    return *this;
}

void OPolygonStream::AddPoint(mt::Point const& p) {
    if (state != TokenValues)
        return;
    if (keyword == KwPatch)
        AddHpoint(mt::Hpoint(p));
    else if (isPolygonKeyword() && token == TkPoints)
        points.push_back(p);
}

OGeomStream& OPolygonStream::writePoints(std::span<mt::Point const> ps) {
    AddPoints(ps);
    return *this;
}

void OPolygonStream::AddPoints(std::span<mt::Point const> ps) {
    if (state == TokenValues && token == TkPoints && (keyword == KwPatch || isPolygonKeyword())) {
        if (points.empty() && keyword == KwPatch)
            reserveAhead(points, static_cast<long long>(nu) * nv);
        points.insert(points.end(), ps.begin(), ps.end());
    }
    else
        OBaseGeomStream::AddPoints(ps);
}

void OPolygonStream::AddHpoint(mt::Hpoint const& p) {
    if (keyword == KwPatch && state == TokenValues && token == TkPoints) {
        if (points.empty())
            reserveAhead(points, static_cast<long long>(nu) * nv);
        points.emplace_back(p.x, p.y, p.z);
    }
    OBaseGeomStream::AddHpoint(p);
}

void OPolygonStream::AddNumber(int i) {
    if (keyword == KwPatch) {
        switch (state) {
        case PatchNu:
            nu = i;
            break;
        case PatchUOrder:
            uorder = i;
            break;
        case PatchNv:
            nv = i;
            break;
        case PatchVOrder:
            vorder = i;
            break;
        default:
            break;
        }
    } else if (isPolygonKeyword()) {
        if (state == PolyCount)
            count = i;
        else if (state == PolyIndices)
            indices.push_back(i);
    }
    // Under a patch the base hands other ints to AddFloat, which records texture values.
    OBaseGeomStream::AddNumber(i);
}

void OPolygonStream::AddNumbers(std::span<int const> values) {
    // Ints inside a knot list neither change the state nor record anything.
    if (keyword == KwPatch && (state == PatchUKnots || state == PatchVKnots))
        return;
    OBaseGeomStream::AddNumbers(values);
}

void OPolygonStream::AddFloat(double d) {
    if (state == TokenValues && token == TkTexCoords && (keyword == KwPatch || isPolygonKeyword())) {
        if (texcoords.empty() && keyword == KwPatch)
            reserveAhead(texcoords, 2LL * nu * nv);
        texcoords.push_back(d);
    }
    OBaseGeomStream::AddFloat(d);
}

void OPolygonStream::AddFloats(std::span<double const> values) {
    // The base ignores doubles inside a value block, so the block is only recorded.
    if (state == TokenValues && token == TkTexCoords && (keyword == KwPatch || isPolygonKeyword())) {
        if (texcoords.empty() && keyword == KwPatch)
            reserveAhead(texcoords, 2LL * nu * nv);
        texcoords.insert(texcoords.end(), values.begin(), values.end());
    }
    else
        OBaseGeomStream::AddFloats(values);
}

void OPolygonStream::AddKeyWord(GEKeyWord k) {
    flush();
    OBaseGeomStream::AddKeyWord(k);
}

// Flushing

bool OPolygonStream::flush() {
    // Past a crossed budget nothing more is made, nor triangulated on its way.
    if (budget_ && budget_->exceeded()) {
        bool const nothingPending = points.empty() && indices.empty();
        clearPending();
        return nothingPending;
    }
    bool ok = true;
    switch (keyword) {
    case KwPatch:
        ok = flushPatch();
        break;
    case KwPolygon:
        ok = flushPolygon();
        break;
    case KwPolygonList:
        ok = flushPolygonList();
        break;
    default:
        break;
    }
    // Whatever was written or dropped, the next primitive starts with empty buffers.
    clearPending();
    return ok;
}

void OPolygonStream::clearPending() {
    nu = uorder = nv = vorder = 0;
    count = 0;
    // clear() keeps the capacity for the next primitive.
    indices.clear();
    points.clear();
    texcoords.clear();
}

bool OPolygonStream::flushPatch() {
    if (static_cast<long long>(nu) * nv <= 0)
        return true;
    // Orders below 2, or above the point count + 1, would take cells beyond the grid.
    int quadsU = nu + 1 - uorder, quadsV = nv + 1 - vorder;
    bool shapeOk = nu > 0 && nv > 0 && uorder >= 2 && vorder >= 2 && quadsU >= 0 && quadsV >= 0;
    if (!shapeOk || points.size() != static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv)) {
        msg.error(std::string("Wrong Number of Parameters supplied!") + " Patch Data may be invalid.");
        return false;
    }

    bool closed = closeSeams;
    for (int v = 0; closed && v < nv; ++v)
        closed = rowCloses(points.data() + static_cast<std::size_t>(v) * nu, static_cast<std::size_t>(nu));
    unsigned int rowLength = static_cast<unsigned int>(closed ? nu - 1 : nu);
    unsigned int qu = static_cast<unsigned int>(quadsU), qv = static_cast<unsigned int>(quadsV);

    unsigned int firstPoly = 0;
    if (!makeRoom(static_cast<unsigned int>(nv) * rowLength, qv * qu, firstPoly))
        return false;

    mt::BaseMatrix<double> const T = transforms.back();
    {
        PointFeed feed(mesh, pointBase, pointChunk);
        for (int v = 0; v < nv; ++v) {
            mt::Point const* row = points.data() + static_cast<std::size_t>(v) * nu;
            for (unsigned int u = 0; u < rowLength; ++u)
                feed.add(T * row[u]);
        }
    }

    int const material = attributes.back().material;
    bool const reversed = turned(T, attributes.back());
    bool const given = texcoords.size() == 2 * points.size();
    unsigned int const unu = static_cast<unsigned int>(nu);
    unsigned int const base = pointBase;
    double const* pairs = texcoords.data();
    auto const pair = [pairs](unsigned int k) { return st(pairs[2 * k], pairs[2 * k + 1]); };
    // Generated coordinates: column i runs at i / quadsU, found once for all rows.
    if (!given) {
        columnS.resize(qu + 1);
        for (unsigned int i = 0; i <= qu; ++i)
            columnS[i] = double(i) / qu;
    }
    double const* s = columnS.data();
    PolygonFeed feed(mesh, firstPoly, polygonChunk, textureChunk);
    double t1 = 0.0;
    for (unsigned int j = 0; j < qv; ++j) {
        // The upper edge of a row is the lower edge of the next.
        double const t0 = j == 0 ? double(j) / qv : t1;
        t1 = double(j + 1) / qv;
        unsigned int const row0 = base + j * rowLength, row1 = row0 + rowLength;
        for (unsigned int i = 0; i < qu; ++i) {
            // A closed band's last quad joins its last column to its first.
            bool const wraps = closed && i == qu - 1;
            unsigned int const a = row1 + i, d = row0 + i;
            unsigned int const b = wraps ? row1 : a + 1, c = wraps ? row0 : d + 1;
            if (given) {
                // Pairs of the control points the corners came from, on the unreduced grid: a
                // closed band keeps the duplicate column's coordinates at its seam.
                unsigned int const ta = (j + 1) * unu + i, td = j * unu + i;
                feed.add(a, b, c, d, material, pair(ta), pair(ta + 1), pair(td + 1), pair(td), reversed);
            } else {
                feed.add(a, b, c, d, material, st(s[i], t1), st(s[i + 1], t1), st(s[i + 1], t0), st(s[i], t0),
                         reversed);
            }
        }
    }
    return true;
}

bool OPolygonStream::makeRoom(unsigned int nPoints, unsigned int nPolys, unsigned int& firstPoly) {
    // A crossed budget is the caller's to report, with the name of what crossed it.
    if (budget_ && !budget_->take(nPolys, nPoints))
        return false;
    if (!mesh.enlargeToFill(nPoints, nPolys, pointBase, firstPoly)) {
        msg.error("Memory Allocation failed!");
        return false;
    }
    return true;
}

bool OPolygonStream::writeAllPoints(unsigned int nPolys, unsigned int& firstPoly) {
    if (!makeRoom(static_cast<unsigned int>(points.size()), nPolys, firstPoly))
        return false;
    mt::BaseMatrix<double> const T = transforms.back();
    PointFeed feed(mesh, pointBase, pointChunk);
    for (mt::Point const& p : points)
        feed.add(T * p);
    return true;
}

bool OPolygonStream::flushPolygon() {
    if (count == 0 && indices.empty() && points.empty())
        return true;
    // The sentence holds one polygon: a count of 1 and one vertex count matching the points.
    // Anything else is dropped before room is made, so it leaves no empty polygons behind.
    if (count != 1 || indices.size() != 1 || indices[0] <= 0 ||
        points.size() != static_cast<std::size_t>(indices[0]))
        return false;
    int n = indices[0];

    std::unique_ptr<int[][3]> tris;
    if (n >= 3)
        tris = std::make_unique<int[][3]>(static_cast<std::size_t>(n - 2));
    if (!Triangulate(points, tris.get(), true)) {
        msg.debug("Triangulation Error");
        for (mt::Point const& p : points) {
            std::ostringstream line;
            line << p;
            msg.debug(line.str());
        }
        return false;
    }

    unsigned int nTris = static_cast<unsigned int>(n - 2), firstPoly = 0;
    if (!writeAllPoints(nTris, firstPoly))
        return false;

    int material = attributes.back().material;
    bool const reversed = turned(transforms.back(), attributes.back());
    bool given = texcoords.size() == 2 * points.size();
    std::set<int> selection;
    {
        PolygonFeed feed(mesh, firstPoly, polygonChunk, textureChunk);
        for (unsigned int k = 0; k < nTris; ++k) {
            unsigned int t0 = static_cast<unsigned int>(tris[k][0]), t1 = static_cast<unsigned int>(tris[k][1]),
                         t2 = static_cast<unsigned int>(tris[k][2]);
            auto pair = [&](unsigned int v) {
                return given ? st(texcoords[2 * v], texcoords[2 * v + 1]) : mt::Point();
            };
            feed.add(pointBase + t0, pointBase + t1, pointBase + t2, pointBase + t2, material, pair(t0), pair(t1),
                     pair(t2), pair(t2), reversed);
            selection.insert(static_cast<int>(firstPoly + k));
        }
    }
    std::string const& name = attributes.back().name;
    if (!name.empty())
        mesh.setSelection(name, selection);
    return true;
}

bool OPolygonStream::flushPolygonList() {
    if (count == 0 && indices.empty() && points.empty())
        return true;
    std::size_t nPolys = indices.size() / 4;
    msg.debug("PolygonStream: Polygons " + std::to_string(nPolys) + " Points " +
              std::to_string(points.size()));
    // An index outside the list's own points would reach into other primitives' points or past
    // the mesh: such a list is dropped whole, before room is made.
    for (std::size_t k = 0; k < 4 * nPolys; ++k)
        if (indices[k] < 0 || static_cast<std::size_t>(indices[k]) >= points.size())
            return false;

    unsigned int firstPoly = 0;
    if (!writeAllPoints(static_cast<unsigned int>(nPolys), firstPoly))
        return false;

    int material = attributes.back().material;
    bool const reversed = turned(transforms.back(), attributes.back());
    PolygonFeed feed(mesh, firstPoly, polygonChunk, textureChunk);
    for (std::size_t q = 0; q < nPolys; ++q) {
        int const* idx = indices.data() + 4 * q;
        // Only a complete group of eight values is used; a polygon beyond a short block keeps
        // zero coordinates rather than another polygon's.
        TexturePolygon tex;
        if (texcoords.size() >= 8 * (q + 1)) {
            double const* t = texcoords.data() + 8 * q;
            tex = TexturePolygon(st(t[0], t[1]), st(t[2], t[3]), st(t[4], t[5]), st(t[6], t[7]));
        }
        feed.add(pointBase + static_cast<unsigned int>(idx[0]), pointBase + static_cast<unsigned int>(idx[1]),
                 pointBase + static_cast<unsigned int>(idx[2]), pointBase + static_cast<unsigned int>(idx[3]),
                 material, tex.p[0], tex.p[1], tex.p[2], tex.p[3], reversed);
    }
    return true;
}

} // namespace vd
