#pragma once
/// The arguments that every classic create operation of a loader shares: what the object is
/// called, where it stands, when and whether it exists, and what its primitive is. A plain value,
/// copied member-wise.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

struct ComponentParams {
    /// The object and its subtree start hidden.
    bool hide = false;
    /// The object exists from existenceStart to existenceEnd.
    double existenceStart = 0.0;
    double existenceEnd = 1.0;
    std::string name;
    /// Placement relative to the parent (row vectors, translation in row 3).
    mt::BaseMatrix<double> matrix;
    /// Bit b of word w is switch 16 w + b; a set bit means the object exists in that state.
    std::vector<std::bitset<16>> switches;
    /// 0 x, 1 y, 2 z.
    std::uint16_t photoAxis = 1;
    std::uint16_t photoMode = 0;
    double photoValue = 0.0;
    std::string primitiveType = "Undefined";
    /// The primitive is drawn smooth: it has a type and is not flat.
    bool smooth = false;
    int attractorMode = -1;
    double attractorCenter = 0.0;
    double attractorStrength = 0.0;
    /// The primitive's own placement values.
    mt::Point primitiveTranslation{0.0, 0.0, 0.0};
    mt::Vector primitiveScale{0.0, 0.0, 0.0};
    mt::Vector primitiveRotation{0.0, 0.0, 0.0};

    ComponentParams() = default;
    /// The defaults with a name: what the grouping objects of a hierarchy are made with.
    explicit ComponentParams(std::string const& name) : name(name) {}
    ComponentParams(ComponentParams const&) = default;
    ComponentParams& operator=(ComponentParams const&) = default;
};

} // namespace vd
