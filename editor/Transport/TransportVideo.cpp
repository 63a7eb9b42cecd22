/*
 * Runs two players for the timeline preview: the active one feeds the picture on show, while the
 * warm one waits on the first frame of a coming clip so that a cut can swap the two. A request
 * stores the wanted asset and source time in m_state, opens the file if needed, and mediaLoaded()
 * carries out the seek once the player can take it. playerSwitching is raised around stops,
 * pauses, opens and closes of the active player, so errors they raise are not taken for a failed
 * preview. At idle, restPlayers() closes the files and leaves a copy of the last picture in the
 * sink.
 */
#include "editor/Transport/Transport.h"

#include "editor/Transport/PlayerDecisions.h"
#include "editor/Transport/PlayerMedia.h"
#include "media/VideoFrameColour.h"
#include "media/VideoFrameImage.h"
#include "model/ProjectTime.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Speed.h"
#include "model/settings/VisualSettings.h"
#include "platform/HeapRelease.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QVideoFrame>
#include <algorithm>

namespace tesk {

using transport::elapsedOrNone;
using transport::holdsMedia;

namespace {

const QString kMediaUnusable = QStringLiteral("素材已变化或不支持预览，请检查原始视频。");

// Any other status, such as LoadingMedia or EndOfMedia, leaves a waiting request as it is.
bool usable(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
}

// A frame's start in ms, or -1 when it has none.
qint64 frameStartMs(const QVideoFrame& frame)
{
    // QVideoFrame counts in microseconds: 1500000 becomes 1500. Callers must test for the negative
    // result before they measure a distance with it.
    return frame.startTime() >= 0 ? frame.startTime() / 1000 : -1;
}

} // namespace

// Clears the flag instead of restoring it, so a call from inside a longer switching section would
// end that section early.
void Transport::pauseActivePlayer()
{
    m_state.playerSwitching = true;
    activePlayer()->pause();
    m_state.playerSwitching = false;
}

// Picks the source by the clip under `time`. A clip with a regular local file goes to
// requestPreview() or, when retimed, to the compositor; a gap, a virtual asset or an absent file
// clears the preview.
void Transport::requestTimelinePreview(qint64 time, bool playing)
{
    const Project& shown = visual();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    if (asset && !shown.virtualAsset(asset->id) && !platform::regularLocalFile(asset->path).isEmpty()) {
        m_state.lastPreviewKey = transport::frameKey(*clip);
        if (liveSpeed(clip->timing)) {
            // The compositor draws retimed clips itself.
            m_state.previewReversed = false;
            m_state.previewLoading = false;
            m_state.previewReady = true;
            // Timers armed for an earlier request have nothing left to wait for once no player is
            // involved.
            loadTimeout().stop();
            seekSettle().stop();
            pauseActivePlayer();
            publishPreview();
            return;
        }
        // Must be set before the call, because requestPreview() reads it to decide whether the
        // player may run on or has to be moved by single seeks.
        m_state.previewReversed = clip->reversed;
        requestPreview(*asset, shown.sourceTime(time), playing);
        return;
    }
    // No file can be shown here. Loading and ready are both false, so this state differs from a
    // preview that is still on its way.
    m_state.lastPreviewKey.clear();
    m_state.previewReversed = false;
    m_state.previewLoading = false;
    m_state.previewReady = false;
    loadTimeout().stop();
    pauseActivePlayer();
    publishPreview();
}

// Tries the cheapest way first and returns as soon as one fits: a still needs no player, a warm
// player is swapped in, a player already running into the right place is left alone. What remains
// is an open or a seek, which mediaLoaded() finishes.
void Transport::requestPreview(const Asset& asset, qint64 sourceMs, bool playing)
{
    if (asset.stillImage) {
        // The monitor draws stills itself.
        seekSettle().stop();
        loadTimeout().stop();
        m_state.previewLoading = false;
        m_state.previewReady = true;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    // A request for moving media puts off the rest, so the file is not closed between two nearby
    // seeks.
    m_restTimer.start();
    // A reversed clip is never left running, since the player goes forwards: even during playback
    // it is shown by separate seeks on a paused player.
    const bool continuous = playing && !m_state.previewReversed;
    if (continuous && useWarmVideo(asset, sourceMs))
        return;

    const QString path = m_host->playedPath(asset);
    const bool same = holdsMedia(*activePlayer(), path);
    // The player let this file go at a rest while its frame stayed on show: it opens again behind
    // that frame, as a seek on an open player would.
    const bool reopening = !same && !m_state.restedPath.isEmpty() && platform::samePath(m_state.restedPath, path);
    // The rested path counts for one request. After that the file is either open again or replaced
    // by another.
    m_state.restedPath.clear();
    // Where runsOn() accepts the running player, just the recorded asset and time change. A seek
    // here would interrupt a picture that is already right.
    if (continuous && m_state.previewReady
        && transport::runsOn(same, activePlayer()->playbackState() == QMediaPlayer::PlayingState,
            m_state.continuesPrevious, activePlayer()->position(), sourceMs)) {
        m_state.previewAssetId = asset.id;
        m_state.previewSourceMs = sourceMs;
        publishPreview();
        return;
    }

    QVideoSink* sink = activePlayer()->videoSink();
    // The sink can change between requests. The old connection goes first, so onSeekFrame() hears
    // from one sink at a time.
    if (sink != m_state.watchedSink) {
        QObject::disconnect(m_state.frameWatch);
        m_state.watchedSink = sink;
        // The screen reads each frame by the colours the monitor paints it with.
        FrameColourGuard::guard(sink);
        if (sink)
            m_state.frameWatch = connect(sink, &QVideoSink::videoFrameChanged, this, &Transport::onSeekFrame);
    }

    // A pending seek belonged to the file being left, so its frame will not come. The preview
    // stays ready across an open only when a rested file returns behind its own kept picture.
    if (!same) {
        m_state.seekPending = false;
        m_state.previewReady = m_state.previewReady && reopening;
    } else if (continuous) {
        // Running playback does not wait for the frame of an earlier paused seek.
        m_state.seekPending = false;
    }
    m_state.previewLoading = true;
    // Keeps the time inside the asset: with a duration of 5000, a request for 5200 becomes 5000
    // and one for -10 becomes 0. A zero or negative duration gives 0.
    m_state.previewSourceMs = std::clamp<qint64>(sourceMs, 0, std::max<qint64>(0, asset.durationMs));
    m_state.previewAssetId = asset.id;
    loadTimeout().start(transport::kPreviewLoadTimeoutMs);

    const QMediaPlayer::MediaStatus status = activePlayer()->mediaStatus();
    // A matching path is not enough: a load that failed or has not finished is started again too.
    if (!same || status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia
        || status == QMediaPlayer::InvalidMedia) {
        seekSettle().stop();
        // Errors raised during stop() and open() are ignored by onPlayerError(); a refused open is
        // handled through its return value, after the flag is down again.
        m_state.playerSwitching = true;
        activePlayer()->stop();
        QString refusal;
        const bool opened = activePlayer()->open(path, &refusal);
        m_state.playerSwitching = false;
        if (!opened) {
            failPreview(refusal);
            return;
        }
        // mediaLoaded follows from the status handler.
    } else if (continuous) {
        // The file is already loaded, so no further status change can be counted on to start the
        // work.
        seekSettle().stop();
        mediaLoaded();
    } else {
        // Seeks on a paused player are spaced apart.
        const int delay = transport::seekSpacingDelay(elapsedOrNone(m_state.sinceSeek));
        if (delay >= 0) {
            // A running timer keeps its deadline, so steady dragging cannot push the seek back
            // forever. previewSourceMs already holds the newest place.
            if (!seekSettle().isActive())
                seekSettle().start(delay);
        } else {
            seekSettle().stop();
            mediaLoaded();
        }
    }
    publishPreview();
}

// Compares the sender with the present roles, because swapPlayers() changes which player is active
// and which is warm.
void Transport::onPlayerStatus(TransportPlayer* sender, QMediaPlayer::MediaStatus status)
{
    if (!usable(status))
        return;
    if (sender == activePlayer())
        mediaLoaded();
    else if (sender == warmPlayer())
        prepareWarmFrame();
}

// Turns a stored request into a seek or a running player. It may be called repeatedly for one
// request: previewLoading stays set until a call gets through, and later calls return at once.
void Transport::mediaLoaded()
{
    if (!m_state.previewLoading)
        return;
    const Project& shown = visual();
    const Asset* asset = shown.asset(m_state.previewAssetId);
    // A stale notification: the asset went, or the player holds another file now.
    if (!asset || !holdsMedia(*activePlayer(), m_host->playedPath(*asset)) || activePlayer()->duration() <= 0)
        return;
    // The request was limited by the asset's recorded duration, while this tests the player's own:
    // a target of 5000 fails in a file the player finds 4800 long, and passes at exactly 5000.
    if (!activePlayer()->hasVideo() || !activePlayer()->isSeekable()
        || m_state.previewSourceMs > activePlayer()->duration()) {
        failPreview(kMediaUnusable);
        return;
    }
    const bool continuous = isPlaying() && !m_state.previewReversed;
    // A new seek waits while the previous one may still deliver its frame.
    const int settle = transport::seekSettleDelay(continuous, m_state.seekPending, elapsedOrNone(m_state.sinceSeek));
    // previewLoading stays set here, so the request is still open when the timer ends.
    if (settle >= 0) {
        seekSettle().start(settle);
        return;
    }

    m_state.previewLoading = false;
    loadTimeout().stop();
    // The players have no audio output, so they are silent with their audio track on; Qt 6.4's
    // ffmpeg back end crashes when a track of a player without audio output is switched off.
    m_state.playerSwitching = true;

    // During playback the playhead has moved on while the file loaded, so the target is worked out
    // afresh; otherwise the requested time stands.
    const qint64 target = isPlaying() ? shown.sourceTime(m_playhead) : m_state.previewSourceMs;
    const int index = shown.clipAt(m_playhead);
    if (index >= 0) {
        const Clip& clip = shown.clips.at(index);
        // The speed is looked up at the playhead's place in the clip, counted with its in point:
        // playhead 5500, inMs 1000 and a clip start of 4000 give 2500.
        activePlayer()->setPlaybackRate(
            speedRateAt(clip.timing, subTime(addTime(m_playhead, clip.inMs), shown.startOf(index))));
    }
    const qint64 tolerance = transport::seekToleranceMs(asset->frameRate);
    if (transport::shouldSeek(continuous, m_state.previewReady, activePlayer()->position(), target, tolerance)) {
        if (activePlayer()->playbackState() != QMediaPlayer::PausedState)
            activePlayer()->pause();
        // Clock, target and pending flag are set before setPosition(), so a frame delivered during
        // that call is already measured against the new target.
        m_state.sinceSeek.start();
        m_state.seekTargetMs = target;
        // Only a paused seek waits for its frame; in continuous play the following frames take
        // over.
        m_state.seekPending = !continuous;
        activePlayer()->setPosition(target);
    } else if (!continuous) {
        if (activePlayer()->playbackState() != QMediaPlayer::PausedState)
            activePlayer()->pause();
        // No seek was needed, yet the clock starts, so the next paused seek is spaced from this
        // moment.
        m_state.sinceSeek.start();
    }
    m_state.playerSwitching = false;
    // Ready means that the player has been directed to its place, not that the frame has arrived.
    m_state.previewReady = true;
    // Also ends the pause that a seek in continuous play made above.
    if (continuous)
        activePlayer()->play();
    publishPreview();
}

// Ends the wait of a paused seek when a frame close enough to the target arrives. Frames left over
// from an earlier position, and frames without a start time, do not end it.
void Transport::onSeekFrame(const QVideoFrame& frame)
{
    if (!m_state.seekPending || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    if (start < 0 || std::abs(start - m_state.seekTargetMs) > transport::kSeekFrameWindowMs)
        return;
    m_state.seekPending = false;
    const bool continuous = isPlaying() && !m_state.previewReversed;
    // A newer request came in during the wait. It gets what is left of the spacing: 0 if that has
    // already passed, the full spacing if no seek time is known.
    if (m_state.previewLoading && !continuous) {
        seekSettle().start(int(
            std::max<qint64>(0, transport::kSeekSpacingMs - std::max<qint64>(0, elapsedOrNone(m_state.sinceSeek)))));
    }
}

void Transport::onPlayerError(TransportPlayer* sender, const QString& message)
{
    // A warm failure costs only the head start: useWarmVideo() then refuses and the cut loads
    // normally.
    if (sender == warmPlayer()) {
        m_state.warmFrameReady = false;
        return;
    }
    // An error during a switch, or from a player without a file, says nothing about the preview on
    // show.
    if (sender != activePlayer() || m_state.playerSwitching || activePlayer()->source().isEmpty())
        return;
    const int index = m_state.currentClipIndex;
    if (index < 0 || index >= project().clips.size())
        return;
    const Asset* asset = project().asset(project().clips.at(index).assetId);
    // A still is drawn without the player, so the error cannot concern the picture on show.
    if (asset && !asset->stillImage)
        failPreview(message);
}

// Clears previewLoading first, so a late status change finds no request to carry out. Outside
// playback the failure stops the transport and is reported as an error; during playback it is just
// a status message.
void Transport::failPreview(const QString& message)
{
    m_state.previewLoading = false;
    m_state.previewReady = false;
    loadTimeout().stop();
    if (!isPlaying()) {
        stopPlayback();
        m_host->setTransportStatus(QStringLiteral("预览加载失败，工程内容已保留。"));
        emit changed();
        emit error(message);
        return;
    }
    // Playback and its sound go on; the next clip change asks for video again.
    pauseActivePlayer();
    publishPreview();
    showPlaybackStatus(QStringLiteral("当前画面暂不可用，继续播放时间线"));
    emit changed();
}

// Follows the step planWarmUp() chooses: forget, wait until warmAtMs, or load now. Repeated calls
// for an unchanged target do nothing, so a frame in preparation is not disturbed.
void Transport::warmFollowingVideo()
{
    if (!isPlaying() || isAudioPreparing())
        return;
    const Project& shown = visual();
    const transport::WarmPlan plan = transport::planWarmUp(project(), m_state.currentClipIndex, shown, m_playhead);
    switch (plan.step) {
    case transport::WarmStep::Forget:
        clearWarmVideo();
        return;
    case transport::WarmStep::Postpone:
        clearWarmVideo();
        // Set after clearWarmVideo(), which resets this time to kNoWarmUp.
        m_state.warmAtMs = plan.warmAtMs;
        // Releases the file until the cut comes near.
        if (!warmPlayer()->source().isEmpty())
            warmPlayer()->close();
        return;
    case transport::WarmStep::Load:
        break;
    }
    const Clip& clip = shown.clips.at(plan.target.clipIndex);
    const Asset* asset = shown.asset(clip.assetId);
    if (!asset)
        return;
    const QString path = m_host->playedPath(*asset);
    const bool holds = holdsMedia(*warmPlayer(), path);
    if (m_state.warmClipIndex == plan.target.clipIndex && m_state.warmSourceMs == plan.target.sourceMs && holds)
        return;
    m_state.warmClipIndex = plan.target.clipIndex;
    m_state.warmSourceMs = plan.target.sourceMs;
    // Flags and frame of the earlier target go before the player is touched; otherwise an old
    // picture could be swapped in at the new cut.
    m_state.warmFrameReady = false;
    m_state.warmStarted = false;
    m_state.warmFrame = QVideoFrame();
    warmPlayer()->pause();
    warmPlayer()->setVideoSink(&warmSink());
    // Empties the sink, because prepareWarmFrame() accepts a fitting frame it finds there.
    warmSink().setVideoFrame(QVideoFrame());
    // An already loaded file need not report its status again, so the frame is prepared directly.
    // After an open, onPlayerStatus() does it.
    if (holds && warmPlayer()->mediaStatus() != QMediaPlayer::LoadingMedia) {
        prepareWarmFrame();
    } else if (!warmPlayer()->open(path, nullptr)) {
        // The cut falls back to a normal load.
        clearWarmVideo();
    }
}

// Seeks to the entry point and plays, so that the decoder delivers frames; the player is paused
// again as soon as one lies close enough.
void Transport::prepareWarmFrame()
{
    const Project& shown = visual();
    const int index = m_state.warmClipIndex;
    if (index < 0 || index >= shown.clips.size() || m_state.warmStarted)
        return;
    const Asset* asset = shown.asset(shown.clips.at(index).assetId);
    if (!asset || !holdsMedia(*warmPlayer(), m_host->playedPath(*asset)) || !warmPlayer()->hasVideo())
        return;
    // Set before the seek, since onWarmFrame() drops frames until then. It also keeps a second
    // status change from seeking again.
    m_state.warmStarted = true;
    warmPlayer()->pause();
    warmPlayer()->setPosition(m_state.warmSourceMs);
    warmPlayer()->play();
    // A fitting frame may already be in the sink, in which case there is no need to wait for
    // onWarmFrame().
    const QVideoFrame held = warmSink().videoFrame();
    const qint64 start = frameStartMs(held);
    if (held.isValid() && start >= 0 && std::abs(start - m_state.warmSourceMs) <= transport::kWarmFrameWindowMs) {
        m_state.warmFrameReady = true;
        m_state.warmFrame = held;
        warmPlayer()->pause();
    }
}

void Transport::onWarmFrame(const QVideoFrame& frame)
{
    if (!m_state.warmStarted || m_state.warmClipIndex == -1 || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    // A frame without a start time is placed by the player's position instead.
    const qint64 time = start >= 0 ? start : warmPlayer()->position();
    // Frames too far from the entry point pass by while the player keeps running towards it.
    if (std::abs(time - m_state.warmSourceMs) > transport::kWarmFrameWindowMs)
        return;
    // Exactly one decoded frame waits at the entry point.
    m_state.warmFrameReady = true;
    m_state.warmFrame = frame;
    warmPlayer()->pause();
}

// Makes the warm player the active one at a cut. A false result comes before any change, so
// requestPreview() can go on with a normal load.
bool Transport::useWarmVideo(const Asset& asset, qint64 sourceMs)
{
    if (!isPlaying() || !m_state.warmFrameReady)
        return false;
    // The clip index is compared as well as the file, because two clips may use the same file at
    // nearly the same source time.
    if (m_state.warmClipIndex != visual().clipAt(m_playhead))
        return false;
    if (!holdsMedia(*warmPlayer(), m_host->playedPath(asset))
        || std::abs(sourceMs - m_state.warmSourceMs) > transport::kWarmUseWindowMs)
        return false;

    const QVideoFrame frame = m_state.warmFrame;
    // Output and sink are read before swapPlayers(), after which activePlayer() names the other
    // player.
    QObject* output = activePlayer()->videoOutput();
    QVideoSink* sink = activePlayer()->videoSink();
    pauseActivePlayer();
    // Both players let go of their outputs first, so no sink is fed by two players during the
    // swap.
    activePlayer()->setVideoOutput(nullptr);
    warmPlayer()->setVideoSink(nullptr);
    swapPlayers();
    warmPlayer()->setVideoSink(&warmSink());
    if (output)
        activePlayer()->setVideoOutput(output);
    else if (sink)
        activePlayer()->setVideoSink(sink);
    // The monitor shows the new clip's first frame without waiting for the decoder.
    if (frame.isValid() && activePlayer()->videoSink())
        activePlayer()->videoSink()->setVideoFrame(frame);

    m_state.previewLoading = false;
    // Empties the warm slot, leaving the outgoing player free for the next cut.
    m_state.warmFrameReady = false;
    m_state.warmStarted = false;
    m_state.warmClipIndex = -1;
    m_state.warmFrame = QVideoFrame();
    m_state.previewReady = true;
    m_state.previewAssetId = asset.id;
    loadTimeout().stop();
    activePlayer()->play();
    emit videoPlayerChanged();
    emit previewChanged();
    emit playheadChanged();
    return true;
}

// Frees the files and decoder memory held at idle without changing the picture on the monitor.
// requestPreview() reopens the file when it is wanted again.
void Transport::restPlayers()
{
    if (m_mode != Mode::Idle || m_state.previewLoading || m_state.seekPending || seekSettle().isActive()) {
        // Idle but still loading or seeking: try again after another interval. In other modes the
        // timer is not restarted here.
        if (m_mode == Mode::Idle)
            m_restTimer.start();
        return;
    }
    if (!warmPlayer()->source().isEmpty()) {
        clearWarmVideo();
        warmPlayer()->close();
    }
    TransportPlayer& player = *activePlayer();
    if (player.source().isEmpty())
        return;
    QVideoSink* sink = player.videoSink();
    const QVideoFrame shown = sink ? sink->videoFrame() : QVideoFrame();
    // The copy has to exist before close(), since the shown frame may still rest on the decoder's
    // buffers.
    const QVideoFrame kept = detachedVideoFrame(shown);
    // A picture that cannot be kept keeps its player: the monitor must not go blank at rest.
    if (shown.isValid() && !kept.isValid())
        return;
    // A source that is not a local file leaves the path empty, so its return is treated as a new
    // file.
    const QString path = player.source().isLocalFile() ? player.source().toLocalFile() : QString();
    m_state.playerSwitching = true;
    player.close();
    m_state.playerSwitching = false;
    // Put back after closing, so the picture stays whatever close() did to the sink.
    if (sink && kept.isValid())
        sink->setVideoFrame(kept);
    m_state.restedPath = path;
    // The decoder's frame pool is most of what the player held.
    platform::releaseFreeHeap();
}

// Drops the plan and the frame but pauses without closing, so a later warm-up of the same file can
// skip the open. Callers that want the file released close it themselves.
void Transport::clearWarmVideo()
{
    m_state.warmAtMs = transport::kNoWarmUp;
    m_state.warmClipIndex = -1;
    m_state.warmFrameReady = false;
    m_state.warmStarted = false;
    m_state.warmFrame = QVideoFrame();
    warmPlayer()->pause();
}

} // namespace tesk
