#pragma once
// The stand-in's own state behind the host functions: one process-wide host, reset by each
// session. Only the host's own files include this.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Command.h"
#include "Entry.h"
#include "GuiState.h"
#include "HostString.h"
#include "Session.h"

class BaseDocument;
class BaseObject;
class GeResource;
class CustomDataTypeClass;
class CustomGuiData;

namespace host {

struct State {
    // Registry.
    std::vector<Registration> registrations;
    std::set<Int32> failingIds;
    bool failNextAllocation = false;
    /// Allocations still to succeed before one fails; -1 when none is to fail.
    Int32 allocationsBeforeFault = -1;
    /// Every command instance handed over, accepted or refused; the host owns them.
    std::vector<std::unique_ptr<CommandData>> commands;
    // Custom data types and GUIs by id, and installed libraries' (version, size).
    std::map<Int32, std::shared_ptr<CustomDataTypeClass>> dataTypes;
    std::map<Int32, std::shared_ptr<CustomGuiData>> guis;
    std::map<Int32, std::pair<Int32, Int32>> libraries;

    // Output: the console and the debug output keep their last `Session::historyLines` lines.
    std::deque<String> console;
    std::deque<String> debug;
    /// The console lines printed in the host's calls on objects (rule 172).
    std::deque<ObjectLine> objectLines;
    std::vector<StatusEvent> status;
    std::vector<PluginMessage> pluginMessages;
    /// Who watches the console and the status bar as they change; empty: nobody.
    std::function<void(std::string const&)> consoleWatcher;
    std::function<void(StatusEvent const&)> statusWatcher;
    Int32 clock = 0;
    /// The document the user works in; null when none.
    BaseDocument* activeDocument = nullptr;
    /// How far the clock moves after each reading (0: it stands still).
    Int32 clockStepOnRead = 0;

    // The application.
    std::vector<Filename> loadedFiles;
    std::vector<String> openedAddresses;
    bool browserOpens = true;
    Int32 operatingSystem = 1;
    std::vector<std::string> dialogLog;
    std::deque<Int32> dialogPresses;
    GuiState gui;

    // Resources.
    Filename pluginFolder;
    GeResource const* resource = nullptr;
    std::map<Int32, std::optional<String>> stringOverrides;

    // Break requests of evaluation threads: tests so far, and the number after which TestBreak
    // answers true (-1: never).
    Int32 breakTests = 0;
    Int32 breakAfter = -1;

    // The host's node of each scene loader asked for, by id; freed at the session's end.
    std::map<Int32, class BaseSceneLoader*> sceneLoaders;

    // The started plug-in that receives plug-in messages.
    PluginEntry started = nullptr;
};

State& state();

/// While one lives, the console lines this thread prints are noted with `op`, the object whose
/// plug-in call the host is running (rule 172); an inner call's object stands for the lines
/// printed within it.
class PluginCall {
public:
    explicit PluginCall(BaseObject const* op);
    ~PluginCall();
    PluginCall(PluginCall const&) = delete;
    PluginCall& operator=(PluginCall const&) = delete;

private:
    BaseObject const* outer_;
};

/// Consumes the allocation fault: true when this allocation is to fail.
bool allocationFails();

/// A new data instance from the allocator of the plug-in of that id and kind, with the info flags
/// it was registered with; null when there is no such plug-in or the allocator makes nothing.
NodeData* newPluginData(Int32 id, RegistrationKind kind, Int32& info);

} // namespace host
