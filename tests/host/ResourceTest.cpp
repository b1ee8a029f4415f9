/*
 * Checks that GeResource::Init reads res/strings.str and the .res files under res/description from
 * a folder and serves the strings through GeLoadString and LoadString. A broken or missing table
 * is reported in the session's debug output, and the resource serves nothing once it fails or is
 * destroyed. Each test builds a host::Session first, writes its files into a TempFolder, and only
 * then creates and initialises the resource.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Resource.h"
#include "Session.h"
#include "TempFolder.h"

using hosttest::TempFolder;

namespace {

Filename folderOf(TempFolder const& t) {
    return Filename(t.path().string().c_str());
}

// Goes through the global GeLoadString, so it reads whichever resource is live at the moment, or
// gets empty text when none is.
std::string load(Int32 id) {
    return host::utf8(GeLoadString(id));
}

} // namespace

// The table shows what the parser accepts: comment and blank lines, tabs and spaces around an
// entry, a trailing carriage return, a # inside the text, UTF-8 bytes and an empty text.
TEST(Resource, LoadsTheStringTable) {
    host::Session session;
    TempFolder t;
    t.write("res/strings.str", "# comment\n"
                               "\n"
                               "10000 \"Branch\"\n"
                               "  10001\t\"say \\\"hi\\\" \\\\ back\"  \r\n"
                               "10025 \"building #\"\n"
                               "10026 \"Gr\xc3\xa4s\"\n"
                               "10027 \"\"\n");
    GeResource r;
    EXPECT_EQ(load(10000), "") << "nothing before a resource is initialised";
    ASSERT_TRUE(r.Init(folderOf(t)));
    EXPECT_EQ(load(10000), "Branch");
    EXPECT_EQ(load(10001), "say \"hi\" \\ back");
    EXPECT_EQ(load(10026), "Gr\xc3\xa4s");
    // An empty text and a missing id both answer empty, so a caller cannot tell them apart.
    EXPECT_EQ(load(10027), "");
    EXPECT_EQ(load(10002), "") << "a missing id";
    EXPECT_EQ(host::utf8(r.LoadString(10000)), "Branch");
}

// The String argument replaces only the first # of the loaded text, and a missing id ignores it.
TEST(Resource, SubstitutesTheFirstMark) {
    host::Session session;
    TempFolder t;
    t.write("res/strings.str", "1 \"building #\"\n2 \"# and #\"\n3 \"plain\"\n4 \"#\"\n");
    GeResource r;
    ASSERT_TRUE(r.Init(folderOf(t)));
    struct Row {
        Int32 id;
        char const* expected;
        char const* why;
    } const rows[] = {
        {1, "building Tree", "the mark at the end"}, {2, "Tree and #", "only the first mark"},
        {3, "plain", "no mark, no change"},          {4, "Tree", "the mark alone"},
        {5, "", "a missing id stays empty"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(host::utf8(GeLoadString(row.id, String("Tree"))), row.expected) << row.why;
}

// Each row gets its own session, folder and resource, so the debug output holds that row's single
// message.
TEST(Resource, RefusesMalformedTables) {
    struct Row {
        char const* line;
        char const* why;
    } const rows[] = {
        {"10000 Branch", "no quotes"},
        {"10000 \"Branch", "no closing quote"},
        {"\"Branch\"", "no id"},
        {"-5 \"x\"", "a negative id"},
        {"1234567890 \"x\"", "more than nine digits"},
        {"10000 \"x\" y", "something after the text"},
        {"10000 \"a\\nb\"", "an unknown escape"},
        {"1 \"again\"", "an id twice"},
    };
    for (Row const& row : rows) {
        host::Session session;
        TempFolder t;
        t.write("res/strings.str", std::string("1 \"fine\"\n") + row.line + "\n");
        GeResource r;
        EXPECT_FALSE(r.Init(folderOf(t))) << row.why;
        // One bad line rejects the whole table, the valid first line included.
        EXPECT_EQ(load(1), "") << "a failed table serves nothing: " << row.why;
        ASSERT_EQ(session.debugOutput().size(), 1u) << row.why;
        EXPECT_NE(session.debugOutput()[0].find("strings.str line 2"), std::string::npos) << row.why;
    }
}

TEST(Resource, NeedsAStringTable) {
    host::Session session;
    TempFolder t;
    GeResource r;
    EXPECT_FALSE(r.Init(folderOf(t)));
    // Rule 11: the file and the system's reason.
    ASSERT_EQ(session.debugOutput().size(), 1u);
    EXPECT_NE(session.debugOutput()[0].find("strings.str does not open: " + std::string(std::strerror(ENOENT))),
              std::string::npos)
        << session.debugOutput()[0];
    // Init without arguments reads from the session's plug-in folder, which fails until
    // res/strings.str exists there.
    session.setPluginFolder(folderOf(t));
    EXPECT_FALSE(r.Init()) << "the plug-in's folder has no res";
    t.write("res/strings.str", "");
    EXPECT_TRUE(r.Init()) << "an empty table is a table";
    EXPECT_EQ(GeGetPluginPath(), folderOf(t));
}

// Each .res file under res/description becomes a description named after the file's stem, with one
// id and kind per line; files with other extensions are skipped.
TEST(Resource, ReadsDescriptions) {
    host::Session session;
    TempFolder t;
    t.write("res/strings.str", "");
    t.write("res/description/Tthing.res", "# the thing\n6000 float\n  6001\tint \n");
    t.write("res/description/notes.txt", "not a description");
    GeResource r;
    ASSERT_TRUE(r.Init(folderOf(t)));
    auto const* d = session.description("Tthing");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, (std::vector<DescriptionParameter>{{6000, "float"}, {6001, "int"}}));
    EXPECT_EQ(session.description("notes"), nullptr);
    EXPECT_EQ(r.GetDescription(String("Tthing")), d);

    t.write("res/description/Tbad.res", "6000\n");
    // Reinitialising with one broken description fails and drops the descriptions already loaded,
    // even though Tthing.res is unchanged.
    EXPECT_FALSE(r.Init(folderOf(t))) << "a parameter without a kind";
    EXPECT_EQ(session.description("Tthing"), nullptr);
}

// Overrides set on the session before Init win over the file: setString replaces or adds an id,
// and removeString hides one.
TEST(Resource, SessionOverridesStrings) {
    host::Session session;
    TempFolder t;
    t.write("res/strings.str", "1 \"one\"\n2 \"two\"\n");
    session.setString(1, "uno");
    session.setString(3, "tres");
    session.removeString(2);
    GeResource r;
    ASSERT_TRUE(r.Init(folderOf(t)));
    EXPECT_EQ(load(1), "uno");
    EXPECT_EQ(load(2), "");
    EXPECT_EQ(load(3), "tres");
}

TEST(Resource, AFreedResourceServesNoMore) {
    host::Session session;
    TempFolder t;
    t.write("res/strings.str", "1 \"one\"\n");
    {
        GeResource r;
        ASSERT_TRUE(r.Init(folderOf(t)));
        EXPECT_EQ(load(1), "one");
    }
    // Leaving the scope destroyed the resource, and with it the strings that GeLoadString served.
    EXPECT_EQ(load(1), "");
}
