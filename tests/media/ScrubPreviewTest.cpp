/*
 * Exercises the scrubbing preview from outside: a request names a file, a time and a rate, and a
 * frame is shown at once from the cache or later by a worker thread. Deliveries from the worker
 * need this thread's event loop, so the tests wait with qWaitFor() or qWait() and check without
 * waiting where an answer must be immediate. Grey test clips carry the frame number in their
 * brightness, which lets a picture be checked apart from its reported position. Counters from
 * diagnostics() tell whether the cache, a seek or a new decoder did the work. Most tests let the
 * play-ahead settle before they compare such counters.
 */
#include "media/scrub/ScrubPreview.h"
#include "MediaFixtures.h"
#include "media/VideoFrameImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tesk {
namespace {

using testing::MediaFixtures;

// A frame at 30 per second lasts 33.3 ms; rounding up leaves no gap between neighbouring frames.
constexpr qint64 kFrameMs = 34;
// An upper bound of every wait for decoding work: a fresh decoder on a busy machine may take
// many seconds.
constexpr int kPatienceMs = 60000;

// An unknown key reads as 0, so a mistyped one raises no error and can even satisfy a check for
// "at most" or "unchanged".
int counter(const ScrubPreview& preview, const char* key)
{
    return preview.diagnostics().value(QString::fromLatin1(key)).toInt();
}

// Waits until the frame on show covers the time, i.e. the scrub is answered exactly.
bool showsFrameCovering(const ScrubPreview& preview, const QString& path, qint64 timeMs)
{
    return QTest::qWaitFor(
        [&] {
            // At 30 frames per second a request for 450 ms is met by frame 13 at 433 ms, as 433 <=
            // 450 < 467. A position of -1 means that no frame is shown.
            return preview.frameSource() == path && preview.framePosition() >= 0 && preview.framePosition() <= timeMs
                && timeMs < preview.framePosition() + kFrameMs;
        },
        kPatienceMs);
}

// Waits until the worker has stopped converting frames (its play-ahead is done).
void settle(const ScrubPreview& preview)
{
    // Starting at -1 rules out a match in the first round, so at least one pause of 150 ms passes.
    // After 50 rounds, about 7.5 seconds, it returns even if the count still moves.
    int last = -1;
    for (int round = 0; round < 50; ++round) {
        const int now = counter(preview, "convertedFrames");
        if (now == last)
            return;
        last = now;
        QTest::qWait(150);
    }
}

int expectedFrame(qint64 timeMs)
{
    // Rounds down to the frame already on show at that time: 450 * 30 / 1000 is 13.5 and gives 13.
    return static_cast<int>(timeMs * 30 / 1000);
}

TEST(ScrubPreview, ScrubsForwardAndBackwardToTheFrameCoveringEachTime)
{
    const QString path = MediaFixtures::greyRamp();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(path.contains(MediaFixtures::nonAsciiFolderName()));
    ScrubPreview preview;
    QSignalSpy failures(&preview, &ScrubPreview::failed);
    // The times climb and then fall, so backward seeks are covered too, and one decoder has to
    // serve the whole path.
    for (const qint64 timeMs : {100, 450, 820, 1210, 1650, 1990, 1400, 990, 610, 250, 0}) {
        preview.request(path, timeMs, 30.0, false, 1.0);
        ASSERT_TRUE(showsFrameCovering(preview, path, timeMs))
            << "time " << timeMs << " shows " << preview.framePosition();
        EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), expectedFrame(timeMs)) << "time " << timeMs;
        EXPECT_EQ(preview.frameSize(), QSize(64, 48));
        EXPECT_LT(counter(preview, "frameErrorMs"), kFrameMs);
    }
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(preview.decoderLoads(), 1);
    EXPECT_GT(preview.seekRequests(), 0);
    EXPECT_GT(counter(preview, "maxExactLatencyUs"), 0);
}

TEST(ScrubPreview, PlayAheadIsCachedAndACacheHitAnswersWithoutTheWorker)
{
    const QString path = MediaFixtures::greyRamp();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    preview.request(path, 500, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 500));
    // The following frames must be in the cache before the counters are noted, or late play-ahead
    // work would look like work for the new requests.
    settle(preview);
    EXPECT_GT(preview.cacheKiB(), 0);
    const int seeks = preview.seekRequests();
    const int converted = counter(preview, "convertedFrames");
    const int deliveries = counter(preview, "guiDeliveries");
    QSignalSpy changed(&preview, &ScrubPreview::frameChanged);
    // Frames 16 to 20 follow frame 15 in the play-ahead window of six frames.
    for (int frame = 16; frame <= 20; ++frame) {
        // Aims 5 ms into the frame: for frame 16 that is 533 + 5 = 538 ms, clear of the rounded
        // border at 533.3 ms.
        const qint64 timeMs = frame * 1000 / 30 + 5;
        const int hits = preview.cacheHits();
        preview.request(path, timeMs, 30.0, false, 1.0);
        // No event loop runs between the request and this check, so the picture must have been set
        // inside request() itself.
        EXPECT_EQ(preview.cacheHits(), hits + 1) << "frame " << frame;
        EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), frame);
        EXPECT_LE(preview.framePosition(), timeMs);
    }
    EXPECT_EQ(changed.count(), 5);
    // Leaves time for a needless request to reach the worker and show up in the counters below.
    QTest::qWait(300);
    EXPECT_EQ(preview.seekRequests(), seeks);
    EXPECT_EQ(counter(preview, "convertedFrames"), converted);
    EXPECT_EQ(counter(preview, "guiDeliveries"), deliveries);
}

TEST(ScrubPreview, AStillImageIsPublishedOnceForAllTimes)
{
    const QString path = MediaFixtures::nonAsciiPng();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    preview.request(path, 5000, 30.0, true, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.frameSource() == path; }, kPatienceMs));
    // A still is filed under time 0 whatever time was asked for, so 5000 and later 1234 find the
    // same cache entry.
    EXPECT_EQ(preview.framePosition(), 0);
    EXPECT_EQ(preview.frameSize(), QSize(640, 360));
    QTest::qWait(200);
    EXPECT_EQ(preview.decodedFrames(), 1);
    // Stills are read without opening a video decoder.
    EXPECT_EQ(preview.decoderLoads(), 0);
    // cancel() takes the frame off show but keeps the cache, which is why the next request is a
    // hit with no second decode.
    preview.cancel();
    EXPECT_TRUE(preview.frameImage().isNull());
    preview.request(path, 1234, 30.0, true, 1.0);
    EXPECT_EQ(preview.cacheHits(), 1);
    EXPECT_EQ(preview.frameSource(), path);
    QTest::qWait(200);
    EXPECT_EQ(preview.decodedFrames(), 1);
}

TEST(ScrubPreview, QualityScalesFramesAndARepeatedQualityChangesNothing)
{
    const QString path = MediaFixtures::longGroupClip();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    preview.setQuality(2);
    EXPECT_EQ(preview.quality(), 2);
    preview.request(path, 200, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 200));
    // The clip is 1280x720. Quality 2 gives a height of 480 and 1280 * 480 / 720 = 853; quality 3
    // gives 240 and a width of 426.7, rounded to 427.
    EXPECT_EQ(preview.frameSize(), QSize(853, 480));
    // A change clears the frame and sends the request again at the new size.
    QSignalSpy changed(&preview, &ScrubPreview::frameChanged);
    preview.setQuality(7);
    // Levels are held to the range 0 to 3, so 7 becomes 3 and -1 becomes 0, the full size.
    EXPECT_EQ(preview.quality(), 3);
    // Exactly one change so far, the cleared frame; the rescaled one can't arrive until the event
    // loop runs.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(preview.frameImage().isNull());
    ASSERT_TRUE(showsFrameCovering(preview, path, 200));
    EXPECT_EQ(preview.frameSize(), QSize(427, 240));
    const int before = changed.count();
    preview.setQuality(3);
    EXPECT_EQ(changed.count(), before);
    preview.setQuality(-1);
    EXPECT_EQ(preview.quality(), 0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 200));
    EXPECT_EQ(preview.frameSize(), QSize(1280, 720));
}

TEST(ScrubPreview, FourFilesLeaveThreeDecodersDroppingTheOldest)
{
    const std::vector<QString> files{MediaFixtures::greyRamp(), MediaFixtures::silentVideo(),
        MediaFixtures::videoWithSound(), MediaFixtures::nonAsciiVideo()};
    for (const QString& file : files)
        ASSERT_FALSE(file.isEmpty());
    ScrubPreview preview;
    for (const QString& file : files) {
        preview.request(file, 0, 25.0, false, 1.0);
        ASSERT_TRUE(showsFrameCovering(preview, file, 0)) << file.toStdString();
    }
    EXPECT_EQ(preview.decoderLoads(), 4);
    // The three newest stay open.
    for (std::size_t index = 1; index < files.size(); ++index) {
        // Time 800 is far from the frames fetched around 0. Asking for 0 again could be answered
        // by the cache and would prove nothing about open decoders.
        preview.request(files[index], 800, 25.0, false, 1.0);
        ASSERT_TRUE(showsFrameCovering(preview, files[index], 800)) << files[index].toStdString();
    }
    EXPECT_EQ(preview.decoderLoads(), 4);
    preview.request(files[0], 800, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, files[0], 800));
    // The first file's decoder was dropped for the fourth, so coming back to it costs a fifth
    // load.
    EXPECT_EQ(preview.decoderLoads(), 5);
}

// A request that repeats the current one changes nothing; one that differs looks the
// cache up again. Rates and times are clamped before they are compared.
struct RepeatCase {
    const char* name;
    qint64 firstMs;
    double firstRate;
    qint64 secondMs;
    double secondRate;
    bool still;
    // True when the second request equals the first after clamping, so that no cache lookup is
    // expected.
    bool repeated;
};

// Makes GoogleTest print the row's name in place of the raw bytes of the struct.
void PrintTo(const RepeatCase& value, std::ostream* out)
{
    *out << value.name;
}

class ScrubPreviewRepeat : public ::testing::TestWithParam<RepeatCase> { };

TEST_P(ScrubPreviewRepeat, RepeatsChangeNothing)
{
    const RepeatCase& row = GetParam();
    const QString path = row.still ? MediaFixtures::png() : MediaFixtures::greyRamp();
    ScrubPreview preview;
    // Brings the frame into the cache first. The times 20 and 21 fall in the same frame, so a
    // lookup by a later request shows up as a hit.
    preview.request(path, 10, 30.0, row.still, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.frameSource() == path; }, kPatienceMs));
    ASSERT_TRUE(showsFrameCovering(preview, path, 10) || row.still);
    preview.request(path, row.firstMs, 30.0, row.still, row.firstRate);
    const int hits = preview.cacheHits();
    const int requests = counter(preview, "requests");
    preview.request(path, row.secondMs, 30.0, row.still, row.secondRate);
    // Hits serve as the measure of a lookup: a repeat returns before it reaches the cache, while
    // the request counter rises in both cases.
    EXPECT_EQ(preview.cacheHits(), row.repeated ? hits : hits + 1);
    EXPECT_EQ(counter(preview, "requests"), requests + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrubPreviewRepeat,
    ::testing::Values(RepeatCase{"sameRequest", 20, 1.0, 20, 1.0, false, true},
        RepeatCase{"otherTime", 20, 1.0, 21, 1.0, false, false},
        RepeatCase{"otherRate", 20, 2.0, 20, 3.0, false, false},
        RepeatCase{"zeroRateIsATenth", 20, 0.0, 20, 0.1, false, true},
        RepeatCase{"smallReverseRateIsMinusATenth", 20, -0.05, 20, -0.1, false, true},
        RepeatCase{"notANumberIsOne", 20, std::nan(""), 20, 1.0, false, true},
        RepeatCase{"fastRateStopsAtTen", 20, 25.0, 20, 10.0, false, true},
        RepeatCase{"negativeTimeIsZero", -5, 1.0, 0, 1.0, false, true},
        RepeatCase{"stillImageTimeIsZero", 5000, 1.0, 300, 1.0, true, true}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST(ScrubPreview, PlaybackOnlyMovesForwardUntilTheClockJumpsBack)
{
    const QString path = MediaFixtures::greyRamp();
    ScrubPreview preview;
    preview.setPlaybackActive(true);
    std::vector<qint64> shown;
    const auto record = QObject::connect(&preview, &ScrubPreview::frameChanged, [&] {
        // A cleared frame is announced too, with position -1, and would break the sorted order if
        // it were recorded.
        if (preview.framePosition() >= 0)
            shown.push_back(preview.framePosition());
    });
    // Plays a clock in near real time, one request per 33 ms. The checks after it are loose
    // because a busy machine may skip frames.
    for (qint64 clockMs = 0; clockMs <= 1200; clockMs += 33) {
        preview.request(path, clockMs, 30.0, false, 1.0);
        QTest::qWait(33);
    }
    ASSERT_GE(shown.size(), 5u);
    ASSERT_GT(shown.back(), 400);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    const qint64 reached = shown.back();
    // The picture on show is the frame its position names.
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()),
        static_cast<int>(std::lround(static_cast<double>(reached) * 30.0 / 1000.0)));
    // More than 250 ms back: earlier frames show again as the clock runs on from there.
    for (qint64 clockMs = 200; clockMs <= 800; clockMs += 33) {
        // Ends as soon as a frame more than 250 ms behind the old end is on show; were the clock
        // left to run on, later frames could replace it.
        preview.request(path, clockMs, 30.0, false, 1.0);
        QTest::qWait(33);
        if (preview.framePosition() >= 0 && preview.framePosition() + 250 < reached)
            break;
    }
    EXPECT_GE(preview.framePosition(), 0);
    EXPECT_LT(preview.framePosition() + 250, reached) << "reached " << reached;
    QObject::disconnect(record);
}

TEST(ScrubPreview, AnotherFileClearsTheFrameAtOnce)
{
    const QString first = MediaFixtures::greyRamp();
    const QString second = MediaFixtures::silentVideo();
    ScrubPreview preview;
    preview.request(first, 300, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, first, 300));
    QSignalSpy changed(&preview, &ScrubPreview::frameChanged);
    preview.request(second, 300, 24.0, false, 1.0);
    // Checked before the event loop runs: the old file's picture must go during request(), so it
    // is never shown under the new file's name.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(preview.frameSource().isEmpty());
    EXPECT_EQ(preview.framePosition(), -1);
    EXPECT_EQ(counter(preview, "frameErrorMs"), -1);
}

TEST(ScrubPreview, ClearCacheClosesTheDecodersOfTheOldEpoch)
{
    const QString path = MediaFixtures::greyRamp();
    ScrubPreview preview;
    preview.request(path, 300, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 300));
    // A play-ahead still running could fill the cache again and blur the check for 0.
    settle(preview);
    preview.clearCache();
    EXPECT_EQ(preview.cacheKiB(), 0);
    EXPECT_TRUE(preview.frameImage().isNull());
    const int hits = preview.cacheHits();
    preview.request(path, 300, 30.0, false, 1.0);
    EXPECT_EQ(preview.cacheHits(), hits);
    ASSERT_TRUE(showsFrameCovering(preview, path, 300));
    // The second load shows that clearing closes the decoder as well as dropping its pictures.
    EXPECT_EQ(preview.decoderLoads(), 2);
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 9);
}

// A resting preview holds no player and no cached frame, still shows its frame, and the next
// scrub opens a player again for the right frame.
TEST(ScrubPreview, RestClosesThePlayersAndTheNextScrubShowsTheRightFrame)
{
    const QString path = MediaFixtures::greyRamp();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    preview.request(path, 300, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 300));
    settle(preview);
    EXPECT_EQ(preview.openDecoders(), 1);
    EXPECT_GT(preview.cacheKiB(), 0);
    QSignalSpy changed(&preview, &ScrubPreview::frameChanged);
    preview.rest();
    // The players belong to the worker, so they close some time after rest() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.openDecoders() == 0 && preview.cacheKiB() == 0; }, kPatienceMs));
    // Resting must not touch the picture: no announcement, and the same frame 9 as before.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(preview.frameSource(), path);
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 9);
    // Frame 10 was in the play-ahead before the rest: now it is decoded again.
    const int hits = preview.cacheHits();
    preview.request(path, 340, 30.0, false, 1.0);
    EXPECT_EQ(preview.cacheHits(), hits);
    ASSERT_TRUE(showsFrameCovering(preview, path, 340));
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 10);
    preview.request(path, 1500, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 1500));
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 45);
    // One load before the rest and one after it; the jump to 1500 ms uses the reopened player.
    EXPECT_EQ(preview.decoderLoads(), 2);
    EXPECT_EQ(preview.openDecoders(), 1);
}

// The rest comes by itself once requests stop, never under a request still waiting for its
// frame: with a delay shorter than any decode, the first frame still arrives.
TEST(ScrubPreview, RestsByItselfOnceRequestsStop)
{
    const QString path = MediaFixtures::greyRamp();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    // With 1 ms the rest falls due long before the first frame can be decoded, which puts the
    // waiting request to the test.
    preview.setRestAfterMs(1);
    preview.request(path, 700, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 700));
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 21);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.openDecoders() == 0 && preview.cacheKiB() == 0; }, kPatienceMs));
    EXPECT_EQ(preview.frameSource(), path);
    preview.request(path, 100, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 100));
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 3);
}

// A rest asked for while a request waits changes nothing: the frame still comes.
TEST(ScrubPreview, ARestUnderAWaitingRequestKeepsItsPlayer)
{
    const QString path = MediaFixtures::greyRamp();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    preview.request(path, 1200, 30.0, false, 1.0);
    preview.rest();
    ASSERT_TRUE(showsFrameCovering(preview, path, 1200));
    EXPECT_EQ(MediaFixtures::greyFrameNumber(preview.frameImage()), 36);
    // A single load proves that the player was kept and not closed and opened again.
    EXPECT_EQ(preview.decoderLoads(), 1);
}

TEST(ScrubPreview, ASeekOvertakenByANewerRequestIsAbandonedAndCounted)
{
    const QString path = MediaFixtures::longGroupClip();
    ASSERT_FALSE(path.isEmpty());
    // A loaded machine can let the far seek finish before this thread asks again; the overtaking
    // is then tried on a fresh preview, a few times at most. A preview that never abandons an
    // overtaken seek fails every try.
    int superseded = 0;
    for (int attempt = 0; attempt < 4 && superseded == 0; ++attempt) {
        ScrubPreview preview;
        preview.request(path, 0, 30.0, false, 1.0);
        ASSERT_TRUE(showsFrameCovering(preview, path, 0));
        // With the play-ahead finished, a rise in the seek count can only come from the far
        // request.
        settle(preview);
        // Far into the only group of pictures: the decoder works through every frame before it.
        // The newer request comes once that seek runs, not after a guess at when it starts.
        const int seeks = preview.seekRequests();
        preview.request(path, 3900, 30.0, false, 1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.seekRequests() > seeks; }, kPatienceMs));
        preview.request(path, 2500, 30.0, false, 1.0);
        ASSERT_TRUE(showsFrameCovering(preview, path, 2500));
        superseded = counter(preview, "supersededSeeks");
    }
    EXPECT_GE(superseded, 1);
}

// The file is given as a function because fixtures are made when a test runs, while the table is
// built before that. A null message means that some text is required but its wording is left open.
struct Broken {
    const char* name;
    QString (*file)();
    const char* message;
};

void PrintTo(const Broken& value, std::ostream* out)
{
    *out << value.name;
}

// The path is never created. Its name holds a space and non-ASCII characters, so the failure must
// report it unchanged.
QString missingClip()
{
    return MediaFixtures::folder() + QStringLiteral("/没有 这个.mp4");
}

class ScrubPreviewFailure : public ::testing::TestWithParam<Broken> { };

TEST_P(ScrubPreviewFailure, IsReportedForTheCurrentRequest)
{
    const QString path = GetParam().file();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    QSignalSpy failures(&preview, &ScrubPreview::failed);
    preview.request(path, 100, 30.0, false, 1.0);
    // wait() only notices signals emitted after it starts, so the failure has to arrive through
    // the event loop and not from within request().
    ASSERT_TRUE(failures.wait(kPatienceMs));
    EXPECT_EQ(failures.at(0).at(0).toString(), path);
    const QString message = failures.at(0).at(1).toString();
    EXPECT_FALSE(message.isEmpty());
    if (GetParam().message != nullptr) {
        EXPECT_EQ(message, QString::fromUtf8(GetParam().message));
    }
    // A little longer, to catch a second report of the same failure.
    QTest::qWait(100);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_TRUE(preview.frameImage().isNull());
}

INSTANTIATE_TEST_SUITE_P(Files, ScrubPreviewFailure,
    ::testing::Values(Broken{"missing", &missingClip, "文件不存在或不是普通文件。"},
        Broken{"folder", &MediaFixtures::folder, "文件不存在或不是普通文件。"},
        Broken{"text", &MediaFixtures::textAsMp4, nullptr}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

TEST(ScrubPreview, AFailureOfAnOlderRequestIsNotReported)
{
    const QString broken = missingClip();
    const QString good = MediaFixtures::greyRamp();
    ScrubPreview preview;
    QSignalSpy failures(&preview, &ScrubPreview::failed);
    preview.request(broken, 100, 30.0, false, 1.0);
    // Let the worker meet the broken file without this thread taking its notice.
    QElapsedTimer waited;
    waited.start();
    // Sleeps without running the event loop, so the worker's notice stays queued on this thread.
    // With qWait() it would be delivered here while the broken file is still the current request.
    while (preview.decoderLoads() == 0 && waited.elapsed() < kPatienceMs)
        QThread::msleep(1);
    ASSERT_EQ(preview.decoderLoads(), 1);
    QThread::msleep(100);
    // The failure is now outdated; it is delivered during the wait below and must be dropped
    // there.
    preview.request(good, 100, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, good, 100));
    QTest::qWait(100);
    EXPECT_EQ(failures.count(), 0);
}

TEST(ScrubPreview, TheRotatedClipComesOutUpright)
{
    const QString path = MediaFixtures::rotatedClip();
    ASSERT_FALSE(path.isEmpty());
    ScrubPreview preview;
    preview.request(path, 0, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 0));
    const QImage image = preview.frameImage();
    // The quarter turn swaps the sides, so the picture comes out taller than wide.
    ASSERT_EQ(image.size(), QSize(48, 64));
    // The white right half of the stored picture is on top once turned for display.
    EXPECT_GT(qGray(image.pixel(24, 8)), 200);
    EXPECT_LT(qGray(image.pixel(24, 56)), 50);
}

TEST(ScrubPreview, APresentedFrameIsShownAndAReplacedOneIsDropped)
{
    QImage red(32, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString live = QStringLiteral("/live/source.mp4");
    ScrubPreview preview;
    preview.presentFrame(live, videoFrameFromImage(red, 480000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.frameSource() == live; }, kPatienceMs));
    // Frame times are in microseconds and positions in milliseconds: 480000 becomes 480.
    EXPECT_EQ(preview.framePosition(), 480);
    EXPECT_EQ(preview.frameImage().pixel(4, 4), QColor(Qt::red).rgb());
    EXPECT_EQ(counter(preview, "convertedFrames"), 1);

    // Replaced by a request for another file at once: the worker either converted it
    // before the request reached the mailbox or drops it unconverted; it is never shown.
    const int stale = counter(preview, "staleDrops");
    const int converted = counter(preview, "convertedFrames");
    preview.presentFrame(live, videoFrameFromImage(red, 520000));
    const QString grey = MediaFixtures::greyRamp();
    preview.request(grey, 0, 30.0, false, 1.0);
    bool liveShownAgain = false;
    // Connected after request(), so the clearing of the old picture isn't seen, but a late
    // delivery of the live frame would be.
    const auto watch = QObject::connect(
        &preview, &ScrubPreview::frameChanged, [&] { liveShownAgain |= preview.frameSource() == live; });
    ASSERT_TRUE(showsFrameCovering(preview, grey, 0));
    QObject::disconnect(watch);
    EXPECT_FALSE(liveShownAgain);
    EXPECT_LE(counter(preview, "staleDrops") - stale, 1);
    EXPECT_GT(counter(preview, "convertedFrames"), converted);
}

TEST(ScrubPreview, TheMirrorSinkCarriesTheFrameOnShow)
{
    const QString path = MediaFixtures::greyRamp();
    ScrubPreview preview;
    preview.request(path, 700, 30.0, false, 1.0);
    ASSERT_TRUE(showsFrameCovering(preview, path, 700));
    QVideoSink* sink = preview.videoSink();
    ASSERT_NE(sink, nullptr);
    const QVideoFrame first = sink->videoFrame();
    ASSERT_TRUE(first.isValid());
    // The sink's frame starts at the shown position, converted from milliseconds to microseconds.
    EXPECT_EQ(first.startTime(), preview.framePosition() * 1000);
    EXPECT_EQ(MediaFixtures::greyFrameNumber(first.toImage()), 21);
    preview.cancel();
    // Cancelling empties the sink as well; otherwise a view fed by it would keep the old picture.
    EXPECT_FALSE(sink->videoFrame().isValid());
}

TEST(ScrubPreview, RetireActsOnceAndDeletesOnlyAfterItsThread)
{
    // Allocated without a matching delete because retire() makes the object delete itself; the
    // QPointer turns null when that happens.
    auto* preview = new ScrubPreview;
    QPointer<ScrubPreview> watched(preview);
    preview->request(MediaFixtures::greyRamp(), 900, 30.0, false, 1.0);
    const int requests = counter(*preview, "requests");
    preview->retire();
    preview->retire();
    preview->request(MediaFixtures::greyRamp(), 100, 30.0, false, 1.0);
    // Reading the object is still valid here, since the deletion waits for the event loop, which
    // hasn't run since retire().
    EXPECT_EQ(counter(*preview, "requests"), requests);
    EXPECT_FALSE(watched.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 10000));
}

TEST(ScrubPreview, CacheBudgetHasAFloor)
{
    ScrubPreview preview;
    preview.setCacheBudgetKiB(10);
    // A 640×360 picture (900 KiB) still fits a floor of 1024 KiB.
    preview.request(MediaFixtures::png(), 0, 30.0, true, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.frameImage().isNull(); }, kPatienceMs));
    // 640 * 360 pixels of 4 bytes are 921600 bytes, which is 900 KiB. Under the 10 KiB asked for,
    // the picture could not have stayed in the cache.
    EXPECT_EQ(preview.cacheKiB(), 900);
}

TEST(VideoFrameImage, KeepsThePixelsAndTheStart)
{
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    // A single odd pixel off the centre reveals swapped rows, columns or colour channels, which a
    // plain fill would hide.
    image.setPixel(1, 2, qRgb(250, 5, 5));
    const QVideoFrame frame = videoFrameFromImage(image, 123000);
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(frame.startTime(), 123000);
    const QImage back = frame.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixel(0, 0), image.pixel(0, 0));
    EXPECT_EQ(back.pixel(1, 2), image.pixel(1, 2));
    EXPECT_FALSE(videoFrameFromImage(QImage(), 0).isValid());
}

// Bytes of every plane of a mapped frame, row by row without padding.
QList<QByteArray> planeRows(QVideoFrame frame, int rowBytes0)
{
    QList<QByteArray> rows;
    if (!frame.map(QVideoFrame::ReadOnly))
        return rows;
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        // Chroma planes of 4:2:0 are half as wide and half as high.
        const int width = plane == 0 ? rowBytes0 : rowBytes0 / 2;
        const int height = plane == 0 ? frame.height() : frame.height() / 2;
        for (int row = 0; row < height; ++row)
            rows << QByteArray(reinterpret_cast<const char*>(std::as_const(frame).bits(plane))
                    + qsizetype(row) * frame.bytesPerLine(plane),
                width);
    }
    frame.unmap();
    return rows;
}

TEST(VideoFrameImage, ADetachedFrameKeepsEveryPlaneTheTimesAndTheOrientationButNotTheBuffer)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(16, 8), QVideoFrameFormat::Format_YUV420P));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    ASSERT_EQ(frame.planeCount(), 3);
    for (int plane = 0; plane < 3; ++plane) {
        // Planes start at 0, 61 and 122 and neighbouring rows differ, so a swapped plane or a
        // shifted row can't go unnoticed. The remainder stays below 251 and fits a byte.
        for (qsizetype byte = 0; byte < frame.mappedBytes(plane); ++byte)
            frame.bits(plane)[byte] = uchar((plane * 61 + byte * 7) % 251);
    }
    frame.unmap();
    frame.setStartTime(480000);
    frame.setEndTime(520000);
    frame.setRotationAngle(QVideoFrame::Rotation90);
    frame.setMirrored(true);

    const QVideoFrame copy = detachedVideoFrame(frame);
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.pixelFormat(), QVideoFrameFormat::Format_YUV420P);
    EXPECT_EQ(copy.size(), QSize(16, 8));
    EXPECT_EQ(copy.startTime(), 480000);
    EXPECT_EQ(copy.endTime(), 520000);
    EXPECT_EQ(copy.rotationAngle(), QVideoFrame::Rotation90);
    EXPECT_TRUE(copy.mirrored());
    const QList<QByteArray> before = planeRows(frame, 16);
    // Eight rows of luma and four of each chroma plane; this also rules out that two empty lists
    // are compared.
    ASSERT_EQ(before.size(), 8 + 4 + 4);
    EXPECT_EQ(planeRows(copy, 16), before);

    // The decoder reuses its buffer for the next frame: the copy keeps the old picture.
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // One changed byte is enough: a copy that shared the buffer would change with it.
    frame.bits(0)[0] = uchar(frame.bits(0)[0] + 1);
    frame.unmap();
    EXPECT_EQ(planeRows(copy, 16), before);
    // Confirms that the write reached the source, without which the unchanged copy would prove
    // nothing.
    EXPECT_NE(planeRows(frame, 16), before);

    EXPECT_FALSE(detachedVideoFrame(QVideoFrame()).isValid());
}

} // namespace
} // namespace tesk
