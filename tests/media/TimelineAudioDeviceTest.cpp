/*
 * Drives a TimelineAudioDevice over a null stream that records what it plays, so volume, buffering
 * and states can be checked without sound hardware. start() hands out the QIODevice that takes the
 * samples; accepted bytes fill the buffer, playback begins once enough is queued, and the record
 * shows what came through. Where a test needs a certain buffer size, it sets it before start().
 */
#include "media/audio/TimelineAudioDevice.h"
#include "platform/NullAudioStream.h"

#include "TestAudioFormat.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace tesk;

using tesk::test::stereo16;

namespace {

struct DeviceFixture {
    DeviceFixture()
        : record(std::make_shared<platform::NullAudioRecord>())
    {
        // The device takes ownership of the stream. The raw pointer is kept for the checks and
        // must not be used after the device is gone.
        auto owned = std::make_unique<platform::NullAudioStream>(stereo16(), record);
        stream = owned.get();
        device = std::make_unique<TimelineAudioDevice>(std::move(owned));
        // The lambda holds this, so a fixture has to stay where it was built.
        QObject::connect(device.get(), &TimelineAudioDevice::stateChanged, [this](QAudio::State s) { states << s; });
    }
    std::shared_ptr<platform::NullAudioRecord> record;
    platform::NullAudioStream* stream = nullptr;
    std::unique_ptr<TimelineAudioDevice> device;
    QList<QAudio::State> states;
};

TEST(TimelineAudioDevice, VolumeStaysWithinZeroAndOneAndReachesALaterStream)
{
    DeviceFixture f;
    f.device->setVolume(1.5);
    EXPECT_EQ(f.device->volume(), 1.0);
    f.device->setVolume(-0.2);
    EXPECT_EQ(f.device->volume(), 0.0);
    f.device->setVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(f.device->volume(), 0.0);
    f.device->setVolume(0.4);
    ASSERT_NE(f.device->start(), nullptr);
    EXPECT_EQ(f.stream->volume(), 0.4);
    EXPECT_TRUE(f.device->supportsWarmPause());
}

TEST(TimelineAudioDevice, WritesTakeWholeFramesThatFitAndStartAfter40Ms)
{
    DeviceFixture f;
    f.device->setBufferSize(23040); // 120 ms
    QIODevice* push = f.device->start();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(f.device->state(), QAudio::SuspendedState);
    EXPECT_EQ(f.device->bytesFree(), 23040);

    // 5 ms: accepted, active, nothing played yet.
    EXPECT_EQ(push->write(QByteArray(960, 1)), 960);
    EXPECT_EQ(f.device->state(), QAudio::ActiveState);
    // At 192 bytes per ms the 40 ms start needs 7680 bytes, and 960 are queued. The wait gives
    // playback time to show itself if it had begun too early.
    QTest::qWait(30);
    EXPECT_EQ(f.device->bytesFree(), 23040 - 960);
    EXPECT_EQ(f.record->played(), 0);

    // More than fits, and a torn frame: only the free whole frames go in.
    EXPECT_EQ(push->write(QByteArray(30003, 2)), 23040 - 960);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.device->bytesFree() > 0; }, 60000));
    EXPECT_GT(f.record->played(), 0);
    EXPECT_EQ(f.record->bytes().size(), 23040);

    // Drained: idle once, active again with the next accepted write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.device->bytesFree() == 23040; }, 60000));
    EXPECT_EQ(f.device->state(), QAudio::IdleState);
    EXPECT_EQ(push->write(QByteArray(4, 0)), 4);
    EXPECT_EQ(f.device->state(), QAudio::ActiveState);
    EXPECT_EQ(f.states.first(), QAudio::SuspendedState);
    EXPECT_TRUE(f.states.contains(QAudio::IdleState));
}

TEST(TimelineAudioDevice, AWarmPauseDropsWhatIsQueuedAndKeepsTheStream)
{
    DeviceFixture f;
    f.device->pauseAndFlush(); // closed: only the state moves
    EXPECT_EQ(f.device->state(), QAudio::SuspendedState);
    f.device->setBufferSize(23040);
    QIODevice* push = f.device->start();
    ASSERT_NE(push, nullptr);
    push->write(QByteArray(9600, 1));
    f.device->pauseAndFlush();
    EXPECT_EQ(f.device->bytesFree(), 23040);
    EXPECT_EQ(f.device->state(), QAudio::SuspendedState);
    // The same QIODevice takes data after the pause, with no second start().
    EXPECT_EQ(push->write(QByteArray(960, 1)), 960);
    f.device->stop();
    EXPECT_EQ(f.device->state(), QAudio::StoppedState);
    EXPECT_EQ(f.device->bytesFree(), 0);
}

} // namespace
