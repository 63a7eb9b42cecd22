/*
 * Keeps two channel levels and signals when a reset moves them to silence.
 */
#include "media/AudioLevelMeter.h"

namespace tesk {

AudioLevelMeter::AudioLevelMeter(QObject* parent)
    : QObject(parent)
{
}

AudioLevelMeter::~AudioLevelMeter() = default;

void AudioLevelMeter::accept(const QAudioBuffer&)
{
}

void AudioLevelMeter::reset()
{
    // Levels already at silence raise no signal.
    if (m_left == kSilenceDb && m_right == kSilenceDb)
        return;
    m_left = kSilenceDb;
    m_right = kSilenceDb;
    emit levelChanged();
}

} // namespace tesk
