#include "Output.h"

#include <cstdint>

#include "HostState.h"

void GePrint(String const& line) {
    host::state().console.push_back(line);
}

void GeDebugOut(String const& line) {
    host::state().debug.push_back(line);
}

void StatusClear() {
    host::state().status.push_back({host::StatusEvent::Clear, 0, {}});
}

void StatusSetSpin() {
    host::state().status.push_back({host::StatusEvent::Spin, 0, {}});
}

void StatusSetBar(Int32 percent) {
    host::state().status.push_back({host::StatusEvent::Bar, percent, {}});
}

void StatusSetText(String const& text) {
    host::state().status.push_back({host::StatusEvent::Text, 0, host::utf8(text)});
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
