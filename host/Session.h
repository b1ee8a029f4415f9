#pragma once
/// The test facade: one host session. It starts a fresh host, loads a plug-in through its entry,
/// makes documents, and lets a test read the console, debug output, status bar, plug-in messages
/// and registry, and switch on faults. One session lives at a time; its end shuts the plug-in down
/// and frees its documents. The plug-in sees none of this: it talks only to c4d.h.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "Entry.h"
#include "NodeData.h"
#include "Resource.h"

namespace host {

enum class RegistrationKind { Object, Tag, Description, DataType, Gui, Library };

/// One registration call with all its arguments (texts in UTF-8) and the host's answer.
struct Registration {
    RegistrationKind kind = RegistrationKind::Object;
    Int32 id = 0;
    std::string name;
    Int32 info = 0;
    DataAllocator* allocator = nullptr;
    std::string description;
    /// Objects: the icon file. Tags: the icon bitmap's file name ("" without a bitmap).
    std::string icon;
    /// Objects: the small icon file.
    std::string smallIcon;
    /// Tags: the icon bitmap's scale (0 without a bitmap).
    Float iconScale = 0.0;
    Int32 diskLevel = 0;
    bool accepted = false;
};

/// One change of the status bar.
struct StatusEvent {
    enum Kind { Clear, Spin, Bar, Text } kind;
    Int32 percent = 0;
    std::string text;
    bool operator==(StatusEvent const&) const = default;
};

/// One `GePluginMessage` call.
struct PluginMessage {
    Int32 id;
    void* data;
};

/// UTF-8 form of a host string.
std::string utf8(String const& s);

class Session {
public:
    /// A fresh host: empty registry and outputs, clock at 0, no plug-in, no faults.
    Session();
    /// Ends the plug-in (if it was started) and frees the session's documents.
    ~Session();
    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    // Set-up before `load`.

    /// The folder the plug-in is loaded from; its "res" folder holds the resources.
    void setPluginFolder(Filename const& folder);
    /// Replaces the text of a resource string, or adds it.
    void setString(Int32 id, std::string const& text);
    /// Makes a resource string missing.
    void removeString(Int32 id);

    // Faults on purpose.

    /// Every registration of this id answers false (and is recorded as refused).
    void failRegistration(Int32 id);
    /// The next node allocation (object or tag) answers null.
    void failNextAllocation();

    // The plug-in.

    /// Loads the plug-in through its entry: message 0 (priority), message 1 (system
    /// initialisation), and, when that answered true, start. Answers start's answer; false when
    /// start did not run.
    bool load(PluginEntry entry);
    /// Sends the plug-in a message as another plug-in would; its answer (false when not started).
    bool sendPluginMessage(Int32 id, void* data);
    /// Ends the plug-in now (the session's end does it otherwise). Only once.
    void unload();

    /// What the plug-in wrote into the priority query (0 when it did not).
    Int32 priority() const { return priority_; }
    /// Whether message 1 answered true.
    bool initialised() const { return initialised_; }

    // Documents.

    /// A new document that the session owns.
    BaseDocument* newDocument();

    // The clock.

    void setClock(Int32 ms);
    void advanceClock(Int32 ms);

    // Reading what happened.

    std::vector<std::string> console() const;
    std::vector<std::string> debugOutput() const;
    std::vector<StatusEvent> const& status() const;
    std::vector<PluginMessage> const& pluginMessages() const;
    std::vector<Registration> const& registrations() const;
    /// The accepted registration of a plug-in id (not a description), or null.
    Registration const* registration(Int32 id) const;
    /// The description resource of that name in the resource the plug-in initialised, or null.
    std::vector<DescriptionParameter> const* description(std::string const& name) const;
    /// Forgets the console, debug output, status history and plug-in messages so far.
    void clearOutput();

private:
    PluginEntry entry_ = nullptr;
    bool startCalled_ = false;
    bool ended_ = false;
    bool initialised_ = false;
    Int32 priority_ = 0;
    std::vector<BaseDocument*> documents_;
};

} // namespace host
