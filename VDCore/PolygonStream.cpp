#include "vd/PolygonStream.h"

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "mt/Vector.h"
#include "Triangulate.h"
#include "vd/Message.h"

namespace vd {

namespace {

// Row and column of a seam: first and last point of a row closer than this are one point.
constexpr double kSeamTolerance = 1e-6;

mt::Point st(double s, double t) {
    return mt::Point(s, t, 0.0);
}

/// Whether the transform mirrors: its 3x3 part has a negative determinant, so a polygon written
/// through it with its corners in the original order would face inward.
bool mirrors(mt::BaseMatrix<double> const& T) {
    return T.getRight() * (T.getFront() % T.getUp()) < 0.0;
}

/// The corners in reverse order, the texture corners with them, so that a mirrored polygon keeps
/// its outward side. A triangle (c repeated as d) stays a triangle repeating its last corner.
void reverseCorners(Polygon& p, TexturePolygon& t) {
    if (p.c == p.d) {
        std::swap(p.a, p.c);
        p.d = p.c;
        std::swap(t.p[0], t.p[2]);
        t.p[3] = t.p[2];
    } else {
        std::swap(p.a, p.d);
        std::swap(p.b, p.c);
        std::swap(t.p[0], t.p[3]);
        std::swap(t.p[1], t.p[2]);
    }
}

} // namespace

OPolygonStream::OPolygonStream(OMesh& mesh_, bool closeSeams_) : mesh(mesh_), closeSeams(closeSeams_) {}

OPolygonStream::~OPolygonStream() {
    flush();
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

void OPolygonStream::AddHpoint(mt::Hpoint const& p) {
    if (keyword == KwPatch && state == TokenValues && token == TkPoints)
        points.emplace_back(p.x, p.y, p.z);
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

void OPolygonStream::AddFloat(double d) {
    if (state == TokenValues && token == TkTexCoords && (keyword == KwPatch || isPolygonKeyword()))
        texcoords.push_back(d);
    OBaseGeomStream::AddFloat(d);
}

void OPolygonStream::AddKeyWord(GEKeyWord k) {
    flush();
    OBaseGeomStream::AddKeyWord(k);
}

// Flushing

bool OPolygonStream::flush() {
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
    for (int v = 0; closed && v < nv; ++v) {
        std::size_t row = static_cast<std::size_t>(v) * nu;
        if ((points[row + nu - 1] - points[row]).length() > kSeamTolerance)
            closed = false;
    }
    unsigned int rowLength = static_cast<unsigned int>(closed ? nu - 1 : nu);
    unsigned int qu = static_cast<unsigned int>(quadsU), qv = static_cast<unsigned int>(quadsV);

    unsigned int firstPoly = 0;
    if (!mesh.enlarge(static_cast<unsigned int>(nv) * rowLength, qv * qu, pointBase, firstPoly)) {
        msg.error("Memory Allocation failed!");
        return false;
    }

    mt::BaseMatrix<double> const& T = transforms.back();
    unsigned int next = pointBase;
    for (int v = 0; v < nv; ++v) {
        mt::Point const* row = points.data() + static_cast<std::size_t>(v) * nu;
        for (unsigned int u = 0; u < rowLength; ++u)
            mesh.setPoint(next++, T * row[u]);
    }

    int material = attributes.back().material;
    bool const mirrored = mirrors(T);
    bool given = texcoords.size() == 2 * points.size();
    unsigned int unu = static_cast<unsigned int>(nu);
    unsigned int poly = firstPoly;
    for (unsigned int j = 0; j < qv; ++j) {
        double t0 = double(j) / qv, t1 = double(j + 1) / qv;
        double s0 = 0.0;
        for (unsigned int i = 0; i < qu; ++i, ++poly) {
            unsigned int a = (j + 1) * rowLength + i, b = a + 1;
            unsigned int d = j * rowLength + i, c = d + 1;
            if (closed && i == qu - 1) {
                b = (j + 1) * rowLength;
                c = j * rowLength;
            }
            Polygon quad(pointBase + a, pointBase + b, pointBase + c, pointBase + d, material);
            TexturePolygon tex;
            if (given) {
                // Pairs of the control points the corners came from, on the unreduced grid: a
                // closed band keeps the duplicate column's coordinates at its seam.
                auto pair = [&](unsigned int k) { return st(texcoords[2 * k], texcoords[2 * k + 1]); };
                unsigned int ta = (j + 1) * unu + i, td = j * unu + i;
                tex = TexturePolygon(pair(ta), pair(ta + 1), pair(td + 1), pair(td));
            } else {
                double s1 = double(i + 1) / qu;
                tex = TexturePolygon(st(s0, t1), st(s1, t1), st(s1, t0), st(s0, t0));
                s0 = s1;
            }
            if (mirrored)
                reverseCorners(quad, tex);
            mesh.setPolygon(poly, quad);
            mesh.setTexturePolygon(poly, tex);
        }
    }
    return true;
}

bool OPolygonStream::writeAllPoints(unsigned int nPolys, unsigned int& firstPoly) {
    if (!mesh.enlarge(static_cast<unsigned int>(points.size()), nPolys, pointBase, firstPoly)) {
        msg.error("Memory Allocation failed!");
        return false;
    }
    mt::BaseMatrix<double> const& T = transforms.back();
    for (unsigned int k = 0; k < points.size(); ++k)
        mesh.setPoint(pointBase + k, T * points[k]);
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
    bool const mirrored = mirrors(transforms.back());
    bool given = texcoords.size() == 2 * points.size();
    std::set<int> selection;
    for (unsigned int k = 0; k < nTris; ++k) {
        unsigned int t0 = static_cast<unsigned int>(tris[k][0]), t1 = static_cast<unsigned int>(tris[k][1]),
                     t2 = static_cast<unsigned int>(tris[k][2]);
        Polygon tri(pointBase + t0, pointBase + t1, pointBase + t2, pointBase + t2, material);
        TexturePolygon tex;
        if (given) {
            auto pair = [&](unsigned int v) { return st(texcoords[2 * v], texcoords[2 * v + 1]); };
            tex = TexturePolygon(pair(t0), pair(t1), pair(t2), pair(t2));
        }
        if (mirrored)
            reverseCorners(tri, tex);
        mesh.setPolygon(firstPoly + k, tri);
        mesh.setTexturePolygon(firstPoly + k, tex);
        selection.insert(static_cast<int>(firstPoly + k));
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
    bool const mirrored = mirrors(transforms.back());
    for (std::size_t q = 0; q < nPolys; ++q) {
        int const* idx = indices.data() + 4 * q;
        Polygon poly(pointBase + static_cast<unsigned int>(idx[0]), pointBase + static_cast<unsigned int>(idx[1]),
                     pointBase + static_cast<unsigned int>(idx[2]), pointBase + static_cast<unsigned int>(idx[3]),
                     material);
        // Only a complete group of eight values is used; a polygon beyond a short block keeps
        // zero coordinates rather than another polygon's.
        TexturePolygon tex;
        if (texcoords.size() >= 8 * (q + 1)) {
            double const* t = texcoords.data() + 8 * q;
            tex = TexturePolygon(st(t[0], t[1]), st(t[2], t[3]), st(t[4], t[5]), st(t[6], t[7]));
        }
        if (mirrored)
            reverseCorners(poly, tex);
        mesh.setPolygon(firstPoly + static_cast<unsigned int>(q), poly);
        mesh.setTexturePolygon(firstPoly + static_cast<unsigned int>(q), tex);
    }
    return true;
}

} // namespace vd
