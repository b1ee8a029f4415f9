#pragma once
// Small helpers shared by the loader tests: parse a text, capture messages, read a test file.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Chunk.h"
#include "Records.h"
#include "vd/Message.h"
#include "vd/VdrLoader.h"

#include "RecordingLoader.h"

namespace loadertest {

/// Records every message sent through `vd::msg` while it lives.
class CapturedMessages : public vd::MessageHandler {
public:
    CapturedMessages() { vd::msg.setHandler(this); }
    ~CapturedMessages() override { vd::msg.setHandler(nullptr); }
    void error(std::string const& t) override { errors.push_back(t); }
    void warning(std::string const& t) override { warnings.push_back(t); }
    void info(std::string const& t) override { infos.push_back(t); }
    void debug(std::string const& t) override { debugs.push_back(t); }
    void verbatim(std::string const& t) override { verbatims.push_back(t); }

    std::vector<std::string> errors, warnings, infos, debugs, verbatims;
};

inline bool parseText(std::string const& text, vd::Chunk& root) {
    std::istringstream in(text);
    return root.parse(in);
}

inline std::string readTestFile(std::string const& name) {
    std::ifstream in(std::string(VERDO_TEST_DATA_DIR) + "/vdr/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// The key frames of a text, read as the loader reads a file's top level.
inline vd::KeyFrameMap readKeyFrames(std::string const& text, RecordingLoader& loader) {
    vd::Chunk root;
    parseText(text, root);
    vd::KeyFrameMap frames;
    for (auto const& [name, block] : root.children)
        vd::processChunk(loader, 1, name, *block, frames);
    return frames;
}

} // namespace loadertest
