#pragma once
/// Menu commands. A command plug-in registers one instance, which the host owns from the call on
/// (host/README.md), and runs it when the user picks the menu entry.

#include "Bitmap.h"
#include "HostString.h"

class BaseDocument;

/// A command's state: enabled.
constexpr Int32 CMD_ENABLED = 0x40000000;

class CommandData {
public:
    virtual ~CommandData() = default;
    /// Runs the command; the host's default answers true.
    virtual Bool Execute(BaseDocument* doc);
    /// The menu entry's state; the host's default is CMD_ENABLED.
    virtual Int32 GetState(BaseDocument* doc);
    /// Restores a dialog of the command into a saved window layout; the host's default answers false.
    virtual Bool RestoreLayout(void* secret);
};

/// A command plug-in: the menu name, info flags, icon bitmap (may be null), help text and the
/// instance, which the host then owns.
Bool RegisterCommandPlugin(Int32 id, String const& name, Int32 info, BaseBitmap* icon, String const& help,
                           CommandData* data);
