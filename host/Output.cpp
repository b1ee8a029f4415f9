#include "Output.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

#include "BaseObject.h"
#include "HostState.h"

namespace {

/// The console, debug output, status bar, clock and message log take calls from every thread
/// that evaluates a document, one call at a time.
std::mutex& outputLock() {
    static std::mutex lock;
    return lock;
}

void recordStatus(host::StatusEvent event) {
    std::lock_guard<std::mutex> hold(outputLock());
    host::State& st = host::state();
    st.status.push_back(std::move(event));
    if (st.statusWatcher)
        st.statusWatcher(st.status.back());
}

} // namespace

namespace {

/// Adds a line to a history that keeps only the last lines, as a host's console window does.
void keep(std::deque<String>& history, String const& line) {
    if (history.size() >= host::Session::historyLines)
        history.pop_front();
    history.push_back(line);
}

} // namespace

namespace {

/// The object whose plug-in call this thread is running; null outside such calls.
thread_local BaseObject const* callOn = nullptr;

} // namespace

host::PluginCall::PluginCall(BaseObject const* op) : outer_(callOn) {
    callOn = op;
}

host::PluginCall::~PluginCall() {
    callOn = outer_;
}

void GePrint(String const& line) {
    std::lock_guard<std::mutex> hold(outputLock());
    host::State& st = host::state();
    keep(st.console, line);
    if (callOn) {
        if (st.objectLines.size() >= host::Session::historyLines)
            st.objectLines.pop_front();
        st.objectLines.push_back({host::utf8(callOn->GetName()), callOn->GetType(), host::utf8(line)});
    }
    if (st.consoleWatcher)
        st.consoleWatcher(host::utf8(line));
}

void GeDebugOut(String const& line) {
    std::lock_guard<std::mutex> hold(outputLock());
    keep(host::state().debug, line);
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
    std::lock_guard<std::mutex> hold(outputLock());
    host::State& st = host::state();
    Int32 const now = st.clock;
    st.clock += st.clockStepOnRead;
    return now;
}

Bool GePluginMessage(Int32 id, void* data) {
    host::State& st = host::state();
    {
        std::lock_guard<std::mutex> hold(outputLock());
        st.pluginMessages.push_back({id, data});
    }
    if (!st.started)
        return false;
    return st.started(PLUGINACTION_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data,
                      nullptr) != 0;
}
