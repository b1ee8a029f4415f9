// Loads arbitrary bytes as a plant file into a recording version-4 converter, so that every
// conversion (and the classic geometry that the revo, phi-ball and tree conversions run) meets
// malformed values. The conversion switches and the unit scale follow the input's length, so
// every seed is converted in each of their combinations as it grows. The insertions recorded
// must form no loop, and no object reported as hanging nowhere may have been inserted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vd/ParameterSetData.h"
#include "vd/VdrLoader.h"

#include "../tests/loader/RecordingConverter.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
    loadertest::RecordingConverter loader;
    // Unique names, as every converter host keeps them: the conversions hang objects of their own
    // (a leaf's "Standard_Link") outside the walk, so with repeated names two objects of one name
    // would read as a loop of names where the objects form none.
    loader.uniqueNames = true;
    // Switch words can ask for a variation per bit under every parent: a loader that runs out of
    // room keeps such a walk short.
    loader.capacity = 4096;
    vd::ParameterSetData settings;
    loader.init(settings, size % 3 == 0 ? 1.0 : 100.0);
    settings.setBool(vd::ImportSetting::CurvatureFractional, (size >> 1) & 1);
    settings.setBool(vd::ImportSetting::HornSplineInterpolated, (size >> 2) & 1);
    settings.setBool(vd::ImportSetting::TreePathInterpolated, (size >> 3) & 1);
    loader.setSettings(&settings);
    std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
    loader.loadFrom(settings, in);
    if (loader.hangsUnderItself() || loader.insertedAnUninserted())
        std::abort();
    return 0;
}
