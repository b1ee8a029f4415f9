#pragma once
/// The test facade: one host session. It starts a fresh host, loads a plug-in through its entry,
/// makes documents, and lets a test read the console, debug output, status bar, plug-in messages
/// and registry, and switch on faults. One session lives at a time; its end shuts the plug-in down
/// and frees its documents. The plug-in sees none of this: it talks only to c4d.h.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "Command.h"
#include "Entry.h"
#include "Hair.h"
#include "NodeData.h"
#include "Resource.h"
#include "SceneLoader.h"

namespace host {

enum class RegistrationKind { Object, Tag, Command, Description, DataType, Gui, Library, SceneLoader };

/// One registration call with all its arguments (texts in UTF-8) and the host's answer.
struct Registration {
    RegistrationKind kind = RegistrationKind::Object;
    Int32 id = 0;
    std::string name;
    Int32 info = 0;
    DataAllocator* allocator = nullptr;
    std::string description;
    /// Objects: the icon file. Tags and commands: the icon bitmap's file name ("" without a
    /// bitmap).
    std::string icon;
    /// Objects: the small icon file.
    std::string smallIcon;
    /// Tags and commands: the icon bitmap's scale (0 without a bitmap).
    Float iconScale = 0.0;
    /// Commands: the help text and the instance (owned by the host).
    std::string help;
    CommandData* command = nullptr;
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

/// A console line printed while the host ran a plug-in's call on an object (rule 172): the
/// object's name and type at the time, and the line.
struct ObjectLine {
    std::string object;
    Int32 type = 0;
    std::string line;
};

/// The name a plug-in registered with, as the menu shows it: without the sorting prefix "#$" and
/// the digits after it (rule 122).
std::string menuName(std::string const& registered);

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
    /// After n more allocations that succeed, the next one answers null (once).
    void failAllocationAfter(Int32 n);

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

    // The application.

    /// What GeGetCurrentOS answers (OPERATINGSYSTEM_WIN at a session's start).
    void setOperatingSystem(Int32 os);
    /// Whether GeOpenHTML can open an address (true at a session's start).
    void setBrowserOpens(bool opens);
    /// Every file LoadFile was asked for, in order (UTF-8 paths).
    std::vector<std::string> loadedFiles() const;
    /// Every address GeOpenHTML was asked to open, in order.
    std::vector<std::string> openedAddresses() const;
    /// The user will press the button of that id in the next modal dialog that opens; presses
    /// queue up in order.
    void pressInDialog(Int32 id);
    /// Every layout call, opening and closing of modal dialogs, one line each.
    std::vector<std::string> const& dialogLog() const;

    // Commands.

    /// Runs the accepted command of that id as the menu would; false when there is none.
    bool executeCommand(Int32 id, BaseDocument* doc);
    /// The state of the accepted command of that id; 0 when there is none.
    Int32 commandState(Int32 id, BaseDocument* doc);
    /// Asks the accepted command of that id to restore its dialog into a saved layout.
    bool restoreCommandLayout(Int32 id, void* secret);

    // Tags and hair.

    /// Executes the tags of op in their order, as the host's scene evaluation would (no thread,
    /// priority 0, flags 0); the answers in order.
    std::vector<Int32> executeTags(BaseDocument* doc, BaseObject* op);
    /// Runs a hair-generator plug-in node for a hair object the way the hair library does; the
    /// answers of passes 0, 1 and 2, or nothing when the node does not answer the library's
    /// message with a generate function.
    std::vector<HairGuides*> generateHair(BaseDocument* doc, BaseList2D* generator, HairObject* hair);

    // Documents.

    /// A new document that the session owns; it becomes the active document.
    BaseDocument* newDocument();
    /// Makes doc (one of the session's, or null for none) the active document.
    void setActiveDocument(BaseDocument* doc);
    /// The user's creation of an object from the plug-in menu (rule 122): the object is
    /// allocated through the registry (its Init runs), named after its kind as the menu shows it,
    /// gets message 22 with the active document as
    /// data, and is inserted first at the top of the active document, where there is one. Null
    /// when the allocation fails or the message answers false (the object is then freed).
    BaseObject* createFromMenu(Int32 type);
    /// Evaluates the document as the host does before drawing: every top-level object and what
    /// lies below it, at the level of detail given, on a thread that tests for breaks; modifiers
    /// under splines and polygon objects run on those objects' deformed forms
    /// (`host::deformedForm`, host/README.md rule 126).
    void evaluate(BaseDocument* doc, Float lod = 1.0);
    /// From now on, the evaluation thread's TestBreak answers false n more times and then true
    /// (n < 0: never true again). Counting starts afresh.
    void breakAfterTests(Int32 n);
    /// The TestBreak calls since the session started or the last breakAfterTests.
    Int32 breakTests() const;

    // Files.

    /// The host's node of the accepted scene loader of that id, whose container holds the
    /// loader's settings; made (with Init) on first asking and kept for the session. Null when
    /// there is no such loader or the node cannot be made.
    BaseSceneLoader* sceneLoader(Int32 id);

    /// What opening a file did.
    struct Import {
        /// The id of the loader that identified the file; 0 when none did.
        Int32 loader = 0;
        /// The loader's answer; FILEERROR_OPEN when the file does not open or no loader took it.
        Int32 error = FILEERROR_OPEN;
        /// What the loader wrote into its error text.
        std::string message;
    };
    /// Opens the file into doc as the host's open and merge commands do: reads its first bytes
    /// (up to 1024), asks the accepted scene loaders in registration order to identify it, and
    /// lets the first that does load it, with the filter flags and no thread.
    Import importFile(BaseDocument* doc, Filename const& file, Int32 filterFlags);

    // The clock.

    void setClock(Int32 ms);
    void advanceClock(Int32 ms);
    /// From now on the clock moves on by ms after each reading, as if every step took that long.
    void advanceClockOnRead(Int32 ms);

    // Reading what happened.

    /// How many of the latest lines the console and the debug output keep (rule 37).
    static constexpr std::size_t historyLines = 10000;
    /// The console's lines, at most the latest `historyLines`.
    std::vector<std::string> console() const;
    /// The debug output's lines, at most the latest `historyLines`.
    std::vector<std::string> debugOutput() const;
    std::vector<StatusEvent> const& status() const;
    std::vector<PluginMessage> const& pluginMessages() const;
    std::vector<Registration> const& registrations() const;
    /// The accepted registration of a plug-in id (not a description), or null.
    Registration const* registration(Int32 id) const;
    /// The description resource of that name in the resource the plug-in initialised, or null.
    std::vector<DescriptionParameter> const* description(std::string const& name) const;
    /// Hands each console line and status-bar event to the watcher as soon as it is recorded
    /// (rule 170), as a terminal showing the host's window would; an empty function stops
    /// watching. Set before `load` to see the start-up lines too.
    void watchConsole(std::function<void(std::string const&)> watcher);
    void watchStatus(std::function<void(StatusEvent const&)> watcher);
    /// The console lines printed in the host's calls on objects (rule 172), at most the latest
    /// `historyLines`, oldest first.
    std::vector<ObjectLine> objectLines() const;
    /// Forgets the console, debug output, the lines noted with objects, status history and plug-in
    /// messages so far.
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
