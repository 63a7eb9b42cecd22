/*
 * Checks how agent sessions are written to disk, listed and read back. Each session has a folder
 * named by its id with a session.json in it, under a root in a temporary directory. Listing gives
 * titles and is meant to stay cheap for large files, while opening a session parses the whole
 * file. The tests tell the two apart with files that are damaged, moved or written by hand.
 */
#include "agent/AgentSessions.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using tesk::test::readFile;
using tesk::test::writeFile;

// Starts with one user message and adds replies of 4096 characters until their total reaches the
// given size, rounded up to a whole reply. For 8 MiB that is 2048 replies, and for 300 KiB it is
// 75.
QVariantList longConversation(const QString& first, qsizetype bytes)
{
    QVariantList messages{
        QVariantMap{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("text"), first}}};
    const QString reply(4096, QLatin1Char('r'));
    for (qsizetype written = 0; written < bytes; written += reply.size())
        messages.append(
            QVariantMap{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("text"), reply}});
    return messages;
}

QStringList titlesOf(const QVariantList& list)
{
    QStringList titles;
    for (const QVariant& entry : list)
        titles.append(entry.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

TEST(AgentSessionFiles, TheListReadsTitlesFromAFileHeadAndTailOnly)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    // Quotes, a backslash, a tab and Chinese letters are escaped or encoded in the file, so the
    // title comes back equal only if the listing undoes that as a full JSON parser would.
    const QString title = QStringLiteral("剪掉停顿 \"quoted\"\\ and\ttab");
    const QString big = QStringLiteral("10000000-0000-4000-8000-000000000000");
    ASSERT_TRUE(agentsessions::writeSession(root, big, title, longConversation(title, 8 * 1024 * 1024), {}));
    // The middle of the file is damaged with its size kept: listing never reads there, opening does.
    const QString bigFile = QDir(root).filePath(big + QStringLiteral("/session.json"));
    QByteArray bytes = readFile(bigFile);
    // Sixteen quote marks replace sixteen bytes, so the size and both ends of the file stay as
    // they were while the JSON in the middle no longer parses.
    bytes.replace(bytes.size() / 2, 16, QByteArray(16, '"'));
    writeFile(bigFile, bytes);

    const QString compact = QStringLiteral("20000000-0000-4000-8000-000000000000");
    writeFile(QDir(root).filePath(compact + QStringLiteral("/session.json")),
        "{\"id\":\"" + compact.toUtf8() + "\",\"title\":\"by hand\",\"messages\":[]}");
    const QString otherId = QStringLiteral("30000000-0000-4000-8000-000000000000");
    ASSERT_TRUE(agentsessions::writeSession(root, otherId, QStringLiteral("moved"), {}, {}));
    // The folder gets a new name but the file inside still holds the old id. The two disagree, so
    // the session must not be listed under either.
    QDir(root).rename(otherId, QStringLiteral("40000000-0000-4000-8000-000000000000"));
    const QString damagedCompact = QStringLiteral("50000000-0000-4000-8000-000000000000");
    writeFile(QDir(root).filePath(damagedCompact + QStringLiteral("/session.json")), "{\"id\":");

    EXPECT_EQ(titlesOf(agentsessions::listSessions(root)), (QStringList{title, QStringLiteral("by hand")}))
        << "a file of our layout by its head and tail, another read whole; one naming another id, or "
           "damaged where it is read, is left out";
    // The same file was listed by its title just above. Its damage shows up here, as valid being
    // false.
    EXPECT_FALSE(agentsessions::readSession(root, big).valid) << "opening reads the whole file";

    EXPECT_TRUE(agentsessions::listSessions(dir.filePath(QStringLiteral("none"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none")))) << "listing makes no folder";
}

TEST(AgentSessionFiles, AWrittenSessionReadsBackWhole)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    const QString id = QStringLiteral("60000000-0000-4000-8000-000000000000");
    const QVariantList messages = longConversation(QStringLiteral("first"), 300 * 1024);
    ASSERT_TRUE(agentsessions::writeSession(root, id, QStringLiteral("first"), messages, {}));
    const agentsessions::StoredSession stored = agentsessions::readSession(root, id);
    ASSERT_TRUE(stored.valid);
    // Compares the whole list, so the order, roles and texts of the messages all have to survive
    // the trip through the file.
    EXPECT_EQ(stored.messages, messages);
    EXPECT_EQ(titlesOf(agentsessions::listSessions(root)), QStringList{QStringLiteral("first")});
}

} // namespace
} // namespace tesk
