#pragma once

#include "editor/Transport/TransportMix.h"
#include "editor/Transport/TransportModes.h"
#include "editor/Transport/TransportPlayer.h"
#include "editor/Transport/TransportState.h"
#include "model/Project.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QVideoSink>
#include <QtGlobal>
#include <memory>

namespace tesk {

class AudioLevelMeter;
class AudioPreview;
class ScrubPreview;

// The time source of the fallback clock: the playhead at the output's start plus the time since.
class TransportClock {
public:
    virtual ~TransportClock() = default;
    virtual void restart() = 0;
    virtual qint64 elapsedMs() const = 0;
};

// What the transport asks of the editor that owns it: the projects it shows, the guards of its
// commands, and the few acts that belong to the editor (the inspector following the playhead,
// the status line).
class TransportHost {
public:
    virtual ~TransportHost() = default;
    virtual const Project& editedProject() const = 0;
    // The project every picture is drawn from.
    virtual const Project& shownProject() const = 0;
    // The file the players open for `asset`: its proxy while one is in use.
    virtual QString playedPath(const Asset& asset) const = 0;
    virtual bool projectOpen() const = 0;
    // An import batch or a long edit holds the project.
    virtual bool projectBusy() const = 0;
    virtual bool recordingSound() const = 0;
    virtual bool monitorFullscreen() const = 0;
    virtual bool transformDragging() const = 0;
    // The last time the playhead may reach.
    virtual qint64 playheadLimit() const = 0;
    virtual QString openedProjectPath() const = 0;
    virtual bool libraryPreviewShown() const = 0;
    // Leaves the library item's preview without a word.
    virtual void dropLibraryPreview() = 0;
    // The playhead rests on main clip `clip`: with nothing selected, the inspector shows it.
    virtual void followPlayheadClip(int clip) = 0;
    // The status line's source text; the transport announces the change itself.
    virtual void setTransportStatus(const QString& source) = 0;
    virtual QString transportStatus() const = 0;
};

// The monitor's transport: the mode, the playhead, the two timeline players with the warm
// player's sink, the source player of asset previews, the timers of playback and previews and the
// mix clock, and the rules of playback, the hover axis, scrubs, trim and asset previews. The
// controller forwards its transport commands here and re-announces what it reports.
class Transport : public QObject {
    Q_OBJECT

public:
    using Mode = transport::Mode;
    using Event = transport::Event;

    // The players of the transport; those left out are Qt's.
    struct Players {
        std::unique_ptr<TransportPlayer> first;
        std::unique_ptr<TransportPlayer> second;
        std::unique_ptr<TransportPlayer> source;
    };

    // Without a clock the transport keeps the monotonic time of the machine.
    explicit Transport(std::unique_ptr<TransportClock> clock = {}, Players players = {}, QObject* parent = nullptr);
    ~Transport() override;

    Mode mode() const { return m_mode; }
    // The only way the mode changes: `event` moves it as the mode table says, and what the step
    // asks of the players, the mix and the monitor is carried out before this returns.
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
    TransportPlayer* activePlayer() const { return m_activePlayer; }
    TransportPlayer* warmPlayer() const { return m_warmPlayer; }
    bool isTimelinePlayer(const TransportPlayer* player) const
    {
        return player && (player == m_firstTimelinePlayer.get() || player == m_secondTimelinePlayer.get());
    }
    // The cut: the warm player becomes the active one and the other waits for the next cut.
    void swapPlayers() { std::swap(m_activePlayer, m_warmPlayer); }
    QVideoSink& warmSink() { return m_warmSink; }
    TransportPlayer& sourcePlayer() { return *m_sourcePlayer; }
    const TransportPlayer& sourcePlayer() const { return *m_sourcePlayer; }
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

    // What the monitor and the inspector read of the bookkeeping; the editor changes it only
    // through the acts below and the commands.
    // The main clip under the playhead (or the trim edge), -1 in a gap or past the end.
    int currentClip() const { return m_state.currentClipIndex; }
    // The monitor shows a frame of the current request.
    bool previewReady() const { return m_state.previewReady; }
    qint64 axisTime() const { return m_state.axisTime; }
    // Timeline playback or an axis audition sounds through the audio mix.
    bool liveAudio() const { return m_state.liveAudio; }
    // The asset the source player previews, -1 without one.
    int previewedAsset() const { return m_state.assetPreviewIndex; }
    const TrimPlan& trimPlan() const { return m_state.trimPreviewPlan; }
    qint64 trimTime() const { return m_state.trimPreviewTime; }
    // An edit changed what clip indices mean: the next refresh finds the clip under the playhead
    // again.
    void invalidateFrame() { m_state.currentClipIndex = -1; }
    // The next refresh asks the player for the frame again, even where clip and asset stay.
    void forgetFrameKey() { m_state.lastPreviewKey.clear(); }
    // The monitor shows no frame until the next one arrives.
    void blankFrame() { m_state.previewReady = false; }
    // Drops the frame being loaded: no clip, no frame key, nothing shown, no load timeout.
    void abandonFrameLoad();
    // During playback a moving clip is redrawn at most every 50 ms: true when this refresh may
    // run, which starts the next interval.
    bool paceMovingClip();

    // Connects the transport to its owner, the audio mix, the scrub decoder and the level meter;
    // everything but the readers needs it.
    void attach(TransportHost& host, TransportMix& mix, ScrubPreview& frames, AudioLevelMeter& meter);
    // The same over the editor's audio mix, which the transport then reaches through its own view.
    void attach(TransportHost& host, AudioPreview& mix, ScrubPreview& frames, AudioLevelMeter& meter);
    // Stops hearing the players, the mix and the decoder: the owner is going.
    void detach();

    qint64 playhead() const { return m_playhead; }
    void setPlayhead(qint64 time) { m_playhead = time; }
    // The background mix refresh, started after edits so that play starts at once.
    QTimer& mixRefresh() { return m_mixRefreshTimer; }

    // Timeline playback.
    void togglePlayback();
    // Ends playback and every transient preview; the playhead keeps the heard position.
    void stopPlayback();
    void seekTimeline(qint64 position);
    // Moves to `position` of main clip `clip`'s media (the inspected clip).
    void seekWithinClip(int clip, qint64 position);
    void refreshPlayhead() { seekTimeline(m_playhead); }
    // The clip under the playhead again after an edit: redrawn, or asked of the player.
    void refreshFrame();
    // Tells the monitor and the playhead readers to look again.
    void publishPreview();
    // The sound device changed: playback stops and the mix is made again for it.
    void outputDeviceChanged();
    // The mix failed: playback or the axis's sound stops with the mix's message.
    void mixFailed(const QString& message);
    // No sound device took the mix: playback goes on silently on the clock, the hover axis
    // without its sound; the first such failure since a device last played says why.
    void outputFailed(const QString& message);
    // Playback runs without sound on the clock because the output failed.
    bool isSilent() const { return m_silentOutput; }
    // The first picture of an entered project, decoded while the interface is laid out.
    void warmUpAfterEntry();

    // The hover axis and the playhead scrub.
    void previewAtAxis(qint64 position);
    void endAxisPreview();
    void scrubPlayhead(qint64 position);
    void endPlayheadScrub();

    // The trim preview: the monitor shows the edge of a trim plan while it is dragged.
    void previewTrimFrame(const TrimPlan& plan);
    void endTrimFrame();

    // Asset previews in the source player.
    void previewAsset(int index);
    void endAssetPreview();
    // Leaves the asset preview without a word: the caller announces.
    void dropAssetPreview();
    // Sends the asset preview's sound to the output the user chose.
    void routeSourceAudio();

    // The timeline players.
    // Shows the preview project's clip at a timeline time.
    void requestTimelinePreview(qint64 time, bool playing);
    // Loads the clip after the playhead into the idle timeline player.
    void warmFollowingVideo();

    // Lets the timeline players' media go while the transport rests with its picture on show: a
    // paused Qt player keeps its decoder, its frame pool and its threads (tens of MiB for one
    // 1080p clip). The monitor keeps a copy of the frame on show, and the next request opens the
    // file again behind that frame. Does nothing but wait again while a mode holds the players or
    // a frame is still on its way. Runs by itself once the players did nothing for
    // kRestPlayersAfterMs: long enough that reading the inspector or a pause between two edits
    // does not make the next frame wait for a file to open.
    void restPlayers();
    static constexpr int kRestPlayersAfterMs = 30000;
    QTimer& restTimer() { return m_restTimer; }

signals:
    void modeChanged();
    // Re-announced by the controller under the same names.
    void transportChanged();
    void statusChanged();
    void taskChanged();
    void changed();
    void previewChanged();
    void previewPositionChanged();
    void playheadChanged();
    void textPreviewChanged();
    void clipTransformChanged();
    void videoPlayerChanged();
    void error(const QString& message);

private:
    // Tests read and arrange the bookkeeping directly.
    friend class TransportProbe;

    const Project& project() const { return m_host->editedProject(); }

    // Carries out a step's effects in one order: what ends first, then what starts; `left` is the
    // mode the step left.
    void apply(transport::Effects effects, Mode left);
    // The acts of the effects.
    // Ends playback and every transient preview; `heard` keeps the played position of the sound,
    // `ended` announces it.
    void endTransient(bool heard, bool ended);
    void endAxis();
    void endAsset();
    void pauseVideo();
    void toggleSourcePlayer();
    void startAudition();
    void startClockAtOutput();
    const Project& visual() const { return m_host->shownProject(); }

    void onMixPrepared();
    void onOutputStarted(qint64 position);
    // Says what playback is doing; such a text ends with playback.
    void showPlaybackStatus(const QString& status);
    // Playback starts moving from `position` (the clock, the tick and the picture) and says `status`.
    void startPlaying(qint64 position, const QString& status);
    // The played position of the sound output is the clock.
    bool outputClock() const;
    void onPlaybackTick();
    void onMixRefresh();

    // The preview project's clip and asset at `time` for the scrub decoder: the frame key, or
    // empty when nothing is shown there.
    QString requestScrubFrame(qint64 time);
    void startAxisAudio();
    void onAudition();
    void onScrubFrame();
    void onSourceStatus(QMediaPlayer::MediaStatus status);
    void onSourceState();
    void onSourceError(const QString& message);

    // Pauses the active player as the transport's own act, not the media's.
    void pauseActivePlayer();
    // Shows a source time of an asset on the active player.
    void requestPreview(const Asset& asset, qint64 sourceMs, bool playing);
    void onPlayerStatus(TransportPlayer* player, QMediaPlayer::MediaStatus status);
    // Seeks and starts or settles the active player once its media is usable.
    void mediaLoaded();
    void onSeekFrame(const QVideoFrame& frame);
    void onPlayerError(TransportPlayer* player, const QString& message);
    void failPreview(const QString& message);
    void prepareWarmFrame();
    void onWarmFrame(const QVideoFrame& frame);
    // Hands the monitor to the warm player when it holds this source time; false changes nothing.
    bool useWarmVideo(const Asset& asset, qint64 sourceMs);
    void clearWarmVideo();

    // Where and with which words the clock starts at the next `OutputStarted`: the output's own
    // start, or the play position when playback goes on without sound.
    struct OutputStart {
        qint64 position = 0;
        QString status;
    };

    TransportState m_state;
    TransportHost* m_host = nullptr;
    std::unique_ptr<TransportMix> m_ownedMix;
    TransportMix* m_mix = nullptr;
    OutputStart m_outputStart;
    ScrubPreview* m_frames = nullptr;
    AudioLevelMeter* m_meter = nullptr;
    qint64 m_playhead = 0;
    std::unique_ptr<TransportClock> m_clock;
    Mode m_mode = Mode::Idle;
    bool m_axisAudioPending = false;
    qint64 m_clockBaseMs = 0;
    bool m_silentOutput = false;
    // The status text that says what playback does, while it is shown.
    QString m_playbackStatus;
    // The output's failure was told and no device has played since.
    bool m_outputFailureTold = false;
    std::unique_ptr<TransportPlayer> m_firstTimelinePlayer;
    std::unique_ptr<TransportPlayer> m_secondTimelinePlayer;
    TransportPlayer* m_activePlayer = nullptr;
    TransportPlayer* m_warmPlayer = nullptr;
    std::unique_ptr<TransportPlayer> m_sourcePlayer;
    QAudioOutput m_sourceOutput;
    QVideoSink m_warmSink;
    QTimer m_playbackTick;
    QTimer m_auditionTimer;
    QTimer m_previewLoadTimeout;
    QTimer m_seekSettleTimer;
    QTimer m_mixRefreshTimer;
    QTimer m_restTimer;
};

} // namespace tesk
