/*
 * Exercises SessionStore directly, without an agent around it. The tests follow its order of
 * calls: open() or switchTo() says whether a read was started, take() collects that read, and
 * begin(), store() and remove() then change the sessions in memory and on disk. take() returns an
 * optional bool: empty when there is no read to take, true when a session was opened, false when
 * none could be. It is compared with std::optional<bool>(true), because an optional holding false
 * still counts as true in a plain condition.
 */
#include "agent/SessionStore.h"
#include "agent/AgentSessions.h"

#include "SessionIds.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tesk;
using agentsessions::SessionStore;
using test::idsOf;

namespace {

const QString first = QStringLiteral("10000000-0000-4000-8000-000000000000");
const QString second = QStringLiteral("20000000-0000-4000-8000-000000000000");
// Stands for a session begun in the store rather than read from disk. It sorts after the other
// two, so finding it at the head of a list shows that begin() put it there, not folder order.
const QString fresh = QStringLiteral("30000000-0000-4000-8000-000000000000");

QVariant message(const QString& role, const QString& text)
{
    return QVariantMap{{QStringLiteral("role"), role}, {QStringLiteral("text"), text}};
}

// Gives an empty string for an id that is not listed, so a missing session and one without a title
// look the same to the caller.
QString titleOf(const SessionStore& store, const QString& id)
{
    for (const QVariant& session : store.list())
        if (session.toMap().value(QStringLiteral("id")).toString() == id)
            return session.toMap().value(QStringLiteral("title")).toString();
    return {};
}

// A sessions folder holding two stored sessions, the second named active.
struct StoredRoot {
    // Must stay ahead of root, whose initializer calls dir.filePath(): members are initialized in
    // the order they are declared.
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("sessions"));

    // One message in the first session and two in the second, so the size of the conversation
    // tells which was opened.
    StoredRoot()
    {
        EXPECT_TRUE(agentsessions::writeSession(root, first, "one", {message("user", "one")}, {}));
        EXPECT_TRUE(agentsessions::writeSession(
            root, second, "two", {message("user", "two"), message("assistant", "done")}, {}));
        EXPECT_TRUE(agentsessions::writeActiveSession(root, second));
    }
};

// That folder opened and read, with a new session begun beside the stored ones.
struct OpenedStore : StoredRoot {
    // The base has written the folder before these members exist. The context is declared ahead of
    // the store, so it outlives it.
    QObject context;
    SessionStore store;

    OpenedStore()
    {
        EXPECT_TRUE(store.open(root, &context, [] {}));
        // Waits for the read instead of running the event loop, so the fixture is ready as soon as
        // it is constructed.
        EXPECT_EQ(store.take(), std::optional<bool>(true));
        store.begin(fresh);
    }
};

} // namespace

TEST(SessionStore, AFolderNeverUsedHasNothingToReadAndANewSessionIsStoredOnFirstUse)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    QObject context;
    SessionStore store;
    // The folder does not exist, so no read is started; the caller learns this from the false
    // result and begins a session itself.
    EXPECT_FALSE(store.open(root, &context, [] {}));
    EXPECT_FALSE(store.take().has_value());
    store.begin(fresh);
    EXPECT_EQ(store.activeId(), fresh);
    EXPECT_EQ(store.folder(), QDir(root).filePath(fresh));
    EXPECT_EQ(idsOf(store.list()), QStringList{fresh});
    EXPECT_TRUE(store.store(true));
    // store() reports success for an empty session, yet writes nothing: opening a project and
    // leaving it again must not create folders.
    EXPECT_FALSE(QFileInfo::exists(root)) << "an empty new session makes no folder";

    // The title comes from the text of the user's message with the outer spaces trimmed, as the
    // check below shows.
    store.conversation().append(message("user", "  cut the pauses "));
    EXPECT_TRUE(store.store(true));
    EXPECT_EQ(titleOf(store, fresh), QStringLiteral("cut the pauses"));
    const agentsessions::StoredSession stored = agentsessions::readSession(root, fresh);
    ASSERT_TRUE(stored.valid);
    EXPECT_EQ(stored.messages.size(), 1);
    EXPECT_EQ(agentsessions::readActiveSession(root), fresh);
}

TEST(SessionStore, AProjectsSessionsAreReadOnTheLoadersThreadAndTakenOnce)
{
    StoredRoot stored;
    QObject context;
    SessionStore store;
    bool done = false;
    // Here the notice is awaited through the event loop, the path a GUI caller takes; the other
    // opens in this test call take() at once.
    ASSERT_TRUE(store.open(stored.root, &context, [&] { done = true; }));
    EXPECT_TRUE(store.list().isEmpty()) << "nothing is listed before the read is taken";
    EXPECT_TRUE(store.activeId().isEmpty());
    // done turns true before anything is taken; it is take() below that fills the list and the
    // conversation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_EQ(store.take(), std::optional<bool>(true));
    EXPECT_EQ(idsOf(store.list()), (QStringList{first, second}));
    EXPECT_EQ(store.activeId(), second);
    EXPECT_EQ(store.conversation().size(), 2);
    EXPECT_FALSE(store.take().has_value());

    // Taken before its notice, the read is waited for.
    ASSERT_TRUE(store.open(stored.root, &context, [] {}));
    EXPECT_EQ(store.take(), std::optional<bool>(true));
    EXPECT_EQ(store.activeId(), second);

    // Takes away both the session active.json names and the one to fall back on, so the read comes
    // back with nothing to open. The list and active id of the earlier opens must not survive it.
    QFile::remove(QDir(stored.root).filePath(first + QStringLiteral("/session.json")));
    test::writeFile(QDir(stored.root).filePath(second + QStringLiteral("/session.json")), "{ damaged");
    ASSERT_TRUE(store.open(stored.root, &context, [] {}));
    EXPECT_EQ(store.take(), std::optional<bool>(false)) << "no session reads";
    EXPECT_TRUE(store.list().isEmpty());
    EXPECT_TRUE(store.activeId().isEmpty());
}

TEST(SessionStore, Switching)
{
    OpenedStore stored;
    SessionStore& store = stored.store;
    EXPECT_TRUE(store.conversation().isEmpty());

    // A true result means a read is under way and take() has to follow; until then no session is
    // active.
    ASSERT_TRUE(store.switchTo(first, &stored.context, [] {})) << "its file is read on the loader's thread";
    EXPECT_TRUE(store.activeId().isEmpty()) << "nothing is active until the read is back";
    EXPECT_EQ(store.take(), std::optional<bool>(true));
    EXPECT_EQ(store.activeId(), first);
    EXPECT_EQ(store.conversation().messages(), (QVariantList{message("user", "one")}));
    EXPECT_EQ(idsOf(store.list()), (QStringList{fresh, first, second})) << "the list stays";
    // active.json follows once the read has succeeded, which is why the damaged session further
    // down leaves it as it was.
    EXPECT_EQ(agentsessions::readActiveSession(stored.root), first);

    // False here is no failure: there is no file to read, so the switch is complete on return and
    // take() has nothing to give.
    EXPECT_FALSE(store.switchTo(fresh, &stored.context, [] {})) << "a new session not used yet opens empty at once";
    EXPECT_EQ(store.activeId(), fresh);
    EXPECT_TRUE(store.conversation().isEmpty());
    EXPECT_FALSE(store.take().has_value());
    // Naming the unused session would leave active.json pointing at a folder that was never made.
    EXPECT_EQ(agentsessions::readActiveSession(stored.root), first) << "and names nothing on disk";

    test::writeFile(QDir(stored.root).filePath(second + QStringLiteral("/session.json")), "{ damaged");
    ASSERT_TRUE(store.switchTo(second, &stored.context, [] {}));
    EXPECT_EQ(store.take(), std::optional<bool>(false));
    EXPECT_TRUE(store.activeId().isEmpty());
    // With no active session there is no folder either; a caller must expect the empty string
    // rather than the sessions root.
    EXPECT_TRUE(store.folder().isEmpty());
    EXPECT_EQ(agentsessions::readActiveSession(stored.root), first);
}

// A failed write must not be counted as stored. If it were, the last store(true), which follows no
// change to the conversation, would find nothing to do and both messages would be lost.
TEST(SessionStore, AFailedWriteIsToldAndTheNextStoreWritesTheSessionWhole)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    QObject context;
    SessionStore store;
    store.open(root, &context, [] {});
    store.begin(fresh);
    store.conversation().append(message("user", "one"));
    // The session's folder is a file: nothing can be written in it.
    test::writeFile(QDir(root).filePath(fresh), "x");
    EXPECT_FALSE(store.store(true));
    store.conversation().append(message("assistant", "two"));
    // Fails again with one message more, so two unsaved messages are waiting when the file is
    // removed.
    EXPECT_FALSE(store.store(true));
    QFile::remove(QDir(root).filePath(fresh));
    EXPECT_TRUE(store.store(true)) << "unchanged since, it is written again";
    EXPECT_EQ(agentsessions::readSession(root, fresh).messages,
        (QVariantList{message("user", "one"), message("assistant", "two")}));
}

TEST(SessionStore, Removing)
{
    OpenedStore stored;
    SessionStore& store = stored.store;
    EXPECT_FALSE(store.removable(QStringLiteral("40000000-0000-4000-8000-000000000000"))) << "not listed";
    // Joined to the sessions root, this path leads back to the root itself (sessions/../sessions),
    // so accepting it would put every stored session up for removal.
    EXPECT_FALSE(store.removable(QStringLiteral("../sessions")));
    ASSERT_TRUE(store.removable(fresh)) << "never stored";
    // The session exists in memory alone, so removal has to succeed without a folder to delete.
    EXPECT_TRUE(store.remove(fresh));
    EXPECT_TRUE(store.activeId().isEmpty());

    // Makes the session active with its messages loaded, so that removing it has to clear the
    // active id and the conversation as well as the folder.
    ASSERT_TRUE(store.switchTo(second, &stored.context, [] {}));
    ASSERT_EQ(store.take(), std::optional<bool>(true));
    ASSERT_TRUE(store.removable(second));
    EXPECT_TRUE(store.remove(second));
    EXPECT_TRUE(store.activeId().isEmpty());
    EXPECT_TRUE(store.conversation().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(stored.root).filePath(second)));
    // No other session is opened in place of the removed one; the rest simply stay listed.
    EXPECT_EQ(idsOf(store.list()), QStringList{first});
    ASSERT_TRUE(store.removable(first));
    // Removes a session that is listed but not active, down to an empty list.
    EXPECT_TRUE(store.remove(first));
    EXPECT_TRUE(store.list().isEmpty());
}
