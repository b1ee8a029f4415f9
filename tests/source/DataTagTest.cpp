/*
 * Tests the data tag plug-in, each test starting its own host first. A tag allocated by hand holds
 * only growth (6000, a float of 1) and index (6001, an int of 0). AllocStartStateTag writes all
 * five state values, with a count of 1. The tag's description lists the same five. A failed
 * allocation, or a missing name string at start-up, makes the tag's allocation answer null.
 */
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PluginIds.h"
#include "VerdoTag.h"

using plugintest::PluginHost;

TEST(DataTag, InitWritesGrowthAndIndexOnly) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    BaseTag* tag = BaseTag::Alloc(PluginId::DataTag);
    ASSERT_NE(tag, nullptr);
    EXPECT_NE(tag->GetNodeData<VerdoTagData>(), nullptr);
    EXPECT_EQ(tag->GetInfo(), 0x30000005);
    BaseContainer const* bc = tag->GetDataInstance();
    // Only 6000 and 6001 are written, so the count is 2; the null data pointers below show 6002 to
    // 6004 have no entry.
    EXPECT_EQ(bc->GetCount(), 2);
    EXPECT_EQ(bc->GetData(6000).GetType(), DA_REAL);
    EXPECT_EQ(bc->GetFloat(6000, -1.0), 1.0);
    EXPECT_EQ(bc->GetData(6001).GetType(), DA_LONG);
    EXPECT_EQ(bc->GetInt32(6001, -1), 0);
    // A tag attached by hand has no copy count; read from the tag with the host's default it is 0.
    EXPECT_EQ(bc->GetDataPointer(6002), nullptr);
    EXPECT_EQ(bc->GetInt32(6002), 0);
    EXPECT_EQ(bc->GetDataPointer(6003), nullptr);
    EXPECT_EQ(bc->GetDataPointer(6004), nullptr);

    BaseObject* op = BaseObject::Alloc(Onull);
    // The tag is not freed on its own: it goes with the object it was inserted into.
    op->InsertTag(tag);
    EXPECT_EQ(op->GetTag(PluginId::DataTag), tag);
    BaseObject::Free(op);
}

TEST(DataTag, TheStartStateTagHoldsEveryStateValue) {
    // Where a plant's evaluation starts: growth, thickness and density 1, the first of one copy.
    // Every value is written, the count too, which a tag made by hand lacks.
    PluginHost host;
    ASSERT_TRUE(host.start());
    BaseTag* tag = AllocStartStateTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), PluginId::DataTag);
    BaseContainer const* bc = tag->GetDataInstance();
    EXPECT_EQ(bc->GetCount(), 5);
    for (Int32 id : {6000, 6003, 6004}) {
        EXPECT_EQ(bc->GetData(id).GetType(), DA_REAL) << id;
        EXPECT_EQ(bc->GetFloat(id, -1.0), 1.0) << id;
    }
    EXPECT_EQ(bc->GetData(6001).GetType(), DA_LONG);
    EXPECT_EQ(bc->GetInt32(6001, -1), 0);
    EXPECT_EQ(bc->GetData(6002).GetType(), DA_LONG);
    EXPECT_EQ(bc->GetInt32(6002, -1), 1);
    BaseTag::Free(tag);

    // Only the next allocation fails, so the start-state tag answers null instead of a partly
    // written tag.
    host.failNextAllocation();
    EXPECT_EQ(AllocStartStateTag(), nullptr);
}

TEST(DataTag, DescriptionHoldsTheStateValues) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    auto const* d = host.description("Tverdodata");
    ASSERT_NE(d, nullptr);
    std::vector<DescriptionParameter> const want = {
        {6000, "float"}, {6001, "int"}, {6002, "int"}, {6003, "float"}, {6004, "float"}};
    // The whole list is compared, so ids, their order and their types must all match.
    EXPECT_EQ(*d, want);
}

TEST(DataTag, AllocationFailuresAnswerNull) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    host.failNextAllocation();
    EXPECT_EQ(BaseTag::Alloc(PluginId::DataTag), nullptr);
    NodeData* a = VerdoTagData::Alloc();
    NodeData* b = VerdoTagData::Alloc();
    // Two distinct answers show the earlier failure did not carry over to both later calls.
    EXPECT_NE(a, b);
    delete a;
    delete b;
}

TEST(DataTag, UnregisteredWithoutItsName) {
    PluginHost host;
    // With string 10008 removed before start, the tag is not registered, so allocating it answers
    // null.
    host.removeString(10008);
    ASSERT_TRUE(host.start());
    EXPECT_EQ(BaseTag::Alloc(PluginId::DataTag), nullptr);
}
