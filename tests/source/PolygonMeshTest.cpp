/*
 * Tests C4dPolygonMesh, which builds a host polygon object block by block with enlarge, fills its
 * points, polygons and texture polygons, and trims it with finish. Each test opens its own
 * host::Session, where the mesh writes its alarms and errors, and several tests compare that
 * console line for line. enlarge must come before any write: it allocates the object and its UVW
 * tag and answers the first free point and polygon slots. Polygon materials become selection tags.
 * ReleaseObject hands the object and its tags to the caller and leaves the mesh empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C4dPolygonMesh.h"
#include "HostAdapterSupport.h"
#include "Session.h"

using plugintest::samePoint;

namespace {

/// Writes `blocks` of (points, polygons) one enlarge after another, every slot filled, then
/// finishes.
void writeBlocks(C4dPolygonMesh& mesh, std::vector<std::pair<unsigned, unsigned>> const& blocks) {
    for (auto [points, polys] : blocks) {
        // The out values start at 99, so a slot that enlarge fails to set cannot pass as 0.
        unsigned firstPoint = 99, firstPoly = 99;
        ASSERT_TRUE(mesh.enlarge(points, polys, firstPoint, firstPoly));
        // Each point's x is its own index, so the check in GrowthAndTrimming finds any point
        // written to a wrong slot across a resize.
        for (unsigned i = 0; i < points; ++i)
            ASSERT_TRUE(mesh.setPoint(firstPoint + i, mt::Point(firstPoint + i, 0, 0)));
        // Material -1 keeps these polygons out of every selection tag.
        for (unsigned i = 0; i < polys; ++i)
            ASSERT_TRUE(mesh.setPolygon(firstPoly + i, vd::Polygon(0, 0, 0, 0, -1)));
    }
    // finish trims the arrays from the spare room enlarge left down to the counts written.
    EXPECT_TRUE(mesh.finish());
}

std::vector<std::string> selectionNames(PolygonObject const* op) {
    std::vector<std::string> names;
    for (Int32 k = 0; BaseTag* t = op->GetTag(Tpolygonselection, k); ++k)
        names.push_back(host::utf8(t->GetName()));
    return names;
}

} // namespace

TEST(PolygonMesh, GrowthAndTrimming) {
    struct Case {
        char const* why;
        std::vector<std::pair<unsigned, unsigned>> blocks;
        Int32 points, polys;
    };
    // Traced for the third case: after 4,4 then 3,1, the point array doubles to 8 and the polygon
    // array to 8; the block of 1 point fits that room, and finish trims to 8 and 5.
    Case const cases[] = {
        {"two blocks of 5 points and 2 polygons trim back to the sums", {{5, 2}, {5, 2}}, 10, 4},
        {"growth in points only is trimmed though the polygon count matches", {{4, 3}, {5, 0}}, 9, 3},
        {"a block that fits the spare room needs no resize", {{4, 4}, {3, 1}, {1, 0}}, 8, 5},
        {"one block is exact from the start", {{7, 2}}, 7, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh session per case, so the empty console checked below holds only this case's
        // lines.
        host::Session session;
        C4dPolygonMesh mesh;
        writeBlocks(mesh, c.blocks);
        ASSERT_NE(mesh.polygonObject, nullptr);
        EXPECT_EQ(mesh.polygonObject->GetPointCount(), c.points);
        EXPECT_EQ(mesh.polygonObject->GetPolygonCount(), c.polys);
        // The UVW tag follows the polygons through every resize.
        ASSERT_NE(mesh.uvwTag, nullptr);
        EXPECT_EQ(mesh.uvwTag->GetDataCount(), c.polys);
        // Points were written into the right slots across the growth, in host axes.
        for (Int32 i = 0; i < c.points; ++i)
            EXPECT_EQ(mesh.polygonObject->GetPointR()[i], Vector64(i, 0, 0));
        // No case writes an alarm, since every slot written lies inside the enlarged counts.
        EXPECT_TRUE(session.console().empty());
    }
}

TEST(PolygonMesh, SpareRoomDoublesTheArray) {
    host::Session session;
    C4dPolygonMesh mesh;
    unsigned fp = 0, fq = 0;
    ASSERT_TRUE(mesh.enlarge(5, 2, fp, fq));
    // fp and fq answer where this block starts, the ends of the first one. This block needs 6
    // points, and doubling 5 gives 10, the larger.
    ASSERT_TRUE(mesh.enlarge(1, 0, fp, fq));
    EXPECT_EQ(fp, 5u);
    EXPECT_EQ(fq, 2u);
    // Twice the array beats the count needed; the polygons did not need to grow.
    EXPECT_EQ(mesh.polygonObject->GetPointCount(), 10);
    EXPECT_EQ(mesh.polygonObject->GetPolygonCount(), 2);
    // This needs 36 points against twice 10 and 3 polygons against twice 2, so each array takes
    // the larger: 36 and 4.
    ASSERT_TRUE(mesh.enlarge(30, 1, fp, fq));
    // The count needed beats twice the array.
    EXPECT_EQ(mesh.polygonObject->GetPointCount(), 36);
    EXPECT_EQ(mesh.polygonObject->GetPolygonCount(), 4);
}

TEST(PolygonMesh, MaterialSelectionTags) {
    host::Session session;
    C4dPolygonMesh mesh;
    unsigned fp = 0, fq = 0;
    ASSERT_TRUE(mesh.enlarge(4, 4, fp, fq));
    // Materials 0, 2, -1 and 0 make two tags, none for -1.
    ASSERT_TRUE(mesh.setPolygon(0, vd::Polygon(0, 1, 2, 3, 0)));
    ASSERT_TRUE(mesh.setPolygon(1, vd::Polygon(0, 1, 2, 2, 2)));
    ASSERT_TRUE(mesh.setPolygon(2, vd::Polygon(1, 2, 3, 3, -1)));
    ASSERT_TRUE(mesh.setPolygon(3, vd::Polygon(0, 2, 3, 3, 0)));
    // The newer tag comes first in tag order, so material 2's tag, made second, precedes material
    // 0's.
    EXPECT_EQ(selectionNames(mesh.polygonObject), (std::vector<std::string>{"2", "0"}));
    // materialSelections is looked up by material number, so [2] is material 2's tag although only
    // two tags exist.
    ASSERT_EQ(mesh.materialSelections.size(), 2u);
    EXPECT_EQ(mesh.materialSelections[0]->GetBaseSelect()->indices(), (std::set<Int32>{0, 3}));
    EXPECT_EQ(mesh.materialSelections[2]->GetBaseSelect()->indices(), (std::set<Int32>{1}));
    // The host polygon keeps only the four corners; the material lives in the selection tags.
    EXPECT_EQ(mesh.polygonObject->GetPolygonR()[1], CPolygon(0, 1, 2, 2));
    // Read back, the material is not known.
    EXPECT_EQ(mesh.getPolygon(1).material, -1);
    EXPECT_EQ(mesh.getPolygon(1).c, 2u);
}

TEST(PolygonMesh, NamedSelectionsAddToAnExistingTag) {
    host::Session session;
    C4dPolygonMesh mesh;
    // There is no object yet to select on, so the call fails.
    EXPECT_FALSE(mesh.setSelection("leaf", {0}));
    unsigned fp = 0, fq = 0;
    ASSERT_TRUE(mesh.enlarge(3, 3, fp, fq));
    ASSERT_TRUE(mesh.setSelection("leaf", {0, 7, -1}));
    ASSERT_TRUE(mesh.setSelection("stem", {1}));
    // A second call for "leaf" adds to its existing tag rather than making another; the later
    // "stem" tag is listed first.
    ASSERT_TRUE(mesh.setSelection("leaf", {2}));
    EXPECT_EQ(selectionNames(mesh.polygonObject), (std::vector<std::string>{"stem", "leaf"}));
    auto* leaf = static_cast<SelectionTag*>(mesh.polygonObject->GetTag(Tpolygonselection, 1));
    // Indices outside the object are left out; earlier selections stay.
    EXPECT_EQ(leaf->GetBaseSelect()->indices(), (std::set<Int32>{0, 2}));
}

TEST(PolygonMesh, OutOfRangeWritesAreRefusedAndReported) {
    struct Case {
        char const* why;
        bool (*write)(C4dPolygonMesh&, unsigned);
        std::string line;
    };
    Case const cases[] = {
        {"point past the count", [](C4dPolygonMesh& m, unsigned i) { return m.setPoint(i, mt::Point(1, 2, 3)); },
         "Alarm Point 3"},
        {"polygon past the count",
         [](C4dPolygonMesh& m, unsigned i) { return m.setPolygon(i, vd::Polygon(4, 5, 6, 7, 1)); },
         "Alarm CPolygon[3] (4, 5, 6, 7)"},
        {"texture polygon past the count",
         [](C4dPolygonMesh& m, unsigned i) { return m.setTexturePolygon(i, vd::TexturePolygon()); },
         "TexturePolygon out of Bounds: 3"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        host::Session session;
        C4dPolygonMesh mesh;
        // Without an object every write fails its test.
        EXPECT_FALSE(c.write(mesh, 3));
        unsigned fp = 0, fq = 0;
        ASSERT_TRUE(mesh.enlarge(3, 3, fp, fq));
        // Index 3 equals the count of 3 and is refused; 2 is the last slot.
        EXPECT_FALSE(c.write(mesh, 3));
        EXPECT_TRUE(c.write(mesh, 2));
        // Each refusal, with or without an object, writes the same line once; the accepted write
        // writes none.
        EXPECT_EQ(session.console(), (std::vector<std::string>{c.line, c.line}));
        // A refused polygon made no selection tag.
        EXPECT_EQ(mesh.polygonObject->GetTag(Tpolygonselection, 1), nullptr);
    }
}

TEST(PolygonMesh, FailedAllocationIsReportedOnce) {
    host::Session session;
    C4dPolygonMesh mesh;
    session.failNextAllocation();
    unsigned fp = 7, fq = 7;
    // The failed allocation makes enlarge fail and reset fp from 7 to 0.
    EXPECT_FALSE(mesh.enlarge(3, 1, fp, fq));
    EXPECT_EQ(fp, 0u);
    EXPECT_TRUE(!mesh);
    EXPECT_FALSE(mesh.setPoint(0, mt::Point()));
    // finish on the failed mesh fails without a line of its own, so the error appears once,
    // followed only by setPoint's alarm.
    EXPECT_FALSE(mesh.finish());
    EXPECT_EQ(session.console(),
              (std::vector<std::string>{"Verdo 5 ERROR: C4dPolygonMesh Memory Allocation failed!", "Alarm Point 0"}));
}

TEST(PolygonMesh, ReadsTheHostObjectInEngineAxes) {
    host::Session session;
    PolygonObject* op = PolygonObject::Alloc(3, 1);
    op->GetPointW()[1] = Vector64(1, 2, 3);
    op->GetPolygonW()[0] = CPolygon(0, 1, 2, 2);
    C4dPolygonMesh mesh(op, 1);
    EXPECT_EQ(mesh.pointCount, 3u);
    EXPECT_EQ(mesh.polyCount, 1u);
    EXPECT_EQ(mesh.getPointCount(), 3u);
    mt::Point const p = mesh.getPoint(1);
    // Host y and z trade places: host (1, 2, 3) reads as (1, 3, 2).
    EXPECT_TRUE(samePoint(p, mt::Point(1, 3, 2)));
    // Index 3 lies past the 3 points and reads as the origin; polygon 5 likewise reads as a
    // default polygon.
    EXPECT_TRUE(samePoint(mesh.getPoint(3), mt::Point(0, 0, 0)));
    EXPECT_EQ(mesh.getPolygon(5).d, vd::Polygon().d);
    // No UVW tag on a wrapped object: zero corners, and writing them succeeds with no effect.
    EXPECT_TRUE(samePoint(mesh.getTexturePolygon(0).p[2], mt::Point(0, 0, 0)));
    EXPECT_TRUE(mesh.setTexturePolygon(0, vd::TexturePolygon(mt::Point(1, 1, 1), {}, {}, {})));
    mt::Point lo, hi;
    ASSERT_TRUE(mesh.getBound(lo, hi));
    // The upper corner is the per-axis maximum of (0,0,0), (1,3,2) and (0,0,0), in engine axes.
    EXPECT_TRUE(samePoint(hi, mt::Point(1, 3, 2)));
}

TEST(PolygonMesh, TexturePolygonsGoToTheUvwTagUnchanged) {
    host::Session session;
    C4dPolygonMesh mesh;
    unsigned fp = 0, fq = 0;
    ASSERT_TRUE(mesh.enlarge(4, 1, fp, fq));
    vd::TexturePolygon const t(mt::Point(0, 0.5, 0), mt::Point(1, 0, 0), mt::Point(1, 1, 0), mt::Point(0, 1, 0));
    ASSERT_TRUE(mesh.setTexturePolygon(0, t));
    // Unlike points, texture corners keep their axes: corner a stays (0, 0.5, 0).
    EXPECT_EQ(mesh.uvwTag->GetSlow(0).a, Vector64(0, 0.5, 0));
    EXPECT_TRUE(samePoint(mesh.getTexturePolygon(0).p[3], mt::Point(0, 1, 0)));
}

TEST(PolygonMesh, ReleaseHandsOverAndForgets) {
    host::Session session;
    C4dPolygonMesh never;
    // A mesh that never enlarged has nothing to hand over.
    EXPECT_EQ(never.ReleaseObject(), nullptr);

    PolygonObject* op = nullptr;
    {
        C4dPolygonMesh mesh;
        unsigned fp = 0, fq = 0;
        ASSERT_TRUE(mesh.enlarge(3, 1, fp, fq));
        ASSERT_TRUE(mesh.setPolygon(0, vd::Polygon(0, 1, 2, 2, 1)));
        op = mesh.ReleaseObject();
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(!mesh);
        EXPECT_EQ(mesh.uvwTag, nullptr);
        EXPECT_EQ(mesh.owned, 0);
        EXPECT_EQ(mesh.pointCount + mesh.polyCount, 0u);
        // The selection tags now belong to the handed-over object.
        EXPECT_TRUE(mesh.materialSelections.empty());
        // A new object made after the release gets its own selection tag.
        ASSERT_TRUE(mesh.enlarge(3, 1, fp, fq));
        ASSERT_TRUE(mesh.setPolygon(0, vd::Polygon(0, 1, 2, 2, 1)));
        // Material 1 on the new object builds a fresh tag named "1", since the released tags left
        // materialSelections.
        EXPECT_EQ(selectionNames(mesh.polygonObject), std::vector<std::string>{"1"});
    }
    // The released object keeps its UVW and selection tags after the mesh is gone.
    EXPECT_NE(op->GetTag(Tuvw), nullptr);
    EXPECT_EQ(selectionNames(op), std::vector<std::string>{"1"});
    EXPECT_EQ(static_cast<SelectionTag*>(op->GetTag(Tpolygonselection))->GetBaseSelect()->indices(),
              std::set<Int32>{0});
    BaseObject* bo = op;
    // The mesh no longer frees the released object, so the test does.
    BaseObject::Free(bo);
}

TEST(PolygonMesh, OwnedObjectAndItsUvwTagAreFreedOnce) {
    // Under the address sanitizer a second free of the UVW tag would abort here.
    host::Session session;
    auto* mesh = new C4dPolygonMesh();
    unsigned fp = 0, fq = 0;
    ASSERT_TRUE(mesh->enlarge(3, 1, fp, fq));
    // The UVW tag sits on the owned object, and deleting the mesh must free the two only once.
    EXPECT_EQ(mesh->uvwTag->GetObject(), mesh->polygonObject);
    delete mesh;
    // A wrapped object that is not owned survives the mesh.
    PolygonObject* op = PolygonObject::Alloc(1, 0);
    delete new C4dPolygonMesh(op, 0);
    EXPECT_EQ(op->GetPointCount(), 1);
    BaseObject* bo = op;
    BaseObject::Free(bo);
}
