/*
 * Tests of the host's geometry layer: resizing polygon objects together with their variable tags,
 * generator caches and what owns them, cloning, the current-state modelling command, the ray
 * collider, frame numbers from document time, and reading rotation, scale and position back from a
 * matrix. Each test opens its own host::Session before it allocates anything, and allocation
 * failures are injected through that session. Tables of rows with SCOPED_TRACE label each case,
 * and what a test allocates it frees through freeObject.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "BaseDocument.h"
#include "Modeling.h"
#include "PointObject.h"
#include "RayCollider.h"
#include "Session.h"
#include "VariableTag.h"

namespace {

// Takes the pointer by value, so a PolygonObject* or LineObject* converts at the call, and
// whatever Free does to its argument touches only this copy.
void freeObject(BaseObject* op) {
    BaseObject::Free(op);
}

} // namespace

TEST(PolygonObject, ResizeKeepsWhatFitsAndCarriesTheUvwTag) {
    host::Session session;
    PolygonObject* op = PolygonObject::Alloc(2, 2);
    ASSERT_NE(op, nullptr);
    op->GetPointW()[1] = Vector64(1, 2, 3);
    auto* uvw = static_cast<UVWTag*>(VariableTag::Alloc(Tuvw, 2));
    op->InsertTag(uvw);
    uvw->SetSlow(1, UVWStruct{Vector64(1, 0, 0), {}, {}, {}});
    // Points grow from 2 to 4 and polygons from 2 to 5; the UVW tag's count follows the polygon
    // count, so it reads 5, not 4.
    ASSERT_TRUE(op->ResizeObject(4, 5));
    EXPECT_EQ(op->GetPointR()[1], Vector64(1, 2, 3));
    EXPECT_EQ(op->GetPointR()[3], Vector64());
    EXPECT_EQ(uvw->GetDataCount(), 5);
    EXPECT_EQ(uvw->GetSlow(1).a, Vector64(1, 0, 0));
    // Out of range: zero, and writes go nowhere.
    uvw->SetSlow(5, UVWStruct{Vector64(9, 9, 9), {}, {}, {}});
    EXPECT_EQ(uvw->GetSlow(5), UVWStruct());
    // A negative count is refused before anything changes.
    EXPECT_FALSE(op->ResizeObject(-1, 0));
    // The one allocation this resize needs fails, so it returns false and the object keeps the
    // four points of the earlier resize.
    session.failNextAllocation();
    EXPECT_FALSE(op->ResizeObject(1, 1));
    EXPECT_EQ(op->GetPointCount(), 4);
    freeObject(op);
    // The allocators refuse a negative count, and each tag allocator refuses a type that belongs
    // to the other kind of tag.
    EXPECT_EQ(PolygonObject::Alloc(-1, 0), nullptr);
    EXPECT_EQ(VariableTag::Alloc(Tpolygonselection, 1), nullptr);
    EXPECT_EQ(SelectionTag::Alloc(Tuvw), nullptr);
}

TEST(Cache, OwnedByTheGeneratorAndReplaced) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    BaseObject* gen = BaseObject::Alloc(Onull);
    doc->InsertObject(gen, nullptr, nullptr);
    BaseObject* first = BaseObject::Alloc(Onull);
    // The cache top is held by the generator alone: it has no parent in the tree and no document,
    // as the checks below show.
    host::setCache(gen, first);
    // below joins the cache after setCache ran, yet it still reports gen as its cache parent.
    BaseObject* below = BaseObject::Alloc(Onull);
    below->InsertUnder(first);
    EXPECT_EQ(gen->GetCache(), first);
    EXPECT_EQ(first->GetCacheParent(), gen);
    // Rule 104: every object of the cache knows its generator.
    EXPECT_EQ(below->GetCacheParent(), gen);
    EXPECT_EQ(below->GetUp(), first);
    EXPECT_EQ(first->GetUp(), nullptr);
    EXPECT_EQ(first->GetDocument(), nullptr);
    // The old cache is freed (the address sanitizer would see a leak otherwise).
    host::setCache(gen, PolygonObject::Alloc(1, 0));
    EXPECT_EQ(gen->GetCache()->GetType(), Opolygon);
}

TEST(Clone, CopiesDataGeometryAndCacheButNotPluginObjects) {
    host::Session session;
    PolygonObject* op = PolygonObject::Alloc(3, 1);
    op->GetPointW()[2] = Vector64(4, 5, 6);
    op->GetPolygonW()[0] = CPolygon(0, 1, 2, 2);
    op->SetName(String("p"));
    op->GetDataInstance()->SetFloat(3, 0.5);
    op->SetMl(MatrixScale(Vector64(2, 2, 2)));
    host::setCache(op, BaseObject::Alloc(Onull));
    BaseObject* c = op->GetClone();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetType(), Opolygon);
    auto* pc = static_cast<PolygonObject*>(c);
    EXPECT_EQ(pc->GetPointR()[2], Vector64(4, 5, 6));
    EXPECT_EQ(pc->GetPolygonR()[0], CPolygon(0, 1, 2, 2));
    EXPECT_EQ(host::utf8(c->GetName()), "p");
    EXPECT_EQ(c->GetDataInstance()->GetFloat(3), 0.5);
    EXPECT_EQ(c->GetMl(), op->GetMl());
    ASSERT_NE(c->GetCache(), nullptr);
    // The clone gets a cache of its own rather than sharing the original's.
    EXPECT_NE(c->GetCache(), op->GetCache());

    // Two points and one segment; the line parameter at index 1 must survive the copy.
    LineObject* l = LineObject::Alloc(2, 1);
    l->GetLineW()[1] = 0.75;
    BaseObject* lc = l->GetClone();
    EXPECT_EQ(static_cast<LineObject*>(lc)->GetLineR()[1], 0.75);
    // Casts give the initializer list one element type.
    for (BaseObject* o : {static_cast<BaseObject*>(op), c, static_cast<BaseObject*>(l), lc})
        freeObject(o);
}

TEST(PolygonObject, WhatAResizeAddsReadsZeroWhateverTheArraysHeldBefore) {
    // Room kept from a shrink still holds the old entries, and room a growth takes may come from
    // memory freed a moment ago: either way the new entries must read zero. Each row writes every
    // entry, resizes through the steps and checks the kept entries and the new ones.
    host::Session session;
    struct Row {
        char const* why;
        std::vector<Int32> counts; // polygon counts in turn (points: twice as many)
    };
    Row const rows[] = {
        {"shrunk, then grown back within its room", {64, 3, 64}},
        {"shrunk to nothing, then grown", {64, 0, 40}},
        {"grown a step at a time past its room", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 300}},
        {"shrunk, then grown past its old room", {50, 10, 500}},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        // Starts empty, with a tag of 0 entries, so the first step of every row is a growth.
        PolygonObject* op = PolygonObject::Alloc(0, 0);
        auto* uvw = static_cast<UVWTag*>(VariableTag::Alloc(Tuvw, 0));
        op->InsertTag(uvw);
        // Memory freed just before, full of what is not zero, for the allocator to hand out again.
        PolygonObject* litter = PolygonObject::Alloc(2000, 1000);
        for (Int32 i = 0; i < 2000; ++i)
            litter->GetPointW()[i] = Vector64(7, 7, 7);
        freeObject(litter);
        // The count of the step before, whose entries were all written; 0 before the first step.
        Int32 held = 0;
        for (Int32 count : r.counts) {
            ASSERT_TRUE(op->ResizeObject(2 * count, count));
            ASSERT_EQ(op->GetPolygonCount(), count);
            ASSERT_EQ(uvw->GetDataCount(), count);
            // Entries below kept must still hold their values. For the row 64, 3, 64 the third
            // step has kept = min(3, 64) = 3, so entries 3 to 63 must read zero even though they
            // held 4 to 64 before the shrink.
            Int32 const kept = std::min(held, count);
            for (Int32 i = 0; i < count; ++i) {
                // Written values are i + 1, never zero, so a kept entry can't be mistaken for a
                // new one.
                double const want = i < kept ? i + 1.0 : 0.0;
                EXPECT_EQ(op->GetPointR()[2 * i], Vector64(want, want, want)) << i;
                EXPECT_EQ(op->GetPointR()[2 * i + 1], Vector64(want, want, want)) << i;
                EXPECT_EQ(op->GetPolygonR()[i], i < kept ? CPolygon(i, i, i, i) : CPolygon()) << i;
                EXPECT_EQ(uvw->GetSlow(i).b, Vector64(want, 0, 0)) << i;
            }
            for (Int32 i = 0; i < count; ++i) {
                double const v = i + 1.0;
                // Each polygon index i owns two points, 2i and 2i + 1, matching the 2 * count
                // points of the resize.
                op->GetPointW()[2 * i] = op->GetPointW()[2 * i + 1] = Vector64(v, v, v);
                op->GetPolygonW()[i] = CPolygon(i, i, i, i);
                uvw->SetSlow(i, UVWStruct{Vector64(), Vector64(v, 0, 0), Vector64(), Vector64()});
            }
            held = count;
        }
        // A copy holds the same entries and is its own.
        BaseObject* copy = op->GetClone();
        // The clone is an Opolygon because op is one, so the cast holds.
        auto* c = static_cast<PolygonObject*>(copy);
        ASSERT_EQ(c->GetPolygonCount(), held);
        for (Int32 i = 0; i < held; ++i)
            EXPECT_EQ(c->GetPolygonR()[i], op->GetPolygonR()[i]);
        // With nothing held there is no point 0 to write.
        if (held > 0) {
            c->GetPointW()[0] = Vector64(-1, -1, -1);
            EXPECT_EQ(op->GetPointR()[0], Vector64(1, 1, 1));
        }
        freeObject(copy);
        freeObject(op);
    }
}

TEST(CurrentState, PolygonObjectsAndGeneratorCaches) {
    host::Session session;
    PolygonObject* poly = PolygonObject::Alloc(3, 1);
    BaseObject* gen = BaseObject::Alloc(Onull);
    BaseObject* inner = BaseObject::Alloc(Onull);
    // gen's cache is a null whose own cache is a 5-point polygon, so the state must walk down both
    // cache tops to report 5 points.
    host::setCache(gen, inner);
    host::setCache(inner, PolygonObject::Alloc(5, 0));
    BaseObject* empty = BaseObject::Alloc(Onull);
    struct Row {
        char const* why;
        Int32 command;
        BaseObject* op;
        Int32 points; // -1: the command fails
    };
    Row const rows[] = {
        {"a polygon object is copied", MCOMMAND_CURRENTSTATETOOBJECT, poly, 3},
        {"a generator answers its cache's current state, down cache tops", MCOMMAND_CURRENTSTATETOOBJECT, gen, 5},
        {"a null is copied as a null (rule 109)", MCOMMAND_CURRENTSTATETOOBJECT, empty, 0},
        {"no object fails", MCOMMAND_CURRENTSTATETOOBJECT, nullptr, -1},
        {"other commands are not modelled", 12, poly, -1},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        ModelingCommandData cd;
        cd.op = r.op;
        bool const ok = SendModelingCommand(r.command, cd);
        // Success is expected exactly for rows with a point count of 0 or more.
        EXPECT_EQ(ok, r.points >= 0);
        ASSERT_EQ(cd.result.size(), ok ? 1u : 0u);
        if (ok) {
            EXPECT_NE(cd.result[0], r.op);
            // A result that isn't a polygon must be a null; the null row's point count of 0 is not
            // checked any further.
            if (cd.result[0]->GetType() == Opolygon)
                EXPECT_EQ(static_cast<PolygonObject*>(cd.result[0])->GetPointCount(), r.points);
            else
                EXPECT_EQ(cd.result[0]->GetType(), Onull);
            freeObject(cd.result[0]);
        }
    }
    for (BaseObject* o : {static_cast<BaseObject*>(poly), gen, empty})
        freeObject(o);
}

TEST(CurrentState, IsACopyTheCallerMayChangeWithoutTouchingTheCacheOrTheNextState) {
    host::Session session;
    BaseObject* gen = BaseObject::Alloc(Onull);
    PolygonObject* made = PolygonObject::Alloc(4, 1);
    ASSERT_NE(made, nullptr);
    Vector64 const corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (Int32 k = 0; k < 4; ++k)
        made->GetPointW()[k] = corners[k];
    made->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    auto* uvw = static_cast<UVWTag*>(VariableTag::Alloc(Tuvw, 1));
    UVWStruct const texture{Vector64(0, 0, 0), Vector64(1, 0, 0), Vector64(1, 1, 0), Vector64(0, 1, 0)};
    uvw->SetSlow(0, texture);
    made->InsertTag(uvw);
    host::setCache(gen, made);

    // Each call runs the command afresh. EXPECT is used because an ASSERT can't return from a
    // lambda that yields a value, so a null return is caught by the ASSERT_NE at the call site.
    auto state = [&] {
        ModelingCommandData cd;
        cd.op = gen;
        EXPECT_TRUE(SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, cd));
        EXPECT_EQ(cd.result.size(), 1u);
        EXPECT_TRUE(!cd.result.empty() && cd.result[0]->GetType() == Opolygon);
        return cd.result.empty() ? nullptr : static_cast<PolygonObject*>(cd.result[0]);
    };
    // Every way the caller may change what it got: points, polygons, texture, sizes, tags.
    PolygonObject* first = state();
    ASSERT_NE(first, nullptr);
    // Distinct point arrays: the state doesn't share storage with the cache.
    EXPECT_NE(first->GetPointR(), made->GetPointR());
    first->GetPointW()[2] = Vector64(7, 7, 7);
    first->GetPolygonW()[0] = CPolygon(3, 2, 1);
    auto* firstUvw = static_cast<UVWTag*>(first->GetTag(Tuvw));
    ASSERT_NE(firstUvw, nullptr);
    firstUvw->SetSlow(0, UVWStruct{});
    // A resize after the edits, to show that a change of size doesn't reach back either.
    ASSERT_TRUE(first->ResizeObject(9, 3));
    BaseTag* taken = first->GetTag(Tuvw);
    // Removes and frees the state's UVW tag, which must leave the cache's tag in place.
    BaseTag::Free(taken);

    // Both the cache itself and a second, fresh state must show the geometry as first built.
    PolygonObject const* const unchangedOnes[] = {made, state()};
    for (PolygonObject const* unchanged : unchangedOnes) {
        ASSERT_NE(unchanged, nullptr);
        ASSERT_EQ(unchanged->GetPointCount(), 4);
        ASSERT_EQ(unchanged->GetPolygonCount(), 1);
        for (Int32 k = 0; k < 4; ++k)
            EXPECT_EQ(unchanged->GetPointR()[k], corners[k]) << k;
        EXPECT_EQ(unchanged->GetPolygonR()[0], CPolygon(0, 1, 2, 3));
        auto const* t = static_cast<UVWTag const*>(unchanged->GetTag(Tuvw));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDataCount(), 1);
        EXPECT_EQ(t->GetSlow(0), texture);
        // made stays owned by gen's cache and is freed with gen, so only the fresh state is freed
        // here.
        if (unchanged != made)
            freeObject(const_cast<PolygonObject*>(unchanged));
    }
    freeObject(first);
    freeObject(gen);
}

TEST(RayCollider, AgreesWithAPlaneHitOnRandomRays) {
    host::Session session;
    // A square of side 2 in the plane z = 1, as one quadrangle.
    PolygonObject* op = PolygonObject::Alloc(4, 1);
    Vector64 const corners[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (Int32 k = 0; k < 4; ++k)
        op->GetPointW()[k] = corners[k];
    op->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    GeRayCollider* rc = GeRayCollider::Alloc();
    ASSERT_TRUE(rc->Init(op));
    // A fixed seed keeps the 500 rays the same on every run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int k = 0; k < 500; ++k) {
        // z = -1 + 0.5 * u with u in [-2, 2] gives z in [-2, 0], so every start lies below the
        // plane z = 1.
        Vector64 const start(u(gen), u(gen), -1.0 + 0.5 * u(gen));
        Vector64 const dir = Vector64(u(gen), u(gen), u(gen)).GetNormalized();
        // The plane crossing, and whether it lies inside the square.
        double const t = (1.0 - start.z) / dir.z;
        Vector64 const at = start + dir * t;
        // Strict bounds: a crossing exactly on the border is not counted as inside.
        bool const want = t >= 0.0 && std::abs(at.x) < 1.0 && std::abs(at.y) < 1.0;
        // Crossings within 1e-9 of an edge are skipped, since rounding may put them on either
        // side.
        if (std::abs(std::abs(at.x) - 1.0) < 1e-9 || std::abs(std::abs(at.y) - 1.0) < 1e-9)
            continue;
        GeRayColResult res;
        EXPECT_EQ(rc->Intersect(start, dir, 1e38), want) << k;
        EXPECT_EQ(rc->GetNearestIntersection(&res), want);
        if (want) {
            // With a unit direction, the hit distance equals the plane parameter t.
            EXPECT_NEAR(res.distance, t, 1e-9);
            EXPECT_EQ(res.face_id, 0);
            // Limited short of the plane: no hit.
            EXPECT_FALSE(rc->Intersect(start, dir, t * 0.999));
        }
    }
    GeRayCollider::Free(rc);
    // Free clears the caller's pointer as well as releasing the collider.
    EXPECT_EQ(rc, nullptr);
    freeObject(op);
}

TEST(DocumentTime, FramesAtTheRate) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    // A new document starts at time 0 and 30 frames per second.
    EXPECT_EQ(doc->GetTime().Get(), 0.0);
    EXPECT_EQ(doc->GetFps(), 30);
    struct Row {
        BaseTime time;
        double fps;
        Int32 frame;
    };
    Row const rows[] = {
        {BaseTime(0.1 * 3), 10, 3},      // 0.30000000000000004 s is frame 3
        {BaseTime(7.0, 30.0), 30, 7},    // the time of a frame reads back as it
        {BaseTime(1.0 / 3.0), 30, 10},   // within rounding below a whole frame
        {BaseTime(0.99 / 30.0), 30, 0},  // rounded down inside a frame
        {BaseTime(-0.5 / 30.0), 30, -1}, // before 0, still rounded down
    };
    for (Row const& r : rows)
        EXPECT_EQ(r.time.GetFrame(r.fps), r.frame) << r.time.Get();
}

TEST(RelativeValues, RotationScaleAndPositionRoundTrip) {
    host::Session session;
    BaseObject* op = BaseObject::Alloc(Onull);
    std::mt19937 gen(3);
    // Pitch stays within 1.5, short of a right angle, and the other angles within 3, short of pi,
    // so each matrix has a single set of angles to read back.
    std::uniform_real_distribution<double> angle(-3.0, 3.0), pitch(-1.5, 1.5), scale(0.1, 4.0);
    for (int k = 0; k < 200; ++k) {
        Vector64 const hpb(angle(gen), pitch(gen), angle(gen));
        Vector64 const s(scale(gen), scale(gen), scale(gen));
        Vector64 const pos(angle(gen), angle(gen), angle(gen));
        // Rotation about Y, then X, then Z, then scale: GetRelRot must give back the angles in
        // that order as x, y, z.
        Matrix64 m = MatrixRotY(hpb.x) * MatrixRotX(hpb.y) * MatrixRotZ(hpb.z) * MatrixScale(s);
        m.off = pos;
        op->SetMl(m);
        Vector64 const r = op->GetRelRot(), sc = op->GetRelScale();
        EXPECT_NEAR(r.x, hpb.x, 1e-9);
        EXPECT_NEAR(r.y, hpb.y, 1e-9);
        EXPECT_NEAR(r.z, hpb.z, 1e-9);
        EXPECT_NEAR(sc.x, s.x, 1e-12);
        EXPECT_NEAR(sc.z, s.z, 1e-12);
        // The position is read straight from the matrix offset, so it is compared exactly.
        EXPECT_EQ(op->GetRelPos(), pos);
    }
    freeObject(op);
}
