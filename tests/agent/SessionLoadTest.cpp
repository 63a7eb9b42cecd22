/*
 * Checks how a project's stored sessions travel from disk to the editor agent and back. The tests
 * lay out session folders with writeSession and writeActiveSession or as raw JSON, then drive
 * EditorAgent, readProjectSessions, SessionLoader or SessionWriter over them. The agent's reads
 * run on the loader's thread and their results arrive through the Qt event loop, so a test looks
 * at the state right after a call and then spins the loop with QTest::qWaitFor until the result
 * shows. The 60000 ms limits are ceilings: a wait ends as soon as its condition holds.
 */
#include "agent/AgentSessions.h"
#include "agent/EditorAgent.h"
#include "agent/SessionLoader.h"
#include "agent/SessionWriter.h"

#include "SessionIds.h"
#include "StandInHost.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace tesk;
using test::idsOf;

namespace {

// The leading digits fix the folder order the listings are checked against: 10... comes before
// 20..., and tests that add a session pick an id such as 05... or 15... to place it before or
// between these two.
const QString first = QStringLiteral("10000000-0000-4000-8000-000000000000");
const QString second = QStringLiteral("20000000-0000-4000-8000-000000000000");

// The request doubles as a marker: it is the text of the first message, so a test can tell which
// session was opened. The count of two is what the waits look for.
QVariantList twoMessages(const QString& request)
{
    return {QVariantMap{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("text"), request}},
        QVariantMap{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("text"), "done"}}};
}

// A project folder holding two stored sessions of two messages each.
struct StoredProject {
    // Declared first, so it is destroyed last and the folder outlives the host that points into
    // it.
    QTemporaryDir dir;
    test::StandInHost host;
    QString root;

    // Leaves the first session named in active.json, so opening the project without further
    // changes must open that one.
    StoredProject()
    {
        host.folder = dir.filePath(QStringLiteral("project"));
        root = QDir(host.folder).filePath(QStringLiteral("sessions"));
        EXPECT_TRUE(agentsessions::writeSession(root, first, "first", twoMessages("first"), {}));
        EXPECT_TRUE(agentsessions::writeSession(root, second, "second", twoMessages("second"), {}));
        EXPECT_TRUE(agentsessions::writeActiveSession(root, first));
    }
};

} // namespace

// There is little to assert here: the test passes when no interleaving of calls and read results
// crashes, hangs or leaves the agent unable to load a project afterwards.
TEST(AgentSessionLoad, ReopeningSwitchingAndClosingWhileASessionLoads)
{
    // Declared before the agent, which is built on project.host, so the host is still there when
    // the agent is destroyed.
    StoredProject project;
    auto agent = std::make_unique<EditorAgent>(project.host);
    // Seven rounds of each of the four cases, on one agent, so whatever a round leaves behind is
    // carried into the next.
    for (int round = 0; round < 28; ++round) {
        SCOPED_TRACE(round);
        agent->projectEntered();
        // Each case acts before the event loop has run, so the result of the read begun above has
        // not been handled yet.
        switch (round % 4) {
        case 0:
            agent->projectEntered();
            break;
        case 1:
            agent->switchSession(second);
            break;
        case 2:
            // Editing goes off just for the one notification and comes back on, so the next round
            // enters the project from the usual state.
            project.host.editing = false;
            agent->editorChanged();
            project.host.editing = true;
            break;
        default:
            // The read ends before its notice is handled, and a later call meets it.
            QThread::msleep(20);
            agent->newSession();
            break;
        }
        // Every notice of an ended read, and every deletion it asked for, is handled.
        QCoreApplication::processEvents();
        // processEvents() does not deliver DeferredDelete events, so objects released with
        // deleteLater() would pile up over the rounds without this explicit call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    agent->projectEntered();
    // Both stored sessions hold two messages, so the check holds whichever of them active.json
    // names after the rounds. The last round (27 % 4 = 3) began a new session, so the two messages
    // must come from a fresh read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent->messageList().size() == 2; }, 60000));
    // Ended while a read is under way.
    agent->projectEntered();
    agent.reset();
    // Delivers whatever the ended read still had queued, now that the agent is gone; a notice that
    // still reached it would touch freed memory.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AgentSessionLoad, NoSessionFileOfAnyLayoutIsReadOnTheGuiThread)
{
    StoredProject project;
    // Sorts between the two stored ids, so the listing order below also shows that sessions of
    // both layouts are merged rather than appended by layout.
    const QString compact = QStringLiteral("15000000-0000-4000-8000-000000000000");
    test::writeFile(QDir(project.root).filePath(compact + QStringLiteral("/session.json")),
        QJsonDocument(QJsonObject{{"id", compact}, {"title", "by hand"}, {"messages", QJsonArray()}})
            .toJson(QJsonDocument::Compact));
    EditorAgent agent(project.host);
    agent.projectEntered();
    // The open itself reads no file, not even the heads of the editor's own layout: it lists
    // nothing until the read comes back.
    EXPECT_TRUE(agent.sessionList().isEmpty());
    EXPECT_TRUE(agent.activeSessionId().isEmpty());
    EXPECT_TRUE(agent.messageList().isEmpty());
    // The three are the two sessions of StoredProject and the one written by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.sessionList().size() == 3; }, 60000));
    EXPECT_EQ(idsOf(agent.sessionList()), (QStringList{first, compact, second})) << "in folder order";
    EXPECT_EQ(agent.activeSessionId(), first);
    EXPECT_EQ(agent.messageList().size(), 2);
}

// A session chosen in the panel is read on the loader's thread: nothing is active until it is
// back, then it is, and active.json names it; a file damaged since the list was read leaves
// nothing active and active.json as it was.
TEST(AgentSessionLoad, AChosenSessionIsReadOffTheGuiThread)
{
    StoredProject project;
    EditorAgent agent(project.host);
    agent.projectEntered();
    // The project must be fully open first: switching is meant to start from a known active
    // session and a filled list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.messageList().size() == 2; }, 60000));
    ASSERT_EQ(agent.activeSessionId(), first);

    agent.switchSession(second);
    EXPECT_TRUE(agent.activeSessionId().isEmpty());
    EXPECT_TRUE(agent.messageList().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.activeSessionId() == second; }, 60000));
    ASSERT_EQ(agent.messageList().size(), 2);
    EXPECT_EQ(agent.messageList().constFirst().toMap().value("text"), "second");
    // active.json must already be written when the session shows as active, as nothing waits
    // between the two checks.
    EXPECT_EQ(agentsessions::readActiveSession(project.root), second);
    EXPECT_EQ(idsOf(agent.sessionList()), (QStringList{first, second}));

    test::writeFile(QDir(project.root).filePath(first + QStringLiteral("/session.json")), "{ damaged");
    QSignalSpy announced(&agent, &EditorAgent::changed);
    agent.switchSession(first);
    // Drops what switchSession announced before returning. No events run in between, so the wait
    // below can end only on an announcement made after it, that of the read coming back.
    announced.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, 60000));
    EXPECT_TRUE(agent.activeSessionId().isEmpty());
    EXPECT_TRUE(agent.messageList().isEmpty());
    EXPECT_EQ(agentsessions::readActiveSession(project.root), second);
    // The damaged session stays listed: a failed switch does not rebuild the list.
    EXPECT_EQ(idsOf(agent.sessionList()), (QStringList{first, second}));
}

// No active.json is written here, so the session is opened as the first in folder order, and its
// single message is what the wait looks for.
TEST(AgentSessionLoad, AProjectWhoseOnlySessionIsOfAnotherLayoutOpensIt)
{
    QTemporaryDir dir;
    test::StandInHost host;
    host.folder = dir.path();
    const QString root = QDir(host.folder).filePath(QStringLiteral("sessions"));
    QJsonArray messages{QJsonObject{{"role", "user"}, {"text", "cut"}}};
    test::writeFile(QDir(root).filePath(first + QStringLiteral("/session.json")),
        QJsonDocument(QJsonObject{{"id", first}, {"title", "cut"}, {"messages", messages}})
            .toJson(QJsonDocument::Compact));
    EditorAgent agent(host);
    agent.projectEntered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.messageList().size() == 1; }, 60000));
    EXPECT_EQ(agent.activeSessionId(), first);
    EXPECT_EQ(idsOf(agent.sessionList()), QStringList{first});
}

TEST(AgentSessionLoad, AProjectWithoutASessionItCanReadGetsANewOneOnceTheReadIsBack)
{
    QTemporaryDir dir;
    test::StandInHost host;
    host.folder = dir.path();
    const QString root = QDir(host.folder).filePath(QStringLiteral("sessions"));
    test::writeFile(QDir(root).filePath(first + QStringLiteral("/session.json")), "{ damaged");
    EditorAgent agent(host);
    agent.projectEntered();
    // An active id appears only once the read has come back without a session to open, so this
    // wait covers both the read and the new session begun after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agent.activeSessionId().isEmpty(); }, 60000));
    EXPECT_NE(agent.activeSessionId(), first);
    // The damaged session is left out of the list; the new one stands alone in it.
    EXPECT_EQ(idsOf(agent.sessionList()), QStringList{agent.activeSessionId()});
    EXPECT_TRUE(agent.messageList().isEmpty());
}

TEST(ProjectSessions, TheReadListsEveryLayoutAndOpensTheActiveOne)
{
    StoredProject project;
    // Sorts ahead of both stored sessions, so falling back to the first in folder order gives this
    // one and cannot be confused with honouring an active.json that names another.
    const QString compact = QStringLiteral("05000000-0000-4000-8000-000000000000");
    // Its file breaks off in the middle of an object, so it must appear in no listing, even when
    // active.json names it.
    const QString damaged = QStringLiteral("30000000-0000-4000-8000-000000000000");
    test::writeFile(QDir(project.root).filePath(compact + QStringLiteral("/session.json")),
        QJsonDocument(QJsonObject{{"id", compact}, {"title", "compact"},
                          {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"text", "compact"}}}}})
            .toJson(QJsonDocument::Compact));
    test::writeFile(QDir(project.root).filePath(damaged + QStringLiteral("/session.json")), "{\"id\": ");
    struct Case {
        const char* name;
        QByteArray active;
        QString opened;
        QString title;
    };
    // The last three rows share one fallback. In the last, active.json is well formed but names
    // 30..., which cannot be read, so 05... is opened with the title "compact" and one message.
    const QList<Case> cases = {
        {"the one active.json names", "{\"active\": \"" + second.toUtf8() + "\"}", second, "second"},
        {"one of another layout named active is read whole once", "{\"active\": \"" + compact.toUtf8() + "\"}", compact,
            "compact"},
        {"without active.json the first in folder order", {}, compact, "compact"},
        {"a damaged active.json counts as none", "{ x", compact, "compact"},
        {"an active.json naming no session counts as none", "{\"active\": \"" + damaged.toUtf8() + "\"}", compact,
            "compact"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString activeFile = QDir(project.root).filePath(QStringLiteral("active.json"));
        // Clears the file left by the constructor or the row before; a row with empty content then
        // runs with no active.json at all.
        QFile::remove(activeFile);
        if (!row.active.isEmpty())
            test::writeFile(activeFile, row.active);
        const agentsessions::LoadedSessions loaded = agentsessions::readProjectSessions(project.root);
        EXPECT_EQ(idsOf(loaded.listed), (QStringList{compact, first, second}));
        EXPECT_EQ(loaded.openedId, row.opened);
        ASSERT_TRUE(loaded.opened.valid);
        EXPECT_EQ(loaded.opened.title, row.title);
        EXPECT_EQ(loaded.opened.messages.size(), row.opened == compact ? 1 : 2);
    }
    QTemporaryDir empty;
    // The path lies in a new temporary folder and does not exist: the result is empty and not
    // valid, rather than an error.
    const agentsessions::LoadedSessions none = agentsessions::readProjectSessions(empty.filePath("sessions"));
    EXPECT_TRUE(none.listed.isEmpty());
    EXPECT_TRUE(none.openedId.isEmpty());
    EXPECT_FALSE(none.opened.valid);
}

TEST(SessionLoader, OneReadAtATimeEachTakenOnce)
{
    QObject context;
    agentsessions::SessionLoader loader;
    EXPECT_FALSE(loader.take().has_value()) << "nothing was started";
    int notices = 0;
    // Builds a read that touches no disk. The title is captured by value, since the callable runs
    // after this lambda has returned.
    const auto read = [](const QString& title) {
        return [title] {
            agentsessions::LoadedSessions loaded;
            loaded.opened.valid = true;
            loaded.opened.title = title;
            return loaded;
        };
    };
    loader.start(read(QStringLiteral("a")), &context, [&] { ++notices; });
    // Started before the first read is taken, so it replaces it: the result must be "b", with one
    // notice for the two starts.
    loader.start(read(QStringLiteral("b")), &context, [&] { ++notices; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices > 0; }, 60000));
    // Gives a stray second notice time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(notices, 1) << "the read replaced tells nothing";
    // The notice does not use the result up; the read stays pending until take().
    EXPECT_TRUE(loader.pending());
    const std::optional<agentsessions::LoadedSessions> taken = loader.take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->opened.title, QStringLiteral("b"));
    EXPECT_FALSE(loader.pending());
    EXPECT_FALSE(loader.take().has_value());

    loader.start(read(QStringLiteral("c")), &context, [&] { ++notices; });
    // No event has run since start(), so take() has to wait for the read itself, and by taking it
    // cancels the notice.
    EXPECT_EQ(loader.take()->opened.title, QStringLiteral("c"));
    QTest::qWait(50);
    EXPECT_EQ(notices, 1) << "a read taken before its notice tells nothing";
}

TEST(SessionWriter, TheLatestSnapshotReachesTheDisk)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    agentsessions::SessionWriter writer;
    QVariantList messages;
    // Each save carries the whole conversation so far, so snapshots in between may be skipped as
    // long as the one with all 200 messages is written.
    for (int i = 0; i < 200; ++i) {
        messages.append(QVariantMap{{QStringLiteral("role"), QStringLiteral("tool")},
            {QStringLiteral("text"), QStringLiteral("line %1").arg(i)}});
        writer.save({root, first, messages, {}});
    }
    // A save for another session must not displace the waiting one of the first: both are read
    // back below.
    writer.save({root, second, twoMessages("other"), {}});
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(agentsessions::readSession(root, first).messages, messages);
    // With tool messages alone there is no user text to take a title from, so the default one is
    // stored.
    EXPECT_EQ(agentsessions::readSession(root, first).title, QStringLiteral("新会话"));
    EXPECT_EQ(agentsessions::readSession(root, second).title, QStringLiteral("other"));
    // The session saved last is the one named active.
    EXPECT_EQ(agentsessions::readActiveSession(root), second);

    // A session folder that is a file cannot be written: the flush says so, and the next one that
    // writes tells afresh.
    test::writeFile(QDir(root).filePath(QStringLiteral("blocked")), "x");
    writer.save({root, QStringLiteral("blocked"), messages, {}});
    EXPECT_FALSE(writer.flush());
    writer.save({root, first, twoMessages("again"), {}});
    // The failure before must not stick: this flush reports on its own write.
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(agentsessions::readSession(root, first).title, QStringLiteral("again"));
}
