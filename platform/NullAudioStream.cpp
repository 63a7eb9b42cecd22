/*
 * Plays by arithmetic instead of sound: no timer runs, and consume() works out from a clock how
 * much of the queue would have been heard by now. Whatever reads or changes the queue calls it
 * first, so the played count and the change to idle show up only at such a call. The writer gets a
 * Push device from start(), whose writes land in accepted(), which records them and sets the clock
 * going. The record has its own lock; the stream's fields have none.
 */
#include "platform/NullAudioStream.h"

#include <QMutexLocker>
#include <algorithm>

namespace tesk::platform {

QByteArray NullAudioRecord::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

qint64 NullAudioRecord::played() const
{
    QMutexLocker lock(&m_mutex);
    return m_played;
}

int NullAudioRecord::flushes() const
{
    QMutexLocker lock(&m_mutex);
    return m_flushes;
}

void NullAudioRecord::append(const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    m_bytes += data;
}

void NullAudioRecord::setPlayed(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_played = bytes;
}

void NullAudioRecord::flushed()
{
    QMutexLocker lock(&m_mutex);
    ++m_flushes;
}

void NullAudioRecord::setStalled(bool stalled)
{
    QMutexLocker lock(&m_mutex);
    m_stalled = stalled;
}

bool NullAudioRecord::stalled() const
{
    QMutexLocker lock(&m_mutex);
    return m_stalled;
}

// Owned by the stream and destroyed by stop(), which start() also calls, so a device pointer from
// an earlier start is dead after either.
class NullAudioStream::Push : public QIODevice {
public:
    explicit Push(NullAudioStream* stream)
        : m_stream(stream)
    {
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override { return m_stream->accepted(data, length); }

private:
    NullAudioStream* m_stream;
};

namespace {

int frameBytes(const QAudioFormat& format)
{
    return format.bytesPerFrame();
}

} // namespace

NullAudioStream::NullAudioStream(const QAudioFormat& format, std::shared_ptr<NullAudioRecord> record)
    : m_format(format)
    , m_record(std::move(record))
{
}

NullAudioStream::~NullAudioStream()
{
    stop();
}

void NullAudioStream::setBufferSize(qint64 bytes)
{
    m_bufferSize = bytes;
}

QIODevice* NullAudioStream::start()
{
    stop();
    // A frame size of zero would divide by zero in the rounding below.
    if (frameBytes(m_format) <= 0 || m_format.sampleRate() <= 0) {
        m_error = QAudio::OpenError;
        return nullptr;
    }
    const qint64 frame = frameBytes(m_format);
    // Whole frames, and at least one: with 4-byte frames a size of 10 becomes 8, and 0 becomes 4.
    m_bufferSize = std::max<qint64>(frame, m_bufferSize / frame * frame);
    m_push = std::make_unique<Push>(this);
    m_push->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_queued = 0;
    m_running = false;
    m_error = QAudio::NoError;
    m_state = QAudio::SuspendedState;
    return m_push.get();
}

void NullAudioStream::stop()
{
    // Must run before the queue is dropped, or the bytes played since the last call would go
    // uncounted.
    consume();
    m_push.reset();
    m_running = false;
    m_queued = 0;
    m_state = QAudio::StoppedState;
}

void NullAudioStream::pauseAndFlush()
{
    consume();
    m_running = false;
    m_queued = 0;
    m_record->flushed();
    m_state = QAudio::SuspendedState;
}

void NullAudioStream::consume()
{
    if (!m_running || m_record->stalled())
        return;
    const qint64 frame = frameBytes(m_format);
    const qint64 rate = m_format.sampleRate();
    // Frames due since the stream started, taken from what is queued.
    const qint64 due = m_clock.nsecsElapsed() * rate / 1000000000 * frame;
    // At 48000 Hz with 4-byte frames, 1920 bytes are due after 10 ms and 2880 after 15 ms; with
    // 1920 already taken, the second call takes 960.
    const qint64 take = std::min(m_queued, std::max<qint64>(0, due - (m_playedTotal - m_playedAtStart)));
    m_queued -= take;
    m_playedTotal += take;
    m_record->setPlayed(m_playedTotal);
    if (m_queued == 0) {
        // Ran dry: the next write starts the clock again.
        m_running = false;
        if (m_state == QAudio::ActiveState)
            m_state = QAudio::IdleState;
    }
}

qint64 NullAudioStream::bytesFree()
{
    if (!m_push)
        return 0;
    consume();
    return std::max<qint64>(0, m_bufferSize - m_queued);
}

qint64 NullAudioStream::accepted(const char* data, qint64 length)
{
    consume();
    const qint64 frame = frameBytes(m_format);
    // Takes whole frames only: 10 bytes offered with 6 free and 4-byte frames give 4. With less
    // than a frame free the writer gets 0, not an error.
    const qint64 n = std::min(length, m_bufferSize - m_queued) / frame * frame;
    if (n <= 0)
        return 0;
    m_record->append(QByteArray(data, n));
    m_queued += n;
    // Like a device, play starts once 40 ms (or a full buffer) are queued.
    const qint64 startBytes = std::min<qint64>(m_format.sampleRate() / 25 * frame, m_bufferSize);
    if (!m_running && m_queued >= startBytes) {
        m_running = true;
        // The total runs on across restarts while the clock begins at zero, so consume() needs
        // this base to compare the two.
        m_playedAtStart = m_playedTotal;
        m_clock.start();
    }
    m_error = QAudio::NoError;
    m_state = QAudio::ActiveState;
    return n;
}

} // namespace tesk::platform
