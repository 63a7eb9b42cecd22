/*
 * Exercises writing a file so that readers see either the old or the complete new content.
 * One-call writes and an AtomicFile dropped before its commit are both covered, and the folder is
 * counted afterwards to catch leftover temporaries.
 */
#include "platform/AtomicFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::platform;

namespace {

// Includes hidden and system entries, so a leftover temporary with a leading dot is counted too.
int entriesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

TEST(AtomicFile, ReplacesTheTargetWholeAndNeverWritesThroughALink)
{
    QTemporaryDir scratch;
    const QString victim = scratch.filePath(QStringLiteral("video.mp4"));
    test::writeFile(victim, QByteArray("video"));
    const QString link = scratch.filePath(QStringLiteral("cues.srt"));
    ASSERT_TRUE(QFile::link(victim, link));

    QString error;
    ASSERT_TRUE(writeFileAtomically(link, QByteArray("cues"), &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(victim), QByteArray("video")) << "the link's target is untouched";
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link became a file of its own";
    EXPECT_EQ(test::readFile(link), QByteArray("cues"));
    EXPECT_EQ(entriesIn(scratch.path()), 2) << "no temporary is left";
}

TEST(AtomicFile, KeepsTheOldFilesPermissionsOrTakesTheAskedOnes)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("key"));
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Permissions passed in apply to a new file; the second write below passes none and must keep
    // these.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("a"), nullptr, owner));
    // Owner, group and others; the "user" bits repeat the owner's.
    const auto bits = [&] { return QFile::permissions(path) & QFileDevice::Permissions(0xF0FF); };
    EXPECT_EQ(bits(), owner);
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("b")));
    EXPECT_EQ(bits(), owner) << "a rewrite keeps a private file private";
}

TEST(AtomicFile, ACancelOrAFailureLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("list.json"));
    test::writeFile(path, QByteArray("old"));
    {
        // The inner scope matters: leaving it destroys the uncommitted file, and that must discard
        // the new bytes.
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(QByteArray("new but unfinished")));
        // Dropped without a commit, as a worker that was stopped.
    }
    EXPECT_EQ(test::readFile(path), QByteArray("old"));
    EXPECT_EQ(entriesIn(scratch.path()), 1);

    const QString folder = scratch.filePath(QStringLiteral("folder.json"));
    // A folder in the target's place makes the write fail. It has to survive, so two entries
    // remain: the list and this folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    EXPECT_FALSE(writeFileAtomically(folder, QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(entriesIn(scratch.path()), 2);
}

} // namespace
