/*
 * Pins down how waiting timeline samples are ordered, grouped into batches and dropped. Requests
 * go in through add(), may be reordered by thumbnailsFirst() or frontForPlayback(), and leave
 * through takeBatch(), whose flag selects the tighter playback limits. The request at the front
 * decides what else may join its batch, and whatever does not fit stays queued for a later call.
 * Keys spell out source, kind and time, so expected orders can be read straight from order().
 */
#include "media/strip/TimelineSampleQueue.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TimelineSampleRequest thumbnail(qint64 time, const QString& source = QStringLiteral("s1"))
{
    TimelineSampleRequest request;
    request.sourceId = source;
    request.time = time;
    request.key = QStringLiteral("%1-f%2").arg(source).arg(time);
    return request;
}

TimelineSampleRequest waveform(qint64 time, qint64 length, const QString& source = QStringLiteral("s1"))
{
    TimelineSampleRequest request = thumbnail(time, source);
    request.wave = true;
    request.length = length;
    // Replaces the key made by thumbnail(); otherwise a waveform and a thumbnail of the same
    // source and time would share one key.
    request.key = QStringLiteral("%1-w%2+%3").arg(source).arg(time).arg(length);
    return request;
}

// The key keeps the thumbnail form and leaves out the canvas, so two animations of one source need
// different times to stay distinct.
TimelineSampleRequest animation(qint64 time, const QString& source, QSize canvas = QSize(1920, 1080))
{
    TimelineSampleRequest request = thumbnail(time, source);
    request.animation = QJsonObject{{QStringLiteral("source"), source}};
    request.canvas = canvas;
    return request;
}

QList<qint64> times(const QList<TimelineSampleRequest>& batch)
{
    QList<qint64> result;
    for (const TimelineSampleRequest& request : batch)
        result.append(request.time);
    return result;
}

TEST(TimelineSampleQueue, BatchesStartAtTheFrontAndTakeLaterSamplesOfItsSource)
{
    struct Row {
        const char* name;
        bool playback;
        QList<qint64> first;
        QList<qint64> second;
    };
    // The front sample is at 0. Idle, everything up to 6000 later joins, sorted by time; in
    // playback the reach is 2000, which leaves out 2500. The second playback batch starts at 6000,
    // the next in line, and 2500 stays behind because it is earlier than that front. The s2 sample
    // joins neither batch.
    const Row rows[] = {
        {"idle: 7000 is more than 6000 after 0", false, {0, 1000, 2500, 6000}, {7000}},
        {"playback: two seconds ahead", true, {0, 1000}, {6000, 7000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineSampleQueue queue;
        for (qint64 t : {0, 6000, 7000, 2500, 1000})
            queue.add(thumbnail(t));
        queue.add(thumbnail(500, QStringLiteral("s2")));
        EXPECT_EQ(times(queue.takeBatch(row.playback)), row.first);
        EXPECT_EQ(times(queue.takeBatch(row.playback)), row.second);
    }
}

TEST(TimelineSampleQueue, WaveformBatchesReachThirtySecondsOrEightDuringPlayback)
{
    struct Row {
        const char* name;
        bool playback;
        QList<qint64> first;
    };
    // The end of a window counts, not its start: 24000 + 4000 = 28000 fits in 30000, but 28000 +
    // 4000 = 32000 does not. In playback 4000 + 4000 = 8000 just fits.
    const Row rows[] = {
        {"idle: windows ending up to 28000", false, {0, 4000, 8000, 12000, 16000, 20000, 24000}},
        {"playback: windows ending up to 8000", true, {0, 4000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineSampleQueue queue;
        for (qint64 t = 0; t <= 28000; t += 4000)
            queue.add(waveform(t, 4000));
        queue.add(thumbnail(4000));
        queue.thumbnailsFirst();
        EXPECT_EQ(times(queue.takeBatch(row.playback)), (QList<qint64>{4000})) << "thumbnails come first";
        const QList<TimelineSampleRequest> batch = queue.takeBatch(row.playback);
        EXPECT_EQ(times(batch), row.first);
        for (const TimelineSampleRequest& request : batch)
            EXPECT_TRUE(request.wave) << "one kind per batch";
    }
}

TEST(TimelineSampleQueue, BatchesHoldAtMostSixteenOrEightDuringPlayback)
{
    for (const bool playback : {false, true}) {
        SCOPED_TRACE(playback ? "playback" : "idle");
        TimelineSampleQueue queue;
        // All 60 samples lie within 590 ms, far inside both time limits, so only the count can end
        // the batch.
        for (qint64 t = 0; t < 60; ++t)
            queue.add(thumbnail(t * 10));
        EXPECT_EQ(queue.takeBatch(playback).size(), playback ? 8 : 16);
    }
}

TEST(TimelineSampleQueue, KeepOnlyDropsUnwantedSamplesAndSkipsStaleKeys)
{
    TimelineSampleQueue queue;
    queue.add(waveform(0, 1000));
    queue.add(thumbnail(0));
    queue.add(thumbnail(100, QStringLiteral("s2")));
    queue.keepOnly([](const QString& key) { return key != QStringLiteral("s1-f0"); });
    // The waveform was added first, yet the surviving thumbnail now stands ahead of it.
    EXPECT_EQ(queue.order(), (QList<QString>{QStringLiteral("s2-f100"), QStringLiteral("s1-w0+1000")}));
    EXPECT_FALSE(queue.hasPendingThumbnail() && queue.isPending(QStringLiteral("s1-f0")));
    EXPECT_TRUE(queue.hasPendingThumbnail());
    // Takes the s2 thumbnail, the last one pending; the waveform differs in kind and source and
    // stays queued.
    queue.takeBatch(false);
    EXPECT_FALSE(queue.hasPendingThumbnail());
}

TEST(TimelineSampleQueue, PlaybackSkipsCodeAnimationsAndCanPutWaveformsFirst)
{
    TimelineSampleQueue onlyAnimations;
    onlyAnimations.add(animation(0, QStringLiteral("a1")));
    // False means that nothing in the queue can run during playback; the animation itself is not
    // removed.
    EXPECT_FALSE(onlyAnimations.frontForPlayback(false));
    EXPECT_EQ(onlyAnimations.takeBatch(false).size(), 1) << "they still run when playback stops";

    TimelineSampleQueue queue;
    queue.add(animation(0, QStringLiteral("a1")));
    queue.add(thumbnail(0));
    queue.add(waveform(0, 1000));
    ASSERT_TRUE(queue.frontForPlayback(false));
    EXPECT_EQ(queue.order().first(), QStringLiteral("s1-f0"));
    ASSERT_TRUE(queue.frontForPlayback(true));
    EXPECT_EQ(queue.order().first(), QStringLiteral("s1-w0+1000"));
}

TEST(TimelineSampleQueue, CodeAnimationBatchesShareACanvasAndGroupBySource)
{
    TimelineSampleQueue queue;
    queue.add(animation(500, QStringLiteral("b")));
    queue.add(animation(900, QStringLiteral("c")));
    queue.add(animation(100, QStringLiteral("a")));
    queue.add(animation(0, QStringLiteral("c"), QSize(1280, 720)));
    queue.add(animation(100, QStringLiteral("b")));
    queue.add(thumbnail(0));
    // The front, b at 500, sets the canvas and stays first even though b at 100 is earlier. Its
    // own source follows, then a and c. The sample c at 0 stays queued because its canvas is 1280
    // × 720, and the s1 thumbnail because it is no animation.
    const QList<TimelineSampleRequest> batch = queue.takeBatch(false);
    QStringList order;
    for (const TimelineSampleRequest& request : batch)
        order.append(request.key);
    EXPECT_EQ(order,
        (QStringList{
            QStringLiteral("b-f500"), QStringLiteral("b-f100"), QStringLiteral("a-f100"), QStringLiteral("c-f900")}));
    EXPECT_EQ(queue.order(), (QList<QString>{QStringLiteral("c-f0"), QStringLiteral("s1-f0")}));
}

} // namespace
} // namespace tesk
