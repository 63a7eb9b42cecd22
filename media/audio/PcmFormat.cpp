/*
 * Sizes, compares and converts PCM positions with integer arithmetic. The other conversions build
 * on the sample size, so an unsupported format yields a frame size of 0, which callers must check
 * before dividing by it.
 */
#include "media/audio/PcmFormat.h"

#include <algorithm>

namespace tesk {

int pcmBytesPerSample(const QAudioFormat& format)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return 1;
    case QAudioFormat::Int16:
        return 2;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return 4;
    default:
        return 0;
    }
}

int pcmBytesPerFrame(const QAudioFormat& format)
{
    return pcmBytesPerSample(format) * std::max(0, format.channelCount());
}

bool samePcmFormat(const QAudioFormat& a, const QAudioFormat& b)
{
    return a.sampleFormat() == b.sampleFormat() && a.channelCount() == b.channelCount()
        && a.sampleRate() == b.sampleRate();
}

qint64 pcmMicroseconds(const QAudioFormat& format, qint64 bytes)
{
    const qint64 frame = pcmBytesPerFrame(format);
    const qint64 rate = format.sampleRate();
    if (frame <= 0 || rate <= 0)
        return 0;
    const qint64 frames = bytes / frame;
    // Whole seconds are split off so that the product stays small: 72000 frames at 48000 Hz give
    // 1000000 + 500000.
    return frames / rate * 1000000 + frames % rate * 1000000 / rate;
}

qint64 pcmOffsetOfTime(const QAudioFormat& format, qint64 ms)
{
    // Rounds down to a whole frame before multiplying: 25 ms at 44100 Hz with 4-byte frames is
    // frame 1102, byte 4408.
    return std::max<qint64>(0, pcmBytesPerFrame(format) * (qint64(format.sampleRate()) * ms / 1000));
}

char pcmSilenceByte(const QAudioFormat& format)
{
    return format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0);
}

} // namespace tesk
