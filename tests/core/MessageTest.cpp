/*
 * Tests the global vd::msg and vd::progress channels. Each call is forwarded, once and with its
 * text unchanged, to the handler given to setHandler. Without a handler the call is dropped and
 * getCancel answers false. A recording handler captures every call, and a fixture clears both
 * handlers after each test so the shared globals fall silent again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vd/Message.h"

namespace {

/// Records every call, so tests can see exactly what reached the receiver.
class RecordingHandler : public vd::MessageHandler, public vd::ProgressHandler {
public:
    std::vector<std::string> calls;
    bool cancel = false;

    void error(std::string const& t) override { calls.push_back("error:" + t); }
    void warning(std::string const& t) override { calls.push_back("warning:" + t); }
    void info(std::string const& t) override { calls.push_back("info:" + t); }
    void debug(std::string const& t) override { calls.push_back("debug:" + t); }
    void verbatim(std::string const& t) override { calls.push_back("verbatim:" + t); }

    void init(std::string const& t) override { calls.push_back("init:" + t); }
    void clear() override { calls.push_back("clear"); }
    void spin() override { calls.push_back("spin"); }
    void setVal(double f) override { calls.push_back("setVal:" + std::to_string(f)); }
    bool getCancel() const override { return cancel; }
};

/// Leaves the global channels silent whatever a test does.
class ChannelTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The channels are globals that outlive the fixture's handler; clearing them keeps later
        // tests from calling a destroyed handler.
        vd::msg.setHandler(nullptr);
        vd::progress.setHandler(nullptr);
    }
    RecordingHandler handler;
};

} // namespace

TEST_F(ChannelTest, SilentWithoutReceiver) {
    vd::msg.error("lost");
    vd::msg.warning("lost");
    vd::progress.init("lost");
    vd::progress.setVal(0.5);
    vd::progress.clear();
    // With no handler set, getCancel answers false.
    EXPECT_FALSE(vd::progress.getCancel());
}

TEST_F(ChannelTest, ForwardsTextUnchangedOncePerCall) {
    vd::msg.setHandler(&handler);
    // The text passes through exactly as given, with no spacing or formatting added.
    vd::msg.error("Parameter Retrieval failed!Branch::pathSpline");
    vd::msg.warning("w");
    vd::msg.debug("d");
    vd::msg.verbatim("Version 0.93");
    std::vector<std::string> want = {"error:Parameter Retrieval failed!Branch::pathSpline", "warning:w",
                                     "debug:d", "verbatim:Version 0.93"};
    EXPECT_EQ(handler.calls, want);
}

TEST_F(ChannelTest, ProgressForwardsAndNeverSpins) {
    vd::progress.setHandler(&handler);
    vd::progress.init("Loading...");
    vd::progress.setVal(0.1);
    vd::progress.clear();
    handler.cancel = true;
    EXPECT_TRUE(vd::progress.getCancel());
    // spin never appears, because only init, setVal and clear are forwarded here. The setVal entry
    // is built with std::to_string, so it matches the handler's six-decimal formatting of 0.1.
    std::vector<std::string> want = {"init:Loading...", "setVal:" + std::to_string(0.1), "clear"};
    EXPECT_EQ(handler.calls, want);
}

TEST_F(ChannelTest, NullReceiverSilencesAgain) {
    vd::msg.setHandler(&handler);
    vd::progress.setHandler(&handler);
    vd::msg.setHandler(nullptr);
    vd::progress.setHandler(nullptr);
    // Setting cancel on the detached handler must not reach getCancel.
    handler.cancel = true;
    vd::msg.error("x");
    vd::progress.init("x");
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_FALSE(vd::progress.getCancel());
}
