/*
 * Supplies a transport with players and a clock that move only when a test says so. The
 * transport's requests are logged as text, while the test drives the other direction: load() and
 * fail() send the signals a real player would send later. A test calls FakePlayers::hand() once,
 * gives the result to the transport, and keeps looking through the raw pointers.
 */
#pragma once

#include "editor/Transport/Transport.h"

#include <QStringList>
#include <QUrl>
#include <utility>

namespace tesk::test {

// A player that plays nothing: it records what the transport asks of it and reports the media
// states a test hands it.
class FakeTransportPlayer : public TransportPlayer {
public:
    // "open PATH", "close", "play", "pause", "stop", "seek MS", in order.
    QStringList calls;
    // A text here makes open() fail with it; empty means that files open.
    QString refusal;
    qint64 length = 0;
    bool seekable = true;
    bool video = true;

    bool open(const QString& path, QString* error) override
    {
        calls << QStringLiteral("open ") + path;
        // The attempt is already logged, but a refused open leaves the earlier source and status
        // as they were.
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        m_source = QUrl::fromLocalFile(path);
        // Opening stops at loading and sends no signal, so a test can act in the gap before it
        // calls load().
        m_status = QMediaPlayer::LoadingMedia;
        return true;
    }
    void close() override
    {
        calls << QStringLiteral("close");
        m_source = QUrl();
        m_status = QMediaPlayer::NoMedia;
        // Set directly and not through setState(), so closing a playing player logs no "stop" and
        // sends no state change.
        m_state = QMediaPlayer::StoppedState;
    }
    QUrl source() const override { return m_source; }
    void play() override { setState(QStringLiteral("play"), QMediaPlayer::PlayingState); }
    void pause() override { setState(QStringLiteral("pause"), QMediaPlayer::PausedState); }
    void stop() override { setState(QStringLiteral("stop"), QMediaPlayer::StoppedState); }
    qint64 position() const override { return m_position; }
    void setPosition(qint64 position) override
    {
        calls << QStringLiteral("seek %1").arg(position);
        // Taken as given, without limiting it to the length and without a signal.
        m_position = position;
    }
    qint64 duration() const override { return length; }
    bool isSeekable() const override { return seekable; }
    bool hasVideo() const override { return video; }
    QMediaPlayer::MediaStatus mediaStatus() const override { return m_status; }
    QMediaPlayer::PlaybackState playbackState() const override { return m_state; }
    void setPlaybackRate(double) override { }
    void setActiveVideoTrack(int) override { }
    QVideoSink* videoSink() const override { return m_sink; }
    void setVideoSink(QVideoSink* sink) override { m_sink = sink; }
    QObject* videoOutput() const override { return m_output; }
    void setVideoOutput(QObject* output) override { m_output = output; }
    QAudioOutput* audioOutput() const override { return m_audio; }
    void setAudioOutput(QAudioOutput* output) override { m_audio = output; }

    // The media is open: `duration` ms long.
    void load(qint64 duration)
    {
        // Length and status are stored before the signal, because a slot may ask for them at once.
        length = duration;
        m_status = QMediaPlayer::LoadedMedia;
        emit mediaStatusChanged(m_status);
    }
    void fail(const QString& message) { emit errorOccurred(message); }
    // What was asked since the last look.
    QStringList take() { return std::exchange(calls, {}); }

private:
    void setState(const QString& call, QMediaPlayer::PlaybackState state)
    {
        // Logged before the comparison: a second play() shows up in the calls although it sends no
        // signal.
        calls << call;
        if (state == m_state)
            return;
        // Stored before the signal, so that a slot reading playbackState() sees the new state.
        m_state = state;
        emit playbackStateChanged(state);
    }

    QUrl m_source;
    qint64 m_position = 0;
    QMediaPlayer::MediaStatus m_status = QMediaPlayer::NoMedia;
    QMediaPlayer::PlaybackState m_state = QMediaPlayer::StoppedState;
    // The outputs are borrowed and handed back unchanged; this player never deletes them.
    QVideoSink* m_sink = nullptr;
    QObject* m_output = nullptr;
    QAudioOutput* m_audio = nullptr;
};

// Three fake players for a transport, and a look at each once the transport owns them.
struct FakePlayers {
    FakeTransportPlayer* first = nullptr;
    FakeTransportPlayer* second = nullptr;
    FakeTransportPlayer* source = nullptr;

    Transport::Players hand()
    {
        Transport::Players players{std::make_unique<FakeTransportPlayer>(), std::make_unique<FakeTransportPlayer>(),
            std::make_unique<FakeTransportPlayer>()};
        // Taken before the unique pointers move on. The move leaves the objects where they are, so
        // these stay valid as long as the new owner keeps the players, and dangle afterwards.
        first = static_cast<FakeTransportPlayer*>(players.first.get());
        second = static_cast<FakeTransportPlayer*>(players.second.get());
        source = static_cast<FakeTransportPlayer*>(players.source.get());
        return players;
    }
};

// A clock the test moves by hand.
class FakeClock : public TransportClock {
public:
    // The number belongs to the test and must outlive the clock. With a restart at 1000 and the
    // number then set to 1250, elapsedMs() gives 250.
    explicit FakeClock(qint64* now)
        : m_now(now)
    {
    }
    void restart() override { m_start = *m_now; }
    qint64 elapsedMs() const override { return *m_now - m_start; }

private:
    qint64* m_now;
    qint64 m_start = 0;
};

} // namespace tesk::test
