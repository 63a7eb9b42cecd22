/*
 * Feeds hand-made audio buffers to an AudioLevelMeter and checks the left and right levels in
 * decibels, from the floor of -60 up to 0. Accepting a buffer can raise a level at once, while the
 * fall happens on timer ticks that need a running event loop. The tests therefore read levels
 * straight after accept when they want the peak, and wait through QTest when they want the decay.
 * They also count levelChanged, which should come only when a level really changes.
 */
#include "media/audio/AudioLevelMeter.h"

#include <QAudioBuffer>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace tesk;

namespace {

// Samples are interleaved, so with two channels the list reads left, right, left, right. Sample
// must match sampleFormat, since the bytes are passed on as they are.
template <typename Sample>
QAudioBuffer bufferOf(QAudioFormat::SampleFormat sampleFormat, int channels, const std::vector<Sample>& samples)
{
    QAudioFormat format;
    format.setSampleFormat(sampleFormat);
    format.setChannelCount(channels);
    format.setSampleRate(48000);
    // QByteArray copies the bytes, so the buffer stays valid after the caller's temporary vector
    // is gone.
    const QByteArray bytes(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(Sample)));
    return QAudioBuffer(bytes, format);
}

TEST(AudioLevelMeter, PeaksPerSampleFormat)
{
    struct Row {
        const char* reason;
        QAudioBuffer buffer;
        double left;
        double right;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Levels are 20 * log10(peak / full scale). Unsigned bytes are centred on 128, so 192 gives
    // (192 - 128) / 128 = 0.5, about -6.02 dB. The float 0.0009 would be about -60.9 dB and is
    // held at the floor. In the mono row both samples belong to one channel, and the larger, 16384
    // / 32768 = 0.5, counts for both sides.
    const Row rows[] = {
        {"int16FullScaleNegative", bufferOf<qint16>(QAudioFormat::Int16, 2, {-32768, 0}), 0.0, -60},
        {"int16FullScalePositive", bufferOf<qint16>(QAudioFormat::Int16, 2, {0, 32767}), -60,
            20 * std::log10(32767.0 / 32768.0)},
        {"uint8Half", bufferOf<quint8>(QAudioFormat::UInt8, 2, {192, 128}), 20 * std::log10(0.5), -60},
        {"uint8SilenceIs0x80", bufferOf<quint8>(QAudioFormat::UInt8, 2, {128, 128, 128, 128}), -60, -60},
        {"int32Quarter", bufferOf<qint32>(QAudioFormat::Int32, 2, {536870912, -1073741824}), 20 * std::log10(0.25),
            20 * std::log10(0.5)},
        {"floatTenth", bufferOf<float>(QAudioFormat::Float, 2, {0.1f, -0.01f}), 20 * std::log10(double(0.1f)),
            20 * std::log10(double(0.01f))},
        {"floatNanAndInfinitySkipped", bufferOf<float>(QAudioFormat::Float, 2, {nan, inf, 0.5f, -inf}),
            20 * std::log10(0.5), -60},
        {"quieterThanTheFloor", bufferOf<float>(QAudioFormat::Float, 2, {0.0009f, 0.0001f}), -60, -60},
        {"louderThanFullScaleStopsAtZero", bufferOf<float>(QAudioFormat::Float, 2, {2.0f, 1.0f}), 0, 0},
        {"monoCountsForBoth", bufferOf<qint16>(QAudioFormat::Int16, 1, {8192, -16384}), 20 * std::log10(0.5),
            20 * std::log10(0.5)},
        {"onlyTheFirstTwoOfSixChannels",
            bufferOf<qint16>(QAudioFormat::Int16, 6, {4096, 8192, 32767, 32767, 32767, 32767}), 20 * std::log10(0.125),
            20 * std::log10(0.25)},
        {"unknownFormat", bufferOf<qint16>(QAudioFormat::Unknown, 2, {32767, 32767}), -60, -60},
        {"invalidBuffer", QAudioBuffer(), -60, -60},
    };
    for (const Row& row : rows) {
        // Levels don't fall when a quieter buffer arrives, so a meter shared between rows would
        // keep the peak of an earlier one.
        AudioLevelMeter meter;
        int changes = 0;
        QObject::connect(&meter, &AudioLevelMeter::levelChanged, [&] { ++changes; });
        meter.accept(row.buffer);
        // No event loop runs between accept and these reads, so the decay can't have lowered the
        // levels yet.
        EXPECT_NEAR(meter.left(), row.left, 1e-9) << row.reason;
        EXPECT_NEAR(meter.right(), row.right, 1e-9) << row.reason;
        // A single signal covers both channels, and a buffer that leaves both at the floor sends
        // none.
        EXPECT_EQ(changes, row.left > -60 || row.right > -60 ? 1 : 0) << row.reason;
    }
}

TEST(AudioLevelMeter, LevelsOnlyRise)
{
    AudioLevelMeter meter;
    int changes = 0;
    QObject::connect(&meter, &AudioLevelMeter::levelChanged, [&] { ++changes; });
    meter.accept(bufferOf<float>(QAudioFormat::Float, 2, {0.5f, 0.25f}));
    // Quieter on both sides, so the levels stay and no signal is sent; the count is still 1 below.
    meter.accept(bufferOf<float>(QAudioFormat::Float, 2, {0.1f, 0.1f}));
    EXPECT_NEAR(meter.left(), 20 * std::log10(0.5), 1e-9);
    EXPECT_EQ(changes, 1);
    // Only the right side is louder than before, 0.5 against 0.25, and that alone is enough for
    // the second signal.
    meter.accept(bufferOf<float>(QAudioFormat::Float, 2, {0.1f, 0.5f}));
    EXPECT_NEAR(meter.right(), 20 * std::log10(0.5), 1e-9);
    EXPECT_EQ(changes, 2);
}

TEST(AudioLevelMeter, DecaysToTheFloorInTwentyFourTicks)
{
    AudioLevelMeter meter;
    QList<double> lefts;
    QObject::connect(&meter, &AudioLevelMeter::levelChanged, [&] { lefts.append(meter.left()); });
    // Full scale on both sides starts the fall at exactly 0 dB, and equal levels make the two
    // channels reach the floor on the same tick.
    meter.accept(bufferOf<qint16>(QAudioFormat::Int16, 2, {-32768, -32768}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return meter.left() == -60 && meter.right() == -60; }, 60000));
    // The first entry is the rise reported by accept. The other 24 are the ticks, as 60 dB / 2.5
    // dB per tick = 24, so index and tick number agree in the loop below.
    ASSERT_EQ(lefts.size(), 1 + 24);
    for (int tick = 1; tick <= 24; ++tick)
        EXPECT_DOUBLE_EQ(lefts.at(tick), -2.5 * tick);
    // At the floor the timer has stopped: nothing more arrives.
    QTest::qWait(120);
    EXPECT_EQ(lefts.size(), 25);
}

TEST(AudioLevelMeter, ResetDropsToTheFloorOnce)
{
    AudioLevelMeter meter;
    int changes = 0;
    QObject::connect(&meter, &AudioLevelMeter::levelChanged, [&] { ++changes; });
    // The meter is already at the floor, so this reset changes nothing and must stay silent.
    meter.reset();
    EXPECT_EQ(changes, 0);
    meter.accept(bufferOf<float>(QAudioFormat::Float, 2, {0.5f, 0.5f}));
    meter.reset();
    // One signal for the rise and one for the drop; the reset goes to the floor in a single step
    // instead of through the ticks.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(meter.left(), -60);
    EXPECT_EQ(meter.right(), -60);
    QTest::qWait(120);
    EXPECT_EQ(changes, 2); // the decay stopped with the reset
}

} // namespace
