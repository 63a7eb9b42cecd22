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
    QDir(scratch).mkpath(QStringLiteral("keys/inner"));
    const QString file = scratch + QStringLiteral("/keys/clip.mp4");
    QFile media(file);
    ASSERT_TRUE(media.open(QIODevice::WriteOnly));
    media.close();
    EXPECT_FALSE(fileKey(file).isEmpty());
    EXPECT_EQ(fileKey(scratch + QStringLiteral("/keys/inner/../clip.mp4")), fileKey(file));
    EXPECT_EQ(fileKey(scratch + QStringLiteral("/keys/missing.mp4")), QString());
    EXPECT_EQ(fileKey(QString()), QString());
    ASSERT_TRUE(QFile::link(file, scratch + QStringLiteral("/keys/link.mp4")));
    EXPECT_EQ(fileKey(scratch + QStringLiteral("/keys/link.mp4")), fileKey(file));
}

TEST(PlatformInfo, NamesThisPlatformForReleases)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(releasePlatformName(), "windows");
#else
    EXPECT_EQ(releasePlatformName(), "linux");
#endif
}
