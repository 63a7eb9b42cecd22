/*
 * Feeds the sound device from a mix file and derives the playback clock from what the device has
 * consumed. A start warms the device, seeks the file, queues a muted lead-in and starts the timer;
 * each tick then updates the clock and writes lead-in, mix bytes or closing silence, in that
 * order. Positions are counted in bytes written since the device was last opened or flushed, and
 * the lead-in and end marks use the same count. Failures and start notices carry the generation of
 * the latest start, so the receiver can drop stale ones.
 */
#include "media/audio/AudioOutputWorker.h"

#include "media/audio/AudioOutputRoute.h"
#include "media/audio/MixCoverage.h"
#include "media/audio/PcmFades.h"
#include "media/audio/PcmFormat.h"
#include "media/audio/TimelineAudioDevice.h"

#include <algorithm>

namespace tesk {

namespace {

constexpr int feedIntervalMs = 5;
constexpr qint64 leadInUs = 5000;
// Much longer than the 5 ms feed interval, so a late tick does not drain the queue: at 48 kHz
// 16-bit stereo, 120 ms is 23040 bytes.
constexpr qint64 deviceBufferUs = 120000;
constexpr qint64 idleSilenceUs = 20000;
constexpr qint64 crossfadeUs = 5000;
constexpr qint64 auditionMs = 180;
constexpr qint64 startTimeoutMs = 8000;
constexpr qint64 publishIntervalMs = 30;

} // namespace

// The timer is a child of the worker, so moving the worker to the output thread moves the timer
// along with it.
AudioOutputWorker::AudioOutputWorker(AudioOutputCounters* counters, std::shared_ptr<AudioOutputRoute> route)
    : m_counters(counters)
    , m_route(std::move(route))
    , m_timer(this)
{
    m_timer.setInterval(feedIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AudioOutputWorker::feed);
}

AudioOutputWorker::~AudioOutputWorker()
{
    closeDevice();
}

qint64 AudioOutputWorker::micros(qint64 bytes) const
{
    return pcmMicroseconds(m_format, bytes);
}

void AudioOutputWorker::closeDevice()
{
    m_timer.stop();
    delete m_device;
    m_device = nullptr;
    m_sink = nullptr;
    m_file.close();
    m_coverage = nullptr;
    m_pending.clear();
    m_leadIn.clear();
}

void AudioOutputWorker::release()
{
    closeDevice();
    m_stopped = true;
    m_written = 0;
}

void AudioOutputWorker::warm(const QAudioFormat& format)
{
    const QByteArray id = m_route->outputId();
    // An underrun alone does not count as a broken device. A changed format, a different output
    // id, a stopped state or another error leads to a reopen.
    if (m_device && m_sink && samePcmFormat(format, m_format) && id == m_deviceId
        && m_device->state() != QAudio::StoppedState
        && (m_device->error() == QAudio::NoError || m_device->error() == QAudio::UnderrunError))
        return;

    closeDevice();
    m_format = format;
    m_stopped = true;
    m_written = 0;
    if (id.isEmpty() || !m_route->supports(format)) {
        fail(QStringLiteral("当前音频输出设备不可用或格式已变化。"));
        return;
    }
    m_device = new TimelineAudioDevice(m_route->open(format), this);
    m_deviceId = id;
    m_bufferBytes = std::max<qint32>(8192, format.bytesForDuration(deviceBufferUs));
    m_device->setBufferSize(m_bufferBytes);
    m_device->setVolume(1.0);
    m_sink = m_device->start();
    m_stopped = true;
    m_written = 0;
    if (!m_sink || m_device->error() != QAudio::NoError) {
        fail(QStringLiteral("无法启动 PCM 音频输出。"));
        return;
    }
    // The device stays open and idle until a start: the next start only seeks and fills.
    m_timer.stop();
}

void AudioOutputWorker::start(const AudioOutputStart& start)
{
    // Set before warming, so that a failure while opening the device already carries this start's
    // generation.
    m_generation = start.generation;
    warm(start.format);
    if (!m_sink || !m_device)
        return;
    m_counters->outputEnded.store(false);
    m_counters->playedPositionMs.store(start.startMs);

    // Restarting in the same mix keeps the file open and only seeks in it.
    if (!m_file.isOpen() || m_file.fileName() != start.path) {
        m_file.close();
        m_file.setFileName(start.path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("无法读取混音 PCM 缓存。"));
            return;
        }
    }
    const qint64 frame = pcmBytesPerFrame(m_format);
    // A start beyond the end is clamped to the end, where the first read returns nothing and marks
    // the end.
    const qint64 startByte = std::min(pcmOffsetOfTime(m_format, start.startMs), start.dataSize);
    m_coverage = start.coverage;
    m_dataOffset = start.dataOffset;
    m_file.seek(m_dataOffset + startByte);
    m_pending.clear();
    m_endReached = false;
    if (start.audition) {
        // Must be read before m_audition and m_stopped are overwritten below, since it asks about
        // the previous start.
        const bool continuing = m_audition && !m_stopped;
        // An audition ends after 180 ms or at the end of the mix. At 48 kHz that is 8640 frames,
        // or 34560 bytes with 4-byte frames.
        m_endOffset = m_dataOffset
            + std::min(start.dataSize, startByte + frame * (qint64(m_format.sampleRate()) * auditionMs / 1000));
        if (continuing) {
            // A running audition only moves on: no new silence, no muting.
            feed();
            return;
        }
    } else {
        m_endOffset = m_dataOffset + start.dataSize;
    }

    // Whatever the device still holds plays muted; the volume returns as it reaches the lead-in.
    m_device->setVolume(0.0);
    m_unmuted = false;
    m_leadIn = QByteArray(m_format.bytesForDuration(leadInUs), pcmSilenceByte(m_format));
    m_audition = start.audition;
    // The byte count at which mix samples begin. With nothing written yet, 5 ms of 48 kHz 16-bit
    // stereo puts it at 960.
    m_leadEnd = m_leadIn.size() + m_written;
    // No end is known until the file runs out, so the largest value keeps the end check from
    // firing early.
    m_endMark = std::numeric_limits<qint64>::max();
    m_startPositionMs = start.startMs;
    m_started = false;
    m_stopped = false;
    m_startTimer.restart();
    // A two-hundredth of the rate is 5 ms, or 240 frames at 48 kHz; very low rates get one frame
    // so the length is never zero.
    m_fadeFrames = m_format.sampleRate() >= 400 ? m_format.sampleRate() / 200 : 1;
    m_fadedFrames = 0;
    m_counters->outputStarts.fetch_add(1);
    m_publishTimer.restart();
    feed();
    m_timer.start();
}

void AudioOutputWorker::silenceDevice()
{
    m_stopped = true;
    m_leadIn.clear();
    m_pending.clear();
    if (m_device) {
        m_device->setVolume(0.0);
        m_device->pauseAndFlush();
        // The clock subtracts queued bytes from written ones, so the count has to restart together
        // with the flushed queue.
        m_written = 0;
        m_timer.stop();
    }
    m_unmuted = false;
}

void AudioOutputWorker::pause()
{
    silenceDevice();
}

void AudioOutputWorker::fail(const QString& message)
{
    silenceDevice();
    emit failure(message, m_generation);
}

qint64 AudioOutputWorker::writeSilence(qint64 bytes)
{
    const QByteArray silence(bytes, pcmSilenceByte(m_format));
    const qint64 accepted = m_sink->write(silence);
    // Only accepted bytes are counted; a refused or failed write must not move the clock.
    if (accepted > 0)
        m_written += accepted;
    return accepted;
}

// One tick: checks the device, advances the clock, then writes at most what fits. The early
// returns leave the remaining work to the next tick.
void AudioOutputWorker::feed()
{
    if (!m_device)
        return;
    if (!m_sink) {
        m_timer.stop();
        if (!m_stopped)
            fail(QStringLiteral("音频输出设备已断开。"));
        return;
    }
    const qint64 free = m_device->bytesFree();
    const QAudio::Error error = m_device->error();
    if (error == QAudio::IOError || error == QAudio::OpenError) {
        m_timer.stop();
        fail(QStringLiteral("音频输出设备已断开或不可用。"));
        return;
    }
    qint64 chunk = std::min<qint64>(m_bufferBytes, free);
    const qint64 queued = std::max<qint64>(0, m_device->bufferSize() - free);

    if (!m_stopped) {
        // Bytes still queued have not sounded yet. With 24000 written and 4800 queued at 192000
        // bytes per second, 100 ms has played; after a 5 ms lead-in the clock stands 95 ms past
        // the start position.
        const qint64 played = micros(std::max<qint64>(0, m_written - queued));
        const qint64 lead = micros(m_leadEnd);
        // The lead end minus 5 ms is where the lead-in begins, so the volume comes back during
        // silence and not in the middle of a sample.
        if (!m_unmuted && played >= lead - leadInUs) {
            m_device->setVolume(1.0);
            m_unmuted = true;
        }
        // Auditions leave the clock, the start notice and the end flag alone.
        if (!m_audition) {
            m_counters->playedPositionMs.store(m_startPositionMs + std::max<qint64>(0, played - lead) / 1000);
            if (played > lead && !m_started) {
                m_started = true;
                emit started(m_generation);
            }
            if (m_started) {
                // The end is reported once the last mix byte has played, not when it was written.
                if (m_endReached && played >= micros(m_endMark))
                    m_counters->outputEnded.store(true);
            } else if (m_startTimer.elapsed() > startTimeoutMs) {
                fail(QStringLiteral("音频设备启动超时，请检查当前输出设备后重试。"));
                return;
            }
        }
    }
    if (m_stopped)
        chunk = std::min(chunk, std::max<qint64>(0, m_format.bytesForDuration(idleSilenceUs) - queued));
    const qint64 frame = pcmBytesPerFrame(m_format);
    if (frame <= 0)
        return;
    // Rounded down to whole frames, since a split frame would shift the channels: 4095 bytes
    // become 4092 with 4-byte frames.
    chunk = chunk / frame * frame;
    if (chunk <= 0)
        return;
    if (m_stopped) {
        writeSilence(chunk);
        return;
    }

    // The lead-in must be accepted completely before mix bytes follow, or m_leadEnd would no
    // longer mark the first sample.
    if (!m_leadIn.isEmpty()) {
        const qint64 accepted = m_sink->write(m_leadIn.constData(), std::min<qint64>(m_leadIn.size(), chunk));
        if (accepted < 0) {
            fail(QStringLiteral("PCM 音频输出写入失败。"));
            return;
        }
        m_leadIn.remove(0, accepted);
        m_written += accepted;
        if (!m_leadIn.isEmpty())
            return;
        chunk -= accepted;
        if (chunk <= 0)
            return;
    }
    if (m_endReached) {
        writeSilence(chunk);
        return;
    }
    if (m_pending.isEmpty()) {
        qint64 most = std::min(chunk, std::max<qint64>(0, m_endOffset - m_file.pos()));
        if (m_coverage && most > 0) {
            // Nothing readable yet means returning before the read. An empty read further down is
            // taken as the end of the mix, so a render that lags behind must not get that far.
            most = m_coverage->readableBytes(m_file.pos() - m_dataOffset, most) / frame * frame;
            if (most <= 0)
                return;
        }
        m_pending = m_file.read(most);
        // m_fadedFrames carries the fade's progress from one chunk to the next, so a small first
        // read does not cut it short.
        fadeInPcm(m_pending, m_format, m_fadeFrames, &m_fadedFrames);
        if (m_pending.isEmpty()) {
            m_endReached = true;
            m_endMark = m_written;
            return;
        }
    }
    const qint64 accepted = m_sink->write(m_pending.constData(), std::min<qint64>(m_pending.size(), chunk));
    if (accepted < 0) {
        fail(QStringLiteral("PCM 音频输出写入失败。"));
        return;
    }
    if (accepted == 0)
        return;
    m_written += accepted;
    m_counters->outputBytes.fetch_add(accepted);
    // The time is tested first, so the flag is set only when a buffer is really sent. The receiver
    // clears it, which keeps at most one buffer under way.
    if (m_publishTimer.elapsed() >= publishIntervalMs && !m_counters->bufferPosted.exchange(true)) {
        m_publishTimer.restart();
        emit bufferPublished(QAudioBuffer(m_pending.left(accepted), m_format, -1), m_generation);
    }
    // Whatever the device did not take stays here and goes out first on the next tick, without
    // another read or fade.
    m_pending.remove(0, accepted);
}

void AudioOutputWorker::replace(const QString& path, qint64 dataOffset, qint64 dataSize)
{
    if (!m_file.isOpen() || !m_device)
        return;
    // Bytes read but not yet accepted are subtracted, giving the next byte the device would get.
    // With 48000 mix bytes read and 8000 pending, that is 40000.
    qint64 position = m_file.pos() - m_dataOffset - m_pending.size();
    const qint64 fadeBytes = m_format.bytesForDuration(crossfadeUs);
    m_file.seek(m_dataOffset + position);
    const QByteArray old = m_file.read(fadeBytes);

    m_file.close();
    m_file.setFileName(path);
    m_coverage = nullptr;
    if (!m_file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("无法切换混音缓存。"));
        return;
    }
    m_dataOffset = dataOffset;
    m_endOffset = dataOffset + dataSize;
    // The new mix can be shorter than the position reached in the old one.
    position = std::clamp<qint64>(position, 0, dataSize);
    m_file.seek(dataOffset + position);
    // The blended stretch becomes the pending data, so the feed sends it first and then reads on
    // from the file right behind it.
    m_pending = m_file.read(std::min(fadeBytes, std::max<qint64>(0, m_endOffset - m_file.pos())));
    crossfadePcm(m_pending, old, m_format);
}

} // namespace tesk
