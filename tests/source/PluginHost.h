#pragma once
// A host session set up to load the plug-in from this source tree.

#include <string>

#include "Main.h"
#include "Session.h"

namespace plugintest {

class PluginHost : public host::Session {
public:
    PluginHost() { setPluginFolder(Filename(VERDO_SOURCE_DIR)); }
    /// The host's whole start sequence; answers the plug-in's start result.
    bool start() { return load(c4d_main); }
    /// Whether a console line holds `text`.
    bool consoleHas(std::string const& text) const {
        for (std::string const& line : console())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace plugintest
