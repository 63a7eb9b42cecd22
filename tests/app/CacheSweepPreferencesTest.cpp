/*
 * Checks that Preferences turns background cache sweeps into the right byte count, busy flag and
 * signals. The fixture empties QSettings and the scratch folders, then stores the cache folder
 * before a Preferences object exists, so the start-up sweep works on that folder. The sweep tests
 * place files by hand, start a sweep and run the event loop until cacheBusy() is false, since
 * results arrive only while that loop turns. They then compare what is left on disk with
 * cacheBytes and the signal counts.
 */
#include "TestFiles.h"
#include "app/Preferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace tesk;

namespace {

using tesk::test::writeFile;

// TESK_TEST_TMP must be set before the tests run: unset, it reads as an empty string and the path
// would start at the file system root.
QString scratch(const QString& name)
{
    return qEnvironmentVariable("TESK_TEST_TMP") + QLatin1Char('/') + name;
}

// Runs the event loop until the condition holds; false when it never does.
bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 60000);
}

qint64 cacheBytes(const Preferences& preferences)
{
    // A missing key reads as 0 too.
    return preferences.values().value(QStringLiteral("cacheBytes")).toLongLong();
}

class CacheSweepPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        QDir(scratch(QStringLiteral("cache"))).removeRecursively();
        QDir(scratch(QStringLiteral("other"))).removeRecursively();
        QSettings().setValue(QStringLiteral("preferences/cacheDirectory"), scratch(QStringLiteral("cache")));
    }

    QString root() const { return scratch(QStringLiteral("cache/TeskMediaCache")); }

    // Constructs the object and lets its deferred start-up sweep finish.
    std::unique_ptr<Preferences> started()
    {
        auto preferences = std::make_unique<Preferences>();
        QSignalSpy changed(preferences.get(), &Preferences::changed);
        // Starting and finishing a sweep emit changed once each, hence two. cacheBusy() alone is
        // not enough, because it is also false before the deferred sweep has begun.
        EXPECT_TRUE(waitUntil([&] { return changed.count() >= 2 && !preferences->cacheBusy(); }));
        return preferences;
    }
};

TEST_F(CacheSweepPreferences, StartUpMarksAnEmptyRoot)
{
    const auto preferences = started();
    QFile marker(root() + QStringLiteral("/.owner"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("TESK media cache"));
    EXPECT_EQ(preferences->values().value(QStringLiteral("cachePath")).toString(), root());
    EXPECT_EQ(Preferences::cacheRoot(), root());
    // The marker holds 16 bytes, yet the total is 0: it is left out of the count.
    EXPECT_EQ(cacheBytes(*preferences), 0);
}

TEST_F(CacheSweepPreferences, StartUpMarksARootWithFilesOnlyInSubfolders)
{
    // Nothing lies directly in the root, so the folder still qualifies for a marker and its 3
    // bytes are counted.
    writeFile(root() + QStringLiteral("/proxies/a.mp4"), "123");
    const auto preferences = started();
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/.owner")));
    EXPECT_EQ(cacheBytes(*preferences), 3);
}

TEST_F(CacheSweepPreferences, UnmarkedRootIsMeasuredAsEmptyAndNeverCleared)
{
    // One foreign file directly in the root is enough to prevent the marking, and without a marker
    // even the file under proxies counts as 0 bytes.
    writeFile(root() + QStringLiteral("/photo.jpg"), "12345");
    writeFile(root() + QStringLiteral("/proxies/a.mp4"), "123");
    const auto preferences = started();
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/.owner")));
    EXPECT_EQ(cacheBytes(*preferences), 0);

    QSignalSpy cleared(preferences.get(), &Preferences::cacheCleared);
    preferences->clearCache();
    ASSERT_TRUE(waitUntil([&] { return !preferences->cacheBusy(); }));
    // A clear reports its end even when it deleted nothing.
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/photo.jpg")));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/proxies/a.mp4")));
    EXPECT_EQ(cacheBytes(*preferences), 0);

    // Once someone marks it, the same files are measured.
    writeFile(root() + QStringLiteral("/.owner"), "TESK media cache");
    preferences->refreshCache();
    ASSERT_TRUE(waitUntil([&] { return !preferences->cacheBusy(); }));
    // 5 bytes of photo.jpg plus 3 of a.mp4.
    EXPECT_EQ(cacheBytes(*preferences), 8);
}

TEST_F(CacheSweepPreferences, ClearWhileBusyIsDroppedThenClearsUnprotectedFiles)
{
    const auto preferences = started();
    writeFile(root() + QStringLiteral("/proxies/keep.mp4"), "1234");
    writeFile(root() + QStringLiteral("/proxies/gone.mp4"), "12");
    writeFile(root() + QStringLiteral("/Resources/files/r.bin"), "123");
    QSignalSpy cleared(preferences.get(), &Preferences::cacheCleared);
    QSignalSpy changed(preferences.get(), &Preferences::changed);

    preferences->refreshCache();
    EXPECT_TRUE(preferences->cacheBusy());
    // The busy flag and its signal are set before refreshCache returns. The finishing signal needs
    // the event loop, so the count stays at 1 until the wait below.
    EXPECT_EQ(changed.count(), 1);
    preferences->clearCache(); // a sweep runs: dropped, not queued
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return !preferences->cacheBusy(); }));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(cleared.count(), 0);
    // 4 + 2 + 3: the file under Resources is measured too.
    EXPECT_EQ(cacheBytes(*preferences), 9);
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/proxies/gone.mp4")));

    // Differs from the real path in case and by a doubled slash, and must still protect keep.mp4,
    // whose 4 bytes are then the whole remaining total.
    const QString keep = root().toUpper() + QStringLiteral("/PROXIES//KEEP.MP4");
    preferences->setProtectedCachePaths([keep] { return QStringList{keep}; });
    preferences->clearCache();
    ASSERT_TRUE(waitUntil([&] { return !preferences->cacheBusy(); }));
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(cacheBytes(*preferences), 4);
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/proxies/keep.mp4")));
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/proxies/gone.mp4")));
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/Resources/files/r.bin")));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/.owner")));
}

TEST_F(CacheSweepPreferences, FolderChangeDuringASweepDiscardsItsResult)
{
    const auto preferences = started();
    writeFile(root() + QStringLiteral("/proxies/a.mp4"), "1234567890");
    const QString other = scratch(QStringLiteral("other"));
    writeFile(other + QStringLiteral("/TeskMediaCache/.owner"), "TESK media cache");
    writeFile(other + QStringLiteral("/TeskMediaCache/proxies/b.mp4"), "1234567");
    QSignalSpy cleared(preferences.get(), &Preferences::cacheCleared);
    QSignalSpy moved(preferences.get(), &Preferences::cacheDirectoryChanged);

    // No event loop runs between here and the wait below, so the result of this clear cannot be
    // delivered before the folder changes.
    preferences->clearCache();
    ASSERT_TRUE(preferences->cacheBusy());
    // The running sweep's result is still queued for the GUI thread.
    ASSERT_TRUE(preferences->setCacheDirectory(QUrl::fromLocalFile(other)));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(cacheBytes(*preferences), 0);
    EXPECT_EQ(Preferences::cacheRoot(), other + QStringLiteral("/TeskMediaCache"));

    // The busy flag has to stay set across both sweeps: a gap between them could end this wait
    // before the 7 bytes of the new folder are known.
    ASSERT_TRUE(waitUntil([&] { return !preferences->cacheBusy(); }));
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(cacheBytes(*preferences), 7); // the new folder, swept right after
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/proxies/a.mp4"))); // the old clear did run
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/TeskMediaCache/proxies/b.mp4")));
}

TEST_F(CacheSweepPreferences, SetCacheDirectoryTakesLocalUrlsOnly)
{
    const auto preferences = started();
    QSignalSpy changed(preferences.get(), &Preferences::changed);
    EXPECT_FALSE(preferences->setCacheDirectory(QUrl(QStringLiteral("https://example.com/cache"))));
    EXPECT_FALSE(preferences->setCacheDirectory(QUrl()));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(Preferences::cacheRoot(), root());
}

TEST_F(CacheSweepPreferences, RelativeFolderResolvesAgainstTheWorkingFolder)
{
    // cacheRoot is static and no Preferences object is built here, so no sweep touches the working
    // folder.
    QSettings().setValue(QStringLiteral("preferences/cacheDirectory"), QStringLiteral("relative/cache"));
    EXPECT_EQ(
        Preferences::cacheRoot(), QDir::current().absoluteFilePath(QStringLiteral("relative/cache/TeskMediaCache")));
}

} // namespace
