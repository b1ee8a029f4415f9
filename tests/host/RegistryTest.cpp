/*
 * Checks the plug-in registry that host::Session keeps and the node allocation that goes through
 * it. The free Register functions take no session, yet their calls land in the session the test
 * created. They are kept in call order whether accepted or refused, while registration(id) looks
 * up accepted plug-ins only. The allocation tests use PluginSession and the journal to see that
 * BaseObject::Alloc and BaseTag::Alloc run the registered allocator and Init, and that they answer
 * null when the type, the kind, the allocator, Init or the allocation itself fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Registry.h"
#include "TestPlugins.h"

using hosttest::journal;
using hosttest::kObjectId;
using hosttest::kTagId;
using hosttest::PluginSession;

// registration(3) is null although id 3 was recorded, because lookup covers plug-in kinds only;
// the tag's AutoBitmap arrives split into an icon name and a scale.
TEST(Registry, RecordsEveryCallWithItsArguments) {
    host::Session session;
    EXPECT_TRUE(RegisterObjectPlugin(1, "#$09Thing", 12, hosttest::JournalObject::Alloc, "Othing", "t.tif",
                                     "t_small.tif", 0));
    EXPECT_TRUE(RegisterTagPlugin(2, "Mark", 0x30000005, hosttest::JournalTag::Alloc, "Tmark",
                                  AutoBitmap("mark.tif", 1.0), 0));
    EXPECT_TRUE(RegisterDescription(3, "Fsettings"));
    // A reference into the session's own records, so registration(1) can be compared against the
    // address of this very element.
    auto const& r = session.registrations();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, host::RegistrationKind::Object);
    EXPECT_EQ(r[0].name, "#$09Thing");
    EXPECT_EQ(r[0].info, 12);
    EXPECT_EQ(r[0].allocator, &hosttest::JournalObject::Alloc);
    EXPECT_EQ(r[0].description, "Othing");
    EXPECT_EQ(r[0].icon, "t.tif");
    EXPECT_EQ(r[0].smallIcon, "t_small.tif");
    EXPECT_EQ(r[1].kind, host::RegistrationKind::Tag);
    EXPECT_EQ(r[1].info, 0x30000005);
    EXPECT_EQ(r[1].icon, "mark.tif");
    EXPECT_EQ(r[1].iconScale, 1.0);
    EXPECT_EQ(r[2].kind, host::RegistrationKind::Description);
    EXPECT_EQ(r[2].name, "Fsettings");
    EXPECT_EQ(session.registration(1), &r[0]);
    EXPECT_EQ(session.registration(3), nullptr) << "a description is not a plug-in";
}

// The calls run while the array is initialised, in written order, so each row sees the ids that
// the rows above it already took.
TEST(Registry, RefusesTakenIdsFailingIdsAndMissingAllocators) {
    host::Session session;
    // Every later registration with id 7 is refused, whatever its kind.
    session.failRegistration(7);
    struct Row {
        bool answer;
        bool expected;
        char const* why;
    } const rows[] = {
        {RegisterTagPlugin(5, "a", 0, hosttest::JournalTag::Alloc, "", nullptr, 0), true, "a new id"},
        {RegisterTagPlugin(5, "b", 0, hosttest::JournalTag::Alloc, "", nullptr, 0), false, "the id is taken"},
        {RegisterObjectPlugin(5, "c", 0, hosttest::JournalObject::Alloc, "", "", "", 0), false,
         "taken by another kind of plug-in too"},
        {RegisterDescription(5, "D"), true, "description ids are counted apart"},
        {RegisterDescription(5, "E"), false, "but not twice"},
        {RegisterTagPlugin(7, "f", 0, hosttest::JournalTag::Alloc, "", nullptr, 0), false, "made to fail"},
        {RegisterDescription(7, "G"), false, "made to fail, whatever the kind"},
        {RegisterTagPlugin(8, "h", 0, nullptr, "", nullptr, 0), false, "no allocator"},
        {RegisterTagPlugin(9, "", 0, hosttest::JournalTag::Alloc, "", nullptr, 0), true,
         "an empty name is taken"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(r.answer, r.expected) << r.why;
    // Nine rows give nine records; the second record is the refused duplicate of id 5.
    ASSERT_EQ(session.registrations().size(), std::size(rows)) << "refused calls are recorded too";
    EXPECT_FALSE(session.registrations()[1].accepted);
    // The lookup answers the first accepted tag, neither the refused object nor the description
    // that shares id 5.
    EXPECT_EQ(session.registration(5)->name, "a");
    EXPECT_EQ(session.registration(7), nullptr);
}

// The test relies on PluginSession having registered an object plug-in at kObjectId with info 12
// and a tag plug-in at kTagId with info 5.
TEST(Allocation, PluginNodesGetTheirDataAndInit) {
    PluginSession session;
    BaseObject* op = BaseObject::Alloc(kObjectId);
    BaseTag* tag = BaseTag::Alloc(kTagId);
    ASSERT_TRUE(op && tag);
    EXPECT_EQ(op->GetType(), kObjectId);
    EXPECT_EQ(op->GetInfo(), 12);
    EXPECT_EQ(tag->GetInfo(), 5);
    EXPECT_NE(op->GetNodeData<hosttest::JournalObject>(), nullptr);
    EXPECT_EQ(op->GetDataInstance()->GetInt32(1), 42) << "Init ran on the node";
    EXPECT_EQ(journal(), (std::vector<std::string>{"init 9000001", "init 9000002"}));
    BaseObject::Free(op);
    BaseTag::Free(tag);
}

TEST(Allocation, FailuresAnswerNull) {
    PluginSession session;
    RegisterObjectPlugin(kObjectId + 10, "Nothing", 0, hosttest::allocNothing, "", "", "", 0);

    // initAnswer is static, so it is set back to true below before any other allocation or test
    // can see it.
    hosttest::JournalObject::initAnswer = false;
    EXPECT_EQ(BaseObject::Alloc(kObjectId), nullptr) << "Init answered false";
    EXPECT_EQ(journal(), (std::vector<std::string>{"init 9000001", "delete"}))
        << "the data is deleted, not freed";
    hosttest::JournalObject::initAnswer = true;

    EXPECT_EQ(BaseObject::Alloc(kObjectId + 10), nullptr) << "the allocator made nothing";
    EXPECT_EQ(BaseObject::Alloc(123), nullptr) << "an unknown type";
    EXPECT_EQ(BaseTag::Alloc(kObjectId), nullptr) << "an object plug-in is no tag";
    EXPECT_EQ(BaseObject::Alloc(kTagId), nullptr) << "a tag plug-in is no object";
    EXPECT_EQ(BaseTag::Alloc(Onull), nullptr) << "a host object type is no tag";

    // Cleared so that the emptiness check sees only what the failing allocation logs.
    journal().clear();
    session.failNextAllocation();
    EXPECT_EQ(BaseTag::Alloc(kTagId), nullptr);
    EXPECT_TRUE(journal().empty()) << "the fault strikes before the allocator";
    BaseObject* op = BaseObject::Alloc(Onull);
    EXPECT_NE(op, nullptr) << "only the next allocation fails";
    // A host type with no plug-in behind it has info 0 and no node data.
    EXPECT_EQ(op->GetInfo(), 0);
    EXPECT_EQ(op->GetNodeData(), nullptr);
    BaseObject::Free(op);
}
