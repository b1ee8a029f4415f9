#pragma once
/// The one function a plug-in exports, `c4d_main`, and what the host passes to it.

#include "HostTypes.h"

/// The plug-in's entry: answers 1 for success and 0 for failure.
using PluginEntry = Int32 (*)(Int32 action, void* p1, void* p2, void* p3);

/// The entry's actions.
enum : Int32 {
    /// A plug-in message: p1 carries the message id as an integer, p2 the message data.
    PLUGINACTION_MESSAGE = 1,
    /// Start: the plug-in registers itself.
    PLUGINACTION_START = 2,
    /// End: the host is shutting down.
    PLUGINACTION_END = 3,
};

/// The host's plug-in messages sent while loading.
enum : Int32 {
    /// The load-priority query; data points to an Int32 that the plug-in may set.
    PLUGINMESSAGE_PRIORITY = 0,
    /// System initialisation, before start; the plug-in loads its resources.
    PLUGINMESSAGE_INIT_SYS = 1,
};
