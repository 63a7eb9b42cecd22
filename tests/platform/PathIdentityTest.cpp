/*
 * Checks when two paths count as the same file and which names a file system takes. samePath() and
 * pathKey() work on the text of a path, so the files need not exist, while fileKey() asks the file
 * system and follows links. The stem tests cut long names to size, and a last test checks the
 * platform's release name.
 */
#include "platform/PathIdentity.h"
#include "platform/PlatformInfo.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tesk::platform;

TEST(PathIdentity, ComparesCleanedPathsWithThePlatformsCaseRule)
{
    EXPECT_TRUE(samePath("/a/b/../c/file.mp4", "/a/c/file.mp4"));
    EXPECT_TRUE(samePath("/a//c/./file.mp4", "/a/c/file.mp4"));
    EXPECT_FALSE(samePath("/a/c/file.mp4", "/a/c/other.mp4"));
#ifdef Q_OS_WIN
    EXPECT_TRUE(samePath("C:/Media/Clip.MP4", "c:/media/clip.mp4"));
    EXPECT_EQ(pathKey("C:/Media/Clip.MP4"), pathKey("c:/media/clip.mp4"));
#else
    EXPECT_FALSE(samePath("/Media/clip.mp4", "/media/clip.mp4"));
    EXPECT_NE(pathKey("/Media/clip.mp4"), pathKey("/media/clip.mp4"));
#endif
}

TEST(PathIdentity, FileKeyResolvesLinksAndDotsOfExistingFiles)
{
    const QString scratch = qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath());
    // The inner folder must be real, because "inner/.." is resolved through the file system.
    QDir(scratch).mkpath(QStringLiteral("keys/inner"));
    const QString file = scratch + QStringLiteral("/keys/clip.mp4");
    QFile media(file);
    ASSERT_TRUE(media.open(QIODevice::WriteOnly));
    media.close();
    EXPECT_FALSE(fileKey(file).isEmpty());
    EXPECT_EQ(fileKey(scratch + QStringLiteral("/keys/inner/../clip.mp4")), fileKey(file));
    // Missing files and empty paths share the empty key, so an empty key must not be taken as a
    // match between two files.
    EXPECT_EQ(fileKey(scratch + QStringLiteral("/keys/missing.mp4")), QString());
    EXPECT_EQ(fileKey(QString()), QString());
    ASSERT_TRUE(QFile::link(file, scratch + QStringLiteral("/keys/link.mp4")));
    EXPECT_EQ(fileKey(scratch + QStringLiteral("/keys/link.mp4")), fileKey(file));
}

// A stem is cut at its end until it fits with its tail, never inside a character: a long Chinese
// or emoji name keeps as much of itself as the file system takes.
TEST(PathIdentity, StemsAreCutWholeCharactersUntilTheyFitWithTheirTail)
{
    const QString tail = QStringLiteral(".cube");
    EXPECT_EQ(stemThatFits(QStringLiteral("grade"), tail), QStringLiteral("grade")) << "a short name stays";
    const QString chinese = QString(120, QChar(0x8272)); // 360 bytes of UTF-8
    // With a limit of 255 bytes, ".cube" leaves 250 for the stem: 83 characters of three bytes
    // take 249, and an 84th would need 252.
    const QString cut = stemThatFits(chinese, tail);
    EXPECT_TRUE(fileNameFits(cut + tail));
    EXPECT_FALSE(fileNameFits(cut + QChar(0x8272) + tail)) << "no more than needed goes";
    EXPECT_TRUE(chinese.startsWith(cut));
    QString emoji;
    for (int i = 0; i < 80; ++i)
        emoji += QString::fromUcs4(U"\U0001F3AC", 1);
    const QString cutEmoji = stemThatFits(emoji, tail);
    EXPECT_TRUE(fileNameFits(cutEmoji + tail));
    EXPECT_FALSE(cutEmoji.back().isHighSurrogate()) << "a surrogate pair is never split";
    // Each of these emoji is two UTF-16 units, so the sizes agree only if whole pairs are left; a
    // lone half would count as a character of its own.
    EXPECT_EQ(cutEmoji.toUcs4().size() * 2, cutEmoji.size());
}

TEST(PlatformInfo, NamesThisPlatformForReleases)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(releasePlatformName(), "windows");
#else
    EXPECT_EQ(releasePlatformName(), "linux");
#endif
}
