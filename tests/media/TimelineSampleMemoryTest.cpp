/*
 * Exercises an in-memory cache of timeline images that can be asked in two ways: by key, through
 * contains() and image(), or by source and time, through nearestFrame() and cachedWaves(). Entries
 * arrive through store(), which charges each image against a shared budget and also notes it in an
 * index for its source. The two paths can disagree, because an index entry may outlive its image,
 * and several tests pin down what a lookup does then. Solid-colour images let a test tell from one
 * pixel which stored entry came back.
 */
#include "media/strip/TimelineSampleMemory.h"

#include <QColor>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Leaves length and wave at their defaults, which makes this a thumbnail request. The default
// source is the same "src" that the lookups below ask for.
TimelineSampleRequest frame(const QString& key, qint64 time, const QString& source = QStringLiteral("src"))
{
    TimelineSampleRequest request;
    request.key = key;
    request.time = time;
    request.sourceId = source;
    return request;
}

// Built on frame(), so strips belong to "src" too; time is the start of the window and length its
// extent, so it covers time up to time + length.
TimelineSampleRequest wave(const QString& key, qint64 time, qint64 length)
{
    TimelineSampleRequest request = frame(key, time);
    request.length = length;
    request.wave = true;
    return request;
}

QImage filled(const QColor& colour, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A null image becomes an invalid QColor, which compares equal to the QColor() that table rows use
// for "nothing found".
QColor colourOf(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

TEST(TimelineSampleMemory, CostsKibOfPixelsAndAtLeastOne)
{
    // Four bytes per pixel, divided by 1024 and rounded down: 100 × 100 × 4 = 40000 bytes gives
    // 39, and 192 × 116 × 4 = 89088 gives exactly 87.
    EXPECT_EQ(TimelineSampleMemory::cost(filled(Qt::red, QSize(100, 100))), 39);
    EXPECT_EQ(TimelineSampleMemory::cost(filled(Qt::red, QSize(192, 116))), 87);
    EXPECT_EQ(TimelineSampleMemory::cost(filled(Qt::red, QSize(192, 24))), 18);
    // Both a null image and a single pixel would round down to 0; the minimum of 1 means that even
    // remembered failures use up budget.
    EXPECT_EQ(TimelineSampleMemory::cost(QImage()), 1);
    EXPECT_EQ(TimelineSampleMemory::cost(filled(Qt::red, QSize(1, 1))), 1);
}

TEST(TimelineSampleMemory, EvictsTheLeastRecentlyUsedWithinTheBudget)
{
    TimelineSampleMemory memory;
    const QImage thumbnail = filled(Qt::red, QSize(192, 116));
    // 753 thumbnails of cost 87 fit 65536; the 754th pushes out the least recent.
    for (int i = 0; i < 753; ++i)
        memory.store(frame(QString::number(i), i), thumbnail);
    EXPECT_TRUE(memory.contains(QStringLiteral("0")));
    EXPECT_FALSE(memory.image(QStringLiteral("0")).isNull()) << "touching 0 makes it the most recent";
    // 753 × 87 = 65511 is in use, so another 87 would reach 65598 and exactly one entry has to go.
    // Since image() refreshed 0, the oldest is now 1.
    memory.store(frame(QStringLiteral("753"), 753), thumbnail);
    EXPECT_TRUE(memory.contains(QStringLiteral("0")));
    EXPECT_FALSE(memory.contains(QStringLiteral("1")));
    EXPECT_TRUE(memory.contains(QStringLiteral("753")));
    // A presence test does not count as use: 2 goes next although it was just tested.
    EXPECT_TRUE(memory.contains(QStringLiteral("2")));
    memory.store(frame(QStringLiteral("754"), 754), thumbnail);
    EXPECT_FALSE(memory.contains(QStringLiteral("2")));
}

TEST(TimelineSampleMemory, KeepsNullImagesAsFailuresAndDropsOversizedOnes)
{
    TimelineSampleMemory memory;
    // A null image records that loading failed, so contains() has to answer true for it; that is
    // what separates a known failure from a key never stored.
    memory.store(frame(QStringLiteral("failed"), 1000), QImage());
    EXPECT_TRUE(memory.contains(QStringLiteral("failed")));
    EXPECT_TRUE(memory.image(QStringLiteral("failed")).isNull());
    EXPECT_TRUE(memory.nearestFrame(QStringLiteral("src"), 1000, 5000).isNull()) << "null images are not indexed";

    // The small image goes in first so that the oversized store has something to replace. 4100 ×
    // 4100 × 4 bytes cost 65664, more than the whole budget of 65536.
    memory.store(frame(QStringLiteral("big"), 0), filled(Qt::red));
    ASSERT_TRUE(memory.contains(QStringLiteral("big")));
    memory.store(frame(QStringLiteral("big"), 0), filled(Qt::red, QSize(4100, 4100)));
    EXPECT_FALSE(memory.contains(QStringLiteral("big"))) << "too large to keep, and the older image is gone";
}

TEST(TimelineSampleMemory, NearestFrameWalksOutwardWithinTheTolerance)
{
    struct Row {
        const char* name;
        qint64 time;
        qint64 tolerance;
        QColor expected;
    };
    TimelineSampleMemory memory;
    memory.store(frame(QStringLiteral("one"), 1000), filled(Qt::red));
    memory.store(frame(QStringLiteral("three"), 3000), filled(Qt::blue));
    // Distances are measured from 1000 (red) and 3000 (blue), and the tolerance is inclusive: 9000
    // lies exactly 6000 after blue and still matches, while 2000 lies 1000 from both and fails
    // with 999. A negative tolerance rejects even an exact hit.
    const Row rows[] = {
        {"equal distances take the earlier", 2000, 2000, Qt::red},
        {"too far from both", 2000, 999, QColor()},
        {"nearer to the later", 2900, 200, Qt::blue},
        {"before the first", 0, 1000, Qt::red},
        {"after the last", 9000, 6000, Qt::blue},
        {"exactly on one", 3000, 0, Qt::blue},
        {"negative tolerance", 3000, -1, QColor()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(colourOf(memory.nearestFrame(QStringLiteral("src"), row.time, row.tolerance)), row.expected);
    }
    EXPECT_TRUE(memory.nearestFrame(QStringLiteral("other"), 1000, 1000).isNull());
}

TEST(TimelineSampleMemory, NearestFrameSkipsEvictedImagesAndKeepsTheNewerKeyOfATime)
{
    TimelineSampleMemory memory;
    memory.store(frame(QStringLiteral("one"), 1000), filled(Qt::red));
    memory.store(frame(QStringLiteral("three"), 3000), filled(Qt::blue));
    // An oversized store drops the key's image while the index still names it.
    memory.store(frame(QStringLiteral("one"), 1000), filled(Qt::red, QSize(4100, 4100)));
    // Red at 1000 would be nearest, only 200 away, but its image is gone, so the search goes on to
    // blue, 1800 away. With a tolerance of 1000 blue is out of reach and nothing is left.
    EXPECT_EQ(colourOf(memory.nearestFrame(QStringLiteral("src"), 1200, 2000)), QColor(Qt::blue));
    EXPECT_TRUE(memory.nearestFrame(QStringLiteral("src"), 1200, 1000).isNull());

    // A different key for the same source and time: the index answers with the one stored last.
    memory.store(frame(QStringLiteral("newer"), 3000), filled(Qt::green));
    EXPECT_EQ(colourOf(memory.nearestFrame(QStringLiteral("src"), 3000, 0)), QColor(Qt::green));
}

TEST(TimelineSampleMemory, CachedWavesCoverTheRangeFinestFirstUntilAGap)
{
    struct Strip {
        const char* key;
        qint64 start;
        qint64 length;
    };
    struct Row {
        const char* name;
        QList<Strip> stored;
        qint64 start;
        qint64 end;
        QList<qint64> starts;
        QList<qint64> lengths;
    };
    // The search moves a position from start towards end. In the second row c (0 to 2000) and a (0
    // to 4000) both cover 1000; the shorter c comes first, a carries on from 2000 and b from 4000
    // past 6000. In the gap row nothing covers 4000, so b is not returned although it lies inside
    // the range.
    const Row rows[] = {
        {"two neighbours", {{"a", 0, 4000}, {"b", 4000, 4000}}, 1000, 6000, {0, 4000}, {4000, 4000}},
        {"the shorter window wins where both cover", {{"a", 0, 4000}, {"b", 4000, 4000}, {"c", 0, 2000}}, 1000, 6000,
            {0, 0, 4000}, {2000, 4000, 4000}},
        {"stops at the first gap", {{"a", 0, 4000}, {"b", 8000, 4000}}, 0, 12000, {0}, {4000}},
        {"nothing covers the start", {{"b", 8000, 4000}}, 0, 12000, {}, {}},
        {"an empty range", {{"a", 0, 4000}}, 2000, 2000, {}, {}},
        {"at most eight",
            {{"0", 0, 1000}, {"1", 1000, 1000}, {"2", 2000, 1000}, {"3", 3000, 1000}, {"4", 4000, 1000},
                {"5", 5000, 1000}, {"6", 6000, 1000}, {"7", 7000, 1000}, {"8", 8000, 1000}, {"9", 9000, 1000}},
            0, 10000, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}, QList<qint64>(8, 1000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh memory for each row, because the rows reuse the same source and keys.
        TimelineSampleMemory memory;
        for (const Strip& strip : row.stored)
            memory.store(wave(QString::fromLatin1(strip.key), strip.start, strip.length), filled(Qt::green));
        QList<qint64> starts;
        QList<qint64> lengths;
        for (const TimelineSampleMemory::WaveImage& found :
            memory.cachedWaves(QStringLiteral("src"), row.start, row.end)) {
            EXPECT_FALSE(found.image.isNull());
            starts.append(found.start);
            lengths.append(found.length);
        }
        EXPECT_EQ(starts, row.starts);
        EXPECT_EQ(lengths, row.lengths);
    }
}

TEST(TimelineSampleMemory, IndexesStayWithinTheirLimits)
{
    TimelineSampleMemory memory;
    const QImage tiny = filled(Qt::red, QSize(1, 1));
    // The inclusive bound stores one frame more than the limit. Each image costs just 1, which
    // keeps the load on the shared budget as small as it can be.
    for (qint64 t = 0; t <= TimelineSampleMemory::framesPerSource; ++t)
        memory.store(frame(QStringLiteral("f%1").arg(t), t), tiny);
    EXPECT_TRUE(memory.nearestFrame(QStringLiteral("src"), 0, 0).isNull()) << "the earliest time went";
    EXPECT_FALSE(memory.nearestFrame(QStringLiteral("src"), 1, 0).isNull());

    TimelineSampleMemory sources;
    for (int s = 0; s <= TimelineSampleMemory::indexedSources; ++s)
        sources.store(frame(QStringLiteral("k%1").arg(s), 0, QStringLiteral("s%1").arg(s)), tiny);
    int indexed = 0;
    // Counts the sources that still answer; one too many was stored, so one must be forgotten.
    // Which one is left open here.
    for (int s = 0; s <= TimelineSampleMemory::indexedSources; ++s)
        indexed += sources.nearestFrame(QStringLiteral("s%1").arg(s), 0, 0).isNull() ? 0 : 1;
    EXPECT_EQ(indexed, TimelineSampleMemory::indexedSources);

    TimelineSampleMemory waves;
    for (qint64 i = 0; i <= TimelineSampleMemory::wavesPerSource; ++i)
        waves.store(wave(QStringLiteral("w%1").arg(i), i * 10, 10), tiny);
    EXPECT_TRUE(waves.cachedWaves(QStringLiteral("src"), 0, 10).isEmpty()) << "the first stored strip went";
    // The second strip covers 10 to 20 exactly, so it answers the whole range alone.
    EXPECT_EQ(waves.cachedWaves(QStringLiteral("src"), 10, 20).size(), 1);
}

} // namespace
} // namespace tesk
