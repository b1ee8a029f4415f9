#include "HostState.h"

namespace host {

State& state() {
    // Never destroyed: plug-in globals (a resource, a message handler) may reach the host while
    // the program's statics are torn down.
    static State* s = new State();
    return *s;
}

bool allocationFails() {
    State& st = state();
    if (st.failNextAllocation) {
        st.failNextAllocation = false;
        return true;
    }
    if (st.allocationsBeforeFault < 0)
        return false;
    return st.allocationsBeforeFault-- == 0;
}

NodeData* newPluginData(Int32 id, RegistrationKind kind, Int32& info) {
    for (Registration const& r : state().registrations)
        if (r.accepted && r.id == id && r.kind == kind && r.allocator) {
            info = r.info;
            return r.allocator();
        }
    return nullptr;
}

} // namespace host
