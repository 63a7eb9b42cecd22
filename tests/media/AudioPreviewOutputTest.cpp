/*
 * Plays mixes through an AudioPreview on a null audio device that records the bytes it is given,
 * then checks those bytes, the clock and the signals collected by a PreviewSpy. Each test gets a
 * mix ready through prepared() before it plays, edits or auditions. The mixes hold one constant
 * level, so silence, fades and switches can be found by sample value: volume 0.25 gives 8192 and
 * 0.5 gives 16384. Signals and device progress need a running event loop, so the tests wait with
 * qWaitFor instead of reading results straight after a call.
 */
#include "AudioPreviewTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// 48 kHz stereo 16-bit: bytes per millisecond and the 5 ms lead-in.
constexpr qint64 bytesPerMs = 192;
// 5 * 192 = 960 bytes, or 480 samples, or 240 stereo frames. Half of it is the index of the first
// sample after the lead-in, as a sample takes two bytes.
constexpr qint64 leadInBytes = 5 * bytesPerMs;

class AudioPreviewOutput : public ::testing::Test {
protected:
    AudioPreviewOutput()
        : record(std::make_shared<platform::NullAudioRecord>())
        , preview(nullAudioRoute(record))
        , spy(preview)
    {
        preview.setGraphSource(std::make_shared<LevelGraph>());
    }

    // Reads the count before calling prepare(), because a kept or silent mix is announced inside
    // that call. With two announcements behind it, it waits for the third.
    void prepared(const Project& project)
    {
        const int before = spy.prepared;
        preview.prepare(project);
        ASSERT_TRUE(spy.waitPrepared(before + 1)) << spy.failures.join(' ').toStdString();
    }

    // The order matters: the preview's route is built from record, and spy connects to preview.
    std::shared_ptr<platform::NullAudioRecord> record;
    AudioPreview preview;
    PreviewSpy spy;
};

TEST_F(AudioPreviewOutput, ASilentMixStartsAtOnceAndFollowsSync)
{
    // Without audio there is no mix to render or play. The start before zero is held to 0 and
    // reported inside playAt(), sync() then sets the position, and the device is never started.
    prepared(levelProject(0.5, 1000, false));
    preview.playAt(-40);
    EXPECT_EQ(spy.starts, QList<qlonglong>{0});
    preview.sync(250);
    EXPECT_EQ(preview.position(), 250);
    EXPECT_EQ(preview.outputStarts(), 0);
}

TEST_F(AudioPreviewOutput, TheClockFollowsTheBytesPlayedAndHoldsOnPause)
{
    prepared(levelProject(0.25, 3000));
    preview.playAt(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.starts.isEmpty(); }, 60000));
    EXPECT_EQ(spy.starts.size(), 1);
    EXPECT_GE(spy.starts.first(), 500);
    EXPECT_EQ(preview.outputStarts(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.position() >= 800; }, 60000));
    // Sound heard so far, after the lead-in, is what the clock says (to within a feed tick).
    const qint64 heardMs = (record->played() - leadInBytes) / bytesPerMs;
    // Example: 58560 bytes played less the 960 of lead-in are 57600, which is 300 ms, so the clock
    // should be near 500 + 300 = 800.
    EXPECT_NEAR(double(preview.position()), double(500 + heardMs), 30.0);
    EXPECT_GT(preview.outputBytes(), 0);

    preview.pause();
    // The clock and the buffer count are read straight after pause(), before the event loop runs
    // again, so anything that still moves in the next 100 ms shows up.
    const qint64 held = preview.position();
    const int buffersAtPause = spy.buffers;
    QTest::qWait(100);
    EXPECT_EQ(preview.position(), held);
    EXPECT_EQ(spy.starts.size(), 1);
    // Level buffers: at most one per 30 ms of sound, none after the pause.
    EXPECT_GT(buffersAtPause, 0);
    // For 58560 bytes played this allows 58560 / 192 / 30 + 2 = 12 buffers; the 2 leaves room for
    // those at the edges.
    EXPECT_LE(buffersAtPause, record->played() / bytesPerMs / 30 + 2);
    EXPECT_EQ(spy.buffers, buffersAtPause);

    preview.playAt(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.starts.size() == 2; }, 60000));
    EXPECT_EQ(preview.outputStarts(), 2);
    EXPECT_GE(record->flushes(), 1);
    preview.pause();
}

TEST_F(AudioPreviewOutput, AStartLeadsInWithSilenceAndFadesIn)
{
    prepared(levelProject(0.25, 1000));
    preview.playAt(0);
    // 960 bytes of lead-in, 240 fade frames of four bytes and one frame more: past 1924 bytes, the
    // last sample checked below, number 960, is surely there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->bytes().size() > leadInBytes + 4 * 240 + 4; }, 60000));
    preview.pause();
    const std::vector<qint16> samples = int16Samples(record->bytes());
    for (qint64 i = 0; i < leadInBytes / 2; ++i)
        ASSERT_EQ(samples.at(i), 0) << i;
    // 240 frames (5 ms) rise to the level: frame k at (k + 1) / 240 of it.
    for (int k = 0; k < 240; ++k) {
        // Integer division cuts the fraction off: frame 0 is 34, frame 119 is 4096 and frame 239
        // is the full 8192.
        const qint16 expected = qint16(8192 * (k + 1) / 240);
        ASSERT_EQ(samples.at(leadInBytes / 2 + 2 * k), expected) << k;
        ASSERT_EQ(samples.at(leadInBytes / 2 + 2 * k + 1), expected) << k;
    }
    EXPECT_EQ(samples.at(leadInBytes / 2 + 2 * 240), 8192);
}

TEST_F(AudioPreviewOutput, PlayingPastTheEndReportsTheEnd)
{
    prepared(levelProject(0.25, 300));
    // The mix is only 300 ms long, so no sound is left at 5000. The start must still be reported,
    // once, and then the end.
    preview.playAt(5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.outputEnded(); }, 60000));
    EXPECT_EQ(spy.starts.size(), 1);
    preview.pause();
}

TEST_F(AudioPreviewOutput, APauseDropsAStartReportOnItsWay)
{
    prepared(levelProject(0.25, 2000));
    preview.playAt(0);
    // No event loop runs between playAt() and pause(), so a start report can only arrive during
    // the wait that follows, where it must have been dropped.
    preview.pause();
    QTest::qWait(200);
    EXPECT_TRUE(spy.starts.isEmpty());
}

// Live renders run at idle priority and may wait on a busy machine, so the mixes are long
// enough to still be playing when the switch comes.
TEST_F(AudioPreviewOutput, ALiveEditSwitchesMixesWithoutAGap)
{
    prepared(levelProject(0.25, 30000));
    preview.playAt(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.position() >= 200; }, 60000));
    const qint64 before = preview.position();
    preview.updateLive(levelProject(0.5, 30000));
    ASSERT_TRUE(spy.waitPrepared(2)) << spy.failures.join(' ').toStdString();
    // A last sample of 16384 means that the device has been given the new mix up to its full
    // level, which is later than the announcement of that mix.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<qint16> s = int16Samples(record->bytes());
            return !s.empty() && s.back() == 16384;
        },
        60000));
    const qsizetype switched = record->bytes().size();
    // 4000 bytes are about 20 ms, so the recording holds plenty of the new level after the 5 ms
    // crossfade.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->bytes().size() > switched + 4000; }, 60000));
    EXPECT_GE(preview.position(), before);
    preview.pause();

    // After the fade-in: the old level, a 240-frame linear crossfade, the new level; no silence.
    const std::vector<qint16> samples = int16Samples(record->bytes());
    const qsizetype from = leadInBytes / 2 + 2 * 240;
    qsizetype switchAt = -1;
    // Steps by two to look at the left channel of each frame. The first value other than 8192 is
    // the first crossfade frame, about 8226.
    for (qsizetype i = from; i < qsizetype(samples.size()); i += 2) {
        ASSERT_NE(samples.at(i), 0) << i;
        if (switchAt < 0 && samples.at(i) != 8192)
            switchAt = i;
    }
    ASSERT_GT(switchAt, 0);
    for (int f = 1; f <= 240; ++f) {
        const double t = double(f) / 240;
        // Frame 120 is halfway: (0.25 + 0.125) * 32768 = 12288. Frame 240 has reached 16384.
        const double expected = (0.5 * t + 0.25 * (1 - t)) * 32768;
        ASSERT_NEAR(samples.at(switchAt + 2 * (f - 1)), expected, 1.0) << f;
    }
    EXPECT_EQ(samples.at(switchAt + 2 * 240), 16384);
}

TEST_F(AudioPreviewOutput, AnEditAndItsUndoSwitchBackWithoutRendering)
{
    // Made before the first mix, so that its render is counted too: one run for the original and
    // one for the edit.
    CountingFfmpeg ffmpeg;
    const Project original = levelProject(0.25, 30000);
    prepared(original);
    preview.playAt(0);
    preview.updateLive(levelProject(0.5, 30000));
    ASSERT_TRUE(spy.waitPrepared(2));
    EXPECT_EQ(ffmpeg.runs(), 2);
    preview.updateLive(original);
    EXPECT_EQ(spy.prepared, 3); // switched to the kept mix at once
    EXPECT_EQ(ffmpeg.runs(), 2);
    preview.pause();
}

TEST_F(AudioPreviewOutput, QuickEditsDuringALiveRenderGiveOneMoreRender)
{
    CountingFfmpeg ffmpeg;
    prepared(levelProject(0.25, 30000));
    preview.playAt(0);
    // The three edits come without a turn of the event loop between them. The first starts a
    // render; the 0.4 one is replaced by 0.5 before its turn and is never rendered.
    preview.updateLive(levelProject(0.3, 30000));
    preview.updateLive(levelProject(0.4, 30000));
    preview.updateLive(levelProject(0.5, 30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<qint16> s = int16Samples(record->bytes());
            return !s.empty() && s.back() == 16384;
        },
        60000))
        << ffmpeg.runs() << " runs, " << spy.prepared << " prepared, " << spy.failures.join(' ').toStdString() << " "
        << int16Samples(record->bytes()).back();
    // Leaves time for a needless extra render to start and be counted.
    QTest::qWait(100);
    EXPECT_EQ(ffmpeg.runs(), 3); // the first mix, the first live render, one for the last edit
    preview.pause();
}

// Counts both channels, so a frame of sound adds two. A fade-in from silence does not lower the
// count, since its first frame is already 34.
qsizetype soundingSamples(const QByteArray& bytes)
{
    const std::vector<qint16> samples = int16Samples(bytes);
    return std::count_if(samples.begin(), samples.end(), [](qint16 s) { return s != 0; });
}

TEST_F(AudioPreviewOutput, AuditionsPlayAtMost180MsAndKeepNoClock)
{
    prepared(levelProject(0.25, 3000));
    // Two channels, 180 ms, 48 frames per ms: 17280 samples.
    const qsizetype bite = 2 * 180 * 48;
    preview.auditionAt(1000);
    // Waits for more than 400 ms after the lead-in, well past the 180 ms bite, so a bite that ran
    // on too long would raise the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->bytes().size() > leadInBytes + 400 * bytesPerMs; }, 60000));
    EXPECT_EQ(soundingSamples(record->bytes()), bite);
    EXPECT_EQ(preview.position(), 1000);

    // A second bite while the first is still auditioning goes on without new silence or fade.
    const qsizetype before = record->bytes().size();
    preview.auditionAt(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->bytes().size() > before + 400 * bytesPerMs; }, 60000));
    EXPECT_EQ(soundingSamples(record->bytes()), 2 * bite);
    EXPECT_TRUE(spy.starts.isEmpty());
    EXPECT_EQ(preview.outputStarts(), 1);
    preview.pause();
}

TEST_F(AudioPreviewOutput, ADeviceThatNeverPlaysTimesOut)
{
    // The spy puts failed and outputFailed into one list, so comparing the whole list also shows
    // that the timeout is reported just once.
    record->setStalled(true);
    prepared(levelProject(0.25, 2000));
    preview.playAt(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, 60000));
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("音频设备启动超时，请检查当前输出设备后重试。")});
    EXPECT_TRUE(spy.starts.isEmpty());
}

} // namespace
