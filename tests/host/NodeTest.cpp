/*
 * Tests the host's node lists: placing objects in a hierarchy and refusing placements that would
 * break it, top-level objects in a document, global matrices, tag lists, the order of freeing,
 * deep copies and messages. The helpers build Onull objects with one-letter names. They then spell
 * a parent's children, or an object's tags, as a string of those names, so each test compares the
 * whole order at once. The freeing and message tests clear the plug-in journal just before the
 * call under test, so that only the entries made by that call are compared.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "../SmallStack.h"
#include "BaseDocument.h"
#include "TestPlugins.h"

using hosttest::journal;
using hosttest::PluginSession;

namespace {

// Allocates an Onull object with the given name. The caller owns it until it is inserted
// somewhere.
BaseObject* named(char const* name) {
    BaseObject* op = BaseObject::Alloc(Onull);
    op->SetName(name);
    return op;
}

// Joins the children's names in forward order. Because every test name is one letter, the string
// shows the order directly.
std::string children(BaseObject const* parent) {
    std::string out;
    for (BaseObject* c = parent->GetDown(); c; c = c->GetNext())
        out += host::utf8(c->GetName());
    // The backward walk must agree with the forward one.
    std::string back;
    // Each name met on the backward walk is put in front, so the result reads forward again. For
    // children a then b, the walk meets b and then a, building "b" and then "ab".
    for (BaseObject* c = parent->GetDownLast(); c; c = c->GetPred())
        back = host::utf8(c->GetName()) + back;
    EXPECT_EQ(out, back);
    return out;
}

// The object's tags, joined by name from the first tag onward.
std::string tags(BaseObject const* op) {
    std::string out;
    for (BaseTag* t = op->GetFirstTag(); t; t = t->GetNext())
        out += host::utf8(t->GetName());
    return out;
}

} // namespace

// Trace of the setup: b goes first under P ("b"), c goes last ("bc"), a goes first ("abc"), and d
// goes after b ("abdc").
TEST(Nodes, InsertionKeepsChildrenInOrder) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* p = named("P");
    doc->InsertObject(p, nullptr, nullptr);
    BaseObject *a = named("a"), *b = named("b"), *c = named("c"), *d = named("d");
    b->InsertUnder(p);
    c->InsertUnderLast(p);
    a->InsertUnder(p);
    d->InsertAfter(b);
    EXPECT_EQ(children(p), "abdc");
    EXPECT_EQ(b->GetUp(), p);

    // Each row moves nodes within P's children and gives the order expected afterwards. The rows
    // run one after another on the same four nodes, so each row starts from the previous row's
    // order.
    struct Row {
        void (*move)(BaseObject* a, BaseObject* b, BaseObject* c, BaseObject* d);
        char const* order;
        char const* why;
    } const rows[] = {
        {[](BaseObject* a, BaseObject* b, BaseObject*, BaseObject*) { a->InsertBefore(b); }, "abdc",
         "a node before its own successor stays"},
        {[](BaseObject*, BaseObject*, BaseObject* c, BaseObject*) { c->InsertUnderLast(c->GetUp()); }, "abdc",
         "the last child moved to last stays"},
        {[](BaseObject* a, BaseObject*, BaseObject* c, BaseObject*) { a->InsertAfter(c); }, "bdca",
         "moving within the list"},
        {[](BaseObject* a, BaseObject* b, BaseObject*, BaseObject*) { b->InsertBefore(a); }, "dcba",
         "moving to the end"},
        {[](BaseObject*, BaseObject*, BaseObject* c, BaseObject* d) { d->InsertAfter(c); }, "cdba",
         "moving forward by one"},
    };
    // Third row traced: from "abdc", putting a after c gives "bdca". Fourth: taking b out leaves
    // "dca", and putting it before a gives "dcba".
    for (Row const& r : rows) {
        r.move(a, b, c, d);
        EXPECT_EQ(children(p), r.order) << r.why;
    }
}

// Each placement here would put a node below itself or beside nothing usable. GetUp shows that the
// node stayed where it was.
TEST(Nodes, RefusesInsertionsThatWouldBreakTheTree) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject *p = named("P"), *a = named("a"), *b = named("b");
    doc->InsertObject(p, nullptr, nullptr);
    a->InsertUnder(p);
    b->InsertUnder(a);

    // P is at the top of the document, so a refused move leaves its parent null.
    p->InsertUnder(b);
    EXPECT_EQ(p->GetUp(), nullptr) << "under its own grandchild";
    a->InsertUnder(a);
    EXPECT_EQ(a->GetUp(), p) << "under itself";
    a->InsertAfter(b);
    EXPECT_EQ(a->GetUp(), p) << "beside its own child";
    a->InsertBefore(nullptr);
    EXPECT_EQ(a->GetUp(), p) << "beside nothing";
    BaseObject* loose = named("loose");
    a->InsertAfter(loose);
    EXPECT_EQ(a->GetUp(), p) << "beside a node in no list";
    // Free clears the caller's pointer, as the next check shows.
    BaseObject::Free(loose);
    EXPECT_EQ(loose, nullptr);
}

// InsertObject takes a parent and a predecessor. With both null the object goes first at the top.
// Trace: a gives "a", b gives "ba", and c after b gives "bca". k goes under c.
TEST(Nodes, TopLevelObjectsBelongToTheirDocument) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject *a = named("a"), *b = named("b"), *c = named("c"), *k = named("k");
    doc->InsertObject(a, nullptr, nullptr);
    doc->InsertObject(b, nullptr, nullptr);
    doc->InsertObject(c, nullptr, b);
    doc->InsertObject(k, c, nullptr);
    std::string top;
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        top += host::utf8(op->GetName());
    EXPECT_EQ(top, "bca") << "first at the top, c after its pred b";
    EXPECT_EQ(b->GetUp(), nullptr);
    EXPECT_EQ(k->GetUp(), c);
    EXPECT_EQ(k->GetDocument(), doc);
    EXPECT_EQ(a->GetDocument(), doc);
    // Remove takes k out of c and out of the document. The test still owns k and frees it.
    k->Remove();
    EXPECT_EQ(k->GetDocument(), nullptr);
    EXPECT_EQ(c->GetDown(), nullptr);
    BaseObject::Free(k);
}

// The global matrix is the parent's global matrix applied after the child's local one.
TEST(Nodes, GlobalMatrixAppliesTheParentsAfterTheNode) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject *p = named("P"), *c = named("c");
    doc->InsertObject(p, nullptr, nullptr);
    c->InsertUnder(p);
    Matrix64 pm = MatrixRotZ(std::numbers::pi / 2);
    pm.off = Vector64(10, 0, 0);
    p->SetMl(pm);
    Matrix64 cm;
    cm.off = Vector64(1, 0, 0);
    c->SetMl(cm);
    // The child's origin is (1, 0, 0) in the parent, which turns it to (0, -1, 0) and moves it.
    EXPECT_EQ(c->GetMg() * Vector64(), Vector64(10, -1, 0));
    Matrix64 want;
    want.off = Vector64(3, 4, 5);
    // SetMg sets the local matrix so that, composed with the parent's, it gives the wanted global
    // matrix. The offsets are compared with a tolerance because the quarter-turn rotation is not
    // exact in doubles.
    c->SetMg(want);
    Matrix64 const got = c->GetMg();
    EXPECT_NEAR(got.off.x, 3, 1e-12);
    EXPECT_NEAR(got.off.y, 4, 1e-12);
    EXPECT_NEAR(got.off.z, 5, 1e-12);
    EXPECT_EQ(p->GetMg(), pm) << "a top-level object's global matrix is its local one";
}

// Tags use kTagId from the test plug-ins, which is why this test runs in a PluginSession. Without
// a predecessor InsertTag puts the tag first; with one it puts the tag after it. Trace: t2 gives
// "2", t1 gives "12", t3 after t2 gives "123".
TEST(Nodes, TagsKeepTheirOrderAndKnowTheirObject) {
    PluginSession session;
    BaseObject* op = named("o");
    BaseTag* t1 = BaseTag::Alloc(hosttest::kTagId);
    BaseTag* t2 = BaseTag::Alloc(hosttest::kTagId);
    BaseTag* t3 = BaseTag::Alloc(hosttest::kTagId);
    t1->SetName("1");
    t2->SetName("2");
    t3->SetName("3");
    op->InsertTag(t2);
    op->InsertTag(t1);
    op->InsertTag(t3, t2);
    EXPECT_EQ(tags(op), "123");
    // The second argument counts the matching tags from zero. So 1 is the second tag, t2, and 3
    // lies past the last of them.
    EXPECT_EQ(op->GetTag(hosttest::kTagId, 1), t2);
    EXPECT_EQ(op->GetTag(hosttest::kTagId, 3), nullptr);
    EXPECT_EQ(op->GetTag(Onull), nullptr);
    EXPECT_EQ(t3->GetObject(), op);
    EXPECT_EQ(t3->GetUp(), nullptr) << "a tag has no parent in the hierarchy";

    BaseObject* other = named("x");
    BaseTag* t4 = BaseTag::Alloc(hosttest::kTagId);
    // The insertion is refused, so t4 stays loose and is freed on its own further down.
    other->InsertTag(t4, t1);
    EXPECT_EQ(t4->GetObject(), nullptr) << "a predecessor from another object is refused";
    BaseObject* child = named("c");
    child->InsertBefore(t1);
    EXPECT_EQ(child->GetNext(), nullptr) << "an object beside a tag is refused";
    EXPECT_EQ(tags(op), "123");

    // Freeing a tag that sits in a list also takes it out of that list.
    BaseTag::Free(t2);
    EXPECT_EQ(tags(op), "13");
    BaseTag::Free(t4);
    BaseObject::Free(child);
    BaseObject::Free(other);
    BaseObject::Free(op);
}

// Freeing the document frees each node whole: the node's plug-in Free and its delete come before
// the next node. The parent goes first, then its tag, then its child.
TEST(Nodes, FreeingRunsThePluginDataWhileTheNodeIsWhole) {
    PluginSession session;
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* parent = BaseObject::Alloc(hosttest::kObjectId);
    BaseObject* child = BaseObject::Alloc(hosttest::kObjectId);
    BaseTag* tag = BaseTag::Alloc(hosttest::kTagId);
    ASSERT_TRUE(parent && child && tag);
    parent->SetName("parent");
    child->SetName("child");
    tag->SetName("tag");
    doc->InsertObject(parent, nullptr, nullptr);
    child->InsertUnder(parent);
    parent->InsertTag(tag);
    journal().clear();
    BaseDocument::Free(doc);
    EXPECT_EQ(doc, nullptr);
    std::vector<std::string> const want = {"free parent", "delete",     "free tag",
                                           "delete",      "free child", "delete"};
    EXPECT_EQ(journal(), want);
}

TEST(Nodes, FreeingGoesObjectTagsCacheChildrenEachWhole) {
    // P holds the tag T, the cache C (with C1 below it) and the child K; each is freed whole
    // (its data's Free while its own children are still there) before the next.
    PluginSession session;
    // Objects of kObjectId write their Free and delete calls to the journal under their name.
    auto journalObject = [](char const* name) {
        BaseObject* op = BaseObject::Alloc(hosttest::kObjectId);
        op->SetName(name);
        return op;
    };
    BaseObject* p = journalObject("P");
    BaseObject* cache = journalObject("C");
    journalObject("C1")->InsertUnder(cache);
    // The cache C is hung on P and is freed as part of P, after P's tags and before P's children.
    host::setCache(p, cache);
    journalObject("K")->InsertUnder(p);
    BaseTag* tag = BaseTag::Alloc(hosttest::kTagId);
    tag->SetName("T");
    p->InsertTag(tag);
    journal().clear();
    BaseObject::Free(p);
    std::vector<std::string> const want = {"free P", "delete", "free T",  "delete", "free C",
                                           "delete", "free C1", "delete", "free K", "delete"};
    EXPECT_EQ(journal(), want);
}

// Copying and freeing must not use a call frame per level. At 50000 levels, recursion would run
// out of the small stack that onSmallStack runs the lambda on.
TEST(Nodes, AHierarchyAndItsCachesFiftyThousandDeepAreCopiedAndFreedWithoutAFramePerLevel) {
    constexpr int depth = 50000;
    host::Session session;
    BaseDocument* doc = session.newDocument();
    // A chain of objects in the document; the bottom one holds a cache, itself a chain, whose
    // bottom holds a cache of one object.
    auto chain = [](BaseObject* top, char const* name) {
        BaseObject* above = top;
        // The loop starts at 1, so top plus depth - 1 new nodes makes depth levels. It returns the
        // lowest node.
        for (int k = 1; k < depth; ++k) {
            BaseObject* op = named(name);
            op->InsertUnder(above);
            above = op;
        }
        return above;
    };
    BaseObject* top = named("h");
    doc->InsertObject(top, nullptr, nullptr);
    BaseObject* bottom = chain(top, "h");
    BaseObject* cacheTop = named("c");
    BaseObject* cacheBottom = chain(cacheTop, "c");
    host::setCache(bottom, cacheTop);
    host::setCache(cacheBottom, named("inner"));

    // Down a copy's hierarchy to its bottom, counting the levels.
    auto bottomOf = [](BaseObject* op, std::string const& name, int& levels) {
        levels = 1;
        EXPECT_EQ(host::utf8(op->GetName()), name);
        for (; op->GetDown(); op = op->GetDown())
            ++levels;
        return op;
    };
    bool const ran = testsupport::onSmallStack([&] {
        BaseObject* copy = top->GetClone();
        ASSERT_NE(copy, nullptr);
        int levels = 0;
        BaseObject* copyBottom = bottomOf(copy, "h", levels);
        EXPECT_EQ(levels, depth);
        ASSERT_NE(copyBottom->GetCache(), nullptr);
        BaseObject* copyCacheBottom = bottomOf(copyBottom->GetCache(), "c", levels);
        EXPECT_EQ(levels, depth);
        ASSERT_NE(copyCacheBottom->GetCache(), nullptr);
        EXPECT_EQ(host::utf8(copyCacheBottom->GetCache()->GetName()), "inner");
        // The inner cache of the copy points back to the copy's node, not to the original's.
        EXPECT_EQ(copyCacheBottom->GetCache()->GetCacheParent(), copyCacheBottom);
        BaseObject::Free(copy);
        // And the original, out of its document.
        BaseObject::Free(top);
    });
    // The checks inside the lambda only count if it ran.
    EXPECT_TRUE(ran);
}

// The same message numbers go to an Onull object and to a plug-in object. The journal shows that
// only the plug-in's data saw them, and in the order sent.
TEST(Nodes, MessagesReachThePluginData) {
    PluginSession session;
    BaseObject* plain = BaseObject::Alloc(Onull);
    BaseObject* plugin = BaseObject::Alloc(hosttest::kObjectId);
    journal().clear();
    EXPECT_TRUE(plain->Message(5)) << "a node without plug-in data answers true";
    EXPECT_TRUE(plugin->Message(5));
    // The plug-in's answer is passed through: 5 is answered true, 99 false.
    EXPECT_FALSE(plugin->Message(99));
    EXPECT_EQ(journal(), (std::vector<std::string>{"message 5", "message 99"}));
    BaseObject::Free(plain);
    BaseObject::Free(plugin);
}
