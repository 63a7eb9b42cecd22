#pragma once

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <memory>

namespace tesk::platform {

// One render stream of timeline playback on a sound output. The player needs five things
// under its own control: the buffer size, how much is queued and not yet heard (its clock),
// a stream volume that mutes without touching samples, dropping what is queued while the
// stream stays open (a warm pause), and a push device whose writes take only what fits.
// Created, used and destroyed on one thread.
class AudioRenderStream {
public:
    virtual ~AudioRenderStream() = default;

    // The wish for the next start, in bytes; after a start the stream's actual size.
    virtual void setBufferSize(qint64 bytes) = 0;
    virtual qint64 bufferSize() const = 0;
    // Opens the stream; the push device, or null with error() OpenError.
    virtual QIODevice* start() = 0;
    virtual void stop() = 0;
    // Drops what is queued; the stream and its push device stay open.
    virtual void pauseAndFlush() = 0;
    // 0..1, already clamped; applies to a stream opened later too.
    virtual void setVolume(double volume) = 0;
    // Buffer bytes not holding audio still to be played.
    virtual qint64 bytesFree() = 0;
    virtual QAudio::State state() const = 0;
    virtual QAudio::Error error() const = 0;
};

// This platform's stream on `device`: PulseAudio on Linux (a null device means the server's
// default sink), the Qt Multimedia sink elsewhere until a Windows audio-session back end takes
// its place.
std::unique_ptr<AudioRenderStream> createAudioRenderStream(const QAudioDevice& device, const QAudioFormat& format);

} // namespace tesk::platform
