#pragma once
// An in-memory parameter set that answers one node as the path (1007), as the host answers a
// generator's path child.

#include "vd/BaseNode.h"
#include "vd/ParameterSetData.h"

namespace benchsupport {

class PathParams : public vd::ParameterSetData {
public:
    vd::BaseNode const* path = nullptr;
    vd::BaseNode const* getObject(long id, bool* found) const override {
        if (id != 1007)
            return vd::ParameterSetData::getObject(id, found);
        if (found)
            *found = path != nullptr;
        return path;
    }
};

} // namespace benchsupport
