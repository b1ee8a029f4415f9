#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "c4d.h"
#include "Session.h"

namespace {

constexpr Int32 kMakerId = 990001;

/// A generator that makes a polygon object of as many points as its container's int 1, copies
/// of its children one level down (its input), and counts its runs and Inits. It reuses its cache
/// when the host says nothing changed.
class Maker : public ObjectData {
public:
    static inline int runs = 0;
    static inline int inits = 0;
    static NodeData* Alloc() { return new Maker; }
    Bool Init(GeListNode*) override {
        ++inits;
        return true;
    }
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override {
        Bool dirty = op->CheckCache(hh) || op->IsDirty(DIRTYFLAGS_DATA);
        std::vector<BaseObject*> clones;
        for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
            clones.push_back(op->GetHierarchyClone(hh, c, HIERARCHYCLONEFLAGS_ASPOLY, &dirty, nullptr));
        if (!dirty) {
            for (BaseObject*& c : clones)
                BaseObject::Free(c);
            return op->GetCache();
        }
        ++runs;
        PolygonObject* made = PolygonObject::Alloc(op->GetDataInstance()->GetInt32(1), 0);
        if (!made) {
            for (BaseObject*& c : clones)
                BaseObject::Free(c);
            return nullptr;
        }
        made->SetName(op->GetName());
        for (BaseObject* c : clones)
            c->InsertUnderLast(made);
        return made;
    }
};

/// A session with the maker registered as a generator that consumes its children.
class Evaluation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterObjectPlugin(kMakerId, String("Maker"), OBJECT_GENERATOR | OBJECT_INPUT, Maker::Alloc,
                                         String("Omaker"), String(""), String(""), 0));
        Maker::runs = Maker::inits = 0;
        doc = session.newDocument();
    }
    BaseObject* maker(Int32 points, BaseObject* parent = nullptr) {
        BaseObject* op = BaseObject::Alloc(kMakerId);
        op->GetDataInstance()->SetInt32(1, points);
        if (parent)
            op->InsertUnderLast(parent);
        else
            doc->InsertObject(op, nullptr, nullptr);
        return op;
    }
    host::Session session;
    BaseDocument* doc = nullptr;
};

} // namespace

TEST_F(Evaluation, DirtyCountsAndTheirSnapshots) {
    BaseObject* op = maker(3);
    EXPECT_EQ(op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX | DIRTYFLAGS_CACHE), 0u);
    HierarchyHelp hh(doc, 1.0, nullptr);
    EXPECT_TRUE(op->CheckCache(&hh)) << "never ran";
    op->SetDirty(DIRTYFLAGS_DATA);
    op->SetMl(MatrixScale(Vector64(2, 2, 2)));
    op->GetDataInstance()->SetInt32(1, 4); // a container write counts nothing (rule 101)
    EXPECT_EQ(op->GetDirty(DIRTYFLAGS_DATA), 1u);
    EXPECT_EQ(op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX), 2u);
    EXPECT_TRUE(op->IsDirty(DIRTYFLAGS_DATA));
    session.evaluate(doc);
    EXPECT_EQ(op->GetDirty(DIRTYFLAGS_CACHE), 1u) << "a new cache";
    EXPECT_FALSE(op->IsDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX));
    EXPECT_FALSE(op->CheckCache(&hh));
    HierarchyHelp coarse(doc, 0.5, nullptr);
    EXPECT_TRUE(op->CheckCache(&coarse));
    session.evaluate(doc);
    EXPECT_EQ(Maker::runs, 1) << "nothing changed: the cache stays";
    EXPECT_EQ(op->GetDirty(DIRTYFLAGS_CACHE), 1u);
}

TEST_F(Evaluation, DependenceListsCompareObjectsAndCounts) {
    BaseObject* op = maker(1);
    BaseObject* a = BaseObject::Alloc(Onull);
    BaseObject* b = BaseObject::Alloc(Onull);
    HierarchyHelp hh(doc, 1.0, nullptr);
    auto build = [&](std::vector<BaseObject*> const& objects) {
        op->NewDependenceList();
        for (BaseObject* o : objects)
            op->AddDependence(&hh, o);
        return op->CompareDependenceList();
    };
    EXPECT_TRUE(build({})) << "empty equals the empty list kept at first";
    EXPECT_FALSE(build({a}));
    op->TouchDependenceList();
    EXPECT_TRUE(build({a}));
    EXPECT_FALSE(build({b})) << "another object";
    EXPECT_FALSE(build({a, b}));
    a->SetDirty(DIRTYFLAGS_CACHE);
    EXPECT_FALSE(build({a})) << "a's count moved";
    BaseObject::Free(a);
    BaseObject::Free(b);
}

TEST_F(Evaluation, GeneratorsInsideCachesAndInputsRun) {
    // outer consumes inner, whose clone sits in outer's cache and runs there.
    BaseObject* outer = maker(2);
    BaseObject* inner = maker(5, outer);
    session.evaluate(doc);
    ASSERT_NE(outer->GetCache(), nullptr);
    BaseObject* innerCopy = outer->GetCache()->GetDown();
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(innerCopy->GetType(), kMakerId);
    EXPECT_EQ(innerCopy->GetCacheParent(), outer) << "rule 104";
    ASSERT_NE(innerCopy->GetCache(), nullptr);
    EXPECT_EQ(static_cast<PolygonObject*>(innerCopy->GetCache())->GetPointCount(), 5);
    EXPECT_EQ(innerCopy->GetCache()->GetCacheParent(), innerCopy);
    // outer takes inner in, so inner is not evaluated on its own; its copy ran in the cache
    // (rule 106), since clones never ran (rule 102).
    EXPECT_EQ(Maker::runs, 2);
    EXPECT_EQ(inner->GetCache(), nullptr);
    EXPECT_EQ(Maker::inits, 2) << "the copy was made without Init";
    int const runs = Maker::runs;
    session.evaluate(doc);
    EXPECT_EQ(Maker::runs, runs) << "unchanged: every cache stays";
    inner->SetDirty(DIRTYFLAGS_DATA);
    session.evaluate(doc);
    EXPECT_EQ(Maker::runs, runs + 2) << "outer through its dirty report, then the new copy";
}

TEST_F(Evaluation, NestedGeneratorsRunOncePerCopy) {
    // Each maker places one copy of each child. Rule 106: a taken-in child runs only as the copy
    // made of it, so every maker runs once, however deep it sits (the old rule ran a child once
    // for its clone and again as the copy, doubling at every level).
    struct Row {
        char const* why;
        int depth;
        int children;
        int runs; // the makers of the hierarchy: 1 + children + children^2 + ...
    };
    Row const rows[] = {
        {"a chain of 12", 12, 1, 12},
        {"two children a level, 6 deep", 6, 2, 63},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        std::function<void(BaseObject*, int)> grow = [&](BaseObject* parent, int levels) {
            for (int c = 0; c < r.children && levels > 0; ++c)
                grow(maker(1, parent), levels - 1);
        };
        BaseObject* top = maker(1);
        grow(top, r.depth - 1);
        Maker::runs = 0;
        session.evaluate(doc);
        EXPECT_EQ(Maker::runs, r.runs);
        Maker::runs = 0;
        session.evaluate(doc);
        EXPECT_EQ(Maker::runs, 0) << "unchanged";
        BaseObject::Free(top);
    }
}

TEST_F(Evaluation, AGeneratorThatLeavesItsChildrenAloneGetsThemEvaluated) {
    // Rule 106's other branch: the host evaluates such a child anyway (rule 108), so it does so
    // before handing the clone, which then comes with the child's cache.
    constexpr Int32 kPlainId = 990002;
    ASSERT_TRUE(RegisterObjectPlugin(kPlainId, String("Plain maker"), OBJECT_GENERATOR, Maker::Alloc,
                                     String("Oplainmaker"), String(""), String(""), 0));
    BaseObject* outer = BaseObject::Alloc(kPlainId);
    doc->InsertObject(outer, nullptr, nullptr);
    BaseObject* inner = maker(3, outer);
    session.evaluate(doc);
    ASSERT_NE(inner->GetCache(), nullptr);
    ASSERT_NE(outer->GetCache(), nullptr);
    BaseObject* copy = outer->GetCache()->GetDown();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Maker::runs, 3) << "inner, outer, and the copy in outer's cache (a clone never ran)";
}

TEST_F(Evaluation, ALinkedObjectInsideATakenInChildIsPartOfItsReport) {
    // inner is not evaluated on its own (rule 106), so what it reads through a link counts in
    // outer's note of it: a change there rebuilds outer.
    BaseObject* outer = maker(1);
    BaseObject* inner = maker(1, outer);
    BaseObject* linked = BaseObject::Alloc(Onull);
    doc->InsertObject(linked, nullptr, nullptr);
    inner->GetDataInstance()->SetLink(2, linked);
    session.evaluate(doc);
    BaseObject* const before = outer->GetCache();
    session.evaluate(doc);
    EXPECT_EQ(outer->GetCache(), before) << "unchanged";
    linked->SetMl(MatrixScale(Vector64(2, 2, 2)));
    session.evaluate(doc);
    EXPECT_NE(outer->GetCache(), before) << "the linked object moved";
}

TEST_F(Evaluation, CurrentStateOfAWholeHierarchy) {
    BaseObject* group = BaseObject::Alloc(Onull);
    group->SetName(String("group"));
    doc->InsertObject(group, nullptr, nullptr);
    BaseObject* gen = maker(4, group);
    gen->SetMl(MatrixScale(Vector64(3, 3, 3)));
    BaseTag* phong = BaseTag::Alloc(Tphong);
    group->InsertTag(phong);
    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = group;
    ASSERT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd));
    ASSERT_EQ(cd.result.size(), 1u);
    BaseObject* r = cd.result[0];
    EXPECT_EQ(r->GetType(), Onull);
    EXPECT_NE(r->GetTag(Tphong), nullptr) << "tags come with the copy";
    ASSERT_NE(r->GetDown(), nullptr);
    EXPECT_EQ(r->GetDown()->GetType(), Opolygon) << "the generator gives its cache";
    EXPECT_EQ(static_cast<PolygonObject*>(r->GetDown())->GetPointCount(), 4);
    EXPECT_EQ(r->GetDown()->GetMl(), gen->GetMl());
    EXPECT_EQ(r->GetDown()->GetCache(), nullptr);
    BaseObject::Free(r);

    BaseObject* nothing = maker(0);
    nothing->GetDataInstance()->SetInt32(1, -1); // the maker's allocation fails: no cache
    ModelingCommandData none;
    none.op = nothing;
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, none));
    EXPECT_TRUE(none.result.empty());
}

TEST_F(Evaluation, CurrentStateOfAGeneratorKeepsItsMaterials) {
    // A texture tag on a generator dresses what it made, so the state standing for it carries a
    // copy of the tag; a Phong tag is the generator's own and stays behind.
    Material* mat = Material::Alloc();
    doc->InsertMaterial(mat);
    BaseObject* gen = maker(4);
    TextureTag* texture = TextureTag::Alloc();
    texture->SetMaterial(mat);
    gen->InsertTag(texture);
    gen->InsertTag(BaseTag::Alloc(Tphong));
    session.evaluate(doc);
    ASSERT_NE(gen->GetCache(), nullptr);

    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = gen;
    ASSERT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd));
    ASSERT_EQ(cd.result.size(), 1u);
    BaseObject* r = cd.result[0];
    EXPECT_EQ(r->GetType(), Opolygon);
    EXPECT_EQ(static_cast<PolygonObject*>(r)->GetPointCount(), 4);
    BaseTag* first = r->GetFirstTag();
    ASSERT_NE(first, nullptr) << "the material comes with the state";
    EXPECT_EQ(first->GetType(), Ttexture);
    EXPECT_NE(first, texture) << "a copy, not the generator's own tag";
    EXPECT_EQ(static_cast<TextureTag*>(first)->GetMaterial(), mat);
    EXPECT_EQ(first->GetNext(), nullptr) << "the Phong tag is not hierarchical: it stays behind";
    EXPECT_EQ(gen->GetCache()->GetFirstTag(), nullptr) << "the cache itself is left as it was";
    BaseObject::Free(r);

    // A tag that cannot be copied costs the whole state: the polygon copy is the one allocation
    // that succeeds, the texture tag's copy the one that fails.
    session.failAllocationAfter(1);
    ModelingCommandData failed;
    failed.doc = doc;
    failed.op = gen;
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, failed));
    EXPECT_TRUE(failed.result.empty());
}

TEST_F(Evaluation, WhatAGeneratorMadeKeepsAMaterialOfItsOwn) {
    // Rule 109: where the state's top has a texture tag of its own, the generator's goes in front
    // of it, so the top's own material, further right, is the one laid on its faces; the
    // generator's dresses only what has none of its own.
    Material* outer = Material::Alloc();
    Material* inner = Material::Alloc();
    doc->InsertMaterial(outer);
    doc->InsertMaterial(inner);
    BaseObject* gen = maker(4);
    TextureTag* texture = TextureTag::Alloc();
    texture->SetMaterial(outer);
    gen->InsertTag(texture);
    session.evaluate(doc);
    ASSERT_NE(gen->GetCache(), nullptr);
    TextureTag* own = TextureTag::Alloc();
    own->SetMaterial(inner);
    gen->GetCache()->InsertTag(own);
    gen->GetCache()->InsertTag(BaseTag::Alloc(Tphong), own);

    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = gen;
    ASSERT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd));
    ASSERT_EQ(cd.result.size(), 1u);
    std::vector<std::pair<Int32, BaseMaterial*>> tags;
    for (BaseTag* t = cd.result[0]->GetFirstTag(); t; t = t->GetNext())
        tags.emplace_back(t->GetType(),
                          t->GetType() == Ttexture ? static_cast<TextureTag*>(t)->GetMaterial() : nullptr);
    EXPECT_EQ(tags, (std::vector<std::pair<Int32, BaseMaterial*>>{
                        {Ttexture, outer}, {Ttexture, inner}, {Tphong, nullptr}}))
        << "the generator's material in front of the top's own";
    BaseObject::Free(cd.result[0]);
}

TEST_F(Evaluation, TheStateOfAHiddenGeneratorStaysHiddenAsTheViewportShowsIt) {
    // Rule 109: the viewport draws a generator's cache in the generator's visibility unless the
    // cache sets its own; the top that stands for the generator in its state takes that
    // visibility the same way, or a hidden generator's state would show once merged elsewhere.
    struct Row {
        Int32 generator, cache;
        Int32 editor, render;
        char const* why;
    };
    Row const rows[] = {
        {MODE_OFF, MODE_UNDEF, MODE_OFF, MODE_OFF, "a hidden generator's cache inherits it"},
        {MODE_UNDEF, MODE_UNDEF, MODE_UNDEF, MODE_UNDEF, "nothing set: inherit from wherever it lands"},
        {MODE_OFF, MODE_ON, MODE_ON, MODE_ON, "a cache that sets its own keeps it"},
        {MODE_ON, MODE_OFF, MODE_OFF, MODE_OFF, "either way"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseObject* gen = maker(4);
        gen->SetEditorMode(row.generator);
        gen->SetRenderMode(row.generator);
        Matrix64 const moved(Vector64(1, 2, 3), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 0, 1));
        gen->SetMl(moved);
        session.evaluate(doc);
        ASSERT_NE(gen->GetCache(), nullptr);
        gen->GetCache()->SetEditorMode(row.cache);
        gen->GetCache()->SetRenderMode(row.cache);
        gen->GetCache()->SetMl(MatrixScale(Vector64(2, 2, 2)));

        ModelingCommandData cd;
        cd.doc = doc;
        cd.op = gen;
        ASSERT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd));
        ASSERT_EQ(cd.result.size(), 1u);
        EXPECT_EQ(cd.result[0]->GetEditorMode(), row.editor);
        EXPECT_EQ(cd.result[0]->GetRenderMode(), row.render);
        EXPECT_EQ(cd.result[0]->GetMl(), moved * MatrixScale(Vector64(2, 2, 2)))
            << "the generator's matrix applied after the cache top's own";
        EXPECT_EQ(gen->GetCache()->GetEditorMode(), row.cache) << "the cache itself is left as it was";
        BaseObject::Free(cd.result[0]);
        BaseObject::Free(gen);
    }

    // A generator that made nothing stands as a null over its children's states (those it does
    // not take in); the null stands for it and takes its visibility, so its children inherit it.
    BaseObject* empty = BaseObject::Alloc(Onull);
    empty->SetName(String("group"));
    doc->InsertObject(empty, nullptr, nullptr);
    BaseObject* ffd = BaseObject::Alloc(Offd);
    ASSERT_NE(ffd, nullptr);
    ffd->SetEditorMode(MODE_OFF);
    ffd->SetRenderMode(MODE_OFF);
    ffd->InsertUnderLast(empty);
    maker(3, ffd);
    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = ffd;
    ASSERT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd));
    ASSERT_EQ(cd.result.size(), 1u);
    EXPECT_EQ(cd.result[0]->GetType(), Onull);
    EXPECT_EQ(cd.result[0]->GetEditorMode(), MODE_OFF);
    EXPECT_EQ(cd.result[0]->GetRenderMode(), MODE_OFF);
    ASSERT_NE(cd.result[0]->GetDown(), nullptr);
    EXPECT_EQ(cd.result[0]->GetDown()->GetEditorMode(), MODE_UNDEF) << "what it holds inherits from it";
    BaseObject::Free(cd.result[0]);
}

TEST_F(Evaluation, SplinesKeepTheirLineFormUntilTheyChange) {
    SplineObject* s = SplineObject::Alloc(4, SPLINETYPE_CUBIC);
    doc->InsertObject(s, nullptr, nullptr);
    for (Int32 k = 0; k < 4; ++k)
        s->GetPointW()[k] = Vector64(k, k * k, 0);
    BaseObject* op = maker(1);
    HierarchyHelp hh(doc, 1.0, nullptr);
    Matrix64 const mloc = MatrixScale(Vector64(1, 2, 3));
    Matrix64 mres;
    Bool dirty = false;
    LineObject* line = op->GetVirtualLineObject(s, &hh, mloc, false, false, &mres, &dirty);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(dirty);
    EXPECT_EQ(mres, mloc);
    // One open segment through the points themselves, parameters evenly from 0 to 1.
    ASSERT_EQ(line->GetSegmentCount(), 1);
    EXPECT_EQ(line->GetSegmentR()[0].cnt, 4);
    EXPECT_EQ(line->GetPointR()[3], Vector64(3, 9, 0));
    EXPECT_DOUBLE_EQ(line->GetLineR()[1], 1.0 / 3.0);
    EXPECT_EQ(line->GetLineR()[3], 1.0);
    dirty = false;
    EXPECT_EQ(op->GetVirtualLineObject(s, &hh, mloc, false, false, &mres, &dirty), line);
    EXPECT_FALSE(dirty);
    s->SetDirty(DIRTYFLAGS_DATA);
    LineObject* again = op->GetVirtualLineObject(s, &hh, mloc, false, false, &mres, &dirty);
    EXPECT_TRUE(dirty);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(op->GetVirtualLineObject(op, &hh, mloc, false, false, &mres, &dirty), nullptr) << "no spline";

    // A closed segment's last point stands before 1.
    s->ResizeObject(4, 1);
    s->GetSegmentW()[0] = Segment{4, true};
    LineObject* closed = s->GetLineObject(doc, 1.0, nullptr);
    EXPECT_EQ(closed->GetLineR()[3], 0.75);
    BaseObject* c = closed;
    BaseObject::Free(c);
}

TEST_F(Evaluation, ClonesCarryTagsChildrenAndPluginData) {
    BaseObject* gen = maker(2);
    gen->SetEditorMode(MODE_OFF);
    BaseObject* child = BaseObject::Alloc(Onull);
    child->InsertUnder(gen);
    SelectionTag* sel = SelectionTag::Alloc(Tpolygonselection);
    sel->GetBaseSelect()->Select(3);
    sel->SetName(String("s"));
    gen->InsertTag(sel);
    BaseTag* tex = BaseTag::Alloc(Ttexture);
    gen->InsertTag(tex, sel);
    int const inits = Maker::inits;
    BaseObject* whole = gen->GetClone();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Maker::inits, inits) << "no Init for a copy";
    EXPECT_NE(whole->GetNodeData(), nullptr);
    EXPECT_EQ(whole->GetDataInstance()->GetInt32(1), 2);
    EXPECT_EQ(whole->GetEditorMode(), MODE_OFF);
    ASSERT_NE(whole->GetDown(), nullptr);
    auto* selCopy = static_cast<SelectionTag*>(whole->GetFirstTag());
    ASSERT_EQ(selCopy->GetType(), Tpolygonselection);
    EXPECT_EQ(selCopy->GetBaseSelect()->indices(), std::set<Int32>{3});
    EXPECT_EQ(selCopy->GetNext()->GetType(), Ttexture);
    EXPECT_EQ(selCopy->GetNext()->GetInfo(), TAG_VISIBLE | TAG_HIERARCHICAL);
    BaseObject* alone = gen->GetClone(COPYFLAGS_NO_HIERARCHY);
    EXPECT_EQ(alone->GetDown(), nullptr);
    // Only the visible, non-hierarchical tags.
    BaseObject* dest = BaseObject::Alloc(Onull);
    EXPECT_TRUE(gen->CopyTagsTo(dest, true, false, false, nullptr));
    ASSERT_NE(dest->GetFirstTag(), nullptr);
    EXPECT_EQ(dest->GetFirstTag()->GetType(), Tpolygonselection);
    EXPECT_EQ(dest->GetFirstTag()->GetNext(), nullptr);
    // A failed allocation inside the copy fails it whole.
    session.failAllocationAfter(2);
    EXPECT_EQ(gen->GetClone(), nullptr);
    for (BaseObject* o : {whole, alone, dest})
        BaseObject::Free(o);
}

TEST_F(Evaluation, BreakAfterAGivenNumberOfTests) {
    BaseThread thread;
    EXPECT_FALSE(thread.TestBreak());
    session.breakAfterTests(2);
    EXPECT_FALSE(thread.TestBreak());
    EXPECT_FALSE(thread.TestBreak());
    EXPECT_TRUE(thread.TestBreak());
    EXPECT_TRUE(thread.TestBreak());
    EXPECT_EQ(session.breakTests(), 4);
    session.breakAfterTests(-1);
    EXPECT_FALSE(thread.TestBreak());
}

namespace {

constexpr Int32 kTalkerId = 990002;

/// A generator that prints a line as its call begins and one as it ends, asking for a clone of
/// each child between them (which evaluates the child within its call), and makes nothing.
class Talker : public ObjectData {
public:
    static NodeData* Alloc() { return new Talker; }
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override {
        GePrint(String("begin ") + op->GetName());
        for (BaseObject* c = op->GetDown(); c; c = c->GetNext()) {
            BaseObject* clone = op->GetHierarchyClone(hh, c, HIERARCHYCLONEFLAGS_ASPOLY, nullptr, nullptr);
            BaseObject::Free(clone);
        }
        GePrint(String("end ") + op->GetName());
        return nullptr;
    }
};

} // namespace

TEST_F(Evaluation, ConsoleLinesAreNotedWithTheObjectWhoseCallPrintedThem) {
    // Rule 172: a call nested in another notes its lines with its own object; a line printed
    // outside any call is not noted.
    ASSERT_TRUE(RegisterObjectPlugin(kTalkerId, String("Talker"), OBJECT_GENERATOR, Talker::Alloc, String("Otalker"),
                                     String(""), String(""), 0));
    BaseObject* outer = BaseObject::Alloc(kTalkerId);
    BaseObject* inner = BaseObject::Alloc(kTalkerId);
    outer->SetName(String("Outer"));
    inner->SetName(String("Inner"));
    doc->InsertObject(outer, nullptr, nullptr);
    inner->InsertUnderLast(outer);
    GePrint(String("outside"));
    session.evaluate(doc);
    std::vector<std::string> noted;
    for (host::ObjectLine const& l : session.objectLines()) {
        EXPECT_EQ(l.type, kTalkerId);
        noted.push_back(l.object + ": " + l.line);
    }
    // The outer call evaluates its child within it; then the host evaluates the child, which the
    // outer does not take in, on its own.
    EXPECT_EQ(noted, (std::vector<std::string>{"Outer: begin Outer", "Inner: begin Inner", "Inner: end Inner",
                                               "Outer: end Outer", "Inner: begin Inner", "Inner: end Inner"}));
    EXPECT_EQ(session.console().size(), 7u) << "the console has every line";
    session.clearOutput();
    EXPECT_TRUE(session.objectLines().empty());
}

TEST_F(Evaluation, AnObjectMadeFromTheMenuIsNamedAfterItsKind) {
    // Rule 122: the name it registered with, without the menu's sorting prefix.
    ASSERT_TRUE(RegisterObjectPlugin(kTalkerId, String("#$07Talker"), OBJECT_GENERATOR, Talker::Alloc,
                                     String("Otalker"), String(""), String(""), 0));
    BaseObject* op = session.createFromMenu(kTalkerId);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(host::utf8(op->GetName()), "Talker");
    EXPECT_EQ(host::menuName("Maker"), "Maker") << "no prefix: the name as it is";
    EXPECT_EQ(host::menuName("#$12"), "") << "the prefix alone";
}
