/*
 * Drives the plug-in's commands through PluginHost, which records dialog calls, loaded files and
 * opened addresses. About builds a modal dialog and looks for a splash image. The palette command
 * loads a layout file. The documentation command builds a help address from host strings and the
 * operating system. Each test makes a fresh host, and settings such as plug-in folder, operating
 * system, strings and browser result are applied before start().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../host/TempFolder.h"
#include "Commands.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "Version.h"

using plugintest::PluginHost;

namespace {

// Base help address that the documentation rows extend with a query.
std::string const kDocs = "https://www.example.org/verdo/help";

} // namespace

TEST(Commands, EveryCommandIsEnabled) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    // The three separator ids are included, and each id, with no container, must answer the same
    // state value.
    for (Int32 id : {PluginId::AboutCommand, PluginId::PaletteCommand, PluginId::DocumentationCommand,
                     PluginId::SeparatorA, PluginId::SeparatorB, PluginId::SeparatorC})
        EXPECT_EQ(host.commandState(id, nullptr), 0x40000000) << id;
}

TEST(Commands, AboutOpensItsModalDialog) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    // Set before the command runs, so the modal dialog is answered with DLG_OK.
    host.pressInDialog(DLG_OK);
    EXPECT_TRUE(host.executeCommand(PluginId::AboutCommand, nullptr));
    std::string const splash = std::string(VERDO_SOURCE_DIR) + "/res/verdo5.tif";
    bool const hasSplash = std::filesystem::exists(splash);
    std::vector<std::string> want = {
        "Open -1 -1 0 0",
        "CreateLayout",
        "SetTitle \"About Verdo\"",
        "GroupBegin 1000 flags 15 cols 0 rows 5 \"\" groupflags 0",
        "AddCustomGui 1001 gui 1000479 \"Splash\" flags 0 min 10 10 [1000]=0",
    };
    // The SetImage line appears only when the splash exists in the source tree; the rest of the
    // log is the same either way.
    if (hasSplash)
        want.push_back("SetImage 1001 \"" + splash + "\"");
    std::vector<std::string> const rest = {
        "AddStaticText 1002 flags 1 size 0 0 \"Core Version 5.0.2 (" + std::string(VerdoBuildDate()) +
            ")\" border 0",
        "AddStaticText 1003 flags 1 size 0 0 \"Verdo is made by the Verdo developers.\" border 0",
        "AddStaticText 1004 flags 1 size 0 0 \"www.example.org/verdo\" border 0",
        "AddDlgGroup 1",
        "GroupEnd",
        "Close false",
    };
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(host.dialogLog(), want);
}

TEST(Commands, AboutShowsTheSplashFoundUnderThePluginFolder) {
    hosttest::TempFolder folder;
    // Only a string table and an image under res/images are written, so the splash has to be found
    // in that subfolder of the given plug-in folder.
    folder.write("res/strings.str", "10009 \"Loader\"\n10012 \"About\"\n");
    folder.write("res/images/verdo5.tif", "image");
    PluginHost host;
    host.setPluginFolder(Filename(folder.path().string().c_str()));
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.executeCommand(PluginId::AboutCommand, nullptr)) << "closed by the user, still opened";
    auto const& log = host.dialogLog();
    std::string const want = "SetImage 1001 \"" + (folder.path() / "res/images/verdo5.tif").string() + "\"";
    EXPECT_NE(std::find(log.begin(), log.end(), want), log.end());
    // The log ends with the user closing the dialog, yet executeCommand still answered true.
    EXPECT_EQ(log.back(), "Closed by the user");
}

TEST(Commands, AboutRestoresItsLayoutUnderItsId) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.restoreCommandLayout(PluginId::AboutCommand, nullptr));
    // Restoring the layout only logs RestoreLayout with the About command's id; nothing is laid
    // out again.
    EXPECT_EQ(host.dialogLog(), std::vector<std::string>{"RestoreLayout 1011502 0"});
}

TEST(Commands, PaletteLoadsTheLayoutFileAndAlwaysSucceeds) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.executeCommand(PluginId::PaletteCommand, nullptr));
    std::string const file = std::string(VERDO_SOURCE_DIR) + "/res/Verdo.l4d";
    EXPECT_EQ(host.loadedFiles(), std::vector<std::string>{file});
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the plug-in ships its palette";

    hosttest::TempFolder folder;
    folder.write("res/strings.str", "10009 \"Loader\"\n");
    PluginHost bare;
    bare.setPluginFolder(Filename(folder.path().string().c_str()));
    ASSERT_TRUE(bare.start());
    // With no layout file in the folder, one load is still recorded and the command answers true.
    EXPECT_TRUE(bare.executeCommand(PluginId::PaletteCommand, nullptr)) << "a missing file still answers true";
    EXPECT_EQ(bare.loadedFiles().size(), 1u);
}

TEST(Commands, DocumentationAddressForEachSystem) {
    struct Row {
        Int32 os;
        std::string address;
        char const* why;
    };
    // The last row shows that every system other than Windows gets os=mac.
    std::vector<Row> const rows = {
        {OPERATINGSYSTEM_WIN, kDocs + "?action=docs&pf=c4d&os=win&lang=en&ver=5.0.2", "Windows"},
        {OPERATINGSYSTEM_OSX, kDocs + "?action=docs&pf=c4d&os=mac&lang=en&ver=5.0.2", "macOS"},
        {OPERATINGSYSTEM_LINUX, kDocs + "?action=docs&pf=c4d&os=mac&lang=en&ver=5.0.2", "anything else is mac"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        PluginHost host;
        host.setOperatingSystem(row.os);
        ASSERT_TRUE(host.start());
        EXPECT_TRUE(host.executeCommand(PluginId::DocumentationCommand, nullptr));
        EXPECT_EQ(host.openedAddresses(), std::vector<std::string>{row.address});
    }
}

TEST(Commands, DocumentationAnswersWhatTheBrowserDoes) {
    struct Row {
        bool hasBase;
        bool browserOpens;
        bool answer;
        std::size_t opened;
        char const* why;
    };
    std::vector<Row> const rows = {
        {false, true, false, 0, "an empty base address answers false and opens nothing"},
        {true, false, false, 1, "the browser's failure is the answer"},
        {true, true, true, 1, "the browser's success is the answer"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        PluginHost host;
        // String 10020 holds the base address; blanking it makes the command answer false and
        // never call the browser.
        if (!row.hasBase)
            host.setString(10020, "");
        host.setBrowserOpens(row.browserOpens);
        ASSERT_TRUE(host.start());
        EXPECT_EQ(host.executeCommand(PluginId::DocumentationCommand, nullptr), row.answer);
        EXPECT_EQ(host.openedAddresses().size(), row.opened);
    }
}

TEST(Commands, LanguageStringCarriesItsOwnEqualsSign) {
    PluginHost host;
    // The '=' comes from string 10021, so the address reads "lang" followed by "=de", giving
    // lang=de with one sign.
    host.setString(10021, "=de");
    host.setString(10020, "http://docs.example");
    ASSERT_TRUE(host.start());
    EXPECT_EQ(host::utf8(DocumentationAddress(OPERATINGSYSTEM_WIN)),
              "http://docs.example?action=docs&pf=c4d&os=win&lang=de&ver=5.0.2");
}
