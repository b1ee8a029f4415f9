#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PluginHost.h"
#include "UpdateFeedback.h"

using E = host::StatusEvent;
using Events = std::vector<E>;

namespace {

/// A started plug-in whose status text 10025 is "Building #".
class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        host.setString(10025, "Building #");
        ASSERT_TRUE(host.start());
        host.clearOutput();
        host.setClock(1000);
    }
    plugintest::PluginHost host;
    VerdoUpdateFeedback feedback;
};

} // namespace

TEST_F(Feedback, AQuickRebuildShowsNothing) {
    feedback.startObject("Tree", 4);
    for (int i = 0; i < 4; ++i) {
        host.advanceClock(100);
        feedback.statusStepBar();
    }
    feedback.finishObject();
    EXPECT_TRUE(host.status().empty()) << "400 ms: no text, no bar, no clearing";
}

TEST_F(Feedback, ExactlyFiveHundredMillisecondsIsStillQuiet) {
    feedback.startObject("Tree", 2);
    host.advanceClock(500);
    feedback.statusStepBar();
    EXPECT_TRUE(host.status().empty());
    host.advanceClock(1);
    feedback.statusStepBar();
    EXPECT_EQ(host.status(), (Events{{E::Text, 0, "Building Tree"}, {E::Bar, 100, ""}}));
}

TEST_F(Feedback, ASlowRebuildShowsItsNameThenTheBarThenClears) {
    feedback.startObject("Tree", 3);
    host.advanceClock(100);
    feedback.statusStepBar(); // 1 of 3, quiet
    host.advanceClock(450);
    feedback.statusStepBar(); // 2 of 3 after 550 ms
    feedback.statusStepBar(); // 3 of 3
    feedback.finishObject();
    // 2 * 100 / 3 is 66 in integers.
    EXPECT_EQ(
        host.status(),
        (Events{{E::Text, 0, "Building Tree"}, {E::Bar, 66, ""}, {E::Bar, 100, ""}, {E::Clear, 0, ""}}));
}

TEST_F(Feedback, ThePercentageIsSentOnlyWhenItChanges) {
    // 1,000 steps of a slow rebuild show 101 percentages, from 0 (the first step is 0.1%) to 100.
    feedback.startObject("Tree", 1000);
    host.advanceClock(600);
    for (int i = 0; i < 1000; ++i)
        feedback.statusStepBar();
    feedback.finishObject();
    std::vector<host::StatusEvent> const& status = host.status();
    ASSERT_EQ(status.size(), 103u) << "the text, a bar for each of 0 to 100 and the clearing";
    for (int k = 0; k <= 100; ++k)
        EXPECT_EQ(status[static_cast<std::size_t>(k) + 1].percent, k);
}

TEST_F(Feedback, OnlyTheOutermostObjectIsReported) {
    feedback.startObject("Outer", 2);
    feedback.startObject("Inner", 10); // a child rebuilt for its current state
    host.advanceClock(600);
    feedback.statusStepBar();
    feedback.statusStepBar();
    feedback.finishObject();
    EXPECT_TRUE(host.status().empty()) << "steps inside the nested rebuild count for nothing";
    feedback.statusStepBar();
    feedback.finishObject();
    EXPECT_EQ(host.status(), (Events{{E::Text, 0, "Building Outer"}, {E::Bar, 50, ""}, {E::Clear, 0, ""}}))
        << "the outer object's name and its own step count";
}

TEST_F(Feedback, ANewRebuildStartsQuietAgain) {
    feedback.startObject("First", 1);
    host.advanceClock(600);
    feedback.statusStepBar();
    feedback.finishObject();
    host.clearOutput();
    feedback.startObject("Second", 1);
    host.advanceClock(100);
    feedback.statusStepBar();
    feedback.finishObject();
    EXPECT_TRUE(host.status().empty()) << "the time and the shown flag start anew";
}

TEST_F(Feedback, ZeroStepsShowTheTextButNoBar) {
    // With no steps announced the share is undefined: the bar is skipped rather than divided by 0.
    feedback.startObject("Empty", 0);
    host.advanceClock(600);
    feedback.statusStepBar();
    feedback.finishObject();
    EXPECT_EQ(host.status(), (Events{{E::Text, 0, "Building Empty"}, {E::Clear, 0, ""}}));
}

TEST_F(Feedback, ARebuildOnAnotherThreadKeepsAReportOfItsOwn) {
    // A render rebuilds its copy of the document while the editor's rebuild is under way: the
    // render's rebuild is outermost on its thread, and neither deepens nor steps the editor's.
    host.advanceClockOnRead(600);
    feedback.startObject("Editor", 2); // reads 1000
    std::thread render([this] {
        feedback.startObject("Render", 1); // reads 1600
        feedback.statusStepBar();          // reads 2200: 600 ms into the render
        feedback.finishObject();
    });
    render.join();
    feedback.statusStepBar(); // reads 2800: 1800 ms into the editor's rebuild
    feedback.finishObject();
    EXPECT_EQ(host.status(), (Events{{E::Text, 0, "Building Render"},
                                     {E::Bar, 100, ""},
                                     {E::Clear, 0, ""},
                                     {E::Text, 0, "Building Editor"},
                                     {E::Bar, 50, ""},
                                     {E::Clear, 0, ""}}));
}
