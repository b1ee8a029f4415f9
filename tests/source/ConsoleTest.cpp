/*
 * Checks how the console and progress receivers turn the engine's messages into host output. Each
 * test opens a host::Session, drives the global c4dmsg or c4dprogress (or, after InitMessages,
 * vd::msg and vd::progress) and compares the console lines or status events that the session
 * records. clearOutput empties that record, so each row sees only its own output. Progress
 * fractions become whole percentages cut toward zero and clamped to the Int32 range. A percentage
 * equal to the last one shown sends nothing until a clear.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Console.h"
#include "Session.h"

TEST(MessageHandler, WritesOneConsoleLinePerMessage) {
    host::Session host;
    struct Row {
        // A pointer to member lets one table call each send method on the same global c4dmsg
        // object.
        void (C4dMessageHandler::*send)(std::string const&);
        char const* line;
    } const rows[] = {
        {&C4dMessageHandler::error, "Verdo Error: text"},
        {&C4dMessageHandler::warning, "Verdo Warning: text"},
        {&C4dMessageHandler::info, "Verdo Info: text"},
        {&C4dMessageHandler::debug, "Verdo Debug: text"},
        {&C4dMessageHandler::verbatim, "text"},
    };
    for (Row const& r : rows) {
        host.clearOutput();
        (c4dmsg.*r.send)("text");
        EXPECT_EQ(host.console(), (std::vector<std::string>{r.line}));
    }
}

TEST(MessageHandler, CarriesTextUnchanged) {
    host::Session host;
    c4dmsg.verbatim("Version 0.93");
    // An empty error text still makes a line: the prefix with nothing after it.
    c4dmsg.error("");
    c4dmsg.warning("Bl\xc3\xbc"
                   "te \xe2\x82\xac");
    EXPECT_EQ(host.console(), (std::vector<std::string>{"Version 0.93", "Verdo Error: ",
                                                        "Verdo Warning: Bl\xc3\xbcte \xe2\x82\xac"}));
}

TEST(ProgressHandler, ShowsTheFractionAsPercentTruncated) {
    host::Session host;
    struct Row {
        double fraction;
        Int32 shown;
        char const* why;
    } const rows[] = {
        {0.999, 99, "truncated, not rounded"},
        {0.0, 0, "nothing done"},
        {1.0, 100, "all done"},
        {0.5, 50, "half"},
        {0.29, 28, "0.29 * 100 is 28.999999999999996 in doubles"},
        {-0.005, 0, "toward zero from below"},
        {1.5, 150, "past the end is shown as it is"},
        {std::nan(""), 0, "no number shows 0"},
        {1e300, INT_MAX, "too large for an int"},
        {-1e300, INT_MIN, "too small for an int"},
    };
    for (Row const& r : rows) {
        host.clearOutput();
        c4dprogress.setVal(r.fraction);
        EXPECT_EQ(host.status(), (std::vector<host::StatusEvent>{{host::StatusEvent::Bar, r.shown, ""}}))
            << r.why;
    }
}

TEST(ProgressHandler, APercentageShownAlreadyIsNotSentAgain) {
    // A walk reports every copy it places; the bar changes at most once per percent.
    host::Session host;
    // clear forgets the last percentage shown, so an earlier test's bar cannot hold back the first
    // 10; clearOutput then drops the Clear event that this call records.
    c4dprogress.clear();
    host.clearOutput();
    // Traced: 0.101, 0.102 and 0.109 all give 10 and send one bar; 0.11 gives 11; the repeated
    // 0.11 sends nothing; 0.5 gives 50.
    for (double f : {0.101, 0.102, 0.109, 0.11, 0.11, 0.5})
        c4dprogress.setVal(f);
    c4dprogress.clear();
    c4dprogress.setVal(0.5);
    using E = host::StatusEvent;
    EXPECT_EQ(host.status(), (std::vector<E>{{E::Bar, 10, ""}, {E::Bar, 11, ""}, {E::Bar, 50, ""}, {E::Clear, 0, ""},
                                             {E::Bar, 50, ""}}))
        << "after a clear the bar shows anew";
}

TEST(ProgressHandler, OtherOperations) {
    host::Session host;
    c4dprogress.init("Loading...");
    EXPECT_TRUE(host.status().empty()) << "the title is not shown";
    c4dprogress.spin();
    c4dprogress.clear();
    using E = host::StatusEvent;
    EXPECT_EQ(host.status(), (std::vector<E>{{E::Spin, 0, ""}, {E::Clear, 0, ""}}));
    EXPECT_FALSE(c4dprogress.getCancel());
}

TEST(ProgressHandler, InitMessagesInstallsBothReceivers) {
    host::Session host;
    EXPECT_TRUE(InitMessages());
    vd::msg.warning("w");
    vd::progress.init("t");
    vd::progress.setVal(0.25);
    vd::progress.clear();
    EXPECT_FALSE(vd::progress.getCancel());
    EXPECT_EQ(host.console(), (std::vector<std::string>{"Verdo Warning: w"}));
    using E = host::StatusEvent;
    EXPECT_EQ(host.status(), (std::vector<E>{{E::Bar, 25, ""}, {E::Clear, 0, ""}}));
}
