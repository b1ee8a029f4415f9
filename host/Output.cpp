#include "Output.h"

#include <cstdint>
#include <utility>

#include "HostState.h"

namespace {

void recordStatus(host::StatusEvent event) {
    host::State& st = host::state();
    st.status.push_back(std::move(event));
    if (st.statusWatcher)
        st.statusWatcher(st.status.back());
}

} // namespace

void GePrint(String const& line) {
    host::State& st = host::state();
    st.console.push_back(line);
    if (st.consoleWatcher)
        st.consoleWatcher(host::utf8(line));
}

void GeDebugOut(String const& line) {
    host::state().debug.push_back(line);
}

void StatusClear() {
    recordStatus({host::StatusEvent::Clear, 0, {}});
}

void StatusSetSpin() {
    recordStatus({host::StatusEvent::Spin, 0, {}});
}

void StatusSetBar(Int32 percent) {
    recordStatus({host::StatusEvent::Bar, percent, {}});
}

void StatusSetText(String const& text) {
    recordStatus({host::StatusEvent::Text, 0, host::utf8(text)});
}

Int32 GeGetTimer() {
    host::State& st = host::state();
    Int32 const now = st.clock;
    st.clock += st.clockStepOnRead;
    return now;
}

Bool GePluginMessage(Int32 id, void* data) {
    host::State& st = host::state();
    st.pluginMessages.push_back({id, data});
    if (!st.started)
        return false;
    return st.started(PLUGINACTION_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data,
                      nullptr) != 0;
}
