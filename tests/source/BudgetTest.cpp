// What one import or one rebuild may make, and what happens when it cannot: the geometry budget
// ends a runaway early, and an allocation that fails (a replaced global operator new that fails
// on demand, in this test program only) ends the call as a failure with the document as it was.

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Evaluation.h"
#include "GeometryBudget.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "StdString.h"
#include "VdrLoader.h"
#include "VerdoObjectData.h"
#include "c4d.h"

namespace {

// The allocation counter: while `counting`, every operator new counts; when `failAt` is 0 or
// more, the allocation of that number (from when it was set) throws std::bad_alloc.
std::atomic<bool> counting{false};
std::atomic<long> counted{0};
std::atomic<long> failAt{-1};

bool failsNow() {
    if (counting.load(std::memory_order_relaxed))
        counted.fetch_add(1, std::memory_order_relaxed);
    long n = failAt.load(std::memory_order_relaxed);
    if (n < 0)
        return false;
    failAt.store(n - 1, std::memory_order_relaxed);
    return n == 0;
}

void* allocate(std::size_t n) {
    if (failsNow())
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, std::nothrow_t const&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::nothrow_t const&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::nothrow_t const&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::nothrow_t const&) noexcept {
    std::free(p);
}

namespace {

std::string const kBoxFlower = std::string(VERDO_TEST_DATA_DIR) + "/vdr/tree_with_box_flower.vdr";

/// The document as a user sees it: every object (name, type, tag count) in tree order, then the
/// materials.
std::string tree(BaseDocument* doc) {
    std::ostringstream out;
    auto visit = [&](auto&& self, BaseObject* o, int depth) -> void {
        int tags = 0;
        for (BaseTag* t = o->GetFirstTag(); t; t = t->GetNext())
            ++tags;
        out << std::string(2 * depth, ' ') << StdString(o->GetName(), STRINGENCODING_8BIT) << " " << o->GetType() << " " << tags
            << "\n";
        for (BaseObject* c = o->GetDown(); c; c = c->GetNext())
            self(self, c, depth + 1);
    };
    for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext())
        visit(visit, o, 0);
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
        out << "material " << StdString(m->GetName(), STRINGENCODING_8BIT) << "\n";
    return out.str();
}

class Budget : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.start());
        doc = host.newDocument();
    }
    void TearDown() override {
        failAt = -1;
        counting = false;
        setMaxPolygons(vd::defaultMaxPolygons);
    }
    /// A document that already holds the user's work: one named null.
    BaseDocument* userDocument() {
        BaseDocument* d = host.newDocument();
        BaseObject* mine = BaseObject::Alloc(Onull);
        mine->SetName(String("Mine"));
        d->InsertObject(mine, nullptr, nullptr);
        return d;
    }
    /// Imports the test plant into `into`. Only the host's call into the importer is counted
    /// (`count`) or has its allocation `fail` fail: the test's own arguments are made before.
    Int32 import(BaseDocument* into, Int32 mode, bool count = false, long fail = -1) {
        BaseSceneLoader* node = host.sceneLoader(PluginId::SceneLoader);
        node->GetDataInstance()->SetInt32(VdrImportSetting::Mode, mode);
        auto* data = node->GetNodeData<SceneLoaderData>();
        String error;
        Filename const name(kBoxFlower.c_str());
        counting = count;
        failAt = fail;
        Int32 const r = data->Load(node, name, into, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, &error, nullptr);
        failAt = -1;
        counting = false;
        return r;
    }

    plugintest::PluginHost host;
    BaseDocument* doc = nullptr;
};

TEST_F(Budget, AMenuHydraOfABillionCopiesStopsAtTheBudget) {
    setMaxPolygons(50000);
    for (bool multiply : {false, true}) {
        SCOPED_TRACE(multiply ? "one copy per link" : "merged");
        host.clearOutput();
        BaseDocument* d = host.newDocument();
        host.setActiveDocument(d);
        BaseObject* hydra = host.createFromMenu(PluginId::HydraObject);
        ASSERT_NE(hydra, nullptr);
        hydra->GetDataInstance()->SetFloat(1500, 1e9);
        hydra->GetDataInstance()->SetBool(1115, multiply);
        std::string const before = tree(d);
        host.evaluate(d);
        EXPECT_EQ(hydra->GetCache(), nullptr) << "no cache rather than a runaway";
        EXPECT_TRUE(host.consoleHas("makes more than the geometry budget of 50000 polygons"));
        EXPECT_EQ(tree(d), before);
    }
}

TEST_F(Budget, NestedHydrasOfEmptyCopiesStopAtTheBudget) {
    // A merging hydra of 1,000 over a merging hydra of 1,000 over a null: nothing is made, but the
    // inner hydra is rebuilt for every copy of the outer. Each rebuild is work of the outer's:
    // 1,000 frames, then per copy a merge step and the inner rebuild's 2,001 steps (its frames, its
    // merge steps and itself), past the 100,000 steps of a budget of 50,000 polygons.
    setMaxPolygons(50000);
    auto nest = [&](BaseDocument* d, char const* name, BaseObject* parent) {
        BaseObject* h = BaseObject::Alloc(PluginId::HydraObject);
        h->SetName(String(name));
        h->GetDataInstance()->SetFloat(1500, 1000.0);
        h->GetDataInstance()->SetBool(1115, false);
        if (parent)
            h->InsertUnderLast(parent);
        else
            d->InsertObject(h, nullptr, nullptr);
        return h;
    };
    BaseObject* outer = nest(doc, "Outer", nullptr);
    BaseObject* inner = nest(doc, "Inner", outer);
    BaseObject* nothing = BaseObject::Alloc(Onull);
    nothing->InsertUnderLast(inner);
    host.evaluate(doc);
    EXPECT_EQ(outer->GetCache(), nullptr);
    EXPECT_TRUE(host.consoleHas("\"Inner\" makes more than the geometry budget of 50000 polygons"));

    // Ten copies of it are well within.
    host.clearOutput();
    outer->GetDataInstance()->SetFloat(1500, 10.0);
    outer->SetDirty(DIRTYFLAGS_DATA);
    host.evaluate(doc);
    EXPECT_FALSE(host.consoleHas("geometry budget"));
}

TEST_F(Budget, EachLevelOfANestCountsItsOwnWorkOnceAndTheCopyingOfWhatItMerges) {
    // Merging hydras of one copy nested `depth` deep over 1,600 quads: every level merges the
    // quads once more. A budget of 2,000 polygons allows 4,000 steps. Each level counts its frame
    // and its merge step, and a step for each 16 polygons it merges (100), once: a nested
    // level's steps, counted again at every level above it, would double with each level. Ten
    // levels take 1,020 steps; thirty-eight, 3,876; forty, 4,080, past the budget: the copying
    // of a chain is bounded, as the rest of the work is.
    setMaxPolygons(2000);
    struct Row {
        int depth;
        bool within;
    };
    for (Row const row : {Row{10, true}, Row{38, true}, Row{40, false}}) {
        SCOPED_TRACE(row.depth);
        host.clearOutput();
        BaseDocument* d = host.newDocument();
        BaseObject* parent = nullptr;
        BaseObject* top = nullptr;
        for (int k = 0; k < row.depth; ++k) {
            BaseObject* h = BaseObject::Alloc(PluginId::HydraObject);
            h->GetDataInstance()->SetFloat(1500, 1.0);
            h->GetDataInstance()->SetBool(1115, false);
            if (parent)
                h->InsertUnderLast(parent);
            else
                d->InsertObject(top = h, nullptr, nullptr);
            parent = h;
        }
        plugintest::sideBySideQuads(1600)->InsertUnderLast(parent);
        host.evaluate(d);
        EXPECT_EQ(host.consoleHas("geometry budget"), !row.within);
        BaseObject const* cache = top->GetCache();
        bool const made = cache && cache->GetType() == Opolygon;
        EXPECT_EQ(made ? static_cast<PolygonObject const*>(cache)->GetPolygonCount() : 0,
                  row.within ? 1600 : 0);
    }
}

TEST_F(Budget, AFailedAllocationEndsAnImportWithTheDocumentAsItWas) {
    for (Int32 mode : {static_cast<Int32>(VdrImportMode::Mesh), static_cast<Int32>(VdrImportMode::Objects)}) {
        SCOPED_TRACE(mode);
        // How many allocations a whole import makes.
        BaseDocument* counter = userDocument();
        counted = 0;
        ASSERT_EQ(import(counter, mode, true), FILEERROR_NONE);
        long const total = counted;
        ASSERT_GT(total, 10);
        for (long k : {0L, total / 2, total - 1}) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
            host.clearOutput();
            BaseDocument* d = userDocument();
            std::string const before = tree(d);
            Int32 const r = import(d, mode, false, k);
            if (r == FILEERROR_NONE) {
                // An allocation whose failure the engine can work around (a reserve ahead) fails
                // nothing; the plant then came in whole.
                EXPECT_NE(tree(d), before);
                continue;
            }
            EXPECT_EQ(r, FILEERROR_READ);
            EXPECT_EQ(tree(d), before) << "the document as it was";
            EXPECT_TRUE(host.consoleHas("Verdo Error: import: out of memory") ||
                        host.consoleHas("Verdo Import Error"));
        }
    }
}

TEST_F(Budget, AFailedAllocationEndsARebuildWithNoCache) {
    BaseObject* hydra = host.createFromMenu(PluginId::HydraObject);
    ASSERT_NE(hydra, nullptr);
    hydra->GetDataInstance()->SetFloat(1500, 20.0);
    auto* data = hydra->GetNodeData<VerdoObjectData>();
    HierarchyHelp hh(doc, 1.0, nullptr);
    counted = 0;
    counting = true;
    BaseObject* whole = data->GetVirtualObjects(hydra, &hh);
    counting = false;
    ASSERT_NE(whole, nullptr);
    BaseObject::Free(whole);
    long const total = counted;
    ASSERT_GT(total, 10);
    std::string const before = tree(doc);
    for (long k : {0L, total / 2, total - 1}) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
        host.clearOutput();
        hydra->SetDirty(DIRTYFLAGS_DATA);
        failAt = k;
        BaseObject* result = data->GetVirtualObjects(hydra, &hh);
        failAt = -1;
        if (result) {
            BaseObject::Free(result);
            continue;
        }
        EXPECT_TRUE(host.consoleHas("Verdo Error: rebuild: out of memory"));
        EXPECT_EQ(tree(doc), before);
    }
}

} // namespace
