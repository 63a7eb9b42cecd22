#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <memory>

class QAudioOutput;
class QVideoSink;

namespace tesk {

// What the transport asks of a media player: a file, the play state, a position, and where its
// picture and sound go. The program's players are Qt's; tests give the transport fakes that
// record what it asked for and report what the test says.
class TransportPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the local file `path` (through the one media opener); false with the reason.
    virtual bool open(const QString& path, QString* error) = 0;
    // Stops, clears the source and lets the file go.
    virtual void close() = 0;
    virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 position) = 0;
    virtual qint64 duration() const = 0;
    virtual bool isSeekable() const = 0;
    virtual bool hasVideo() const = 0;
    virtual QMediaPlayer::MediaStatus mediaStatus() const = 0;
    virtual QMediaPlayer::PlaybackState playbackState() const = 0;
    virtual void setPlaybackRate(double rate) = 0;
    virtual void setActiveVideoTrack(int track) = 0;
    virtual QVideoSink* videoSink() const = 0;
    virtual void setVideoSink(QVideoSink* sink) = 0;
    virtual QObject* videoOutput() const = 0;
    virtual void setVideoOutput(QObject* output) = 0;
    virtual QAudioOutput* audioOutput() const = 0;
    virtual void setAudioOutput(QAudioOutput* output) = 0;
    // The Qt player behind this one, which the monitor and the interface attach to; null for a
    // player that is not Qt's.
    virtual QMediaPlayer* mediaPlayer() { return nullptr; }

signals:
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void errorOccurred(const QString& message);
};

// A Qt media player behind the transport's interface.
std::unique_ptr<TransportPlayer> makeMediaPlayer();

} // namespace tesk
