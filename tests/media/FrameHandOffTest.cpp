/*
 * Checks how decoded frames wait between their producer and their consumer: finished images in a
 * shared `Mailbox`, raw video frames in an `InputFrames` queue tied to it. Table rows feed each
 * queue in arrival order and then compare what is left with the mailbox's counters. Both queues
 * hold six entries at most, keep within a KiB budget and judge frames by their distance from the
 * mailbox's target, so the target is set before frames are pushed. The remaining tests cover the
 * choice of the next input frame, the callback gate, the playback tolerance and the source keys.
 */
#include "media/scrub/FrameHandOff.h"
#include "media/scrub/ScrubMailbox.h"

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <gtest/gtest.h>

#include <vector>

namespace tesk::scrub {
namespace {

// An image whose cost is about `kib` KiB (32-bit pixels, 256 per KiB).
QImage imageOf(int kib)
{
    // One row is 256 pixels × 4 bytes = 1024 bytes, so the height is the size in KiB:
    // `imageOf(900)` has 900 rows and costs 900.
    QImage image(256, kib, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

// Each result spans 33 ms from its start, about one frame at 30 fps, so it covers a target up to
// 33 ms later. Epoch 0 matches the target made by `targetAt`; any other value makes the result
// stale.
FrameResult result(const char* path, qint64 startMs, int kib = 1, int quality = 0, quint64 epoch = 0)
{
    return {QString::fromUtf8(path), startMs, startMs + 33, imageOf(kib), 1, quality, epoch};
}

Target targetAt(const char* path, qint64 timeMs)
{
    Target target;
    target.path = QString::fromUtf8(path);
    target.timeMs = timeMs;
    target.active = true;
    return target;
}

// One table row: the results are published in the order given, and the counters are compared after
// the last one. `coalesced` counts results replaced or pushed out of the queue, `stale` those
// refused for their epoch.
struct ResultCase {
    const char* name;
    Target target;
    int budgetKiB;
    std::vector<FrameResult> published;
    // Starts (and paths) left queued, in queue order.
    std::vector<std::pair<const char*, qint64>> left;
    int coalesced;
    int stale;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in a failure, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const ResultCase& value, std::ostream* out)
{
    *out << value.name;
}

class ResultQueue : public ::testing::TestWithParam<ResultCase> { };

TEST_P(ResultQueue, BoundsAndCoalesces)
{
    const ResultCase& row = GetParam();
    Mailbox mailbox;
    mailbox.target = row.target;
    mailbox.budgetKiB = row.budgetKiB;
    for (const FrameResult& published : row.published)
        publishResult(mailbox, published);
    // Must be an assertion that stops the test: the loop below indexes the queue by the expected
    // size.
    ASSERT_EQ(mailbox.results.size(), static_cast<qsizetype>(row.left.size()));
    // Adds up the cost of the images really queued, so that the running total `queuedKiB` is
    // caught if a replacement or a drop forgets to subtract the old image.
    qint64 kib = 0;
    for (std::size_t index = 0; index < row.left.size(); ++index) {
        EXPECT_EQ(mailbox.results[static_cast<qsizetype>(index)].path, QString::fromUtf8(row.left[index].first));
        EXPECT_EQ(mailbox.results[static_cast<qsizetype>(index)].startMs, row.left[index].second) << index;
        kib += imageCostKiB(mailbox.results[static_cast<qsizetype>(index)].image);
    }
    EXPECT_EQ(mailbox.queuedKiB, kib);
    EXPECT_EQ(mailbox.coalescedFrames.load(), row.coalesced);
    EXPECT_EQ(mailbox.staleDrops.load(), row.stale);
}

// With target 100, the seventh result pushes out start 300, 200 ms away, though it was published
// second. With target 10, starts 0 to 6 all cover it, so the first published leaves. Path outranks
// distance: "b" at 0 goes before "a" at 900. Two images of 900 KiB exceed 1024 and one goes, but a
// single one of 2000 stays, so the budget never empties the queue. The names become test names and
// must be unique, with letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Table, ResultQueue,
    ::testing::Values(ResultCase{"sameStartReplacesTheQueuedOne", targetAt("a", 0), 131072,
                          {result("a", 0), result("a", 0)}, {{"a", 0}}, 1, 0},
        ResultCase{"otherQualityIsKeptBeside", targetAt("a", 0), 131072, {result("a", 0), result("a", 0, 1, 2)},
            {{"a", 0}, {"a", 0}}, 0, 0},
        ResultCase{"seventhDropsTheFarthestFromTheTarget", targetAt("a", 100), 131072,
            {result("a", 100), result("a", 300), result("a", 133), result("a", 166), result("a", 200), result("a", 233),
                result("a", 266)},
            {{"a", 100}, {"a", 133}, {"a", 166}, {"a", 200}, {"a", 233}, {"a", 266}}, 1, 0},
        ResultCase{"coveringResultsGoOldestFirst", targetAt("a", 10), 131072,
            {result("a", 0), result("a", 1), result("a", 2), result("a", 3), result("a", 4), result("a", 5),
                result("a", 6)},
            {{"a", 1}, {"a", 2}, {"a", 3}, {"a", 4}, {"a", 5}, {"a", 6}}, 1, 0},
        ResultCase{"anotherFileGoesFirstEvenWhenNearer", targetAt("a", 0), 131072,
            {result("b", 0), result("a", 900), result("a", 0), result("a", 33), result("a", 66), result("a", 99),
                result("a", 132)},
            {{"a", 900}, {"a", 0}, {"a", 33}, {"a", 66}, {"a", 99}, {"a", 132}}, 1, 0},
        ResultCase{"twoLargeOnesOverTheBudgetKeepOne", targetAt("a", 0), 1024,
            {result("a", 0, 900), result("a", 500, 900)}, {{"a", 0}}, 1, 0},
        ResultCase{"oneResultOverTheLimitStays", targetAt("a", 0), 1024, {result("a", 0, 2000)}, {{"a", 0}}, 0, 0},
        ResultCase{"otherEpochIsStaleAndNeverQueued", targetAt("a", 0), 131072, {result("a", 0, 1, 0, 7)}, {}, 0, 1}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// `publishResult` returns true when the caller has to post a drain. Only the first result does so;
// later ones ride on the drain already pending.
TEST(ResultQueue, OneDrainIsPostedUntilTheQueueIsTaken)
{
    Mailbox mailbox;
    mailbox.target = targetAt("a", 0);
    EXPECT_TRUE(publishResult(mailbox, result("a", 0)));
    EXPECT_FALSE(publishResult(mailbox, result("a", 33)));
    // Plays the part of the consumer, which clears the flag when it takes the queue. The next
    // publish must then ask for a drain again, or its result would wait unseen.
    mailbox.drainPosted = false;
    EXPECT_TRUE(publishResult(mailbox, result("a", 66)));
}

// Times are in microseconds, as `QVideoFrame` holds them, while targets and expected starts are in
// milliseconds. An end of -1 means that the end is unknown.
QVideoFrame frameAt(qint64 startUs, qint64 endUs = -1, QSize size = QSize(16, 16))
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    frame.setStartTime(startUs);
    frame.setEndTime(endUs);
    return frame;
}

// `arriving` is in microseconds and `leftStartsMs` in milliseconds; the queue converts between
// them.
struct InputCase {
    const char* name;
    qint64 targetMs;
    int budgetKiB;
    std::vector<QVideoFrame> arriving;
    std::vector<qint64> leftStartsMs;
    int coalesced;
};

void PrintTo(const InputCase& value, std::ostream* out)
{
    *out << value.name;
}

class InputQueue : public ::testing::TestWithParam<InputCase> { };

TEST_P(InputQueue, BoundsAndCoalesces)
{
    const InputCase& row = GetParam();
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->target = targetAt("a", row.targetMs);
    mailbox->budgetKiB = row.budgetKiB;
    // The second argument is the queue's epoch; 0 equals the epoch of the target, so no frame is
    // refused as outdated.
    InputFrames queue(mailbox, 0);
    int drains = 0;
    for (const QVideoFrame& frame : row.arriving)
        drains += queueInputFrame(queue, frame) ? 1 : 0;
    // Nothing drains the queue during the loop, so just one of the calls may ask for a drain,
    // however many frames arrive or are dropped.
    EXPECT_EQ(drains, 1);
    ASSERT_EQ(queue.frames.size(), static_cast<qsizetype>(row.leftStartsMs.size()));
    for (std::size_t index = 0; index < row.leftStartsMs.size(); ++index)
        EXPECT_EQ(inputFrameStartMs(queue.frames[static_cast<qsizetype>(index)]), row.leftStartsMs[index]) << index;
    EXPECT_EQ(mailbox->inputQueuedFrames.load(), static_cast<int>(row.leftStartsMs.size()));
    EXPECT_EQ(mailbox->inputCoalescedFrames.load(), row.coalesced);
}

// Starts of 0 and 500 µs both fall in millisecond 0, so they count as the same frame. At four
// bytes a pixel, 640×360 is 900 KiB: two exceed the 1024 budget and the one nearer the target
// stays. A 1920×1080 frame is 8100 KiB and stays because it is alone.
INSTANTIATE_TEST_SUITE_P(Table, InputQueue,
    ::testing::Values(InputCase{"sameStartReplaces", 0, 131072, {frameAt(0), frameAt(500)}, {0}, 1},
        InputCase{"seventhDropsTheFarthest", 100, 131072,
            {frameAt(100000, 133000), frameAt(400000), frameAt(133000), frameAt(166000), frameAt(200000),
                frameAt(233000), frameAt(266000)},
            {100, 133, 166, 200, 233, 266}, 1},
        InputCase{"largeFramesOverTheBudgetKeepOne", 0, 1024,
            {frameAt(0, -1, QSize(640, 360)), frameAt(40000, -1, QSize(640, 360))}, {0}, 1},
        InputCase{"oneLargeFrameStays", 0, 1024, {frameAt(0, -1, QSize(1920, 1080))}, {0}, 0}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// The queue belongs to epoch 1 while the target has moved on to 2. The refused frame asks for no
// drain and is counted as coalesced, not in `staleDrops`, which is for results.
TEST(InputQueue, AFrameOfAnOlderEpochIsDropped)
{
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->target = targetAt("a", 0);
    mailbox->target.epoch = 2;
    InputFrames queue(mailbox, 1);
    EXPECT_FALSE(queueInputFrame(queue, frameAt(0)));
    EXPECT_TRUE(queue.frames.isEmpty());
    EXPECT_EQ(mailbox->inputCoalescedFrames.load(), 1);
    EXPECT_EQ(mailbox->inputQueuedFrames.load(), 0);
}

// The count of queued input frames lives in the shared mailbox and outlives each queue, so a queue
// destroyed with frames inside has to subtract them.
TEST(InputQueue, DestroyingAQueueTakesItsFramesOffTheCount)
{
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->target = targetAt("a", 0);
    {
        InputFrames queue(mailbox, 0);
        queueInputFrame(queue, frameAt(0));
        queueInputFrame(queue, frameAt(40000));
        EXPECT_EQ(mailbox->inputQueuedFrames.load(), 2);
    }
    EXPECT_EQ(mailbox->inputQueuedFrames.load(), 0);
}

struct TakeCase {
    const char* name;
    std::vector<QVideoFrame> queued;
    qint64 referenceMs;
    qint64 takenStartMs;
};

void PrintTo(const TakeCase& value, std::ostream* out)
{
    *out << value.name;
}

class TakeRule : public ::testing::TestWithParam<TakeCase> { };

TEST_P(TakeRule, TakesTheBestFrame)
{
    const TakeCase& row = GetParam();
    auto mailbox = std::make_shared<Mailbox>();
    InputFrames queue(mailbox, 0);
    for (const QVideoFrame& frame : row.queued) {
        // Appends directly, past `queueInputFrame`, so that no frame is merged or dropped before
        // the choice. The counter is then raised by hand, because taking a frame lowers it.
        queue.frames.append(frame);
        ++mailbox->inputQueuedFrames;
    }
    const QVideoFrame taken = takeInputFrame(queue, row.referenceMs);
    ASSERT_TRUE(taken.isValid());
    EXPECT_EQ(inputFrameStartMs(taken), row.takenStartMs);
    EXPECT_EQ(queue.frames.size(), static_cast<qsizetype>(row.queued.size()) - 1);
    EXPECT_EQ(mailbox->inputQueuedFrames.load(), static_cast<int>(row.queued.size()) - 1);
}

// Reference 40 lies inside 33–66, so that frame wins. At 70 nothing covers, and start 100 is 30
// away against 70 for start 0. At 50 both starts are 50 away and the earlier wins. A start of 999
// µs is cut to 0 ms and so covers reference 0.
INSTANTIATE_TEST_SUITE_P(Table, TakeRule,
    ::testing::Values(TakeCase{"coveringFrameWins", {frameAt(0, 33000), frameAt(33000, 66000)}, 40, 33},
        TakeCase{"nearestStartWithoutCover", {frameAt(0, 10000), frameAt(100000, 110000)}, 70, 100},
        TakeCase{"earliestOnATie", {frameAt(0, 10000), frameAt(100000, 110000)}, 50, 0},
        TakeCase{"startBelowAMillisecondCountsAsZero", {frameAt(999, 10000), frameAt(20000, 30000)}, 0, 0},
        TakeCase{"frameWithoutEndCoversItsFirstMillisecond", {frameAt(40000), frameAt(80000)}, 40, 40}),
    [](const ::testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

// A `GateVisit` counts itself in `inFlight` for its scope, if the gate is open.
TEST(CallbackGate, AClosedGateTurnsCallbacksAway)
{
    CallbackGate gate;
    {
        const GateVisit visit(gate);
        EXPECT_TRUE(visit.admitted());
        EXPECT_EQ(gate.inFlight, 1);
    }
    EXPECT_EQ(gate.inFlight, 0);
    closeGate(gate);
    const GateVisit late(gate);
    EXPECT_FALSE(late.admitted());
    EXPECT_EQ(gate.inFlight, 0);
    // `late` is still alive here, yet the wait has to return, since a refused visit is not
    // counted.
    waitGateDrained(gate);
}

struct ToleranceCase {
    const char* name;
    double fps;
    double rate;
    qint64 toleranceMs;
};

void PrintTo(const ToleranceCase& value, std::ostream* out)
{
    *out << value.name;
}

class PlaybackTolerance : public ::testing::TestWithParam<ToleranceCase> { };

TEST_P(PlaybackTolerance, IsTwoFramesScaledByFastRates)
{
    Target target;
    target.fps = GetParam().fps;
    target.rate = GetParam().rate;
    EXPECT_EQ(playbackTolerance(target), GetParam().toleranceMs);
}

// Two frames at 30 fps last 2 × 1000 / 30 = 66.7, rounded to 67; at double speed, in either
// direction, 133. At 60 fps the result would be 33, so the floor of 40 applies. An fps of 0 gives
// 2000, as 1 fps would.
INSTANTIATE_TEST_SUITE_P(Table, PlaybackTolerance,
    ::testing::Values(ToleranceCase{"thirtyFps", 30.0, 1.0, 67}, ToleranceCase{"sixtyFpsFloorsAtForty", 60.0, 1.0, 40},
        ToleranceCase{"doubleRate", 30.0, 2.0, 133}, ToleranceCase{"reverseDoubleRate", 30.0, -2.0, 133},
        ToleranceCase{"slowRateCountsAsOne", 30.0, 0.5, 67}, ToleranceCase{"unknownFps", 0.0, 1.0, 2000}),
    [](const ::testing::TestParamInfo<ToleranceCase>& info) { return std::string(info.param.name); });

// The key joins path and quality with the control character 0x1F, so one file gets a separate
// source per quality. A null image still costs 1, and quality numbers past 3 keep the height of 3.
TEST(ScrubKeys, QualitiesNeverShareASource)
{
    EXPECT_EQ(sourceKey(QStringLiteral("/a.mp4"), 2), QStringLiteral("/a.mp4") + QChar(0x1F) + QStringLiteral("2"));
    EXPECT_NE(sourceKey(QStringLiteral("/a.mp4"), 0), sourceKey(QStringLiteral("/a.mp4"), 1));
    EXPECT_EQ(imageCostKiB(QImage()), 1);
    EXPECT_EQ(imageCostKiB(imageOf(10)), 10);
    EXPECT_EQ(qualityMaxHeight(0), 0);
    EXPECT_EQ(qualityMaxHeight(1), 720);
    EXPECT_EQ(qualityMaxHeight(3), 240);
    EXPECT_EQ(qualityMaxHeight(7), 240);
}

} // namespace
} // namespace tesk::scrub
