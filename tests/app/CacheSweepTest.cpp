/*
 * Checks sweepCache, which deletes cache files by age, by total size or in a full clear and
 * reports the bytes that stay. For each SweepCase the table test builds a marked root with files
 * of set sizes and times, runs one sweep against the fixed moment and compares survivors and
 * remaining bytes. Separate tests cover roots that must be left alone, links, stopping early, and
 * the helpers for path keys and midnights. The sweep is called directly, with its settings passed
 * in the job, so no event loop is needed.
 */
#include "app/CacheSweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

using namespace tesk;

namespace {

constexpr qint64 MiB = qint64(1) << 20;
// The 64-bit type matters: 3 * GiB would overflow a 32-bit int.
constexpr qint64 GiB = qint64(1) << 30;

// Sweeps are judged against this moment, so midnights are counted the same way
// whenever the test runs.
const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));

QDateTime at(int daysAgo, int hour, int minute)
{
    // Local time; at(2, 23, 59) is 23:59 on 13 June 2026.
    return QDateTime(now.date().addDays(-daysAgo), QTime(hour, minute));
}

struct CacheFile {
    const char* path; // relative to the cache root
    qint64 size;
    QDateTime modified;
};

// Creates a file of the given (sparse) size and modification time.
void makeFile(const QString& path, qint64 size, const QDateTime& modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(file.resize(size));
    // Set last, because resizing the file would change its modification time again.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QString freshRoot(const QString& name, bool marked)
{
    const QString root
        = qEnvironmentVariable("TESK_TEST_TMP") + QLatin1Char('/') + name + QStringLiteral("/TeskMediaCache");
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    // The marker is what lets a sweep act on the folder; without it the same tree must stay
    // untouched.
    if (marked) {
        QFile marker(root + QStringLiteral("/.owner"));
        marker.open(QIODevice::WriteOnly);
        marker.write("TESK media cache");
    }
    return root;
}

struct SweepCase {
    // Also used as folder name and as test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<CacheFile> files = {};
    bool clearAll = false;
    // Off means measuring only: a file 300 days old and 2 GiB under a limit of 1 both stay. A
    // sweep with clearAll deletes regardless of it.
    bool autoClear = true;
    // Age counts in midnights. With 1, a file from 23:59 yesterday has passed one midnight and
    // stays, while one from 23:59 the day before has passed two and goes.
    int cacheDays = 30;
    // In units of 2^30 bytes, leaving out Resources. With a limit of 1, three 512 MiB files
    // elsewhere lose the oldest; the exact 1 GiB left is within the limit, and a 2 GiB blob under
    // Resources neither counts nor goes.
    int cacheLimitGB = 20;
    QStringList protectedPaths = {}; // relative to the cache root, joined as written
    QSet<QString> survivors = {};
    // Sum of the survivors without .owner files. In ResourceAreaKeepsAllButPartialDownloads that
    // is 5 + 11 = 16; the 17-byte .owner file survives uncounted.
    qint64 remainingBytes = 0;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const SweepCase& c)
{
    return out << c.name;
}

class SweepRules : public ::testing::TestWithParam<SweepCase> { };

TEST_P(SweepRules, DeletesWhatTheRulesSayAndReportsTheRest)
{
    const SweepCase& c = GetParam();
    const QString root = freshRoot(QString::fromUtf8(c.name), true);
    for (const CacheFile& file : c.files)
        makeFile(root + QLatin1Char('/') + QString::fromUtf8(file.path), file.size, file.modified);

    CacheSweepJob job;
    job.root = root;
    // No separator is added, so each listed path brings its own leading slash.
    for (const QString& path : c.protectedPaths)
        job.protectedPaths.append(root + path);
    job.values = {{QStringLiteral("autoClear"), c.autoClear}, {QStringLiteral("cacheDays"), c.cacheDays},
        {QStringLiteral("cacheLimitGB"), c.cacheLimitGB}};
    job.clearAll = c.clearAll;
    job.now = now;

    const CacheSweepResult result = sweepCache(job);
    EXPECT_EQ(result.root, root);
    EXPECT_EQ(result.clearAll, c.clearAll);
    EXPECT_FALSE(result.interrupted);
    EXPECT_EQ(result.totalBytes, c.remainingBytes);
    for (const CacheFile& file : c.files) {
        const QString path = QString::fromUtf8(file.path);
        // Catches a file wrongly deleted as well as one wrongly kept. A survivor that is not also
        // listed in files is never looked at.
        EXPECT_EQ(QFile::exists(root + QLatin1Char('/') + path), c.survivors.contains(path)) << file.path;
    }
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/.owner")));
}

// Two cases hide their reasoning. Under Resources only old .part files go, and the folder name is
// matched by case, so resources/old.bin is deleted as an ordinary old file. In
// ProtectedFilesCountTowardTheCap the pinned 1.5 GiB exceeds the limit of 1 by itself: a.mp4 and
// b.png are both deleted, and the total still ends above the limit because the pinned file may not
// go.
INSTANTIATE_TEST_SUITE_P(Cases, SweepRules,
    ::testing::Values(SweepCase{.name = "AgeCountsMidnights",
                          .files = {{"proxies/old.mp4", 10, at(2, 23, 59)},
                              {"proxies/yesterday.mp4", 20, at(1, 23, 59)}, {"proxies/today.mp4", 40, at(0, 0, 1)}},
                          .cacheDays = 1,
                          .survivors = {"proxies/yesterday.mp4", "proxies/today.mp4"},
                          .remainingBytes = 60},
        SweepCase{.name = "SizeCapDeletesOldestFirst",
            .files = {{"Resources/blobs/big", 2 * GiB, at(40, 8, 0)}, {"proxies/a.mp4", 512 * MiB, at(0, 8, 0)},
                {"proxies/b.mp4", 512 * MiB, at(0, 9, 0)}, {"LibraryPreview/c.png", 512 * MiB, at(0, 10, 0)}},
            .cacheLimitGB = 1,
            .survivors = {"Resources/blobs/big", "proxies/b.mp4", "LibraryPreview/c.png"},
            .remainingBytes = 3 * GiB},
        SweepCase{.name = "ResourceAreaKeepsAllButPartialDownloads",
            .files = {{"Resources/files/old.bin", 5, at(90, 8, 0)}, {"Resources/blobs/dl.part", 7, at(90, 8, 0)},
                {"Resources/blobs/fresh.part", 11, at(0, 8, 0)}, {"resources/old.bin", 13, at(90, 8, 0)},
                {"Resources/manifests/.owner", 17, at(90, 8, 0)}},
            .survivors = {"Resources/files/old.bin", "Resources/blobs/fresh.part", "Resources/manifests/.owner"},
            .remainingBytes = 16},
        SweepCase{.name = "AutoClearOffOnlyMeasures",
            .files = {{"proxies/old.mp4", 3, at(300, 8, 0)}, {"proxies/big.mp4", 2 * GiB, at(0, 8, 0)}},
            .autoClear = false,
            .cacheLimitGB = 1,
            .survivors = {"proxies/old.mp4", "proxies/big.mp4"},
            .remainingBytes = 2 * GiB + 3},
        SweepCase{.name = "ClearKeepsProtectedAndMarkers",
            .files = {{"proxies/keep.mp4", 100, at(0, 8, 0)}, {"proxies/gone.mp4", 200, at(0, 9, 0)},
                {"Resources/files/x.bin", 300, at(0, 10, 0)}, {"LibraryPreview/Keep2.png", 400, at(5, 8, 0)},
                {"proxies/.owner", 16, at(0, 8, 0)}},
            .clearAll = true,
            .autoClear = false,
            .protectedPaths = {"/PROXIES/KEEP.MP4", "//LibraryPreview/./sub/../keep2.PNG"},
            .survivors = {"proxies/keep.mp4", "LibraryPreview/Keep2.png", "proxies/.owner"},
            .remainingBytes = 500},
        SweepCase{.name = "ProtectedFilesCountTowardTheCap",
            .files = {{"proxies/pinned.mp4", 3 * GiB / 2, at(0, 7, 0)}, {"proxies/a.mp4", 10, at(0, 8, 0)},
                {"LibraryPreview/b.png", 20, at(0, 9, 0)}, {"Resources/files/c.bin", 30, at(0, 6, 0)}},
            .cacheLimitGB = 1,
            .protectedPaths = {"/proxies/pinned.mp4"},
            .survivors = {"proxies/pinned.mp4", "Resources/files/c.bin"},
            .remainingBytes = 3 * GiB / 2 + 30}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

TEST(CacheSweep, UnmarkedMissingOrLinkedRootsAreLeftAlone)
{
    const QString unmarked = freshRoot(QStringLiteral("unmarked"), false);
    makeFile(unmarked + QStringLiteral("/proxies/a.mp4"), 50, at(400, 8, 0));

    const QString target = freshRoot(QStringLiteral("target"), true);
    makeFile(target + QStringLiteral("/proxies/b.mp4"), 60, at(400, 8, 0));
    // Points at a marked root, so the link itself is the only reason to leave it alone.
    const QString linked = qEnvironmentVariable("TESK_TEST_TMP") + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(target, linked));

    for (const QString& root : {unmarked, linked, unmarked + QStringLiteral("/missing")}) {
        CacheSweepJob job;
        job.root = root;
        job.clearAll = true;
        job.now = now;
        const CacheSweepResult result = sweepCache(job);
        EXPECT_EQ(result.totalBytes, 0) << root.toStdString();
        EXPECT_EQ(result.root, root);
    }
    EXPECT_TRUE(QFile::exists(unmarked + QStringLiteral("/proxies/a.mp4")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/proxies/b.mp4")));
}

TEST(CacheSweep, LinksOutOfTheRootAreNeitherCountedNorFollowed)
{
    const QString root = freshRoot(QStringLiteral("links"), true);
    const QString outside = qEnvironmentVariable("TESK_TEST_TMP") + QStringLiteral("/outside");
    makeFile(outside + QStringLiteral("/precious.mov"), 70, at(400, 8, 0));
    makeFile(root + QStringLiteral("/proxies/own.mp4"), 5, at(0, 8, 0));
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/precious.mov"), root + QStringLiteral("/proxies/file-link.mov")));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/folder-link")));

    CacheSweepJob job;
    job.root = root;
    job.clearAll = true;
    job.now = now;
    // The 5 bytes of own.mp4 are cleared, and the 70 bytes reachable through both links are not
    // counted.
    EXPECT_EQ(sweepCache(job).totalBytes, 0);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/proxies/own.mp4")));
    // isSymLink looks at the link itself, so this shows that the clear left the link in place.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/proxies/file-link.mov")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/precious.mov")));
    EXPECT_TRUE(QDir(root + QStringLiteral("/proxies")).exists()); // emptied folders stay
}

TEST(CacheSweep, StopsBetweenFilesWhenAsked)
{
    const QString root = freshRoot(QStringLiteral("stopped"), true);
    for (int i = 0; i < 20; ++i)
        makeFile(root + QStringLiteral("/proxies/%1.mp4").arg(i), 1, at(0, 8, 0));

    CacheSweepJob job;
    job.root = root;
    job.clearAll = true;
    job.now = now;
    int asked = 0;
    // The fourth question is answered with yes and the sweep asks no more. All 20 files are still
    // there, so the stop came before the first deletion.
    const CacheSweepResult result = sweepCache(job, [&] { return ++asked > 3; });
    EXPECT_TRUE(result.interrupted);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(QDir(root + QStringLiteral("/proxies")).entryList(QDir::Files).size(), 20);
}

TEST(CacheSweep, ProtectedKeysIgnoreCaseAndRedundantSeparators)
{
    // Both reduce to /a/b/d.mp4: C/.. cancels out, and the single dot, the doubled slash and the
    // case do not matter.
    EXPECT_EQ(protectedPathKey(QStringLiteral("/A//b/./C/../d.MP4")), protectedPathKey(QStringLiteral("/a/B/d.mp4")));
    EXPECT_NE(protectedPathKey(QStringLiteral("/a/b/d.mp4")), protectedPathKey(QStringLiteral("/a/b/e.mp4")));
}

TEST(CacheSweep, MidnightsAreCountedInLocalTime)
{
    EXPECT_EQ(midnightsBetween(at(0, 0, 0), at(0, 23, 59)), 0);
    // One minute across midnight counts as 1, while 23 hours and 59 minutes within one day count
    // as 0.
    EXPECT_EQ(midnightsBetween(at(1, 23, 59), at(0, 0, 0)), 1);
    EXPECT_EQ(midnightsBetween(at(2, 0, 1), at(0, 23, 0)), 2);
}

} // namespace
