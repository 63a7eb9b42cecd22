/*
 * Checks how the sample cache is pruned and how its files are written and found again, each test
 * in a temporary folder of its own. The pruning tests lay out files of chosen size and age, run
 * pruneTimelineCache and compare the names left. The file tests pass samples to
 * writePendingSamples and look them up with the same request, whose key names the file and whose
 * wave flag decides the format.
 */
#include "media/strip/TimelineSampleDiskCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Writes a cache-looking file of the given size (sparse beyond its first byte) at a given age.
void writeAged(const QString& path, qint64 size, qint64 ageSeconds)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write("x");
    ASSERT_TRUE(file.resize(size));
    // Set last, because writing and resizing change the modification time. Ages count back from a
    // fixed moment, so the files' order does not depend on the clock.
    ASSERT_TRUE(file.setFileTime(
        QDateTime::fromSecsSinceEpoch(1700000000 - ageSeconds, Qt::UTC), QFileDevice::FileModificationTime));
}

// Zeros pad the number to six digits, as in 000007.jpg, so that names sort in the same order as
// numbers.
QString numbered(const QTemporaryDir& dir, int i, const char* extension = ".jpg")
{
    return dir.filePath(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) + QLatin1String(extension));
}

// Keeps the order of the given names, so the result can be compared with a slice of that list.
QStringList survivors(const QTemporaryDir& dir, const QStringList& names)
{
    QStringList left;
    for (const QString& name : names)
        if (QFileInfo::exists(dir.filePath(name)))
            left.append(name);
    return left;
}

TEST(TimelineCachePruning, KeepsAFolderWithinTheFileCountLimit)
{
    QTemporaryDir dir;
    // One more than allowed, so exactly one file has to go.
    const int files = timelineCacheMostFiles + 1;
    // File 0 is the oldest.
    for (int i = 0; i < files; ++i)
        writeAged(numbered(dir, i, i % 2 ? ".png" : ".jpg"), 10, files - i);
    // These are old but have other suffixes: age alone must not get a file removed.
    writeAged(dir.filePath(QStringLiteral("notes.json")), 10, 100000);
    writeAged(dir.filePath(QStringLiteral("partial.tmp")), 10, 100000);
    // The suffix matches, but this is a folder and must be left alone.
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));

    pruneTimelineCache(dir.path());
    EXPECT_FALSE(QFileInfo::exists(numbered(dir, 0)));
    // The next oldest is a PNG, so both formats are ranked together by age.
    EXPECT_TRUE(QFileInfo::exists(numbered(dir, 1, ".png")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files).size(),
        timelineCacheMostFiles);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.json"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("partial.tmp"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.png"))).isDir());

    pruneTimelineCache(dir.path());
    EXPECT_TRUE(QFileInfo::exists(numbered(dir, 1, ".png"))) << "a folder within the limits loses nothing";
}

TEST(TimelineCachePruning, KeepsAFolderWithinTheSizeLimit)
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        // Ages fall from 1000 to 901, which makes file 0 the oldest.
        writeAged(numbered(dir, i), qint64(6) * 1024 * 1024, 1000 - i);
        names.append(QFileInfo(numbered(dir, i)).fileName());
    }
    pruneTimelineCache(dir.path());
    // 600 MiB down to 512 MiB or less: the 15 oldest go.
    EXPECT_EQ(survivors(dir, names), names.mid(15));
}

TEST(TimelineCachePruning, PassesOverReadOnlyFiles)
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        writeAged(numbered(dir, i), qint64(6) * 1024 * 1024, 1000 - i);
        names.append(QFileInfo(numbered(dir, i)).fileName());
    }
    // On Unix a read-only file can still be deleted from a writable folder, so it does not survive
    // merely because deleting fails.
    QFile::setPermissions(numbered(dir, 1), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    pruneTimelineCache(dir.path());
    // Fifteen files still have to go to reach 510 MiB. With file 1 passed over, these are file 0
    // and files 2 to 15, one further than without it.
    QStringList expected = names.mid(16);
    expected.prepend(names.at(1));
    EXPECT_EQ(survivors(dir, names), expected) << "the read-only file stays and still counts";
}

TEST(TimelineCachePruning, BreaksTiesOfEqualTimesByNameDescending)
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        // Pairs of files share a time: the later name of a pair goes first.
        writeAged(numbered(dir, i), qint64(6) * 1024 * 1024, 1000 - i / 2);
        names.append(QFileInfo(numbered(dir, i)).fileName());
    }
    pruneTimelineCache(dir.path());
    // Files 0 to 13 make up 14 of the 15 to remove. The last comes from the pair 14 and 15, which
    // share the age 993: 000015 goes and 000014 stays.
    QStringList expected = names.mid(16);
    expected.prepend(names.at(14));
    EXPECT_EQ(survivors(dir, names), expected);
}

TEST(TimelineCachePruning, AMissingFolderPrunesNothing)
{
    QTemporaryDir dir;
    pruneTimelineCache(dir.filePath(QStringLiteral("absent")));
    // Pruning must not create the folder either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("absent"))));
}

TimelineSampleRequest sampleRequest(const QString& key, bool wave)
{
    TimelineSampleRequest request;
    request.key = key;
    request.wave = wave;
    request.length = wave ? 1000 : 0;
    return request;
}

// The format has an alpha channel, which the transparent strip needs.
QImage filled(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(TimelineCacheFiles, WriteJpegThumbnailsAndPngStripsThatTheLookupFinds)
{
    QTemporaryDir dir;
    const TimelineSampleRequest thumbnail = sampleRequest(QStringLiteral("a").repeated(64), false);
    const TimelineSampleRequest strip = sampleRequest(QStringLiteral("b").repeated(64), true);
    const std::atomic_bool cancel = false;
    // The result counts the samples written.
    EXPECT_EQ(
        writePendingSamples({{thumbnail, filled({192, 116}, Qt::red)}, {strip, filled({192, 24}, Qt::transparent)}},
            dir.path(), cancel),
        2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(thumbnail.key + QStringLiteral(".jpg"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(strip.key + QStringLiteral(".png"))));
    const QImage found = loadCachedTimelineSample(dir.path(), thumbnail);
    ASSERT_EQ(found.size(), QSize(192, 116));
    // JPEG is lossy, so the red is only required to be close to 255.
    EXPECT_GT(found.pixelColor(96, 58).red(), 240);
    const QImage foundStrip = loadCachedTimelineSample(dir.path(), strip);
    ASSERT_EQ(foundStrip.size(), QSize(192, 24));
    EXPECT_EQ(foundStrip.pixelColor(0, 0).alpha(), 0) << "strips keep their alpha";

    // A strip is only ever looked for as PNG.
    QFile::rename(dir.filePath(strip.key + QStringLiteral(".png")), dir.filePath(strip.key + QStringLiteral(".jpg")));
    // The content is still a valid PNG, so it is the suffix alone that makes the lookup miss.
    EXPECT_TRUE(loadCachedTimelineSample(dir.path(), strip).isNull());
}

TEST(TimelineCacheFiles, StoreAThumbnailTheJpegWriterRefusesAsPng)
{
    QTemporaryDir dir;
    const TimelineSampleRequest thumbnail = sampleRequest(QStringLiteral("c").repeated(64), false);
    // JPEG cannot hold a side above 65500 pixels; PNG can.
    const std::atomic_bool cancel = false;
    // The sample counts once, although the first format fails.
    EXPECT_EQ(writePendingSamples({{thumbnail, filled({70000, 1}, Qt::green)}}, dir.path(), cancel), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(thumbnail.key + QStringLiteral(".jpg"))));
    // With no JPEG under this key, the lookup of a thumbnail goes on to the PNG.
    EXPECT_EQ(loadCachedTimelineSample(dir.path(), thumbnail).size(), QSize(70000, 1));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST(TimelineCacheFiles, WriteNothingOnceCancelledAndIgnoreUnreadableFiles)
{
    QTemporaryDir dir;
    const TimelineSampleRequest thumbnail = sampleRequest(QStringLiteral("d").repeated(64), false);
    // Set before the call, so not even the first sample may be written.
    const std::atomic_bool cancel = true;
    EXPECT_EQ(writePendingSamples({{thumbnail, filled({192, 116}, Qt::red)}}, dir.path(), cancel), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    QFile broken(dir.filePath(thumbnail.key + QStringLiteral(".jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closed first, so that the lookup meets the bytes on disk and fails in decoding them, not for
    // want of a file.
    broken.close();
    EXPECT_TRUE(loadCachedTimelineSample(dir.path(), thumbnail).isNull());
}

} // namespace
} // namespace tesk
