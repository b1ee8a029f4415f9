#pragma once
/// The geometry stream that turns what components write into polygons of a mesh. It buffers the
/// values of the pending primitive and, when the next keyword arrives (or on `flush`, or when the
/// stream is destroyed), writes it into the mesh with the transform and attributes in force:
/// - a patch becomes quads over its control grid (order 2 meshes every cell; higher orders only
///   the first nu + 1 - order by nv + 1 - order cells), with the given (s, t) pairs or generated
///   coordinates; knots, ranges and normals are accepted and not used;
/// - a single polygon is triangulated; when the attributes carry a name, its triangles become a
///   named selection;
/// - a polygon list is copied polygon by polygon.
/// Points go through the transform in force. When that transform mirrors (its 3x3 part has a
/// negative determinant), every polygon is written with its corners in reverse order, and its
/// texture corners with them, so that a mirrored copy keeps its outward side; a triangle stays a
/// triangle repeating its last corner. Reversed attributes (KwReverseOrientation) turn the
/// corners the same way, and under a mirror turn them back. Otherwise a patch's quad over cell
/// (i, j) has the corners (i, j+1), (i+1, j+1), (i+1, j), (i, j), column i and row j: its normal
/// (b - a) x (c - a) is (the way rows advance) x (the way columns run).
/// A malformed primitive is dropped whole; the stream stays usable for the next one.
/// With a geometry budget, each primitive's points and polygons are counted before room is made
/// for them: the primitive that would cross the budget is dropped, and so is every later one.

#include <span>
#include <vector>

#include "mt/Point.h"
#include "vd/GeomStream.h"
#include "vd/Mesh.h"

namespace vd {

class OPolygonStream : public OBaseGeomStream {
public:
    /// Writes into `mesh` (not owned, must outlive the stream). With `closeSeams` a patch whose
    /// rows each start and end at the same point (within 1e-6 of the row's extent, the farthest
    /// its points lie from its first) is meshed as a closed band.
    OPolygonStream(OMesh& mesh, bool closeSeams);
    /// Flushes the pending primitive; not when an exception is on its way out (a failed
    /// allocation), and a flush that fails here is dropped: call `flush` to learn of it.
    ~OPolygonStream() override;

    OPolygonStream(OPolygonStream const&) = delete;
    OPolygonStream& operator=(OPolygonStream const&) = delete;

    using OBaseGeomStream::operator<<;
    OGeomStream& operator<<(mt::Point const& p) override;
    OGeomStream& writePoints(std::span<mt::Point const> points) override;

    void AddHpoint(mt::Hpoint const& p) override;
    void AddPoint(mt::Point const& p) override;
    /// A point block is buffered in one step.
    void AddPoints(std::span<mt::Point const> points) override;
    void AddNumber(int i) override;
    /// Knots, which a patch does not use, are passed over in one step.
    void AddNumbers(std::span<int const> values) override;
    void AddFloat(double d) override;
    /// A texture block is buffered in one step.
    void AddFloats(std::span<double const> values) override;
    /// Completes the pending primitive before the keyword takes effect.
    void AddKeyWord(GEKeyWord k) override;

    /// Writes the pending primitive into the mesh and empties the buffers; false when a primitive
    /// was pending and had to be dropped. Runs by itself at every keyword and in the destructor.
    virtual bool flush();

    /// Counts every primitive written from now on against `budget` (not owned; null for none).
    void setBudget(GeometryBudget* budget) { budget_ = budget; }
    GeometryBudget* budget() const override { return budget_; }

protected:
    int nu = 0, uorder = 0;
    int nv = 0, vorder = 0;
    int count = 0;
    std::vector<int> indices;
    std::vector<mt::Point> points;
    std::vector<double> texcoords;
    unsigned int pointBase = 0;
    OMesh& mesh;
    bool closeSeams;

private:
    bool flushPatch();
    bool flushPolygon();
    bool flushPolygonList();
    /// Makes room for every buffered point and nPolys polygons and writes the points transformed.
    bool writeAllPoints(unsigned int nPolys, unsigned int& firstPoly);
    void clearPending();
    /// Room for the points and polygons of one primitive: counted against the budget, then made
    /// in the mesh. False, after the mesh's error, when either refuses.
    bool makeRoom(unsigned int nPoints, unsigned int nPolys, unsigned int& firstPoly);

    GeometryBudget* budget_ = nullptr;

    // Finished points, polygons and texture polygons on their way into the mesh, a chunk at a
    // time; kept between primitives so that a flush allocates nothing.
    std::vector<mt::Point> pointChunk;
    std::vector<Polygon> polygonChunk;
    std::vector<TexturePolygon> textureChunk;
    /// The generated first texture coordinate of each column of the patch being written.
    std::vector<double> columnS;
};

} // namespace vd
