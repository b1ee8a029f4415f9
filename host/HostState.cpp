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
    std::vector<Registration> const& all = state().registrations;
    auto const fits = [&](Registration const& r) {
        return r.accepted && r.id == id && r.kind == kind && r.allocator;
    };
    // At most one accepted registration holds an id, so the one found last time answers again
    // while it is still there: a generator allocates the same tag for every copy it places. One
    // for each thread that evaluates a document.
    thread_local std::size_t last = 0;
    if (last >= all.size() || !fits(all[last])) {
        last = 0;
        while (last < all.size() && !fits(all[last]))
            ++last;
        if (last == all.size())
            return nullptr;
    }
    info = all[last].info;
    return all[last].allocator();
}

} // namespace host
