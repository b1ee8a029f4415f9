#pragma once
// A host session set up to load the plug-in from this source tree.

#include <string>

#include "Main.h"
#include "PointObject.h"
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

/// `polys` unit quads side by side along x, each with its own four points.
inline PolygonObject* sideBySideQuads(Int32 polys) {
    PolygonObject* q = PolygonObject::Alloc(4 * polys, polys);
    for (Int32 k = 0; k < polys; ++k) {
        Vector64* p = q->GetPointW() + 4 * k;
        p[0] = Vector64(k, 0, 0);
        p[1] = Vector64(k + 1, 0, 0);
        p[2] = Vector64(k + 1, 1, 0);
        p[3] = Vector64(k, 1, 0);
        q->GetPolygonW()[k] = CPolygon(4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3);
    }
    return q;
}

} // namespace plugintest
