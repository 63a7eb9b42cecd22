/*
 * Checks how output streams behave without a usable device or format, and how the null stream
 * stands in for a device by recording accepted bytes.
 */
#include "platform/AudioRenderStream.h"
#include "ScopedEnvironment.h"
#include "platform/NullAudioStream.h"

#include "TestAudioFormat.h"
#include <gtest/gtest.h>

using namespace tesk::platform;

using tesk::test::stereo16;

namespace {

TEST(AudioRenderStream, NoOutputDeviceGivesNoStream)
{
    // No device listed and no sound server to play on.
    const tesk::test::ScopedEnvironment server("PULSE_SERVER", "unix:/nonexistent/tesk/native");
    const std::unique_ptr<AudioRenderStream> stream = createAudioRenderStream(QAudioDevice(), stereo16());
    stream->setBufferSize(23040);
    // A failed start returns no device to write to. The later pauseAndFlush() and stop() must
    // still be callable.
    EXPECT_EQ(stream->start(), nullptr);
    EXPECT_EQ(stream->error(), QAudio::OpenError);
    EXPECT_EQ(stream->state(), QAudio::StoppedState);
    EXPECT_EQ(stream->bytesFree(), 0);
    stream->pauseAndFlush();
    stream->stop();
}

TEST(NullAudioStream, RefusesAFormatWithoutFrames)
{
    QAudioFormat unknown = stereo16();
    unknown.setSampleFormat(QAudioFormat::Unknown);
    NullAudioStream stream(unknown, std::make_shared<NullAudioRecord>());
    EXPECT_EQ(stream.start(), nullptr);
    EXPECT_EQ(stream.error(), QAudio::OpenError);
}

TEST(NullAudioStream, RecordsWhatItAcceptsUntilAFlushDropsTheRest)
{
    const auto record = std::make_shared<NullAudioRecord>();
    NullAudioStream stream(stereo16(), record);
    stream.setBufferSize(1000); // rounded down to whole frames
    QIODevice* push = stream.start();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(stream.bufferSize(), 1000);
    // A 16-bit stereo frame is 4 bytes, so of 7 bytes one whole frame is accepted and 3 are left
    // to the caller. The buffer of 1000 is already 250 whole frames and stays as it is.
    EXPECT_EQ(push->write(QByteArray(7, 'a')), 4);
    EXPECT_EQ(record->bytes(), QByteArray(4, 'a'));
    stream.pauseAndFlush();
    EXPECT_EQ(record->flushes(), 1);
    // The flush drops what was still queued, so the whole buffer is free again.
    EXPECT_EQ(stream.bytesFree(), 1000);
}

} // namespace
