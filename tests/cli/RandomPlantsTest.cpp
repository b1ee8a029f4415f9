// Random plants, held alike in both modes: plants of a few structs drawn from a seed, built only
// of lines and values that the README's list of where the modes part does not name. Each is
// imported through the program in both modes and the two OBJs must show the same plant.

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "ProgramRun.h"
#include "Sweep.h"
#include "vd/CurveParam.h"

namespace {

using namespace clitest;
using namespace sweeptest;
using importtest::profile;
using importtest::structText;

/// The same numbers from a seed with every standard library: the standard fixes mt19937's
/// numbers, not those of its distributions.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}
    double between(double lo, double hi) { return lo + (hi - lo) * (double(engine_()) / 4294967296.0); }
    /// 0 .. n - 1.
    int below(int n) { return int(engine_() % std::uint32_t(n)); }
    bool coin() { return below(2) == 1; }

private:
    std::mt19937 engine_;
};

// The random plants' vocabulary, tied to the README's list of where the modes part: every line
// and value below is one that the list does not name, and a line or value the list names must
// not come in here (where the list stops naming one, it may). It is written out in `randomPlan`,
// `randomStruct` and the helpers they call, and nowhere else:
// - imported at the unit 1, 37, 100 or 1000;
// - a chain of 1 to 4 structs, each the child of the one before: Tree, Horn, Leaf, Hydra, Wreath
//   or a plain struct (no component), the last one also a PhiBall; the last holds a box (a struct
//   of a box of Resolution 1), but for a PhiBall with a box of its own;
// - a plain struct holds two or three children: the next of the chain, and boxes of their own or
//   structs further down (a box, or, two in three where there is one, a struct of the chain below
//   its next), which so have a second parent; now and then a Tree, Horn, Leaf, Hydra or Wreath of
//   the chain names a second child the same way. A struct is only ever named by structs above it,
//   so no name leads back;
// - a material of its own (Use_GFXColor) on every primitive, so that the texture is laid alike
//   (without one it is the list's Textures item); a Hydra, Wreath or plain struct has a box of its
//   own with its own material, or no primitive;
// - on any struct, now and then, a Transform: turned about x, y and z, scaled and moved (each of
//   its Rotation, Scale and Translation lines or not); on any struct below the top, now and then,
//   switch words (one or two words with one or two clear bits, three in four among the first six
//   copies' bits) and, more rarely, a Hide line;
// - on every box, now and then, its primitive's Transform: turned, scaled and moved off its node;
// - the drawn numbers of the Transforms, the PhiBall and the range lines written to twelve digits
//   (a number of a few digits times a box's half size may stand a corner on the half of the
//   thousandth the measure tells places apart by, which the two modes round two ways);
// - Tree on a Tube of 6 points, its children in its Branches, its last one now and then on its
//   tip (its struct's Children), of version 6 or, one in two, of a Version 2 to 5: Branch_Num 1 to 4
//   and Segments Branch_Num + 2 (its rings at its nodes), Length 1 to 4, Top FALSE, Pairs 0 to 3;
//   the profiles Shape, Screw, Angle and GeomScale of 2 to 4 points within their ranges, a Shape
//   whose curve stays within [0, 1] (the list names a thickness that swings above 1 or below 0)
//   and a GeomScale whose points stay at most 1 (the list names a frame scale above 1); Deviate
//   and Kruschtl at 0 (three points), Branchiness flat, Dense and Scale flat at 1, Phototropism
//   and Gravitropism flat and equal;
// - Horn on a Tube of 6 points, without ribs, its children in its struct's Children (on its tip):
//   Segments 3 to 12, Length 1 to 3, MoveScale, Smooth or not, a Shape and a Scale range, Top
//   FALSE; no RotX, RotY, TrX, TrY, RotZ, Screw or Spline (the list's Rings item: a bent Horn's
//   rings turn half a step apart);
// - Leaf on an Area with a profile: Segments 3 to 10, a Shape profile, folded (its Profil 0.08
//   deep) or flat and bent by RotX (a fold turns with the rings, which the list's Rings item
//   names); its one child its one rib or in its struct's Children, two children both in its
//   Children (the list names a rib beside a child); no TrX or TrY, RotY, RotZ, Screw or tropisms;
// - Hydra of 2 to 6 copies with Spin, Twist, Fan and Scale ranges, its children in its Children;
// - Wreath of 2 to 6 copies with a Translation, its children in its Children;
// - PhiBall, the last of the chain, of 3 to 12 copies of a box of its own or of its one child,
//   a Radius, an offset (Trans from 0.2 to 1: without one the copies follow the host's arc), a
//   Fan about the equator, between 1.35 and 1.8 (the list names a Fan that reaches towards a
//   pole: one from 1.2 to 1.95 already spaces the copies up to half a percent apart) and a Scale
//   that stays (the list names one that changes), or none;
// - every formula "id".

/// The units a plant is imported at.
constexpr int kUnits[] = {1, 37, 100, 1000};

enum class Kind { Tree, Horn, Leaf, Hydra, Wreath, Plain, PhiBall, Box };

char const* kindName(Kind k) {
    constexpr char const* names[] = {"Tree", "Horn", "Leaf", "Hydra", "Wreath", "Plain", "PhiBall", "Box"};
    return names[static_cast<int>(k)];
}

/// One struct of a random plant, as its plan has it.
struct Part {
    Kind kind = Kind::Box;
    /// A Tree's nodes, the copies of a Hydra, Wreath or PhiBall.
    int copies = 1;
    /// A Hydra, Wreath, plain struct or PhiBall with a box of its own.
    bool ownBox = false;
    /// The parts it names, each after it in the plan.
    std::vector<std::size_t> children;
    /// A Tree whose last child hangs on its tip, a Leaf whose one child is its rib.
    bool onTip = false, rib = false;
};

/// A plant's structs and the unit it is imported at; the top is part 0, the chain comes first.
struct Plan {
    std::vector<Part> parts;
    int depth = 1, unit = 100;
};

std::string partName(Plan const& plan, std::size_t i) {
    if (plan.parts[i].kind == Kind::Box)
        return "K" + std::to_string(i - static_cast<std::size_t>(plan.depth));
    return "S" + std::to_string(i);
}

/// A rough count of the faces the plan draws (all copies shown), to keep each plant small.
double facesOf(Plan const& plan) {
    std::vector<double> shown(plan.parts.size(), 0.0);
    shown[0] = 1.0;
    double faces = 0.0;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        Part const& p = plan.parts[i];
        bool const copier = p.kind == Kind::Tree || p.kind == Kind::Hydra || p.kind == Kind::Wreath ||
                            p.kind == Kind::PhiBall;
        for (std::size_t c : p.children)
            shown[c] += shown[i] * (copier ? p.copies : 1);
        double const own = p.kind == Kind::Tree   ? 6.0 * (p.copies + 2)
                           : p.kind == Kind::Horn ? 6.0 * 12
                           : p.kind == Kind::Leaf ? 2.0 * 10
                           : p.kind == Kind::Box  ? 6.0
                           : p.ownBox             ? 6.0 * (p.kind == Kind::PhiBall ? p.copies : 1)
                                                  : 0.0;
        faces += shown[i] * own;
    }
    return faces;
}

/// The largest plan `randomPlan` keeps, in faces: a few thousand import in well under a second.
constexpr double kMostFaces = 6000;

/// A random plant's structs: the chain, the boxes, the plain structs' further children and the
/// second parents.
Plan randomPlan(Draw& draw) {
    for (;;) {
        Plan plan;
        plan.unit = kUnits[draw.below(4)];
        plan.depth = 1 + draw.below(4);
        std::vector<Part>& parts = plan.parts;
        std::size_t const depth = static_cast<std::size_t>(plan.depth);
        for (std::size_t level = 0; level < depth; ++level) {
            Part p;
            p.kind = static_cast<Kind>(draw.below(level + 1 < depth ? 6 : 7));
            if (p.kind == Kind::Tree)
                p.copies = 1 + draw.below(4);
            else if (p.kind == Kind::Hydra || p.kind == Kind::Wreath)
                p.copies = 2 + draw.below(5);
            else if (p.kind == Kind::PhiBall)
                p.copies = 3 + draw.below(10);
            p.ownBox = (p.kind == Kind::Hydra || p.kind == Kind::Wreath || p.kind == Kind::Plain ||
                        p.kind == Kind::PhiBall) &&
                       draw.coin();
            parts.push_back(p);
        }
        auto newBox = [&parts] {
            parts.push_back(Part{});
            return parts.size() - 1;
        };
        for (std::size_t level = 0; level < depth; ++level) {
            if (level + 1 < depth) {
                parts[level].children.push_back(level + 1);
            } else if (!(parts[level].kind == Kind::PhiBall && parts[level].ownBox)) {
                // Named before it is pushed: the push moves the parts.
                std::size_t const box = newBox();
                parts[level].children.push_back(box);
            }
        }
        // What part `i` may name besides what it does: a struct of the chain below its next (two
        // in three, where there is one: what it draws may depend on its place), or a box it does
        // not name yet; none where there is neither.
        auto other = [&parts, &draw, depth](std::size_t i) {
            std::vector<std::size_t> chain, boxes;
            for (std::size_t j = i + 2; j < parts.size(); ++j)
                if (std::find(parts[i].children.begin(), parts[i].children.end(), j) ==
                    parts[i].children.end())
                    (j < depth ? chain : boxes).push_back(j);
            std::vector<std::size_t> const& from =
                !chain.empty() && (boxes.empty() || draw.below(3) != 0) ? chain : boxes;
            return from.empty() ? parts.size() : from[static_cast<std::size_t>(draw.below(int(from.size())))];
        };
        for (std::size_t level = 0; level < depth; ++level) {
            if (parts[level].kind != Kind::Plain)
                continue;
            for (int more = 1 + draw.below(2); more > 0; --more) {
                std::size_t child = draw.coin() ? other(level) : parts.size();
                if (child == parts.size())
                    child = newBox();
                parts[level].children.push_back(child);
            }
        }
        if (draw.below(3) == 0) {
            std::vector<std::size_t> parents;
            for (std::size_t level = 0; level < depth; ++level)
                if (parts[level].kind != Kind::Plain && parts[level].kind != Kind::PhiBall &&
                    parts[level].children.size() == 1 && level + 2 < parts.size())
                    parents.push_back(level);
            if (!parents.empty()) {
                std::size_t const level = parents[static_cast<std::size_t>(draw.below(int(parents.size())))];
                if (std::size_t const child = other(level); child < parts.size())
                    parts[level].children.push_back(child);
            }
        }
        for (std::size_t level = 0; level < depth; ++level) {
            Part& p = parts[level];
            if (p.kind == Kind::Tree)
                p.onTip = p.children.size() > 1 ? draw.coin() : draw.below(3) == 0;
            if (p.kind == Kind::Leaf && p.children.size() == 1)
                p.rib = draw.coin();
        }
        if (facesOf(plan) <= kMostFaces)
            return plan;
    }
}

/// A drawn number as the file writes it: to twelve digits, so that no place the plant's corners
/// take falls on the half of the thousandth the measure tells places apart by (a number of a few
/// digits times a box's half size often does, and the two modes round the two ways from it).
std::string num(double v) {
    std::ostringstream text;
    text << std::setprecision(12) << v;
    return text.str();
}

/// A range line's value: a, b, "id", lo, hi.
std::string rangeLine(double a, double b, double lo, double hi) {
    return num(a) + "," + num(b) + ",\"id\"," + num(lo) + "," + num(hi);
}

/// A range line's value drawn within [from, to].
std::string rangeOf(Draw& draw, double lo, double hi, double from, double to) {
    double const a = draw.between(from, to);
    return rangeLine(a, draw.between(from, to), lo, hi);
}

/// 2 to 4 points of a profile over [0, 1] with values in [lo, hi]; the inner ones anywhere, so
/// that two may stand close together.
std::vector<std::array<double, 2>> randomProfile(Draw& draw, double lo, double hi) {
    int const n = 2 + draw.below(3);
    std::vector<double> xs{0.0, 1.0};
    for (int i = 2; i < n; ++i)
        xs.push_back(std::round(draw.between(0.01, 0.99) * 1e4) / 1e4);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<std::array<double, 2>> out;
    for (double x : xs)
        out.push_back({x, std::round(draw.between(lo, hi) * 1e3) / 1e3});
    return out;
}

/// Whether the smooth curve a Tree makes of a profile stays within [lo, hi].
bool staysWithin(std::vector<std::array<double, 2>> const& points, double lo, double hi) {
    std::map<double, double> m;
    for (auto const& [x, y] : points)
        m.emplace(x, y);
    vd::CurveParam const curve(0.0, 4.0, m, false, "id");
    for (int i = 0; i <= 2000; ++i)
        if (double const v = curve.evaluate(i / 2000.0); v < lo || v > hi)
            return false;
    return true;
}

/// A Transform block of some of Scale (each axis within [scaleLo, scaleHi]), Rotation (about
/// each axis or not, within a turn of 1 either way) and Translation (each axis within 1 either
/// way), at least one of them.
std::string randomTransform(Draw& draw, double scaleLo, double scaleHi) {
    std::ostringstream text;
    int const lines = 1 + draw.below(7);
    auto three = [&](char const* line, char const* bounds, auto value) {
        text << line;
        for (int axis = 0; axis < 3; ++axis)
            text << " {" << num(value()) << bounds << "}";
        text << "\n";
    };
    if (lines & 1)
        three("Scale", ",0,10", [&] { return draw.between(scaleLo, scaleHi); });
    if (lines & 2)
        three("Rotation", ",-3,3", [&] { return draw.coin() ? draw.between(-1, 1) : 0.0; });
    if (lines & 4)
        three("Translation", ",-50,50", [&] { return draw.between(-1, 1); });
    return "Transform {\n" + text.str() + "}\n";
}

/// Switch words: one or two words, one or two bits clear, three in four among the first six
/// copies' bits.
std::string randomSwitch(Draw& draw) {
    int const words = 1 + draw.below(2);
    std::vector<unsigned> bits(static_cast<std::size_t>(words), 0xffffu);
    for (int clear = 1 + draw.below(2); clear > 0; --clear) {
        int const bit = draw.below(4) != 0 ? draw.below(6) : draw.below(16 * words);
        bits[static_cast<std::size_t>(bit / 16)] &= ~(1u << (bit % 16));
    }
    std::string text = "Switch {\n";
    for (std::size_t w = 0; w < bits.size(); ++w) {
        char word[8];
        std::snprintf(word, sizeof word, "0x%04x", bits[w]);
        text += (w ? "," : "") + std::string(word);
    }
    return text + "\n}\n";
}

/// A box of Resolution 1 in its own material, now and then moved, turned and scaled off its
/// node by its primitive's Transform.
std::string randomBox(Draw& draw, char const* color) {
    return "Primitive {\nType \"Box\"\nResolution 1\n" +
           (draw.coin() ? randomTransform(draw, 0.3, 1.2) : "") + "Use_GFXColor\nColor \"" + color +
           "\"\n}\n";
}

/// Part `i` of the plan as a struct.
std::string randomStruct(Draw& draw, Plan const& plan, std::size_t i) {
    Part const& part = plan.parts[i];
    std::vector<std::string> children;
    for (std::size_t c : part.children)
        children.push_back(partName(plan, c));
    auto flat = [](char const* block, double v) { return profile(block, {{0, v, 0}, {1, v, 0}}); };
    auto straight = [](char const* block) { return profile(block, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}); };
    std::string const tube = "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"Stem\"\n}\n";
    std::string body;
    if (part.kind == Kind::Tree) {
        int const nodes = part.copies;
        std::vector<std::array<double, 2>> shape, geomScale;
        do
            shape = randomProfile(draw, 0.05, 1.0);
        while (!staysWithin(shape, 0.0, 1.0));
        geomScale = randomProfile(draw, 0.05, 1.0);
        double const tropism = std::round(draw.between(0, 1) * 100) / 100;
        std::vector<std::string> branches = children, tip;
        if (part.onTip) {
            tip.push_back(branches.back());
            branches.pop_back();
        }
        std::ostringstream lines;
        lines << "Tree {\n";
        if (draw.coin())
            lines << "Version " << 2 + draw.below(4) << "\n";
        lines << "Segments {" << nodes + 2 << ",1,100}\nBranch_Num {" << nodes << ",1,100}\nLength {"
              << std::round(draw.between(1, 4) * 10) / 10 << ",0,20}\nTop FALSE\nPairs " << draw.below(4)
              << "\n"
              << profileOf("Shape", shape) << straight("Deviate") << straight("Kruschtl")
              << flat("Branchiness", std::round(draw.between(0.2, 1) * 100) / 100)
              << profileOf("Screw", randomProfile(draw, 0.0, 1.9))
              << profileOf("Angle", randomProfile(draw, 0.0, 1.0)) << flat("Dense", 1) << flat("Scale", 1)
              << profileOf("GeomScale", geomScale) << flat("Phototropism", tropism)
              << flat("Gravitropism", tropism) << importtest::nameList("Branches", branches) << "}\n"
              << tube << (tip.empty() ? "" : importtest::childrenBlock(tip));
        body = lines.str();
    } else if (part.kind == Kind::Horn) {
        std::ostringstream lines;
        lines << "Horn {\nSegments {" << 3 + draw.below(10) << ",1,100}\nLength {"
              << std::round(draw.between(1, 3) * 10) / 10 << ",0,20}\nMoveScale "
              << std::round(draw.between(0.5, 2) * 10) / 10 << "\n"
              << (draw.coin() ? "Smooth\n" : "") << "Shape " << rangeOf(draw, 0, 1, 0.05, 0.5) << "\nScale "
              << rangeOf(draw, 0, 5, 0.5, 1.5) << "\n"
              << "Top FALSE\n}\n"
              << tube << importtest::childrenBlock(children);
        body = lines.str();
    } else if (part.kind == Kind::Leaf) {
        // A blade bent by RotX is flat: a fold would tilt with the rings, which objects mode lays
        // across the path, half a step from mesh mode's frames (the list's Rings item).
        bool const bent = draw.coin();
        double const fold = bent ? 0.0 : 0.08;
        std::ostringstream lines;
        lines << "Leaf {\nSegments " << 3 + draw.below(8) << "\nApplyShape\n"
              << profile("Shape", {{std::round(draw.between(0.1, 0.5) * 100) / 100, 0, 0},
                                   {std::round(draw.between(0.3, 1) * 100) / 100, 0.4, 0},
                                   {std::round(draw.between(0.2, 0.8) * 100) / 100, 0.8, 0},
                                   {0, 1, 0}})
              << (bent ? "RotX " + rangeOf(draw, -1, 1, -0.5, 0.5) + "\n" : "")
              << (part.rib ? importtest::nameList("Ribs", children) : "") << "}\n"
              << "Primitive {\nType \"Area\"\nApplyProfil\n"
              << profile("Profil", {{0, fold, 0}, {0, 0, 0}, {0, fold, 0}})
              << "Use_GFXColor\nColor \"Blade\"\n}\n"
              << (part.rib ? "" : importtest::childrenBlock(children));
        body = lines.str();
    } else if (part.kind == Kind::Hydra) {
        std::ostringstream lines;
        lines << "Hydra {\nNumber {" << part.copies << ",1,500}\nSpin "
              << rangeOf(draw, -3.14159, 3.14159, -1, 1) << "\nTwist "
              << rangeOf(draw, -3.14159, 3.14159, -1, 1) << "\nFan " << rangeOf(draw, 0, 3.14159, 0.1, 1.2)
              << "\nScale " << rangeOf(draw, 0, 5, 0.5, 1.2) << "\n}\n"
              << (part.ownBox ? randomBox(draw, "Ring") : "") << importtest::childrenBlock(children);
        body = lines.str();
    } else if (part.kind == Kind::Wreath) {
        std::ostringstream lines;
        lines << "Wreath {\nNumber {" << part.copies << ",1,500}\nTranslation {"
              << std::round(draw.between(0.5, 2) * 10) / 10 << ",0,10}\n}\n"
              << (part.ownBox ? randomBox(draw, "Ring") : "") << importtest::childrenBlock(children);
        body = lines.str();
    } else if (part.kind == Kind::Plain) {
        body = (part.ownBox ? randomBox(draw, "Ring") : "") + importtest::childrenBlock(children);
    } else if (part.kind == Kind::PhiBall) {
        std::ostringstream lines;
        double const scale = draw.between(0.5, 1.2);
        lines << "PhiBall {\nNumber {" << part.copies << ",1,500}\nRadius {" << num(draw.between(0.3, 1))
              << ",0,10}\nFan " << rangeOf(draw, 0, 3.14159, 1.35, 1.8) << "\nTrans "
              << rangeOf(draw, -10, 10, 0.2, 1) << "\n"
              << (draw.coin() ? "Scale " + rangeLine(scale, scale, 0, 5) + "\n" : "") << "}\n"
              << (part.ownBox ? randomBox(draw, "Ring") : importtest::childrenBlock(children));
        body = lines.str();
    } else {
        body = randomBox(draw, "Box");
    }
    if (draw.below(3) == 0)
        body += randomTransform(draw, 0.5, 1.5);
    if (i > 0 && draw.below(6) == 0)
        body += randomSwitch(draw);
    if (i > 0 && draw.below(20) == 0)
        body += "Hide\n";
    return structText(partName(plan, i), body);
}

/// A random plant: its file, the unit it is imported at and what it is made of, for the report.
struct RandomPlant {
    std::string text, components;
    int unit = 100;
};

RandomPlant randomPlant(Draw& draw) {
    Plan const plan = randomPlan(draw);
    RandomPlant p;
    p.unit = plan.unit;
    std::string structs;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        structs += randomStruct(draw, plan, i);
        if (i < static_cast<std::size_t>(plan.depth))
            p.components += (i ? " " : "") + std::string(kindName(plan.parts[i].kind));
    }
    p.components += " at " + std::to_string(plan.unit);
    // What else it holds, so that the name says what a sample of the plants reaches.
    std::vector<int> parents(plan.parts.size(), 0);
    for (Part const& part : plan.parts)
        for (std::size_t c : part.children)
            ++parents[c];
    if (std::any_of(parents.begin(), parents.end(), [](int n) { return n > 1; }))
        p.components += ", shared";
    if (structs.find("Switch {\n") != std::string::npos)
        p.components += ", switched";
    if (structs.find("Hide\n") != std::string::npos)
        p.components += ", hidden";
    p.text = importtest::plant({"S0"}, structs);
    return p;
}

class RandomPlants : public Judging {
protected:
    struct Both {
        std::array<Shown, 2> shown; ///< mesh, objects
        double distance = 0.0;
    };
    /// Both showings of each plant and their distance, `threads` plants at a time.
    std::vector<Both> showAll(std::vector<RandomPlant> const& plants, int threads) const {
        std::vector<Both> out(plants.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next++) < plants.size();) {
                std::string const name = "plant" + std::to_string(i);
                write(name + ".vdr", plants[i].text);
                for (int m = 0; m < 2; ++m) {
                    std::string const mode = m == 0 ? "mesh" : "objects";
                    std::string const obj = name + "_" + mode + ".obj";
                    std::string const cmd = "cd " + quote(folder.string()) + " && " +
                                            quote(VERDO_HOST_PROGRAM) + " import " + name + ".vdr --mode " +
                                            mode + " --unit " + std::to_string(plants[i].unit) + " --obj " +
                                            obj + " >" + name + "_" + mode + ".out 2>&1";
                    int const status = std::system(cmd.c_str());
                    Shown& s = out[i].shown[static_cast<std::size_t>(m)];
                    s.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    if (s.exit == 0) {
                        int const exit = s.exit;
                        s = measure(readObj(folder / obj));
                        s.exit = exit;
                    } else {
                        s.output = readFile(folder / (name + "_" + mode + ".out"));
                    }
                }
                out[i].distance = distancePercent(out[i].shown[0], out[i].shown[1]);
            }
        };
        std::vector<std::thread> workers;
        for (int k = 0; k < threads; ++k)
            workers.emplace_back(work);
        for (std::thread& w : workers)
            w.join();
        return out;
    }

    /// `files` plants drawn from `seed`, each imported in both modes, must show the same plant.
    void expectAlike(std::uint32_t seed, int files) const {
        // Every plant is drawn, sampled or not, so that plant n is the same plant in every run.
        Draw draw(seed);
        std::vector<RandomPlant> plants;
        std::vector<int> numbers;
        Sample sample;
        for (int n = 0; n < files; ++n) {
            RandomPlant p = randomPlant(draw);
            if (sample.takes("random " + std::to_string(seed) + "/" + std::to_string(n) + " " + p.components)) {
                plants.push_back(std::move(p));
                numbers.push_back(n);
            }
        }
        std::vector<Both> const shown = showAll(plants, kThreads);
        int parted = 0;
        for (std::size_t i = 0; i < plants.size(); ++i) {
            RandomPlant const& p = plants[i];
            std::string const n = std::to_string(numbers[i]);
            std::string const name = "random " + std::to_string(seed) + "/" + n + " " + p.components;
            SCOPED_TRACE(name);
            Shown const& mesh = shown[i].shown[0];
            Shown const& objects = shown[i].shown[1];
            ASSERT_EQ(mesh.exit, 0) << mesh.output;
            ASSERT_EQ(objects.exit, 0) << objects.output;
            double const distance = shown[i].distance;
            unsigned const d = differences(mesh, objects, distance);
            report(name + " " + std::to_string(mesh.faces) + "/" + std::to_string(objects.faces), d,
                   distance);
            EXPECT_EQ(mesh.flat, objects.flat) << "faces of no area, where a thickness is held to 0";
            EXPECT_EQ(mesh.malformed + objects.malformed, 0u);
            // With VERDO_RANDOM_KEEP naming a folder, each plant that parts is kept there, named
            // by its seed, number and unit, for taking apart by hand.
            if (char const* keep = std::getenv("VERDO_RANDOM_KEEP"); keep && d != 0)
                std::ofstream(fs::path(keep) / (std::to_string(seed) + "_" + n + "_unit" +
                                                std::to_string(p.unit) + ".vdr"))
                    << p.text;
            EXPECT_EQ(d, 0u) << "mesh: " << mesh << "\nobjects: " << objects << "\ndiffer in: " << measures(d)
                             << ", " << distance << "%\n"
                             << (++parted <= 3 ? p.text : "");
        }
    }

    /// Each test imports its plants on this many threads; ctest runs the tests side by side.
    static constexpr int kThreads = 2;
    static constexpr int kFiles = 200;
};

// Four seeds, four tests, so that ctest spreads them over the cores.
TEST_F(RandomPlants, OfLinesTheListDoesNotNameComeInAlike1) {
    expectAlike(20261216, kFiles);
}

TEST_F(RandomPlants, OfLinesTheListDoesNotNameComeInAlike2) {
    expectAlike(20261217, kFiles);
}

TEST_F(RandomPlants, OfLinesTheListDoesNotNameComeInAlike3) {
    expectAlike(20261218, kFiles);
}

TEST_F(RandomPlants, OfLinesTheListDoesNotNameComeInAlike4) {
    expectAlike(20261219, kFiles);
}

} // namespace
