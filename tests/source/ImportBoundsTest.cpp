// The bounds a run that must end on any file sets in the importer's settings (fuzzing): they
// reach the walk through the plug-in in both modes, and without them nothing changes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VdrImportSupport.h"
#include "vd/VdrLoader.h"

namespace {

using namespace importtest;

class ImportBounds : public VdrImport {
protected:
    /// Imports the tree plant in `mode` with the given bounds (0: not set) into a fresh document
    /// of the session; the answer, with the document's polygon count (0 without an object).
    std::pair<Int32, Int32> importTree(VdrImportMode mode, int counts, int objects) {
        BaseContainer* bc = settings();
        bc->SetInt32(VdrImportSetting::Mode, static_cast<Int32>(mode));
        if (counts)
            bc->SetInt32(static_cast<Int32>(vd::ImportSetting::CountBound), counts);
        if (objects)
            bc->SetInt32(static_cast<Int32>(vd::ImportSetting::ObjectBound), objects);
        doc = host.newDocument();
        Int32 const error = open(dataFile("scene_tree.vdr")).error;
        BaseObject* op = doc->GetFirstObject();
        Int32 const polygons =
            op && op->GetType() == Opolygon ? static_cast<PolygonObject*>(op)->GetPolygonCount() : 0;
        return {error, polygons};
    }
};

TEST_F(ImportBounds, ACountBoundMakesTheSameTreeWithFewerPolygons) {
    auto const [plainError, plain] = importTree(VdrImportMode::Mesh, 0, 0);
    ASSERT_EQ(plainError, FILEERROR_NONE);
    // The trunk asks for 8 segments and 4 branches, its twigs for 5 and 2; two of each is less.
    auto const [boundError, bound] = importTree(VdrImportMode::Mesh, 2, 0);
    ASSERT_EQ(boundError, FILEERROR_NONE);
    EXPECT_GT(bound, 0);
    EXPECT_LT(bound, plain);
    // A bound above every count of the file changes nothing.
    auto const [wideError, wide] = importTree(VdrImportMode::Mesh, 1000, 0);
    EXPECT_EQ(wideError, FILEERROR_NONE);
    EXPECT_EQ(wide, plain);
}

TEST_F(ImportBounds, AnObjectBoundTheFileExceedsFailsTheImportInBothModes) {
    for (VdrImportMode mode : {VdrImportMode::Mesh, VdrImportMode::Objects}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(importTree(mode, 0, 1).first, FILEERROR_READ);
        EXPECT_EQ(doc->GetFirstObject(), nullptr) << "a failed import leaves the document as it was";
        EXPECT_EQ(doc->GetFirstMaterial(), nullptr);
        settings()->SetInt32(static_cast<Int32>(vd::ImportSetting::ObjectBound), 0);
        EXPECT_EQ(importTree(mode, 0, 0).first, FILEERROR_NONE) << "0 bounds nothing";
    }
}

} // namespace
