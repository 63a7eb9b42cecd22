/*
 * Wraps a `QMediaPlayer` as a `TransportPlayer` and hands it out through a factory, which keeps
 * the concrete class private. Most calls are forwarded directly, while opening and closing go
 * through the local media helpers. Status, state and error changes travel the other way, as the
 * interface's own signals.
 */
#include "editor/Transport/TransportPlayer.h"

#include "media/LocalMediaSource.h"

#include <QAudioOutput>
#include <QVideoSink>

namespace tesk {

namespace {

class MediaPlayer : public TransportPlayer {
public:
    MediaPlayer()
    {
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &TransportPlayer::mediaStatusChanged);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &TransportPlayer::playbackStateChanged);
        // Qt's signal carries an error code and a text, the interface's only the text, so a lambda
        // drops the code.
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { emit errorOccurred(message); });
    }
    // The member player is destroyed after this body has run. Disconnecting first keeps signals
    // emitted during its teardown from reaching an object that is already half destroyed.
    ~MediaPlayer() override { disconnect(&m_player, nullptr, this, nullptr); }

    bool open(const QString& path, QString* error) override
    {
        const LocalMediaOpen opened = openLocalMedia(m_player, path);
        // `error` may be null when the caller needs only the result. Otherwise it is overwritten
        // on success too, so an older message doesn't survive.
        if (error)
            *error = opened.error;
        return opened.opened;
    }
    void close() override { closeLocalMedia(m_player); }
    QUrl source() const override { return m_player.source(); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    qint64 position() const override { return m_player.position(); }
    void setPosition(qint64 position) override { m_player.setPosition(position); }
    qint64 duration() const override { return m_player.duration(); }
    bool isSeekable() const override { return m_player.isSeekable(); }
    bool hasVideo() const override { return m_player.hasVideo(); }
    QMediaPlayer::MediaStatus mediaStatus() const override { return m_player.mediaStatus(); }
    QMediaPlayer::PlaybackState playbackState() const override { return m_player.playbackState(); }
    void setPlaybackRate(double rate) override { m_player.setPlaybackRate(rate); }
    void setActiveVideoTrack(int track) override { m_player.setActiveVideoTrack(track); }
    QVideoSink* videoSink() const override { return m_player.videoSink(); }
    void setVideoSink(QVideoSink* sink) override { m_player.setVideoSink(sink); }
    QObject* videoOutput() const override { return m_player.videoOutput(); }
    void setVideoOutput(QObject* output) override { m_player.setVideoOutput(output); }
    QAudioOutput* audioOutput() const override { return m_player.audioOutput(); }
    void setAudioOutput(QAudioOutput* output) override { m_player.setAudioOutput(output); }
    // Points into this object: it is valid only while the wrapper lives, and the receiver must not
    // delete it.
    QMediaPlayer* mediaPlayer() override { return &m_player; }

private:
    QMediaPlayer m_player;
};

} // namespace

std::unique_ptr<TransportPlayer> makeMediaPlayer()
{
    return std::make_unique<MediaPlayer>();
}

} // namespace tesk
