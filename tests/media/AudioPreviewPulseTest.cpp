/*
 * Plays timeline audio through the system route on a real sound server, and once with no server to
 * reach. The fixture starts a private daemon and points this process at it before the test body
 * runs. The tests then compare two views of the same playback: the clock, bytes and signals of the
 * preview, and the streams and sinks the server lists through pactl.
 */
#include "AudioPreviewTestSupport.h"
#include "PulseNullSink.h"
#include "app/AudioDevices.h"
#include "app/PreferenceKeys.h"
#include "app/Preferences.h"
#include "media/audio/TimelineAudioDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMediaDevices>
#include <QSettings>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// The limit for the playback waits here; waitPrepared() has a longer one of its own for rendering.
constexpr int waitMs = 20000;

// Timeline playback on the machine's sound server, here a private daemon with two null sinks.
class AudioPreviewOnPulse : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without the
    // private server.
    void SetUp() override
    {
        ASSERT_TRUE(sound.start()) << sound.errorText().toStdString();
        sound.useInThisProcess();
    }

    QJsonArray sinkInputs() const
    {
        return QJsonDocument::fromJson(
            sound.pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sink-inputs")}))
            .array();
    }

    // A stream names its sink by index, so the name is looked up in the list of sinks. Gives an
    // empty string unless exactly one stream is playing, so a second, stray stream fails the
    // comparison as well.
    QString sinkOfTheOnlyInput() const
    {
        const QJsonArray inputs = sinkInputs();
        if (inputs.size() != 1)
            return {};
        const int index = inputs.first()[QStringLiteral("sink")].toInt();
        const QJsonArray sinks = QJsonDocument::fromJson(
            sound.pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sinks")}))
                                     .array();
        for (const QJsonValue& sink : sinks) {
            if (sink[QStringLiteral("index")].toInt() == index)
                return sink[QStringLiteral("name")].toString();
        }
        return {};
    }

    // With no output chosen in the preferences, the tests expect sound on the first of these
    // sinks; the second is there to be chosen.
    PulseNullSink sound{{QStringLiteral("tesk_null"), QStringLiteral("tesk_other")}};
};

TEST_F(AudioPreviewOnPulse, TheOutputOfThePreferencesIsTheSinkThatPlays)
{
    QStringList listed;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        listed << QString::fromUtf8(device.id());
    ASSERT_TRUE(listed.contains(QStringLiteral("tesk_other"))) << listed.join(' ').toStdString();
    EXPECT_EQ(Preferences::outputDevice().id(), QByteArray("tesk_null"));

    // The next outputDevice() call must already see the new setting, within the same process.
    QSettings().setValue(preferenceSettingsKey(QStringLiteral("audioOutput")), audioDeviceIdText("tesk_other"));
    EXPECT_EQ(Preferences::outputDevice().id(), QByteArray("tesk_other"));

    const std::shared_ptr<AudioOutputRoute> route = systemAudioRoute();
    const QAudioFormat format = route->preferredFormat();
    ASSERT_TRUE(route->supports(format));
    TimelineAudioDevice device(route->open(format));
    // bytesForDuration() takes microseconds, so this asks for 120 ms.
    device.setBufferSize(format.bytesForDuration(120000));
    ASSERT_NE(device.start(), nullptr);
    // Asked before stop(), while the stream is still on the server.
    EXPECT_EQ(sinkOfTheOnlyInput(), QStringLiteral("tesk_other"));
    device.stop();
}

TEST_F(AudioPreviewOnPulse, AMixPlaysThroughTheServerAndTheClockFollowsIt)
{
    AudioPreview preview(systemAudioRoute());
    PreviewSpy spy(preview);
    preview.setGraphSource(std::make_shared<LevelGraph>());
    preview.prepare(levelProject(0.25, 6000));
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();

    preview.playAt(500);
    // A failure ends the wait too, so the test shows its message at once and does not sit out the
    // whole limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.starts.isEmpty() || !spy.failures.isEmpty(); }, waitMs));
    ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.join(' ').toStdString();
    EXPECT_GE(spy.starts.first(), 500);
    EXPECT_EQ(sinkOfTheOnlyInput(), QStringLiteral("tesk_null"));

    // The clock moves with what the server has played, and the bytes handed over move ahead of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.position() >= 900; }, waitMs));
    const qint64 bytes = preview.outputBytes();
    const QAudioFormat format = systemAudioRoute()->preferredFormat();
    // At position 900, 400 ms have been heard since the start at 500, so at least 400000
    // microseconds' worth of bytes must have been handed over.
    EXPECT_GE(bytes, format.bytesForDuration((preview.position() - 500) * 1000));

    // A warm pause: the clock holds, the stream stays on the server, corked.
    preview.pause();
    const qint64 held = preview.position();
    // The server is polled until it shows the stream as corked. The event loop runs meanwhile, so
    // the check after it would also catch a clock that creeps on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QJsonArray inputs = sinkInputs();
            return inputs.size() == 1 && inputs.first()[QStringLiteral("corked")].toBool();
        },
        waitMs));
    EXPECT_EQ(preview.position(), held);

    preview.playAt(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.starts.size() == 2 || !spy.failures.isEmpty(); }, waitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.position() > held + 200; }, waitMs));
    EXPECT_TRUE(spy.failures.isEmpty()) << spy.failures.join(' ').toStdString();
    // A resume counts as a second start, even though the stream stayed on the server during the
    // pause.
    EXPECT_EQ(preview.outputStarts(), 2);
    preview.pause();
}

// Uses no fixture, so no private daemon runs. The mix still becomes ready, as rendering needs no
// output; only playAt() fails.
TEST(AudioPreviewWithoutServer, PlayingReportsThatTheOutputCannotStart)
{
    const ScopedEnvironment server("PULSE_SERVER", "unix:/nonexistent/tesk/native");
    AudioPreview preview(systemAudioRoute());
    PreviewSpy spy(preview);
    preview.setGraphSource(std::make_shared<LevelGraph>());
    preview.prepare(levelProject(0.25, 2000));
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();
    preview.playAt(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, waitMs));
    // No server lists no output, so nothing is opened at all.
    EXPECT_EQ(spy.failures.first(), QStringLiteral("当前音频输出设备不可用或格式已变化。"));
    EXPECT_TRUE(spy.starts.isEmpty());
}

} // namespace
