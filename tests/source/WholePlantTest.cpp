#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ComponentObjects.h"
#include "CurveDataType.h"
#include "PluginHost.h"
#include "PluginIds.h"

// Plants built in the stand-in host the way a user builds them, evaluated by its document: the
// deformers run on the splines they sit under, as the host runs them.

namespace {

constexpr double kPi = std::numbers::pi;

class Plants : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.start());
        doc = host.newDocument();
    }
    /// A new object of the type as the last child of parent.
    static BaseObject* under(BaseObject* parent, Int32 type) {
        BaseObject* op = BaseObject::Alloc(type);
        EXPECT_NE(op, nullptr) << type;
        if (op)
            op->InsertUnderLast(parent);
        return op;
    }
    /// A small square leaf in the host's xy plane, 4 points.
    static PolygonObject* leaf() {
        PolygonObject* p = PolygonObject::Alloc(4, 1);
        p->GetPointW()[1] = Vector64(4, 0, 0);
        p->GetPointW()[2] = Vector64(4, 4, 0);
        p->GetPointW()[3] = Vector64(0, 4, 0);
        p->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
        p->SetName(String("Leaf"));
        return p;
    }
    /// A straight linear spline up the host's y axis at the document's top, 11 points 10 apart.
    SplineObject* upright() {
        SplineObject* s = SplineObject::Alloc(11, SPLINETYPE_LINEAR);
        for (Int32 i = 0; i < 11; ++i)
            s->GetPointW()[i] = Vector64(0, 10.0 * i, 0);
        doc->InsertObject(s, nullptr, nullptr);
        return s;
    }
    static LineObject* lineOf(BaseObject* spline) { return static_cast<LineObject*>(host::deformedForm(spline)); }

    plugintest::PluginHost host;
    BaseDocument* doc = nullptr;
};

/// Every polygon point of op's hierarchy in the world, op standing at m.
void worldPoints(BaseObject const* op, Matrix64 const& m, std::vector<Vector64>& out) {
    Matrix64 const here = m * op->GetMl();
    if (op->GetType() == Opolygon) {
        auto const* p = static_cast<PolygonObject const*>(op);
        for (Int32 i = 0; i < p->GetPointCount(); ++i)
            out.push_back(here * p->GetPointR()[i]);
    }
    for (BaseObject const* c = op->GetDown(); c; c = c->GetNext())
        worldPoints(c, here, out);
}

/// The points of a generator's cache in the world.
std::vector<Vector64> cachePoints(BaseObject const* generator) {
    std::vector<Vector64> out;
    if (BaseObject const* cache = generator->GetCache())
        worldPoints(cache, generator->GetMg(), out);
    return out;
}

double meanX(std::vector<Vector64> const& points) {
    double sum = 0.0;
    for (Vector64 const& p : points)
        sum += p.x;
    return points.empty() ? 0.0 : sum / static_cast<double>(points.size());
}

bool allFinite(std::vector<Vector64> const& points) {
    for (Vector64 const& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

TEST_F(Plants, ABranchWithALeafyPhyllotaxisLeansTowardsTheTropismOnItsPath) {
    // The user's steps: a branch from the menu (circle and path), a phyllotaxis from the menu
    // (its arc) with a leaf, dropped onto the branch as the node object, and a tropism put under
    // the path, pulling towards +x.
    BaseObject* branch = host.createFromMenu(PluginId::BranchObject);
    ASSERT_NE(branch, nullptr);
    BaseObject* path = branch->GetDown()->GetNext();
    ASSERT_NE(path, nullptr);
    BaseObject* phyllotaxis = host.createFromMenu(PluginId::PhyllotaxisObject);
    ASSERT_NE(phyllotaxis, nullptr);
    phyllotaxis->GetDataInstance()->SetFloat(1500, 12.0);
    leaf()->InsertUnderLast(phyllotaxis);
    phyllotaxis->InsertUnderLast(branch);
    branch->GetDataInstance()->SetFloat(1301, 4.0);
    branch->SetDirty(DIRTYFLAGS_DATA);

    host.evaluate(doc);
    std::vector<Vector64> const straight = cachePoints(branch);
    ASSERT_FALSE(straight.empty());
    EXPECT_TRUE(allFinite(straight));
    // Without a tropism the tube stands on the y axis; its points reach out by the radius and
    // the leaves around it.
    UInt32 const straightLine = lineOf(path)->serial();

    BaseObject* tropism = under(path, PluginId::TropismObject);
    ASSERT_NE(tropism, nullptr);
    tropism->GetDataInstance()->SetInt32(7000, 0); // +x, the same in engine and host axes
    host.evaluate(doc);

    LineObject* line = lineOf(path);
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->serial(), straightLine) << "the path's line was made anew with the tropism";
    // The path from the menu: 21 points 20 apart up y (two spans of nine intermediate points).
    ASSERT_EQ(line->GetPointCount(), 21);
    Vector64 const* p = line->GetPointR();
    EXPECT_EQ(p[0], Vector64(0, 0, 0)) << "the root stays";
    for (Int32 i = 1; i < 21; ++i) {
        EXPECT_NEAR((p[i] - p[i - 1]).GetLength(), 20.0, 1e-9) << "edges keep their length " << i;
        EXPECT_NEAR(p[i].z, 0.0, 1e-9) << "the pull is in the xy plane " << i;
        EXPECT_GT(p[i].x, p[i - 1].x) << "every point leans further towards +x " << i;
    }
    // The first edge turns by atan(w), w = 0.2 (the strength) * 0.05 (its parameter span), the
    // pull being square to it.
    double const turn = std::atan(0.2 * 0.05);
    EXPECT_NEAR(p[1].x, 20 * std::sin(turn), 1e-9);
    EXPECT_NEAR(p[1].y, 20 * std::cos(turn), 1e-9);

    std::vector<Vector64> const bent = cachePoints(branch);
    ASSERT_FALSE(bent.empty());
    EXPECT_TRUE(allFinite(bent));
    EXPECT_EQ(bent.size(), straight.size()) << "bending changes places, not counts";
    EXPECT_GT(meanX(bent), meanX(straight) + 0.25 * p[20].x)
        << "the whole plant, tube and leaves, follows its path towards +x";

    // Taking the tropism away straightens the plant again.
    BaseObject::Free(tropism);
    host.evaluate(doc);
    std::vector<Vector64> const again = cachePoints(branch);
    ASSERT_EQ(again.size(), straight.size());
    EXPECT_NEAR(meanX(again), meanX(straight), 1e-9);
}

TEST_F(Plants, ADeviationUnderABranchsPathKinksItAtTheBranchsNodes) {
    BaseObject* branch = host.createFromMenu(PluginId::BranchObject);
    ASSERT_NE(branch, nullptr);
    BaseObject* path = branch->GetDown()->GetNext();
    BaseObject* deviation = under(path, PluginId::DeviationObject);
    ASSERT_NE(deviation, nullptr);
    host.evaluate(doc);
    LineObject* line = lineOf(path);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetPointCount(), 21);
    double off = 0.0;
    for (Int32 i = 0; i < 21; ++i)
        off = std::max(off, std::hypot(line->GetPointR()[i].x, line->GetPointR()[i].z));
    EXPECT_GT(off, 1.0) << "the path leaves the y axis at its kinks";
    EXPECT_TRUE(allFinite(cachePoints(branch)));

    // The branch's node count changes: the deviation's kinks follow.
    UInt32 const before = line->serial();
    host.evaluate(doc);
    EXPECT_EQ(lineOf(path)->serial(), before) << "nothing changed";
    branch->GetDataInstance()->SetFloat(1301, 3.0);
    branch->SetDirty(DIRTYFLAGS_DATA);
    host.evaluate(doc);
    EXPECT_NE(lineOf(path)->serial(), before);
}

TEST_F(Plants, ATropismUnderAPolygonObjectLeavesItUnchanged) {
    PolygonObject* quad = leaf();
    doc->InsertObject(quad, nullptr, nullptr);
    BaseObject* tropism = under(quad, PluginId::TropismObject);
    tropism->GetDataInstance()->SetInt32(7000, 0);
    host.evaluate(doc);
    auto const* deformed = static_cast<PolygonObject const*>(host::deformedForm(quad));
    ASSERT_NE(deformed, nullptr) << "the host ran the tropism on the object";
    ASSERT_EQ(deformed->GetPointCount(), 4);
    for (Int32 i = 0; i < 4; ++i)
        EXPECT_EQ(deformed->GetPointR()[i], quad->GetPointR()[i]) << i;
}

TEST_F(Plants, ASplinesTropismIsRedoneOnParentTurnsAlwaysAndOnMovesOnlyOutsideMode0) {
    struct Row {
        Int32 mode;
        bool turn;
        bool redone;
        char const* why;
    };
    std::vector<Row> const rows = {
        {0, false, false, "mode 0: a fixed axis does not care where the spline stands"},
        {0, true, true, "mode 0: turning the spline turns it against the axis"},
        {2, false, true, "mode 2: the target's place relative to the spline changed"},
        {2, true, true, "mode 2: a turn as well"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        SplineObject* s = SplineObject::Alloc(3, SPLINETYPE_LINEAR);
        s->GetPointW()[1] = Vector64(0, 10, 0);
        s->GetPointW()[2] = Vector64(0, 20, 0);
        doc->InsertObject(s, nullptr, nullptr);
        BaseObject* tropism = under(s, PluginId::TropismObject);
        tropism->GetDataInstance()->SetInt32(1101, r.mode);
        host.evaluate(doc);
        host.evaluate(doc);
        UInt32 const settled = lineOf(s)->serial();
        host.evaluate(doc);
        EXPECT_EQ(lineOf(s)->serial(), settled) << "nothing changed";
        Matrix64 m = s->GetMl();
        if (r.turn)
            m = MatrixRotZ(kPi / 2) * m;
        else
            m.off = Vector64(30, 0, 0);
        s->SetMl(m);
        // The spline's own matrix count moved, so its line is made anew in any case; what
        // counts is whether the tropism itself was marked.
        UInt32 const marks = tropism->GetDirty(DIRTYFLAGS_DATA);
        host.evaluate(doc);
        EXPECT_EQ(tropism->GetDirty(DIRTYFLAGS_DATA) != marks, r.redone);
    }
}

TEST_F(Plants, ATropismTowardsATurnedTargetSplineFollowsTheTargetsTangentInTheWorld) {
    // The target: a spline along its own x axis, turned a quarter about y (so that it runs along
    // the world's z, host rule 31) and moved off to the side.
    SplineObject* target = SplineObject::Alloc(2, SPLINETYPE_LINEAR);
    target->GetPointW()[0] = Vector64(0, 0, 0);
    target->GetPointW()[1] = Vector64(100, 0, 0);
    Matrix64 m = MatrixRotY(kPi / 2);
    m.off = Vector64(50, 0, 0);
    target->SetMl(m);
    doc->InsertObject(target, nullptr, nullptr);
    Vector64 const along = m.TransformVector(Vector64(1, 0, 0));

    SplineObject* s = upright();
    BaseObject* tropism = under(s, PluginId::TropismObject);
    tropism->GetDataInstance()->SetInt32(1101, 2);
    tropism->GetDataInstance()->SetLink(7002, target);
    host.evaluate(doc);
    Vector64 const tip = lineOf(s)->GetPointR()[10];
    // The line leans along the target's direction in the world, and only along it.
    Vector64 const side = tip - Vector64(0, tip.y, 0);
    ASSERT_GT(side.GetLength(), 1e-6);
    EXPECT_NEAR(Dot(side.GetNormalized(), along), 1.0, 1e-9) << side.x << " " << side.z;
}

TEST_F(Plants, ATropismTargetAboveTheTropismIsReadWithoutEvaluatingItAgain) {
    // A target is read for its matrices and its spline (a spline's own points, a generator's
    // contour), never through the deformation it sits in: a target that is the bent spline, the
    // tropism itself or the branch above ends with a finite line in one evaluation.
    struct Row {
        char const* why;
        int which; ///< 0 the bent spline, 1 the tropism, 2 the branch whose path it bends
        Int32 mode;
    } const rows[] = {
        {"the spline it bends, pulled towards", 0, 1},
        {"the spline it bends, followed along", 0, 2},
        {"the tropism itself", 1, 1},
        {"the branch above, pulled towards", 2, 1},
        {"the branch above, followed along", 2, 2},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* branch = BaseObject::Alloc(PluginId::BranchObject);
        doc->InsertObject(branch, nullptr, nullptr);
        under(branch, Ocircle);
        SplineObject* s = SplineObject::Alloc(11, SPLINETYPE_LINEAR);
        for (Int32 i = 0; i < 11; ++i)
            s->GetPointW()[i] = Vector64(0, 10.0 * i, 0);
        s->InsertUnderLast(branch);
        BaseObject* tropism = under(s, PluginId::TropismObject);
        tropism->GetDataInstance()->SetInt32(1101, r.mode);
        BaseObject* const targets[] = {s, tropism, branch};
        tropism->GetDataInstance()->SetLink(7002, targets[r.which]);
        host.evaluate(doc);
        LineObject* line = lineOf(s);
        ASSERT_NE(line, nullptr);
        for (Int32 i = 0; i < line->GetPointCount(); ++i) {
            Vector64 const p = line->GetPointR()[i];
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        }
        EXPECT_NE(branch->GetCache(), nullptr);
        BaseObject::Free(branch);
    }
}

TEST_F(Plants, ATropismTowardsASplinePrimitivePullsTowardsWhereItStands) {
    // A circle is a spline target too: its line stands at its world position.
    for (double x : {300.0, -300.0}) {
        SCOPED_TRACE(x);
        BaseObject* holder = BaseObject::Alloc(Onull);
        Matrix64 m;
        m.off = Vector64(x, 0, 0);
        holder->SetMl(m);
        doc->InsertObject(holder, nullptr, nullptr);
        BaseObject* circle = under(holder, Ocircle);
        circle->GetDataInstance()->SetFloat(2012, 5.0);
        SplineObject* s = upright();
        BaseObject* tropism = under(s, PluginId::TropismObject);
        tropism->GetDataInstance()->SetInt32(1101, 1);
        tropism->GetDataInstance()->SetLink(7002, circle);
        host.evaluate(doc);
        Vector64 const tip = lineOf(s)->GetPointR()[10];
        EXPECT_GT(tip.x * x, 0.0) << tip.x;
        EXPECT_NEAR(tip.z, 0.0, 1e-9);
    }
}

TEST_F(Plants, AVariationUnderAHandAttachedDataTagPlacesItsFirstChild) {
    // A data tag attached by hand carries no copy count: the variation reads index and count
    // from it, the count 0, and must not divide by it.
    struct Row {
        Int32 index;
        char const* why;
    };
    for (Row const& r : {Row{0, "index 0 over count 0"}, Row{5, "a positive index over count 0"}}) {
        SCOPED_TRACE(r.why);
        BaseObject* variation = BaseObject::Alloc(PluginId::VariationObject);
        doc->InsertObject(variation, nullptr, nullptr);
        variation->GetDataInstance()->SetInt32(1000, 1); // copies chosen in proportion to index / count
        BaseTag* tag = BaseTag::Alloc(PluginId::DataTag);
        ASSERT_NE(tag, nullptr);
        tag->GetDataInstance()->SetInt32(6001, r.index);
        variation->InsertTag(tag);
        ASSERT_EQ(tag->GetDataInstance()->GetDataPointer(6002), nullptr) << "no count on the tag";
        PolygonObject* first = leaf();
        first->InsertUnderLast(variation);
        PolygonObject* second = PolygonObject::Alloc(7, 0);
        second->InsertUnderLast(variation);
        host.evaluate(doc);
        std::vector<Vector64> const placed = cachePoints(variation);
        EXPECT_EQ(placed.size(), 4u) << "the four points of the first child, none of the second's seven";
        EXPECT_TRUE(allFinite(placed));
    }
}

} // namespace
