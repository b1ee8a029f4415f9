#include "vd/Mesh.h"
#include "vd/MeshData.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <limits>

namespace vd {

// IMesh

bool IMesh::getBound(mt::Point& min, mt::Point& max) const {
    unsigned int n = getPointCount();
    if (n == 0)
        return false;
    min = mt::Point(1e38);
    max = mt::Point(-1e38);
    for (unsigned int i = 0; i < n; ++i) {
        mt::Point p = getPoint(i);
        for (int k = 0; k < 3; ++k) {
            if (min[k] > p[k])
                min[k] = p[k];
            if (p[k] > max[k])
                max[k] = p[k];
        }
    }
    return true;
}

// OMesh

bool OMesh::merge(IMesh const& src, mt::BaseMatrix<double> const& m, int material) {
    unsigned int nPoints = src.getPointCount(), nPolys = src.getPolyCount();
    unsigned int firstPoint = 0, firstPoly = 0;
    if (!enlarge(nPoints, nPolys, firstPoint, firstPoly))
        return false;
    for (unsigned int i = 0; i < nPoints; ++i)
        setPoint(firstPoint + i, m * src.getPoint(i));
    for (unsigned int i = 0; i < nPolys; ++i) {
        Polygon p = src.getPolygon(i);
        p.a += firstPoint;
        p.b += firstPoint;
        p.c += firstPoint;
        p.d += firstPoint;
        if (material >= 0)
            p.material = material;
        setPolygon(firstPoly + i, p);
        setTexturePolygon(firstPoly + i, src.getTexturePolygon(i));
    }
    return true;
}

// MeshData

mt::Point MeshData::getPoint(unsigned int i) const {
    return i < points.size() ? points[i] : mt::Point();
}

Polygon MeshData::getPolygon(unsigned int i) const {
    return i < polygons.size() ? polygons[i] : Polygon();
}

TexturePolygon MeshData::getTexturePolygon(unsigned int i) const {
    return i < texturePolygons.size() ? texturePolygons[i] : TexturePolygon();
}

namespace {

/// Makes room for n entries, growing geometrically so that a mesh filled by many small enlarges
/// is copied a logarithmic number of times, not once per enlarge.
template <typename V> void reserveFor(V& v, std::size_t n) {
    if (n > v.capacity())
        v.reserve(std::max(n, 2 * v.capacity()));
}

} // namespace

bool MeshData::init(unsigned int nPoints, unsigned int nPolys) {
    // Failure is reported by the result: a mesh too large to allocate leaves the mesh as it was.
    try {
        reserveFor(points, nPoints);
        reserveFor(polygons, nPolys);
        reserveFor(texturePolygons, nPolys);
    } catch (std::exception const&) {
        return false;
    }
    points.resize(nPoints);
    polygons.resize(nPolys);
    texturePolygons.resize(nPolys);
    return true;
}

bool MeshData::enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                       unsigned int& firstPoly) {
    firstPoint = getPointCount();
    firstPoly = getPolyCount();
    // A sum past the index range would wrap around and shrink the mesh.
    if (addPoints > std::numeric_limits<unsigned int>::max() - firstPoint ||
        addPolys > std::numeric_limits<unsigned int>::max() - firstPoly)
        return false;
    return init(firstPoint + addPoints, firstPoly + addPolys);
}

bool MeshData::setPoint(unsigned int i, mt::Point const& p) {
    if (i >= points.size())
        return false;
    points[i] = p;
    return true;
}

bool MeshData::setPolygon(unsigned int i, Polygon const& p) {
    if (i >= polygons.size())
        return false;
    polygons[i] = p;
    return true;
}

bool MeshData::setTexturePolygon(unsigned int i, TexturePolygon const& t) {
    if (i >= texturePolygons.size())
        return false;
    texturePolygons[i] = t;
    return true;
}

bool MeshData::setSelection(std::string const& name, std::set<int> const& polygons_) {
    selections[name] = polygons_;
    return true;
}

} // namespace vd
