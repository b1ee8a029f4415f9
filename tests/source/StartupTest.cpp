/*
 * Starts the plug-in inside a PluginHost test double and checks its start-up. It covers which
 * plug-in messages it answers, what it registers with the host and in which order, and what it
 * writes to the console and the debug output. It also covers how one failing registration or a
 * missing resource string changes the outcome. Each test builds its own host and may adjust
 * strings or mark one registration id to fail before start(). It then reads back the host's
 * recorded registrations, console lines and status events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "PluginIds.h"
#include "UpdateFeedback.h"
#include "vd/Message.h"
#include "Version.h"

using plugintest::PluginHost;

namespace {

// The expected console banner, built from VerdoBuildDate() so it matches whatever date the build
// carries; the date's layout is checked separately in BannerCarriesTheCompilersDateForm.
std::string const kBanner = std::string("// Verdo 5.0 (") + VerdoBuildDate() + ") loaded.";

// Exact whole-line match: a console line that merely contains the text does not count.
bool contains(std::vector<std::string> const& lines, std::string const& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

// Calls PluginMessage directly; only ids 0 and 1 must return true, and only the row carrying
// &priority may write anything.
TEST(PluginMessages, AnswerByTheirId) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    // Starts at -1 so a write by the id-0 row is visible; the second id-0 row passes null and must
    // neither crash nor write.
    Int32 priority = -1;
    struct Row {
        Int32 id;
        void* data;
        bool answer;
        char const* why;
    } const rows[] = {
        {0, &priority, true, "the load-priority query"},
        {0, nullptr, true, "a priority query without an int to write is answered without writing"},
        {1, nullptr, true, "system initialisation loads the resources"},
        {2, nullptr, false, "an id the plug-in does not know"},
        {PluginMessageId::ClassicAnswer, nullptr, false, "our own answer to the classic plug-in"},
        {1011639, nullptr, false, "the import settings meant for the classic plug-in"},
        {-1, nullptr, false, "a negative id"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(PluginMessage(r.id, r.data), r.answer) << r.why;
    // Only the first row had somewhere to write, so 110 here comes from it.
    EXPECT_EQ(priority, 110);
    // Answering these ids must not send a message back through the host, unlike the classic
    // announcement below.
    EXPECT_TRUE(host.pluginMessages().empty()) << "none of these sends anything";
}

// Receiving the classic announcement sets the global classicVerdoPluginLoaded flag and sends one
// ClassicAnswer with null data back through the host.
TEST(PluginMessages, ClassicAnnouncementIsAnsweredOncePerReceipt) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr));
    EXPECT_TRUE(classicVerdoPluginLoaded);
    ASSERT_EQ(host.pluginMessages().size(), 1u);
    EXPECT_EQ(host.pluginMessages()[0].id, PluginMessageId::ClassicAnswer);
    EXPECT_EQ(host.pluginMessages()[0].data, nullptr);
    // There is no once-only guard: each receipt produces another answer, so the recorded list
    // grows to two.
    EXPECT_TRUE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr));
    EXPECT_EQ(host.pluginMessages().size(), 2u) << "a second announcement is answered again";
}

// A plain start with the default resources: priority 110 reaches the host, initialisation runs,
// the banner is printed, the debug output stays empty and the global updateFeedback exists until
// unload.
TEST(Startup, LoadsWithPriorityAndResources) {
    PluginHost host;
    EXPECT_TRUE(host.start());
    EXPECT_EQ(host.priority(), 110);
    EXPECT_TRUE(host.initialised());
    EXPECT_TRUE(contains(host.console(), kBanner));
    EXPECT_TRUE(host.debugOutput().empty());
    ASSERT_NE(updateFeedback, nullptr);
    // The pointer is read after unload to show it is reset to null rather than left pointing at
    // the deleted feedback.
    host.unload();
    EXPECT_EQ(updateFeedback, nullptr) << "end deletes the feedback";
}

TEST(Startup, WithoutAResourceFolderNothingStarts) {
    PluginHost host;
    // The tests folder is expected to hold no resources, so start() fails before registering
    // anything or printing the banner.
    host.setPluginFolder(Filename(VERDO_SOURCE_DIR) + Filename("tests"));
    EXPECT_FALSE(host.start());
    EXPECT_FALSE(host.initialised());
    EXPECT_TRUE(host.registrations().empty());
    EXPECT_TRUE(host.console().empty());
}

// The name strings are set explicitly so every name in the table below is known; the object ids
// 10000 to 10007, without 10004, get one-letter names.
TEST(Startup, RegistersTheElementsThatExistInOrder) {
    PluginHost host;
    host.setString(10008, "Data");
    host.setString(10026, "Grass");
    host.setString(10011, "About");
    host.setString(10013, "Palette");
    host.setString(10014, "Help");
    for (auto const& [id, text] : {std::pair{10000, "B"}, {10001, "P"}, {10002, "C"}, {10003, "H"}, {10005, "T"},
                                   {10006, "D"}, {10007, "V"}})
        host.setString(id, text);
    ASSERT_TRUE(host.start());
    auto const& all = host.registrations();
    // The curve data type first: its description, the type, its GUI's library and the GUI.
    ASSERT_GE(all.size(), 4u);
    // The first four registrations belong to the curve data type and are checked only for kind and
    // acceptance; the rest are compared row by row.
    EXPECT_EQ(all[0].id, PluginId::CurveDataType);
    EXPECT_EQ(all[1].kind, host::RegistrationKind::DataType);
    EXPECT_EQ(all[2].kind, host::RegistrationKind::Library);
    EXPECT_EQ(all[3].kind, host::RegistrationKind::Gui);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(all[i].accepted) << i;
    // Copy of everything after those four, so r[0] is the data tag and the indices used after the
    // loop (0, 13, 6 to 12, 3 to 5) refer to rows of the want table.
    std::vector<host::Registration> const r(all.begin() + 4, all.end());
    using K = host::RegistrationKind;
    struct Row {
        K kind;
        Int32 id;
        std::string name;
        Int32 info;
        std::string icon;
        char const* why;
    };
    // The data tag, the commands with their separators, the component objects, the grass tag,
    // then About.
    std::vector<Row> const want = {
        {K::Tag, 1011272, "Data", 0x30000005, "brackenlab_small.tif", "a tag's name takes no menu prefix"},
        {K::Command, 1011501, "#$06Palette", 0, "brackenlab.tif", "palette layout first"},
        {K::Command, 1011969, "#$07Help", 0, "brackenlab.tif", "then the documentation"},
        {K::Command, 1011610, "#$08--", 0, "", "separators after the commands"},
        {K::Command, 1011611, "#$13--", 0, "", "second separator"},
        {K::Command, 1011612, "#$15--", 0, "", "third separator"},
        {K::Object, 1009761, "#$09B", 12, "branch.tif", "the branch: generator taking input objects"},
        {K::Object, 1009762, "#$10P", 12, "phyllotaxis.tif", "phyllotaxis before variation"},
        {K::Object, 1011514, "#$12V", 12, "variation.tif", "variation before the hydra, whatever its prefix"},
        {K::Object, 1010598, "#$11H", 12, "hydra.tif", "hydra"},
        {K::Object, 1011291, "#$13C", 128, "curvature.tif", "the curvature spline is a spline object"},
        {K::Object, 1011500, "#$15T", 1, "tropism.tif", "the tropism is a modifier"},
        {K::Object, 1015132, "#$16D", 1, "deviation.tif", "the deviation is a modifier"},
        {K::Tag, 1019021, "Grass", 9, "SwardoTag.tif", "the grass tag: visible and expression"},
        {K::Command, 1011502, "#$05About", 0, "brackenlab.tif", "About after the banner"},
        {K::Description, 1011638, "Fvdrimport", 0, "", "the loader's description, registered apart"},
        {K::SceneLoader, 1009919, "Verdo Plant File", 0, "", "the scene loader last"},
    };
    // Sizes must match first so the index loop never reads past either list.
    ASSERT_EQ(r.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].why);
        EXPECT_EQ(r[i].kind, want[i].kind);
        EXPECT_EQ(r[i].id, want[i].id);
        EXPECT_EQ(r[i].name, want[i].name);
        EXPECT_EQ(r[i].info, want[i].info);
        EXPECT_EQ(r[i].icon, want[i].icon);
        if (r[i].kind != K::Object) { // an object names its icon files, a bitmap has a scale
            // Tags and commands, separators included despite their empty icon, expect scale 1;
            // descriptions and the scene loader expect 0.
            bool const hasIcon = r[i].kind == K::Tag || r[i].kind == K::Command;
            EXPECT_EQ(r[i].iconScale, hasIcon ? 1.0 : 0.0);
        }
        EXPECT_EQ(r[i].diskLevel, 0);
        EXPECT_TRUE(r[i].accepted);
        if (r[i].kind == K::Object) {
            std::string const icon = want[i].icon;
            // An object's small icon is its icon name with the four-character extension replaced,
            // e.g. branch.tif becomes branch_small.tif.
            EXPECT_EQ(r[i].smallIcon, icon.substr(0, icon.size() - 4) + "_small.tif");
            EXPECT_NE(r[i].allocator, nullptr);
        }
        if (r[i].kind == K::SceneLoader) {
            EXPECT_EQ(r[i].description, "") << "the description is registered apart";
            EXPECT_NE(r[i].allocator, nullptr);
        }
        if (r[i].kind == K::Command) {
            EXPECT_EQ(r[i].help, "");
            EXPECT_NE(r[i].command, nullptr);
        }
    }
    // Index 0 is the data tag and index 13 the grass tag in the want table.
    EXPECT_EQ(r[0].description, "Tverdodata");
    EXPECT_EQ(r[13].description, "TSwardoTag");
    std::vector<std::string> const objectDescriptions = {"Obranch",   "Ophyllotaxis", "Ovariation", "Ohydra",
                                                          "Ocurvature", "Otropism",     "Odeviation"};
    // Indices 6 to 12 are the seven objects, in the same order as their want rows.
    for (std::size_t i = 0; i < objectDescriptions.size(); ++i)
        EXPECT_EQ(r[6 + i].description, objectDescriptions[i]);
    // Each separator is an instance of its own.
    EXPECT_NE(r[3].command, r[4].command);
    // r[3], r[4] and r[5] are the three separators; different command pointers show each got its
    // own instance.
    EXPECT_NE(r[4].command, r[5].command);
}

TEST(Startup, MissingCommandNamesKeepTheirPrefix) {
    // With the three command strings removed, each name falls back to its bare menu prefix, and no
    // debug line is written.
    PluginHost host;
    for (Int32 id : {10011, 10013, 10014})
        host.removeString(id);
    ASSERT_TRUE(host.start());
    ASSERT_NE(host.registration(PluginId::PaletteCommand), nullptr);
    EXPECT_EQ(host.registration(PluginId::PaletteCommand)->name, "#$06");
    EXPECT_EQ(host.registration(PluginId::DocumentationCommand)->name, "#$07");
    EXPECT_EQ(host.registration(PluginId::AboutCommand)->name, "#$05") << "About never tests its string";
    EXPECT_TRUE(host.debugOutput().empty());
}

// Each row starts a fresh host with one registration id forced to fail and checks whether start()
// still succeeds and which debug lines appear.
TEST(Startup, CommandFailuresCostTheirLineOrTheStart) {
    struct Row {
        Int32 failing;
        bool started;
        std::vector<std::string> debug;
        char const* why;
    };
    // Palette and documentation failures give the same debug line, a failing separator gives none,
    // and only About's failure makes start() return false.
    std::vector<Row> const rows = {
        {PluginId::PaletteCommand, true, {"Verdo Error: no Commands"}, "the palette command counts"},
        {PluginId::DocumentationCommand, true, {"Verdo Error: no Commands"}, "the documentation command counts"},
        {PluginId::SeparatorB, true, {}, "a separator's result is not looked at"},
        {PluginId::GrassTag, true, {"Verdo Error: no SwardoTag"}, "the grass tag is the last element"},
        {PluginId::AboutCommand, false, {}, "a failed About fails the start"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        PluginHost host;
        host.failRegistration(row.failing);
        EXPECT_EQ(host.start(), row.started);
        EXPECT_EQ(host.debugOutput(), row.debug);
        // The banner is present in every row, even when About fails and start() returns false.
        EXPECT_TRUE(contains(host.console(), kBanner));
        if (row.failing == PluginId::AboutCommand) {
            // After About fails, start stops: the scene loader is never registered, and the only
            // description registration left is the curve's, which precedes About.
            EXPECT_EQ(host.registration(PluginId::SceneLoader), nullptr) << "the loader is not tried";
            for (host::Registration const& r : host.registrations()) {
                if (r.kind == host::RegistrationKind::Description) {
                    EXPECT_EQ(r.id, PluginId::CurveDataType) << "only the curve's, which comes first";
                }
            }
        }
    }
}

// Every registration except a library must carry a name, and the host must find the description
// named by each object or tag among the loaded resources.
TEST(Startup, ResourcesNameEveryRegistration) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    for (host::Registration const& r : host.registrations()) {
        if (r.kind == host::RegistrationKind::Library)
            continue; // a library is installed by id alone
        EXPECT_FALSE(r.name.empty()) << r.id;
        if (r.kind == host::RegistrationKind::Object || r.kind == host::RegistrationKind::Tag) {
            EXPECT_NE(host.description(r.description), nullptr)
                << "res holds the description " << r.description;
        }
    }
}

// Removes 10008, 10026, 10028 and the seven object name strings; the elements that need them are
// skipped without any debug line.
TEST(Startup, AMissingNameStringLeavesTheElementOutSilently) {
    PluginHost host;
    host.removeString(10008);
    host.removeString(10026);
    host.removeString(10028);
    for (Int32 objectName : {10000, 10001, 10002, 10003, 10005, 10006, 10007})
        host.removeString(objectName);
    EXPECT_TRUE(host.start());
    for (host::Registration const& r : host.registrations()) {
        if (r.id == PluginId::SceneLoader || r.id == PluginId::SceneLoaderDescription)
            continue; // the loader's string is there
        // Only commands, the loader and its description may remain, so the curve data type's four
        // registrations must be absent as well.
        EXPECT_EQ(r.kind, host::RegistrationKind::Command) << "not even tried: " << r.id;
    }
    EXPECT_TRUE(host.debugOutput().empty());
    EXPECT_TRUE(contains(host.console(), kBanner));
}

// A failing data tag does not stop start(); it costs one line on the debug output only.
TEST(Startup, AFailedRegistrationCostsOneDebugLine) {
    PluginHost host;
    host.failRegistration(PluginId::DataTag);
    EXPECT_TRUE(host.start());
    EXPECT_EQ(host.debugOutput(), (std::vector<std::string>{"Verdo Error: no VerdoTag"}));
    // Checked with the whole-line contains(): the error line must not reach the console.
    EXPECT_FALSE(contains(host.console(), "Verdo Error: no VerdoTag")) << "not on the console";
    EXPECT_TRUE(contains(host.console(), kBanner));
}

// Without string 10009 start() fails, but only after the banner and the elements before the loader
// have been registered.
TEST(Startup, AMissingLoaderNameFailsStartAfterTheBanner) {
    PluginHost host;
    host.removeString(10009);
    EXPECT_FALSE(host.start());
    EXPECT_TRUE(contains(host.console(), kBanner));
    EXPECT_NE(host.registration(PluginId::DataTag), nullptr) << "the elements before it are registered";
    // A host whose start failed delivers no plug-in messages, so the classic announcement returns
    // false.
    EXPECT_FALSE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr)) << "not started";
}

// The banner's date field must have the eleven-character layout that the standard __DATE__ macro
// produces.
TEST(Startup, BannerCarriesTheCompilersDateForm) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    std::vector<std::string> const console = host.console();
    // After a clean start the banner is the console's only line.
    ASSERT_EQ(console.size(), 1u);
    std::string const line = console[0];
    std::string const head = "// Verdo 5.0 (", tail = ") loaded.";
    ASSERT_EQ(line.size(), head.size() + 11 + tail.size()) << line;
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    // "Mmm dd yyyy": a three-letter month, the day padded with a blank, the year.
    std::string const date = line.substr(head.size(), 11);
    std::string const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    std::size_t const month = months.find(date.substr(0, 3));
    // find on the joined month names could match across two names, e.g. "anF" at offset 1, so the
    // offset must also be a multiple of three.
    EXPECT_TRUE(month != std::string::npos && month % 3 == 0) << date;
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    EXPECT_TRUE((date[4] == ' ' || digit(date[4])) && digit(date[5])) << date;
    // A blank tens digit counts as zero: " 7" gives 0*10+7 = 7, and "31" gives 3*10+1 = 31.
    int const day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_TRUE(digit(date[7]) && digit(date[8]) && digit(date[9]) && digit(date[10])) << date;
    // Last, the whole line must equal the banner built from VerdoBuildDate().
    EXPECT_EQ(line, kBanner);
}

TEST(Startup, EngineMessagesReachTheConsole) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    // Drops the banner and any other start-up output so that only the two calls below are seen.
    host.clearOutput();
    vd::msg.error("Parameter Retrieval failed!Branch::pathSpline");
    vd::progress.setVal(0.5);
    EXPECT_EQ(host.console(),
              (std::vector<std::string>{"Verdo Error: Parameter Retrieval failed!Branch::pathSpline"}));
    // A progress value of 0.5 arrives as a bar event at 50, the fraction scaled to percent, with
    // empty text.
    EXPECT_EQ(host.status(), (std::vector<host::StatusEvent>{{host::StatusEvent::Bar, 50, ""}}));
}

// When only the loader's description fails, start() still succeeds, a console line holding " !
// Fvdrimport " appears, and the loader is registered but reports no description.
TEST(Startup, AFailedLoaderDescriptionIsPrintedAndTheLoaderStillRegistered) {
    PluginHost host;
    host.failRegistration(PluginId::SceneLoaderDescription);
    EXPECT_TRUE(host.start());
    EXPECT_TRUE(contains(host.console(), " ! Fvdrimport "));
    ASSERT_NE(host.registration(PluginId::SceneLoader), nullptr) << "the loader goes on";
    BaseSceneLoader* node = host.sceneLoader(PluginId::SceneLoader);
    ASSERT_NE(node, nullptr);
    Description d;
    Int32 flags = 0;
    EXPECT_FALSE(node->GetNodeData<SceneLoaderData>()->GetDDescription(node, &d, flags))
        << "without its description the loader shows none";
    EXPECT_TRUE(d.parameters().empty());
}

// Unlike a failure of its description, a failure of the loader itself makes start() return false
// and leaves no loader node.
TEST(Startup, AFailedLoaderRegistrationFailsTheStart) {
    PluginHost host;
    host.failRegistration(PluginId::SceneLoader);
    EXPECT_FALSE(host.start());
    EXPECT_EQ(host.sceneLoader(PluginId::SceneLoader), nullptr);
}
