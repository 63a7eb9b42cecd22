/*
 * Runs the editor's monitor by feeding events into a mode table and carrying out the effects it
 * returns on the players, the audio mix, the timers and the status line. User commands and reports
 * from the mix both end in handle(), which switches the mode first and then calls apply(). During
 * playback a 16 ms tick takes the time from the mix's played position, or from a fallback clock
 * when there is no sound output, and turns it into a playhead, a clip index and a frame key. A new
 * picture is requested when the index or key changes, and repeatedly for reversed clips. attach()
 * must run before any command, because the host, mix, decoder and meter are plain pointers used
 * without null checks.
 */
#include "editor/Transport/Transport.h"

#include "editor/Transport/PlayerDecisions.h"
#include "media/audio/AudioLevelMeter.h"
#include "media/audio/AudioPreview.h"
#include "media/scrub/ScrubPreview.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <algorithm>

namespace tesk {

namespace {

const QString kPreparingMix = QStringLiteral("正在准备混音预览…");
const QString kPlayingMix = QStringLiteral("正在预览 · 原声与配乐已混音");
const QString kPaused = QStringLiteral("已暂停");

// A mix the output can play from its file: its played position is the clock.
bool pcmClock(const TransportMix& preview)
{
    return preview.isReady() && preview.hasMix();
}

// What playback said (`shown`) ends when the user pauses or the end is reached, unless something
// else spoke since; true when the status changed.
bool endPlaybackStatus(TransportHost& host, QString& shown)
{
    const bool ends = !shown.isEmpty() && host.transportStatus() == shown;
    if (ends)
        host.setTransportStatus(kPaused);
    // The remembered text is dropped even when another message has replaced it, so a second call
    // finds it empty and cannot overwrite that message with the paused text.
    shown.clear();
    return ends;
}

class MonotonicClock : public TransportClock {
public:
    void restart() override { m_timer.start(); }
    // QElapsedTimer gives no defined value before it is started, so an unstarted clock reads 0 and
    // clockTime() returns just its base.
    qint64 elapsedMs() const override { return m_timer.isValid() ? m_timer.elapsed() : 0; }

private:
    QElapsedTimer m_timer;
};

} // namespace

// The raw active and warm pointers are read from the unique_ptrs initialized before them. Members
// initialize in the order the class declares them, so the owning pointers must stay declared ahead
// of the raw ones.
Transport::Transport(std::unique_ptr<TransportClock> clock, Players players, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : std::make_unique<MonotonicClock>())
    , m_firstTimelinePlayer(players.first ? std::move(players.first) : makeMediaPlayer())
    , m_secondTimelinePlayer(players.second ? std::move(players.second) : makeMediaPlayer())
    , m_activePlayer(m_firstTimelinePlayer.get())
    , m_warmPlayer(m_secondTimelinePlayer.get())
    , m_sourcePlayer(players.source ? std::move(players.source) : makeMediaPlayer())
{
    m_playbackTick.setInterval(16);
    m_playbackTick.setTimerType(Qt::PreciseTimer);
    m_auditionTimer.setSingleShot(true);
    m_auditionTimer.setInterval(32);
    m_auditionTimer.setTimerType(Qt::PreciseTimer);
    // No interval is set here for the load timeout or the seek settle timer, so whoever starts
    // them has to pass one; a bare start() would fire at once.
    m_previewLoadTimeout.setSingleShot(true);
    m_previewLoadTimeout.setTimerType(Qt::CoarseTimer);
    m_seekSettleTimer.setSingleShot(true);
    m_seekSettleTimer.setTimerType(Qt::PreciseTimer);
    // Sound-changing edits arrive in bursts: the mix is rebuilt once a burst rests.
    m_mixRefreshTimer.setSingleShot(true);
    // Starting a running QTimer begins its interval again. Edits at 0, 50 and 100 ms therefore
    // give a single timeout near 220 ms.
    m_mixRefreshTimer.setInterval(120);
    m_mixRefreshTimer.setTimerType(Qt::CoarseTimer);
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(kRestPlayersAfterMs);
    m_restTimer.setTimerType(Qt::VeryCoarseTimer);
    // The warm player draws into a sink of its own, so the frames it pre-loads arrive in
    // onWarmFrame() and not on the monitor.
    m_warmPlayer->setVideoSink(&m_warmSink);
}

// Members are destroyed in reverse order of declaration, so the timers are already gone while the
// players are torn down. A signal sent by a player at that moment would run a slot on dead
// members.
Transport::~Transport()
{
    // The players' own ends must not reach an owner that is going too.
    for (QObject* sender : std::initializer_list<QObject*>{
             m_firstTimelinePlayer.get(), m_secondTimelinePlayer.get(), m_sourcePlayer.get(), &m_warmSink})
        disconnect(sender, nullptr, this, nullptr);
}

void Transport::attach(TransportHost& host, AudioPreview& mix, ScrubPreview& frames, AudioLevelMeter& meter)
{
    // The adapter is stored in a member before use because the other overload keeps only a pointer
    // to it.
    m_ownedMix = std::make_unique<AudioPreviewMix>(mix);
    attach(host, *m_ownedMix, frames, meter);
}

// The arguments are not owned and must outlive the transport's use of them. Calling this again
// without detach() would connect the timers twice, and each tick would then run onPlaybackTick()
// two times.
void Transport::attach(TransportHost& host, TransportMix& mix, ScrubPreview& frames, AudioLevelMeter& meter)
{
    m_host = &host;
    m_mix = &mix;
    m_frames = &frames;
    m_meter = &meter;

    connect(&m_playbackTick, &QTimer::timeout, this, &Transport::onPlaybackTick);
    connect(&m_mixRefreshTimer, &QTimer::timeout, this, &Transport::onMixRefresh);
    connect(&m_auditionTimer, &QTimer::timeout, this, &Transport::onAudition);
    connect(&m_previewLoadTimeout, &QTimer::timeout, this,
        [this] { failPreview(QStringLiteral("预览加载超时，请检查素材或选择其他片段。")); });
    connect(&m_seekSettleTimer, &QTimer::timeout, this, &Transport::mediaLoaded);
    connect(&m_restTimer, &QTimer::timeout, this, &Transport::restPlayers);

    connect(m_mix, &TransportMix::prepared, this, &Transport::onMixPrepared);
    connect(m_mix, &TransportMix::outputStarted, this, &Transport::onOutputStarted);
    connect(m_mix, &TransportMix::outputFailed, this, &Transport::outputFailed);
    connect(m_mix, &TransportMix::audioBufferReceived, this, [this](const QAudioBuffer& buffer) {
        // isPlaying() is already true in PreparingAudio, so the isAudioPreparing() test below is
        // what keeps buffers off the meter until the output has started.
        const bool heard = isPlaying() || (isAxisPreviewActive() && project().previewAxisAudio);
        if (heard && !isAssetPreviewActive() && !isAudioPreparing())
            m_meter->accept(buffer);
    });

    // Timeline sound comes from the audio mix only.
    for (TransportPlayer* timelinePlayer : {m_firstTimelinePlayer.get(), m_secondTimelinePlayer.get()}) {
        timelinePlayer->setAudioOutput(nullptr);
        // The sender is captured because the two players swap the active and warm roles at cuts
        // while these connections stay as they are.
        connect(timelinePlayer, &TransportPlayer::mediaStatusChanged, this,
            [this, timelinePlayer](QMediaPlayer::MediaStatus status) { onPlayerStatus(timelinePlayer, status); });
        connect(timelinePlayer, &TransportPlayer::errorOccurred, this,
            [this, timelinePlayer](const QString& message) { onPlayerError(timelinePlayer, message); });
    }
    connect(&m_warmSink, &QVideoSink::videoFrameChanged, this, &Transport::onWarmFrame);

    connect(m_frames, &ScrubPreview::frameChanged, this, &Transport::onScrubFrame);
    connect(m_sourcePlayer.get(), &TransportPlayer::mediaStatusChanged, this, &Transport::onSourceStatus);
    connect(m_sourcePlayer.get(), &TransportPlayer::playbackStateChanged, this, &Transport::onSourceState);
    connect(m_sourcePlayer.get(), &TransportPlayer::errorOccurred, this, &Transport::onSourceError);

    // The asset preview plays at full volume through its own output.
    m_sourceOutput.setVolume(1.0f);
    m_sourceOutput.setMuted(false);
    routeSourceAudio();
}

void Transport::detach()
{
    for (QObject* sender : std::initializer_list<QObject*>{m_mix, m_frames, m_firstTimelinePlayer.get(),
             m_secondTimelinePlayer.get(), m_sourcePlayer.get(), &m_warmSink, &m_playbackTick, &m_auditionTimer,
             &m_previewLoadTimeout, &m_seekSettleTimer, &m_mixRefreshTimer, &m_restTimer}) {
        // The mix and the decoder are null if attach() never ran.
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    }
    QObject::disconnect(m_state.frameWatch);
}

transport::Step Transport::handle(Event event)
{
    // A rejected event leaves everything untouched, including the rest timer. stopPlayback()
    // relies on that answer to tell whether it still has to clean up by itself.
    const transport::Step next = transport::step(m_mode, event);
    if (!next.accepted)
        return next;
    // Every accepted event may need the players: their rest waits again.
    m_restTimer.start();
    const Mode left = m_mode;
    if (next.mode != left) {
        m_mode = next.mode;
        // The flag belongs to the mode being left. It is cleared before the effects run, so an
        // effect of this same step can set it again for the new mode.
        m_axisAudioPending = false;
        if (m_mode != Mode::Playing)
            m_playbackTick.stop();
        if (m_mode != Mode::AxisPreview)
            m_auditionTimer.stop();
        if (m_mode != Mode::TrimPreview)
            m_state.trimPreviewPlan = {};
        // Listeners already read the new mode here, but its effects have not been carried out yet.
        emit modeChanged();
    }
    // An effect can come back into handle(), for instance when the mix reports itself prepared
    // from within prepare(). The nested event then finishes first, so on return m_mode may be
    // further along than the step handed back. Callers that need the current mode should ask for
    // it again, as togglePlayback() does with isPlaying().
    apply(next.effects, left);
    return next;
}

// Effects are independent bits, so one step may run several of these branches in this order.
// `left` is needed because m_mode already holds the new mode. For EndTransient, leaving Playing
// passes heard and ended as true, leaving Scrubbing passes only ended, and Idle or AssetPreview
// passes neither.
void Transport::apply(transport::Effects effects, Mode left)
{
    // What ends goes first, so that what starts finds the players and the mix free.
    if (effects & transport::EndAsset)
        endAsset();
    if (effects & transport::EndAxis)
        endAxis();
    // Only leaving a mode that held the players is announced; the warm player alone says so itself.
    if (effects & transport::EndTransient)
        endTransient(left == Mode::Playing, left != Mode::Idle && left != Mode::AssetPreview);
    if (effects & transport::PauseVideo)
        pauseVideo();
    if (effects & transport::PrepareMix)
        m_mix->prepare(project(), m_playhead);
    if (effects & transport::PlayMix)
        m_mix->playAt(m_playhead);
    if (effects & transport::StartClock)
        startClockAtOutput();
    if (effects & transport::ToggleSource)
        toggleSourcePlayer();
    if (effects & transport::StartAudition)
        startAudition();
    if (effects & transport::RefreshPlayhead) {
        // Decoder frames still on their way belong to the preview that ended.
        m_frames->cancel();
        // This is seekTimeline(m_playhead). Since the mode was switched before the effects, a step
        // into Idle does not trip the seek's own stopPlayback() call and loop back here.
        refreshPlayhead();
    }
    if (effects & transport::StartMixRefresh)
        m_mixRefreshTimer.start();
}

// Besides pausing the picture, this cancels the timers and flags of a seek or load in progress, so
// none of them can act on the player after the pause. The clip index and frame key are kept,
// unlike in abandonFrameLoad().
void Transport::pauseVideo()
{
    m_mixRefreshTimer.stop();
    seekSettle().stop();
    m_state.seekPending = false;
    m_state.previewLoading = false;
    loadTimeout().stop();
    pauseActivePlayer();
}

void Transport::abandonFrameLoad()
{
    m_state.currentClipIndex = -1;
    m_state.lastPreviewKey.clear();
    m_state.previewLoading = false;
    m_state.previewReady = false;
    m_previewLoadTimeout.stop();
}

bool Transport::paceMovingClip()
{
    // An unstarted timer lets the first call through. With calls at 0, 16, 32, 48 and 64 ms, those
    // at 0 and 64 return true and the others are refused.
    if (m_state.movingClipPace.isValid() && m_state.movingClipPace.elapsed() < 50)
        return false;
    m_state.movingClipPace.start();
    return true;
}

void Transport::toggleSource()
{
    // Only the asset preview hands the play key to the source player.
    if (m_mode == Mode::AssetPreview)
        handle(Event::Play);
}

void Transport::toggleSourcePlayer()
{
    m_state.assetPreviewPending = false;
    if (m_sourcePlayer->playbackState() == QMediaPlayer::PlayingState) {
        m_sourcePlayer->pause();
        return;
    }
    if (m_sourcePlayer->mediaStatus() == QMediaPlayer::EndOfMedia)
        m_sourcePlayer->setPosition(0);
    m_sourcePlayer->play();
}

void Transport::seekSource(qint64 position)
{
    const qint64 duration = m_sourcePlayer->duration();
    // The duration is not positive until the media is known, and it serves as the upper bound
    // below. With 5000 ms of media, a request for 7200 lands on 5000 and one for -40 on 0.
    if (m_mode != Mode::AssetPreview || !m_sourcePlayer->isSeekable() || duration <= 0)
        return;
    m_sourcePlayer->setPosition(qBound<qint64>(0, position, duration));
}

void Transport::startClock(qint64 baseMs)
{
    m_clockBaseMs = baseMs;
    m_clock->restart();
}

qint64 Transport::clockTime() const
{
    // With startClock(3000) and 250 ms elapsed this gives 3250.
    return m_clockBaseMs + m_clock->elapsedMs();
}

void Transport::togglePlayback()
{
    if (isAssetPreviewActive()) {
        const int index = m_state.assetPreviewIndex;
        // An index outside the asset list gives null. The missing-file and still-image cases are
        // then skipped and the key goes to the source player.
        const Asset* asset = index >= 0 && index < project().assets.size() ? &project().assets.at(index) : nullptr;
        if (asset && platform::regularLocalFile(asset->path).isEmpty())
            return;
        if (asset && asset->stillImage) {
            // The key leaves a still for the timeline.
            if (project().length() <= 0)
                return;
            // There is no return here: once the still is left, the same key press goes on to start
            // timeline playback below.
            endAssetPreview();
        } else {
            toggleSource();
            return;
        }
    }

    const qint64 length = project().length();
    // A project holding only text tracks can be played, but one without length cannot.
    if (m_host->projectBusy() || (project().assets.isEmpty() && project().textTracks.isEmpty()) || length <= 0)
        return;
    if (isPlaying()) {
        handle(Event::Play);
        if (endPlaybackStatus(*m_host, m_playbackStatus))
            emit statusChanged();
        return;
    }
    // Playback starts where the hover axis is.
    if (isAxisPreviewActive())
        m_playhead = m_state.axisTime;
    // At a length of 10000, a playhead of 10000 starts over from 0 while 9999 continues from where
    // it is.
    if (m_playhead >= length)
        m_playhead = 0;
    // Set before the event, because startPlaying() reads this index and may run inside handle().
    m_state.currentClipIndex = project().clipAt(m_playhead);

    // Each play tries the sound device again: one may have appeared since.
    m_silentOutput = false;
    // A matching mix is reused and announced at once; otherwise one is rendered from here first.
    const bool reused = m_mix->isReady() && m_mix->matches(project());
    // The status is written before the event so that a text set by startPlaying() during handle()
    // is the one that remains.
    showPlaybackStatus(reused ? kPlayingMix : kPreparingMix);
    handle(Event::Play);
    // Without a reused mix the picture is requested later, by startPlaying(), when the output
    // starts. The mode is asked again because the event may have been refused or playback may
    // already have ended.
    if (reused && isPlaying() && m_state.currentClipIndex != -1)
        requestTimelinePreview(m_playhead, true);
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
    emit playheadChanged();
}

void Transport::onMixPrepared()
{
    // Axis audio and playback exclude one another: the mix is for whichever waits for it.
    if (isAxisPreviewActive() && !project().previewAxisAudio)
        return;
    handle(Event::MixPrepared);
}

void Transport::startAudition()
{
    setAxisAudioPending(false);
    startAxisAudio();
    emit transportChanged();
    emit taskChanged();
}

bool Transport::outputClock() const
{
    return !m_silentOutput && pcmClock(*m_mix);
}

void Transport::onOutputStarted(qint64 position)
{
    // Events carry no data, so the position and text are stored first for startClockAtOutput() to
    // pick up while the event is handled.
    m_outputStart = {position, kPlayingMix};
    handle(Event::OutputStarted);
}

void Transport::startClockAtOutput()
{
    // Without sound the picture runs on the clock alone.
    m_state.liveAudio = !m_silentOutput;
    // Only a start with a real mix on a working output re-arms the failure message. A silent
    // start, or a timeline without a mix, says nothing about the device.
    if (!m_silentOutput && m_mix->hasMix())
        m_outputFailureTold = false;
    startPlaying(m_outputStart.position, m_outputStart.status);
}

void Transport::startPlaying(qint64 position, const QString& status)
{
    m_playhead = position;
    // The clock is started even when the output will supply the time, so clockTime() has a
    // sensible base if outputClock() turns false.
    startClock(position);
    tick().start();
    // The index is -1 in a gap, and the clip list may have changed while the mix was prepared.
    if (m_state.currentClipIndex >= 0 && m_state.currentClipIndex < project().clips.size())
        requestTimelinePreview(m_playhead, true);
    warmFollowingVideo();
    showPlaybackStatus(status);
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
}

void Transport::showPlaybackStatus(const QString& status)
{
    m_playbackStatus = status;
    m_host->setTransportStatus(status);
}

void Transport::onPlaybackTick()
{
    if (mode() != Transport::Mode::Playing)
        return;
    const qint64 length = project().length();
    qint64 time = 0;
    // An ended output counts as the full length. A played position that stops slightly short would
    // otherwise never satisfy the end test below, and playback would hang.
    if (outputClock())
        time = m_mix->outputEnded() ? length : m_mix->position();
    else
        time = clockTime();
    m_playhead = std::min(time, length);

    // At the end the last frame stays: the clip under it is still the one shown.
    const qint64 shown = transport::pictureTime(m_playhead, length);
    const int index = project().clipAt(shown);
    const QString key = transport::frameKeyAt(visual(), shown);

    // With the same clip and key the player is already running through the right media, so a
    // forward clip needs no request at all.
    if (index == m_state.currentClipIndex && key == m_state.lastPreviewKey) {
        // Reversed clips are shown by repeated seeks, not by playing backwards.
        if (m_state.previewReversed && m_state.sinceSeek.isValid()
            && m_state.sinceSeek.elapsed() >= transport::kReversedSeekMs)
            requestTimelinePreview(shown, true);
    } else {
        // This flag describes only the request made in this branch, so it is reset on both sides
        // of it and cannot leak into a later seek.
        m_state.continuesPrevious = false;
        if (index == -1) {
            m_state.currentClipIndex = -1;
            m_state.lastPreviewKey.clear();
            m_state.previewReversed = false;
            m_state.previewLoading = false;
            loadTimeout().stop();
            pauseActivePlayer();
            publishPreview();
        } else {
            const int previous = m_state.currentClipIndex;
            if (previous >= 0 && previous < project().clips.size()) {
                m_state.continuesPrevious = transport::continuesMedia(project().clips.at(previous),
                    project().startOf(previous), project().clips.at(index), project().startOf(index));
            }
            m_state.currentClipIndex = index;
            // A different clip with an unchanged key needs no new load, only a repaint. Reversed
            // clips are excluded since their picture comes from seeks.
            if (!key.isEmpty() && key == m_state.lastPreviewKey && !m_state.previewReversed)
                publishPreview();
            else
                requestTimelinePreview(shown, true);
        }
        m_state.continuesPrevious = false;
        warmFollowingVideo();
    }

    // While nothing is warmed, another try is made once the playhead reaches the stored time.
    if (m_state.warmClipIndex == -1 && m_playhead >= m_state.warmAtMs)
        warmFollowingVideo();

    m_mix->sync(m_playhead);
    emit playheadChanged();
    if (m_playhead >= length) {
        stopPlayback();
        if (endPlaybackStatus(*m_host, m_playbackStatus))
            emit statusChanged();
    }
}

void Transport::stopPlayback()
{
    // Edits call this before every change: at rest it still lets the warm player go, and says
    // so only when it held something.
    if (!handle(Event::Stop).accepted)
        endTransient(false, false);
}

void Transport::endTransient(bool heard, bool ended)
{
    // Read before clearWarmVideo() runs below, because dropping a held warm clip has to be
    // announced too.
    const bool active = ended || m_state.warmClipIndex != -1;
    audition().stop();
    m_frames->cancel();
    m_state.scrubFrameKey.clear();
    // Pausing keeps what was heard, not what the last tick showed.
    if (heard && outputClock())
        m_playhead = std::min(m_mix->position(), project().length());
    // The played position has to be taken before this pause and before m_silentOutput is cleared
    // further down, as outputClock() depends on that flag. On the silent path the playhead keeps
    // the value of the last tick.
    m_mix->pause();
    seekSettle().stop();
    m_state.seekPending = false;
    clearWarmVideo();
    m_state.axisAuditionRequested = false;
    m_meter->reset();
    tick().stop();
    m_state.liveAudio = false;
    m_silentOutput = false;
    pauseActivePlayer();

    if (active) {
        emit transportChanged();
        emit statusChanged();
        emit taskChanged();
        emit previewChanged();
        emit playheadChanged();
    }
    if (m_host->projectOpen() && !m_host->projectBusy())
        m_mixRefreshTimer.start();
}

void Transport::seekTimeline(qint64 position)
{
    if (isAssetPreviewActive() || m_host->libraryPreviewShown()) {
        // Leaves the asset preview without announcing it: the seek announces.
        ++m_state.libraryPreviewGeneration;
        m_host->dropLibraryPreview();
        if (isAssetPreviewActive()) {
            // The end of the asset preview shows the playhead, here the one sought.
            if (m_host->projectOpen() && !m_host->projectBusy())
                m_playhead = position;
            // Leaving the asset preview refreshes the playhead, which seeks to the position stored
            // just above and clamps it there. Going on after this call would seek twice.
            dropAssetPreview();
            return;
        }
    }
    if (!m_host->projectOpen() || m_host->projectBusy())
        return;
    // A scrub is not in this list, so seeking while scrubbing does not end it.
    if (isPlaying() || isAxisPreviewActive() || isTrimPreviewActive() || isAudioPreparing())
        stopPlayback();

    // An empty timeline has no time past its start to go to.
    const qint64 time = project().length() > 0 ? qBound<qint64>(0, position, m_host->playheadLimit()) : 0;
    const qint64 shown = transport::pictureTime(time, project().length());
    const int clip = project().clips.isEmpty() || shown >= project().length() ? -1 : project().clipAt(shown);
    // Gaps, an empty clip list and times past the end have no frame to load, so pending loads and
    // seeks are cancelled and the monitor is only told to repaint.
    if (clip < 0) {
        m_state.currentClipIndex = -1;
        m_state.previewLoading = false;
        m_state.previewReady = false;
        loadTimeout().stop();
        seekSettle().stop();
        m_playhead = time;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    if (project().assets.isEmpty() && project().textTracks.isEmpty())
        return;

    m_playhead = time;
    m_state.currentClipIndex = clip;
    // At the very end the monitor shows the last frame, but the playhead is on no clip there.
    if (shown == time)
        m_host->followPlayheadClip(clip);
    emit clipTransformChanged();
    requestTimelinePreview(shown, false);
}

void Transport::seekWithinClip(int clip, qint64 position)
{
    if (m_host->projectBusy() || (project().assets.isEmpty() && project().textTracks.isEmpty()))
        return;
    if (clip < 0 || clip >= project().clips.size())
        return;
    const Clip& inspected = project().clips.at(clip);
    // `position` is a time in the clip's media, not on the timeline. With inMs 2000 and length
    // 3000, a position of 2500 gives offset 500, so a clip starting at 10000 puts the playhead at
    // 10500. Positions 1000 and 9000 are held to offsets 0 and 3000.
    const qint64 offset = std::min<qint64>(inspected.length(), std::max<qint64>(0, position - inspected.inMs));
    if (project().positioned) {
        seekTimeline(project().startOf(clip) + offset);
        return;
    }
    // Playback is stopped before the playhead is assigned, because endTransient() may overwrite it
    // with the heard position.
    stopPlayback();
    m_state.currentClipIndex = clip;
    m_playhead = project().startOf(clip) + offset;
    if (const Asset* asset = project().asset(inspected.assetId))
        requestPreview(*asset, position, false);
}

void Transport::publishPreview()
{
    emit previewChanged();
    emit playheadChanged();
}

void Transport::onMixRefresh()
{
    // A timeout that falls into one of these states is dropped, not postponed. endTransient()
    // starts the timer again when playback or a preview ends.
    if (!m_host->projectOpen() || m_host->projectBusy() || isPlaying() || isAxisPreviewActive() || isScrubbing()
        || isAssetPreviewActive() || m_host->transformDragging() || project().length() <= 0)
        return;
    // A matching mix is left alone. The background build starts at 0, whereas pressing play
    // prepares from the playhead.
    if (!m_mix->matches(project()))
        m_mix->prepare(project(), 0);
}

void Transport::outputDeviceChanged()
{
    stopPlayback();
    sourcePlayer().pause();
    // The refresh timer started by stopping fires only from the event loop, so it sees the mix
    // after this call.
    m_mix->invalidate();
    routeSourceAudio();
}

// The first picture is decoded while the interface is still being laid out.
void Transport::warmUpAfterEntry()
{
    // The path is remembered so that a different project opened within the 180 ms does not get a
    // decode meant for this one.
    const QString entered = m_host->openedProjectPath();
    QTimer::singleShot(180, this, [this, entered] {
        if (!m_host->projectOpen() || m_host->projectBusy() || !platform::samePath(m_host->openedProjectPath(), entered)
            || isPlaying() || isAssetPreviewActive() || isAxisPreviewActive() || isScrubbing())
            return;
        const Project& shown = visual();
        const int index = shown.clipAt(m_playhead);
        if (index < 0)
            return;
        const Clip& clip = shown.clips.at(index);
        const Asset* asset = shown.asset(clip.assetId);
        // Stills, audio-only and virtual assets, and files that are gone, have no video frame for
        // the decoder to fetch.
        if (!asset || asset->stillImage || asset->audioOnly || shown.virtualAsset(asset->id)
            || platform::regularLocalFile(asset->path).isEmpty())
            return;
        m_frames->request(asset->path, shown.sourceTime(m_playhead), asset->frameRate, false, 1.0);
    });
}

void Transport::refreshFrame()
{
    const transport::FrameRefresh refresh
        = transport::refreshFrame(project(), visual(), m_playhead, m_state.lastPreviewKey);
    // The index is stored before the request, so later ticks compare against the clip found after
    // the edit.
    m_state.currentClipIndex = refresh.currentClip;
    if (refresh.redraw)
        emit previewChanged();
    else
        requestTimelinePreview(m_playhead, isPlaying());
    warmFollowingVideo();
}

void Transport::mixFailed(const QString& message)
{
    // A failed background refresh stays quiet, since nobody is waiting for its sound. The test
    // must come before stopPlayback(), which clears the audition flag.
    if (!isPlaying() && !m_state.axisAuditionRequested)
        return;
    stopPlayback();
    // Written after stopping. As it differs from the remembered playback text, a later
    // endPlaybackStatus() leaves it in place.
    m_host->setTransportStatus(QStringLiteral("音频预览失败"));
    emit changed();
    emit error(message);
}

void Transport::outputFailed(const QString& message)
{
    // Further failure reports are ignored until endTransient() clears the flag, so the clock is
    // not restarted by each of them.
    if (m_silentOutput)
        return;
    if (isPlaying()) {
        // The picture must not wait for a sound device: the system clock runs from where the
        // sound stopped, or from the play position when none came.
        m_silentOutput = true;
        m_mix->pause();
        m_meter->reset();
        m_state.liveAudio = false;
        // Once the picture is moving, only the time source changes. In PreparingAudio nothing has
        // started yet, so the failure is turned into an OutputStarted event and playback begins
        // along the normal path with the message as its status.
        if (mode() == Mode::Playing) {
            startClock(m_playhead);
            showPlaybackStatus(message);
            emit statusChanged();
        } else {
            m_outputStart = {m_playhead, message};
            handle(Event::OutputStarted);
        }
    } else if (isAxisPreviewActive() && m_state.axisAuditionRequested) {
        // The axis goes on showing frames; its auditions wait for the next axis.
        m_silentOutput = true;
        audition().stop();
        m_mix->pause();
        m_meter->reset();
        m_state.liveAudio = false;
    } else {
        return;
    }
    // The user is told once. Repeated plays on a missing device stay silent until
    // startClockAtOutput() sees a mix really play.
    if (!m_outputFailureTold) {
        m_outputFailureTold = true;
        emit error(message);
    }
}

} // namespace tesk
