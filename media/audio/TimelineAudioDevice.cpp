/*
 * Wraps one render stream and turns its state into a change signal. The state is compared with the
 * last one reported after start, stop, pause and each bytesFree call, so a change that happens in
 * between is announced at the next of these. The stream must not be null, as it is used unchecked.
 */
#include "media/audio/TimelineAudioDevice.h"

namespace tesk {

TimelineAudioDevice::TimelineAudioDevice(std::unique_ptr<platform::AudioRenderStream> stream, QObject* parent)
    : QObject(parent)
    , m_stream(std::move(stream))
{
}

TimelineAudioDevice::~TimelineAudioDevice()
{
    // Stops the stream directly, so no state signal leaves a half-destroyed object.
    m_stream->stop();
}

void TimelineAudioDevice::noteState()
{
    const QAudio::State now = m_stream->state();
    if (now == m_lastState)
        return;
    // Stored before the signal, so a slot that calls back into the device does not get the same
    // change announced again.
    m_lastState = now;
    emit stateChanged(now);
}

void TimelineAudioDevice::setBufferSize(qint64 bytes)
{
    m_stream->setBufferSize(bytes);
}

qint64 TimelineAudioDevice::bufferSize() const
{
    return m_stream->bufferSize();
}

QIODevice* TimelineAudioDevice::start()
{
    // Hands over the volume kept here before any sound can play.
    m_stream->setVolume(m_volume);
    QIODevice* push = m_stream->start();
    noteState();
    return push;
}

void TimelineAudioDevice::stop()
{
    m_stream->stop();
    noteState();
}

void TimelineAudioDevice::pauseAndFlush()
{
    m_stream->pauseAndFlush();
    noteState();
}

void TimelineAudioDevice::setVolume(double volume)
{
    // NaN counts as silence, like anything below 0.
    m_volume = volume > 1.0 ? 1.0 : (volume >= 0.0 ? volume : 0.0);
    m_stream->setVolume(m_volume);
}

qint64 TimelineAudioDevice::bytesFree()
{
    const qint64 free = m_stream->bytesFree();
    noteState();
    return free;
}

QAudio::State TimelineAudioDevice::state() const
{
    return m_stream->state();
}

QAudio::Error TimelineAudioDevice::error() const
{
    return m_stream->error();
}

} // namespace tesk
