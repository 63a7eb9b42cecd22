#pragma once

#include "platform/AudioRenderStream.h"

#include <QAudio>
#include <QObject>
#include <memory>

namespace tesk {

// The output back end of timeline playback over one platform render stream: the buffer size
// the worker asks for, a volume kept within 0..1 (also for a stream opened later), what is
// free in the buffer, and a warm pause. Lives on the output thread only.
class TimelineAudioDevice : public QObject {
    Q_OBJECT

public:
    TimelineAudioDevice(std::unique_ptr<platform::AudioRenderStream> stream, QObject* parent = nullptr);
    ~TimelineAudioDevice() override;

    void setBufferSize(qint64 bytes);
    qint64 bufferSize() const;
    // The push device, or null.
    QIODevice* start();
    void stop();
    void pauseAndFlush();
    void setVolume(double volume);
    double volume() const { return m_volume; }
    qint64 bytesFree();
    QAudio::State state() const;
    QAudio::Error error() const;
    bool supportsWarmPause() const { return true; }

signals:
    void stateChanged(QAudio::State state);

private:
    void noteState();

    std::unique_ptr<platform::AudioRenderStream> m_stream;
    double m_volume = 1.0;
    QAudio::State m_lastState = QAudio::StoppedState;
};

} // namespace tesk
