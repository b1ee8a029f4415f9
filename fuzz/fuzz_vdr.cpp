// Feeds arbitrary bytes through the plant-file block parser, then reads every block of the
// resulting tree as each kind of record, so that every reader meets every shape of block.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Chunk.h"
#include "ClassicSpline.h"
#include "Records.h"
#include "vd/VdrLoader.h"

#include "../tests/loader/RecordingLoader.h"

namespace {

/// Every record of one block, each read with its own reader.
void readRecords(vd::VdrLoader& loader, std::string const& name, vd::Chunk const& block) {
    vd::StructData s(block.level, block);
    vd::PrimitiveData primitive;
    primitive.getFromChunk(block.level, block);
    vd::ComponentData component;
    component.getFromChunk(block.level, name, block);
    vd::KeyFrame frame(block.level, block);
    vd::processModelChunk(block.level, block, &frame);
    vd::processStringListChunk(block.level, block);
    vd::processSwitchChunk(block.level, block);
    vd::processTransformationChunk(block.level, block, s.scale.data(), s.rotation.data(),
                                   s.translation.data());
    vd::KeyFrameMap frames;
    vd::processChunk(loader, block.level, name, block, frames);

    // A profile becomes a classic spline the way a path does: keyed by its running length.
    vd::ClassicSpline spline;
    vd::Profile profile = vd::processProfileChunk(block.level, block);
    double walked = 0.0;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        if (i > 0)
            walked += (profile[i] - profile[i - 1]).length();
        spline.setKey(walked, profile[i]);
    }
    spline.evaluate(0.5);
    spline.hullLength();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
    loadertest::RecordingLoader loader;
    loader.identify(data, static_cast<unsigned int>(size));
    std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
    vd::Chunk root;
    root.parse(in);
    // Walk the tree without recursion, as deep as the parser let it grow.
    std::vector<std::pair<std::string const*, vd::Chunk const*>> pending{{nullptr, &root}};
    static std::string const rootName;
    while (!pending.empty()) {
        auto [name, block] = pending.back();
        pending.pop_back();
        readRecords(loader, name ? *name : rootName, *block);
        for (auto const& [childName, child] : block->children)
            pending.emplace_back(&childName, child.get());
    }
    return 0;
}
