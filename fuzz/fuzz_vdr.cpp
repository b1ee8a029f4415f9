// Feeds arbitrary bytes through the plant-file block parser, then reads every block of the
// resulting tree as each kind of record, so that every reader meets every shape of block; the
// conversions of classic values and the primitive creation then take what the readers made.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Chunk.h"
#include "ClassicConversion.h"
#include "ClassicSpline.h"
#include "PrimitiveCreation.h"
#include "Records.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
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
    vd::Profile const profile = vd::processProfileChunk(block.level, block);
    vd::classicSplineCreate(profile, 20.0).hullLength();

    // A struct as an import takes it: its values converted and its primitive made. Only Struct
    // blocks, as in a file, so that the readers keep most of the fuzzing time.
    if (name != "Struct")
        return;
    vd::StructData const& st = s;
    vd::ComponentData const& c = st.component;
    for (vd::Profile const* points : {&c.knots, &c.shapeKnots, &c.angleProfile, &st.primitive.profile}) {
        vd::classicSplineCreate(*points, 20.0).evaluate(0.5);
        vd::shapeToCurve(*points, 1, true);
        vd::shapeToCurve(*points, 2, false);
        vd::splineConvert(*points, false);
        vd::splineConvert(0.0, 1.0, 0.0, 3.0, *points);
    }
    for (vd::RangeData const* range : {&c.shape, &c.dense, &c.screw, &c.angle, &st.existence, &st.primitive.displace})
        vd::rangeConvert(*range);
    vd::ParameterSetData settings;
    loader.init(settings, 100.0);
    std::vector<vd::VdrMaterial> materials;
    vd::ObjectNameMap objects;
    vd::HierarchyHelp help(materials, objects, vd::progress);
    vd::getInitialComponentParams(s, help, vd::getTransformation(s.translation[0], s.rotation[0], s.scale[0], 100.0));
    vd::createPrimitive(settings, loader, s);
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
