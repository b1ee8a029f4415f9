#include "vd/Mesh.h"
#include "vd/MeshData.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <limits>
#include <span>
#include <vector>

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

bool OMesh::enlargeToFill(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                          unsigned int& firstPoly) {
    return enlarge(addPoints, addPolys, firstPoint, firstPoly);
}

bool OMesh::setPoints(unsigned int first, std::span<mt::Point const> points) {
    bool ok = true;
    for (std::size_t k = 0; k < points.size(); ++k)
        ok = setPoint(first + static_cast<unsigned int>(k), points[k]) && ok;
    return ok;
}

bool OMesh::setPolygons(unsigned int first, std::span<Polygon const> polygons,
                        std::span<TexturePolygon const> textures) {
    bool ok = true;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        unsigned int const i = first + static_cast<unsigned int>(k);
        ok = setPolygon(i, polygons[k]) && ok;
        if (k < textures.size())
            ok = setTexturePolygon(i, textures[k]) && ok;
    }
    return ok;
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

namespace {

/// The first new indices, or false when a count would run past the index range (the sum would
/// wrap around and shrink the mesh).
bool firstNew(std::size_t points, std::size_t polys, unsigned int addPoints, unsigned int addPolys,
              unsigned int& firstPoint, unsigned int& firstPoly) {
    firstPoint = static_cast<unsigned int>(points);
    firstPoly = static_cast<unsigned int>(polys);
    return addPoints <= std::numeric_limits<unsigned int>::max() - firstPoint &&
           addPolys <= std::numeric_limits<unsigned int>::max() - firstPoly;
}

/// Overwrites the entries of v from `first` on and appends what lies beyond its end; false, with
/// v unchanged, when `first` lies beyond the end or the room cannot be made.
template <typename T> bool fillFrom(std::vector<T>& v, unsigned int first, std::span<T const> values) {
    if (first > v.size())
        return false;
    std::size_t const overwrite = std::min(values.size(), v.size() - first);
    try {
        reserveFor(v, first + values.size());
    } catch (std::exception const&) {
        return false;
    }
    std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(overwrite),
              v.begin() + static_cast<std::ptrdiff_t>(first));
    v.insert(v.end(), values.begin() + static_cast<std::ptrdiff_t>(overwrite), values.end());
    return true;
}

} // namespace

bool MeshData::enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                       unsigned int& firstPoly) {
    if (!firstNew(points.size(), polygons.size(), addPoints, addPolys, firstPoint, firstPoly))
        return false;
    return init(firstPoint + addPoints, firstPoly + addPolys);
}

bool MeshData::enlargeToFill(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                             unsigned int& firstPoly) {
    if (!firstNew(points.size(), polygons.size(), addPoints, addPolys, firstPoint, firstPoly))
        return false;
    // The same room as `enlarge` makes, so that the mesh grows geometrically either way.
    try {
        reserveFor(points, std::size_t(firstPoint) + addPoints);
        reserveFor(polygons, std::size_t(firstPoly) + addPolys);
        reserveFor(texturePolygons, std::size_t(firstPoly) + addPolys);
    } catch (std::exception const&) {
        return false;
    }
    return true;
}

bool MeshData::setPoints(unsigned int first, std::span<mt::Point const> values) {
    return fillFrom(points, first, values);
}

bool MeshData::setPolygons(unsigned int first, std::span<Polygon const> values,
                           std::span<TexturePolygon const> textures) {
    // Both lists stay equally long, and a failure leaves both as they were: room for both first.
    if (textures.size() != values.size() || polygons.size() != texturePolygons.size() || first > polygons.size())
        return false;
    try {
        reserveFor(polygons, std::size_t(first) + values.size());
        reserveFor(texturePolygons, std::size_t(first) + values.size());
    } catch (std::exception const&) {
        return false;
    }
    return fillFrom(polygons, first, values) && fillFrom(texturePolygons, first, textures);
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
