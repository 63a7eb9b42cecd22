/*
 * Applies volume ramps directly to raw PCM blocks, frame by frame with one gain for all channels
 * of a frame. The fade-in scales samples in their own format and keeps its progress in the
 * caller's counter, so it can span several blocks. The crossfade converts both sounds to doubles,
 * mixes them and converts back. A format without a known sample size leaves the block untouched.
 */
#include "media/audio/PcmFades.h"

#include "media/audio/PcmFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk {

namespace {

// Copies bytes because a char buffer promises no alignment for Sample, and a cast pointer would
// break the aliasing rules.
template <typename Sample> Sample load(const char* at)
{
    Sample value;
    std::memcpy(&value, at, sizeof(Sample));
    return value;
}

template <typename Sample> void store(char* at, Sample value)
{
    std::memcpy(at, &value, sizeof(Sample));
}

// A sample as a value in -1..1 and back, per sample format.
double normalised(const QAudioFormat& format, const char* at)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return (double(load<quint8>(at)) - 128.0) / 128.0;
    case QAudioFormat::Int16:
        return double(load<qint16>(at)) / 32768.0;
    case QAudioFormat::Int32:
        return double(load<qint32>(at)) / 2147483648.0;
    default:
        return double(load<float>(at));
    }
}

void storeNormalised(const QAudioFormat& format, char* at, double v)
{
    // Float samples are limited here as well, so a blend beyond full scale comes out at exactly -1
    // or 1.
    v = std::clamp(v, -1.0, 1.0);
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        store<quint8>(at, quint8(std::clamp(std::round(v * 128.0 + 128.0), 0.0, 255.0)));
        break;
    case QAudioFormat::Int16:
        // Full scale 1.0 becomes 32768, one more than the type holds, hence the second clamp to
        // 32767.
        store<qint16>(at, qint16(std::clamp(std::round(v * 32768.0), -32768.0, 32767.0)));
        break;
    case QAudioFormat::Int32:
        store<qint32>(at, qint32(std::clamp(std::round(v * 2147483648.0), -2147483648.0, 2147483647.0)));
        break;
    default:
        store<float>(at, float(v));
        break;
    }
}

// Integer results lose their fraction: an Int16 of 1001 at gain 0.5 becomes 500. UInt8 is scaled
// around its midpoint 128, so 200 becomes 164 and silence stays 128. Nothing is clamped, so the
// gain has to stay within 0..1.
void scale(const QAudioFormat& format, char* at, double gain)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        store<quint8>(at, quint8(std::trunc((double(load<quint8>(at)) - 128.0) * gain + 128.0)));
        break;
    case QAudioFormat::Int16:
        store<qint16>(at, qint16(std::trunc(double(load<qint16>(at)) * gain)));
        break;
    case QAudioFormat::Int32:
        store<qint32>(at, qint32(std::trunc(double(load<qint32>(at)) * gain)));
        break;
    default:
        store<float>(at, float(double(load<float>(at)) * gain));
        break;
    }
}

} // namespace

void fadeInPcm(QByteArray& block, const QAudioFormat& format, int fadeFrames, int* fadedFrames)
{
    const int sampleBytes = std::max(1, pcmBytesPerSample(format));
    const int frameBytes = pcmBytesPerFrame(format);
    if (frameBytes <= 0 || *fadedFrames >= fadeFrames)
        return;
    // With a fade of 4 frames of which 2 are done, an 8-frame block has only its first 2 frames
    // scaled, by 3/4 and 4/4; the counter then reaches 4 and later calls return early.
    const qsizetype frames = std::min<qsizetype>(block.size() / frameBytes, fadeFrames - *fadedFrames);
    char* data = block.data();
    for (qsizetype f = 0; f < frames; ++f) {
        const double gain = double(*fadedFrames + f + 1) / fadeFrames;
        for (int c = 0; c < format.channelCount(); ++c)
            scale(format, data + f * frameBytes + c * sampleBytes, gain);
    }
    *fadedFrames += int(frames);
}

// The old sound is taken by value, so padding or cutting it does not change the caller's block.
void crossfadePcm(QByteArray& next, QByteArray old, const QAudioFormat& format)
{
    const int sampleBytes = pcmBytesPerSample(format);
    const int frameBytes = pcmBytesPerFrame(format);
    if (frameBytes <= 0)
        return;
    if (old.size() < next.size())
        old.append(QByteArray(next.size() - old.size(), pcmSilenceByte(format)));
    old.truncate(next.size());
    const qsizetype frames = next.size() / frameBytes;
    char* data = next.data();
    for (qsizetype f = 0; f < frames; ++f) {
        const double t = double(f + 1) / double(frames);
        for (int c = 0; c < format.channelCount(); ++c) {
            const qsizetype at = f * frameBytes + c * sampleBytes;
            // An old Int16 sample of 8000 against a new 0 gives 6000 in the first of 4 frames and
            // 0 in the last.
            const double blended
                = normalised(format, data + at) * t + normalised(format, old.constData() + at) * (1 - t);
            storeNormalised(format, data + at, blended);
        }
    }
}

} // namespace tesk
