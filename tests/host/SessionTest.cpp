/*
 * Tests the host session against a fake plug-in entry that records every call as a line of text in
 * shared static lists and answers according to flags set by reset. The load tests check the order
 * in which the session calls the entry: two messages, then start. They also check that end follows
 * whenever start was called, even a failed one, and only once, including on destruction. The other
 * tests call the global host functions (GePrint, GeDebugOut, the status calls, GeGetTimer,
 * GePluginMessage) while a session lives, then read back what that session recorded, what its
 * watchers saw, its bounded histories and its clock. FakePlugin's state is static, so each test
 * resets or clears it before relying on it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Output.h"
#include "Session.h"

namespace {

/// A plug-in entry that notes each call and answers as it is told.
struct FakePlugin {
    // Every entry call appends one line here, and the tests compare the whole list, so it must be
    // cleared by reset or clear before a load; otherwise calls from earlier tests remain.
    static inline std::vector<std::string> calls;
    static inline bool initAnswer = true;
    static inline bool startAnswer = true;
    // The value the host passed in with the priority message, read before the fake overwrites it.
    static inline Int32 priority = 0;

    // Sets what the initialise message and start will answer; the flags keep their values between
    // tests, so each load test calls this first.
    static void reset(bool init, bool start) {
        calls.clear();
        initAnswer = init;
        startAnswer = start;
        priority = 0;
    }

    // For a message, p1 carries the id as a pointer-sized integer and p2 the optional data,
    // recorded as the " data" suffix when non-null; the fourth argument is ignored.
    static Int32 entry(Int32 action, void* p1, void* p2, void*) {
        switch (action) {
        case PLUGINACTION_MESSAGE: {
            auto const id = static_cast<Int32>(reinterpret_cast<std::intptr_t>(p1));
            calls.push_back("message " + std::to_string(id) + (p2 ? " data" : ""));
            if (id == PLUGINMESSAGE_PRIORITY) {
                // Reads what the host sent, then writes 42 back through the same pointer, so a
                // test can see both the host's starting value (0) and that the session keeps the
                // plug-in's answer.
                priority = *static_cast<Int32*>(p2);
                *static_cast<Int32*>(p2) = 42;
                return 1;
            }
            if (id == PLUGINMESSAGE_INIT_SYS)
                return initAnswer;
            // Every other id answers true only for 500, so the delivery tests can tell a delivered
            // 500 from a false 501.
            return id == 500;
        }
        case PLUGINACTION_START:
            calls.push_back("start");
            return startAnswer;
        case PLUGINACTION_END:
            calls.push_back("end");
            return 1;
        }
        // Unknown actions are neither recorded nor answered with success.
        return 0;
    }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(Session, LoadsInTheHostsOrderAndEndsOnce) {
    FakePlugin::reset(true, true);
    {
        host::Session session;
        EXPECT_TRUE(session.load(FakePlugin::entry));
        EXPECT_EQ(FakePlugin::priority, 0) << "the priority starts at 0";
        EXPECT_EQ(session.priority(), 42);
        EXPECT_TRUE(session.initialised());
        EXPECT_EQ(FakePlugin::calls, (Calls{"message 0 data", "message 1", "start"}));
        // The refused second load makes no entry calls, which the final list after the scope
        // confirms.
        EXPECT_FALSE(session.load(FakePlugin::entry)) << "one plug-in a session";
        // Two unloads plus the destructor must still give exactly one "end".
        session.unload();
        session.unload();
    }
    EXPECT_EQ(FakePlugin::calls, (Calls{"message 0 data", "message 1", "start", "end"}));
}

TEST(Session, FailedInitialisationSkipsStartAndEnd) {
    FakePlugin::reset(false, true);
    {
        host::Session session;
        // The fake answers false to the initialise message, so start is never called and the
        // destructor sends no end either.
        EXPECT_FALSE(session.load(FakePlugin::entry));
        EXPECT_FALSE(session.initialised());
    }
    EXPECT_EQ(FakePlugin::calls, (Calls{"message 0 data", "message 1"}));
}

TEST(Session, FailedStartGetsNoMessagesButStillEnds) {
    FakePlugin::reset(true, false);
    {
        host::Session session;
        EXPECT_FALSE(session.load(FakePlugin::entry));
        // After a failed start, neither the session's send nor the global GePluginMessage reaches
        // the plug-in; both answer false and nothing is recorded.
        EXPECT_FALSE(session.sendPluginMessage(500, nullptr));
        EXPECT_FALSE(GePluginMessage(500, nullptr));
    }
    EXPECT_EQ(FakePlugin::calls, (Calls{"message 0 data", "message 1", "start", "end"}));
}

TEST(Session, PluginMessagesAreLoggedAndDelivered) {
    FakePlugin::reset(true, true);
    host::Session session;
    ASSERT_TRUE(session.load(FakePlugin::entry));
    // Drops the load's calls so the list holds only the messages sent below.
    FakePlugin::calls.clear();
    int payload = 0;
    // GePluginMessage forwards to the loaded plug-in and returns its answer, true for id 500.
    EXPECT_TRUE(GePluginMessage(500, &payload)) << "the receiver's answer";
    EXPECT_FALSE(GePluginMessage(501, nullptr));
    EXPECT_TRUE(session.sendPluginMessage(500, nullptr));
    EXPECT_EQ(FakePlugin::calls, (Calls{"message 500 data", "message 501", "message 500"}));
    // Both GePluginMessage calls are logged with id and data pointer, while sendPluginMessage
    // reaches the plug-in without being logged.
    ASSERT_EQ(session.pluginMessages().size(), 2u) << "only the host's sends are logged";
    EXPECT_EQ(session.pluginMessages()[0].id, 500);
    EXPECT_EQ(session.pluginMessages()[0].data, &payload);
}

TEST(Session, RecordsOutputAndKeepsTheClock) {
    host::Session session;
    // A new session's clock starts at 0. Advances add up (250 + 251 = 501), and setClock replaces
    // the sum.
    EXPECT_EQ(GeGetTimer(), 0);
    session.advanceClock(250);
    session.advanceClock(251);
    EXPECT_EQ(GeGetTimer(), 501);
    session.setClock(7);
    EXPECT_EQ(GeGetTimer(), 7);

    GePrint(String("one"));
    GePrint(String("two"));
    GeDebugOut(String("dbg"));
    StatusSetText(String("busy"));
    StatusSetBar(40);
    StatusSetSpin();
    StatusClear();
    // GePrint lines and GeDebugOut lines are kept in separate lists.
    EXPECT_EQ(session.console(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(session.debugOutput(), (std::vector<std::string>{"dbg"}));
    using E = host::StatusEvent;
    // Each status call becomes one event in call order, and fields a kind does not use stay 0 or
    // empty.
    std::vector<E> const want = {{E::Text, 0, "busy"}, {E::Bar, 40, ""}, {E::Spin, 0, ""}, {E::Clear, 0, ""}};
    EXPECT_EQ(session.status(), want);
    // clearOutput empties the console and the status events.
    session.clearOutput();
    EXPECT_TRUE(session.console().empty());
    EXPECT_TRUE(session.status().empty());
}

TEST(Session, WatchersSeeOutputAsItHappens) {
    // Rule 170: each line and event reaches the watcher when it is recorded, the history stays
    // the same, the debug output is not watched, and a new session starts unwatched.
    using E = host::StatusEvent;
    std::vector<std::string> lines;
    std::vector<E> events;
    std::vector<std::size_t> historyAtEvent;
    {
        host::Session session;
        session.watchConsole([&](std::string const& l) { lines.push_back(l); });
        session.watchStatus([&](E const& e) {
            events.push_back(e);
            // Reading the history from inside the watcher shows how many events were already
            // stored when it ran.
            historyAtEvent.push_back(session.status().size());
        });
        GePrint(String("caf\xc3\xa9"));
        GeDebugOut(String("not watched"));
        StatusSetText(String("busy"));
        StatusSetBar(40);
        StatusSetSpin();
        StatusClear();
        EXPECT_EQ(session.console(), lines) << "the history is what the watcher saw";
        EXPECT_EQ(session.status(), events);
        // An empty function removes the console watcher: "after" is still recorded, giving size 2,
        // but is not passed on.
        session.watchConsole({});
        GePrint(String("after"));
        EXPECT_EQ(session.console().size(), 2u);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"caf\xc3\xa9"}));
    std::vector<E> const want = {{E::Text, 0, "busy"}, {E::Bar, 40, ""}, {E::Spin, 0, ""}, {E::Clear, 0, ""}};
    EXPECT_EQ(events, want);
    EXPECT_EQ(historyAtEvent, (std::vector<std::size_t>{1, 2, 3, 4})) << "recorded before it is handed on";
    // The earlier watchers are not carried into a new session, so the counts stay at 1 and 4.
    host::Session fresh;
    GePrint(String("unwatched"));
    StatusSetBar(1);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(events.size(), 4u);
}

TEST(Session, TheConsoleAndDebugOutputKeepTheirLatestLinesWhileAWatcherSeesEvery) {
    // Rule 37: a history of the latest lines, as a host's console window keeps; rule 170: the
    // watcher still gets each line.
    constexpr std::size_t extra = 5;
    // Five more lines than the history holds, so the oldest five must be dropped.
    std::size_t const lines = host::Session::historyLines + extra;
    host::Session session;
    std::size_t watched = 0;
    session.watchConsole([&](std::string const&) { ++watched; });
    for (std::size_t k = 0; k < lines; ++k) {
        GePrint(String(("line " + std::to_string(k)).c_str()));
        GeDebugOut(String(("debug " + std::to_string(k)).c_str()));
    }
    EXPECT_EQ(watched, lines);
    for (auto const& [got, prefix] : {std::pair{session.console(), "line "}, {session.debugOutput(), "debug "}}) {
        ASSERT_EQ(got.size(), host::Session::historyLines) << prefix;
        EXPECT_EQ(got.front(), prefix + std::to_string(extra)) << "the oldest lines went first";
        EXPECT_EQ(got.back(), prefix + std::to_string(lines - 1));
    }
}

TEST(Session, ANewSessionStartsAFreshHost) {
    {
        host::Session first;
        first.advanceClock(10);
        GePrint(String("old"));
        // Makes the next allocation fail in the first session, but nothing allocates before it
        // ends.
        first.failNextAllocation();
    }
    host::Session second;
    // The clock, console and allocation setting belong to one session: the second starts fresh
    // although the first changed all three.
    EXPECT_EQ(GeGetTimer(), 0);
    EXPECT_TRUE(second.console().empty());
    BaseObject* op = BaseObject::Alloc(Onull);
    EXPECT_NE(op, nullptr) << "faults do not outlive their session";
    BaseObject::Free(op);
}
