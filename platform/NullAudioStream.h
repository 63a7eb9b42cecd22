#pragma once

#include "platform/AudioRenderStream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <memory>

namespace tesk::platform {

// What a null stream was given, readable from any thread while it plays.
class NullAudioRecord {
public:
    QByteArray bytes() const;
    qint64 played() const;
    int flushes() const;
    // Everything handed over and not dropped by a flush, in order.
    void append(const QByteArray& data);
    void setPlayed(qint64 bytes);
    void flushed();
    // While held, the stream consumes nothing (a device that never plays).
    void setStalled(bool stalled);
    bool stalled() const;

private:
    mutable QMutex m_mutex;
    QByteArray m_bytes;
    qint64 m_played = 0;
    int m_flushes = 0;
    bool m_stalled = false;
};

// A sound output without sound: consumes its buffer in real time at the format's byte rate,
// starting once 40 ms are queued like a real device, and records every byte it accepted. For
// tests and for machines without a sound device.
class NullAudioStream : public AudioRenderStream {
public:
    NullAudioStream(const QAudioFormat& format, std::shared_ptr<NullAudioRecord> record);
    ~NullAudioStream() override;

    void setBufferSize(qint64 bytes) override;
    qint64 bufferSize() const override { return m_bufferSize; }
    QIODevice* start() override;
    void stop() override;
    void pauseAndFlush() override;
    void setVolume(double volume) override { m_volume = volume; }
    qint64 bytesFree() override;
    QAudio::State state() const override { return m_state; }
    QAudio::Error error() const override { return m_error; }

    double volume() const { return m_volume; }
    // Bytes written and accepted since the stream opened or was last flushed.
    qint64 accepted(const char* data, qint64 length);

private:
    void consume();

    class Push;
    QAudioFormat m_format;
    std::shared_ptr<NullAudioRecord> m_record;
    std::unique_ptr<Push> m_push;
    qint64 m_bufferSize = 0;
    qint64 m_queued = 0;
    qint64 m_playedTotal = 0;
    qint64 m_playedAtStart = 0;
    QElapsedTimer m_clock;
    bool m_running = false;
    double m_volume = 1.0;
    QAudio::State m_state = QAudio::StoppedState;
    QAudio::Error m_error = QAudio::NoError;
};

} // namespace tesk::platform
