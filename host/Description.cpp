/*
 * Records description parameters in the order they are added, and loads a description only when an
 * accepted description registration holds its id.
 */
#include "Description.h"

#include "HostState.h"

BaseContainer GetCustomDataTypeDefault(Int32 type) {
    // The default carries only the type id; no values are filled in.
    return BaseContainer(type);
}

Bool Description::SetParameter(DescID const& id, BaseContainer const& settings, DescID const& group) {
    parameters_.push_back({id, settings, group});
    return true;
}

Bool Description::LoadDescription(Int32 id) {
    for (host::Registration const& r : host::state().registrations)
        if (r.accepted && r.kind == host::RegistrationKind::Description && r.id == id) {
            loaded_ = id;
            return true;
        }
    return false;
}
