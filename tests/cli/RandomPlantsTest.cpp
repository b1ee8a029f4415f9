// Random plants, held alike in both modes: plants of a few structs drawn from a seed, built only
// of lines and values that the README's list of where the modes part does not name. Each is
// imported through the program in both modes and the two OBJs must show the same plant.

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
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
// not come in here (where the list stops naming one, it may). It is written out in
// `randomStruct` and nowhere else:
// - 1 to 4 structs, each the child of the one before, the last holding a box (Resolution 1):
//   Tree, Horn, Leaf, Hydra or Wreath;
// - a material of its own (Use_GFXColor) on every primitive, so that the texture is laid alike
//   (without one it is the list's Textures item); a Hydra or Wreath has a box of its own with its
//   own material, or no primitive;
// - Tree on a Tube of 6 points, its child in its Branches: Branch_Num 1 to 4 and Segments
//   Branch_Num + 2 (its rings at its nodes), Length 1 to 4, Top FALSE, Pairs 0 to 3; the profiles
//   Shape, Screw, Angle and GeomScale of 2 to 4 points within their ranges, a Shape whose curve
//   stays within [0, 1] (the list names a thickness that swings above 1 or below 0) and a
//   GeomScale whose points stay at most 1 (the list names a frame scale above 1); Deviate and
//   Kruschtl at 0 (three points),
//   Branchiness flat, Dense and Scale flat at 1, Phototropism and Gravitropism flat and equal;
// - Horn on a Tube of 6 points, without ribs, its child in its struct's Children (on its tip):
//   Segments 3 to 12, Length 1 to 3, MoveScale, Smooth or not, a Shape and a Scale range, Top
//   FALSE; no RotX, RotY, TrX, TrY, RotZ, Screw or Spline (the list's Rings item: a bent Horn's
//   rings turn half a step apart);
// - Leaf on an Area with a profile, its child its one rib: Segments 3 to 10, a Shape profile,
//   RotX; no TrX or TrY, RotY, RotZ, Screw or tropisms;
// - Hydra of 2 to 6 copies with Spin, Twist, Fan and Scale ranges, its child in its Children;
// - Wreath of 2 to 6 copies with a Translation, its child in its Children;
// - every formula "id".

/// A range line's value: a, b, "id", lo, hi.
std::string rangeOf(Draw& draw, double lo, double hi, double from, double to) {
    return range(draw.between(from, to), draw.between(from, to), lo, hi);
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

/// Struct `name` of a random component holding struct `child`.
std::string randomStruct(Draw& draw, std::string const& component, std::string const& name,
                         std::string const& child) {
    auto flat = [](char const* block, double v) { return profile(block, {{0, v, 0}, {1, v, 0}}); };
    auto straight = [](char const* block) { return profile(block, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}); };
    std::string const tube = "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"Stem\"\n}\n";
    std::string const ownBox = "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Ring\"\n}\n";
    std::string body;
    if (component == "Tree") {
        int const nodes = 1 + draw.below(4);
        std::vector<std::array<double, 2>> shape, geomScale;
        do
            shape = randomProfile(draw, 0.05, 1.0);
        while (!staysWithin(shape, 0.0, 1.0));
        geomScale = randomProfile(draw, 0.05, 1.0);
        double const tropism = std::round(draw.between(0, 1) * 100) / 100;
        std::ostringstream lines;
        lines << "Tree {\nSegments {" << nodes + 2 << ",1,100}\nBranch_Num {" << nodes << ",1,100}\nLength {"
              << std::round(draw.between(1, 4) * 10) / 10 << ",0,20}\nTop FALSE\nPairs " << draw.below(4)
              << "\n"
              << profileOf("Shape", shape) << straight("Deviate")
              << straight("Kruschtl") << flat("Branchiness", std::round(draw.between(0.2, 1) * 100) / 100)
              << profileOf("Screw", randomProfile(draw, 0.0, 1.9))
              << profileOf("Angle", randomProfile(draw, 0.0, 1.0)) << flat("Dense", 1) << flat("Scale", 1)
              << profileOf("GeomScale", geomScale) << flat("Phototropism", tropism)
              << flat("Gravitropism", tropism) << importtest::nameList("Branches", {child}) << "}\n"
              << tube;
        body = lines.str();
    } else if (component == "Horn") {
        std::ostringstream lines;
        lines << "Horn {\nSegments {" << 3 + draw.below(10) << ",1,100}\nLength {"
              << std::round(draw.between(1, 3) * 10) / 10 << ",0,20}\nMoveScale "
              << std::round(draw.between(0.5, 2) * 10) / 10 << "\n"
              << (draw.coin() ? "Smooth\n" : "") << "Shape " << rangeOf(draw, 0, 1, 0.05, 0.5) << "\nScale "
              << rangeOf(draw, 0, 5, 0.5, 1.5) << "\n"
              << "Top FALSE\n}\n"
              << tube << importtest::childrenBlock({child});
        body = lines.str();
    } else if (component == "Leaf") {
        std::ostringstream lines;
        lines << "Leaf {\nSegments " << 3 + draw.below(8) << "\nApplyShape\n"
              << profile("Shape", {{std::round(draw.between(0.1, 0.5) * 100) / 100, 0, 0},
                                   {std::round(draw.between(0.3, 1) * 100) / 100, 0.4, 0},
                                   {std::round(draw.between(0.2, 0.8) * 100) / 100, 0.8, 0},
                                   {0, 1, 0}})
              << "RotX " << rangeOf(draw, -1, 1, -0.5, 0.5) << "\n"
              << importtest::nameList("Ribs", {child}) << "}\n"
              << "Primitive {\nType \"Area\"\nApplyProfil\n"
              << profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}})
              << "Use_GFXColor\nColor \"Blade\"\n}\n";
        body = lines.str();
    } else if (component == "Hydra") {
        std::ostringstream lines;
        lines << "Hydra {\nNumber {" << 2 + draw.below(5) << ",1,500}\nSpin "
              << rangeOf(draw, -3.14159, 3.14159, -1, 1) << "\nTwist "
              << rangeOf(draw, -3.14159, 3.14159, -1, 1) << "\nFan " << rangeOf(draw, 0, 3.14159, 0.1, 1.2)
              << "\nScale " << rangeOf(draw, 0, 5, 0.5, 1.2) << "\n}\n"
              << (draw.coin() ? ownBox : "") << importtest::childrenBlock({child});
        body = lines.str();
    } else {
        std::ostringstream lines;
        lines << "Wreath {\nNumber {" << 2 + draw.below(5) << ",1,500}\nTranslation {"
              << std::round(draw.between(0.5, 2) * 10) / 10 << ",0,10}\n}\n"
              << (draw.coin() ? ownBox : "") << importtest::childrenBlock({child});
        body = lines.str();
    }
    return structText(name, body);
}

/// A random plant: its file and the components from the top down.
struct RandomPlant {
    std::string text, components;
};

RandomPlant randomPlant(Draw& draw) {
    char const* const kinds[] = {"Tree", "Horn", "Leaf", "Hydra", "Wreath"};
    int const depth = 1 + draw.below(4);
    std::vector<std::string> components;
    for (int level = 0; level < depth; ++level)
        components.push_back(kinds[draw.below(5)]);
    RandomPlant p;
    std::string structs;
    for (int level = 0; level < depth; ++level) {
        std::string const child = level + 1 < depth ? "S" + std::to_string(level + 1) : "K";
        structs += randomStruct(draw, components[level], "S" + std::to_string(level), child);
        p.components += (level ? " " : "") + components[level];
    }
    structs += structText("K", "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Box\"\n}\n");
    p.text = importtest::plant({"S0"}, structs);
    return p;
}

class RandomPlants : public Judging {
protected:
    struct Both {
        std::array<Shown, 2> shown; ///< mesh, objects
        double distance = 0.0;
    };
    /// Both showings of each file and their distance, a few files at a time.
    std::vector<Both> showAll(std::vector<std::string> const& texts) const {
        std::vector<Both> out(texts.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next++) < texts.size();) {
                std::string const name = "plant" + std::to_string(i);
                write(name + ".vdr", texts[i]);
                for (int m = 0; m < 2; ++m) {
                    std::string const mode = m == 0 ? "mesh" : "objects";
                    std::string const obj = name + "_" + mode + ".obj";
                    std::string const cmd = "cd " + quote(folder.string()) + " && " +
                                            quote(VERDO_HOST_PROGRAM) + " import " + name + ".vdr --mode " +
                                            mode + " --obj " + obj + " >" + name + "_" + mode + ".out 2>&1";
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
        for (int k = 0; k < 4; ++k)
            workers.emplace_back(work);
        for (std::thread& w : workers)
            w.join();
        return out;
    }
};

TEST_F(RandomPlants, OfLinesTheListDoesNotNameComeInAlike) {
    Draw draw(20261216);
    int const kFiles = 300;
    std::vector<RandomPlant> plants;
    std::vector<std::string> texts;
    for (int n = 0; n < kFiles; ++n) {
        plants.push_back(randomPlant(draw));
        texts.push_back(plants.back().text);
    }
    std::vector<Both> const shown = showAll(texts);
    int parted = 0;
    for (int n = 0; n < kFiles; ++n) {
        RandomPlant const& p = plants[static_cast<std::size_t>(n)];
        SCOPED_TRACE("plant " + std::to_string(n) + ": " + p.components);
        Shown const& mesh = shown[static_cast<std::size_t>(n)].shown[0];
        Shown const& objects = shown[static_cast<std::size_t>(n)].shown[1];
        ASSERT_EQ(mesh.exit, 0) << mesh.output;
        ASSERT_EQ(objects.exit, 0) << objects.output;
        double const distance = shown[static_cast<std::size_t>(n)].distance;
        unsigned const d = differences(mesh, objects, distance);
        report("random " + std::to_string(n) + " " + p.components, d, distance);
        EXPECT_EQ(mesh.flat, objects.flat) << "faces of no area, where a thickness is held to 0";
        EXPECT_EQ(mesh.malformed + objects.malformed, 0u);
        EXPECT_EQ(d, 0u) << "mesh: " << mesh << "\nobjects: " << objects << "\ndiffer in: " << measures(d)
                         << ", " << distance << "%\n"
                         << (++parted <= 3 ? p.text : "");
    }
}

} // namespace
