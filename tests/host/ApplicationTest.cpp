#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "Command.h"
#include "Dialog.h"
#include "Registry.h"
#include "Session.h"
#include "TempFolder.h"

namespace {

/// A dialog with a title and one button group; OK closes with true.
class OkDialog : public GeModalDialog {
public:
    // Setting this to false makes CreateLayout fail, which makes Open fail and log "Open failed".
    bool layoutAnswer = true;
    Bool CreateLayout() override {
        SetTitle("T");
        AddDlgGroup(DR_OK);
        return layoutAnswer;
    }
    // Only DLG_OK with an action value of 1 closes the dialog, with result true; any other press
    // is taken and leaves the dialog open.
    Bool Command(Int32 id, BaseContainer const& msg) override {
        if (id == DLG_OK && msg.GetInt32(BFM_ACTION_VALUE) == 1)
            Close(true);
        return true;
    }
};

// Counts live instances so the test can see whether the host deletes the commands handed to it.
struct CountingCommand : CommandData {
    static inline int alive = 0;
    CountingCommand() { ++alive; }
    ~CountingCommand() override { --alive; }
};

} // namespace

TEST(HostApplication, RecordsFilesAddressesAndTheSystem) {
    hosttest::TempFolder folder;
    folder.write("a/b/x.txt", "1");
    folder.write("c/x.txt", "2");
    host::Session session;
    std::string const root = folder.path().string();
    EXPECT_TRUE(LoadFile(Filename((root + "/c/x.txt").c_str())));
    EXPECT_FALSE(LoadFile(Filename((root + "/none").c_str())));
    // Every load is recorded in call order, including the failed one for a missing path.
    EXPECT_EQ(session.loadedFiles(), (std::vector<std::string>{root + "/c/x.txt", root + "/none"}));
    EXPECT_TRUE(GeOpenHTML("http://a"));
    // An empty address fails but is still recorded, and so is the open refused after
    // setBrowserOpens(false).
    EXPECT_FALSE(GeOpenHTML(""));
    session.setBrowserOpens(false);
    EXPECT_FALSE(GeOpenHTML("http://b"));
    EXPECT_EQ(session.openedAddresses(), (std::vector<std::string>{"http://a", "", "http://b"}));
    // The session reports Windows until setOperatingSystem changes it.
    EXPECT_EQ(GeGetCurrentOS(), OPERATINGSYSTEM_WIN);
    session.setOperatingSystem(OPERATINGSYSTEM_OSX);
    EXPECT_EQ(GeGetCurrentOS(), OPERATINGSYSTEM_OSX);
    Filename found;
    // Both a/b/x.txt and c/x.txt match, and the search answers the one that comes first in path
    // order.
    ASSERT_TRUE(GeSearchFile(Filename(root.c_str()), "x.txt", &found));
    EXPECT_EQ(host::utf8(found.GetString()), root + "/a/b/x.txt") << "first in path order";
    EXPECT_FALSE(GeSearchFile(Filename(root.c_str()), "y.txt", &found));
}

TEST(HostDialog, OpenPlaysTheQueuedPresses) {
    host::Session session;
    OkDialog dlg;
    // Presses queue before Open. The first Open replays 5, which is ignored, then DLG_OK, which
    // closes the dialog; 7 stays queued.
    session.pressInDialog(5);
    session.pressInDialog(DLG_OK);
    session.pressInDialog(7);
    EXPECT_TRUE(dlg.Open());
    EXPECT_TRUE(dlg.GetResult());
    EXPECT_EQ(session.dialogLog(),
              (std::vector<std::string>{"Open -1 -1 0 0", "SetTitle \"T\"", "AddDlgGroup 1", "Close true"}));
    // The press left over goes to the next dialog; without OK the user closes the window.
    EXPECT_TRUE(dlg.Open(10, 20, 300, 200));
    EXPECT_FALSE(dlg.GetResult());
    EXPECT_EQ(session.dialogLog().back(), "Closed by the user");
    dlg.layoutAnswer = false;
    EXPECT_FALSE(dlg.Open());
    EXPECT_EQ(session.dialogLog().back(), "Open failed");
}

TEST(HostCommands, TheHostOwnsEveryInstanceHandedOver) {
    {
        host::Session session;
        // Registration of id 2 is made to fail, yet the instance passed with it still counts as
        // handed over.
        session.failRegistration(2);
        EXPECT_TRUE(RegisterCommandPlugin(1, "a", 0, nullptr, "help", new CountingCommand));
        EXPECT_FALSE(RegisterCommandPlugin(2, "b", 0, nullptr, "", new CountingCommand));
        EXPECT_FALSE(RegisterCommandPlugin(1, "c", 0, nullptr, "", new CountingCommand)) << "id taken";
        EXPECT_FALSE(RegisterCommandPlugin(3, "d", 0, nullptr, "", nullptr)) << "no instance";
        // Three instances are alive, because refused instances are kept too and the nullptr adds
        // none.
        EXPECT_EQ(CountingCommand::alive, 3);
        EXPECT_EQ(session.registration(1)->help, "help");
        EXPECT_TRUE(session.executeCommand(1, nullptr)) << "the host's default";
        EXPECT_EQ(session.commandState(1, nullptr), CMD_ENABLED);
        EXPECT_FALSE(session.executeCommand(2, nullptr)) << "refused: not there";
    }
    // Leaving the session's scope deletes all three instances.
    EXPECT_EQ(CountingCommand::alive, 0);
}
