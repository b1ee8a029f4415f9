// Where a Horn or Leaf ends, worked by hand from its lines and shown by a box on its tip, in both
// modes.

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "mt/Random.h"
#include "ProgramRun.h"

namespace {

using namespace clitest;

class TipPlaces : public VerdoHost {
protected:
    /// The centre of the corners of the faces drawn with `material`, each corner once.
    static std::array<double, 3> centreOf(ObjFile const& obj, std::string const& material) {
        std::set<std::array<long long, 3>> corners;
        for (std::size_t f = 0; f < obj.corners.size(); ++f)
            if (obj.faceMaterials[f] == material)
                for (std::size_t i : obj.corners[f]) {
                    auto const& v = obj.vertices[i];
                    corners.insert(
                        {std::llround(v[0] * 1e6), std::llround(v[1] * 1e6), std::llround(v[2] * 1e6)});
                }
        std::array<double, 3> c{0, 0, 0};
        for (auto const& p : corners)
            for (std::size_t k = 0; k < 3; ++k)
                c[k] += p[k] * 1e-6 / double(corners.size());
        return c;
    }
    /// Imports struct X (a component block and its primitive) holding a box K on its tip, in
    /// both modes, and expects the box's centre at `tip`.
    void expectTheTipAt(std::string const& x, std::array<double, 3> const& tip, double within) {
        std::string const structs =
            importtest::structText("X", x, {"K"}) +
            importtest::structText(
                "K", "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Bud\"\n}\n");
        std::string const file = write("tip.vdr", importtest::plant({"X"}, structs));
        for (char const* mode : {"mesh", "objects"}) {
            SCOPED_TRACE(mode);
            Imported const r = importInMode(file, mode);
            ASSERT_EQ(r.run.exit, 0) << r.run.out << r.run.err;
            std::array<double, 3> const got = centreOf(r.obj, "K_Bud");
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], tip[k], within) << "axis " << k;
        }
    }
};

TEST_F(TipPlaces, AHornOrLeafMovedSidewaysByRndEndsWhereTheGeneratorsNumbersPutItInBothModes) {
    // A line whose formula is "rnd" draws a number each time it is read, from one generator that
    // each import starts afresh (seed 4357).
    // TrX 3 under "rnd": step k moves the stem by (2 r_k - 1) * 3 per unit of its length, r_k the
    // k-th number of the generator, read at the step's start. The blade grows 1 in 6 steps, the
    // horn 1.5 (its MoveScale) in 10, each times the unit 100. The box's centre is the tip's
    // place whatever the tip's frame turns it by.
    struct Row {
        char const* what;
        std::string component;
        int steps;
        double length;
    };
    std::string const area = "Primitive {\nType \"Area\"\nApplyProfil\n" +
                             importtest::profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) +
                             "Use_GFXColor\nColor \"Stem\"\n}\n";
    std::string const tube = "Primitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"Stem\"\n}\n";
    Row const rows[] = {
        {"leaf", "Leaf {\nSegments 6\nTrX 3,3,\"rnd\",-20,20\n}\n" + area, 6, 1.0},
        {"horn",
         "Horn {\nSegments {10,1,100}\nMoveScale 1.5\nSmooth\nShape 0.18,0.14,\"id\",0,1\nTop FALSE\nTrX "
         "3,3,\"rnd\",-20,20\n}\n" +
             tube,
         10, 1.5},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        mt::Random generator;
        double x = 0.0;
        for (int k = 0; k < row.steps; ++k)
            x += (2.0 * generator.get() - 1.0) * 3.0 * row.length / row.steps * 100.0;
        expectTheTipAt(row.component, {x, row.length * 100.0, 0.0}, 1e-6);
    }
}

TEST_F(TipPlaces, ALeafLaidFlatBendsUpStepByStepUnderItsPhototropism) {
    // A blade of 4 steps (each 1/4 of its length, the unit 100) laid flat by its struct's turn
    // about x, with Phototropism 0.6 and Gravitropism 0: each step's end frame turns its heading
    // H towards H + 5 * 0.6 * (1/4) * up, and the steps after it follow. The first step runs
    // flat; step k + 1 rises at phi_k + atan2(w cos phi_k, 1 + w sin phi_k), w = 0.75.
    double const w = 5.0 * 0.6 / 4.0;
    double phi = 0.0, along = 0.0, up = 0.0;
    for (int k = 0; k < 4; ++k) {
        along += 25.0 * std::cos(phi);
        up += 25.0 * std::sin(phi);
        phi += std::atan2(w * std::cos(phi), 1.0 + w * std::sin(phi));
    }
    std::string const leaf =
        "Leaf {\nSegments 4\n" + importtest::profile("Phototropism", {{0, 0.6, 0}, {1, 0.6, 0}}) +
        importtest::profile("Gravitropism", {{0, 0, 0}, {1, 0, 0}}) +
        "}\nPrimitive {\nType \"Area\"\nApplyProfil\n" +
        importtest::profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) +
        "}\nTransform {\nRotation {1.5707963267948966,-50,50} {0,-50,50} {0,-50,50}\n}\n";
    expectTheTipAt(leaf, {0.0, up, -along}, 1e-3);
}

} // namespace
