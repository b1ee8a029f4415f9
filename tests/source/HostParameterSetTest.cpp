/*
 * Tests C4dParameterSet, which answers numbered parameters for the engine from a host container or
 * from an object and what lies around it: data tags, ancestors, a generator reached through its
 * cache, and the document time. Each test builds a Scene (a session with the data tag and a
 * behaviourless branch object registered, plus one document) and links caches with host::setCache.
 * It then calls InitObject or InitContainer before any getter or setter. Most tests are tables of
 * rows, each traced with SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Axes.h"
#include "C4dObject.h"
#include "C4dParameterSet.h"
#include "HostAdapterSupport.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "Session.h"
#include "VerdoTag.h"
#include "vd/CurveParam.h"

using plugintest::sameMatrix;

namespace {

// An ObjectData with nothing but an allocator, so objects of the branch id can exist without
// running any branch code.
class PlainObject : public ObjectData {
public:
    static NodeData* Alloc() { return new PlainObject; }
};

/// A session in which data tags and branch objects (without the branch's behaviour) can be made,
/// with one document.
class Scene : public host::Session {
public:
    // Both plug-ins are registered before the document is made and before any test allocates a tag
    // or object of their ids.
    Scene() {
        RegisterTagPlugin(PluginId::DataTag, "Data", 0, VerdoTagData::Alloc, "Tverdodata", nullptr, 0);
        RegisterObjectPlugin(PluginId::BranchObject, "Branch", 0, PlainObject::Alloc, "Obranch", "", "", 0);
        doc = newDocument();
    }
    // Inserts with no predecessor, under parent or at the document's top level when parent is
    // null. The document then holds the object, so tests never free what add returns.
    BaseObject* add(Int32 type, char const* name, BaseObject* parent = nullptr) {
        BaseObject* op = BaseObject::Alloc(type);
        op->SetName(String(name));
        doc->InsertObject(op, parent, nullptr);
        return op;
    }
    // The new tag is inserted on op and belongs to it from then on.
    BaseTag* dataTag(BaseObject* op) {
        BaseTag* tag = BaseTag::Alloc(PluginId::DataTag);
        op->InsertTag(tag);
        return tag;
    }
    BaseDocument* doc = nullptr;
};

/// A node that only counts its own deletions.
struct CountedNode : vd::BaseNode {
    // Holds a reference to the caller's counter, so the counter must outlive the node. The
    // destructor increments it, which lets a test count how many nodes the parameter set deleted.
    explicit CountedNode(int& deleted_) : deleted(deleted_) {}
    ~CountedNode() override { ++deleted; }
    std::string getName() const override { return "counted"; }
    mt::BaseMatrix<double> getWorldToObject() const override { return {}; }
    mt::BaseMatrix<double> getParentToObject() const override { return {}; }
    double intersect(mt::Point const&, mt::Vector const&, bool) const override { return -1.0; }
    int& deleted;
};

// A pure translation: the first vector is the offset and the three axes are the identity.
Matrix64 offset(double x, double y, double z) {
    return Matrix64(Vector64(x, y, z), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1));
}

} // namespace

// Objects under cacheTop have no document parent above cacheTop, so any tag above them can only be
// found through the generator whose cache they form.
TEST(HostParameterSet, StateValuesFromTheNearestDataTag) {
    Scene scene;
    BaseObject* top = scene.add(Onull, "top");
    BaseObject* mid = scene.add(Onull, "mid", top);
    BaseObject* leaf = scene.add(Onull, "leaf", mid);
    BaseObject* generator = scene.add(Onull, "generator");
    BaseObject* cacheTop = BaseObject::Alloc(Onull);
    host::setCache(generator, cacheTop);
    BaseObject* cached = BaseObject::Alloc(Onull);
    cached->InsertUnder(cacheTop);

    C4dParameterSet set;
    struct Row {
        char const* why;
        BaseObject* op;
        double growth, thickness;
        int index, count;
    };
    // Without any data tag: the host defaults (1.0 and 1).
    for (BaseObject* op : {leaf, cached, static_cast<BaseObject*>(nullptr)}) {
        set.InitObject(op, scene.doc);
        bool found = false;
        EXPECT_EQ(set.getFloat(6000, &found), 1.0);
        EXPECT_TRUE(found);
        EXPECT_EQ(set.getFloat(6003), 1.0);
        EXPECT_EQ(set.getFloat(6004), 1.0);
        EXPECT_EQ(set.getInt(6001, &found), 1);
        EXPECT_TRUE(found);
        EXPECT_EQ(set.getInt(6002), 1);
    }

    // top carries only 6000 and 6001, and generator carries only 6003 and 6002. Each row therefore
    // shows which tag was used, and what a missing id reads when a tag is found: 1.0 for the
    // floats, 0 for the ints.
    BaseTag* topTag = scene.dataTag(top);
    topTag->GetDataInstance()->SetFloat(6000, 0.25);
    topTag->GetDataInstance()->SetInt32(6001, 3);
    BaseTag* genTag = scene.dataTag(generator);
    genTag->GetDataInstance()->SetFloat(6003, 0.5);
    genTag->GetDataInstance()->SetInt32(6002, 7);
    // Trace for leaf: mid has no tag, so top's tag answers 6000 = 0.25 and 6001 = 3. 6003 is
    // missing from that tag and reads 1.0, and 6002 is missing and reads 0.
    Row const rows[] = {
        {"a grandparent's tag, lacking 6003 and 6002 (1.0 and 0)", leaf, 0.25, 1.0, 3, 0},
        {"through the cache's top to the generator's tag", cached, 1.0, 0.5, 0, 7},
        {"the tag on the object itself", top, 0.25, 1.0, 3, 0},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // The same set is initialised again for each row; no value from the previous object
        // carries over.
        set.InitObject(r.op, scene.doc);
        EXPECT_EQ(set.getFloat(6000), r.growth);
        EXPECT_EQ(set.getFloat(6003), r.thickness);
        EXPECT_EQ(set.getInt(6001), r.index);
        EXPECT_EQ(set.getInt(6002), r.count);
    }
    // FindDataTag is also called directly: from the cached object it reaches genTag, and a null
    // object yields null.
    EXPECT_EQ(FindDataTag(cached, 0), genTag);
    EXPECT_EQ(FindDataTag(nullptr, 0), nullptr);
}

TEST(HostParameterSet, TheDataTagSearchThroughCachesNestedDeepVisitsEachObjectOnce) {
    // Generators nested 60 deep, each in the cache of the one above as the bottom of a chain of
    // three objects. Every object of a cache leads to its generator: searched afresh from each,
    // the generators above would be searched 3^60 times over.
    constexpr int levels = 60;
    // Each row places at most two tags, so the expected result of the search is known in advance.
    struct Row {
        int taggedLevel; ///< -1: none; else the generator of that level carries the tag
        bool tagOnChain; ///< also a tag on the middle object of the innermost chain
        char const* why;
    };
    Row const rows[] = {
        {-1, false, "no tag anywhere: every object is searched and nothing found"},
        {0, false, "the outermost generator's tag, reached through every cache"},
        {levels - 1, true, "a tag up the object's own chain comes before its generator's"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        Scene scene;
        BaseObject* generator = scene.add(Onull, "g0");
        std::vector<BaseObject*> generators{generator};
        BaseObject* middle = nullptr;
        BaseObject* deepest = nullptr;
        // Each pass hangs a chain top, middle, deepest in the cache of the current generator, and
        // that chain's deepest object becomes the next generator. generators[k] therefore owns the
        // cache holding chain k, and after the loop middle and deepest belong to the innermost
        // chain.
        for (int k = 0; k < levels; ++k) {
            BaseObject* top = BaseObject::Alloc(Onull);
            middle = BaseObject::Alloc(Onull);
            deepest = BaseObject::Alloc(Onull);
            middle->InsertUnder(top);
            deepest->InsertUnder(middle);
            host::setCache(generator, top);
            generator = deepest;
            generators.push_back(deepest);
        }
        BaseTag* want = nullptr;
        // With taggedLevel 59, the tag sits on the generator of the innermost chain. The
        // tagOnChain row then overwrites want with the middle object's tag, which the search must
        // reach first.
        if (r.taggedLevel >= 0)
            want = scene.dataTag(generators[static_cast<std::size_t>(r.taggedLevel)]);
        if (r.tagOnChain)
            want = scene.dataTag(middle);
        // A fresh Scene per row keeps tags from earlier rows out of the search.
        EXPECT_EQ(FindDataTag(deepest, 0), want);
    }
}

TEST(HostParameterSet, InheritedGrowthFromABranchOrSweepAncestor) {
    struct Row {
        char const* why;
        Int32 ancestorType;
        int generationsUp;
        double value;
        bool found;
        std::vector<std::string> console;
    };
    // The console column lists the names the host prints during getFloat in order of visit. With 1
    // generation the search stops at b. With 2 or 3 it looks at c, b and a but never at root.
    Row const rows[] = {
        {"a branch parent's 1103", PluginId::BranchObject, 1, 0.3, true, {"c", "b"}},
        {"a sweep grandparent's 1002", Osweep, 2, 0.6, true, {"c", "b", "a"}},
        {"three generations up is out of reach", PluginId::BranchObject, 3, 1.0, false, {"c", "b", "a"}},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        Scene scene;
        // Chain from the top: (root) a b c, with the ancestor type at generationsUp above c.
        char const* names[] = {"root", "a", "b", "c"};
        BaseObject* chain[4] = {};
        for (int k = 0; k < 4; ++k)
            chain[k] = scene.add(k == 3 - r.generationsUp ? r.ancestorType : Onull, names[k], k ? chain[k - 1] : nullptr);
        BaseObject* anc = chain[3 - r.generationsUp];
        // Both ids are set on every ancestor, so the results show that a branch answers 1010 from
        // 1103 (0.3) and a sweep from 1002 (0.6).
        anc->GetDataInstance()->SetFloat(1103, 0.3);
        anc->GetDataInstance()->SetFloat(1002, 0.6);
        C4dParameterSet set;
        set.InitObject(chain[3], scene.doc);
        // Output is cleared after InitObject, so console() holds only what getFloat prints.
        scene.clearOutput();
        // found starts at the opposite of the expected value, which proves that getFloat writes
        // it.
        bool found = !r.found;
        EXPECT_EQ(set.getFloat(1010, &found), r.value);
        EXPECT_EQ(found, r.found);
        EXPECT_EQ(scene.console(), r.console);
    }
}

// cacheTop has no document parent. Its climb goes to the branch whose cache it is, as the console
// shows ("cache", then "branch").
TEST(HostParameterSet, InheritedGrowthThroughACacheParent) {
    Scene scene;
    BaseObject* branch = scene.add(PluginId::BranchObject, "branch");
    branch->GetDataInstance()->SetFloat(1103, 0.8);
    BaseObject* cacheTop = BaseObject::Alloc(Onull);
    cacheTop->SetName(String("cache"));
    host::setCache(branch, cacheTop);
    C4dParameterSet set;
    set.InitObject(cacheTop, scene.doc);
    bool found = false;
    EXPECT_EQ(set.getFloat(1010, &found), 0.8);
    EXPECT_TRUE(found);
    EXPECT_EQ(scene.console(), (std::vector<std::string>{"cache", "branch"}));
}

// Id 8301 on any object is answered from id 1301 of a branch two levels up. In every other case it
// reads 10.0 with found false.
TEST(HostParameterSet, GrandparentBranchValues) {
    Scene scene;
    BaseObject* branch = scene.add(PluginId::BranchObject, "g");
    branch->GetDataInstance()->SetFloat(1301, 2.5);
    BaseObject* parent = scene.add(Onull, "p", branch);
    BaseObject* child = scene.add(Onull, "c", parent);
    BaseObject* plainTop = scene.add(Onull, "n");
    BaseObject* plainChild = scene.add(Onull, "pc", scene.add(Onull, "pp", plainTop));
    struct Row {
        char const* why;
        BaseObject* op;
        double value;
        bool found;
    };
    Row const rows[] = {
        {"grandparent is a branch", child, 2.5, true},
        {"grandparent is not a branch", plainChild, 10.0, false},
        {"no grandparent", parent, 10.0, false},
        {"no object", nullptr, 10.0, false},
    };
    C4dParameterSet set;
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        set.InitObject(r.op, scene.doc);
        bool found = !r.found;
        EXPECT_EQ(set.getFloat(8301, &found), r.value);
        EXPECT_EQ(found, r.found);
    }
}

// InitContainer binds the set to bc without an object, so answers come from bc or from the host
// defaults.
TEST(HostParameterSet, ContainerValuesAndHostDefaults) {
    Scene scene;
    BaseContainer bc;
    C4dParameterSet set;
    set.InitContainer(&bc, scene.doc);
    EXPECT_TRUE(set.setFloat(5, 1.5));
    EXPECT_TRUE(set.setInt(6, -3));
    EXPECT_TRUE(set.setBool(7, false));
    EXPECT_TRUE(set.setVector(8, mt::Vector(1, 2, 3)));
    EXPECT_TRUE(set.setMatrix(9, mt::BaseMatrix<double>()));
    EXPECT_TRUE(set.setString(10, "x"));
    EXPECT_TRUE(set.setObject(11, nullptr));
    // Vectors, matrices, strings and objects are not kept in the container.
    EXPECT_EQ(bc.GetCount(), 3);
    EXPECT_EQ(bc.GetData(6).GetType(), DA_LONG);
    bool found = false;
    EXPECT_EQ(set.getFloat(5, &found), 1.5);
    EXPECT_TRUE(found);
    EXPECT_EQ(set.getInt(6), -3);
    EXPECT_FALSE(set.getBool(7));
    // A missing bool reads true in the host.
    found = false;
    EXPECT_TRUE(set.getBool(70, &found));
    EXPECT_TRUE(found);
    // A missing float reads 0.0, unlike the missing bool above, which reads true.
    EXPECT_EQ(set.getFloat(50), 0.0);
    EXPECT_EQ(set.GetDataInstance(), &bc);

    // Reserved ids that need the object answer defaults over a bare container.
    for (long id : {1006L, 1007L, 7002L, 1120L, 42L}) {
        found = true;
        EXPECT_EQ(set.getObject(id, &found), nullptr);
        EXPECT_FALSE(found);
    }
    EXPECT_EQ(set.getString(1000, &found), "");
    EXPECT_FALSE(found);
    EXPECT_TRUE(sameMatrix(set.getMatrix(1004, &found), mt::BaseMatrix<double>()));
    EXPECT_FALSE(found);
    EXPECT_EQ(set.getVector(1001, &found).x, 0.0);
    EXPECT_FALSE(found);
    // 6001 still reads 1 and 1010 reads 1.0 without an object to search, but 1010 reports found
    // false.
    EXPECT_EQ(set.getInt(6001), 1);
    EXPECT_EQ(set.getFloat(1010, &found), 1.0);
    EXPECT_FALSE(found);

    // Without a container nothing is taken and nothing found.
    C4dParameterSet empty;
    // Without a container the setters of float, int, bool and vector all answer false.
    EXPECT_FALSE(empty.setFloat(1, 1.0));
    EXPECT_FALSE(empty.setInt(1, 1));
    EXPECT_FALSE(empty.setBool(1, true));
    EXPECT_FALSE(empty.setVector(1, mt::Vector()));
    // setString answers true even without a container.
    EXPECT_TRUE(empty.setString(1, ""));
    found = true;
    EXPECT_FALSE(empty.getBool(1, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(empty.getInt(1, &found), 0);
    EXPECT_FALSE(found);
}

// The generator is translated to host z = 100 and cache top is scaled by 2, so op's local and
// world matrices differ.
TEST(HostParameterSet, NameVectorsAndMatrices) {
    Scene scene;
    BaseObject* generator = scene.add(Onull, "generator");
    generator->SetMl(offset(0, 0, 100));
    BaseObject* top = BaseObject::Alloc(Onull);
    top->SetMl(MatrixScale(Vector64(2, 2, 2)));
    host::setCache(generator, top);
    BaseObject* op = BaseObject::Alloc(Onull);
    op->InsertUnder(top);
    // A 1500-character name is read back cut to 1023 characters.
    op->SetName(String(std::string(1500, 'n').c_str()));
    // Translation, then rotations about Y, X and Z, then scale. Ids 1002 and 1003 read back the
    // rotation angles (0.5, -0.25, 0.125) and the scale (1, 3, 4).
    op->SetMl(offset(1, 2, 3) * MatrixRotY(0.5) * MatrixRotX(-0.25) * MatrixRotZ(0.125) * MatrixScale(Vector64(1, 3, 4)));
    C4dParameterSet set;
    set.InitObject(op, scene.doc);
    bool found = false;
    EXPECT_EQ(set.getString(1000, &found), std::string(1023, 'n'));
    EXPECT_TRUE(found);
    EXPECT_EQ(set.getString(1001, &found), "");
    EXPECT_FALSE(found);

    struct Row {
        long id;
        Vector64 want;
    };
    // Ids 1001 to 1003 come from op's local matrix: 1001 is (1, 2, 3), not a world position
    // shifted by the generator or scaled by top.
    for (Row const& r : {Row{1001, {1, 2, 3}}, Row{1002, {0.5, -0.25, 0.125}}, Row{1003, {1, 3, 4}}}) {
        SCOPED_TRACE(r.id);
        mt::Vector const v = set.getVector(r.id, &found);
        EXPECT_TRUE(found);
        EXPECT_NEAR(v.x, r.want.x, 1e-12);
        EXPECT_NEAR(v.y, r.want.y, 1e-12);
        EXPECT_NEAR(v.z, r.want.z, 1e-12);
    }
    EXPECT_EQ(set.getVector(1004, &found).x, 0.0);
    EXPECT_FALSE(found);

    // Id 1005 is the local matrix and id 1004 the world matrix, both converted by C4dToVerdo. Id
    // 1004 as a vector and id 77 as a matrix are not found.
    EXPECT_TRUE(sameMatrix(set.getMatrix(1005, &found), C4dToVerdo(op->GetMl())));
    EXPECT_TRUE(found);
    // The world matrix climbs from the cache's top to its generator.
    Matrix64 const world = offset(0, 0, 100) * MatrixScale(Vector64(2, 2, 2)) * op->GetMl();
    EXPECT_TRUE(sameMatrix(set.getMatrix(1004, &found), C4dToVerdo(world)));
    EXPECT_TRUE(found);
    EXPECT_TRUE(sameMatrix(set.getMatrix(77, &found), mt::BaseMatrix<double>()));
    EXPECT_FALSE(found);
}

// The set is destroyed at the closing brace, and deleted counts the nodes it freed.
TEST(HostParameterSet, NodesAreAnsweredAndOwned) {
    Scene scene;
    BaseObject* op = scene.add(Onull, "o");
    int deleted = 0;
    {
        C4dParameterSet set;
        set.InitObject(op, scene.doc);
        // node1006 and node1120 are set directly on the set; getObject hands back those same
        // pointers.
        set.node1006 = new CountedNode(deleted);
        set.node1120 = new CountedNode(deleted);
        bool found = false;
        EXPECT_EQ(set.getObject(1006, &found), set.node1006);
        EXPECT_TRUE(found);
        // Id 1007 answers null but found true, while id 1008 answers not found.
        EXPECT_EQ(set.getObject(1007, &found), nullptr);
        EXPECT_TRUE(found);
        EXPECT_EQ(set.getObject(1120), set.node1120);
        EXPECT_EQ(set.getObject(1008, &found), nullptr);
        EXPECT_FALSE(found);
        // getSpline goes through getObject: a node without a spline is not found.
        EXPECT_EQ(set.getSpline(1006, &found), nullptr);
        EXPECT_FALSE(found);
    }
    // Both nodes were deleted exactly once when the set went out of scope.
    EXPECT_EQ(deleted, 2);
}

// The tag on holder, op's parent, supplies 6001 = 4 and 6002 = 9, which bindState exposes as i and
// n.
TEST(HostParameterSet, CurveVariablesFromDocumentTimeAndCopyIndex) {
    Scene scene;
    BaseObject* holder = scene.add(Onull, "holder");
    BaseTag* tag = scene.dataTag(holder);
    tag->GetDataInstance()->SetInt32(6001, 4);
    tag->GetDataInstance()->SetInt32(6002, 9);
    BaseObject* op = scene.add(Onull, "copy", holder);
    scene.doc->SetFps(25);
    // Time 12/25 s at 25 fps is frame 12, so f = 12 and t = 0.48.
    scene.doc->SetTime(BaseTime(12.0, 25.0));
    C4dParameterSet set;
    set.InitObject(op, scene.doc);
    struct Row {
        char const* why;
        char const* formula;
        double want; // at u = 0.5, where the curve itself is 0.5
    };
    // Traces at x = 0.5: x+f = 12.5; x+t = 0.98; x+i*100+n = 0.5 + 400 + 9 = 409.5; k is unbound
    // and reads 0, leaving 0.5.
    Row const rows[] = {
        {"f: the frame at the document's rate", "x+f", 12.5},
        {"t: seconds", "x+t", 0.5 + 12.0 / 25.0},
        {"i and n: copy index and count from the data tag", "x+i*100+n", 409.5},
        {"other letters stay unbound (0)", "x+k", 0.5},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        vd::CurveParam c(0.0, 1.0, 0.0, 1.0, r.formula);
        // bindState reads the document time when it is called, so each curve sees the time current
        // at binding.
        set.bindState(c);
        EXPECT_NEAR(c.evaluate(0.5), r.want, 1e-12);
    }
    // Bound anew: another frame, another value.
    vd::CurveParam c(0.0, 1.0, 0.0, 1.0, "x+f");
    // Frame 13 after rebinding gives 0.5 + 13 = 13.5.
    scene.doc->SetTime(BaseTime(13.0, 25.0));
    set.bindState(c);
    EXPECT_NEAR(c.evaluate(0.5), 13.5, 1e-12);
}

TEST(HostParameterSet, CurvesInContainersAndFromTheGrandparentBranch) {
    plugintest::PluginHost host;
    host.removeString(10000); // the plug-in's own branch stays out: its defaults hold every curve
    // The host must start before the branch plug-in is registered and the document is made.
    ASSERT_TRUE(host.start());
    RegisterObjectPlugin(PluginId::BranchObject, "Branch", 0, PlainObject::Alloc, "Obranch", "", "", 0);
    BaseDocument* doc = host.newDocument();
    // The expected 3.5 below is x = 0.5 plus frame 3.
    doc->SetTime(BaseTime(3.0, 30.0));
    BaseObject* grand = BaseObject::Alloc(PluginId::BranchObject);
    doc->InsertObject(grand, nullptr, nullptr);
    BaseObject* parent = BaseObject::Alloc(Onull);
    parent->InsertUnder(grand);
    BaseObject* op = BaseObject::Alloc(Onull);
    op->InsertUnder(parent);

    C4dParameterSet set;
    set.InitObject(op, doc);
    // The curve is stored in the container under id 20. getCurve returns a pointer into the set,
    // not a copy.
    ASSERT_TRUE(set.setCurve(20, vd::CurveParam(0.0, 1.0, 0.0, 1.0, "x+f")));
    bool found = false;
    vd::CurveParam const* c = set.getCurve(20, &found);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(found);
    EXPECT_NEAR(c->evaluate(0.5), 3.5, 1e-12);
    // The curve held in the container, bound anew on every call.
    doc->SetTime(BaseTime(4.0, 30.0));
    EXPECT_EQ(set.getCurve(20), c);
    EXPECT_NEAR(c->evaluate(0.5), 4.5, 1e-12);
    EXPECT_EQ(set.getCurve(21, &found), nullptr);
    EXPECT_FALSE(found);

    // A separate set writes curve 1309 on the grandparent branch. op's set then answers id 8309
    // from it (0.5 * 2 = 1.0), while 8306 has nothing behind it.
    C4dParameterSet branchSet;
    branchSet.InitObject(grand, doc);
    ASSERT_TRUE(branchSet.setCurve(1309, vd::CurveParam(0.0, 1.0, 0.0, 1.0, "x*2")));
    EXPECT_EQ(set.getCurve(8306, &found), nullptr);
    EXPECT_FALSE(found);
    ASSERT_NE(set.getCurve(8309, &found), nullptr);
    EXPECT_TRUE(found);
    EXPECT_NEAR(set.getCurve(8309)->evaluate(0.5), 1.0, 1e-12);

    // Without a document no curve is answered.
    C4dParameterSet noDoc;
    // With a null document getCurve answers null and not found, even for id 20, which is set in
    // op's container.
    noDoc.InitObject(op, nullptr);
    EXPECT_EQ(noDoc.getCurve(20, &found), nullptr);
    EXPECT_FALSE(found);
}
