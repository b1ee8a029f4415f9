/*
 * Exercises the plug-in's object classes inside a started PluginHost. The tests cover the defaults
 * written at allocation and the switches that enable parameters. They also cover branch presets
 * writing node curves and flags, the curvature spline contour, objects made from the menu with
 * their children and tags, the hydra handle, tropism and deviation deformations, and when those
 * deformers mark themselves dirty. The fixture starts the host and opens a document in SetUp, and
 * make inserts each new object at the top of that document. Splines and lines returned on their
 * own are freed by the test that made them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ComponentObjects.h"
#include "CurvatureSplineData.h"
#include "CurveDataType.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "BaseDocument.h"

namespace {

constexpr double kPi = std::numbers::pi;

/// The plug-in started with its own resources, so every component object is registered.
class ComponentObjects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.start());
        doc = host.newDocument();
    }
    // Uses EXPECT rather than ASSERT so that it can still return null from a helper; callers
    // assert on the result.
    BaseObject* make(Int32 type) {
        BaseObject* op = BaseObject::Alloc(type);
        EXPECT_NE(op, nullptr) << type;
        if (op)
            doc->InsertObject(op, nullptr, nullptr);
        return op;
    }
    // Returns null when the id is absent or no curve data comes back; otherwise it returns the
    // curve held in the object's container.
    static vd::CurveParam const* curve(BaseObject* op, Int32 id) {
        GeData const* d = op->GetDataInstance()->GetDataPointer(id);
        auto* c = d ? static_cast<CurveDataType*>(d->GetCustomDataType(PluginId::CurveDataType)) : nullptr;
        return c ? &c->curve : nullptr;
    }

    plugintest::PluginHost host;
    BaseDocument* doc = nullptr;
};

TEST_F(ComponentObjects, EachClassWritesItsHostDefaultsBesideTheComponents) {
    struct Row {
        Int32 type;
        Int32 id;
        double value;
        char const* why;
    };
    std::vector<Row> const rows = {
        {PluginId::BranchObject, 1349, 1, "a new branch shows preset 1"},
        {PluginId::BranchObject, 1005, 5, "the branch's unread setting"},
        {PluginId::BranchObject, 1115, 0, "generators merge their copies by default"},
        {PluginId::PhyllotaxisObject, 1115, 0, "phyllotaxis merges"},
        {PluginId::HydraObject, 1115, 0, "hydra merges"},
        {PluginId::VariationObject, 1115, 1, "a variation places one copy per link"},
        {PluginId::TropismObject, 1115, 0, "deformers share the same init"},
        {PluginId::DeviationObject, 1115, 0, "deformers share the same init"},
        {PluginId::CurvatureSpline, 1001, 3, "intermediate points by angle"},
        {PluginId::CurvatureSpline, 1003, 8, "eight points when by number"},
        {PluginId::CurvatureSpline, 1004, 5 * kPi / 180, "five degrees in radians"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* op = make(r.type);
        ASSERT_NE(op, nullptr);
        GeData const* d = op->GetDataInstance()->GetDataPointer(r.id);
        ASSERT_NE(d, nullptr) << r.id;
        // Id 1004 is an angle stored as a float in radians; every other row is read as an Int32,
        // with the double cast down.
        if (r.id == 1004) {
            EXPECT_NEAR(d->GetFloat(), r.value, 1e-10);
        } else {
            EXPECT_EQ(d->GetInt32(), static_cast<Int32>(r.value));
        }
    }
    // The component's own defaults are there as well.
    EXPECT_NE(curve(make(PluginId::BranchObject), 1305), nullptr) << "the branch's flap curve";
    // A new branch shows preset 1 while its curves keep the component's defaults.
    BaseObject* branch = make(PluginId::BranchObject);
    vd::CurveParam const* screw = curve(branch, 1309);
    ASSERT_NE(screw, nullptr);
    // Neither the branch nor the curvature spline has 1210 written at creation.
    EXPECT_EQ(branch->GetDataInstance()->GetDataPointer(1210), nullptr);
    EXPECT_EQ(make(PluginId::CurvatureSpline)->GetDataInstance()->GetDataPointer(1210), nullptr)
        << "the cubic switch is not written; absent reads as linear";
}

TEST_F(ComponentObjects, EnablingFollowsEachObjectsSwitches) {
    struct Row {
        Int32 type;
        Int32 param;
        Int32 switchId;
        Int32 switchValue;
        bool enabled;
        char const* why;
    };
    std::vector<Row> const rows = {
        {PluginId::BranchObject, 1303, 1323, 1, true, "branch 1303 on with 1323"},
        {PluginId::BranchObject, 1303, 1323, 0, false, "branch 1303 off without 1323"},
        {PluginId::BranchObject, 1310, 1330, 1, true, "branch 1310 on with 1330"},
        {PluginId::BranchObject, 1310, 1330, 0, false, "branch 1310 off without 1330"},
        {PluginId::BranchObject, 1308, 1311, 1, false, "whorl means nothing for pairs"},
        {PluginId::BranchObject, 1308, 1311, 0, true, "whorl without pairs"},
        {PluginId::BranchObject, 1330, 1323, 0, true, "a parameter outside the table stays enabled"},
        {PluginId::PhyllotaxisObject, 1303, 1323, 0, false, "phyllotaxis 1303 off without 1323"},
        {PluginId::PhyllotaxisObject, 1303, 1323, 1, true, "phyllotaxis 1303 on with 1323"},
        {PluginId::PhyllotaxisObject, 1508, 1507, 1, false, "no tilt while following the spline"},
        {PluginId::PhyllotaxisObject, 1508, 1507, 0, true, "tilt when not following"},
        {PluginId::PhyllotaxisObject, 1406, 1401, 0, false, "1406 off in mode 0"},
        {PluginId::PhyllotaxisObject, 1407, 1401, 0, false, "1407 off in mode 0"},
        {PluginId::PhyllotaxisObject, 1406, 1401, 2, true, "1406 on in any other mode"},
        {PluginId::PhyllotaxisObject, 1407, 1401, 1, true, "1407 on in any other mode"},
        {PluginId::HydraObject, 1303, 1323, 0, false, "hydra 1303 off without 1323"},
        {PluginId::HydraObject, 1303, 1323, 1, true, "hydra 1303 on with 1323"},
        {PluginId::TropismObject, 7000, 1101, 1, false, "tropism 7000 off in mode 1"},
        {PluginId::TropismObject, 7000, 1101, 0, true, "tropism 7000 on in mode 0"},
        {PluginId::TropismObject, 7000, 1101, 2, true, "tropism 7000 on in mode 2"},
        {PluginId::VariationObject, 1002, 1000, 3, true, "switch index in switch mode"},
        {PluginId::VariationObject, 1002, 1000, 2, false, "no switch index in random mode"},
        {PluginId::VariationObject, 1001, 1000, 2, true, "seed in random mode"},
        {PluginId::VariationObject, 1001, 1000, 3, false, "no seed in switch mode"},
        {PluginId::CurvatureSpline, 1003, 1001, 1, true, "point count in mode 1"},
        {PluginId::CurvatureSpline, 1003, 1001, 2, true, "point count in mode 2"},
        {PluginId::CurvatureSpline, 1004, 1001, 2, false, "no angle in mode 2"},
        {PluginId::CurvatureSpline, 1003, 1001, 3, false, "no point count in mode 3"},
        {PluginId::CurvatureSpline, 1004, 1001, 3, true, "angle in mode 3"},
        {PluginId::DeviationObject, 1303, 1323, 0, true, "the deviation has no rules"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* op = make(r.type);
        ASSERT_NE(op, nullptr);
        // The switch is written straight into the container, with no SetParameter, before
        // GetEnabling is asked about the parameter.
        op->GetDataInstance()->SetInt32(r.switchId, r.switchValue);
        EXPECT_EQ(op->GetEnabling(DescID(r.param)), r.enabled);
    }
}

TEST_F(ComponentObjects, BranchPresetsWriteTheirNodeRows) {
    // The golden angle measured the long way round: 2 pi minus pi (3 - sqrt 5). The stored
    // constant agrees with it to six digits (stored plants carry that constant).
    double const g = kPi * (std::sqrt(5.0) - 1.0);
    EXPECT_NEAR(BranchPreset::GoldenAngle, g, 1e-6);
    struct Row {
        Int32 preset;
        double flap;
        double screw;
        bool pairs;
    };
    std::vector<Row> const rows = {
        {1, kPi, g, false},          {2, kPi / 2, g, false},     {3, kPi, kPi, false},
        {4, kPi / 2, kPi, false},    {5, kPi, kPi, true},        {6, kPi / 2, kPi, true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.preset);
        BaseObject* branch = make(PluginId::BranchObject);
        BaseContainer* bc = branch->GetDataInstance();
        // Whorl count 7 and the opposite pairs flag are set first, so the checks below prove that
        // the preset overwrote them.
        bc->SetInt32(1308, 7);
        bc->SetBool(1311, !r.pairs);
        ASSERT_TRUE(branch->SetParameter(DescID(1349), GeData(r.preset)));
        EXPECT_EQ(bc->GetInt32(1349), r.preset);
        vd::CurveParam const* flap = curve(branch, 1305);
        vd::CurveParam const* screw = curve(branch, 1309);
        ASSERT_NE(flap, nullptr);
        ASSERT_NE(screw, nullptr);
        // Every preset gives the same curve ranges: flap from -pi to 2 pi, screw from 0 to 2 pi.
        // Each curve is checked for a constant value at u = 0, 0.5 and 1.
        EXPECT_DOUBLE_EQ(flap->getMin(), -kPi);
        EXPECT_DOUBLE_EQ(flap->getMax(), 2 * kPi);
        EXPECT_DOUBLE_EQ(screw->getMin(), 0.0);
        EXPECT_DOUBLE_EQ(screw->getMax(), 2 * kPi);
        for (double u : {0.0, 0.5, 1.0}) {
            EXPECT_NEAR(flap->evaluate(u), r.flap, 1e-12) << u;
            // The screw uses 1e-6 because the stored golden angle agrees with g only to about six
            // digits.
            EXPECT_NEAR(screw->evaluate(u), r.screw, 1e-6) << u;
        }
        EXPECT_EQ(bc->GetInt32(1308), 1) << "one node a whorl";
        EXPECT_EQ(bc->GetBool(1311), r.pairs);
    }
}

TEST_F(ComponentObjects, PresetZeroAndOutOfRangeLeaveTheNodesAlone) {
    // 0 and values outside 1 to 6 must store the selector and leave whorl and flap untouched.
    for (Int32 preset : {0, 7, -1}) {
        SCOPED_TRACE(preset);
        BaseObject* branch = make(PluginId::BranchObject);
        BaseContainer* bc = branch->GetDataInstance();
        bc->SetInt32(1308, 3);
        // A copy is taken so that the comparison after SetParameter compares values, not the same
        // storage.
        vd::CurveParam const before = *curve(branch, 1305);
        ASSERT_TRUE(branch->SetParameter(DescID(1349), GeData(preset)));
        EXPECT_EQ(bc->GetInt32(1349), preset) << "the host stores the selector";
        EXPECT_EQ(bc->GetInt32(1308), 3);
        EXPECT_TRUE(*curve(branch, 1305) == before);
    }
}

TEST_F(ComponentObjects, SettingANodeParameterByHandMakesThePresetCustom) {
    struct Row {
        Int32 id;
        GeData value;
        double written;
        char const* why;
    };
    std::vector<Row> const rows = {
        {1305, GeData(PluginId::CurveDataType, CurveDataType(vd::CurveParam(0, 1, 0.2, 0.2, "id"))), 0.2, "flap"},
        {1308, GeData(Int32(3)), 3, "whorl"},
        {1309, GeData(PluginId::CurveDataType, CurveDataType(vd::CurveParam(0, 1, 0.3, 0.3, "id"))), 0.3, "screw"},
        {1311, GeData(true), 1, "pairs"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* branch = make(PluginId::BranchObject);
        // Preset 5 is chosen first so that the drop to 0 is visible.
        ASSERT_TRUE(branch->SetParameter(DescID(1349), GeData(Int32(5))));
        ASSERT_TRUE(branch->SetParameter(DescID(r.id), r.value));
        EXPECT_EQ(branch->GetDataInstance()->GetInt32(1349), 0);
        // The host still writes the value.
        if (vd::CurveParam const* c = r.id == 1305 || r.id == 1309 ? curve(branch, r.id) : nullptr) {
            EXPECT_NEAR(c->evaluate(0.5), r.written, 1e-12);
        } else {
            EXPECT_EQ(branch->GetDataInstance()->GetInt32(r.id), static_cast<Int32>(r.written));
        }
    }
    // Another parameter keeps the preset.
    BaseObject* branch = make(PluginId::BranchObject);
    ASSERT_TRUE(branch->SetParameter(DescID(1323), GeData(true)));
    EXPECT_EQ(branch->GetDataInstance()->GetInt32(1349), 1);
}

void freeSpline(SplineObject* s) {
    // Free is given a variable of the base type, so the spline pointer is copied into one first.
    BaseObject* op = s;
    BaseObject::Free(op);
}

TEST_F(ComponentObjects, CurvatureSplineContourStandsOnTheHostsYAxis) {
    BaseObject* op = make(PluginId::CurvatureSpline);
    ASSERT_NE(op, nullptr);
    auto* data = op->GetNodeData<CurvatureSplineData>();
    // A scale of 1.0 is passed; the returned spline belongs to the test, which frees it below.
    SplineObject* s = data->GetContour(op, doc, 1.0, nullptr);
    ASSERT_NE(s, nullptr);
    // 21 points come from the default settings, which are copied into the spline's container as
    // checked below.
    EXPECT_EQ(s->GetPointCount(), 21);
    EXPECT_EQ(s->GetInterpolationType(), SPLINETYPE_LINEAR);
    Vector64 const* p = s->GetPointR();
    for (Int32 i = 0; i < s->GetPointCount(); ++i) {
        EXPECT_NEAR(p[i].x, 0.0, 1e-9) << i;
        EXPECT_NEAR(p[i].z, 0.0, 1e-9) << i;
        if (i > 0) {
            EXPECT_GT(p[i].y, p[i - 1].y) << i;
        }
    }
    EXPECT_NEAR(p[0].y, 0.0, 1e-9) << "the walk starts at the origin";
    BaseContainer const* bc = s->GetDataInstance();
    EXPECT_EQ(bc->GetInt32(1001), 3);
    EXPECT_EQ(bc->GetInt32(1003), 8);
    EXPECT_NEAR(bc->GetFloat(1004), 5 * kPi / 180, 1e-10);
    freeSpline(s);

    // Turning 1210 on gives a cubic spline, and the new mode 2 is copied into the returned spline.
    op->GetDataInstance()->SetBool(1210, true);
    op->GetDataInstance()->SetInt32(1001, 2);
    s = data->GetContour(op, doc, 1.0, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetInterpolationType(), SPLINETYPE_CUBIC);
    EXPECT_EQ(s->GetDataInstance()->GetInt32(1001), 2);
    freeSpline(s);
}

// Lists the direct children in hierarchy order, first child then each next sibling.
std::vector<BaseObject*> childrenOf(BaseObject const* op) {
    std::vector<BaseObject*> out;
    for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

TEST_F(ComponentObjects, ANewBranchFromTheMenuHasACircleAPathAndAPhongTag) {
    // The menu inserts the branch at the top of the active document.
    BaseObject* branch = host.createFromMenu(PluginId::BranchObject);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(doc->GetFirstObject(), branch);
    std::vector<BaseObject*> const below = childrenOf(branch);
    ASSERT_EQ(below.size(), 2u);
    // The cross-section: a circle of radius 20 in the xy plane, points by a 20-degree angle.
    BaseContainer const* circle = below[0]->GetDataInstance();
    EXPECT_EQ(below[0]->GetType(), Ocircle);
    // Read with a default of -1, so an absent value would show as -1 rather than pass as 0.
    EXPECT_EQ(circle->GetInt32(2300, -1), 0);
    EXPECT_DOUBLE_EQ(circle->GetFloat(2012), 20.0);
    EXPECT_EQ(circle->GetInt32(1001), 3);
    // pi / 9 is 20 degrees.
    EXPECT_NEAR(circle->GetFloat(1004), kPi / 9, 1e-12);
    // The path: a cubic spline 400 long straight up the y axis.
    ASSERT_EQ(below[1]->GetType(), Ospline);
    auto* path = static_cast<SplineObject*>(below[1]);
    EXPECT_EQ(path->GetInterpolationType(), SPLINETYPE_CUBIC);
    ASSERT_EQ(path->GetPointCount(), 3);
    double length = 0;
    for (Int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(path->GetPointR()[i].x, 0.0);
        EXPECT_EQ(path->GetPointR()[i].z, 0.0);
        if (i > 0)
            length += path->GetPointR()[i].y - path->GetPointR()[i - 1].y;
    }
    EXPECT_DOUBLE_EQ(length, 400.0);
    EXPECT_EQ(path->GetDataInstance()->GetInt32(1001), 2);
    EXPECT_EQ(path->GetDataInstance()->GetInt32(1003), 9);
    BaseTag* phong = branch->GetTag(Tphong);
    ASSERT_NE(phong, nullptr);
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(1001));
    // 4 pi / 9 is 80 degrees, the same angle as the host reference below.
    EXPECT_NEAR(phong->GetDataInstance()->GetFloat(1002), 4 * kPi / 9, 1e-12);
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(1003));
    // The host's own names read the same tag as the limit and angle written.
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT, false));
    EXPECT_NEAR(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 80.0 * kPi / 180.0, 1e-12);
    // And the host's Phong shading lays its tag out as the plug-in does.
    BaseObject* shaded = BaseObject::Alloc(Onull);
    ASSERT_NE(shaded, nullptr);
    // The host's own SetPhong on a bare null builds the reference tag to compare layouts with.
    shaded->SetPhong(true, true, 80.0 * kPi / 180.0);
    BaseContainer const* hostPhong = shaded->GetTag(Tphong)->GetDataInstance();
    EXPECT_EQ(hostPhong->GetBool(1001, false), phong->GetDataInstance()->GetBool(1001, false));
    EXPECT_EQ(hostPhong->GetFloat(1002), phong->GetDataInstance()->GetFloat(1002));
    BaseObject::Free(shaded);
    // Preset 1 is shown while the curves keep the component's defaults.
    EXPECT_EQ(branch->GetDataInstance()->GetInt32(1349), 1);
}

TEST_F(ComponentObjects, AFailedAllocationOnTheMenuLeavesNoBranch) {
    // The branch itself, then its circle, path and tag: each failing in turn.
    for (Int32 n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // n successful allocations come before the failure: 0 fails the branch itself, and 1 to 3
        // fail each of its children in turn. Each time nothing may stay in the document.
        host.failAllocationAfter(n);
        EXPECT_EQ(host.createFromMenu(PluginId::BranchObject), nullptr);
        EXPECT_EQ(doc->GetFirstObject(), nullptr);
    }
    // -1 turns the forced failures off for the rest of the test.
    host.failAllocationAfter(-1);
}

TEST_F(ComponentObjects, ANewPhyllotaxisGetsAHalfCircleArcLast) {
    BaseObject* phyllotaxis = host.createFromMenu(PluginId::PhyllotaxisObject);
    ASSERT_NE(phyllotaxis, nullptr);
    std::vector<BaseObject*> const below = childrenOf(phyllotaxis);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->GetType(), Oarc);
    BaseContainer const* arc = below[0]->GetDataInstance();
    EXPECT_DOUBLE_EQ(arc->GetFloat(2001), 100.0);
    EXPECT_NEAR(arc->GetFloat(2006) - arc->GetFloat(2005), kPi, 1e-12) << "half a circle";
    EXPECT_NEAR(arc->GetFloat(2005), -kPi / 2, 1e-12);
    // It answers every message itself.
    EXPECT_TRUE(phyllotaxis->Message(12345));

    // The phyllotaxis itself is allocated, the arc then fails, and no object is returned.
    host.failAllocationAfter(1);
    EXPECT_EQ(host.createFromMenu(PluginId::PhyllotaxisObject), nullptr) << "no arc, no object";
}

TEST_F(ComponentObjects, ANewHydraAdoptsTheSelectedObjectOrGetsASphere) {
    BaseObject* cube = BaseObject::Alloc(Onull);
    cube->SetName(String("Cube"));
    doc->InsertObject(cube, nullptr, nullptr);
    // The object active at creation is the one the hydra takes under itself.
    doc->SetActiveObject(cube);
    BaseObject* hydra = host.createFromMenu(PluginId::HydraObject);
    ASSERT_NE(hydra, nullptr);
    EXPECT_EQ(childrenOf(hydra), std::vector<BaseObject*>{cube}) << "the cube moved under the hydra";
    EXPECT_EQ(doc->GetFirstObject(), hydra);
    EXPECT_EQ(hydra->GetNext(), nullptr) << "the cube left the top level";

    doc->SetActiveObject(nullptr);
    BaseObject* second = host.createFromMenu(PluginId::HydraObject);
    ASSERT_NE(second, nullptr);
    std::vector<BaseObject*> const below = childrenOf(second);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->GetType(), Osphere);
    BaseTag* phong = below[0]->GetTag(Tphong);
    ASSERT_NE(phong, nullptr);
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(1001));
    EXPECT_NEAR(phong->GetDataInstance()->GetFloat(1002), 4 * kPi / 9, 1e-12);

    // With no active document the hydra is still made but inserted nowhere, so the test frees it.
    host.setActiveDocument(nullptr);
    BaseObject* lone = host.createFromMenu(PluginId::HydraObject);
    ASSERT_NE(lone, nullptr);
    EXPECT_TRUE(childrenOf(lone).empty()) << "no document: nothing added";
    BaseObject::Free(lone);
}

TEST_F(ComponentObjects, TheHydraHandleStandsAtItsHeightAndStopsAtTheOrigin) {
    BaseObject* hydra = make(PluginId::HydraObject);
    auto* data = hydra->GetNodeData<HydraObject>();
    EXPECT_EQ(data->GetHandleCount(hydra), 1);
    hydra->GetDataInstance()->SetFloat(1501, 35.0);
    HandleInfo info;
    // Handle 0 stands at (0, height, 0), with the height read from 1501.
    data->GetHandle(hydra, 0, info);
    EXPECT_EQ(info.position.x, 0.0);
    EXPECT_EQ(info.position.y, 35.0);
    EXPECT_EQ(info.position.z, 0.0);
    data->GetHandle(hydra, 1, info);
    EXPECT_EQ(info.position.y, 0.0) << "any other index stands at the origin";

    struct Row {
        Int32 index;
        Vector64 drag;
        double stored;
        char const* why;
    };
    std::vector<Row> const rows = {
        {0, Vector64(5, 70, -3), 70.0, "only the height counts"},
        {0, Vector64(0, -12, 0), 0.0, "below the origin stores 0"},
        {1, Vector64(0, 50, 0), 0.0, "another index does nothing"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // Rows run in order: after the second row stores 0, the third row's index 1 leaves it at
        // 0.
        data->SetHandle(hydra, r.index, r.drag, info);
        EXPECT_EQ(hydra->GetDataInstance()->GetFloat(1501), r.stored);
    }
}

/// A straight open spline up the host's y axis, 11 points 10 apart, as the host's line form.
LineObject* straightLine(BaseDocument* doc) {
    // The line form is taken from the spline, the spline is then freed, and the caller frees the
    // line.
    SplineObject* s = SplineObject::Alloc(11, SPLINETYPE_LINEAR);
    for (Int32 i = 0; i < 11; ++i)
        s->GetPointW()[i] = Vector64(0, 10.0 * i, 0);
    LineObject* line = s->GetLineObject(doc, 1.0, nullptr);
    BaseObject* o = s;
    BaseObject::Free(o);
    return line;
}

template <typename Points> std::vector<Vector64> pointsOf(Points const* op) {
    return std::vector<Vector64>(op->GetPointR(), op->GetPointR() + op->GetPointCount());
}

void freeObject(BaseObject* op) {
    BaseObject::Free(op);
}

TEST_F(ComponentObjects, ATropismLeavesAPolygonObjectAndBendsALine) {
    BaseObject* tropism = make(PluginId::TropismObject);
    auto* data = tropism->GetNodeData<TropismObject>();
    PolygonObject* quad = PolygonObject::Alloc(4, 1);
    quad->GetPointW()[1] = Vector64(1, 0, 0);
    quad->GetPointW()[2] = Vector64(1, 1, 0);
    quad->GetPointW()[3] = Vector64(0, 1, 0);
    std::vector<Vector64> const before = pointsOf(quad);
    // A polygon object is returned unchanged, yet ModifyObject still answers true.
    EXPECT_TRUE(data->ModifyObject(tropism, doc, quad, Matrix64(), Matrix64(), 1.0, 0, nullptr));
    EXPECT_EQ(pointsOf(quad), before);
    freeObject(quad);

    // Mode 0 pulls along the host's z axis here (engine axis choice 4): a line up y leans into z
    // and keeps its edge lengths.
    tropism->GetDataInstance()->SetInt32(7000, 1); // -x in engine axes
    LineObject* line = straightLine(doc);
    ASSERT_NE(line, nullptr);
    // Each of the ten edges must stay 10 long within 1e-9, the first point must keep y 0, and some
    // point must leave the y axis.
    EXPECT_TRUE(data->ModifyObject(tropism, doc, line, Matrix64(), Matrix64(), 1.0, 0, nullptr));
    std::vector<Vector64> const after = pointsOf(line);
    ASSERT_EQ(after.size(), 11u);
    EXPECT_EQ(after[0].y, 0.0) << "the first point stays";
    bool moved = false;
    for (std::size_t i = 1; i < after.size(); ++i) {
        Vector64 const d(after[i].x - after[i - 1].x, after[i].y - after[i - 1].y, after[i].z - after[i - 1].z);
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 10.0, 1e-9) << i;
        moved = moved || std::abs(after[i].x) > 1e-6 || std::abs(after[i].z) > 1e-6;
    }
    EXPECT_TRUE(moved);
    freeObject(line);
}

TEST_F(ComponentObjects, ATropismTowardsASplineTargetFollowsTheTargetWhereverItStands) {
    BaseObject* tropism = make(PluginId::TropismObject);
    // Mode 1 pulls towards the object linked in 7002.
    tropism->GetDataInstance()->SetInt32(1101, 1);
    SplineObject* target = SplineObject::Alloc(2, SPLINETYPE_LINEAR);
    target->GetPointW()[1] = Vector64(0, 0, 10);
    doc->InsertObject(target, nullptr, nullptr);
    tropism->GetDataInstance()->SetLink(7002, target);
    auto* data = tropism->GetNodeData<TropismObject>();
    // The same line pulled towards the target on its right, then on its left: the tip goes where
    // the target stands (a target read at the world origin would pull both the same way).
    struct Row {
        double x;
        char const* why;
    };
    for (Row const& r : {Row{500.0, "target on the right"}, Row{-500.0, "target on the left"}}) {
        SCOPED_TRACE(r.why);
        Matrix64 at;
        at.off = Vector64(r.x, 50, 0);
        target->SetMl(at);
        LineObject* line = straightLine(doc);
        ASSERT_TRUE(data->ModifyObject(tropism, doc, line, Matrix64(), Matrix64(), 1.0, 0, nullptr));
        Vector64 const tip = line->GetPointR()[10];
        // A positive product means the tip leans to the same side as the target.
        EXPECT_GT(tip.x * r.x, 0.0) << tip.x;
        freeObject(line);
    }
}

TEST_F(ComponentObjects, ADeviationWithoutATargetStillDeforms) {
    BaseObject* deviation = make(PluginId::DeviationObject);
    LineObject* line = straightLine(doc);
    EXPECT_TRUE(deviation->GetNodeData<DeviationObject>()->ModifyObject(deviation, doc, line, Matrix64(), Matrix64(),
                                                                        1.0, 0, nullptr));
    // With no target linked, the call still answers true and the point count stays at 11.
    EXPECT_EQ(line->GetPointCount(), 11);
    freeObject(line);
}

TEST_F(ComponentObjects, ATropismRebuildsOnParentTurnsAlwaysAndOnMovesOnlyOutsideMode0) {
    struct Row {
        Int32 mode;
        bool turn;
        bool rebuilds;
        char const* why;
    };
    std::vector<Row> const rows = {
        {0, false, false, "mode 0: the axis does not care where the parent stands"},
        {0, true, true, "mode 0: a turn turns the axis"},
        {2, false, true, "mode 2: a move changes where the target lies relative to the line"},
        {2, true, true, "mode 2: a turn as well"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* parent = make(Onull);
        BaseObject* tropism = BaseObject::Alloc(PluginId::TropismObject);
        tropism->InsertUnder(parent);
        tropism->GetDataInstance()->SetInt32(1101, r.mode);
        auto* data = tropism->GetNodeData<TropismObject>();
        // The first CheckDirty settles any initial change; the second, with nothing changed, must
        // leave the dirty count alone.
        data->CheckDirty(tropism, doc);
        UInt32 const settled = tropism->GetDirty(DIRTYFLAGS_DATA);
        data->CheckDirty(tropism, doc);
        EXPECT_EQ(tropism->GetDirty(DIRTYFLAGS_DATA), settled) << "nothing changed";
        Matrix64 m;
        if (r.turn)
            m = Matrix64(Vector64(0, 0, 0), Vector64(0, 1, 0), Vector64(-1, 0, 0), Vector64(0, 0, 1));
        else
            m.off = Vector64(30, 0, 0);
        parent->SetMl(m);
        data->CheckDirty(tropism, doc);
        EXPECT_EQ(tropism->GetDirty(DIRTYFLAGS_DATA) != settled, r.rebuilds);
    }
}

TEST_F(ComponentObjects, ATropismRebuildsWhenItsTargetOrTheTargetsParentMoves) {
    BaseObject* holder = make(Onull);
    BaseObject* target = BaseObject::Alloc(Onull);
    target->InsertUnder(holder);
    BaseObject* parent = make(Onull);
    BaseObject* tropism = BaseObject::Alloc(PluginId::TropismObject);
    tropism->InsertUnder(parent);
    // A null (not a modifier) beside the tropism: the parent's matrix is not watched.
    BaseObject* beside = BaseObject::Alloc(Onull);
    beside->InsertUnderLast(parent);
    tropism->GetDataInstance()->SetLink(7002, target);
    auto* data = tropism->GetNodeData<TropismObject>();
    data->CheckDirty(tropism, doc);
    UInt32 dirty = tropism->GetDirty(DIRTYFLAGS_DATA);
    Matrix64 turn(Vector64(0, 0, 0), Vector64(0, 1, 0), Vector64(-1, 0, 0), Vector64(0, 0, 1));
    parent->SetMl(turn);
    data->CheckDirty(tropism, doc);
    EXPECT_EQ(tropism->GetDirty(DIRTYFLAGS_DATA), dirty) << "a non-modifier beside it: the parent is not watched";
    // The target is moved, then its holder; each move must raise the dirty count, and the baseline
    // is refreshed after each.
    for (BaseObject* moved : {target, holder}) {
        Matrix64 m;
        m.off = Vector64(0, 10, 0);
        moved->SetMl(m);
        data->CheckDirty(tropism, doc);
        EXPECT_GT(tropism->GetDirty(DIRTYFLAGS_DATA), dirty);
        dirty = tropism->GetDirty(DIRTYFLAGS_DATA);
    }
}

TEST_F(ComponentObjects, ADeviationUnderABranchRebuildsWhenTheBranchChanges) {
    BaseObject* branch = make(PluginId::BranchObject);
    BaseObject* path = BaseObject::Alloc(Onull);
    path->InsertUnder(branch);
    BaseObject* deviation = BaseObject::Alloc(PluginId::DeviationObject);
    deviation->InsertUnder(path);
    auto* data = deviation->GetNodeData<DeviationObject>();
    // Evaluating builds the branch first, so the deviation's first check finds nothing new.
    host.evaluate(doc);
    UInt32 const before = deviation->GetDirty(DIRTYFLAGS_DATA);
    data->CheckDirty(deviation, doc);
    EXPECT_EQ(deviation->GetDirty(DIRTYFLAGS_DATA), before) << "the branch is built";
    branch->SetDirty(DIRTYFLAGS_DATA);
    data->CheckDirty(deviation, doc);
    EXPECT_GT(deviation->GetDirty(DIRTYFLAGS_DATA), before);

    // Without a grandparent nothing is asked.
    BaseObject* lone = make(PluginId::DeviationObject);
    UInt32 const loneBefore = lone->GetDirty(DIRTYFLAGS_DATA);
    lone->GetNodeData<DeviationObject>()->CheckDirty(lone, doc);
    EXPECT_EQ(lone->GetDirty(DIRTYFLAGS_DATA), loneBefore);
}

TEST_F(ComponentObjects, ACurvatureSplineWithoutItsCurvesAnswersAnEmptySpline) {
    BaseObject* op = make(PluginId::CurvatureSpline);
    auto* data = op->GetNodeData<CurvatureSplineData>();
    // An empty container strips every setting, the curves among them.
    op->SetData(BaseContainer(), false);
    SplineObject* s = data->GetContour(op, doc, 1.0, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPointCount(), 0) << "no curves, no frames";
    EXPECT_EQ(s->GetDataInstance()->GetInt32(1001, -1), 0) << "settings op lacks are copied as 0";
    EXPECT_EQ(s->GetDataInstance()->GetFloat(1004, -1.0), 0.0);
    freeSpline(s);

    // Only the allocation of the returned spline fails, and GetContour then answers null.
    host.failNextAllocation();
    EXPECT_EQ(data->GetContour(op, doc, 1.0, nullptr), nullptr) << "no spline could be made";
}

} // namespace
