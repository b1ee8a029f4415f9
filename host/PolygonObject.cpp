/*
 * Builds a polygon object whose vectors are sized and zeroed in the constructor. Alloc rejects
 * negative counts and a failing allocationFails() check, then allocates the object with nothrow
 * new.
 */
#include "PolygonObject.h"

#include <new>

#include "HostState.h"

PolygonObject::PolygonObject(Int32 pointCount, Int32 polygonCount)
    : BaseObject(Opolygon, 0), points_(static_cast<std::size_t>(pointCount)),
      polygons_(static_cast<std::size_t>(polygonCount)) {}

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount) {
    if (pointCount < 0 || polygonCount < 0 || host::allocationFails())
        return nullptr;
    return new (std::nothrow) PolygonObject(pointCount, polygonCount);
}
