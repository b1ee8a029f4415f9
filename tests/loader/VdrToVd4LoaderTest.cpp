#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "ClassicHydra.h"
#include "ClassicTree.h"
#include "ClassicWreath.h"
#include "mt/Matrix.h"
#include "vd/Hydra.h"

// The converter tests share their recording converter and helpers.
using namespace loadertest;
using mt::Point;
using ::testing::ElementsAre;

namespace {

/// A translation by t after a uniform scale by s.
mt::Matrix scaledAndMoved(double s, Point t) {
    mt::Matrix m = mt::scale<double>(s);
    m.setPosition(t);
    return m;
}

vd::ComponentParams paramsNamed(std::string const& name, mt::Matrix const& m = mt::Matrix()) {
    vd::ComponentParams p(name);
    p.matrix = m;
    return p;
}

// Load

TEST(VdrToVd4Loader, LoadKeepsItsSettingsForTheConversionsAndAnswersTheBaseResult) {
    // A horn without a spine reads setting 2007 while the walk runs: the curvature spline shows
    // which settings the conversion saw.
    std::string const path = ::testing::TempDir() + "converter_load.vdr";
    std::ofstream(path, std::ios::binary) << "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\n"
                                             "Children {\n\"H\"\n}\n}\nStruct {\nName \"H\"\nHorn {\nSegments 4\n}\n"
                                             "Primitive {\nType \"Tube\"\n}\n}\n}\n";
    for (bool const fractional : {false, true}) {
        RecordingConverter loader;
        vd::ParameterSetData settings;
        loader.init(settings, 1.0);
        settings.setBool(vd::ImportSetting::CurvatureFractional, fractional);
        EXPECT_TRUE(loader.load(settings, path));
        auto const curvature = loader.callsOf("createCurvature");
        ASSERT_EQ(curvature.size(), 1u);
        EXPECT_EQ(curvature[0].name, "H_Curvature");
        EXPECT_THAT(curvature[0].flags, ElementsAre(fractional));
        EXPECT_EQ(loader.callsOf("createBranch").size(), 1u);
    }
    RecordingConverter loader;
    vd::ParameterSetData settings;
    EXPECT_FALSE(loader.load(settings, ::testing::TempDir() + "no_such_file.vdr"));
}

// Plain conversions

TEST(VdrToVd4Loader, PlainPruningAndAttractorsBecomeNullsAndAHyperpatchAnFFD) {
    mt::Matrix const m = scaledAndMoved(2.0, {1, 2, 3});
    RecordingConverter loader;
    vd::ComponentParams params = paramsNamed("P", m);
    params.hide = true;
    EXPECT_EQ(loader.createClassicSimple(params), "P");
    EXPECT_EQ(loader.createClassicPruning(params, 7), "P");
    EXPECT_EQ(loader.createClassicAttractor(params), "P");
    EXPECT_EQ(loader.createClassicSimpleAttractor(params, 0.5, -3.0, 2), "P");
    std::vector<Point> lattice;
    for (int i = 0; i < 27; ++i)
        lattice.emplace_back(i % 3, (i / 3) % 3, i / 9 + 0.5);
    EXPECT_EQ(loader.createClassicHyperpatch(params, lattice), "P");

    ASSERT_EQ(loader.calls.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        LoaderCall const& c = loader.calls[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.op, "createNull");
        EXPECT_EQ(c.name, "P");
        EXPECT_TRUE(c.params.hide);
        expectNear(c.matrix * Point(1, 0, 0), Point(3, 2, 3));
        // The dropped arguments leave no trace.
        EXPECT_TRUE(c.numbers.empty() && c.ints.empty());
    }
    LoaderCall const& ffd = loader.calls[4];
    EXPECT_EQ(ffd.op, "createFFD");
    ASSERT_EQ(ffd.points.size(), 27u);
    for (std::size_t i = 0; i < 27; ++i)
        expectNear(ffd.points[i], lattice[i], 0.0);
}

TEST(VdrToVd4Loader, AHyperpatchOfNoLatticeHoldsItsChildrenInANullAndSaysWhy) {
    // The classic hyperpatch bends nothing with these and draws its children as they are; the
    // host's deformation cannot take them, so a null stands in its place.
    struct Row {
        std::size_t points;
        char const* why;
    } const rows[] = {
        {0, "an empty list (Size 0, a negative Size, a Size of nan)"},
        {1, "one point"},
        {10, "ten points, between 2 and 3 a side"},
        {126, "one past 5 a side"},
        {1000, "10 a side, past the largest lattice"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        CapturedMessages messages;
        RecordingConverter loader;
        vd::ComponentParams const params = paramsNamed("Patch", scaledAndMoved(1.0, {0, 0, 5}));
        EXPECT_EQ(loader.createClassicHyperpatch(params, std::vector<Point>(row.points, Point(0.5, 0.5, 0.5))),
                  "Patch");
        ASSERT_EQ(loader.calls.size(), 1u);
        EXPECT_EQ(loader.calls[0].op, "createNull");
        expectNear(loader.calls[0].matrix * Point(0, 0, 0), Point(0, 0, 5));
        EXPECT_THAT(messages.warnings,
                    ElementsAre("HyperPatch \"Patch\": " + std::to_string(row.points) +
                                " patch points are no lattice of 8, 27, 64 or 125; its children come in undeformed"));
    }
}

TEST(VdrToVd4Loader, AFailedCreationReachesTheCaller) {
    RecordingConverter loader;
    loader.refuse = {"P"};
    EXPECT_EQ(loader.createClassicSimple(paramsNamed("P")), "");
    EXPECT_EQ(loader.createClassicWreath(paramsNamed("P"), 5, 1), "");
}

// Hydra

TEST(VdrToVd4Loader, AHydraWithPlainCurvesKeepsThemInTheClassicOrder) {
    RecordingConverter loader;
    vd::CurveParam const spin(0, 1, 0.1, 0.2, "id"), turn(0, 2, 0.3, 0.4, "id"), tilt(0, 3, 0.5, 0.6, "id"),
        scale(0, 4, 0.7, 0.8, "id");
    EXPECT_EQ(loader.createClassicHydra(paramsNamed("H"), 3.0, 5.7, spin, turn, tilt, scale), "H");
    LoaderCall const h = loader.callsOf("createHydra").at(0);
    EXPECT_THAT(h.numbers, ElementsAre(5.0, 0.0));
    EXPECT_THAT(h.flags, ElementsAre(false));
    EXPECT_THAT(h.ints, ElementsAre(1));
    ASSERT_EQ(h.curves.size(), 4u);
    // ring = tilt, bend = turn, spin, scale: all unchanged.
    EXPECT_EQ(h.curves[0], tilt);
    EXPECT_EQ(h.curves[1], turn);
    EXPECT_EQ(h.curves[2], spin);
    EXPECT_EQ(h.curves[3], scale);
}

TEST(VdrToVd4Loader, AHydraTurnCurveWithAnInnerVertexIsSummedIntoAngles) {
    // Ends 0 and 1, inner 0.3, n = 4: c0 = 0, inc = 0.25; the angles 0, 0.25, 0.75, 1.5.
    RecordingConverter loader;
    vd::CurveParam const turn(0, 1, 0.0, 0.3, 1.0, vd::InterpSmooth);
    vd::CurveParam const flat(0, 1, 0, 0, "id");
    loader.createClassicHydra(paramsNamed("H"), 1.0, 4.0, flat, turn, flat, flat);
    vd::CurveParam const bend = loader.callsOf("createHydra").at(0).curves[1];
    expectVertices(bend, -0.2, 1.7, {{0, 0}, {1.0 / 3, 0.25}, {2.0 / 3, 0.75}, {1, 1.5}}, "summed turn");
    EXPECT_EQ(bend.getCv(1)->getInterpolation(), vd::InterpSmooth);
    EXPECT_EQ(bend.getCv(2)->getInterpolation(), vd::InterpSmooth);
}

TEST(VdrToVd4Loader, HydraAccumulationFollowsItsClosedForm) {
    // acc_k = c0 (k + 1) + inc k (k + 1) / 2 with inc = c0 + (c1 - c0) / n, at x = k / (K - 1).
    struct Row {
        double n, c0, mid, c1;
        char const* why;
    };
    Row const rows[] = {
        {7.5, 0.2, 0.9, -0.4, "a fractional count and a falling increment"},
        {12.0, -0.1, 0.3, 0.5, "a negative start"},
        {2.0, 1.0, -2.0, 3.0, "two copies: the ends only"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        RecordingConverter loader;
        vd::CurveParam const spin(-5, 5, row.c0, row.mid, row.c1, vd::InterpSmooth);
        vd::CurveParam const flat(0, 1, 0, 0, "id");
        loader.createClassicHydra(paramsNamed("H"), 1.0, row.n, spin, flat, flat, flat);
        vd::CurveParam const got = loader.callsOf("createHydra").at(0).curves[2];
        int const K = static_cast<int>(std::floor(row.n));
        double const inc = row.c0 + (row.c1 - row.c0) / row.n;
        std::vector<std::pair<double, double>> expected;
        double lo = 0.0, hi = 0.0;
        for (int k = 0; k < K; ++k) {
            double const acc = row.c0 * (k + 1) + inc * k * (k + 1) / 2.0;
            expected.emplace_back(double(k) / (K - 1), acc);
            lo = std::min(lo, acc);
            hi = std::max(hi, acc);
        }
        expectVertices(got, lo - 0.2, hi + 0.2, expected, "spin", 1e-12);
    }
}

TEST(VdrToVd4Loader, AHydraOfAtMostOneCopyGetsAConstantAngleNotADivisionByZero) {
    for (double const n : {1.0, 0.5, 0.0, -3.0, 1.9}) {
        SCOPED_TRACE(n);
        RecordingConverter loader;
        vd::CurveParam const turn(0, 1, 0.4, 0.3, 1.0, vd::InterpSmooth);
        vd::CurveParam const flat(0, 1, 0, 0, "id");
        loader.createClassicHydra(paramsNamed("H"), 1.0, n, flat, turn, flat, flat);
        LoaderCall const h = loader.callsOf("createHydra").at(0);
        ASSERT_TRUE(finiteCall(h));
        // The single copy's angle is c0.
        expectVertices(h.curves[1], -0.2, 0.6, {{0, 0.4}, {1, 0.4}}, "one copy");
    }
}

TEST(VdrToVd4Loader, AHydraWithAHugeCountStaysBounded) {
    RecordingConverter loader;
    vd::CurveParam const turn(0, 1, 0.0, 0.3, 1.0, vd::InterpSmooth);
    vd::CurveParam const flat(0, 1, 0, 0, "id");
    loader.createClassicHydra(paramsNamed("H"), 1.0, 1e15, flat, turn, flat, flat);
    LoaderCall const h = loader.callsOf("createHydra").at(0);
    EXPECT_EQ(h.numbers[0], 1e15);
    EXPECT_LE(h.curves[1].getCvCount(), unsigned(vd::countLimit));
}

// Wreath

TEST(VdrToVd4Loader, AWreathIsAHydraRingTurnedAQuarterAboutYFirst) {
    RecordingConverter loader;
    loader.createClassicWreath(paramsNamed("W", scaledAndMoved(2.0, {5, 6, 7})), 6.0, 3.0);
    LoaderCall const h = loader.callsOf("createHydra").at(0);
    EXPECT_THAT(h.numbers, ElementsAre(6.0, 3.0));
    EXPECT_THAT(h.flags, ElementsAre(false));
    EXPECT_THAT(h.ints, ElementsAre(0));
    // The turn takes x to -z and z to x before the scale and move.
    expectNear(h.matrix * Point(1, 0, 0), Point(5, 6, 5));
    expectNear(h.matrix * Point(0, 0, 1), Point(7, 6, 7));
    expectNear(h.matrix * Point(0, 1, 0), Point(5, 8, 7));
    expectConstant(h.curves[1], 0, pi, pi / 2, "bend");
    // Once around from a quarter turn, against the hydra's own sense; each copy spun back by a
    // quarter.
    expectVertices(h.curves[0], -3 * pi / 2, pi / 2, {{0, pi / 2}, {1, -3 * pi / 2}}, "ring");
    expectConstant(h.curves[2], 0, pi, pi / 2, "spin");
    expectConstant(h.curves[3], 0, 1, 1, "scale");

    // A fractional count: six copies on 6 / 6.9 of the circle.
    RecordingConverter fractional;
    fractional.createClassicWreath(paramsNamed("W"), 6.9, 1.0);
    LoaderCall const f = fractional.callsOf("createHydra").at(0);
    EXPECT_EQ(f.numbers[0], 6.0);
    double const end = pi / 2 - 2 * pi * 6.0 / 6.9;
    expectVertices(f.curves[0], end, pi / 2, {{0, pi / 2}, {1, end}}, "ring");
}

// The converted hydra against the classic one

/// The frames of the version-4 hydra that a recorded `createHydra` call sets up, in its parent's
/// space (the hydra's placement applied).
std::vector<mt::Matrix> versionFourFrames(LoaderCall const& h) {
    vd::HydraSettings s;
    s.number = h.numbers[0];
    s.radius = h.numbers[1];
    s.fractionalCount = h.flags[0];
    s.mode = h.ints[0];
    vd::CurveParam const growth(0, 1, 1, 1, "id");
    s.ringAngle = &h.curves[0];
    s.bendAngle = &h.curves[1];
    s.spinAngle = &h.curves[2];
    s.elementScale = &h.curves[3];
    s.nodeGrowth = &growth;
    std::vector<vd::Link> links;
    vd::hydraLinks(s, links);
    std::vector<mt::Matrix> out;
    for (vd::Link const& l : links)
        out.push_back(l.frame * h.matrix);
    return out;
}

double largestDifference(mt::Matrix const& a, mt::Matrix const& b) {
    double worst = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(a.at(r, c) - b.at(r, c)));
    return worst;
}

TEST(VdrToVd4Loader, AConvertedHydraWithPlainCurvesPlacesItsCopiesAsTheClassicHydra) {
    for (double const n : {5.0, 5.7, 1.0}) {
        SCOPED_TRACE(n);
        vd::CurveParam const spin(-4, 4, 0.1, 0.6, "id"), turn(-4, 4, 0.2, 1.1, "id"), tilt(-4, 4, -pi, pi, "id"),
            scale(0, 2, 1, 0.5, "id");
        RecordingConverter loader;
        loader.createClassicHydra(paramsNamed("H"), 1.0, n, spin, turn, tilt, scale);
        std::vector<mt::Matrix> const converted = versionFourFrames(loader.callsOf("createHydra").at(0));
        vd::ClassicHydraSettings c;
        c.number = n;
        c.spin = &spin;
        c.twist = &turn;
        c.fan = &tilt;
        c.scale = &scale;
        std::vector<vd::Link> classic;
        vd::classicHydraLinks(c, classic);
        ASSERT_EQ(converted.size(), classic.size());
        for (std::size_t i = 0; i < classic.size(); ++i)
            EXPECT_LT(largestDifference(converted[i], classic[i].frame), 1e-12) << i;
    }
}

TEST(VdrToVd4Loader, AConvertedWreathPlacesItsCopiesAsTheClassicWreath) {
    // The classic copy i stands at (r sin b, r cos b, 0), b = 2 pi i / n, turned by -b about z:
    // from +y towards +x, floor(n) copies 2 pi / n apart, a fractional n leaving a gap after the
    // last. The converted ring holds the same frames, each copy's own turn included.
    for (double const n : {6.0, 6.5, 4.0, 1.0, 2.0}) {
        SCOPED_TRACE(n);
        RecordingConverter loader;
        loader.createClassicWreath(paramsNamed("W"), n, 3.0);
        std::vector<mt::Matrix> const converted = versionFourFrames(loader.callsOf("createHydra").at(0));
        std::vector<vd::Link> classic;
        vd::classicWreathLinks(n, 3.0, 1, 1, 1, classic);
        ASSERT_EQ(converted.size(), classic.size());
        ASSERT_EQ(converted.size(), std::size_t(std::floor(n)));
        for (std::size_t i = 0; i < classic.size(); ++i) {
            double const b = 2 * pi * double(i) / n;
            expectNear(classic[i].frame.getPosition(), Point(3 * std::sin(b), 3 * std::cos(b), 0), 1e-12);
            expectNear(converted[i] * Point(0, 0, 0), Point(3 * std::sin(b), 3 * std::cos(b), 0), 1e-12);
            // A point one unit out along the copy's own x: turned by -b as the copy is.
            expectNear(converted[i] * Point(1, 0, 0),
                       Point(3 * std::sin(b) + std::cos(b), 3 * std::cos(b) - std::sin(b), 0), 1e-12);
            EXPECT_LT(largestDifference(converted[i], classic[i].frame), 1e-12) << i;
        }
    }
}

// Read from plant-file text

TEST(VdrToVd4Loader, PlantFileHydraWreathPruneAndHyperpatchArguments) {
    {
        Conversion c;
        c.create(componentStruct("Hydra", "Number {5.7,1,500}\nSpin 0.1,0.2,\"id\",-1,1\n"
                                          "Twist 0.3,0.4,\"id\",-1,1\nFan 0.5,0.6,\"id\",0,3"));
        LoaderCall const& h = c.call("createHydra");
        EXPECT_THAT(h.numbers, ElementsAre(5.0, 0.0));
        // Ranges make curves without inner vertices: they pass unchanged.
        expectVertices(h.curves[0], 0, 3, {{0, 0.5}, {1, 0.6}}, "ring from the fan");
        expectVertices(h.curves[1], -1, 1, {{0, 0.3}, {1, 0.4}}, "bend from the twist");
        expectVertices(h.curves[2], -1, 1, {{0, 0.1}, {1, 0.2}}, "spin");
    }
    {
        Conversion c;
        c.settings.setFloat(vd::ImportSetting::UnitScale, 10.0);
        c.create(componentStruct("Wreath", "Number {8,1,500}\nTranslation {2.5,0,10}"));
        EXPECT_THAT(c.call("createHydra").numbers, ElementsAre(8.0, 25.0));
    }
    {
        Conversion c;
        c.create(componentStruct("HyperPatch", pointBlock("Patch_Points", {{1, 2, 3}, {4, 5, 6}, {0, 0, 0}, {0, 0, 0},
                                                                           {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {7, 8, 9}})));
        LoaderCall const& f = c.call("createFFD");
        ASSERT_EQ(f.points.size(), 8u);
        expectNear(f.points[1], Point(4, 5, 6));
        expectNear(f.points[7], Point(7, 8, 9));
    }
    {
        Conversion c;
        EXPECT_EQ(c.create(componentStruct("Prune", "Method 3", "Type \"Box\"")), "A");
        EXPECT_EQ(c.call("createNull").name, "A");
    }
}

} // namespace

namespace {

/// The creations and insertions of a load in order: "op name" for the converter's own objects
/// and the branch, "child > parent" for an insertion.
std::vector<std::string> trace(RecordingConverter const& loader) {
    std::vector<std::string> out;
    for (LoaderCall const& c : loader.calls) {
        if (c.op == "insertUnder")
            out.push_back(c.name + " > " + (c.other.empty() ? "top" : c.other));
        else if (c.op.starts_with("create"))
            out.push_back(c.op.substr(6) + " " + c.name);
    }
    return out;
}

TEST(VdrToVd4Loader, AWalkedLeafHangsItsTropismAndLinkObjectBeforeItsChildren) {
    std::string const path = ::testing::TempDir() + "converter_leaf.vdr";
    std::ofstream(path, std::ios::binary)
        << "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"L\"\n}\n}\n"
           "Struct {\nName \"L\"\nLeaf {\nSegments 4\nPhototropism {\nSize 3\n0,0.5,0\n0.5,0.8,0\n1,0.3,0\n}\n"
           "Gravitropism {\nSize 2\n0,0,0\n1,0,0\n}\n}\n"
           "Primitive {\nType \"Tube\"\n}\nChildren {\n\"K\"\n}\n}\nStruct {\nName \"K\"\n}\n}\n";
    RecordingConverter loader;
    vd::ParameterSetData settings;
    loader.init(settings, 1.0);
    ASSERT_TRUE(loader.load(settings, path));
    std::vector<std::string> const got = trace(loader);
    auto at = [&](std::string const& line) {
        auto const it = std::find(got.begin(), got.end(), line);
        EXPECT_NE(it, got.end()) << line;
        return it - got.begin();
    };
    // The tropism hangs under the curvature spline, the link object third under the branch, the
    // child after it.
    EXPECT_LT(at("Curvature L_Curvature"), at("Tropism Phototropism"));
    EXPECT_LT(at("Tropism Phototropism"), at("Phototropism > L_Curvature"));
    EXPECT_LT(at("Branch L"), at("Null Standard_Link"));
    EXPECT_LT(at("Standard_Link > L"), at("K > L"));
    // A gravitropism of nothing pulls nothing.
    EXPECT_EQ(std::count(got.begin(), got.end(), "Tropism Gravitropism"), 0);
    EXPECT_FALSE(loader.hangsUnderItself());
    EXPECT_FALSE(loader.insertedAnUninserted());
    // The branch sweeps the walk's cross-section along the curvature spline.
    LoaderCall const branch = loader.callsOf("createBranch").at(0);
    EXPECT_EQ(branch.path, "L_Curvature");
    EXPECT_EQ(branch.other, loader.callsOf("createCircle").at(0).name);
}

} // namespace
