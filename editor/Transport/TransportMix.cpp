/*
 * Adapts an `AudioPreview` to the mix interface the transport uses. Requests go down as direct
 * calls and answers come back as signals, so `prepare` returns nothing and its caller waits for
 * `prepared`. The only state kept here is a reference, so the preview must outlive every call made
 * through the adapter.
 */
#include "editor/Transport/TransportMix.h"

#include "media/audio/AudioPreview.h"

namespace tesk {

AudioPreviewMix::AudioPreviewMix(AudioPreview& preview, QObject* parent)
    : TransportMix(parent)
    , m_preview(preview)
{
    // Signal-to-signal connections: the preview's signals are emitted again from this object with
    // the same arguments. Qt drops them when either object is destroyed.
    connect(&m_preview, &AudioPreview::prepared, this, &TransportMix::prepared);
    connect(&m_preview, &AudioPreview::outputStarted, this, &TransportMix::outputStarted);
    connect(&m_preview, &AudioPreview::outputFailed, this, &TransportMix::outputFailed);
    connect(&m_preview, &AudioPreview::audioBufferReceived, this, &TransportMix::audioBufferReceived);
}

void AudioPreviewMix::prepare(const Project& project, qint64 fromMs)
{
    m_preview.prepare(project, fromMs);
}

bool AudioPreviewMix::matches(const Project& project) const
{
    return m_preview.matches(project);
}

bool AudioPreviewMix::isReady() const
{
    return m_preview.isReady();
}

bool AudioPreviewMix::hasMix() const
{
    return m_preview.hasMix();
}

void AudioPreviewMix::invalidate()
{
    m_preview.invalidate();
}

void AudioPreviewMix::playAt(qint64 timeMs)
{
    m_preview.playAt(timeMs);
}

void AudioPreviewMix::auditionAt(qint64 timeMs)
{
    m_preview.auditionAt(timeMs);
}

void AudioPreviewMix::pause()
{
    m_preview.pause();
}

void AudioPreviewMix::sync(qint64 timeMs)
{
    m_preview.sync(timeMs);
}

qint64 AudioPreviewMix::position() const
{
    return m_preview.position();
}

bool AudioPreviewMix::outputEnded() const
{
    return m_preview.outputEnded();
}

} // namespace tesk
