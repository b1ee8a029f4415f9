#pragma once
// Small helpers shared by the loader tests: parse a text, capture messages, read a test file.

#include <gtest/gtest.h>

#include <cmath>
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

/// The first Struct block of a text (its lines without the "Struct {" around them), read as the
/// loader reads a struct inside a model.
inline vd::StructData readStruct(std::string const& body) {
    vd::Chunk root;
    parseText("Struct {\n" + body + "\n}\n", root);
    return root.children.empty() ? vd::StructData() : vd::StructData(2, *root.children.front().second);
}

/// The two points agree within eps in every coordinate.
inline void expectNear(mt::Point const& a, mt::Point const& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Placement by hand: sines and cosines written out, independent of the matrix code.

/// p turned counter-clockwise by a (radians) about x, y or z.
inline mt::Point aboutX(mt::Point p, double a) {
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}
inline mt::Point aboutY(mt::Point p, double a) {
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}
inline mt::Point aboutZ(mt::Point p, double a) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}

/// Where a file's placement takes p: scaled by s, turned about x by -r.x, about y by r.y and
/// about z by -r.z, then moved by t * unit.
inline mt::Point placedByHand(mt::Point p, mt::Vector t, mt::Vector r, mt::Vector s, double unit) {
    p = mt::Point(p.x * s.x, p.y * s.y, p.z * s.z);
    p = aboutZ(aboutY(aboutX(p, -r.x), r.y), -r.z);
    return mt::Point(p.x + t.x * unit, p.y + t.y * unit, p.z + t.z * unit);
}

} // namespace loadertest
