/*
 * Implements the test facade over the host's one shared state: setters and fault switches write
 * fields of state(), and readers turn what it recorded into UTF-8 vectors. The constructor resets
 * that state, so a new session discards everything an earlier one left. load and unload drive the
 * plug-in entry in its fixed order, and the destructor frees loader nodes, ends the plug-in, then
 * frees documents.
 */
#include "Session.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <utility>

#include "Evaluation.h"
#include "HostState.h"

namespace host {

// The buffer holds the UTF-8 length plus one so the C string fits with its terminator; pop_back
// then drops that byte, so "abc" gives a 4-byte buffer and a 3-character result.
std::string utf8(String const& s) {
    std::string out(static_cast<std::size_t>(s.GetCStringLen(STRINGENCODING_UTF8)) + 1, '\0');
    s.GetCString(out.data(), static_cast<Int32>(out.size()), STRINGENCODING_UTF8);
    out.pop_back();
    return out;
}

namespace {

template <class Lines>
std::vector<std::string> utf8Lines(Lines const& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (String const& l : lines)
        out.push_back(utf8(l));
    return out;
}

// The entry takes a message id in its pointer argument; going through intptr_t widens the id
// before it becomes a pointer.
void* messageId(Int32 id) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
}

} // namespace

Session::Session() {
    state() = State();
}

// Loader nodes go while the plug-in is still started, and unload follows; the active document is
// cleared before the documents are freed.
Session::~Session() {
    for (auto& [id, node] : state().sceneLoaders)
        BaseSceneLoader::Free(node);
    state().sceneLoaders.clear();
    unload();
    state().activeDocument = nullptr;
    for (BaseDocument*& doc : documents_)
        BaseDocument::Free(doc);
    // The commands are the host's; the plug-in is gone.
    state().commands.clear();
}

// Nodes are cached per id for the session; a failed Alloc stores nothing, so the next call tries
// again.
BaseSceneLoader* Session::sceneLoader(Int32 id) {
    State& st = state();
    auto const it = st.sceneLoaders.find(id);
    if (it != st.sceneLoaders.end())
        return it->second;
    BaseSceneLoader* node = BaseSceneLoader::Alloc(id);
    if (node)
        st.sceneLoaders[id] = node;
    return node;
}

Session::Import Session::importFile(BaseDocument* doc, Filename const& file, Int32 filterFlags) {
    Import out;
    std::ifstream in(utf8(file.GetString()), std::ios::binary);
    // A file that does not open leaves the Import defaults: loader 0 and FILEERROR_OPEN.
    if (!in)
        return out;
    std::vector<UChar> probe(1024);
    in.read(reinterpret_cast<char*>(probe.data()), static_cast<std::streamsize>(probe.size()));
    // The probe is cut to the bytes actually read: a 10-byte file gives size 10, an empty file
    // size 0.
    probe.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    // Ids are gathered before any node is allocated, and the loop walks this copy in registration
    // order.
    std::vector<Int32> ids;
    for (Registration const& r : state().registrations)
        if (r.accepted && r.kind == RegistrationKind::SceneLoader)
            ids.push_back(r.id);
    for (Int32 id : ids) {
        BaseSceneLoader* node = sceneLoader(id);
        auto* data = node ? node->GetNodeData<SceneLoaderData>() : nullptr;
        // A node without loader data counts as a refusal, and the next loader is asked.
        if (!data || !data->Identify(node, file, probe.data(), static_cast<Int32>(probe.size())))
            continue;
        String error;
        // Only the first loader that identifies the file loads it; no later one is asked, even
        // when Load fails.
        out.loader = id;
        out.error = data->Load(node, file, doc, filterFlags, &error, nullptr);
        out.message = utf8(error);
        return out;
    }
    return out;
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

void Session::failAllocationAfter(Int32 n) {
    state().allocationsBeforeFault = n;
}

void Session::advanceClockOnRead(Int32 ms) {
    state().clockStepOnRead = ms;
}

bool Session::load(PluginEntry entry) {
    // A null entry or a second load is refused without calling anything.
    if (!entry || entry_)
        return false;
    entry_ = entry;
    Int32 priority = 0;
    entry(PLUGINACTION_MESSAGE, messageId(PLUGINMESSAGE_PRIORITY), &priority, nullptr);
    priority_ = priority;
    initialised_ = entry(PLUGINACTION_MESSAGE, messageId(PLUGINMESSAGE_INIT_SYS), nullptr, nullptr) != 0;
    // When system initialisation fails, start never runs and startCalled_ stays false, so unload
    // sends no END.
    if (!initialised_)
        return false;
    // Set before start runs, so END is still sent when start answers false.
    startCalled_ = true;
    bool const started = entry(PLUGINACTION_START, nullptr, nullptr, nullptr) != 0;
    // Only a plug-in whose start answered true receives sendPluginMessage's messages.
    if (started)
        state().started = entry;
    return started;
}

bool Session::sendPluginMessage(Int32 id, void* data) {
    PluginEntry started = state().started;
    return started && started(PLUGINACTION_MESSAGE, messageId(id), data, nullptr) != 0;
}

void Session::unload() {
    // ended_ keeps END to one call, whether unload or the destructor comes first.
    if (!startCalled_ || ended_)
        return;
    ended_ = true;
    // Cleared before END, so sendPluginMessage answers false during and after the end.
    state().started = nullptr;
    entry_(PLUGINACTION_END, nullptr, nullptr, nullptr);
}

void Session::setOperatingSystem(Int32 os) {
    state().operatingSystem = os;
}

void Session::setBrowserOpens(bool opens) {
    state().browserOpens = opens;
}

std::vector<std::string> Session::loadedFiles() const {
    std::vector<std::string> out;
    for (Filename const& f : state().loadedFiles)
        out.push_back(utf8(f.GetString()));
    return out;
}

std::vector<std::string> Session::openedAddresses() const {
    return utf8Lines(state().openedAddresses);
}

void Session::pressInDialog(Int32 id) {
    state().dialogPresses.push_back(id);
}

std::vector<std::string> const& Session::dialogLog() const {
    return state().dialogLog;
}

bool Session::executeCommand(Int32 id, BaseDocument* doc) {
    Registration const* r = registration(id);
    return r && r->command && r->command->Execute(doc);
}

Int32 Session::commandState(Int32 id, BaseDocument* doc) {
    Registration const* r = registration(id);
    return r && r->command ? r->command->GetState(doc) : 0;
}

bool Session::restoreCommandLayout(Int32 id, void* secret) {
    Registration const* r = registration(id);
    return r && r->command && r->command->RestoreLayout(secret);
}

std::vector<Int32> Session::executeTags(BaseDocument* doc, BaseObject* op) {
    std::vector<Int32> answers;
    // A null op yields no answers, and tags without TagData are skipped, so the vector can be
    // shorter than the tag list.
    for (BaseTag* t = op ? op->GetFirstTag() : nullptr; t; t = t->GetNext())
        if (auto* data = t->GetNodeData<TagData>())
            answers.push_back(data->Execute(t, doc, op, nullptr, 0, 0));
    return answers;
}

std::vector<HairGuides*> Session::generateHair(BaseDocument* doc, BaseList2D* generator, HairObject* hair) {
    HairPluginMessageData msg;
    // The generator must answer the message true and fill msg.data; otherwise no pass runs.
    if (!generator || !generator->Message(MSG_HAIR_GET_OBJECT_TYPE, &msg) || !msg.data)
        return {};
    HrGenerateFn const fn = static_cast<HairPluginObjectData*>(msg.data)->calc_generate;
    if (!fn)
        return {};
    std::vector<HairGuides*> answers;
    // Every pass's answer is kept, null included, so a run that reaches here yields three entries.
    for (Int32 pass = 0; pass < 3; ++pass)
        answers.push_back(fn(doc, generator, hair, nullptr, nullptr, pass, nullptr));
    return answers;
}

BaseDocument* Session::newDocument() {
    documents_.push_back(BaseDocument::Alloc());
    state().activeDocument = documents_.back();
    return documents_.back();
}

void Session::setActiveDocument(BaseDocument* doc) {
    state().activeDocument = doc;
}

std::string menuName(std::string const& registered) {
    // rfind from position 0 matches only at the start. For "#$12Box" the digits end at index 4,
    // giving "Box"; "#$" alone gives "", and "Box" stays "Box".
    if (registered.rfind("#$", 0) != 0)
        return registered;
    std::size_t i = 2;
    while (i < registered.size() && std::isdigit(static_cast<unsigned char>(registered[i])))
        ++i;
    return registered.substr(i);
}

BaseObject* Session::createFromMenu(Int32 type) {
    BaseObject* op = BaseObject::Alloc(type);
    if (!op)
        return nullptr;
    // The name is set only when the type has an accepted registration.
    if (Registration const* r = registration(type))
        op->SetName(String(menuName(r->name).c_str()));
    BaseDocument* doc = state().activeDocument;
    // On a false answer the object is freed; with no active document it is returned but inserted
    // nowhere.
    if (!op->Message(MSG_MENUPREPARE, doc)) {
        BaseObject::Free(op);
        return nullptr;
    }
    if (doc)
        doc->InsertObject(op, nullptr, nullptr);
    return op;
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
    // Null when no resource has been initialised, as well as for an unknown name.
    return r ? r->GetDescription(String(name.c_str())) : nullptr;
}

void Session::watchConsole(std::function<void(std::string const&)> watcher) {
    state().consoleWatcher = std::move(watcher);
}

void Session::watchStatus(std::function<void(StatusEvent const&)> watcher) {
    state().statusWatcher = std::move(watcher);
}

std::vector<ObjectLine> Session::objectLines() const {
    std::deque<ObjectLine> const& lines = state().objectLines;
    return {lines.begin(), lines.end()};
}

// The dialog log, registrations, loaded files and opened addresses are kept.
void Session::clearOutput() {
    State& st = state();
    st.console.clear();
    st.debug.clear();
    st.objectLines.clear();
    st.status.clear();
    st.pluginMessages.clear();
}

void Session::evaluate(BaseDocument* doc, Float lod) {
    if (!doc)
        return;
    BaseThread thread;
    // The thread and hierarchy help last only for this call; the loop visits top-level objects and
    // evaluateObject takes each from there.
    HierarchyHelp hh(doc, lod, &thread);
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        evaluateObject(op, &hh);
}

void Session::breakAfterTests(Int32 n) {
    state().breakAfter = n;
    // The TestBreak count restarts too, so breakTests counts from here.
    state().breakTests = 0;
}

Int32 Session::breakTests() const {
    return state().breakTests;
}

} // namespace host
