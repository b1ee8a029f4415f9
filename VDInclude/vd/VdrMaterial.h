#pragma once
/// A material taken from a plant file's primitive: its colours, its texture and how the texture
/// is laid on. Materials are told apart by name alone.

#include <string>

#include "mt/Color.h"
#include "mt/Vector.h"

namespace vd {

struct VdrMaterial {
    std::string name = "Default";
    std::string colorName;
    std::string texture;
    /// Empty when the file names no texture file.
    std::string textureFile;
    mt::Color ambient{0.1f};
    mt::Color diffuse{0.6f};
    mt::Color specular{0.0f};
    mt::Color emission{0.0f};
    double alpha = 1.0;
    mt::Vector textureOffset{0.0, 0.0, 0.0};
    mt::Vector textureScale{1.0, 1.0, 1.0};
};

} // namespace vd
