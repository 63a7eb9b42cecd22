/*
 * Checks format arithmetic, fade-in and crossfade on tiny PCM buffers whose results can be worked
 * out by hand. Typed samples are packed into bytes, changed in place by the function under test
 * and unpacked for an exact comparison. The gain steps once per frame and is full at a fade's last
 * frame, so n frames get 1/n, 2/n up to n/n.
 */
#include "media/audio/PcmFades.h"
#include "media/audio/PcmFormat.h"

#include <QByteArray>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace tesk;

namespace {

QAudioFormat formatOf(QAudioFormat::SampleFormat sampleFormat, int channels = 1, int rate = 48000)
{
    QAudioFormat format;
    format.setSampleFormat(sampleFormat);
    format.setChannelCount(channels);
    format.setSampleRate(rate);
    return format;
}

template <typename Sample> QByteArray bytesOf(const std::vector<Sample>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(Sample)));
}

template <typename Sample> std::vector<Sample> samplesOf(const QByteArray& bytes)
{
    std::vector<Sample> samples(bytes.size() / sizeof(Sample));
    std::memcpy(samples.data(), bytes.constData(), bytes.size());
    return samples;
}

TEST(PcmFormat, SizesAndTimes)
{
    const QAudioFormat stereo = formatOf(QAudioFormat::Int16, 2);
    EXPECT_EQ(pcmBytesPerFrame(stereo), 4);
    EXPECT_EQ(pcmBytesPerFrame(formatOf(QAudioFormat::Unknown, 2)), 0);
    // One second of this format is 192000 bytes and half a second 96000; the 3 bytes left over are
    // less than a frame and add no time.
    EXPECT_EQ(pcmMicroseconds(stereo, 4 * 48000 + 4 * 24000 + 3), 1500000);
    EXPECT_EQ(pcmOffsetOfTime(stereo, 1000), 4 * 48000);
    EXPECT_EQ(pcmOffsetOfTime(stereo, -5), 0);
    EXPECT_EQ(pcmSilenceByte(formatOf(QAudioFormat::UInt8)), char(0x80));
    EXPECT_EQ(pcmSilenceByte(stereo), char(0));
}

TEST(PcmFades, FadeInRisesOverItsFramesAcrossBlocks)
{
    const QAudioFormat format = formatOf(QAudioFormat::Int16);
    QByteArray first = bytesOf<qint16>({1000, 1000});
    QByteArray second = bytesOf<qint16>({1000, 1000, 1000});
    int faded = 0;
    // The caller's counter carries the fade across blocks: 1/4 and 2/4 here, then 3/4 and 4/4 in
    // the next block, after which it stays at 4 and samples pass unchanged.
    fadeInPcm(first, format, 4, &faded);
    fadeInPcm(second, format, 4, &faded);
    EXPECT_EQ(samplesOf<qint16>(first), (std::vector<qint16>{250, 500}));
    EXPECT_EQ(samplesOf<qint16>(second), (std::vector<qint16>{750, 1000, 1000}));
    EXPECT_EQ(faded, 4);

    QByteArray eight = bytesOf<quint8>({255, 0});
    faded = 0;
    fadeInPcm(eight, formatOf(QAudioFormat::UInt8), 2, &faded);
    // Unsigned samples are scaled around 128: 128 + 127 / 2 gives 191 after truncation.
    EXPECT_EQ(samplesOf<quint8>(eight), (std::vector<quint8>{191, 0}));
}

TEST(PcmFades, CrossfadeEndsOnTheNewSound)
{
    const QAudioFormat format = formatOf(QAudioFormat::Int16);
    QByteArray next = bytesOf<qint16>({8000, 8000, 8000, 8000});
    crossfadePcm(next, bytesOf<qint16>({-8000, -8000, -8000, -8000}), format);
    // The first frame is -8000 * 3/4 + 8000 * 1/4 = -4000; the last holds nothing of the old
    // sound.
    EXPECT_EQ(samplesOf<qint16>(next), (std::vector<qint16>{-4000, 0, 4000, 8000}));

    // Old sound shorter than the new: padded with silence.
    QByteArray padded = bytesOf<qint16>({1000, 1000});
    crossfadePcm(padded, bytesOf<qint16>({3000}), format);
    EXPECT_EQ(samplesOf<qint16>(padded), (std::vector<qint16>{2000, 1000}));

    // 8-bit padding is 0x80, the unsigned silence.
    QByteArray eight = bytesOf<quint8>({228, 228});
    crossfadePcm(eight, QByteArray(), formatOf(QAudioFormat::UInt8));
    EXPECT_EQ(samplesOf<quint8>(eight), (std::vector<quint8>{178, 228}));

    // Float sums are limited to full scale.
    QByteArray loud = bytesOf<float>({1.0f, 1.0f});
    crossfadePcm(loud, bytesOf<float>({3.0f, 3.0f}), formatOf(QAudioFormat::Float));
    EXPECT_EQ(samplesOf<float>(loud), (std::vector<float>{1.0f, 1.0f}));
}

TEST(PcmFades, CrossfadeWorksFramewiseOnStereo)
{
    const QAudioFormat format = formatOf(QAudioFormat::Int16, 2);
    QByteArray next = bytesOf<qint16>({1000, -1000, 1000, -1000});
    crossfadePcm(next, bytesOf<qint16>({0, 0, 0, 0}), format);
    // Both channels of a frame share one weight, 1/2 and then 1. Weights per sample would give
    // 250, -500, 750, -1000.
    EXPECT_EQ(samplesOf<qint16>(next), (std::vector<qint16>{500, -500, 1000, -1000}));
}

} // namespace
