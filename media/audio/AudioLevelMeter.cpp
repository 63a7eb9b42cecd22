/*
 * Measures the peak of the first two channels of incoming audio buffers and holds it as a falling
 * level in dBFS. accept can only raise the levels, while decay, driven by a timer that runs just
 * as long as something is above silence, only lowers them. levelChanged is emitted when a value
 * really changed.
 */
#include "media/audio/AudioLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// A full-scale peak takes 24 steps to fall from 0 to -60 dB, which is 1.2 seconds.
constexpr int decayIntervalMs = 50;
constexpr double decayStepDb = 2.5;

double levelOf(double peak)
{
    // Written as a negation so that NaN counts as silence too; log10 of 0 would be minus infinity.
    if (!(peak > 0))
        return AudioLevelMeter::kSilenceDb;
    // A peak of 0.5 gives about -6 dB; float samples beyond 1.0 stop at 0.
    return std::clamp(20.0 * std::log10(peak), AudioLevelMeter::kSilenceDb, 0.0);
}

// One pass over the interleaved samples; `normalised` turns sample i into its magnitude.
template <typename Sample, typename Normalise>
void peaks(const QAudioBuffer& buffer, int channels, Normalise normalised, double* left, double* right)
{
    const auto* data = buffer.constData<Sample>();
    const qsizetype count = buffer.byteCount() / qsizetype(sizeof(Sample));
    for (qsizetype i = 0; i < count; ++i) {
        const double value = std::fabs(normalised(data[i]));
        // One NaN or infinite float sample must not upset the peak of the whole buffer.
        if (!std::isfinite(value))
            continue;
        // Samples are interleaved: in stereo, even indices are left and odd ones right. Channels
        // from the third on are ignored.
        const qsizetype channel = i % channels;
        if (channel == 0 || channels == 1)
            *left = std::max(*left, value);
        if (channel == 1 || channels == 1)
            *right = std::max(*right, value);
    }
}

} // namespace

AudioLevelMeter::AudioLevelMeter(QObject* parent)
    : QObject(parent)
{
    m_decayTimer.setInterval(decayIntervalMs);
    connect(&m_decayTimer, &QTimer::timeout, this, &AudioLevelMeter::decay);
}

AudioLevelMeter::~AudioLevelMeter() = default;

void AudioLevelMeter::accept(const QAudioBuffer& buffer)
{
    const QAudioFormat format = buffer.format();
    const int channels = format.channelCount();
    if (!buffer.isValid() || channels < 1)
        return;
    double left = 0;
    double right = 0;
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        // Unsigned samples rest at 128, so 0 maps to -1.0 and 128 to silence.
        peaks<quint8>(
            buffer, channels, [](quint8 s) { return (double(s) - 128.0) / 128.0; }, &left, &right);
        break;
    case QAudioFormat::Int16:
        peaks<qint16>(
            buffer, channels, [](qint16 s) { return double(s) / 32768.0; }, &left, &right);
        break;
    case QAudioFormat::Int32:
        peaks<qint32>(
            buffer, channels, [](qint32 s) { return double(s) / 2147483648.0; }, &left, &right);
        break;
    case QAudioFormat::Float:
        peaks<float>(
            buffer, channels, [](float s) { return double(s); }, &left, &right);
        break;
    default:
        return;
    }
    // A quieter buffer leaves the level as it is; the fall is left to the timer.
    const double newLeft = std::max(m_left, levelOf(left));
    const double newRight = std::max(m_right, levelOf(right));
    if (newLeft != m_left || newRight != m_right) {
        m_left = newLeft;
        m_right = newRight;
        emit levelChanged();
    }
    // Restarting a running timer with each buffer would keep pushing the next decay step back.
    if (std::max(m_left, m_right) > kSilenceDb && !m_decayTimer.isActive())
        m_decayTimer.start();
}

void AudioLevelMeter::decay()
{
    const double newLeft = std::max(kSilenceDb, m_left - decayStepDb);
    const double newRight = std::max(kSilenceDb, m_right - decayStepDb);
    if (newLeft != m_left || newRight != m_right) {
        m_left = newLeft;
        m_right = newRight;
        emit levelChanged();
    }
    if (std::max(m_left, m_right) <= kSilenceDb)
        m_decayTimer.stop();
}

void AudioLevelMeter::reset()
{
    m_decayTimer.stop();
    // Exact comparison works, as the levels are clamped to this very constant; an already silent
    // meter emits nothing.
    if (std::max(m_left, m_right) == kSilenceDb)
        return;
    m_left = kSilenceDb;
    m_right = kSilenceDb;
    emit levelChanged();
}

} // namespace tesk
