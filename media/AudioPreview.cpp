/*
 * Stores the last time given to `sync` as the clock position; preparing, pausing and live updates
 * leave it alone.
 */
#include "media/AudioPreview.h"

namespace tesk {

AudioPreview::AudioPreview(QObject* parent)
    : QObject(parent)
{
}

AudioPreview::~AudioPreview() = default;

void AudioPreview::prepare(const Project&)
{
}

bool AudioPreview::matches(const Project&) const
{
    return false;
}

bool AudioPreview::playAt(qint64)
{
    // The false return means nothing started; the position stays.
    return false;
}

bool AudioPreview::auditionAt(qint64)
{
    return false;
}

void AudioPreview::pause()
{
}

void AudioPreview::sync(qint64 timeMs)
{
    m_position = timeMs;
}

void AudioPreview::updateLive(const Project&)
{
}

void AudioPreview::invalidate()
{
}

} // namespace tesk
