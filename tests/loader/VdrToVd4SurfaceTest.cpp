#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ClassicSpline.h"
#include "ClassicTree.h"
#include "ConverterTestSupport.h"
#include "Extrusion.h"
#include "vd/Budget.h"
#include "vd/CurvatureSpline.h"
#include "vd/ParameterSetData.h"

// The converter tests share their recording converter and helpers.
using namespace loadertest;
using mt::Point;
using ::testing::ElementsAre;

namespace {

/// The arguments of a classic horn, with plain defaults a test changes one by one.
struct Horn {
    double size = 1.0, steps = 4.0, length = 1.0, zFactor = 1.0;
    bool totalLength = false;
    vd::ClassicSpline spine;
    Curve thickness = Curve(0, 1, 1.0, 0.5, "id");
    Curve rotX = flatCurve(0.1), rotY = flatCurve(0.2), rotZ = flatCurve(0.3);
    Curve moveX = flatCurve(0.4), moveY = flatCurve(0.5), moveZ = flatCurve(0.6);
    Curve twist = flatCurve(0.0), ribSpin = flatCurve(0.7), ribScale = flatCurve(0.8);

    std::string run(RecordingConverter& loader, std::string const& name = "H") const {
        return loader.createClassicHorn(vd::ComponentParams(name), "H_Tube", size, steps, length, zFactor, true,
                                        totalLength, spine, thickness, rotX, rotY, rotZ, moveX, moveY, moveZ, twist,
                                        ribSpin, ribScale, flatCurve(0.9), flatCurve(1.0), true);
    }
};

/// The arguments of a classic leaf.
struct Leaf {
    bool hasChildren = false;
    double size = 1.0, steps = 4.0, zFactor = 1.0;
    Curve thickness = flatCurve(1.0);
    Curve rotX = flatCurve(0.1), rotY = flatCurve(0.2), rotZ = flatCurve(0.3);
    Curve moveX = flatCurve(0.4), moveY = flatCurve(0.5), moveZ = flatCurve(1.0);
    Curve photo = flatCurve(0.0), gravi = flatCurve(0.0);

    std::string run(RecordingConverter& loader, std::string const& name = "L") const {
        return loader.createClassicLeaf(vd::ComponentParams(name), "L_Tube", hasChildren, size, steps, zFactor, false,
                                        vd::ClassicSpline(), thickness, rotX, rotY, rotZ, moveX, moveY, moveZ,
                                        flatCurve(0.0), flatCurve(0.0), flatCurve(0.0), photo, gravi, flatCurve(0.0));
    }
};


// Horn

TEST(VdrToVd4Horn, TheScrewTurnsEachNodeByTheTwistAtItsStep) {
    // The classic horn turns the rib at step k by W(k / steps) from an untwisted frame; the branch
    // turns node k (at k / steps) by pi plus the sum of the screw at nodes 1 .. k, in radians. So
    // the records at the nodes telescope to W itself: record 1 holds W(1 / steps) whole, every
    // later one the step's increment; the record at 0 (no node) holds W(0).
    struct Row {
        double steps;
        Curve twist;
        char const* why;
    };
    Row const rows[] = {
        {4, innerCurve(0.0, 3.0, 2 * pi, -10, 10), "a full turn from 0"},
        {7, innerCurve(1.5, -2.0, 5.0, -10, 10), "a start away from 0"},
        {1, innerCurve(-1.0, 4.0, 3.0, -10, 10), "one step: two records"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Horn h;
        h.steps = row.steps;
        h.twist = row.twist;
        h.run(loader);
        Curve const screw = loader.callsOf("createBranch").at(0).curves[RC::NodeScrew];
        auto const v = curveVertices(screw);
        ASSERT_EQ(v.size(), std::size_t(row.steps) + 1);
        EXPECT_NEAR(v[0].second, row.twist.evaluate(0.0), 1e-12);
        double sum = 0.0;
        for (std::size_t k = 1; k < v.size(); ++k) {
            EXPECT_NEAR(v[k].first, k / row.steps, 1e-12);
            sum += v[k].second;
            EXPECT_NEAR(sum, row.twist.evaluate(k / row.steps), 1e-12) << "node " << k;
        }
    }
}

TEST(VdrToVd4Horn, ATwistThatIsZeroAtEveryStepGivesTheConstantZeroScrew) {
    RC loader;
    Horn h;
    h.twist = Curve(0, 1, 0.0, 0.0, "x*2");
    h.run(loader);
    expectConstant(loader.callsOf("createBranch").at(0).curves[RC::NodeScrew], 0, 1, 0, "screw");
}

TEST(VdrToVd4Horn, ATwistMadeFromARangeLineIsNoZero) {
    // A Screw line makes a curve of two end vertices: Screw 0,3.14 twists the horn by 3.14 u,
    // 0.785 a step over four; Screw 3,5 by 3 + 2u; a formula of a zero curve, cos, by 1.
    struct Row {
        Curve twist;
        std::vector<std::pair<double, double>> records;
        char const* why;
    };
    Row const rows[] = {
        {Curve(-50, 50, 0.0, 3.14, "id"), {{0, 0}, {0.25, 0.785}, {0.5, 0.785}, {0.75, 0.785}, {1, 0.785}}, "0 to 3.14"},
        {Curve(-50, 50, 3.0, 5.0, "id"), {{0, 3}, {0.25, 3.5}, {0.5, 0.5}, {0.75, 0.5}, {1, 0.5}}, "3 to 5"},
        {Curve(-50, 50, 0.0, 0.0, "cos"), {{0, 1}, {0.25, 1}, {0.5, 0}, {0.75, 0}, {1, 0}}, "cos of 0"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Horn h;
        h.steps = 4;
        h.twist = row.twist;
        h.run(loader);
        auto const got = curveVertices(loader.callsOf("createBranch").at(0).curves[RC::NodeScrew]);
        ASSERT_EQ(got.size(), row.records.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, row.records[k].first, 1e-12) << k;
            EXPECT_NEAR(got[k].second, row.records[k].second, 1e-12) << k;
        }
    }
}

TEST(VdrToVd4Horn, ASpineIsSampledOrTakenThroughItsOwnPointsTimesTheHornsSize) {
    // The classic horn lays its frames at the spine's points times its size (the unit scale), in
    // both forms of the path.
    vd::ClassicSpline spine;
    for (int i = 0; i < 6; ++i)
        spine.setKey(i / 5.0, Point(i, i * i * 0.1, 2 * i));
    {
        RC loader;
        Horn h;
        h.spine = spine;
        h.steps = 4;
        h.size = 100;
        h.run(loader);
        LoaderCall const s = loader.callsOf("createSpline").at(0);
        EXPECT_EQ(s.name, "H_Spline");
        EXPECT_THAT(s.ints, ElementsAre(0, 0));
        auto const points = splinePoints(s);
        ASSERT_EQ(points.size(), 5u);
        for (int k = 0; k <= 4; ++k) {
            Point const p = spine.evaluate(k / 4.0);
            expectNear(points[std::size_t(k)], Point(p.x * 100, p.y * 100, p.z * 100));
        }
        // The last point is the spine's end, 100 times (5, 2.5, 10).
        expectNear(points[4], Point(500, 250, 1000));
        EXPECT_EQ(loader.callsOf("createBranch").at(0).path, "H_Spline");
        EXPECT_TRUE(loader.callsOf("createCurvature").empty());
    }
    struct Row {
        double steps;
        long subdivision;
        char const* why;
    };
    Row const rows[] = {
        {4, 0, "floor(3) / 6 has integer part 0"},
        {13, 2, "floor(12) / 6 = 2"},
        {15.5, 2, "floor(14.5) / 6 = 2.33"},
        {0.5, 0, "below one step: no subdivision"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        loader.ownSettings().setBool(vd::ImportSetting::HornSplineInterpolated, true);
        Horn h;
        h.spine = spine;
        h.steps = row.steps;
        h.size = 2.5;
        h.run(loader);
        LoaderCall const s = loader.callsOf("createSpline").at(0);
        EXPECT_THAT(s.ints, ElementsAre(1, row.subdivision));
        auto const points = splinePoints(s);
        ASSERT_EQ(points.size(), 6u);
        for (int i = 0; i < 6; ++i)
            expectNear(points[std::size_t(i)], Point(2.5 * i, 2.5 * i * i * 0.1, 2.5 * 2 * i));
    }
}

TEST(VdrToVd4Horn, WithoutASpineTheHornGrowsOnACurvatureSpline) {
    struct Row {
        bool totalLength;
        double length, steps, expectedLength;
        char const* why;
    };
    Row const rows[] = {
        {false, 2.0, 10.0, 1.0, "length per step: 2 * 10 / 20"},
        {true, 2.0, 10.0, 0.1, "whole length: 2 / 20"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        loader.ownSettings().setBool(vd::ImportSetting::CurvatureFractional, true);
        Horn h;
        h.totalLength = row.totalLength;
        h.length = row.length;
        h.steps = row.steps;
        h.size = 3.0;
        h.zFactor = 0.25;
        h.run(loader);
        LoaderCall const c = loader.callsOf("createCurvature").at(0);
        EXPECT_EQ(c.name, "H_Curvature");
        EXPECT_THAT(c.numbers, ElementsAre(row.steps, 5.0, row.expectedLength));
        EXPECT_THAT(c.flags, ElementsAre(true));
        // Rotations times 20 (steps + 1) / steps = 22; the moves across the path times 20 and
        // the size 3, the move along it times the size (the stretch holds its 20); x, y, z order.
        double const f = 20.0 * (row.steps + 1) / row.steps;
        double const expected[] = {0.1 * f, 0.2 * f, 0.3 * f, 0.4 * 60, 0.5 * 60, 0.6 * 3};
        ASSERT_EQ(c.curves.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(c.curves[i].evaluate(0.5), expected[i], 1e-12) << i;
        EXPECT_EQ(loader.callsOf("createBranch").at(0).path, "H_Curvature");
    }
}

/// The positions of the frames that the curvature spline of a recorded createCurvature call
/// walks.
std::vector<Point> walkedPositions(LoaderCall const& c) {
    vd::ParameterSetData set;
    set.setFloat(1102, c.numbers.at(0));
    set.setBool(1105, c.flags.at(0));
    set.setFloat(1201, c.numbers.at(1));
    set.setFloat(1202, c.numbers.at(2));
    long const ids[] = {1203, 1205, 1204, 1206, 1208, 1207};
    for (std::size_t i = 0; i < 6; ++i)
        set.setCurve(ids[i], c.curves.at(i));
    vd::CurvatureSpline spline;
    EXPECT_TRUE(spline.create(set, 1.0));
    std::vector<Point> out;
    for (unsigned i = 0; i < spline.getLinearPointCount(); ++i) {
        double t = 0.0;
        Point p;
        spline.getLinearPoint(i, t, p);
        out.push_back(p);
    }
    return out;
}

TEST(VdrToVd4Horn, TheCurvatureSplineWalksTheClassicSpineTimesTheSize) {
    // The classic horn grows its spine with createCurvature (turns and moves per unit of length,
    // steps of length / steps) and scales its positions by its size; the converted path must
    // stand there, moves across the path as much as along it.
    struct Row {
        bool totalLength;
        double steps, length, zFactor, size;
        char const* why;
    };
    Row const rows[] = {
        {true, 10, 1.5, 1.0, 100, "whole length, the unit 100"},
        {false, 6, 0.25, 2.0, 37, "length per step, a stretch of 2"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Horn h;
        h.totalLength = row.totalLength;
        h.steps = row.steps;
        h.length = row.length;
        h.zFactor = row.zFactor;
        h.size = row.size;
        h.rotX = Curve(-1, 1, 0.0, 0.5, "id");
        h.rotY = flatCurve(-0.2, -1, 1);
        h.rotZ = flatCurve(0.3, -1, 1);
        h.moveX = Curve(-20, 20, 0.0, 3.0, "id");
        h.moveY = Curve(-20, 20, 1.0, -2.0, "id");
        h.moveZ = flatCurve(1.0, 0, 5);
        RC loader;
        h.run(loader);
        std::vector<Point> const walked = walkedPositions(loader.callsOf("createCurvature").at(0));
        double const length = row.totalLength ? row.length : row.length * row.steps;
        vd::SpineFrames const spine = vd::createCurvature(h.rotX, h.rotY, h.rotZ, h.moveX, h.moveY, h.moveZ,
                                                          flatCurve(0.0), flatCurve(0.0), row.steps, length,
                                                          row.zFactor);
        ASSERT_EQ(walked.size(), spine.size());
        // The rotation factor reaches the curve as a formula of six digits.
        double const eps = 1e-5 * row.size * length;
        for (std::size_t i = 0; i < spine.size(); ++i) {
            Point const classic = spine[i].second.getPosition();
            expectNear(walked[i], Point(classic.x * row.size, classic.y * row.size, classic.z * row.size), eps);
        }
    }
}

TEST(VdrToVd4Leaf, TheCurvatureSplineWalksTheClassicBladeTimesTheSize) {
    Leaf l;
    l.steps = 6;
    l.size = 100;
    l.zFactor = 1.5;
    l.rotX = Curve(-1, 1, 0.5, 0.5, "id");
    l.moveX = Curve(-20, 20, 0.0, 3.0, "id");
    l.moveY = flatCurve(-1.0, -20, 20);
    l.moveZ = Curve(0, 5, 1.0, 2.0, "id");
    RC loader;
    l.run(loader);
    std::vector<Point> const walked = walkedPositions(loader.callsOf("createCurvature").at(0));
    vd::SpineFrames const spine = vd::createCurvature(l.rotX, l.rotY, l.rotZ, l.moveX, l.moveY, l.moveZ,
                                                      flatCurve(0.0), flatCurve(0.0), l.steps, 1.0, l.zFactor);
    ASSERT_EQ(walked.size(), spine.size());
    for (std::size_t i = 0; i < spine.size(); ++i) {
        Point const classic = spine[i].second.getPosition();
        expectNear(walked[i], Point(classic.x * 100, classic.y * 100, classic.z * 100), 1e-3);
    }
}

/// Expects `m` to be the matrix of rows `rows` (the last the move), each element within 1e-9.
void expectRows(mt::Matrix const& m, double const (&rows)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.at(r, c), rows[r][c], 1e-9) << "element " << r << ", " << c;
}

TEST(VdrToVd4Horn, WhatHangsOnTheTipIsCarriedFromThePathsTipToTheClassicTip) {
    // Steps that move (0.4, 0, 1) each and never turn: the classic tip stays level where the
    // path's last edge leans by t = atan 0.4 towards +x. The branch stands its tip along that
    // edge, turned from level about y (x to (cos t, 0, -sin t), z to (sin t, 0, cos t)); what
    // hangs there takes the turn back: the transpose, with no move, the tips standing together.
    double const t = std::atan(0.4);
    double const back[4][4] = {
        {std::cos(t), 0, std::sin(t), 0}, {0, 1, 0, 0}, {-std::sin(t), 0, std::cos(t), 0}, {0, 0, 0, 1}};
    Horn h;
    h.rotX = h.rotY = h.rotZ = h.moveY = flatCurve(0.0);
    h.moveX = flatCurve(0.4);
    h.moveZ = flatCurve(1.0);
    h.size = 10;
    Leaf l;
    l.rotX = l.rotY = l.rotZ = l.moveY = flatCurve(0.0);
    l.moveX = flatCurve(0.4);
    l.size = 100;
    RC hornLoader, leafLoader;
    std::pair<RC const*, std::string> const sideways[] = {{&hornLoader, h.run(hornLoader)},
                                                         {&leafLoader, l.run(leafLoader)}};
    for (auto const& [loader, made] : sideways) {
        SCOPED_TRACE(made + " moved sideways");
        std::optional<mt::Matrix> const move = loader->tipTurn(made);
        ASSERT_TRUE(move.has_value());
        expectRows(*move, back);
    }
    {
        // RotZ 0.25 over four steps of length 1 (a length per step) rolls the classic tip by 1
        // about the upright path, which the branch leaves unrolled.
        SCOPED_TRACE("horn rolled about its path");
        RC loader;
        Horn h;
        h.rotX = h.rotY = h.moveX = h.moveY = flatCurve(0.0);
        h.rotZ = flatCurve(0.25, -1, 1);
        h.moveZ = flatCurve(1.0);
        std::string const made = h.run(loader);
        std::optional<mt::Matrix> const move = loader.tipTurn(made);
        ASSERT_TRUE(move.has_value());
        mt::Matrix const m = *move;
        EXPECT_NEAR(m.at(0, 0), std::cos(1.0), 1e-9);
        EXPECT_NEAR(m.at(1, 1), std::cos(1.0), 1e-9);
        EXPECT_NEAR(std::abs(m.at(0, 1)), std::sin(1.0), 1e-9);
        EXPECT_NEAR(m.at(0, 1), -m.at(1, 0), 1e-9);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.at(2, k), k == 2 ? 1.0 : 0.0, 1e-9) << "the axis stays";
            EXPECT_NEAR(m.at(3, k), 0.0, 1e-9) << "no move";
        }
    }
    {
        // Along knots the classic horn lays a frame at each i / steps below 1, unturned: four
        // steps end at 0.75 of the spine; the path reaches the last knot. Knots 0, 1, 2 up z at
        // 0, 0.5, 1 and size 10: what hangs on the tip moves back by 5 along the path.
        SCOPED_TRACE("horn along its knots");
        RC loader;
        Horn h;
        for (int i = 0; i < 3; ++i)
            h.spine.setKey(i / 2.0, Point(0, 0, i));
        h.size = 10;
        std::string const made = h.run(loader);
        std::optional<mt::Matrix> const move = loader.tipTurn(made);
        ASSERT_TRUE(move.has_value());
        Point const back = h.spine.evaluate(0.75);
        Point const end = h.spine.evaluate(1.0);
        double const rows[4][4] = {
            {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10 * (back.x - end.x), 10 * (back.y - end.y), 10 * (back.z - end.z), 1}};
        expectRows(*move, rows);
        EXPECT_NEAR(rows[3][2], -5.0, 1e-9);
    }
}

TEST(VdrToVd4Horn, WhereThePathsTipIsTheClassicTipNothingIsCarried) {
    struct Row {
        Curve rotX, moveX;
        char const* why;
    };
    Row const rows[] = {
        {flatCurve(0.0), flatCurve(0.0), "straight up"},
        {flatCurve(0.3, -1, 1), flatCurve(0.0), "bent in its own plane: the last edge runs along the classic tip"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Horn h;
        h.rotY = h.rotZ = h.moveY = flatCurve(0.0);
        h.rotX = row.rotX;
        h.moveX = row.moveX;
        h.moveZ = flatCurve(1.0);
        h.size = 100;
        EXPECT_FALSE(loader.tipTurn(h.run(loader)).has_value());
    }
    // A blade bent by its tropisms ends where the deformers take it: not known to the converter.
    RC loader;
    Leaf l;
    l.photo = flatCurve(0.6);
    EXPECT_FALSE(loader.tipTurn(l.run(loader)).has_value());
}

TEST(LoaderWalk, WhatALeafMovedSidewaysHangsOnItsTipHangsUnderAHolderTurnedToTheClassicTip) {
    // A leaf hangs one struct on its tip, from its Ribs or its Children. Moved sideways, its
    // path's tip leans where the classic tip stays level: the struct hangs under a holder that
    // carries the converter's turn; unmoved, on the leaf itself.
    struct Row {
        char const* why;
        std::string lines, list;
        bool turned;
    };
    Row const rows[] = {
        {"a rib, moved sideways", "TrX 0,3,\"id\",-20,20\n", "Ribs", true},
        {"a child, moved sideways", "TrX 0,3,\"id\",-20,20\n", "Children", true},
        {"a rib, unmoved", "", "Ribs", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::string const list = row.list + " {\n\"K\"\n}\n";
        std::string const text = "Version 0.93\nModel {\nStruct {\nName \"X\"\nLeaf {\nSegments 6\n" + row.lines +
                                 (row.list == "Ribs" ? list : "") + "}\nPrimitive {\nType \"Tube\"\n}\n" +
                                 (row.list == "Ribs" ? "" : list) + "}\nStruct {\nName \"K\"\n}\n}\n";
        RC loader;
        vd::ParameterSetData settings;
        loader.init(settings, 100.0);
        std::istringstream in(text);
        ASSERT_TRUE(loader.loadFrom(settings, in));
        std::string kUnder;
        for (LoaderCall const& c : loader.callsOf("insertUnder"))
            if (c.name == "K")
                kUnder = c.other;
        std::optional<mt::Matrix> const turn = loader.tipTurn("X");
        ASSERT_EQ(turn.has_value(), row.turned);
        if (!row.turned) {
            EXPECT_EQ(kUnder, "X");
            continue;
        }
        EXPECT_EQ(kUnder, "Special_Link");
        // The calls are a copy: keep the holder's own, not a pointer into it.
        std::optional<LoaderCall> holder;
        for (LoaderCall const& c : loader.callsOf("createNull"))
            if (c.name == "Special_Link")
                holder = c;
        ASSERT_TRUE(holder.has_value());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_DOUBLE_EQ(holder->params.matrix.at(r, c), turn->at(r, c));
        // The last step runs along (0.25, 0, 1 / 6) * 100 (TrX 0 to 3 read at 5 / 6, steps of
        // 1 / 6): the turn takes the path's tip (z along that edge) back to the upright.
        double const t = std::atan2(2.5 / 6.0, 1.0 / 6.0);
        EXPECT_NEAR(turn->at(2, 0), -std::sin(t), 1e-9);
        EXPECT_NEAR(turn->at(2, 2), std::cos(t), 1e-9);
    }
}

TEST(VdrToVd4Horn, TheBranchCarriesTheHornsCurvesAndFixedValues) {
    RC loader;
    Horn h;
    h.steps = 6;
    EXPECT_EQ(h.run(loader), "H");
    LoaderCall const b = loader.callsOf("createBranch").at(0);
    EXPECT_EQ(b.other, "H_Tube");
    EXPECT_THAT(b.numbers, ElementsAre(1.0, 5.0));
    EXPECT_THAT(b.flags, ElementsAre(false, false, false, true, false, false, false));
    EXPECT_THAT(b.ints, ElementsAre(0));
    EXPECT_EQ(b.curves[RC::Thickness], h.thickness);
    expectConstant(b.curves[RC::NodeAngle], 0, pi, pi / 2, "angle");
    expectConstant(b.curves[RC::NodeGrowth], 0, 1, 1, "growth");
    EXPECT_EQ(b.curves[RC::NodeFlap], h.ribSpin);
    expectConstant(b.curves[RC::NodeDistribution], 0, 1, 0.5, "distribution");
    EXPECT_EQ(b.curves[RC::NodeScale], h.ribScale);
    expectConstant(b.curves[RC::NodeDensity], 0, 4, 1, "density");
}

TEST(VdrToVd4Horn, AHornWhosePathIsNotMadeMakesNoBranch) {
    RC loader;
    loader.refuse = {"H_Curvature"};
    EXPECT_EQ(Horn().run(loader), "");
    EXPECT_TRUE(loader.callsOf("createBranch").empty());
}

TEST(VdrToVd4Horn, ZeroOrHugeStepCountsGiveFiniteBoundedCalls) {
    vd::ClassicSpline spine;
    spine.setKey(0, Point(0, 0, 0));
    spine.setKey(1, Point(0, 0, 1));
    for (double const steps : {0.0, -2.0, 1e-300, 1e12}) {
        for (bool const withSpine : {false, true}) {
            SCOPED_TRACE(std::to_string(steps) + (withSpine ? " spine" : ""));
            RC loader;
            Horn h;
            h.steps = steps;
            h.twist = innerCurve(0, 1, 2);
            if (withSpine)
                h.spine = spine;
            h.run(loader);
            for (LoaderCall const& c : loader.calls) {
                if (c.op == "createBranch" || c.op == "createCurvature") {
                    EXPECT_TRUE(finiteCall(c)) << c.op;
                }
                if (c.op == "createSpline") {
                    EXPECT_TRUE(finiteCall(c));
                    EXPECT_LE(splinePoints(c).size(), std::size_t(vd::countLimit) + 1);
                }
            }
            ASSERT_FALSE(loader.callsOf("createBranch").empty());
            EXPECT_LE(loader.callsOf("createBranch").at(0).curves[RC::NodeScrew].getCvCount(),
                      unsigned(vd::countLimit) + 1);
        }
    }
}

// Leaf

TEST(VdrToVd4Leaf, AThicknessNotEndingAtZeroIsLaidThroughTheClassicRings) {
    // The classic blade lays ring k at k / N, its width the thickness there held to [0, 1], and
    // closes its last ring to a point; the path's points stand at k / N whatever moveZ does.
    struct Row {
        double steps;
        Curve thickness, moveZ;
        char const* why;
    };
    Row const rows[] = {
        {1, flatCurve(2.0, 0, 4), flatCurve(0.7), "a constant 2 held to 1, one step"},
        {3, flatCurve(2.0, 0, 4), flatCurve(0.7), "a constant 2 held to 1, three steps"},
        {4, Curve(0, 1, 1.0, 0.5, "id"), Curve(0, 4, 1.0, 3.0, "id"), "1 - u/2, moveZ from 1 to 3"},
        {4, Curve(0, 1, 1.0, 0.5, "id"), flatCurve(0.0, -1, 1), "moveZ of nothing"},
        {2, Curve(0, 1, 1.0, 0.5, "id"), Curve(-4, 4, 1.0, -3.0, "id"), "moveZ samples that cancel"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Leaf l;
        l.steps = row.steps;
        l.thickness = row.thickness;
        l.moveZ = row.moveZ;
        l.run(loader);
        for (LoaderCall const& c : loader.calls)
            EXPECT_TRUE(finiteCall(c)) << c.op;
        auto const got = curveVertices(loader.callsOf("createBranch").at(0).curves[RC::Thickness]);
        ASSERT_EQ(got.size(), std::size_t(row.steps) + 1);
        for (std::size_t k = 0; k < got.size(); ++k) {
            double const u = k / row.steps;
            double const width = k + 1 == got.size() ? 0.0 : std::min(row.thickness.evaluate(u), 1.0);
            EXPECT_NEAR(got[k].first, u, 1e-12) << k;
            EXPECT_NEAR(got[k].second, width, 1e-12) << k;
        }
    }
}

TEST(VdrToVd4Leaf, StepsBelowOneGrowTheOneStepLeaf) {
    // The classic leaf grows at least one step; its conversion grows the same one. Curves are
    // compared by vertices and values: each call makes formulas of its own.
    auto sameCurves = [](std::vector<Curve> const& a, std::vector<Curve> const& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].getCvCount() != b[i].getCvCount())
                return false;
            for (double const u : {0.0, 0.3, 0.5, 0.8, 1.0})
                if (a[i].evaluate(u) != b[i].evaluate(u))
                    return false;
        }
        return true;
    };
    RC single;
    Leaf one;
    one.steps = 1.0;
    one.photo = innerCurve(0.2, 0.4, 0.1);
    one.run(single);
    LoaderCall const oneSpine = single.callsOf("createCurvature").at(0);
    LoaderCall const oneBranch = single.callsOf("createBranch").at(0);
    for (double const steps : {0.0, -3.0, 0.5, 1e-300, -1e12, std::nan("")}) {
        SCOPED_TRACE(steps);
        RC loader;
        Leaf l = one;
        l.steps = steps;
        l.run(loader);
        for (LoaderCall const& c : loader.calls)
            EXPECT_TRUE(finiteCall(c)) << c.op;
        ASSERT_EQ(loader.callsOf("createBranch").size(), 1u);
        LoaderCall const spine = loader.callsOf("createCurvature").at(0);
        EXPECT_EQ(spine.numbers, oneSpine.numbers);
        EXPECT_TRUE(sameCurves(spine.curves, oneSpine.curves));
        EXPECT_TRUE(sameCurves(loader.callsOf("createBranch").at(0).curves, oneBranch.curves));
        EXPECT_EQ(loader.callsOf("createTropism").size(), single.callsOf("createTropism").size());
    }
}

TEST(VdrToVd4Leaf, AThicknessOfZeroAtTheTipIsHandedOnUnchangedWithinZeroToOne) {
    RC loader;
    Leaf l;
    l.thickness = innerCurve(0.5, 0.9, 0.0);
    l.run(loader);
    EXPECT_EQ(loader.callsOf("createBranch").at(0).curves[RC::Thickness], l.thickness);

    // Above 1 at a ring (1.5 at 1/2 of 2 steps) it is held there, as the classic ring is.
    RC held;
    l.steps = 2;
    l.thickness = innerCurve(0.5, 1.5, 0.0, 0, 2);
    l.run(held);
    expectVertices(held.callsOf("createBranch").at(0).curves[RC::Thickness], -0.1, 1.1,
                   {{0, 0.5}, {0.5, 1.0}, {1, 0.0}}, "held to [0, 1]");
}

/// The mean of a polyline strength curve over [a, b]: its area there (each span a trapezoid, cut
/// at a and b) over b - a. The deformer turns an edge by this area.
double meanOver(Curve const& c, double a, double b) {
    auto const v = curveVertices(c);
    auto at = [&v](double x) {
        for (std::size_t i = 1; i < v.size(); ++i)
            if (x <= v[i].first)
                return v[i - 1].second +
                       (v[i].second - v[i - 1].second) * (x - v[i - 1].first) / (v[i].first - v[i - 1].first);
        return v.back().second;
    };
    double area = 0.0;
    double x = a;
    for (std::size_t i = 1; i < v.size() && x < b; ++i) {
        double const to = std::min(v[i].first, b);
        if (to > x) {
            area += 0.5 * (at(x) + at(to)) * (to - x);
            x = to;
        }
    }
    return area / (b - a);
}

TEST(VdrToVd4Leaf, TropismsPullByThePhotoLessTheGravitropism) {
    // Photo 0.2 + 0.4u, gravi 0.5 - 0.4u: the net pull -0.3 + 0.8u is -0.1, 0.1, 0.3 at the ends
    // of the first three of four steps. Each step moves (0.4, 0.5, 1) per unit, sqrt(1.41) long,
    // so a step's pull is 5 sqrt(1.41) times its net pull. The classic blade turns the frame that
    // ends a step, which carries the next step: edge k takes step k - 1's pull over its whole
    // length (the first none, the last step's pull bends nothing), its positive part towards
    // +z, its negative part away.
    double const s = 5.0 * std::sqrt(1.41);
    RC loader;
    Leaf l;
    l.photo = Curve(0, 1, 0.2, 0.6, "id");
    l.gravi = Curve(0, 1, 0.5, 0.1, "id");
    l.run(loader);
    auto const tropisms = loader.callsOf("createTropism");
    ASSERT_EQ(tropisms.size(), 2u);
    EXPECT_EQ(tropisms[0].name, "Phototropism");
    EXPECT_THAT(tropisms[0].ints, ElementsAre(0, 4));
    EXPECT_EQ(tropisms[1].name, "Gravitropism");
    EXPECT_THAT(tropisms[1].ints, ElementsAre(0, 5));
    double const towards[] = {0, 0, 0.1 * s, 0.3 * s};
    double const away[] = {0, 0.1 * s, 0, 0};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        double const a = k / 4.0, b = (k + 1) / 4.0;
        EXPECT_NEAR(meanOver(tropisms[0].curves[0], a, b), towards[k], 1e-5);
        EXPECT_NEAR(meanOver(tropisms[1].curves[0], a, b), away[k], 1e-5);
        // Held over the edge: its middle reads it exactly.
        EXPECT_NEAR(tropisms[0].curves[0].evaluate(a + 0.125), towards[k], 1e-12);
        EXPECT_NEAR(tropisms[1].curves[0].evaluate(a + 0.125), away[k], 1e-12);
    }
    std::vector<std::string> inserted;
    for (LoaderCall const& c : loader.callsOf("insertUnder"))
        inserted.push_back(c.name + " > " + c.other);
    EXPECT_THAT(inserted, ElementsAre("Phototropism > L_Curvature", "Gravitropism > L_Curvature"));
}

TEST(VdrToVd4Leaf, ATropismIsMadeOnlyWhereItsPullIsNotZero) {
    // Two steps that move (0, 0, 1) per unit: length 1, so step 1's pull is 5 times the net pull
    // at its end, 0.5; it bends the second edge. Step 2's pull bends nothing and is not read.
    struct Row {
        Curve photo, gravi;
        std::vector<std::string> made;
        double strength;
        char const* why;
    };
    Row const rows[] = {
        {flatCurve(0.0), flatCurve(0.0), {}, 0, "neither"},
        {flatCurve(0.5), flatCurve(0.5), {}, 0, "both blocks left out: 0.5 each, which cancel"},
        {flatCurve(0.3), flatCurve(0.0), {"Phototropism"}, 1.5, "a constant photo"},
        {flatCurve(0.3), flatCurve(0.5), {"Gravitropism"}, 1, "a constant photo under the default gravi"},
        {Curve(0, 10, 7.0, 2.0, "id"), flatCurve(0.0), {"Phototropism"}, 5, "7 - 5u held to 1"},
        {Curve(0, 1, 0.0, 1.0, "id"),
         flatCurve(0.0),
         {"Phototropism"},
         2.5,
         "the pull at the tip bends nothing"},
        {Curve(0, 1, 0.5, -1.5, "sqrt(x)"),
         flatCurve(0.0),
         {},
         0,
         "a formula that gives no number at the step's end pulls nothing"},
        {Curve(0, 1, 1.5, -0.5, "sqrt(x)"),
         flatCurve(0.0),
         {"Phototropism"},
         5.0 * std::sqrt(0.5),
         "a formula that gives no number only at the tip"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        Leaf l;
        l.steps = 2;
        l.moveX = flatCurve(0.0);
        l.moveY = flatCurve(0.0);
        l.photo = row.photo;
        l.gravi = row.gravi;
        l.run(loader);
        for (LoaderCall const& c : loader.calls)
            EXPECT_TRUE(finiteCall(c)) << c.op;
        auto const tropisms = loader.callsOf("createTropism");
        ASSERT_EQ(tropisms.size(), row.made.size());
        for (std::size_t i = 0; i < tropisms.size(); ++i) {
            EXPECT_EQ(tropisms[i].name, row.made[i]);
            // The step from one edge's strength to the next takes a millionth of an edge.
            EXPECT_NEAR(meanOver(tropisms[i].curves[0], 0.0, 0.5), 0.0, 1e-5) << "the first edge";
            EXPECT_NEAR(meanOver(tropisms[i].curves[0], 0.5, 1.0), row.strength, 1e-5) << "the second edge";
        }
    }
}

TEST(VdrToVd4Leaf, TheBranchHasTheLeafsFixedCurvesAndAStandardLinkForChildren) {
    RC loader;
    Leaf l;
    l.hasChildren = true;
    EXPECT_EQ(l.run(loader), "L");
    LoaderCall const b = loader.callsOf("createBranch").at(0);
    EXPECT_EQ(b.other, "L_Tube");
    EXPECT_EQ(b.path, "L_Curvature");
    EXPECT_THAT(b.numbers, ElementsAre(1.0, 10.0));
    EXPECT_THAT(b.flags, ElementsAre(false, false, false, true, false, false, false));
    expectVertices(b.curves[RC::NodeGrowth], 0, 1, {{0, 0.5}, {0.5, 0.5}, {1, 0.5}}, "growth");
    expectConstant(b.curves[RC::NodeFlap], -pi / 2, pi, 0, "flap");
    expectVertices(b.curves[RC::NodeDistribution], 0, 1, {{0, 0}, {0.5, 0.5}, {1, 0.2}}, "distribution");
    expectConstant(b.curves[RC::NodeScrew], 0, 2 * pi, 3.883221519818898, "screw");
    LoaderCall const curvature = loader.callsOf("createCurvature").at(0);
    EXPECT_EQ(curvature.numbers[2], 0.05);
    LoaderCall const link = loader.callsOf("createNull").at(0);
    EXPECT_EQ(link.name, "Standard_Link");
    EXPECT_EQ(loader.calls.back().op, "insertUnder");
    EXPECT_EQ(loader.calls.back().name, "Standard_Link");
    EXPECT_EQ(loader.calls.back().other, "L");

    // The link object is made whatever the branch answered, but without a branch it is hung
    // nowhere (the empty name would be the top level), and neither are the tropisms.
    for (std::string const refused : {"L_Curvature", "L"}) {
        SCOPED_TRACE(refused);
        RC failing;
        failing.refuse = {refused};
        Leaf bent = l;
        bent.photo = innerCurve(0.2, 0.4, 0.1);
        EXPECT_EQ(bent.run(failing), "");
        EXPECT_EQ(failing.callsOf("createNull").size(), 1u);
        EXPECT_EQ(failing.callsOf("createTropism").size(), 1u);
        for (LoaderCall const& c : failing.callsOf("insertUnder"))
            EXPECT_FALSE(c.other.empty()) << c.name << " hung at the top";
    }
}

// Revo

std::vector<Point> profileOf(std::vector<double> const& radii, std::vector<double> const& heights) {
    std::vector<Point> out;
    for (std::size_t i = 0; i < radii.size(); ++i)
        out.emplace_back(radii[i], 0.0, heights[i]);
    return out;
}

TEST(VdrToVd4Revo, ThicknessKeysAreThePathPointsParameters) {
    // Heights 0, 1, 3, 6: the path's points stand at the parameters 0, 1/3, 2/3 and 1, where the
    // classic revo lays its rings too.
    RC loader;
    loader.createClassicRevo(vd::ComponentParams("R"), "R_Tube", profileOf({0.5, 1.0, 0.8, 0.2}, {0, 1, 3, 6}),
                             flatCurve(0));
    LoaderCall const path = loader.callsOf("createSpline").at(0);
    EXPECT_EQ(path.name, "R_Path");
    EXPECT_THAT(path.ints, ElementsAre(0, 0));
    auto const points = splinePoints(path);
    ASSERT_EQ(points.size(), 4u);
    expectNear(points[2], Point(0, 0, 3));
    LoaderCall const b = loader.callsOf("createBranch").at(0);
    EXPECT_EQ(b.path, "R_Path");
    expectVertices(b.curves[RC::Thickness], 0.2 * 1.1, 1.0 * 1.1,
                   {{0, 0.5}, {1 / 3.0, 1.0}, {2 / 3.0, 0.8}, {1, 0.2}}, "radius at each ring");
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(b.curves[RC::Thickness].getCv(i)->getInterpolation(), vd::InterpLinear);
    EXPECT_THAT(b.numbers, ElementsAre(1.0, 0.0));
    EXPECT_THAT(b.flags, ElementsAre(false, false, false, true, false, false, false));
    expectConstant(b.curves[RC::NodeScrew], 0, 1, 0, "a default curve");
}

TEST(VdrToVd4Revo, AFlatStepKeepsTheDirectionAndItsRingsKeepTheirRadii) {
    RC loader;
    loader.createClassicRevo(vd::ComponentParams("R"), "R_Tube", profileOf({0.1, 0.2, 0.3, 0.4}, {0, 1, 1, 2}),
                             flatCurve(0));
    EXPECT_TRUE(loader.callsOf("createMesh").empty());
    expectVertices(loader.callsOf("createBranch").at(0).curves[RC::Thickness], 0.11, 0.44,
                   {{0, 0.1}, {1 / 3.0, 0.2}, {2 / 3.0, 0.3}, {1, 0.4}}, "two rings at one height");
}

TEST(VdrToVd4Revo, ARadiusIsHeldToZeroToOneAsTheClassicRevoDrawsIt) {
    RC loader;
    loader.createClassicRevo(vd::ComponentParams("R"), "R_Tube", profileOf({1.5, -0.5, 0.5}, {0, 1, 2}),
                             flatCurve(0));
    expectVertices(loader.callsOf("createBranch").at(0).curves[RC::Thickness], 0.0, 1.1,
                   {{0, 1.0}, {0.5, 0.0}, {1, 0.5}}, "1.5 drawn as 1, -0.5 as 0");
}

TEST(VdrToVd4Revo, AProfileThatTurnsBackIsEvaluatedIntoAMesh) {
    RC loader;
    loader.createCircle("R_Tube", mt::Matrix(), 1.0, 8);
    vd::ComponentParams params("R");
    params.matrix.setPosition(Point(1, 2, 3));
    EXPECT_EQ(loader.createClassicRevo(params, "R_Tube", profileOf({0.5, 1.0, 0.7}, {0, 2, 1}), flatCurve(0)), "R");
    EXPECT_TRUE(loader.callsOf("createBranch").empty());
    LoaderCall const mesh = loader.callsOf("createMesh").at(0);
    EXPECT_EQ(mesh.name, "R");
    EXPECT_THAT(mesh.flags, ElementsAre(false, true));
    expectNear(mesh.matrix.getPosition(), Point(1, 2, 3));
    // Three rings of the eight-point circle.
    EXPECT_GE(mesh.meshPoints, 24u);

    // Without a cross-section to sweep it draws nothing: a grouping object holds its children.
    RC bare;
    EXPECT_EQ(bare.createClassicRevo(params, "R_Tube", profileOf({0.5, 1.0, 0.7}, {0, 2, 1}), flatCurve(0)), "R");
    EXPECT_TRUE(bare.callsOf("createMesh").empty());
    expectNear(bare.callsOf("createNull").at(0).matrix.getPosition(), Point(1, 2, 3));
}

TEST(VdrToVd4Revo, ARevoEvaluatedIntoAMeshCountsAgainstTheBudget) {
    // Three rings of the eight-point circle: 2 x 8 = 16 quadrangles, 8 x 3 = 24 points less the
    // seams closed.
    for (long long const max : {16LL, 15LL}) {
        SCOPED_TRACE(max);
        vd::GeometryBudget budget(max);
        RC loader;
        loader.setBudget(&budget);
        loader.createCircle("R_Tube", mt::Matrix(), 1.0, 8);
        std::string const made =
            loader.createClassicRevo(vd::ComponentParams("R"), "R_Tube", profileOf({0.5, 1.0, 0.7}, {0, 2, 1}), flatCurve(0));
        if (max == 16) {
            EXPECT_EQ(made, "R");
            EXPECT_EQ(budget.polygons(), 16);
            EXPECT_FALSE(budget.exceeded());
        } else {
            EXPECT_EQ(made, "") << "nothing made beyond the budget";
            EXPECT_TRUE(loader.callsOf("createMesh").empty());
            EXPECT_TRUE(budget.exceeded());
            EXPECT_EQ(budget.crossedBy(), "R");
        }
    }
}

TEST(VdrToVd4Revo, AProfileOfNoHeightIsEvaluatedAsTheClassicRevoLaysItFlat) {
    // Such a profile gives a branch a path of no length, whose rings all collapse to its start.
    // The classic revo lays its rings flat at that height instead: radii 0.5, 0.9 (and 0.3) of the
    // eight-point unit circle about the origin, each ring 8 quadrangles wide.
    struct Row {
        std::vector<Point> profile;
        unsigned polygons;
        char const* why;
    };
    Row const rows[] = {
        {profileOf({0.5, 0.9, 0.3}, {2, 2, 2}), 16, "three points at one height"},
        {profileOf({0.5, 0.9}, {-1, -1}), 8, "two points at one height"},
        {{}, 0, "no point: nothing drawn"},
        {{Point(0.5, 0, 1)}, 0, "one point: no second ring"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RC loader;
        loader.createCircle("R_Tube", mt::Matrix(), 1.0, 8);
        EXPECT_EQ(loader.createClassicRevo(vd::ComponentParams("R"), "R_Tube", row.profile, flatCurve(0)), "R");
        EXPECT_TRUE(loader.callsOf("createBranch").empty());
        if (row.polygons == 0) {
            EXPECT_TRUE(loader.callsOf("createMesh").empty());
            EXPECT_EQ(loader.callsOf("createNull").size(), 1u) << "a grouping object holds the children";
            continue;
        }
        LoaderCall const mesh = loader.callsOf("createMesh").at(0);
        EXPECT_EQ(mesh.meshPolygons, row.polygons);
        for (Point const& p : mesh.points) {
            EXPECT_NEAR(p.z, row.profile.front().z, 1e-12) << "flat at the profile's height";
            double const r = std::hypot(p.x, p.y);
            bool const onARing = std::any_of(row.profile.begin(), row.profile.end(),
                                             [&](Point const& q) { return std::abs(r - q.x) < 1e-9; });
            EXPECT_TRUE(onARing) << r;
        }
    }
    // A step below the tolerance is still a height: a branch, with finite values.
    RC loader;
    loader.createClassicRevo(vd::ComponentParams("R"), "R_Tube", profileOf({0.5, 0.9}, {1, 1 + 1e-9}), flatCurve(0));
    ASSERT_EQ(loader.callsOf("createBranch").size(), 1u);
    EXPECT_TRUE(finiteCall(loader.callsOf("createBranch").at(0)));
}

// Read from plant-file text

TEST(VdrToVd4Surface, PlantFileHornLeafAndRevoArguments) {
    {
        // A horn with a spine of two knots, 4 segments: five path points.
        Conversion c;
        c.create(componentStruct("Horn", "Segments {4,1,100}\nSpline\n" + pointBlock("Knots", {{0, 0, 0}, {0, 0, 1}}),
                                 "Type \"Tube\""));
        auto const points = splinePoints(c.call("createSpline"));
        EXPECT_EQ(points.size(), 5u);
        LoaderCall const& b = c.call("createBranch");
        EXPECT_EQ(b.path, "A_Spline");
        EXPECT_EQ(b.other, c.call("createCircle").name);
        EXPECT_EQ(b.numbers[1], 3.0);
    }
    {
        // A revo's profile heights are lengths: times the unit scale 10.
        Conversion c;
        c.settings.setFloat(vd::ImportSetting::UnitScale, 10.0);
        c.create(componentStruct("Revo", pointBlock("Shape", {{0.4, 0, 0}, {0.8, 0, 1}, {0.6, 0, 3}}),
                                 "Type \"Tube\""));
        auto const points = splinePoints(c.call("createSpline"));
        ASSERT_EQ(points.size(), 3u);
        expectNear(points[2], Point(0, 0, 30));
        LoaderCall const& b = c.call("createBranch");
        EXPECT_EQ(b.other, c.call("createCircle").name);
        expectVertices(b.curves[RC::Thickness], 0.44, 0.88, {{0, 0.4}, {0.5, 0.8}, {1, 0.6}}, "profile");
    }
    {
        // A leaf on a tube becomes a branch on a curvature spline.
        Conversion c;
        c.create(componentStruct("Leaf", "Segments 5", "Type \"Tube\""));
        EXPECT_EQ(c.call("createCurvature").numbers[0], 5.0);
        EXPECT_EQ(c.call("createBranch").path, "A_Curvature");
        EXPECT_TRUE(c.loader.callsOf("createNull").empty());
    }
}

} // namespace
