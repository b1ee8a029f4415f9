/*
 * Adapts the engine's editable-mesh interface onto a host polygon object, so that geometry is
 * written straight into the object's point and polygon arrays. The fields pointCount and polyCount
 * track how much has been written, while the arrays themselves may hold spare room; enlarge grows
 * the arrays and finish trims them back. The expected order is enlarge, then the setters for
 * indices it handed out, then finish, then ReleaseObject or ReleasePolygons. Material indices get
 * polygon-selection tags made on first use and kept in materialSelections, and the getters read
 * the object's array sizes rather than the tracked counts.
 */
#include "C4dPolygonMesh.h"

#include <algorithm>
#include <string>

#include "Axes.h"

namespace {

void print(std::string const& line) {
    GePrint(String(line.c_str()));
}

/// The larger of twice the array and the count needed; the array itself when it is big enough.
unsigned int grownCapacity(unsigned int array, unsigned int needed) {
    // For example, an array of 10 needing 12 grows to max(20, 12) = 20, needing 50 grows to 50,
    // and needing 8 keeps 10.
    return needed > array ? std::max(2 * array, needed) : array;
}

} // namespace

// Counts start at the object's current array sizes; a null object starts both at 0.
C4dPolygonMesh::C4dPolygonMesh(PolygonObject* op, int owned_)
    : polygonObject(op), owned(owned_),
      pointCount(op ? static_cast<unsigned int>(op->GetPointCount()) : 0u),
      polyCount(op ? static_cast<unsigned int>(op->GetPolygonCount()) : 0u) {}

C4dPolygonMesh::~C4dPolygonMesh() {
    // An object that is not owned belongs to someone else and is left untouched.
    if (!owned)
        return;
    // The UVW tag sits on the object, which frees it; only a tag left on no object is freed here,
    // so that nothing is freed twice.
    if (uvwTag && uvwTag->GetObject() != polygonObject) {
        BaseTag* t = uvwTag;
        BaseTag::Free(t);
    }
    if (polygonObject) {
        BaseObject* op = polygonObject;
        BaseObject::Free(op);
    }
}

// Writing

bool C4dPolygonMesh::enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                             unsigned int& firstPoly) {
    // New elements go right after those already written, so the caller's first indices are the
    // counts before growth.
    firstPoint = pointCount;
    firstPoly = polyCount;
    if (!polygonObject) {
        // The first allocation is exactly the size requested, without doubling.
        polygonObject = PolygonObject::Alloc(static_cast<Int32>(addPoints), static_cast<Int32>(addPolys));
        if (!polygonObject) {
            print("Verdo 5 ERROR: C4dPolygonMesh Memory Allocation failed!");
            return false;
        }
        owned = 1;
        uvwTag = static_cast<UVWTag*>(VariableTag::Alloc(Tuvw, static_cast<Int32>(addPolys)));
        if (uvwTag)
            polygonObject->InsertTag(uvwTag);
        pointCount = addPoints;
        polyCount = addPolys;
        return true;
    }
    // The counts advance first so that grownCapacity compares the array sizes with the new totals.
    pointCount += addPoints;
    polyCount += addPolys;
    auto const pointArray = static_cast<unsigned int>(polygonObject->GetPointCount());
    auto const polyArray = static_cast<unsigned int>(polygonObject->GetPolygonCount());
    unsigned int const points = grownCapacity(pointArray, pointCount);
    unsigned int const polys = grownCapacity(polyArray, polyCount);
    // Nothing is resized when both arrays already have room; for example, a point array of 20 with
    // pointCount 15 stays as it is.
    if (points == pointArray && polys == polyArray)
        return true;
    return polygonObject->ResizeObject(static_cast<Int32>(points), static_cast<Int32>(polys));
}

bool C4dPolygonMesh::finish() {
    if (!polygonObject)
        return false;
    // This trims the spare room left by doubling; for example, an array of 20 points holding 15
    // written points is resized to 15. MSG_UPDATE is sent only when a resize happens.
    if (static_cast<unsigned int>(polygonObject->GetPointCount()) != pointCount ||
        static_cast<unsigned int>(polygonObject->GetPolygonCount()) != polyCount) {
        polygonObject->ResizeObject(static_cast<Int32>(pointCount), static_cast<Int32>(polyCount));
        polygonObject->Message(MSG_UPDATE);
    }
    return true;
}

bool C4dPolygonMesh::setPoint(unsigned int i, mt::Point const& p) {
    // The index must be below both the written count and the real array length.
    if (polygonObject && i < pointCount && i < static_cast<unsigned int>(polygonObject->GetPointCount())) {
        polygonObject->GetPointW()[i] = VerdoToC4d(p);
        return true;
    }
    print("Alarm Point " + std::to_string(i));
    return false;
}

bool C4dPolygonMesh::setPolygon(unsigned int i, vd::Polygon const& p) {
    if (!polygonObject || i >= polyCount || i >= static_cast<unsigned int>(polygonObject->GetPolygonCount())) {
        print("Alarm CPolygon[" + std::to_string(i) + "] (" + std::to_string(p.a) + ", " + std::to_string(p.b) +
              ", " + std::to_string(p.c) + ", " + std::to_string(p.d) + ")");
        return false;
    }
    polygonObject->GetPolygonW()[i] =
        CPolygon(static_cast<Int32>(p.a), static_cast<Int32>(p.b), static_cast<Int32>(p.c), static_cast<Int32>(p.d));
    // A negative material means the polygon joins no material selection.
    if (p.material < 0)
        return true;
    auto const material = static_cast<unsigned int>(p.material);
    // operator[] inserts a null entry on first use; if allocation fails, that entry is erased so
    // the map keeps only live tags.
    SelectionTag*& tag = materialSelections[material];
    if (!tag) {
        tag = SelectionTag::Alloc(Tpolygonselection);
        if (!tag) {
            materialSelections.erase(material);
            return false;
        }
        polygonObject->InsertTag(tag);
        // The tag is named by the decimal material index; for example, material 3 gives "3".
        tag->SetName(String(std::to_string(material).c_str()));
        tag->GetBaseSelect()->DeselectAll();
    }
    tag->GetBaseSelect()->Select(static_cast<Int32>(i));
    return true;
}

bool C4dPolygonMesh::setTexturePolygon(unsigned int i, vd::TexturePolygon const& t) {
    if (!polygonObject || i >= polyCount || i >= static_cast<unsigned int>(polygonObject->GetPolygonCount())) {
        print("TexturePolygon out of Bounds: " + std::to_string(i));
        return false;
    }
    if (uvwTag) {
        auto corner = [&t](int k) { return Vector64(t.p[k].x, t.p[k].y, t.p[k].z); };
        // With no UVW tag, as for an object passed to the constructor, the texture is dropped but
        // the call still succeeds.
        uvwTag->SetSlow(static_cast<Int32>(i), UVWStruct{corner(0), corner(1), corner(2), corner(3)});
    }
    return true;
}

bool C4dPolygonMesh::setSelection(std::string const& name, std::set<int> const& polygons) {
    if (!polygonObject)
        return false;
    String const hostName(name.c_str());
    SelectionTag* tag = nullptr;
    // A polygon-selection tag with the same name is reused without deselecting, so new polygons
    // add to its existing selection.
    for (Int32 k = 0; BaseTag* t = polygonObject->GetTag(Tpolygonselection, k); ++k)
        if (t->GetName() == hostName) {
            tag = static_cast<SelectionTag*>(t);
            break;
        }
    if (!tag) {
        tag = SelectionTag::Alloc(Tpolygonselection);
        if (!tag)
            return false;
        polygonObject->InsertTag(tag);
        tag->SetName(hostName);
        tag->GetBaseSelect()->DeselectAll();
    }
    // Only indices from 0 up to the object's polygon count are selected; others in the set are
    // ignored.
    for (Int32 i = 0; i < polygonObject->GetPolygonCount(); ++i)
        if (polygons.count(i))
            tag->GetBaseSelect()->Select(i);
    return true;
}

// Reading

unsigned int C4dPolygonMesh::getPointCount() const {
    // Before finish, this count can include spare room that enlarge left.
    return polygonObject ? static_cast<unsigned int>(polygonObject->GetPointCount()) : 0u;
}

unsigned int C4dPolygonMesh::getPolyCount() const {
    return polygonObject ? static_cast<unsigned int>(polygonObject->GetPolygonCount()) : 0u;
}

mt::Point C4dPolygonMesh::getPoint(unsigned int i) const {
    if (i >= getPointCount())
        return mt::Point(0, 0, 0);
    return C4dToVerdoPoint(polygonObject->GetPointR()[i]);
}

vd::Polygon C4dPolygonMesh::getPolygon(unsigned int i) const {
    if (i >= getPolyCount())
        return vd::Polygon();
    CPolygon const& p = polygonObject->GetPolygonR()[i];
    // The material always reads back as -1, because the selection tags are not consulted.
    return vd::Polygon(static_cast<unsigned int>(p.a), static_cast<unsigned int>(p.b), static_cast<unsigned int>(p.c),
                       static_cast<unsigned int>(p.d), -1);
}

vd::TexturePolygon C4dPolygonMesh::getTexturePolygon(unsigned int i) const {
    if (!uvwTag || i >= getPolyCount())
        return vd::TexturePolygon();
    UVWStruct const s = uvwTag->GetSlow(static_cast<Int32>(i));
    auto point = [](Vector64 const& v) { return mt::Point(v.x, v.y, v.z); };
    return vd::TexturePolygon(point(s.a), point(s.b), point(s.c), point(s.d));
}

// Hand-over

PolygonObject* C4dPolygonMesh::ReleaseObject() {
    if (!polygonObject)
        return nullptr;
    PolygonObject* op = polygonObject;
    // Clearing the pointer and owned means the destructor no longer frees what the caller now
    // holds.
    polygonObject = nullptr;
    uvwTag = nullptr;
    // The selection tags now belong to the caller's object; keeping them would let a later write
    // reach into an object this mesh no longer holds.
    materialSelections.clear();
    owned = 0;
    pointCount = 0;
    polyCount = 0;
    return op;
}

PolygonObject* C4dPolygonMesh::ReleasePolygons() {
    // The written polygon count has to be captured before ReleaseObject zeroes it.
    bool const surface = polyCount > 0;
    PolygonObject* op = ReleaseObject();
    if (op && !surface) {
        BaseObject* o = op;
        BaseObject::Free(o);
        return nullptr;
    }
    return op;
}
