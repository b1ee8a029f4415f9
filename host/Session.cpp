#include "Session.h"

#include <algorithm>
#include <cstdint>

#include "HostState.h"

namespace host {

std::string utf8(String const& s) {
    std::string out(static_cast<std::size_t>(s.GetCStringLen(STRINGENCODING_UTF8)) + 1, '\0');
    s.GetCString(out.data(), static_cast<Int32>(out.size()), STRINGENCODING_UTF8);
    out.pop_back();
    return out;
}

namespace {

std::vector<std::string> utf8Lines(std::vector<String> const& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (String const& l : lines)
        out.push_back(utf8(l));
    return out;
}

void* messageId(Int32 id) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
}

} // namespace

Session::Session() {
    state() = State();
}

Session::~Session() {
    unload();
    for (BaseDocument*& doc : documents_)
        BaseDocument::Free(doc);
}

void Session::setPluginFolder(Filename const& folder) {
    state().pluginFolder = folder;
}

void Session::setString(Int32 id, std::string const& text) {
    state().stringOverrides[id] = String(text.c_str());
}

void Session::removeString(Int32 id) {
    state().stringOverrides[id] = std::nullopt;
}

void Session::failRegistration(Int32 id) {
    state().failingIds.insert(id);
}

void Session::failNextAllocation() {
    state().failNextAllocation = true;
}

bool Session::load(PluginEntry entry) {
    if (!entry || entry_)
        return false;
    entry_ = entry;
    Int32 priority = 0;
    entry(PLUGINACTION_MESSAGE, messageId(PLUGINMESSAGE_PRIORITY), &priority, nullptr);
    priority_ = priority;
    initialised_ = entry(PLUGINACTION_MESSAGE, messageId(PLUGINMESSAGE_INIT_SYS), nullptr, nullptr) != 0;
    if (!initialised_)
        return false;
    startCalled_ = true;
    bool const started = entry(PLUGINACTION_START, nullptr, nullptr, nullptr) != 0;
    if (started)
        state().started = entry;
    return started;
}

bool Session::sendPluginMessage(Int32 id, void* data) {
    PluginEntry started = state().started;
    return started && started(PLUGINACTION_MESSAGE, messageId(id), data, nullptr) != 0;
}

void Session::unload() {
    if (!startCalled_ || ended_)
        return;
    ended_ = true;
    state().started = nullptr;
    entry_(PLUGINACTION_END, nullptr, nullptr, nullptr);
}

BaseDocument* Session::newDocument() {
    documents_.push_back(BaseDocument::Alloc());
    return documents_.back();
}

void Session::setClock(Int32 ms) {
    state().clock = ms;
}

void Session::advanceClock(Int32 ms) {
    state().clock += ms;
}

std::vector<std::string> Session::console() const {
    return utf8Lines(state().console);
}

std::vector<std::string> Session::debugOutput() const {
    return utf8Lines(state().debug);
}

std::vector<StatusEvent> const& Session::status() const {
    return state().status;
}

std::vector<PluginMessage> const& Session::pluginMessages() const {
    return state().pluginMessages;
}

std::vector<Registration> const& Session::registrations() const {
    return state().registrations;
}

Registration const* Session::registration(Int32 id) const {
    for (Registration const& r : state().registrations)
        if (r.accepted && r.id == id && r.kind != RegistrationKind::Description)
            return &r;
    return nullptr;
}

std::vector<DescriptionParameter> const* Session::description(std::string const& name) const {
    GeResource const* r = state().resource;
    return r ? r->GetDescription(String(name.c_str())) : nullptr;
}

void Session::clearOutput() {
    State& st = state();
    st.console.clear();
    st.debug.clear();
    st.status.clear();
    st.pluginMessages.clear();
}

} // namespace host
