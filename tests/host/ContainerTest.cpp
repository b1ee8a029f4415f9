/*
 * Tests the host's typed value GeData and the id-keyed BaseContainer. It checks which kind each
 * GeData constructor stores. It checks how getters convert, or fall back to the caller's default
 * when the stored kind differs or the id is missing. It checks how the container keeps write
 * order, replaces entries in place and removes them. Across the rows, only int and bool read as
 * each other; the other mismatches shown answer the default.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BaseContainer.h"

TEST(GeData, KindsAndTheirNumbers) {
    EXPECT_EQ(GeData().GetType(), DA_NIL);
    EXPECT_EQ(GeData(Int32(3)).GetType(), DA_LONG);
    EXPECT_EQ(GeData(true).GetType(), DA_LONG) << "a bool is an integer";
    EXPECT_EQ(GeData(1.5).GetType(), DA_REAL);
    EXPECT_EQ(GeData(Vector64()).GetType(), DA_VECTOR);
    EXPECT_EQ(GeData(Matrix64()).GetType(), DA_MATRIX);
    EXPECT_EQ(GeData("x").GetType(), DA_STRING);
    EXPECT_EQ(GeData(Filename("f")).GetType(), DA_FILENAME);
    EXPECT_EQ(GeData(2.5).GetInt32(), 0) << "another kind reads as zero";
}

// Each row's check runs while the array is built, so every getter is called before any result is
// reported.
TEST(BaseContainer, GettersAnswerTheCallersDefault) {
    BaseContainer bc;
    bc.SetInt32(1, 5);
    bc.SetInt32(2, 0);
    bc.SetBool(3, true);
    bc.SetFloat(4, 1.5);
    bc.SetString(5, "text");
    bc.SetInt32(6, -3);

    struct Row {
        bool ok;
        char const* why;
    } const rows[] = {
        {bc.GetInt32(1, 9) == 5, "an int reads as written"},
        {bc.GetBool(1, false) == true, "a non-zero int reads as true"},
        {bc.GetBool(2, true) == false, "a zero int reads as false"},
        {bc.GetBool(6, false) == true, "a negative int reads as true"},
        {bc.GetInt32(3, 9) == 1, "a bool reads as the int 1"},
        {bc.GetFloat(4, 0.0) == 1.5, "a float reads as written"},
        {bc.GetInt32(4, 7) == 7, "a float read as an int answers the default"},
        {bc.GetFloat(1, 2.5) == 2.5, "an int read as a float answers the default"},
        {bc.GetFloat(5, -1.0) == -1.0, "a string read as a float answers the default"},
        {bc.GetBool(99, true) == true, "a missing id answers the default true"},
        {bc.GetBool(99) == false, "and false by default"},
        {bc.GetFloat(99, 2.5) == 2.5, "a missing float answers its default"},
        {bc.GetString(99, "d") == String("d"), "a missing string answers its default"},
        {bc.GetString(5) == String("text"), "a string reads as written"},
    };
    for (Row const& r : rows)
        EXPECT_TRUE(r.ok) << r.why;
}

TEST(BaseContainer, ValuesOfEveryKindComeBack) {
    BaseContainer bc;
    Matrix64 const m(Vector64(1, 2, 3), Vector64(0, 1, 0), Vector64(1, 0, 0), Vector64(0, 0, -1));
    bc.SetVector(1, Vector64(1, 2, 3));
    bc.SetMatrix(2, m);
    bc.SetFilename(3, Filename("a/b.vdr"));
    EXPECT_EQ(bc.GetVector(1), Vector64(1, 2, 3));
    EXPECT_EQ(bc.GetMatrix(2), m);
    EXPECT_EQ(bc.GetFilename(3), Filename("a/b.vdr"));
    EXPECT_EQ(bc.GetMatrix(1), Matrix64()) << "a vector read as a matrix answers the identity default";
    EXPECT_EQ(bc.GetData(3).GetType(), DA_FILENAME);
    // For the missing id 4, GetDataPointer answers nullptr, while GetData answers an empty DA_NIL
    // value.
    EXPECT_EQ(bc.GetDataPointer(4), nullptr);
    EXPECT_EQ(bc.GetData(4).GetType(), DA_NIL);
}

TEST(BaseContainer, KeepsWriteOrderAndReplacesInPlace) {
    // The constructor argument is the container's own id, separate from the ids of its entries.
    BaseContainer bc(77);
    bc.SetInt32(3, 30);
    bc.SetInt32(1, 10);
    bc.SetInt32(2, 20);
    bc.SetFloat(1, 1.5); // replaces, even with another kind, without moving the id
    // Lists entry ids by position, from 0 to GetCount() - 1, so the test can check their order.
    auto ids = [&bc] {
        std::vector<Int32> out;
        for (Int32 i = 0; i < bc.GetCount(); ++i)
            out.push_back(bc.GetIndexId(i));
        return out;
    };
    // The write order 3, 1, 2 survives the overwrite of id 1.
    EXPECT_EQ(ids(), (std::vector<Int32>{3, 1, 2}));
    EXPECT_EQ(bc.GetFloat(1), 1.5);
    // Removing an id that is already gone answers false, and the remaining ids close up.
    EXPECT_TRUE(bc.RemoveData(1));
    EXPECT_FALSE(bc.RemoveData(1));
    EXPECT_EQ(ids(), (std::vector<Int32>{3, 2}));
    // A position out of range on either side answers -1.
    EXPECT_EQ(bc.GetIndexId(2), -1);
    EXPECT_EQ(bc.GetIndexId(-1), -1);
    EXPECT_EQ(bc.GetId(), 77);
    bc.FlushAll();
    EXPECT_EQ(bc.GetCount(), 0);
    EXPECT_EQ(bc.GetId(), 77) << "flushing keeps the container's own id";
}
