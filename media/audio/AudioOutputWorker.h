#pragma once

#include <QAudioBuffer>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <limits>
#include <memory>

namespace tesk {

class AudioOutputRoute;
class MixCoverage;
class TimelineAudioDevice;

// The playback clock and output bookkeeping shared by the preview (GUI thread) and its output
// worker; all atomic.
struct AudioOutputCounters {
    // Timeline time the device has played.
    std::atomic<qint64> playedPositionMs{0};
    // Mix bytes handed to the device since construction.
    std::atomic<qint64> outputBytes{0};
    // A level buffer is on its way to the GUI thread.
    std::atomic_bool bufferPosted{false};
    // The device has played the mix to its end.
    std::atomic_bool outputEnded{false};
    // Starts that reached the device.
    std::atomic<int> outputStarts{0};
};

// One start of the output, as the GUI thread hands it over.
struct AudioOutputStart {
    QString path;
    QAudioFormat format;
    qint64 dataOffset = 0;
    qint64 dataSize = 0;
    qint64 startMs = 0;
    bool audition = false;
    quint64 generation = 0;
    // While the mix is still being rendered: what of it can be played; null for a whole mix.
    std::shared_ptr<const MixCoverage> coverage;
};

// Keeps the sound device fed from a mix file every 5 ms on the output thread and turns the
// bytes the device has really played into the playback clock. Starts lead in with 5 ms of
// muted silence and fade in over 5 ms; `replace` switches mixes with a 5 ms crossfade. A mix
// still being rendered is played only as far as it is: the device waits (and the clock with it)
// where the render has not arrived yet.
class AudioOutputWorker : public QObject {
    Q_OBJECT

public:
    AudioOutputWorker(AudioOutputCounters* counters, std::shared_ptr<AudioOutputRoute> route);
    ~AudioOutputWorker() override;

    // Opens the output for `format` unless it is open and healthy already.
    void warm(const QAudioFormat& format);
    void start(const AudioOutputStart& start);
    void pause();
    // Continues from another mix at the same position.
    void replace(const QString& path, qint64 dataOffset, qint64 dataSize);
    // Closes the device and the mix file: nothing is held afterwards.
    void release();
    void feed();
    void fail(const QString& message);

signals:
    // Sound has started coming out of the device.
    void started(quint64 generation);
    void failure(const QString& message, quint64 generation);
    // A copy of bytes just handed to the device, for the level meter.
    void bufferPublished(const QAudioBuffer& buffer, quint64 generation);

private:
    void closeDevice();
    void silenceDevice();
    qint64 writeSilence(qint64 bytes);
    qint64 micros(qint64 bytes) const;

    AudioOutputCounters* m_counters;
    std::shared_ptr<AudioOutputRoute> m_route;
    QTimer m_timer;
    TimelineAudioDevice* m_device = nullptr;
    QPointer<QIODevice> m_sink;
    QFile m_file;
    std::shared_ptr<const MixCoverage> m_coverage;
    QAudioFormat m_format;
    QByteArray m_pending;
    QByteArray m_leadIn;
    QByteArray m_deviceId;
    QElapsedTimer m_publishTimer;
    QElapsedTimer m_startTimer;
    qint32 m_bufferBytes = 8192;
    qint64 m_endOffset = 0;
    qint64 m_startPositionMs = 0;
    qint64 m_dataOffset = 0;
    bool m_audition = false;
    bool m_started = false;
    bool m_stopped = true;
    bool m_unmuted = false;
    bool m_endReached = false;
    qint64 m_written = 0;
    qint64 m_leadEnd = 0;
    qint64 m_endMark = std::numeric_limits<qint64>::max();
    qint32 m_fadeFrames = 1;
    qint32 m_fadedFrames = 0;
    quint64 m_generation = 0;
};

} // namespace tesk
