#include "platform/PulseAudioStream.h"
#include "platform/AudioPushDevice.h"

#if defined(__linux__)

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tesk::platform {

namespace {

// A server that does not answer within this time counts as absent; only the output thread waits.
constexpr pa_usec_t answerTimeoutUs = 3 * PA_USEC_PER_SEC;
// How often a playing stream asks where the server is; the clock moves on by time in between.
constexpr pa_usec_t timingIntervalUs = 50 * PA_USEC_PER_MSEC;

bool pulseSampleOf(const QAudioFormat& format, pa_sample_spec* sample)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        sample->format = PA_SAMPLE_U8;
        break;
    case QAudioFormat::Int16:
        sample->format = PA_SAMPLE_S16NE;
        break;
    case QAudioFormat::Int32:
        sample->format = PA_SAMPLE_S32NE;
        break;
    case QAudioFormat::Float:
        sample->format = PA_SAMPLE_FLOAT32NE;
        break;
    default:
        return false;
    }
    sample->rate = format.sampleRate() > 0 ? static_cast<uint32_t>(format.sampleRate()) : 0;
    sample->channels = format.channelCount() > 0 && format.channelCount() <= int(PA_CHANNELS_MAX)
        ? static_cast<uint8_t>(format.channelCount())
        : 0;
    return pa_sample_spec_valid(sample) != 0;
}

class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

void dropOperation(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

// Raises the calling thread above normal work while a stream is open: real-time round robin
// where the system allows it, else a lower nice value where the limits allow that; restored on
// close. Nothing happens where neither is permitted.
class RaisedThreadPriority {
public:
    ~RaisedThreadPriority() { restore(); }

    void raise()
    {
        if (m_mode != Mode::None)
            return;
        m_thread = pthread_self();
        if (pthread_getschedparam(m_thread, &m_policy, &m_param) != 0)
            return;
        sched_param realtime{};
        realtime.sched_priority = sched_get_priority_min(SCHED_RR);
        if (m_policy == SCHED_OTHER && pthread_setschedparam(m_thread, SCHED_RR, &realtime) == 0) {
            m_mode = Mode::Realtime;
            return;
        }
        m_tid = gettid();
        errno = 0;
        m_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(m_tid));
        if (errno == 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(m_tid), std::max(-20, m_nice - 10)) == 0)
            m_mode = Mode::Nice;
    }

    void restore()
    {
        if (m_mode == Mode::Realtime)
            pthread_setschedparam(m_thread, m_policy, &m_param);
        else if (m_mode == Mode::Nice)
            setpriority(PRIO_PROCESS, static_cast<id_t>(m_tid), m_nice);
        m_mode = Mode::None;
    }

private:
    enum class Mode { None, Realtime, Nice };
    Mode m_mode = Mode::None;
    pthread_t m_thread{};
    int m_policy = SCHED_OTHER;
    sched_param m_param{};
    pid_t m_tid = 0;
    int m_nice = 0;
};

// The stream is written from the output thread under the loop's lock; the loop's own thread
// only runs the protocol and the callbacks below, which just note what happened.
class PulseAudioStream : public AudioRenderStream {
public:
    PulseAudioStream(const QByteArray& sinkName, const QAudioFormat& format)
        : m_sinkName(sinkName)
        , m_format(format)
        , m_push(this)
    {
    }
    ~PulseAudioStream() override { stop(); }

    void setBufferSize(qint64 bytes) override { m_bufferSize = bytes; }
    qint64 bufferSize() const override { return m_bufferSize; }
    QAudio::State state() const override { return m_state; }
    QAudio::Error error() const override { return m_error; }

    QIODevice* start() override
    {
        stop();
        m_error = QAudio::OpenError;
        if (!pulseSampleOf(m_format, &m_sample))
            return nullptr;
        m_frameBytes = static_cast<qint64>(pa_frame_size(&m_sample));
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return nullptr;
        pa_threaded_mainloop_set_name(m_loop, "pulseAudioLoop");
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tesk");
        if (!m_context)
            return nullptr;
        pa_context_set_state_callback(m_context, &PulseAudioStream::onContextState, this);
        // A missing server is a failure to report, never a reason to spawn one.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return nullptr;
        if (pa_threaded_mainloop_start(m_loop) < 0)
            return nullptr;

        LoopLock lock(m_loop);
        const bool connected = waitUntil([this] {
            const pa_context_state_t s = pa_context_get_state(m_context);
            return s == PA_CONTEXT_READY ? Wait::Ready : (PA_CONTEXT_IS_GOOD(s) ? Wait::Pending : Wait::Failed);
        });
        if (!connected)
            return nullptr;
        // The chosen output may be gone since it was listed: then the server's default.
        bool opened = openStream(m_sinkName.isEmpty() ? nullptr : m_sinkName.constData());
        if (!opened && !m_sinkName.isEmpty() && pa_context_get_state(m_context) == PA_CONTEXT_READY)
            opened = openStream(nullptr);
        if (!opened)
            return nullptr;

        m_priority.raise();
        m_push.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_error = QAudio::NoError;
        m_state = QAudio::SuspendedState;
        return &m_push;
    }

    void stop() override
    {
        if (m_loop) {
            {
                LoopLock lock(m_loop);
                closeStream();
                if (m_context) {
                    pa_context_set_state_callback(m_context, nullptr, nullptr);
                    pa_context_disconnect(m_context);
                    pa_context_unref(m_context);
                    m_context = nullptr;
                }
            }
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
        m_push.close();
        m_priority.restore();
        m_state = QAudio::StoppedState;
    }

    void pauseAndFlush() override
    {
        if (m_stream) {
            LoopLock lock(m_loop);
            discardQueued();
        }
        m_state = QAudio::SuspendedState;
    }

    void setVolume(double volume) override
    {
        m_volume = volume;
        if (!m_stream)
            return;
        LoopLock lock(m_loop);
        pa_cvolume levels = channelVolumes();
        dropOperation(
            pa_context_set_sink_input_volume(m_context, pa_stream_get_index(m_stream), &levels, nullptr, nullptr));
    }

    qint64 bytesFree() override
    {
        if (!m_stream)
            return 0;
        LoopLock lock(m_loop);
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            m_error = QAudio::IOError;
            return 0;
        }
        const qint64 queued = queuedBytes();
        if (queued == 0 && m_state == QAudio::ActiveState)
            m_state = QAudio::IdleState;
        return std::max<qint64>(0, m_bufferSize - queued);
    }

    qint64 write(const char* data, qint64 length)
    {
        if (!m_stream || m_frameBytes <= 0)
            return -1;
        LoopLock lock(m_loop);
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            m_error = QAudio::IOError;
            return -1;
        }
        qint64 queued = queuedBytes();
        // Run dry, the server's read position moves on past ours and would swallow the next
        // bytes; start over from an empty, corked stream instead.
        if (m_running && queued == 0) {
            discardQueued();
            queued = 0;
        }
        const qint64 room = std::max<qint64>(0, m_bufferSize - queued);
        const qint64 bytes = std::min(room, length) / m_frameBytes * m_frameBytes;
        if (bytes <= 0)
            return 0;
        if (pa_stream_write(m_stream, data, static_cast<size_t>(bytes), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            m_error = QAudio::IOError;
            return -1;
        }
        m_sinceFlush += bytes;
        if (!m_running) {
            const qint64 startBytes = std::min<qint64>(m_format.sampleRate() / 25 * m_frameBytes, m_bufferSize);
            if (m_sinceFlush >= startBytes) {
                pa_operation* uncork = pa_stream_cork(m_stream, 0, nullptr, nullptr);
                if (!uncork) {
                    m_error = QAudio::IOError;
                    return -1;
                }
                pa_operation_unref(uncork);
                m_running = true;
                m_timingAskedAt = 0;
                refreshTiming();
            }
        }
        m_error = QAudio::NoError;
        m_state = QAudio::ActiveState;
        return bytes;
    }

private:
    enum class Wait { Pending, Ready, Failed };

    static void onContextState(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseAudioStream*>(self)->m_loop, 0);
    }
    static void onStreamState(pa_stream*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseAudioStream*>(self)->m_loop, 0);
    }
    static void onTiming(pa_stream*, int, void* self)
    {
        auto* stream = static_cast<PulseAudioStream*>(self);
        stream->m_timingPending = false;
        pa_threaded_mainloop_signal(stream->m_loop, 0);
    }
    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        auto* stream = static_cast<PulseAudioStream*>(self);
        stream->m_timedOut = true;
        pa_threaded_mainloop_signal(stream->m_loop, 0);
    }

    // Called with the lock held; waits on the loop until `check` decides or the server is late.
    template <typename Check> bool waitUntil(Check check)
    {
        m_timedOut = false;
        pa_time_event* timeout
            = pa_context_rttime_new(m_context, pa_rtclock_now() + answerTimeoutUs, &PulseAudioStream::onTimeout, this);
        Wait result = check();
        while (result == Wait::Pending && !m_timedOut) {
            pa_threaded_mainloop_wait(m_loop);
            result = check();
        }
        if (timeout)
            pa_threaded_mainloop_get_api(m_loop)->time_free(timeout);
        return result == Wait::Ready;
    }

    pa_cvolume channelVolumes() const
    {
        pa_cvolume levels;
        pa_cvolume_set(&levels, m_sample.channels, pa_sw_volume_from_linear(m_volume));
        return levels;
    }

    bool openStream(const char* sink)
    {
        closeStream();
        pa_channel_map map;
        const pa_channel_map* layout = pa_channel_map_init_auto(&map, m_sample.channels, PA_CHANNEL_MAP_DEFAULT);
        m_stream = pa_stream_new(m_context, "Timeline playback", &m_sample, layout);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(m_stream, &PulseAudioStream::onStreamState, this);

        // At least 10 ms; no pre-buffering, so the stream starts and stops only when we say.
        const qint64 minimumBytes = std::max<qint64>(1, m_sample.rate / 100) * m_frameBytes;
        const qint64 wished = std::max(minimumBytes, m_bufferSize / m_frameBytes * m_frameBytes);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(std::min<qint64>(wished, 1 << 24));
        attributes.prebuf = 0;
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        const pa_cvolume levels = channelVolumes();
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_START_CORKED | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(m_stream, sink, &attributes, flags, &levels, nullptr) < 0)
            return false;
        const bool ready = waitUntil([this] {
            const pa_stream_state_t s = pa_stream_get_state(m_stream);
            return s == PA_STREAM_READY ? Wait::Ready : (PA_STREAM_IS_GOOD(s) ? Wait::Pending : Wait::Failed);
        });
        if (!ready)
            return false;
        // The server splits the wished latency between the stream's buffer and the sink's, and
        // what is queued counts both, so the buffer is their sum.
        const pa_buffer_attr* actual = pa_stream_get_buffer_attr(m_stream);
        qint64 buffer = actual ? qint64(actual->tlength) : qint64(attributes.tlength);
        m_timingPending = true;
        pa_operation* update = pa_stream_update_timing_info(m_stream, &PulseAudioStream::onTiming, this);
        if (update) {
            pa_operation_unref(update);
            waitUntil([this] { return m_timingPending ? Wait::Pending : Wait::Ready; });
        }
        m_timingPending = false;
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        if (timing)
            buffer += qint64(pa_usec_to_bytes(timing->configured_sink_usec, &m_sample));
        m_bufferSize = buffer / m_frameBytes * m_frameBytes;
        return true;
    }

    void closeStream()
    {
        if (!m_stream)
            return;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        m_running = false;
        m_timingPending = false;
        m_sinceFlush = 0;
    }

    // With the lock held: corks the stream and drops everything it holds.
    void discardQueued()
    {
        pa_operation* cork = pa_stream_cork(m_stream, 1, nullptr, nullptr);
        pa_operation* flush = pa_stream_flush(m_stream, nullptr, nullptr);
        if (!cork || !flush)
            m_error = QAudio::IOError;
        dropOperation(cork);
        dropOperation(flush);
        m_running = false;
        m_sinceFlush = 0;
    }

    // With the lock held: bytes written and not yet heard, the sink's own latency included.
    // Worked out from the server's last timing report, carried forward by the time since when
    // the stream was playing; never more than was written since the last flush, and everything
    // while corked, since nothing plays then.
    qint64 queuedBytes()
    {
        if (!m_running)
            return m_sinceFlush;
        refreshTiming();
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        if (!timing || timing->write_index_corrupt || timing->read_index_corrupt)
            return m_sinceFlush;
        qint64 heard = timing->read_index - qint64(pa_usec_to_bytes(timing->sink_usec, &m_sample));
        if (timing->playing) {
            const pa_usec_t since = pa_timeval_age(&timing->timestamp);
            heard += qint64(pa_usec_to_bytes(since, &m_sample));
        }
        return std::clamp<qint64>(timing->write_index - heard, 0, m_sinceFlush);
    }

    // Asks for a fresh timing report now and then while playing; never waits for it.
    void refreshTiming()
    {
        if (m_timingPending || pa_rtclock_now() - m_timingAskedAt < timingIntervalUs)
            return;
        pa_operation* update = pa_stream_update_timing_info(m_stream, &PulseAudioStream::onTiming, this);
        if (!update)
            return;
        pa_operation_unref(update);
        m_timingPending = true;
        m_timingAskedAt = pa_rtclock_now();
    }

    QByteArray m_sinkName;
    QAudioFormat m_format;
    AudioPushDevice<PulseAudioStream> m_push;
    pa_sample_spec m_sample{};
    qint64 m_frameBytes = 0;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    RaisedThreadPriority m_priority;
    qint64 m_bufferSize = 0;
    // Bytes written since the stream opened or was last flushed.
    qint64 m_sinceFlush = 0;
    double m_volume = 1.0;
    bool m_running = false;
    bool m_timingPending = false;
    pa_usec_t m_timingAskedAt = 0;
    bool m_timedOut = false;
    QAudio::State m_state = QAudio::StoppedState;
    QAudio::Error m_error = QAudio::NoError;
};

} // namespace

std::unique_ptr<AudioRenderStream> createPulseAudioStream(const QByteArray& sinkName, const QAudioFormat& format)
{
    return std::make_unique<PulseAudioStream>(sinkName, format);
}

std::unique_ptr<AudioRenderStream> createAudioRenderStream(const QAudioDevice& device, const QAudioFormat& format)
{
    // Qt Multimedia names a PulseAudio output by its sink; a null device means the default sink.
    return createPulseAudioStream(device.isNull() ? QByteArray() : device.id(), format);
}

} // namespace tesk::platform

#endif
