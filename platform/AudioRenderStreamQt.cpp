/*
 * Plays a timeline's sound through a QAudioSink behind the AudioRenderStream interface. start()
 * builds a new sink and hands out m_push; what the player writes there comes back into write(),
 * which passes whole frames on to m_inner, the device the running sink gave. pauseAndFlush() drops
 * m_inner but keeps m_sink, and the next write starts that same sink again. Both pointers together
 * therefore decide what state(), bytesFree() and error() answer.
 */
#include "platform/AudioPushDevice.h"
#include "platform/AudioRenderStream.h"

#if !defined(__linux__) // Linux plays through PulseAudio (PulseAudioStream.cpp)

#include <QAudioSink>
#include <QPointer>
#include <algorithm>

namespace tesk::platform {

namespace {

// The Qt Multimedia sink as a render stream. The sink's own push device is replaced on every
// warm pause, so the player writes through a device of ours that forwards to the current one.
class QtAudioRenderStream : public AudioRenderStream {
public:
    QtAudioRenderStream(const QAudioDevice& device, const QAudioFormat& format)
        : m_device(device)
        , m_format(format)
        , m_push(this)
    {
    }
    ~QtAudioRenderStream() override { stop(); }

    void setBufferSize(qint64 bytes) override { m_bufferSize = bytes; }
    qint64 bufferSize() const override { return m_bufferSize; }

    QIODevice* start() override
    {
        stop();
        // Set before the checks so that each early return below already reports OpenError; cleared
        // only once the sink runs.
        m_error = QAudio::OpenError;
        if (m_device.isNull() || !m_device.isFormatSupported(m_format))
            return nullptr;
        m_sink = std::make_unique<QAudioSink>(m_device, m_format);
        // The size has to be set before the sink starts, as a running sink no longer takes it.
        m_sink->setBufferSize(static_cast<qsizetype>(m_bufferSize));
        m_sink->setVolume(m_volume);
        m_inner = m_sink->start();
        if (!m_inner || m_sink->error() != QAudio::NoError) {
            m_inner = nullptr;
            return nullptr;
        }
        // The sink may settle on another size than the one wished for; bytesFree() measures
        // against this actual one.
        m_bufferSize = m_sink->bufferSize();
        // QIODevice refuses writes while closed, so without this no data would reach write().
        m_push.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_error = QAudio::NoError;
        return &m_push;
    }

    void stop() override
    {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_inner = nullptr;
        m_push.close();
    }

    void pauseAndFlush() override
    {
        // Stopping drops what the sink holds; the next write opens a fresh sink stream.
        if (m_sink)
            m_sink->stop();
        // A null m_inner beside a live m_sink marks the pause; m_push stays open, so the player's
        // pointer remains usable.
        m_inner = nullptr;
    }

    void setVolume(double volume) override
    {
        m_volume = volume;
        if (m_sink)
            m_sink->setVolume(volume);
    }

    qint64 bytesFree() override
    {
        if (!m_sink)
            return 0;
        // After a flush nothing is queued, so the whole buffer counts as free.
        if (!m_inner)
            return m_bufferSize;
        return std::clamp<qint64>(m_sink->bytesFree(), 0, m_bufferSize);
    }

    QAudio::State state() const override
    {
        if (!m_sink)
            return QAudio::StoppedState;
        return m_inner ? m_sink->state() : QAudio::SuspendedState;
    }

    QAudio::Error error() const override
    {
        // A failure recorded here outranks the sink's own error and lasts until the next start().
        if (m_error != QAudio::NoError || !m_sink)
            return m_error;
        return m_inner ? m_sink->error() : QAudio::NoError;
    }

    qint64 write(const char* data, qint64 length)
    {
        if (!m_sink)
            return -1;
        if (!m_inner) {
            m_inner = m_sink->start();
            if (!m_inner) {
                m_error = QAudio::IOError;
                return -1;
            }
        }
        const qint64 frame = m_format.bytesPerFrame();
        // Cuts to whole frames so that channels never shift: with 4-byte frames, 1000 bytes
        // offered and 510 free, 508 go out. Zero means full for now, -1 means failed.
        const qint64 fits = frame > 0 ? std::min<qint64>(length, m_sink->bytesFree()) / frame * frame : 0;
        if (fits <= 0)
            return 0;
        const qint64 written = m_inner->write(data, fits);
        if (written < 0)
            m_error = QAudio::IOError;
        return written;
    }

private:
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    // A QPointer, since the sink owns this device and may delete it; it then reads as null.
    QPointer<QIODevice> m_inner;
    AudioPushDevice<QtAudioRenderStream> m_push;
    qint64 m_bufferSize = 0;
    double m_volume = 1.0;
    QAudio::Error m_error = QAudio::NoError;
};

} // namespace

std::unique_ptr<AudioRenderStream> createAudioRenderStream(const QAudioDevice& device, const QAudioFormat& format)
{
    return std::make_unique<QtAudioRenderStream>(device, format);
}

} // namespace tesk::platform

#endif
