#pragma once
// Plant-file texts built in code, shared by the tests and the benchmarks: a camera root over
// named structs, a struct with its blocks and children, point list sub-blocks, generators of
// many copies, and nests of trees or hydras.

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

/// A tree struct of `branches` branches along a stem three units long, open at its tip,
/// `Segments` its branches + 2, every profile block written (branches of the stem's size, leaving it at 0.3),
/// `children` on its branches, a tube of 6 points; hidden when `hide`.
inline std::string fullTree(std::string const& name, int branches, std::vector<std::string> const& children,
                            bool hide = false) {
    auto flat = [](char const* block, double v) { return profile(block, {{0, v, 0}, {1, v, 0}}); };
    std::string const component =
        "Tree {\nSegments {" + std::to_string(branches + 2) + ",1,1000}\nBranch_Num {" +
        std::to_string(branches) + ",1,1000}\nLength {3,0,20}\nTop FALSE\n" +
        profile("Shape", {{0, 0.4, 0}, {1, 0.15, 0}}) +
        profile("Deviate", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) +
        profile("Kruschtl", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}) + flat("Branchiness", 1) +
        flat("Screw", 1.2) + flat("Angle", 0.3) + flat("Dense", 1) + flat("Scale", 1) + flat("GeomScale", 1) +
        flat("Phototropism", 0) + flat("Gravitropism", 0) + nameList("Branches", children) + "}\n";
    return structText(name, component + "Primitive {\nType \"Tube\"\nPoints 6\n}\n" + (hide ? "Hide\n" : ""));
}

/// A leaf struct named "Leaf": a shaped blade of 6 segments with a bent area cross-section.
inline std::string leafStruct() {
    return structText(
        "Leaf", "Leaf {\nSegments 6\nApplyShape\n" +
                    profile("Shape", {{0.1, 0, 0}, {0.8, 0.3, 0}, {1, 0.5, 0}, {0.6, 0.8, 0}, {0, 1, 0}}) +
                    "}\nPrimitive {\nType \"Area\"\nApplyProfil\n" +
                    profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) + "}\n");
}

/// "T3" of ("T", 3). Appended rather than added: GCC 12 at -O3 takes `"T" + std::to_string(i)` for
/// an overlapping copy.
inline std::string numbered(char const* prefix, std::size_t i) {
    std::string name(prefix);
    name += std::to_string(i);
    return name;
}

/// A plant of `fullTree`s nested `counts.size()` deep ("T0" the outermost), the tree at depth i
/// with counts[i] branches, a leaf on the branches of the last.
inline std::string nestedTrees(std::vector<int> const& counts) {
    std::string structs;
    for (std::size_t i = 0; i < counts.size(); ++i)
        structs +=
            fullTree(numbered("T", i), counts[i], {i + 1 < counts.size() ? numbered("T", i + 1) : "Leaf"});
    return plant({"T0"}, structs + leafStruct());
}

/// A plant of hydras nested `counts.size()` deep ("H0" the outermost), the one at depth i of
/// counts[i] copies, over a box.
inline std::string nestedHydras(std::vector<int> const& counts) {
    std::string structs;
    for (std::size_t i = 0; i < counts.size(); ++i)
        structs +=
            hydraOver(numbered("H", i), counts[i], i + 1 < counts.size() ? numbered("H", i + 1) : "Box");
    return plant({"H0"}, structs + structText("Box", kBoxPrimitive));
}

} // namespace importtest
