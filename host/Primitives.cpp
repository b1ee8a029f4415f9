#include "Primitives.h"

#include "HostState.h"

Bool FfdObject::ResizeObject(Int32 pcnt) {
    if (pcnt < 0 || host::allocationFails())
        return false;
    points_.resize(static_cast<size_t>(pcnt));
    return true;
}

BaseObject* FfdObject::cloneOwn() const {
    auto* c = new FfdObject();
    c->points_ = points_;
    return c;
}
