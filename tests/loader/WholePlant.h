#pragma once
// The plant of the whole-plant benchmark, as a classic plant file: a camera holding a trunk whose
// branch links carry branches, theirs twigs and theirs leaves (one trunk, about 10 branches, about
// 100 twigs and about 1,000 leaves; tube cross-sections of 16, 12 and 8 points). Each level wears
// a material of its own, so that its polygons can be counted. Shared by the benchmark and the
// reference test that pins its mesh down.

#include <cstdint>
#include <sstream>
#include <string>

namespace wholeplant {

/// One level of the plant: a classic tree (or, for the last, a leaf) with its cross-section.
struct Level {
    char const* name;
    int segments;
    int branches;
    int tubePoints;
};

/// The plant file's text.
inline std::string plantFile() {
    Level const levels[] = {{"Trunk", 24, 5, 16}, {"Branch", 16, 4, 12}, {"Twig", 10, 16, 8}};
    std::ostringstream f;
    f << "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Trunk\"\n}\n}\n";
    for (int i = 0; i < 3; ++i) {
        Level const& l = levels[i];
        char const* next = i < 2 ? levels[i + 1].name : "Leaf";
        f << "Struct {\nName \"" << l.name << "\"\nTree {\nSegments {" << l.segments << ",1,100}\nBranch_Num {"
          << l.branches << ",1,100}\nBranches {\n\"" << next << "\"\n}\n}\nPrimitive {\nType \"Tube\"\nPoints "
          << l.tubePoints << "\nUse_GFXColor\nColor \"" << l.name << "\"\n}\n}\n";
    }
    f << "Struct {\nName \"Leaf\"\nLeaf {\nSegments 4\n}\nPrimitive {\nType \"Area\"\nApplyProfil\n"
         "Use_GFXColor\nColor \"Leaf\"\nProfil {\nSize 3\n0,0.1,0\n0,0.3,0\n0,0.1,0\n}\n}\n}\n}\n";
    return f.str();
}

/// The fingerprint (`meshhash::of`) of the plant's mesh as the mesh import makes it.
inline constexpr std::uint64_t kFingerprint = 0x106f534564a66f42ull;

/// The text, made once.
inline std::string const& plant() {
    static std::string const text = plantFile();
    return text;
}

} // namespace wholeplant
