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

std::string const kBanner = std::string("// Verdo 5.0 (") + VerdoBuildDate() + ") loaded.";

bool contains(std::vector<std::string> const& lines, std::string const& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(PluginMessages, AnswerByTheirId) {
    PluginHost host;
    ASSERT_TRUE(host.start());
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
    EXPECT_EQ(priority, 110);
    EXPECT_TRUE(host.pluginMessages().empty()) << "none of these sends anything";
}

TEST(PluginMessages, ClassicAnnouncementIsAnsweredOncePerReceipt) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr));
    EXPECT_TRUE(classicVerdoPluginLoaded);
    ASSERT_EQ(host.pluginMessages().size(), 1u);
    EXPECT_EQ(host.pluginMessages()[0].id, PluginMessageId::ClassicAnswer);
    EXPECT_EQ(host.pluginMessages()[0].data, nullptr);
    EXPECT_TRUE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr));
    EXPECT_EQ(host.pluginMessages().size(), 2u) << "a second announcement is answered again";
}

TEST(Startup, LoadsWithPriorityAndResources) {
    PluginHost host;
    EXPECT_TRUE(host.start());
    EXPECT_EQ(host.priority(), 110);
    EXPECT_TRUE(host.initialised());
    EXPECT_TRUE(contains(host.console(), kBanner));
    EXPECT_TRUE(host.debugOutput().empty());
    ASSERT_NE(updateFeedback, nullptr);
    host.unload();
    EXPECT_EQ(updateFeedback, nullptr) << "end deletes the feedback";
}

TEST(Startup, WithoutAResourceFolderNothingStarts) {
    PluginHost host;
    host.setPluginFolder(Filename(VERDO_SOURCE_DIR) + Filename("tests"));
    EXPECT_FALSE(host.start());
    EXPECT_FALSE(host.initialised());
    EXPECT_TRUE(host.registrations().empty());
    EXPECT_TRUE(host.console().empty());
}

TEST(Startup, RegistersTheElementsThatExistInOrder) {
    PluginHost host;
    host.setString(10008, "Data");
    ASSERT_TRUE(host.start());
    auto const& all = host.registrations();
    // The curve data type first: its description, the type, its GUI's library and the GUI.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].id, PluginId::CurveDataType);
    EXPECT_EQ(all[1].kind, host::RegistrationKind::DataType);
    EXPECT_EQ(all[2].kind, host::RegistrationKind::Library);
    EXPECT_EQ(all[3].kind, host::RegistrationKind::Gui);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(all[i].accepted) << i;
    host::Registration const* r = &all[4];
    EXPECT_EQ(r->kind, host::RegistrationKind::Tag);
    EXPECT_EQ(r->id, 1011272);
    EXPECT_EQ(r->name, "Data") << "a tag's name takes no menu prefix";
    EXPECT_EQ(r->info, 0x30000005);
    EXPECT_EQ(r->description, "Tverdodata");
    EXPECT_EQ(r->icon, "brackenlab_small.tif");
    EXPECT_EQ(r->iconScale, 1.0);
    EXPECT_EQ(r->diskLevel, 0);
    EXPECT_TRUE(r->accepted);
}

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

TEST(Startup, AMissingNameStringLeavesTheElementOutSilently) {
    PluginHost host;
    host.removeString(10008);
    host.removeString(10028);
    EXPECT_TRUE(host.start());
    EXPECT_TRUE(host.registrations().empty()) << "not even tried";
    EXPECT_TRUE(host.debugOutput().empty());
    EXPECT_TRUE(contains(host.console(), kBanner));
}

TEST(Startup, AFailedRegistrationCostsOneDebugLine) {
    PluginHost host;
    host.failRegistration(PluginId::DataTag);
    EXPECT_TRUE(host.start());
    EXPECT_EQ(host.debugOutput(), (std::vector<std::string>{"Verdo Error: no VerdoTag"}));
    EXPECT_FALSE(contains(host.console(), "Verdo Error: no VerdoTag")) << "not on the console";
    EXPECT_TRUE(contains(host.console(), kBanner));
}

TEST(Startup, AMissingLoaderNameFailsStartAfterTheBanner) {
    PluginHost host;
    host.removeString(10009);
    EXPECT_FALSE(host.start());
    EXPECT_TRUE(contains(host.console(), kBanner));
    EXPECT_NE(host.registration(PluginId::DataTag), nullptr) << "the elements before it are registered";
    EXPECT_FALSE(host.sendPluginMessage(PluginMessageId::ClassicAnnounce, nullptr)) << "not started";
}

TEST(Startup, BannerCarriesTheCompilersDateForm) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    std::vector<std::string> const console = host.console();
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
    EXPECT_TRUE(month != std::string::npos && month % 3 == 0) << date;
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    EXPECT_TRUE((date[4] == ' ' || digit(date[4])) && digit(date[5])) << date;
    int const day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_TRUE(digit(date[7]) && digit(date[8]) && digit(date[9]) && digit(date[10])) << date;
    EXPECT_EQ(line, kBanner);
}

TEST(Startup, EngineMessagesReachTheConsole) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    host.clearOutput();
    vd::msg.error("Parameter Retrieval failed!Branch::pathSpline");
    vd::progress.setVal(0.5);
    EXPECT_EQ(host.console(),
              (std::vector<std::string>{"Verdo Error: Parameter Retrieval failed!Branch::pathSpline"}));
    EXPECT_EQ(host.status(), (std::vector<host::StatusEvent>{{host::StatusEvent::Bar, 50, ""}}));
}
