/*
 * Drives the state of one agent request through sending, connecting, running, stopping and ending,
 * with no real CLI behind it. Small step functions bring an AgentRequest to a named state, and
 * tables then apply one more event and check what it answers. Those answers tell the caller what
 * to do, such as stop the turn or end the program. Three callbacks report a connection that timed
 * out, a stop that went unanswered and a usage limit poll that is due. They come from timers, so
 * the tests wait in the Qt event loop to see them.
 */
#include "agent/AgentRequest.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace tesk;

namespace {

constexpr int connectMs = 30;
constexpr int stopMs = 30;
constexpr int rateLimitMs = 20;
// Long enough for every timer above to have fired.
constexpr int settleMs = 150;

// The request state with short timings, counting what its timers tell.
struct Request {
    int timeouts = 0;
    int unanswered = 0;
    int polls = 0;
    // The callbacks hold the address of this object, so a Request has to stay where it was built
    // and can't be copied or moved while its timers may fire.
    AgentRequest state{{[this] { ++timeouts; }, [this] { ++unanswered; }, [this] { ++polls; }}};

    Request() { state.setTimings(connectMs, stopMs, rateLimitMs); }
};

using Step = std::function<void(AgentRequest&)>;

// The states a request passes through, as the agent brings it there.
void idle(AgentRequest&)
{
}
// The request is taken before the connection starts, so it waits until the connection is made.
void connectingForARequest(AgentRequest& r)
{
    r.take(QStringLiteral("cut the intro"));
    r.connectStarted();
}
// The turn's text has gone out but no id has come back, so a stop has no turn id to name yet.
void turnWithoutId(AgentRequest& r)
{
    connectingForARequest(r);
    r.connected();
    r.takeTurnText();
}
void runningTurn(AgentRequest& r)
{
    turnWithoutId(r);
    r.turnStarted(QStringLiteral("t1"));
}
// The stop has been asked for, but the turn still counts as running until its end is reported.
void stoppingTurn(AgentRequest& r)
{
    runningTurn(r);
    r.cancel(false, true);
}

// The turn ends, and the next request's turn runs.
void laterTurn(AgentRequest& r)
{
    // The running turn has to finish first, since one request is handled at a time. No connection
    // is started here because the program is still there.
    r.finish();
    r.take(QStringLiteral("next"));
    r.takeTurnText();
    r.turnStarted(QStringLiteral("t2"));
}

} // namespace

TEST(AgentRequest, SendingTakesOneRequestAtATimeAndItsTurnOnce)
{
    Request request;
    AgentRequest& r = request.state;
    EXPECT_FALSE(r.accepts(QStringLiteral(" \n ")));
    ASSERT_TRUE(r.accepts(QStringLiteral("go")));

    // The input is 20004 characters long with its four spaces. Trimming comes before the bound: if
    // the cut came first, two of the 16000 characters kept would be leading spaces.
    const QString taken = r.take(QStringLiteral("  ") + QString(20000, u'x') + QStringLiteral("  "));
    EXPECT_EQ(taken, QString(16000, u'x')) << "trimmed and bounded";
    EXPECT_TRUE(r.running());
    EXPECT_TRUE(r.waiting());
    EXPECT_FALSE(r.accepts(QStringLiteral("another"))) << "one request at a time";

    r.fail();
    EXPECT_FALSE(r.running());
    EXPECT_FALSE(r.waiting()) << "a failure drops the waiting request";
    EXPECT_TRUE(r.failed());

    r.take(QStringLiteral("again"));
    EXPECT_EQ(r.takeTurnText(), QStringLiteral("again"));
    EXPECT_FALSE(r.failed()) << "a turn that goes out clears the failure shown";
    // The first call takes the text away, so a repeated call gives an empty string and can't send
    // the same turn twice.
    EXPECT_EQ(r.takeTurnText(), QString()) << "the turn goes out once";
    EXPECT_TRUE(r.acting());

    // A reload of the sessions resets the state; the waiting request is put back.
    r.take(QStringLiteral("kept"));
    // The copy is made before the reset, which drops the waiting request along with the rest of
    // the state.
    const WaitingRequest kept = r.waitingRequest();
    r.reset();
    EXPECT_FALSE(r.running());
    r.resume(kept);
    EXPECT_TRUE(r.running());
    EXPECT_EQ(r.takeTurnText(), QStringLiteral("kept"));
}

// The kind of stop depends on how far the request has got. With no turn id there is nothing to
// name, so the program is ended. With an id the turn is stopped, or the session is cancelled if
// the provider cancels by session and its conversation is open. With nothing running the answer is
// None.
TEST(AgentRequest, ACancelStopsWhatRunsInEachState)
{
    struct Case {
        const char* name;
        Step state;
        bool sessionCancels;
        bool conversationOpen;
        RequestStop step;
        // After a stop by turn or session the request still runs until its end is reported. Ending
        // the program finishes it at once, so those cases expect false.
        bool running;
        bool connecting;
    };
    const std::vector<Case> cases{
        {"idle", idle, false, false, RequestStop::None, false, false},
        {"idle, session provider with its session open", idle, true, true, RequestStop::None, false, false},
        {"connecting for a request", connectingForARequest, false, false, RequestStop::EndProgram, false, false},
        {"connecting, session provider", connectingForARequest, true, false, RequestStop::EndProgram, false, false},
        {"turn sent without its id yet", turnWithoutId, false, true, RequestStop::EndProgram, false, false},
        {"running turn", runningTurn, false, true, RequestStop::StopTurn, true, false},
        {"running turn, session provider", runningTurn, true, true, RequestStop::CancelSession, true, false},
        {"running turn, session provider, conversation gone", runningTurn, true, false, RequestStop::StopTurn, true,
            false},
        {"a second cancel of a stopping turn", stoppingTurn, false, true, RequestStop::StopTurn, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request;
        c.state(request.state);
        EXPECT_EQ(request.state.cancel(c.sessionCancels, c.conversationOpen), c.step);
        EXPECT_EQ(request.state.running(), c.running);
        EXPECT_EQ(request.state.connecting(), c.connecting);
        EXPECT_FALSE(request.state.waiting()) << "nothing waits after a cancel";
        EXPECT_FALSE(request.state.acting()) << "a cancelled request no longer edits";
        EXPECT_FALSE(request.state.failed());
    }
}

TEST(AgentRequest, EndsOfTurnsAndOfTheProgram)
{
    struct Case {
        const char* name;
        Step state;
        // What finish returns: true if a request was under way and no stop had been asked for, so
        // it is false both for idle and for a stopping turn.
        bool completed;
        // An end is unexpected if a request was running and no exit had been announced. Stopping a
        // turn announces none, so the CLI ending in that state is still unexpected.
        bool unexpectedEnd;
    };
    // Each state, once as its turn ends and once as the CLI ends instead.
    const std::vector<Case> cases{
        {"idle", idle, false, false},
        {"connecting for a request", connectingForARequest, true, true},
        {"running turn", runningTurn, true, true},
        {"stopping turn", stoppingTurn, false, true},
        {"ended on purpose",
            [](AgentRequest& r) {
                // The exit is announced while the turn runs. It makes the program's end expected
                // but doesn't change how the turn's own end is judged.
                runningTurn(r);
                r.expectExit();
            },
            true, false},
        {"reconnected since an expected end",
            [](AgentRequest& r) {
                // The exit is announced first and a new connection follows. The mark must not
                // outlive that connection, or a later crash would pass as expected.
                r.expectExit();
                runningTurn(r);
            },
            true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both endings change the state, so each is tried on a fresh Request brought to the same
        // point.
        Request ending;
        c.state(ending.state);
        EXPECT_EQ(ending.state.finish(), c.completed);
        EXPECT_FALSE(ending.state.running());
        EXPECT_FALSE(ending.state.stopRequested()) << "the next request starts without a stop";
        EXPECT_TRUE(ending.state.turn().isEmpty());

        Request exiting;
        c.state(exiting.state);
        const ProgramEnd end = exiting.state.programEnded();
        EXPECT_EQ(end.unexpected, c.unexpectedEnd);
        EXPECT_FALSE(end.reconnect);
        EXPECT_FALSE(exiting.state.connecting());
        EXPECT_TRUE(exiting.state.turn().isEmpty());
    }
}

TEST(AgentRequest, AReconnectIsExpectedAndTakenOnce)
{
    Request request;
    runningTurn(request.state);
    // One call both announces the exit and asks for a reconnect, so the first end reports
    // reconnect without being unexpected.
    request.state.reconnectAfterExit();
    EXPECT_TRUE(request.state.reconnecting());
    const ProgramEnd first = request.state.programEnded();
    EXPECT_TRUE(first.reconnect);
    EXPECT_FALSE(first.unexpected);
    EXPECT_FALSE(request.state.reconnecting());
    const ProgramEnd second = request.state.programEnded();
    EXPECT_FALSE(second.reconnect);
    // The first end used up both marks and left the request running, so a second end has neither
    // to excuse it.
    EXPECT_TRUE(second.unexpected) << "the next end of a running request is the CLI's own";
}

TEST(AgentRequest, AStopAskedBeforeTheTurnHadItsIdIsOwed)
{
    Request request;
    AgentRequest& r = request.state;
    turnWithoutId(r);
    // An empty id starts nothing and leaves no stop owed.
    EXPECT_FALSE(r.turnStarted(QString()));
    EXPECT_FALSE(r.turnStarted(QStringLiteral("t1"))) << "no stop was asked";
    r.reset();
    // The reset dropped the request while its turn could still be announced. True tells the caller
    // to stop that turn now, and its id is kept so that the stop can name it.
    EXPECT_TRUE(r.turnStarted(QStringLiteral("t2")));
    EXPECT_EQ(r.turn(), QStringLiteral("t2"));
}

TEST(AgentRequest, TheConnectTimerRunsWhileAConnectionIsMade)
{
    struct Case {
        const char* name;
        Step then;
        int timeouts;
    };
    // The wait of 150 ms is five times the 30 ms limit, so a count of exactly 1 also shows that
    // the timer doesn't repeat. The other rows are ways to leave the connecting state, and each
    // has to stop the timer.
    const std::vector<Case> cases{
        {"no answer", idle, 1},
        {"connected", [](AgentRequest& r) { r.connected(); }, 0},
        {"failed", [](AgentRequest& r) { r.fail(); }, 0},
        {"cancelled", [](AgentRequest& r) { r.cancel(false, false); }, 0},
        {"reset", [](AgentRequest& r) { r.reset(); }, 0},
        {"program ended", [](AgentRequest& r) { r.programEnded(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request;
        connectingForARequest(request.state);
        c.then(request.state);
        QTest::qWait(settleMs);
        EXPECT_EQ(request.timeouts, c.timeouts);
        EXPECT_EQ(request.unanswered, 0);
    }
}

TEST(AgentRequest, TheStopWatchdogEndsOnlyTheTurnThatDidNotStop)
{
    struct Case {
        const char* name;
        bool sessionCancels;
        Step then;
        int unanswered;
    };
    const std::vector<Case> cases{
        {"no answer", true, idle, 1},
        {"turn ended", true, [](AgentRequest& r) { r.finish(); }, 0},
        {"failed meanwhile", true, [](AgentRequest& r) { r.fail(); }, 0},
        {"a later turn runs", true, laterTurn, 0},
        {"a later turn is cancelled too", true,
            [](AgentRequest& r) {
                // The first cancel's watchdog must not fire for the second turn. The second cancel
                // starts one of its own, so the count is 1 and not 2.
                laterTurn(r);
                r.cancel(true, true);
            },
            1},
        {"a turn stopped by its id has no watchdog", false, idle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request;
        runningTurn(request.state);
        // With sessionCancels true this is a session cancel, which starts the watchdog. With false
        // the turn is stopped by its id and none is started.
        request.state.cancel(c.sessionCancels, true);
        c.then(request.state);
        QTest::qWait(settleMs);
        EXPECT_EQ(request.unanswered, c.unanswered);
        if (c.unanswered > 0) {
            // The program is ended because the stop went unanswered, so the state marks that exit
            // as expected by itself.
            EXPECT_FALSE(request.state.programEnded().unexpected) << "the watchdog's end of the CLI is expected";
        }
    }
}

TEST(AgentRequest, UsageLimitsAreReadAgainUntilStopped)
{
    Request request;
    // A single reading starts the polling. The test asks for more than zero polls and not an exact
    // number, because timers may run late on a busy machine.
    request.state.rateLimitsRead();
    QTest::qWait(settleMs);
    EXPECT_GT(request.polls, 0);
    request.state.stopRateLimits();
    // Taken after the stop, so polls made before it don't matter. A further wait must leave the
    // number unchanged.
    const int polls = request.polls;
    QTest::qWait(settleMs);
    EXPECT_EQ(request.polls, polls);
}
