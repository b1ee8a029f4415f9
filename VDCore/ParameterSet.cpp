#include "vd/ParameterSet.h"

#include "vd/BaseNode.h"

namespace vd {

namespace {

/// Sets *found when it is given and passes `value` through.
template <typename T> T* answer(T* value, bool* found) {
    if (found)
        *found = value != nullptr;
    return value;
}

} // namespace

Spline const* ParameterSet::getSpline(long id, bool* found) const {
    BaseNode const* node = getObject(id, nullptr);
    return answer(node ? node->getObjSpline() : nullptr, found);
}

IMesh const* ParameterSet::getMesh(long id, bool* found) const {
    BaseNode const* node = getObject(id, nullptr);
    return answer(node ? node->getObjMesh() : nullptr, found);
}

} // namespace vd
