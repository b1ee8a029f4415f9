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
    /// A horn of 10 steps of 0.15 with these further lines, on a tube.
    static std::string horn(std::string const& lines) {
        return "Horn {\nSegments {10,1,100}\nMoveScale 1.5\nSmooth\nShape 0.18,0.14,\"id\",0,1\nTop FALSE\n" +
               lines + "}\nPrimitive {\nType \"Tube\"\nPoints 6\nUse_GFXColor\nColor \"Stem\"\n}\n";
    }
    /// The least and greatest x, y and z of the corners of the faces drawn with `material`.
    static std::array<double, 6> boundsOf(ObjFile const& obj, std::string const& material) {
        std::array<double, 6> b{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
        for (std::size_t f = 0; f < obj.corners.size(); ++f)
            if (obj.faceMaterials[f] == material)
                for (std::size_t i : obj.corners[f])
                    for (std::size_t k = 0; k < 3; ++k) {
                        b[k] = std::min(b[k], obj.vertices[i][k]);
                        b[k + 3] = std::max(b[k + 3], obj.vertices[i][k]);
                    }
        return b;
    }
    /// Struct X (a component block and its primitive) and struct K, a box of the material "Bud"
    /// placed by `transform`: in X's Children, or (`children` false) where X's block names it.
    std::string tipFile(std::string const& x, std::string const& transform = "", bool children = true) const {
        std::string const box = "Primitive {\nType \"Box\"\nResolution 1\nUse_GFXColor\nColor \"Bud\"\n" +
                                transform + "}\n";
        std::string const structs =
            (children ? importtest::structText("X", x, {"K"}) : importtest::structText("X", x)) +
            importtest::structText("K", box);
        return write("tip.vdr", importtest::plant({"X"}, structs));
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

TEST_F(TipPlaces, ABoxOnTheTipOfAHornOrLeafMovedSidewaysStandsLevelOrRolledAsTheStepsLeaveItInBothModes) {
    // A step moves the stem sideways without turning it, so its tip frame stays level however
    // far aside the steps take it; RotZ turns the frame about its own axis by its value times
    // each step's length. The box (Resolution 1) is 100 units on a side: level, it spans 100 in
    // x, y and z; turned about the upright by 45 degrees, 100 * sqrt 2 in x and z.
    // The horn: Segments 10, MoveScale 1.5, so 10 steps of 0.15 (times the unit 100). Under
    // TrX 0,1,"id" step k (read at k / 10) moves by k / 10 * 0.15: the tip stands at
    // x = 0.15 * 100 * (0 + 0.1 + ... + 0.9) = 67.5, 150 up.
    // The leaf: Segments 6, length 1, so 6 steps of 1 / 6. Under TrX 0,3,"id" step k moves by
    // 3 k / 6 / 6: the tip stands at x = 100 * 3 * 15 / 36 = 125, 100 up; its rib hangs there too.
    // RotZ 0.5236 (pi / 6) on the horn: ten steps of 0.15 turn its tip by pi / 4.
    std::string const area = "Primitive {\nType \"Area\"\nApplyProfil\n" +
                             importtest::profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) +
                             "Use_GFXColor\nColor \"Stem\"\n}\n";
    double const across = 100.0 * std::sqrt(2.0);
    struct Row {
        char const* what;
        std::string x;
        bool children;
        std::array<double, 3> tip, extent;
    };
    Row const rows[] = {
        {"horn moved sideways", horn("TrX 0,1,\"id\",-20,20\n"), true, {67.5, 150, 0}, {100, 100, 100}},
        {"leaf moved sideways, a child", "Leaf {\nSegments 6\nTrX 0,3,\"id\",-20,20\n}\n" + area, true,
         {125, 100, 0}, {100, 100, 100}},
        {"leaf moved sideways, a rib",
         "Leaf {\nSegments 6\nTrX 0,3,\"id\",-20,20\n" + importtest::nameList("Ribs", {"K"}) + "}\n" + area, false,
         {125, 100, 0}, {100, 100, 100}},
        {"horn rolled by RotZ", horn("RotZ 0.5235987755982988,0.5235987755982988,\"id\",-1,1\n"), true,
         {0, 150, 0}, {across, 100, across}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string const file = tipFile(row.x, "", row.children);
        for (char const* mode : {"mesh", "objects"}) {
            SCOPED_TRACE(mode);
            Imported const r = importInMode(file, mode);
            ASSERT_EQ(r.run.exit, 0) << r.run.out << r.run.err;
            std::array<double, 6> const b = boundsOf(r.obj, "K_Bud");
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR((b[k] + b[k + 3]) / 2.0, row.tip[k], 1e-6) << "axis " << k;
                EXPECT_NEAR(b[k + 3] - b[k], row.extent[k], 1e-6) << "axis " << k;
            }
        }
    }
}

TEST_F(TipPlaces, ABoxPlacedOffTheTipOfAHornMovedSidewaysKeepsItsPlaceFromTheTipInBothModes) {
    // The tip's frame stays level as the steps move it sideways, so a box placed off the tip by
    // its own Transform stands as far from it as on an unmoved horn: 67.5 further along x, with
    // the same size.
    std::string const off = "Transform {\nScale {0.5,0,10} {0.5,0,10} {0.5,0,10}\nTranslation {0.8,-50,50} "
                            "{0.3,-50,50} {0.2,-50,50}\n}\n";
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        Imported const unmoved = importInMode(tipFile(horn(""), off), mode);
        ASSERT_EQ(unmoved.run.exit, 0) << unmoved.run.out << unmoved.run.err;
        std::array<double, 6> const at = boundsOf(unmoved.obj, "K_Bud");
        Imported const moved = importInMode(tipFile(horn("TrX 0,1,\"id\",-20,20\n"), off), mode);
        ASSERT_EQ(moved.run.exit, 0) << moved.run.out << moved.run.err;
        std::array<double, 6> const b = boundsOf(moved.obj, "K_Bud");
        std::array<double, 3> const shift{67.5, 0, 0};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(b[k] - at[k], shift[k], 1e-6) << "axis " << k;
            EXPECT_NEAR(b[k + 3] - b[k], 50.0, 1e-6) << "axis " << k;
        }
    }
}

TEST_F(TipPlaces, ABoxOnTheTipOfAHornOrLeafTurnedAndMovedEveryWayStandsAlikeInBothModes) {
    // Turns about all three axes and moves both ways at once leave the classic tip frame other
    // than along the path's last edge, rolled as well as tilted: the box, centred on the tip or
    // placed off it, stands on the same corners in both modes.
    std::string const lines = "RotX 0.5,0.3,\"id\",-1,1\nRotY 0.3,0.6,\"id\",-1,1\nRotZ 0.3,0.3,\"id\",-1,1\n"
                              "TrX 0,1,\"id\",-20,20\nTrY 1,-1,\"id\",-20,20\n";
    std::string const area = "Primitive {\nType \"Area\"\nApplyProfil\n" +
                             importtest::profile("Profil", {{0, 0.08, 0}, {0, 0, 0}, {0, 0.08, 0}}) +
                             "Use_GFXColor\nColor \"Stem\"\n}\n";
    std::string const off = "Transform {\nScale {0.5,0,10} {0.5,0,10} {0.5,0,10}\nTranslation {0.8,-50,50} "
                            "{0.3,-50,50} {0.2,-50,50}\n}\n";
    struct Row {
        char const* what;
        std::string x, transform;
        bool children;
    };
    Row const rows[] = {
        {"horn, centred", horn(lines), "", true},
        {"horn, off the node", horn(lines), off, true},
        {"leaf, a child off the node", "Leaf {\nSegments 6\n" + lines + "}\n" + area, off, true},
        {"leaf, a rib off the node",
         "Leaf {\nSegments 6\n" + lines + importtest::nameList("Ribs", {"K"}) + "}\n" + area, off, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string const file = tipFile(row.x, row.transform, row.children);
        Imported const mesh = importInMode(file, "mesh");
        Imported const objects = importInMode(file, "objects");
        ASSERT_EQ(mesh.run.exit, 0) << mesh.run.out << mesh.run.err;
        ASSERT_EQ(objects.run.exit, 0) << objects.run.out << objects.run.err;
        std::array<double, 6> const m = boundsOf(mesh.obj, "K_Bud");
        std::array<double, 6> const o = boundsOf(objects.obj, "K_Bud");
        std::array<double, 3> const mc = centreOf(mesh.obj, "K_Bud");
        std::array<double, 3> const oc = centreOf(objects.obj, "K_Bud");
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(o[k], m[k], 1e-3) << "axis " << k;
            EXPECT_NEAR(o[k + 3], m[k + 3], 1e-3) << "axis " << k;
            EXPECT_NEAR(oc[k], mc[k], 1e-3) << "axis " << k;
        }
    }
}

} // namespace
