#pragma once
// A host session set up to load the plug-in from this source tree.

#include "Main.h"
#include "Session.h"

namespace plugintest {

class PluginHost : public host::Session {
public:
    PluginHost() { setPluginFolder(Filename(VERDO_SOURCE_DIR)); }
    /// The host's whole start sequence; answers the plug-in's start result.
    bool start() { return load(c4d_main); }
};

} // namespace plugintest
