#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Axes.h"
#include "C4dObject.h"
#include "C4dParameterSet.h"
#include "C4dPolygonMesh.h"
#include "ChildrenAlongLinks.h"
#include "ComponentObjects.h"
#include "PluginHost.h"
#include "PrimitiveGeometry.h"
#include "PluginIds.h"
#include "VerdoObjectData.h"
#include "vd/Branch.h"
#include "vd/Hydra.h"
#include "vd/Phyllotaxis.h"
#include "vd/PolygonStream.h"

namespace {

/// The plug-in's object class, counting the component's evaluations.
template <typename Object> class Counted : public Object {
public:
    static inline int evaluations = 0;
    int evaluate(vd::ParameterSet const& params, vd::OGeomStream& out, int mask, std::vector<vd::LinkSegment>& links,
                 double lod) override {
        ++evaluations;
        return Object::evaluate(params, out, mask, links, lod);
    }
    static NodeData* Alloc() { return new Counted; }
};

using CountedBranch = Counted<BranchObject>;
using CountedPhyllotaxis = Counted<PhyllotaxisObject>;
using CountedHydra = Counted<HydraObject>;

constexpr Int32 kGenerator = OBJECT_GENERATOR | OBJECT_INPUT;

Matrix64 move(Vector64 const& off) {
    Matrix64 m;
    m.off = off;
    return m;
}

std::string name(BaseList2D const* n) {
    return host::utf8(n->GetName());
}

std::vector<BaseObject*> childrenOf(BaseObject const* op) {
    std::vector<BaseObject*> out;
    for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

std::vector<BaseTag*> dataTags(BaseObject const* op) {
    std::vector<BaseTag*> out;
    for (BaseTag* t = op->GetFirstTag(); t; t = t->GetNext())
        if (t->GetType() == PluginId::DataTag)
            out.push_back(t);
    return out;
}

/// A started plug-in with the three generator objects registered and one document.
class Generators : public ::testing::Test {
protected:
    void SetUp() override {
        host.setString(10025, "Building #");
        // The counting classes take the places of the plug-in's own three.
        for (Int32 nameString : {10000, 10001, 10003})
            host.removeString(nameString);
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(RegisterObjectPlugin(PluginId::BranchObject, String("Branch"), kGenerator, CountedBranch::Alloc,
                                         String("Obranch"), String("branch.tif"), String("branch_small.tif"), 0));
        ASSERT_TRUE(RegisterObjectPlugin(PluginId::PhyllotaxisObject, String("Phyllotaxis"), kGenerator,
                                         CountedPhyllotaxis::Alloc, String("Ophyllotaxis"), String("p.tif"),
                                         String("p_small.tif"), 0));
        ASSERT_TRUE(RegisterObjectPlugin(PluginId::HydraObject, String("Hydra"), kGenerator, CountedHydra::Alloc,
                                         String("Ohydra"), String("h.tif"), String("h_small.tif"), 0));
        doc = host.newDocument();
        host.clearOutput();
        CountedBranch::evaluations = CountedPhyllotaxis::evaluations = CountedHydra::evaluations = 0;
    }

    /// A new object of the type, named, as the last child of parent or at the document's top.
    BaseObject* add(BaseObject* op, char const* n, BaseObject* parent = nullptr) {
        op->SetName(String(n));
        if (parent)
            op->InsertUnderLast(parent);
        else
            doc->InsertObject(op, nullptr, nullptr);
        return op;
    }
    BaseObject* add(Int32 type, char const* n, BaseObject* parent = nullptr) {
        BaseObject* op = BaseObject::Alloc(type);
        EXPECT_NE(op, nullptr);
        return add(op, n, parent);
    }
    /// A linear spline through the points, one segment.
    SplineObject* spline(std::vector<Vector64> const& points, bool closed, char const* n, BaseObject* parent) {
        SplineObject* s = SplineObject::Alloc(static_cast<Int32>(points.size()), SPLINETYPE_LINEAR);
        s->ResizeObject(static_cast<Int32>(points.size()), 1);
        s->GetSegmentW()[0] = Segment{static_cast<Int32>(points.size()), closed};
        for (std::size_t k = 0; k < points.size(); ++k)
            s->GetPointW()[k] = points[k];
        add(s, n, parent);
        return s;
    }
    /// The circle of radius r in the host's xy plane, 8 points, closed.
    SplineObject* circle(double r, BaseObject* parent) {
        std::vector<Vector64> pts;
        for (int k = 0; k < 8; ++k)
            pts.emplace_back(r * std::cos(k * std::numbers::pi / 4), r * std::sin(k * std::numbers::pi / 4), 0);
        return spline(pts, true, "Circle", parent);
    }
    SplineObject* straightPath(BaseObject* parent) {
        return spline({{0, 0, 0}, {0, 200, 0}, {0, 400, 0}}, false, "Path", parent);
    }
    /// polys unit quads side by side along x, each with its own four points.
    PolygonObject* quads(char const* n, int polys, BaseObject* parent) {
        PolygonObject* q = plugintest::sideBySideQuads(polys);
        add(q, n, parent);
        return q;
    }
    /// A hydra of n copies of its children, placing copies (multiply) or merging them.
    BaseObject* hydra(double n, bool multiply, BaseObject* parent = nullptr) {
        BaseObject* h = add(PluginId::HydraObject, parent ? "Inner" : "Hydra", parent);
        h->GetDataInstance()->SetFloat(1500, n);
        h->GetDataInstance()->SetBool(1115, multiply);
        return h;
    }
    /// A branch sweeping a circle along a straight path.
    BaseObject* sweptBranch(char const* n, BaseObject* parent) {
        BaseObject* b = add(PluginId::BranchObject, n, parent);
        circle(20, b);
        straightPath(b);
        return b;
    }
    /// A parameter changed as the attribute manager changes it.
    static void setBool(BaseObject* op, Int32 id, bool v) {
        op->GetDataInstance()->SetBool(id, v);
        op->SetDirty(DIRTYFLAGS_DATA);
    }

    plugintest::PluginHost host;
    BaseDocument* doc = nullptr;
};

} // namespace

TEST_F(Generators, InitWritesMergeModeAndTheComponentsDefaults) {
    BaseObject* h = add(PluginId::HydraObject, "Hydra");
    // Merge is the default; read without a value, the mode is multiply.
    EXPECT_FALSE(h->GetDataInstance()->GetBool(1115, true));
    EXPECT_EQ(h->GetDataInstance()->GetFloat(1500), 8.0);
    EXPECT_EQ(h->GetDataInstance()->GetFloat(1501), 50.0) << "half the host's size of 100";
}

TEST_F(Generators, ABranchWithPathAndCrossSectionSweepsIntoAPolygonObject) {
    BaseObject* branch = add(PluginId::BranchObject, "Branch");
    circle(20, branch);
    straightPath(branch);
    BaseTag* phong = BaseTag::Alloc(Tphong);
    BaseTag* texture = BaseTag::Alloc(Ttexture);
    branch->InsertTag(phong);
    branch->InsertTag(texture);
    host.evaluate(doc);
    ASSERT_NE(branch->GetCache(), nullptr);
    ASSERT_EQ(branch->GetCache()->GetType(), Opolygon);
    auto* poly = static_cast<PolygonObject*>(branch->GetCache());
    EXPECT_EQ(name(poly), "Branch");
    ASSERT_GT(poly->GetPolygonCount(), 0);
    ASSERT_NE(poly->GetTag(Tuvw), nullptr);
    EXPECT_EQ(static_cast<VariableTag*>(poly->GetTag(Tuvw))->GetDataCount(), poly->GetPolygonCount());
    // The branch's visible plain tags come along; the hierarchical texture tag does not.
    EXPECT_NE(poly->GetTag(Tphong), nullptr);
    EXPECT_EQ(poly->GetTag(Ttexture), nullptr);
    // Turned into the path's normal plane, the circle sweeps a tube about the host's y axis that
    // stays between the path's ends, at most as thick as the circle, full thickness at the base.
    double widest = 0.0;
    for (Int32 i = 0; i < poly->GetPointCount(); ++i) {
        Vector64 const p = poly->GetPointR()[i];
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 400 + 1e-9);
        double const r = std::hypot(p.x, p.z);
        EXPECT_LE(r, 20 + 1e-9);
        widest = std::max(widest, r);
    }
    EXPECT_NEAR(widest, 20.0, 1e-6);
    // The spline children are read, not placed.
    EXPECT_TRUE(childrenOf(poly).empty());
    EXPECT_EQ(CountedBranch::evaluations, 1);
}

TEST_F(Generators, TheCacheIsReusedUntilSomethingChanges) {
    BaseObject* branch = add(PluginId::BranchObject, "Branch");
    circle(20, branch);
    SplineObject* path = straightPath(branch);
    PolygonObject* leaf = quads("Leaf", 1, branch);
    BaseObject* linked = add(Onull, "Linked");
    branch->GetDataInstance()->SetLink(1120, linked);
    struct Row {
        char const* why;
        std::function<void()> change;
        Float lod;
        bool rebuilds;
    };
    Row const rows[] = {
        {"nothing changed", [] {}, 1.0, false},
        {"a parameter of the branch", [&] { setBool(branch, 1130, true); }, 1.0, true},
        {"a point of the path", [&] {
             path->GetPointW()[2] = Vector64(10, 400, 0);
             path->SetDirty(DIRTYFLAGS_DATA);
         }, 1.0, true},
        {"the path moved", [&] { path->SetMl(move(Vector64(5, 0, 0))); }, 1.0, true},
        {"a parameter of the node child", [&] { leaf->SetDirty(DIRTYFLAGS_DATA); }, 1.0, true},
        {"the node child moved", [&] { leaf->SetMl(MatrixScale(Vector64(2, 2, 2))); }, 1.0, true},
        {"only the object linked under 1120", [&] { linked->SetDirty(DIRTYFLAGS_DATA); }, 1.0, true},
        {"another level of detail", [] {}, 0.5, true},
        {"the same level of detail again", [] {}, 0.5, false},
    };
    host.evaluate(doc);
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* before = branch->GetCache();
        int const evaluations = CountedBranch::evaluations;
        r.change();
        host.evaluate(doc, r.lod);
        EXPECT_EQ(CountedBranch::evaluations - evaluations, r.rebuilds ? 1 : 0);
        EXPECT_EQ(branch->GetCache() != before, r.rebuilds);
    }
}

// Prune links

namespace {

/// The points of a polygon object, or none for any other object.
std::vector<Vector64> pointsOf(BaseObject const* op) {
    if (!op || op->GetType() != Opolygon)
        return {};
    auto const* poly = static_cast<PolygonObject const*>(op);
    return std::vector<Vector64>(poly->GetPointR(), poly->GetPointR() + poly->GetPointCount());
}

/// The points of every polygon object that `op` and the objects after it show: their own, their
/// caches' and their children's, in that order.
void shownPoints(BaseObject const* op, std::vector<Vector64>& out) {
    for (; op; op = op->GetNext()) {
        std::vector<Vector64> const own = pointsOf(op);
        out.insert(out.end(), own.begin(), own.end());
        shownPoints(op->GetCache(), out);
        shownPoints(op->GetDown(), out);
    }
}

/// The highest point along the host's y axis, where a branch along the straight path ends.
double topOf(std::vector<Vector64> const& points) {
    double top = -1e300;
    for (Vector64 const& p : points)
        top = std::max(top, p.y);
    return top;
}

} // namespace

TEST_F(Generators, APruneLinkThatLeadsBackToTheBranchCountsAsNone) {
    // Casting a ray at the branch itself, or at an object above it, would evaluate the branch
    // again from inside its own evaluation, without end. Such a link prunes nothing: the branch
    // sweeps exactly what it sweeps without the link, in as many evaluations (one for itself, one
    // per copy a generator above it makes).
    struct Row {
        char const* why;
        std::function<BaseObject*(BaseObject* branch)> linkTarget; ///< after the branch is placed
        std::function<BaseObject*()> holder;                       ///< where the branch hangs (null: the top)
    };
    Row const rows[] = {
        {"the branch itself", [](BaseObject* b) { return b; }, [] { return nullptr; }},
        {"a null above it", [](BaseObject* b) { return b->GetUp(); },
         [this] { return add(Onull, "Holder"); }},
        {"the hydra that merges its copies", [](BaseObject* b) { return b->GetUp(); },
         [this] { return hydra(2, false); }},
        {"the hydra that places its copies", [](BaseObject* b) { return b->GetUp(); },
         [this] { return hydra(2, true); }},
        {"a hydra two levels up", [](BaseObject* b) { return b->GetUp()->GetUp(); },
         [this] { return add(Onull, "Inner", hydra(2, true)); }},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        std::vector<Vector64> points[2];
        int evaluations[2] = {0, 0};
        for (bool linked : {false, true}) {
            BaseObject* holder = r.holder();
            BaseObject* branch = add(PluginId::BranchObject, "Branch", holder);
            circle(20, branch);
            straightPath(branch);
            if (linked)
                branch->GetDataInstance()->SetLink(1120, r.linkTarget(branch));
            CountedBranch::evaluations = 0;
            host.evaluate(doc);
            evaluations[linked] = CountedBranch::evaluations;
            BaseObject* top = branch;
            while (top->GetUp())
                top = top->GetUp();
            // A generator that takes the branch in shows it only through its copies.
            shownPoints(top, points[linked]);
            BaseObject::Free(top);
        }
        EXPECT_FALSE(points[0].empty());
        EXPECT_EQ(points[1], points[0]);
        EXPECT_EQ(evaluations[1], evaluations[0]) << "no evaluation of the branch through a ray cast";
    }
}

TEST_F(Generators, BranchesThatPruneEachOtherStillEnd) {
    // A ray cast at the other branch makes its current state, which casts back at the first: the
    // circle ends where a state already being made is met again, so both branches are swept,
    // finite, after a bounded number of evaluations.
    BaseObject* a = add(PluginId::BranchObject, "A");
    circle(20, a);
    straightPath(a);
    BaseObject* b = add(PluginId::BranchObject, "B");
    circle(20, b);
    straightPath(b);
    b->SetMl(move(Vector64(0, 0, 10)));
    a->GetDataInstance()->SetLink(1120, b);
    b->GetDataInstance()->SetLink(1120, a);
    host.evaluate(doc);
    for (BaseObject* op : {a, b}) {
        std::vector<Vector64> const points = pointsOf(op->GetCache());
        ASSERT_FALSE(points.empty()) << name(op);
        for (Vector64 const& p : points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << name(op);
    }
    EXPECT_LE(CountedBranch::evaluations, 8);
}

TEST_F(Generators, APruneObjectBesideTheBranchStillCutsIt) {
    // A square across the path at half its height: the branch ends there, as before.
    BaseObject* branch = add(PluginId::BranchObject, "Branch");
    circle(20, branch);
    straightPath(branch);
    PolygonObject* wall = PolygonObject::Alloc(4, 1);
    Vector64* p = wall->GetPointW();
    p[0] = Vector64(-100, 200, -100);
    p[1] = Vector64(100, 200, -100);
    p[2] = Vector64(100, 200, 100);
    p[3] = Vector64(-100, 200, 100);
    wall->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    add(wall, "Wall");
    branch->GetDataInstance()->SetLink(1120, wall);
    host.evaluate(doc);
    EXPECT_NEAR(topOf(pointsOf(branch->GetCache())), 200.0, 1e-6);
}

TEST_F(Generators, MultiplyAlongAPhyllotaxisNamesAndTagsEachCopy) {
    BaseObject* phyl = add(PluginId::PhyllotaxisObject, "Phyllotaxis");
    phyl->GetDataInstance()->SetFloat(1500, 5.0);
    phyl->GetDataInstance()->SetBool(1115, true);
    std::vector<Vector64> arc;
    for (int k = 0; k <= 8; ++k) {
        double const a = -std::numbers::pi / 2 + k * std::numbers::pi / 8;
        arc.emplace_back(100 * std::cos(a), 100 * std::sin(a), 0);
    }
    SplineObject* profile = spline(arc, false, "Arc", phyl);
    PolygonObject* leaf = quads("Leaf", 1, phyl);
    leaf->SetMl(move(Vector64(0, 0, 3)));
    host.evaluate(doc);

    // The frames the engine gives for the same profile.
    std::vector<vd::LinkSegment> links;
    {
        C4dParameterSet params;
        params.InitObject(phyl, doc);
        LineObject* line = profile->GetLineObject(doc, 1.0, nullptr);
        params.node1007 = new C4dObject(line, profile->GetMl());
        C4dPolygonMesh none;
        vd::OPolygonStream stream(none, true);
        vd::Phyllotaxis().evaluate(params, stream, vd::LinkDistributed, links, 1.0);
        BaseObject* l = line;
        BaseObject::Free(l);
    }
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0].links.size(), 5u);

    BaseObject* result = phyl->GetCache();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetType(), Onull);
    EXPECT_EQ(name(result), "Phyllotaxis");
    std::vector<BaseObject*> copies = childrenOf(result);
    ASSERT_EQ(copies.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(name(copies[k]), "Leaf." + std::to_string(k));
        std::vector<BaseTag*> tags = dataTags(copies[k]);
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(copies[k]->GetFirstTag(), tags[0]);
        BaseContainer const* bc = tags[0]->GetDataInstance();
        EXPECT_EQ(bc->GetInt32(6001), k);
        EXPECT_EQ(bc->GetInt32(6002), 5);
        // No inherited state and no node growth: every state value is 1.
        EXPECT_EQ(bc->GetFloat(6000), 1.0);
        EXPECT_EQ(bc->GetFloat(6003), 1.0);
        EXPECT_EQ(bc->GetFloat(6004), 1.0);
        Matrix64 const want = VerdoToC4d(links[0].links[k].frame) * leaf->GetMl();
        Matrix64 const got = copies[k]->GetMl();
        for (Vector64 const& probe : {Vector64(0, 0, 0), Vector64(1, 2, 3)})
            EXPECT_LT((got * probe - want * probe).GetLength(), 1e-9);
        EXPECT_EQ(static_cast<PolygonObject*>(copies[k])->GetPointCount(), 4);
    }
}

TEST_F(Generators, MultiplyGivesEveryCopyItsOwnDataTagOnly) {
    BaseObject* h = hydra(50, true);
    quads("Cube", 1, h);
    host.evaluate(doc);
    std::vector<BaseObject*> copies = childrenOf(h->GetCache());
    ASSERT_EQ(copies.size(), 50u);
    std::set<Int32> indices;
    for (BaseObject* c : copies) {
        std::vector<BaseTag*> tags = dataTags(c);
        ASSERT_EQ(tags.size(), 1u) << name(c);
        indices.insert(tags[0]->GetDataInstance()->GetInt32(6001));
        EXPECT_EQ(name(c), "Cube." + std::to_string(tags[0]->GetDataInstance()->GetInt32(6001)));
    }
    EXPECT_EQ(indices.size(), 50u);
}

TEST_F(Generators, OneCopyIsTheAnswerItself) {
    BaseObject* h = hydra(1, true);
    quads("Cube", 1, h);
    host.evaluate(doc);
    ASSERT_NE(h->GetCache(), nullptr);
    EXPECT_EQ(h->GetCache()->GetType(), Opolygon);
    EXPECT_EQ(name(h->GetCache()), "Cube.0");
    EXPECT_EQ(h->GetCache()->GetCacheParent(), h);
}

TEST_F(Generators, MergingPlacesEveryPointWhereTheCopyWouldStand) {
    BaseObject* h = hydra(4, true);
    PolygonObject* cube = quads("Cube", 1, h);
    cube->SetMl(move(Vector64(0, 7, 0)));
    host.evaluate(doc);
    std::vector<Vector64> want;
    for (BaseObject* c : childrenOf(h->GetCache()))
        for (Int32 i = 0; i < 4; ++i)
            want.push_back(c->GetMl() * cube->GetPointR()[i]);
    ASSERT_EQ(want.size(), 16u);

    setBool(h, 1115, false);
    host.evaluate(doc);
    // The null holding one merged polygon object gives way to it.
    BaseObject* merged = h->GetCache();
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetType(), Opolygon);
    auto* poly = static_cast<PolygonObject*>(merged);
    ASSERT_EQ(poly->GetPointCount(), 16);
    ASSERT_EQ(poly->GetPolygonCount(), 4);
    for (Int32 i = 0; i < 16; ++i)
        EXPECT_LT((poly->GetPointR()[i] - want[static_cast<std::size_t>(i)]).GetLength(), 1e-9) << i;
    for (Int32 k = 0; k < 4; ++k)
        EXPECT_EQ(poly->GetPolygonR()[k], CPolygon(4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3));
    EXPECT_TRUE(dataTags(poly).empty());
    EXPECT_EQ(poly->GetMl(), Matrix64());
}

namespace {

/// The points of every polygon object in a hierarchy, each through the local matrices of its
/// object and of those above it (and m), sorted.
void gatherPoints(BaseObject const* op, Matrix64 const& m, std::vector<Vector64>& out) {
    for (; op; op = op->GetNext()) {
        Matrix64 const here = m * op->GetMl();
        if (op->GetType() == Opolygon) {
            auto const* poly = static_cast<PolygonObject const*>(op);
            for (Int32 i = 0; i < poly->GetPointCount(); ++i)
                out.push_back(here * poly->GetPointR()[i]);
        }
        gatherPoints(op->GetDown(), here, out);
    }
}

std::vector<Vector64> statePoints(BaseObject* op, BaseDocument* doc) {
    BaseObject* state = GetCurrentStateSafe(op, doc, 0);
    std::vector<Vector64> out;
    if (state) {
        // The top's own matrix is the generator's; the points are compared in its space.
        gatherPoints(state->GetDown(), Matrix64(), out);
        if (state->GetType() == Opolygon) {
            auto const* poly = static_cast<PolygonObject const*>(state);
            out.insert(out.end(), poly->GetPointR(), poly->GetPointR() + poly->GetPointCount());
        }
    }
    BaseObject::Free(state);
    std::sort(out.begin(), out.end(), [](Vector64 const& a, Vector64 const& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return out;
}

} // namespace

TEST_F(Generators, MergingMovesNoPointOfAChildMadeOfHostObjects) {
    // Whatever the child holds (the host's own objects, which read nothing of the link, or an
    // instance of an object elsewhere), the merged polygons hold the points of the multiplied
    // copies where they stand: the generator's current state is the same in both modes.
    PolygonObject* elsewhere = quads("Elsewhere", 2, nullptr);
    struct Row {
        char const* why;
        std::function<void(BaseObject*)> fill;
    };
    Row const rows[] = {
        {"a polygon object with a moved polygon child",
         [&](BaseObject* h) {
             PolygonObject* outer = quads("Outer", 1, h);
             quads("Inner", 2, outer)->SetMl(move(Vector64(3, 4, 5)));
         }},
        {"a cube primitive, moved",
         [&](BaseObject* h) {
             BaseObject* cube = add(Ocube, "Cube", h);
             cube->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector64(10, 20, 30));
             cube->SetMl(move(Vector64(0, 50, 0)));
         }},
        {"a deformation bending a polygon object below it",
         [&](BaseObject* h) {
             auto* ffd = static_cast<FfdObject*>(add(Offd, "Bend", h));
             ffd->ResizeObject(8);
             BaseContainer* bc = ffd->GetDataInstance();
             bc->SetVector(FFDOBJECT_SIZE, Vector64(10, 10, 10));
             bc->SetInt32(FFDOBJECT_SUBX, 2);
             bc->SetInt32(FFDOBJECT_SUBY, 2);
             bc->SetInt32(FFDOBJECT_SUBZ, 2);
             for (Int32 i = 0; i < 8; ++i)
                 ffd->GetPointW()[i] = Vector64(i & 1 ? 5 : -5, i & 2 ? 5 : -5, i & 4 ? 5 : -5) +
                                       Vector64(0, i & 2 ? 3 : 0, 0);
             quads("Bent", 2, ffd);
         }},
        {"an instance of a polygon object elsewhere in the document",
         [&](BaseObject* h) {
             add(Oinstance, "Instance", h)->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, elsewhere);
         }},
        // A generator whose answer is its one copy: the cache's top stands at the copy's own
        // matrix in the generator's space, which the merge must keep.
        {"a hydra of one copy of a moved, turned polygon object",
         [&](BaseObject* h) {
             BaseObject* inner = hydra(1, true, h);
             quads("Moved", 2, inner)->SetMl(move(Vector64(3, 4, 5)) * MatrixRotX(0.5));
         }},
        {"a variation choosing a moved, scaled polygon object",
         [&](BaseObject* h) {
             BaseObject* variation = add(PluginId::VariationObject, "Switch", h);
             // Switched at a copy that does not come: every copy takes the first child.
             variation->GetDataInstance()->SetInt32(1000, 3);
             variation->GetDataInstance()->SetInt32(1002, 99);
             quads("Moved", 2, variation)->SetMl(move(Vector64(-2, 1, 0)) * MatrixScale(Vector64(0.5, 2, 3)));
             add(Onull, "Other", variation);
         }},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* h = hydra(3, true);
        r.fill(h);
        host.evaluate(doc);
        std::vector<Vector64> const multiplied = statePoints(h, doc);
        ASSERT_FALSE(multiplied.empty());
        setBool(h, 1115, false);
        host.evaluate(doc);
        std::vector<Vector64> const merged = statePoints(h, doc);
        ASSERT_EQ(merged.size(), multiplied.size());
        for (std::size_t i = 0; i < merged.size(); ++i)
            EXPECT_LT((merged[i] - multiplied[i]).GetLength(), 1e-9) << i;
        BaseObject::Free(h);
    }
}

TEST_F(Generators, MergingKeepsTexturesAndVisibilityApart) {
    BaseObject* h = hydra(3, false);
    BaseObject* pair = add(Onull, "Pair", h);
    quads("Plain", 1, pair);
    PolygonObject* painted = quads("Painted", 1, pair);
    BaseObject* material = add(Onull, "Material");
    BaseTag* texture = BaseTag::Alloc(Ttexture);
    texture->GetDataInstance()->SetLink(TEXTURETAG_MATERIAL, material);
    painted->InsertTag(texture);
    quads("Hidden", 1, pair)->SetEditorMode(MODE_OFF);
    host.evaluate(doc);
    BaseObject* result = h->GetCache();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetType(), Onull);
    std::vector<BaseObject*> parts = childrenOf(result);
    struct Row {
        char const* why;
        bool textured;
        Int32 editorMode;
    };
    Row const rows[] = {
        {"the untextured copies merge into the first one inserted", false, MODE_UNDEF},
        {"the textured ones into their own, which keeps the material", true, MODE_UNDEF},
        {"a copy hidden in the editor stays apart from the visible ones", false, MODE_OFF},
    };
    ASSERT_EQ(parts.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(rows[k].why);
        ASSERT_EQ(parts[k]->GetType(), Opolygon);
        EXPECT_EQ(static_cast<PolygonObject*>(parts[k])->GetPolygonCount(), 3);
        BaseTag* t = parts[k]->GetTag(Ttexture);
        EXPECT_EQ(t != nullptr, rows[k].textured);
        if (t) {
            EXPECT_EQ(t->GetDataInstance()->GetLink(TEXTURETAG_MATERIAL), material);
        }
        EXPECT_EQ(parts[k]->GetEditorMode(), rows[k].editorMode);
        EXPECT_TRUE(dataTags(parts[k]).empty());
    }
}

TEST_F(Generators, AMergeNeitherBuildsNorTakesWhatShowsNothingButWhatIsMadeVisibleBelowIt) {
    // A merging hydra of 3 over a null of: a plain quad; a branch hidden in the editor and the
    // render; a null hidden so, holding a branch and a quad without a visibility of their own and
    // a quad made visible in the editor; and a quad hidden in the editor only, which still
    // renders. Beside it, a merging hydra of 3 over a hidden branch alone.
    auto hide = [](BaseObject* op) {
        op->SetEditorMode(MODE_OFF);
        op->SetRenderMode(MODE_OFF);
        return op;
    };
    BaseObject* h = hydra(3, false);
    BaseObject* all = add(Onull, "All", h);
    quads("Plain", 1, all);
    hide(sweptBranch("HiddenBranch", all));
    BaseObject* group = hide(add(Onull, "Hidden", all));
    sweptBranch("Under", group);
    quads("Inherits", 2, group);
    quads("Shown", 4, group)->SetEditorMode(MODE_ON);
    quads("EditorOnly", 8, all)->SetEditorMode(MODE_OFF);
    BaseObject* alone = hydra(3, false);
    hide(sweptBranch("HiddenAlone", alone));
    host.evaluate(doc);
    EXPECT_EQ(CountedBranch::evaluations, 0) << "no hidden branch is built";
    BaseObject const* nothing = alone->GetCache();
    EXPECT_TRUE(!nothing || (nothing->GetType() == Onull && !nothing->GetDown()))
        << "nothing of the hidden branch alone is taken";

    struct Part {
        Int32 polygons, editorMode, renderMode;
        bool operator==(Part const&) const = default;
    };
    auto parts = [&] {
        std::vector<Part> out;
        BaseObject* result = h->GetCache();
        EXPECT_NE(result, nullptr);
        std::vector<BaseObject*> objects = result ? childrenOf(result) : std::vector<BaseObject*>{};
        if (result && result->GetType() == Opolygon)
            objects.insert(objects.begin(), result);
        for (BaseObject* o : objects)
            if (o->GetType() == Opolygon)
                out.push_back({static_cast<PolygonObject*>(o)->GetPolygonCount(), o->GetEditorMode(),
                               o->GetRenderMode()});
        return out;
    };
    // Three copies of each: the plain quad, the one made visible (shown in the editor, hidden in
    // the render, as it stands below the hidden null) and the one hidden in the editor only.
    std::vector<Part> const shown = {
        {3, MODE_UNDEF, MODE_UNDEF}, {12, MODE_ON, MODE_OFF}, {24, MODE_OFF, MODE_UNDEF}};
    EXPECT_EQ(parts(), shown);

    // Shown again, the null's parts are built and merged at the next evaluation, with nothing
    // else changed: a change of visibility rebuilds.
    group->SetEditorMode(MODE_UNDEF);
    group->SetRenderMode(MODE_UNDEF);
    host.evaluate(doc);
    EXPECT_EQ(CountedBranch::evaluations, 3) << "the branch under the null, once a copy";
    Int32 polygons = 0;
    for (Part const& p : parts())
        polygons += p.polygons;
    EXPECT_GT(polygons, 3 + 6 + 12 + 24) << "the branch's sweep and the quad that inherits join in";
}

TEST_F(Generators, MergedGeneratorChildrenKeepTheirMaterials) {
    // Two swept branches under one null, merged along three links: the one whose own texture tag
    // dresses what it makes must stay apart from the plain one and keep its material.
    BaseObject* alone = sweptBranch("Alone", nullptr);
    BaseObject* h = hydra(3, false);
    BaseObject* pair = add(Onull, "Pair", h);
    sweptBranch("Plain", pair);
    BaseObject* painted = sweptBranch("Painted", pair);
    BaseObject* material = add(Onull, "Material");
    BaseTag* texture = BaseTag::Alloc(Ttexture);
    texture->GetDataInstance()->SetLink(TEXTURETAG_MATERIAL, material);
    painted->InsertTag(texture);
    host.evaluate(doc);
    ASSERT_NE(alone->GetCache(), nullptr);
    ASSERT_EQ(alone->GetCache()->GetType(), Opolygon);
    Int32 const one = static_cast<PolygonObject*>(alone->GetCache())->GetPolygonCount();
    ASSERT_GT(one, 0);

    BaseObject* result = h->GetCache();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetType(), Onull) << "two polygon objects, held by the null";
    std::vector<BaseObject*> parts = childrenOf(result);
    ASSERT_EQ(parts.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "the plain branch's copies" : "the painted branch's copies");
        ASSERT_EQ(parts[k]->GetType(), Opolygon);
        EXPECT_EQ(static_cast<PolygonObject*>(parts[k])->GetPolygonCount(), 3 * one) << "one sweep per link";
        BaseTag* t = parts[k]->GetTag(Ttexture);
        ASSERT_EQ(t != nullptr, k == 1);
        if (t) {
            EXPECT_EQ(t->GetDataInstance()->GetLink(TEXTURETAG_MATERIAL), material);
        }
    }
}

TEST_F(Generators, ANamedSelectionCoversEveryMergedCopy) {
    BaseObject* h = hydra(3, false);
    PolygonObject* pair = quads("Pair", 2, h);
    SelectionTag* leaf = SelectionTag::Alloc(Tpolygonselection);
    leaf->SetName(String("Leaf"));
    leaf->GetBaseSelect()->Select(0);
    pair->InsertTag(leaf);
    host.evaluate(doc);
    ASSERT_EQ(h->GetCache()->GetType(), Opolygon);
    auto* poly = static_cast<PolygonObject*>(h->GetCache());
    EXPECT_EQ(poly->GetPolygonCount(), 6);
    ASSERT_NE(poly->GetTag(Tpolygonselection), nullptr);
    EXPECT_EQ(poly->GetTag(Tpolygonselection, 1), nullptr) << "one selection of that name";
    auto* merged = static_cast<SelectionTag*>(poly->GetTag(Tpolygonselection));
    EXPECT_EQ(name(merged), "Leaf");
    EXPECT_EQ(merged->GetBaseSelect()->indices(), (std::set<Int32>{0, 2, 4}));
}

TEST_F(Generators, ABreakRequestStopsThePlacing) {
    struct Row {
        char const* why;
        bool multiply;
        Int32 testsBeforeBreak;
        std::size_t placed;
    };
    Row const rows[] = {
        {"multiply: the copy placed when the break shows is the last", true, 3, 4},
        {"merge: the same for merged copies", false, 3, 4},
        {"a break at once still places the first copy", true, 0, 1},
        {"no break: all ten", true, -1, 10},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* h = hydra(10, r.multiply);
        quads("Cube", 1, h);
        host.breakAfterTests(r.testsBeforeBreak);
        host.evaluate(doc);
        BaseObject* result = h->GetCache();
        ASSERT_NE(result, nullptr);
        if (r.multiply)
            EXPECT_EQ(r.placed == 1 ? 1u : childrenOf(result).size(), r.placed);
        else
            EXPECT_EQ(static_cast<std::size_t>(static_cast<PolygonObject*>(result)->GetPolygonCount()), r.placed);
        host.breakAfterTests(-1);
        BaseObject::Free(h);
    }
}

TEST_F(Generators, ABreakAlsoStopsTheChildrenStillToCome) {
    // A branch places its node child and then its end child; a break during the nodes leaves the
    // end child out.
    BaseObject* branch = add(PluginId::BranchObject, "Branch");
    branch->GetDataInstance()->SetBool(1115, true);
    circle(20, branch);
    straightPath(branch);
    quads("Node", 1, branch);
    quads("Tip", 1, branch);
    host.breakAfterTests(1);
    host.evaluate(doc);
    ASSERT_NE(branch->GetCache(), nullptr);
    std::vector<BaseObject*> placed = childrenOf(branch->GetCache());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(name(placed[0]), "Node.0");
    EXPECT_EQ(name(placed[1]), "Node.1");
}

TEST_F(Generators, TheStatusBarCountsEveryPlacedCopy) {
    BaseObject* h = hydra(4, true);
    quads("Cube", 1, h);
    host.setClock(1000);
    host.advanceClockOnRead(300);
    host.evaluate(doc);
    using E = host::StatusEvent;
    // Read at 1000 on starting; the second step (at 1600) is past 500 ms.
    EXPECT_EQ(host.status(), (std::vector<E>{{E::Text, 0, "Building Hydra"},
                                             {E::Bar, 50, ""},
                                             {E::Bar, 75, ""},
                                             {E::Bar, 100, ""},
                                             {E::Clear, 0, ""}}));
}

TEST_F(Generators, EveryFailedAllocationLeavesNoTraceAndLaterRebuildsReport) {
    // Each allocation of a merging rebuild fails in turn; nothing leaks (under the sanitizer's
    // leak checker), and the next rebuild shows its status again.
    bool tagFailureSeen = false;
    for (Int32 k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        BaseObject* h = hydra(3, false);
        quads("Cube", 1, h);
        host.clearOutput();
        host.failAllocationAfter(k);
        host.evaluate(doc);
        host.failAllocationAfter(-1);
        for (std::string const& line : host.console())
            tagFailureSeen = tagFailureSeen || line == "Verdo Error: Data Tag insertion failed!";
        setBool(h, 1130, true);
        host.clearOutput();
        host.setClock(0);
        host.advanceClockOnRead(300);
        host.evaluate(doc);
        host.advanceClockOnRead(0);
        ASSERT_FALSE(host.status().empty());
        EXPECT_EQ(host.status()[0].text, "Building Hydra");
        BaseObject::Free(h);
    }
    EXPECT_TRUE(tagFailureSeen);
}

TEST_F(Generators, RebuildLoopFreesEverythingOnce) {
    // Under the sanitizer: spline nodes, path clones of a non-spline child, check-pass clones and
    // every rebuild's clones are freed exactly once.
    BaseObject* branch = add(PluginId::BranchObject, "Branch");
    circle(20, branch);
    straightPath(branch);
    quads("Node", 1, branch);
    BaseObject* phyl = add(PluginId::PhyllotaxisObject, "Phyllotaxis");
    phyl->GetDataInstance()->SetFloat(1500, 3.0);
    quads("NotASpline", 1, phyl);
    quads("Leaf", 1, phyl);
    for (int k = 0; k < 100; ++k) {
        setBool(branch, 1115, k % 2 == 0);
        host.evaluate(doc);
        host.evaluate(doc);
        phyl->SetDirty(DIRTYFLAGS_DATA);
    }
    EXPECT_EQ(CountedBranch::evaluations, 100);
    EXPECT_EQ(CountedPhyllotaxis::evaluations, 100);
    ASSERT_NE(branch->GetCache(), nullptr);
}

TEST_F(Generators, CopiesInACacheReadTheirOwnStateValues) {
    // A hydra of branches, in multiply mode: each branch copy sits in the hydra's cache and runs
    // in its turn, reading growth from its own data tag.
    BaseObject* h = hydra(3, true);
    sweptBranch("Branch", h);
    host.evaluate(doc);
    std::vector<BaseObject*> copies = childrenOf(h->GetCache());
    ASSERT_EQ(copies.size(), 3u);
    for (BaseObject* c : copies) {
        SCOPED_TRACE(name(c));
        EXPECT_EQ(c->GetType(), PluginId::BranchObject);
        ASSERT_NE(c->GetCache(), nullptr) << "the copy ran as a generator inside the cache";
        EXPECT_EQ(c->GetCache()->GetType(), Opolygon);
        C4dParameterSet params;
        params.InitObject(c->GetCache(), doc);
        EXPECT_EQ(params.getInt(6001), dataTags(c)[0]->GetDataInstance()->GetInt32(6001));
        EXPECT_EQ(params.getInt(6002), 3);
    }
}

TEST_F(Generators, NestedGeneratorsEvaluateOncePerCopy) {
    // Hydras nested `depth` deep, each placing `n` copies of the next and the innermost placing
    // swept branches: every component is evaluated once per copy that shows, in either mode.
    struct Row {
        char const* why;
        int depth;
        double n;
        bool multiply;
    };
    Row const rows[] = {
        {"a chain, merged", 10, 1, false},
        {"a chain, copies placed", 10, 1, true},
        {"two copies a level, merged", 5, 2, false},
        {"two copies a level, placed", 5, 2, true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* top = hydra(r.n, r.multiply);
        BaseObject* parent = top;
        for (int d = 1; d < r.depth; ++d)
            parent = hydra(r.n, r.multiply, parent);
        sweptBranch("Branch", parent);
        CountedHydra::evaluations = CountedBranch::evaluations = 0;
        host.evaluate(doc);
        int hydras = 0;
        int copies = 1;
        for (int d = 0; d < r.depth; ++d, copies *= static_cast<int>(r.n))
            hydras += copies;
        EXPECT_EQ(CountedHydra::evaluations, hydras);
        EXPECT_EQ(CountedBranch::evaluations, copies);
        host.evaluate(doc);
        EXPECT_EQ(CountedHydra::evaluations, hydras) << "unchanged: nothing runs again";
        EXPECT_EQ(CountedBranch::evaluations, copies);
        BaseObject::Free(top);
    }
}

TEST_F(Generators, CopiesOfCopiesReadTheirOwnStateValues) {
    // A hydra of hydras of branches, placing copies: every branch copy, two levels down, runs in
    // its turn and reads the index of its own data tag.
    BaseObject* outer = hydra(3, true);
    sweptBranch("Branch", hydra(2, true, outer));
    host.evaluate(doc);
    std::vector<BaseObject*> inners = childrenOf(outer->GetCache());
    ASSERT_EQ(inners.size(), 3u);
    std::set<Int32> outerIndices;
    for (BaseObject* i : inners) {
        ASSERT_NE(i->GetCache(), nullptr) << name(i);
        outerIndices.insert(dataTags(i)[0]->GetDataInstance()->GetInt32(6001));
        std::vector<BaseObject*> branches = childrenOf(i->GetCache());
        ASSERT_EQ(branches.size(), 2u);
        for (BaseObject* b : branches) {
            SCOPED_TRACE(name(i) + "/" + name(b));
            ASSERT_NE(b->GetCache(), nullptr) << "the copy of a copy ran in its turn";
            C4dParameterSet params;
            params.InitObject(b->GetCache(), doc);
            EXPECT_EQ(params.getInt(6001), dataTags(b)[0]->GetDataInstance()->GetInt32(6001));
            EXPECT_EQ(params.getInt(6002), 2);
        }
    }
    EXPECT_EQ(outerIndices, (std::set<Int32>{0, 1, 2}));
}

TEST_F(Generators, ATakenInChildsLinkedObjectRebuildsTheMergingParent) {
    // The branch under the merging hydra is not evaluated on its own, so the hydra's report of
    // it must show what the branch reads through its link 1120.
    BaseObject* h = hydra(2, false);
    BaseObject* branch = sweptBranch("Branch", h);
    BaseObject* linked = add(Onull, "Linked");
    branch->GetDataInstance()->SetLink(1120, linked);
    host.evaluate(doc);
    BaseObject* const before = h->GetCache();
    int const evaluations = CountedHydra::evaluations;
    host.evaluate(doc);
    EXPECT_EQ(h->GetCache(), before);
    linked->SetDirty(DIRTYFLAGS_DATA);
    host.evaluate(doc);
    EXPECT_NE(h->GetCache(), before);
    EXPECT_EQ(CountedHydra::evaluations, evaluations + 1);
}

TEST(ChildrenAlongLinks, AStateTakenApartMergesAsItsCopiesDo) {
    // One state, merged once from a copy and once taken apart: the targets must be alike, object
    // for object. Below its top a quad that fits the top, a textured one (a tag its children
    // inherit) holding a quad of its own, a hidden quad holding one made visible, and a null
    // holding a quad that fits the top as well.
    plugintest::PluginHost host;
    ASSERT_TRUE(host.start());
    BaseObject* material = BaseObject::Alloc(Onull);
    auto quad = [](char const* n, double x, BaseObject* parent) {
        PolygonObject* q = plugintest::sideBySideQuads(1);
        q->SetName(String(n));
        Matrix64 m;
        m.off = Vector64(x, 0, 0);
        q->SetMl(m);
        if (parent)
            q->InsertUnderLast(parent);
        return q;
    };
    auto state = [&] {
        PolygonObject* top = quad("Top", 0, nullptr);
        top->InsertTag(BaseTag::Alloc(PluginId::DataTag));
        quad("Fits", 1, top);
        PolygonObject* own = quad("Own", 2, top);
        BaseTag* texture = BaseTag::Alloc(Ttexture);
        texture->GetDataInstance()->SetLink(TEXTURETAG_MATERIAL, material);
        own->InsertTag(texture);
        quad("Deep", 3, own);
        PolygonObject* hidden = quad("Hidden", 4, top);
        hidden->SetEditorMode(MODE_OFF);
        hidden->SetRenderMode(MODE_OFF);
        quad("Shown", 5, hidden)->SetEditorMode(MODE_ON);
        BaseObject* group = BaseObject::Alloc(Onull);
        group->InsertUnderLast(top);
        quad("InGroup", 6, group);
        return top;
    };
    Matrix64 M;
    M.off = Vector64(10, 20, 30);
    M.v1 = Vector64(0, 2, 0);
    M.v2 = Vector64(-2, 0, 0);

    BaseObject* copied = BaseObject::Alloc(Onull);
    BaseObject* taken = BaseObject::Alloc(Onull);
    BaseObject* kept = state();
    ASSERT_TRUE(MergeRecurse(nullptr, nullptr, M, kept, copied, {}, MODE_UNDEF, MODE_UNDEF));
    BaseObject* apart = state();
    ASSERT_TRUE(MergeRecurse(nullptr, nullptr, M, apart, taken, {}, MODE_UNDEF, MODE_UNDEF, nullptr, true));
    EXPECT_EQ(apart->GetUp(), taken) << "the top itself went in";
    EXPECT_EQ(apart->GetDown(), nullptr) << "without its children";

    std::vector<BaseObject*> const a = childrenOf(copied), b = childrenOf(taken);
    ASSERT_EQ(a.size(), 4u) << "Top with Fits and InGroup, Own, Deep with Own's texture, Shown";
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(name(a[k]));
        EXPECT_EQ(name(b[k]), name(a[k]));
        EXPECT_EQ(b[k]->GetMl(), a[k]->GetMl());
        EXPECT_EQ(b[k]->GetEditorMode(), a[k]->GetEditorMode());
        EXPECT_EQ(b[k]->GetRenderMode(), a[k]->GetRenderMode());
        EXPECT_TRUE(dataTags(b[k]).empty());
        std::vector<Int32> ta, tb;
        for (BaseTag* t = a[k]->GetFirstTag(); t; t = t->GetNext())
            ta.push_back(t->GetType());
        for (BaseTag* t = b[k]->GetFirstTag(); t; t = t->GetNext())
            tb.push_back(t->GetType());
        EXPECT_EQ(tb, ta);
        auto const* pa = static_cast<PolygonObject const*>(a[k]);
        auto const* pb = static_cast<PolygonObject const*>(b[k]);
        ASSERT_EQ(pb->GetPointCount(), pa->GetPointCount());
        ASSERT_EQ(pb->GetPolygonCount(), pa->GetPolygonCount());
        for (Int32 i = 0; i < pa->GetPointCount(); ++i)
            EXPECT_EQ(pb->GetPointR()[i], pa->GetPointR()[i]) << i;
        for (Int32 i = 0; i < pa->GetPolygonCount(); ++i)
            EXPECT_EQ(pb->GetPolygonR()[i], pa->GetPolygonR()[i]) << i;
    }
    // The top's quad, moved by M: its corner (0, 0, 0) lands at M's offset, (1, 0, 0) along v1
    // and (0, 1, 0) along v2; Fits (one unit along x) and InGroup (six) follow in the same object.
    auto const* top = static_cast<PolygonObject const*>(b[0]);
    ASSERT_EQ(top->GetPolygonCount(), 3);
    EXPECT_EQ(top->GetPointR()[0], Vector64(10, 20, 30));
    EXPECT_EQ(top->GetPointR()[1], Vector64(10, 22, 30));
    EXPECT_EQ(top->GetPointR()[3], Vector64(8, 20, 30));
    EXPECT_EQ(top->GetPointR()[4], Vector64(10, 22, 30));
    EXPECT_EQ(top->GetPointR()[8], Vector64(10, 32, 30));
    EXPECT_EQ(b[2]->GetFirstTag() ? b[2]->GetFirstTag()->GetType() : 0, Ttexture) << "Deep inherits the texture";
    for (BaseObject* o : {kept, copied, taken, material})
        BaseObject::Free(o);
}

TEST(ChildrenAlongLinks, TagComparisonPassesOverDataTagsAndCountsInheritedOnes) {
    plugintest::PluginHost host;
    ASSERT_TRUE(host.start());
    auto make = [](std::vector<Int32> const& types) {
        BaseObject* op = BaseObject::Alloc(Onull);
        BaseTag* last = nullptr;
        for (Int32 t : types) {
            BaseTag* tag = t == Tpolygonselection ? SelectionTag::Alloc(t) : BaseTag::Alloc(t);
            op->InsertTag(tag, last);
            last = tag;
        }
        return op;
    };
    BaseObject* holder = make({Ttexture});
    std::vector<BaseTag*> const inherited{holder->GetFirstTag()};
    struct Row {
        char const* why;
        std::vector<Int32> a, b;
        bool withInherited;
        bool same;
    };
    Int32 const D = PluginId::DataTag;
    Row const rows[] = {
        {"no tags on either", {}, {}, false, true},
        {"data tags are passed over wherever they stand", {D, Tphong, D}, {Tphong, D}, false, true},
        {"a tag the candidate lacks", {Tphong}, {}, false, false},
        {"a tag only the candidate has", {}, {Tphong}, false, false},
        {"the candidate's extra tag in front is the inherited one", {Tphong}, {Ttexture, Tphong}, true, true},
        {"inherited tags are matched only while a's walk lasts", {Tphong}, {Tphong, Ttexture}, true, false},
        {"an inherited tag the candidate lacks", {Tphong}, {Tphong}, true, false},
        {"same types in another order", {Tphong, Tpolygonselection}, {Tpolygonselection, Tphong}, false, false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* a = make(r.a);
        BaseObject* b = make(r.b);
        EXPECT_EQ(AreTagsIdentical(a, b, r.withInherited ? inherited : std::vector<BaseTag*>{}), r.same);
        BaseObject::Free(a);
        BaseObject::Free(b);
    }
    BaseObject* a = make({Tphong});
    BaseObject* b = make({Tphong});
    b->GetFirstTag()->GetDataInstance()->SetFloat(1002, 1.0);
    EXPECT_FALSE(AreTagsIdentical(a, b, {})) << "containers differ";
    EXPECT_FALSE(AreTagsIdentical(a, nullptr, {}));
    for (BaseObject* o : {a, b, holder})
        BaseObject::Free(o);
}

TEST_F(Generators, ABranchPlacesItsNodeAndTipChildrenOnItsOwnMesh) {
    struct Row {
        char const* why;
        bool multiply;
    };
    Row const rows[] = {
        {"merge (the default): one polygon child gathers every copy", false},
        {"multiply: each copy hangs under the generated mesh", true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* branch = add(PluginId::BranchObject, "Branch");
        if (r.multiply)
            setBool(branch, 1115, true);
        circle(20, branch);
        straightPath(branch);
        quads("Node", 1, branch);
        quads("Tip", 1, branch);
        host.evaluate(doc);
        BaseObject* mesh = branch->GetCache();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetType(), Opolygon);
        EXPECT_EQ(name(mesh), "Branch");
        std::vector<BaseObject*> below = childrenOf(mesh);
        // Ten nodes on the one path segment and one tip at its open end.
        if (r.multiply) {
            ASSERT_EQ(below.size(), 11u);
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(name(below[static_cast<std::size_t>(k)]), "Node." + std::to_string(k));
            EXPECT_EQ(name(below[10]).rfind("Tip.", 0), 0u);
        } else {
            ASSERT_EQ(below.size(), 1u);
            ASSERT_EQ(below[0]->GetType(), Opolygon);
            EXPECT_EQ(static_cast<PolygonObject*>(below[0])->GetPolygonCount(), 11);
            EXPECT_EQ(static_cast<PolygonObject*>(below[0])->GetPointCount(), 44);
        }
        BaseObject::Free(branch);
    }
}

TEST_F(Generators, MakeDirtyPassesOnToDeformerAndSplineChildrenWithoutTags) {
    BaseObject* top = add(Onull, "Top");
    BaseObject* tropism = add(PluginId::TropismObject, "Tropism", top);
    BaseObject* inner = add(PluginId::CurvatureSpline, "Inner", tropism);
    BaseObject* tagged = add(PluginId::DeviationObject, "Tagged", top);
    tagged->InsertTag(BaseTag::Alloc(PluginId::DataTag));
    BaseObject* plain = add(Onull, "Plain", top);
    BaseObject* under = add(PluginId::TropismObject, "UnderPlain", plain);
    struct Row {
        char const* why;
        BaseObject* op;
        UInt32 marks;
    };
    Row const rows[] = {
        {"the object itself", top, 1},
        {"a tropism child without a data tag", tropism, 1},
        {"and, recursively, its curvature-spline child", inner, 1},
        {"a deviation child with its own data tag", tagged, 0},
        {"a plain child", plain, 0},
        {"nothing passes through a plain child", under, 0},
    };
    std::vector<UInt32> before;
    for (Row const& r : rows)
        before.push_back(r.op->GetDirty(DIRTYFLAGS_DATA));
    MakeDirty(top);
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].why);
        EXPECT_EQ(rows[k].op->GetDirty(DIRTYFLAGS_DATA) - before[k], rows[k].marks);
    }
    MakeDirty(nullptr);
}

TEST_F(Generators, CurrentStateSafeWorksOnAClone) {
    EXPECT_EQ(GetCurrentStateSafe(nullptr, doc, 0), nullptr);
    BaseObject* h = hydra(2, true);
    quads("Cube", 1, h);
    BaseObject* state = GetCurrentStateSafe(h, doc, 0);
    ASSERT_NE(state, nullptr);
    // The hydra's cache, made for the clone: a null holding the two copies.
    EXPECT_EQ(state->GetType(), Onull);
    EXPECT_EQ(childrenOf(state).size(), 2u);
    EXPECT_EQ(h->GetCache(), nullptr) << "the original did not run";
    BaseObject::Free(state);
}
