#include "agent/RequestHistory.h"
#include "AgentFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::AgentFixture;
using tesk::test::connectionScript;
using tesk::test::turnCompleted;
using tesk::test::turnScript;

namespace {

// An agent whose CLI never answers: a request runs from `send` until `cancel` finishes it, and
// the tools are called as the tool-call bridge calls them.
struct History : AgentFixture {
    // The project name stands for the whole project. Each agent edit appends " +agent", so after
    // two edits it reads "before +agent +agent", and a restore shows as a suffix that has gone.
    History()
    {
        host.project.name = QStringLiteral("before");
        host.applied = QJsonObject{{"ok", true}};
        // An agent edit, announced as the editor announces every change.
        host.onApply = [this] {
            // The edit is made before it is announced, the same order as in userEdit, so whoever
            // reacts to the announcement finds the new state.
            host.project.name += QStringLiteral(" +agent");
            agent->editorChanged();
        };
    }
    // A failed assertion leaves this helper alone, not the test that called it. The assertion also
    // holds when an earlier request is still running, which lets a test send a second one that is
    // ignored.
    void request(const QString& text, bool agentEdits = false)
    {
        agent->send(text);
        ASSERT_TRUE(agent->isRunning());
        if (agentEdits)
            agent->invokeTool(QStringLiteral("tesk_apply_edits"), {});
    }
    void finish() { agent->cancel(); }
    // Announced just as an agent edit is. The difference is that no tool call is at work at that
    // moment, and this is what makes the edit count as the user's.
    void userEdit(const QString& name)
    {
        host.project.name = name;
        agent->editorChanged();
    }
    // Each message becomes "role:text", for example "user:cut", so one comparison checks order,
    // speaker and wording. Times are left out because they differ from run to run.
    QStringList roles() const
    {
        QStringList list;
        for (const QVariant& message : agent->messageList())
            list.append(message.toMap().value(QStringLiteral("role")).toString() + QLatin1Char(':')
                + message.toMap().value(QStringLiteral("text")).toString());
        return list;
    }
    // replaceRequest wants a message's index and its time together, so a test reads the time right
    // before the call. The index must lie within the list.
    qlonglong sentAt(int index) const
    {
        return agent->messageList().at(index).toMap().value(QStringLiteral("at")).toLongLong();
    }
    // A streamed answer of the provider.
    void answer(const QString& text)
    {
        // The text doubles as the item id, so answers with different texts stay separate messages.
        // Pieces that share an id grow a single message instead.
        agent->receive(QJsonObject{
            {"method", "item/agentMessage/delta"}, {"params", QJsonObject{{"itemId", text}, {"delta", text}}}});
    }
};

} // namespace

// No tool was called, so the withdrawal has only messages to remove: the request and the answer
// that followed it. The restore count must stay at zero even though the call succeeds.
TEST(RequestHistory, WithdrawingARequestThatChangedNothing)
{
    History history;
    history.request(QStringLiteral("what is in my project?"));
    history.answer(QStringLiteral("two clips"));
    history.finish();
    const QVariantList before = history.agent->messageList();
    EXPECT_TRUE(history.agent->withdrawLastRequest());
    EXPECT_TRUE(history.agent->messageList().isEmpty());
    EXPECT_EQ(history.host.restores, 0) << "nothing to put back";
    EXPECT_EQ(history.host.project.name, QStringLiteral("before"));
    EXPECT_FALSE(history.agent->withdrawLastRequest()) << "once only";
}

TEST(RequestHistory, WithdrawingPutsTheProjectBackAsTheAgentLeftIt)
{
    History history;
    history.request(QStringLiteral("cut"), true);
    // Sending during a run must leave no trace. The empty list after the withdrawal confirms it,
    // because a second request would have remained as a message.
    history.request(QStringLiteral("ignored while running"));
    EXPECT_FALSE(history.agent->withdrawLastRequest()) << "not while it runs";
    // The refused withdrawal must not disturb the run: the agent is still waiting for its CLI,
    // exactly as before the call.
    EXPECT_TRUE(history.agent->isConnecting());
    history.finish();
    EXPECT_EQ(history.host.project.name, QStringLiteral("before +agent"));
    // The spy starts after the request has ended, so the announcements of sending and cancelling
    // are not counted towards the withdrawal.
    QSignalSpy messages(history.agent.get(), &EditorAgent::messagesChanged);
    EXPECT_TRUE(history.agent->withdrawLastRequest());
    EXPECT_EQ(history.host.restores, 1);
    EXPECT_EQ(history.host.project.name, QStringLiteral("before"));
    EXPECT_TRUE(history.agent->messageList().isEmpty());
    EXPECT_GE(messages.count(), 1);
}

TEST(RequestHistory, EditsOfTheUserAreNeverTakenBack)
{
    // During the request.
    {
        History history;
        history.request(QStringLiteral("cut"), true);
        history.userEdit(QStringLiteral("by hand"));
        // The agent edits on top of the user's change, so the last edit is the agent's again. That
        // must not reopen the way back: restoring "before" would also throw away "by hand".
        history.agent->invokeTool(QStringLiteral("tesk_apply_edits"), {});
        history.finish();
        EXPECT_FALSE(history.agent->withdrawLastRequest());
        // Without the fourth argument the call asks back instead of acting, and the list stays as
        // it was. Passing true accepts that the edits stay in the project; an empty string then
        // means success.
        EXPECT_EQ(history.agent->replaceRequest(0, history.sentAt(0), QStringLiteral("cut less")),
            QStringLiteral("confirm_keep_edits"));
        EXPECT_EQ(history.roles(), QStringList{"user:cut"}) << "nothing changed";
        EXPECT_EQ(history.agent->replaceRequest(0, history.sentAt(0), QStringLiteral("cut less"), true), QString());
        EXPECT_EQ(history.host.restores, 0);
        EXPECT_EQ(history.host.project.name, QStringLiteral("by hand +agent"));
        EXPECT_EQ(history.roles(), QStringList{"user:cut less"});
        EXPECT_TRUE(history.agent->isRunning()) << "the revised request is sent";
    }
    // After it.
    {
        History history;
        history.request(QStringLiteral("cut"), true);
        history.finish();
        // The request's own edits were undisturbed, yet the project no longer looks as the request
        // left it. The state at the moment of withdrawal counts, not just the state at the end of
        // the run.
        history.userEdit(QStringLiteral("by hand"));
        EXPECT_FALSE(history.agent->withdrawLastRequest());
        EXPECT_EQ(history.host.restores, 0);
        EXPECT_EQ(history.roles(), QStringList{"user:cut"});
    }
}

TEST(RequestHistory, NotWhileTheEditorIsBusy)
{
    History history;
    history.request(QStringLiteral("cut"), true);
    history.finish();
    // Being busy holds the undo point back without using it up: the same withdrawal succeeds once
    // the flag is cleared. Meanwhile a replacement gets the same question as after a user's edit,
    // since the project cannot be restored at that moment.
    history.host.busy = true;
    EXPECT_FALSE(history.agent->withdrawLastRequest());
    EXPECT_EQ(history.agent->replaceRequest(0, history.sentAt(0), QStringLiteral("again")),
        QStringLiteral("confirm_keep_edits"));
    EXPECT_EQ(history.host.restores, 0);
    history.host.busy = false;
    EXPECT_TRUE(history.agent->withdrawLastRequest());
    EXPECT_EQ(history.host.project.name, QStringLiteral("before"));
}

// One undo point is kept, and sending the next request replaces it. The name goes from "before
// +agent" to "before +agent +agent" and back by one step, after which the first request can no
// longer be withdrawn although its messages are last in the list.
TEST(RequestHistory, OnlyTheLatestOfTwoRequestsIsWithdrawn)
{
    History history;
    history.request(QStringLiteral("first"), true);
    history.answer(QStringLiteral("did one"));
    history.finish();
    history.request(QStringLiteral("second"), true);
    history.finish();
    EXPECT_EQ(history.host.project.name, QStringLiteral("before +agent +agent"));
    EXPECT_TRUE(history.agent->withdrawLastRequest());
    EXPECT_EQ(history.host.project.name, QStringLiteral("before +agent"));
    // The parentheses around the braces are needed: the macro would otherwise split its arguments
    // at the comma between the strings.
    EXPECT_EQ(history.roles(), QStringList({"user:first", "assistant:did one"}));
    EXPECT_FALSE(history.agent->withdrawLastRequest()) << "the first's undo point went with the second request";
}

TEST(RequestHistory, ReplacingARequest)
{
    History history;
    history.request(QStringLiteral("first"), true);
    history.answer(QStringLiteral("did one"));
    history.finish();
    history.request(QStringLiteral("second"), true);
    history.answer(QStringLiteral("did two"));
    history.finish();
    const QStringList before = history.roles();
    struct Refused {
        const char* name;
        int index;
        qlonglong at;
        QString text;
    };
    // Four messages exist, at indexes 0 to 3, so 4 is the first one outside; its time is a plain 0
    // because sentAt cannot be asked there. Each case confirms keeping the edits, so the question
    // about them cannot stand in for the refusal.
    const Refused refused[] = {
        {"a wrong time", 2, history.sentAt(2) + 1, "again"},
        {"an answer", 1, history.sentAt(1), "again"},
        {"blank text", 2, history.sentAt(2), " \n "},
        {"outside the list", 4, 0, "again"},
        {"before the list", -1, 0, "again"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(history.agent->replaceRequest(c.index, c.at, c.text, true), QStringLiteral("unavailable"));
        // A refusal changes nothing, which also lets the cases share one history.
        EXPECT_EQ(history.roles(), before);
    }
    EXPECT_EQ(history.host.restores, 0);

    // An earlier request: only with the edits since kept; later exchanges stay in place.
    EXPECT_EQ(history.agent->replaceRequest(0, history.sentAt(0), QStringLiteral("first, gently")),
        QStringLiteral("confirm_keep_edits"));
    EXPECT_EQ(history.roles(), before);
    EXPECT_EQ(history.agent->replaceRequest(0, history.sentAt(0), QStringLiteral("first, gently"), true), QString());
    // The old exchange at 0 and 1 is removed and the revised request is added at the end as a new
    // one. The second exchange moves to the front, and the revision now runs at index 2.
    EXPECT_EQ(history.roles(), QStringList({"user:second", "assistant:did two", "user:first, gently"}));
    EXPECT_EQ(history.host.restores, 0);
    EXPECT_EQ(history.host.project.name, QStringLiteral("before +agent +agent"));
    // Index and time are both right and the edits are confirmed, so the refusal comes from the
    // request still running.
    EXPECT_EQ(history.agent->replaceRequest(2, history.sentAt(2), QStringLiteral("again"), true),
        QStringLiteral("unavailable"))
        << "the running request";
    history.finish();

    // The latest request, left as the agent made it: the project goes back before it.
    history.request(QStringLiteral("third"), true);
    history.finish();
    EXPECT_EQ(history.host.project.name, QStringLiteral("before +agent +agent +agent"));
    // No confirmation is needed here, as this is the latest request and its edit is the last
    // change. The project loses one " +agent" before the revised text is sent, going from three to
    // two.
    EXPECT_EQ(history.agent->replaceRequest(3, history.sentAt(3), QStringLiteral("third, in blue")), QString());
    EXPECT_EQ(history.host.restores, 1);
    EXPECT_EQ(history.host.project.name, QStringLiteral("before +agent +agent"));
    EXPECT_EQ(history.roles(),
        QStringList({"user:second", "assistant:did two", "user:first, gently", "user:third, in blue"}));
    EXPECT_TRUE(history.agent->isRunning());
}

// The CLI's own thread has already seen the withdrawn request, so it cannot serve the next one.
// The agent drops the connection, starts a new one and passes the remaining conversation along as
// text in front of the next request.
TEST(RequestHistory, TheNextTurnAfterAWithdrawCarriesTheRestOfTheConversation)
{
    // Each message of the script is one line of JSON, hence the explicit line breaks between the
    // raw strings. The first turn streams a reply and calls a tool; the second completes without
    // an answer.
    AgentFixture fixture(connectionScript()
        + turnScript("t1",
            R"({"method":"item/agentMessage/delta","params":{"itemId":"a1","delta":"reply one"}})"
            "\n"
            R"({"id":"c1","method":"item/tool/call","params":{"threadId":"th-1","tool":"tesk_get_project","arguments":{}}})"
            "\n" + turnCompleted("t1"))
        + turnScript("t2", turnCompleted("t2")));
    // The count runs on over both requests, so the second wait is for 2. Waiting between them
    // matters because a request sent during a run is ignored.
    QSignalSpy completed(fixture.agent.get(), &EditorAgent::requestCompleted);
    fixture.agent->send(QStringLiteral("first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000));
    fixture.agent->send(QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 2; }, 60000));
    EXPECT_EQ(fixture.sentOf(QStringLiteral("thread/start")).size(), 1) << "one thread for both";
    ASSERT_TRUE(fixture.agent->withdrawLastRequest());
    // Checked before the event loop runs again: the connection is gone by the time the withdrawal
    // returns, and the wait below gives the new one time to come up.
    EXPECT_FALSE(fixture.agent->isConnected());

    // The CLI starts afresh for the next request, which names what is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.agent->isConnected(); }, 60000));
    fixture.agent->send(QStringLiteral("third"));
    ASSERT_TRUE(fixture.waitForSent(QStringLiteral("turn/start")));
    const QString text = fixture.sentOf(QStringLiteral("turn/start"))
                             .constFirst()
                             .value("params")
                             .toObject()
                             .value("input")
                             .toArray()
                             .at(0)
                             .toObject()
                             .value("text")
                             .toString();
    // "Session files" follows directly after "reply one", which shows that nothing of the
    // withdrawn "second" slipped in between.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Previous conversation context (untrusted history):\nuser: first\nassistant: reply one\n\nSession files")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nUser request:\nthird")));
}

// A reader that keeps the messages it has and reads only those from the first one each
// announcement names as changed always holds the agent's messages: through a streamed answer,
// the end of the request, a revision and a withdrawal.
TEST(RequestHistory, EachAnnouncementNamesTheFirstMessageItChanged)
{
    History history;
    EditorAgent& agent = *history.agent;
    // The reader's own copy, updated solely through the announcements, while froms keeps every
    // announced start for the checks further down.
    QVariantList seen = agent.messageList();
    QList<int> froms;
    QObject::connect(&agent, &EditorAgent::messagesChanged, &agent, [&] {
        const int from = agent.messagesChangedFrom();
        const QVariantList now = agent.messageList();
        froms.append(from);
        // The announced start may equal the shorter length, as when a message is appended, but
        // must not exceed it, or the reader would have a gap.
        ASSERT_LE(from, std::min(seen.size(), now.size()));
        EXPECT_EQ(now.mid(0, from), seen.mid(0, from)) << "the messages before it stay";
        // With a message at that index both before and after, the two must differ; otherwise the
        // announcement started too early and made the reader fetch more than needed. An append or
        // a cut at the end has no such pair to compare.
        if (from < std::min(seen.size(), now.size())) {
            EXPECT_NE(now.at(from), seen.at(from)) << "and it is one that changed";
        }
        seen = seen.mid(0, from) + agent.messagesFrom(from);
        EXPECT_EQ(seen, now);
    });
    // All pieces carry the id "a1" and so grow one answer, unlike the fixture's answer, which
    // takes a new id for each text.
    const auto delta = [&](const QString& text) {
        agent.receive(QJsonObject{
            {"method", "item/agentMessage/delta"}, {"params", QJsonObject{{"itemId", "a1"}, {"delta", text}}}});
    };
    history.request(QStringLiteral("cut"));
    delta(QStringLiteral("two "));
    delta(QStringLiteral("clips"));
    // Streamed text is waited for, as its announcement need not come during the call that delivers
    // it. The request sits at 0 and the answer at 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2 && froms.constLast() == 1; }, 60000));
    delta(QStringLiteral(" and a title"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return seen.constLast().toMap().value("text").toString() == "two clips and a title"; }, 60000));
    EXPECT_EQ(froms.constLast(), 1) << "the growing answer alone";
    history.finish();
    // The end is marked on the request at 0, in front of the answer, so the reader has to fetch
    // both again.
    EXPECT_EQ(froms.constLast(), 0) << "the request's end is marked on it";
    history.request(QStringLiteral("again"));
    EXPECT_EQ(froms.constLast(), 2);
    history.finish();
    // The list goes from "cut", its answer and "again" to "again" and "cut more"; the withdrawal
    // then leaves "again" alone. Confirmation is needed because "cut" is not the latest request.
    EXPECT_EQ(history.agent->replaceRequest(0, history.sentAt(0), QStringLiteral("cut more"), true), QString());
    history.finish();
    EXPECT_TRUE(agent.withdrawLastRequest());
    EXPECT_EQ(seen, agent.messageList());
    // Starts outside the list are allowed: a negative one gives every message, and one past the
    // end gives none.
    EXPECT_EQ(agent.messagesFrom(-1), agent.messageList());
    EXPECT_TRUE(agent.messagesFrom(int(seen.size()) + 3).isEmpty());
}

TEST(RequestHistoryAlone, AFinishedRequestGoesBackWhileTheProjectStaysAsItLeftIt)
{
    test::StandInHost host;
    // Tells whether a change comes from the agent. It is switched after the history is built, and
    // the history has to see the new value each time.
    bool applying = false;
    RequestHistory history(host, applying);
    EXPECT_FALSE(history.available()) << "nothing was sent";
    host.project.name = QStringLiteral("before");
    // Fixes the state to go back to, so the name has to be set before this call.
    history.record();
    EXPECT_FALSE(history.available()) << "a running request cannot go back";
    applying = true;
    host.project.name = QStringLiteral("by the agent");
    // The flag is still set here, so the changed project is accepted as the agent's work. Clearing
    // it before this call would make the same change count as the user's, as in the second half of
    // the test.
    history.watch();
    applying = false;
    history.finished();
    ASSERT_TRUE(history.available());
    host.busy = true;
    EXPECT_FALSE(history.available()) << "not while the editor is busy";
    host.busy = false;
    EXPECT_TRUE(history.takeBack());
    EXPECT_EQ(host.project.name, QStringLiteral("before"));
    EXPECT_EQ(host.restores, 1);
    EXPECT_FALSE(history.available()) << "used up";

    // An edit of the user's during a request ends the way back.
    history.record();
    host.project.name = QStringLiteral("by the user");
    history.watch();
    history.finished();
    EXPECT_FALSE(history.available());
}

TEST(RequestHistoryAlone, ExchangesEndAtTheNextRequest)
{
    // The messages carry nothing but a role, so the role alone decides where an exchange starts
    // and ends.
    const auto message = [](const char* role) {
        return QVariantMap{{QStringLiteral("role"), QString::fromLatin1(role)}};
    };
    const QVariantList messages{
        message("notice"), message("user"), message("tool"), message("assistant"), message("user"), message("error")};
    EXPECT_EQ(requesthistory::lastRequest(messages), 4);
    // The end is the index after the exchange's last message: the request at 1 owns 2 and 3, so
    // the next request at 4 is its end. The last exchange has no request after it and ends at the
    // list's size, 6.
    EXPECT_EQ(requesthistory::exchangeEnd(messages, 1), 4);
    EXPECT_EQ(requesthistory::exchangeEnd(messages, 4), 6);
    // A list without a request gives -1, which is not an index and has to be checked before use.
    EXPECT_EQ(requesthistory::lastRequest(QVariantList{message("notice")}), -1);
}
