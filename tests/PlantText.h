#pragma once
// Plant-file texts built in code, shared by the tests and the benchmarks: a camera root over
// named structs, a struct with its blocks and children, point list sub-blocks, and generators of
// many copies.

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace importtest {

/// A block of names (a struct's Children, a tree's Branches, a horn's Ribs) naming `names`.
inline std::string nameList(std::string const& block, std::vector<std::string> const& names) {
    std::string text = block + " {\n";
    for (std::string const& n : names)
        text += "\"" + n + "\"\n";
    return text + "}\n";
}

/// A point list sub-block (a profile, knots, a patch's points) named `name`.
inline std::string profile(char const* name, std::vector<std::array<double, 3>> const& points) {
    std::ostringstream text;
    text << name << " {\nSize " << points.size() << "\n";
    for (auto const& p : points)
        text << p[0] << "," << p[1] << "," << p[2] << "\n";
    text << "}\n";
    return text.str();
}

/// A struct's Children block naming `children`.
inline std::string childrenBlock(std::vector<std::string> const& children) {
    return nameList("Children", children);
}

/// A plant file: a camera root holding the named structs, then the structs' own blocks.
inline std::string plant(std::vector<std::string> const& children, std::string const& structs) {
    return "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\n" + childrenBlock(children) + "}\n" +
           structs + "}\n";
}

/// One struct named `name` with `body` (its blocks) and its children, if any.
inline std::string structText(std::string const& name, std::string const& body,
                              std::vector<std::string> const& children = {}) {
    std::string const text = "Struct {\nName \"" + name + "\"\n" + body;
    return text + (children.empty() ? "" : childrenBlock(children)) + "}\n";
}

/// A struct of a hydra of `copies` over `child`.
inline std::string hydraOver(std::string const& name, int copies, std::string const& child) {
    return structText(name, "Hydra {\nNumber {" + std::to_string(copies) + ",1,1000000}\n}\n", {child});
}

/// A struct of a phi-ball of `copies` over `child`.
inline std::string phiBallOver(std::string const& name, int copies, std::string const& child) {
    return structText(name, "PhiBall {\nNumber {" + std::to_string(copies) + ",1,1000000}\nRadius {2,0,10}\n}\n",
                      {child});
}

/// A box primitive's block.
inline std::string const kBoxPrimitive = "Primitive {\nType \"Box\"\nResolution 1\n}\n";

} // namespace importtest
