// The parameters of one placement: the node's stored values read in place under a layer with
// the placement's state. Each read must answer what a copy of the stored set with that state
// answers, which is the independent reference here.

#include <gtest/gtest.h>

#include "PlacementParameters.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSetData.h"
#include "vd/SceneGraph.h"

namespace {

/// A stored set with a value of every kind, some under reserved ids (which a placement must not
/// answer), and its own state, which the placement's must hide.
vd::ParameterSetData storedSet(vd::Node const& someNode) {
    vd::ParameterSetData p;
    p.setString(1, "name");
    p.setFloat(2, 2.5);
    p.setFloat(vd::ReservedId::Growth, 99.0);
    p.setInt(3, 7);
    p.setInt(vd::ReservedId::CopyIndex, 99);
    p.setVector(4, mt::Vector(1, 2, 3));
    p.setCurve(5, vd::CurveParam(0.0, 1.0, 0.25, 0.75, "id"));
    p.setBool(6, true);
    p.setObject(7, &someNode);
    p.setObject(vd::ReservedId::Primitive, &someNode);
    p.state6003 = 42.0;
    p.world = mt::translate<double>(mt::Vector(9, 9, 9));
    return p;
}

/// The placement's state, given to both the layer and the reference copy.
void setState(vd::ParameterSetData& p, vd::Node const* primitive) {
    p.setState(mt::xrotate<double>(0.5), mt::translate<double>(mt::Vector(1, 0, 0)), 3, 0.5, 0.25, 0.75, 2, 5);
    p.setPrimitive(primitive);
    p.setPrune(nullptr);
}

bool same(mt::BaseMatrix<double> const& a, mt::BaseMatrix<double> const& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.at(r, c) != b.at(r, c))
                return false;
    return true;
}

TEST(PlacementParameters, AnswersAsACopyWithTheStateWould) {
    vd::Node someNode, primitive;
    vd::ParameterSetData const stored = storedSet(someNode);
    vd::ParameterSetData copy(stored);
    setState(copy, &primitive);
    vd::PlacementParameters placed(stored);
    setState(placed.layer, &primitive);

    // Every kind, for stored ids, reserved ids and missing ids: value and `found` alike.
    for (long id : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 1004L, 1005L, 1006L, 1007L, 1120L, 6000L, 6001L, 6002L, 6003L,
                    6004L}) {
        bool a = false, b = false;
        EXPECT_EQ(placed.getString(id, &a), copy.getString(id, &b)) << id;
        EXPECT_EQ(a, b) << id;
        EXPECT_EQ(placed.getFloat(id, &a), copy.getFloat(id, &b)) << id;
        EXPECT_EQ(a, b) << id;
        EXPECT_EQ(placed.getInt(id, &a), copy.getInt(id, &b)) << id;
        EXPECT_EQ(a, b) << id;
        mt::Vector const va = placed.getVector(id, &a), vb = copy.getVector(id, &b);
        EXPECT_TRUE(va.x == vb.x && va.y == vb.y && va.z == vb.z) << id;
        EXPECT_EQ(a, b) << id;
        EXPECT_TRUE(same(placed.getMatrix(id, &a), copy.getMatrix(id, &b))) << id;
        EXPECT_EQ(a, b) << id;
        vd::CurveParam const* ca = placed.getCurve(id, &a);
        vd::CurveParam const* cb = copy.getCurve(id, &b);
        EXPECT_EQ(ca == nullptr, cb == nullptr) << id;
        if (ca && cb) {
            EXPECT_EQ(ca->evaluate(0.5), cb->evaluate(0.5)) << id;
        }
        EXPECT_EQ(a, b) << id;
        EXPECT_EQ(placed.getBool(id, &a), copy.getBool(id, &b)) << id;
        EXPECT_EQ(a, b) << id;
        EXPECT_EQ(placed.getObject(id, &a), copy.getObject(id, &b)) << id;
        EXPECT_EQ(a, b) << id;
    }
    // The stored curve is read where it is, not copied.
    EXPECT_EQ(placed.getCurve(5), stored.getCurve(5));
}

TEST(PlacementParameters, WritesStayInThePlacement) {
    vd::Node someNode;
    vd::ParameterSetData const stored = storedSet(someNode);
    vd::PlacementParameters placed(stored);

    // A write replaces the stored value for this placement only.
    EXPECT_TRUE(placed.setFloat(2, -1.0));
    EXPECT_TRUE(placed.setCurve(5, vd::CurveParam(0.0, 1.0, 1.0, 1.0, "id")));
    EXPECT_TRUE(placed.setString(10, "new"));
    EXPECT_EQ(placed.getFloat(2), -1.0);
    EXPECT_EQ(placed.getCurve(5)->evaluate(0.0), 1.0);
    EXPECT_EQ(placed.getString(10), "new");
    EXPECT_EQ(stored.getFloat(2), 2.5);
    EXPECT_EQ(stored.getCurve(5)->evaluate(0.0), 0.25);
    EXPECT_EQ(stored.getString(10), "");
}

} // namespace
