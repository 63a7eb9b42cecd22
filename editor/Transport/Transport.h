#pragma once

#include "editor/Transport/TransportModes.h"
#include "editor/Transport/TransportState.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QVideoSink>
#include <QtGlobal>
#include <memory>

namespace tesk {

// The time source of the fallback clock: the playhead at the output's start plus the time since.
class TransportClock {
public:
    virtual ~TransportClock() = default;
    virtual void restart() = 0;
    virtual qint64 elapsedMs() const = 0;
};

// The monitor's transport: the mode, the two timeline players with the warm player's sink, the
// source player of asset previews, the timers of playback and previews and the mix clock. The
// controller drives it and re-announces what it reports.
class Transport : public QObject {
    Q_OBJECT

public:
    using Mode = transport::Mode;
    using Event = transport::Event;

    // Without a clock the transport keeps the monotonic time of the machine.
    explicit Transport(std::unique_ptr<TransportClock> clock = {}, QObject* parent = nullptr);
    ~Transport() override;

    Mode mode() const { return m_mode; }
    // Applies `event` as the mode table says; the step tells what the change asks for.
    transport::Step handle(Event event);

    // Timeline playback is on, also while its mix or output is still being prepared.
    bool isPlaying() const { return m_mode == Mode::PreparingAudio || m_mode == Mode::Playing; }
    // Playback, or the hover axis's audio, waits for the mix or for the output to start.
    bool isAudioPreparing() const
    {
        return m_mode == Mode::PreparingAudio || (m_mode == Mode::AxisPreview && m_axisAudioPending);
    }
    bool isAxisPreviewActive() const { return m_mode == Mode::AxisPreview; }
    bool isScrubbing() const { return m_mode == Mode::Scrubbing; }
    bool isAssetPreviewActive() const { return m_mode == Mode::AssetPreview; }
    bool isTrimPreviewActive() const { return m_mode == Mode::TrimPreview; }
    // The hover axis asked for a mix that has not arrived yet.
    void setAxisAudioPending(bool pending) { m_axisAudioPending = pending && m_mode == Mode::AxisPreview; }

    // The player whose picture the monitor shows, and the one that pre-loads the next cut.
    QMediaPlayer* activePlayer() const { return m_activePlayer; }
    QMediaPlayer* warmPlayer() const { return m_warmPlayer; }
    bool isTimelinePlayer(const QMediaPlayer* player) const
    {
        return player == &m_firstTimelinePlayer || player == &m_secondTimelinePlayer;
    }
    // The cut: the warm player becomes the active one and the other waits for the next cut.
    void swapPlayers() { std::swap(m_activePlayer, m_warmPlayer); }
    QVideoSink& warmSink() { return m_warmSink; }
    QMediaPlayer& sourcePlayer() { return m_sourcePlayer; }
    const QMediaPlayer& sourcePlayer() const { return m_sourcePlayer; }
    QAudioOutput& sourceOutput() { return m_sourceOutput; }

    // The play key during an asset preview: pauses the source player, or plays it (from the
    // start once it reached the end).
    void toggleSource();
    // Moves the asset preview within its media, once the media's length is known.
    void seekSource(qint64 position);

    QTimer& tick() { return m_playbackTick; }
    QTimer& audition() { return m_auditionTimer; }
    QTimer& loadTimeout() { return m_previewLoadTimeout; }
    QTimer& seekSettle() { return m_seekSettleTimer; }

    // The fallback clock starts at `baseMs`; `clockTime` is that plus the time since.
    void startClock(qint64 baseMs);
    qint64 clockTime() const;

    // The bookkeeping of the players and previews that is not a mode.
    TransportState state;

signals:
    void modeChanged();

private:
    std::unique_ptr<TransportClock> m_clock;
    Mode m_mode = Mode::Idle;
    bool m_axisAudioPending = false;
    qint64 m_clockBaseMs = 0;
    QMediaPlayer m_firstTimelinePlayer;
    QMediaPlayer m_secondTimelinePlayer;
    QMediaPlayer* m_activePlayer = &m_firstTimelinePlayer;
    QMediaPlayer* m_warmPlayer = &m_secondTimelinePlayer;
    QMediaPlayer m_sourcePlayer;
    QAudioOutput m_sourceOutput;
    QVideoSink m_warmSink;
    QTimer m_playbackTick;
    QTimer m_auditionTimer;
    QTimer m_previewLoadTimeout;
    QTimer m_seekSettleTimer;
};

} // namespace tesk
