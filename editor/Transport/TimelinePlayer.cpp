/*
 * Drives two video players for the timeline monitor: the active one shows the current clip while
 * the warm one holds the entry frame of a clip ahead. requestTimelinePreview finds the clip,
 * requestPreview reuses, seeks or loads the active player, and mediaLoaded completes the request
 * once the media is usable. warmFollowingVideo, prepareWarmFrame and onWarmFrame ready the warm
 * player, and useWarmVideo swaps the two at the cut. They share m_transport.state, where
 * previewLoading marks an open request and playerSwitching makes onPlayerError ignore the active
 * player during changes made here.
 */
#include "editor/EditorController.h"
#include "editor/Transport/PlayerDecisions.h"
#include "editor/Transport/PlayerMedia.h"
#include "media/LocalMediaSource.h"
#include "model/ProjectTime.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Speed.h"
#include "model/settings/VisualSettings.h"
#include "platform/LocalFiles.h"

#include <QVideoFrame>
#include <algorithm>

namespace tesk {

using transport::elapsedOrNone;
using transport::holdsMedia;

namespace {

const QString kMediaUnusable = QStringLiteral("素材已变化或不支持预览，请检查原始视频。");

bool usable(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
}

// A frame's start in ms, or -1 when it has none.
qint64 frameStartMs(const QVideoFrame& frame)
{
    // QVideoFrame counts in microseconds: 1234567 gives 1234 ms.
    return frame.startTime() >= 0 ? frame.startTime() / 1000 : -1;
}

} // namespace

// The flag keeps onPlayerError from treating an error raised by the pause as a failed preview. It
// is cleared, not restored, so a caller that had set it finds it off afterwards.
void EditorController::pauseActivePlayer()
{
    m_transport.state.playerSwitching = true;
    m_transport.activePlayer()->pause();
    m_transport.state.playerSwitching = false;
}

// Only a clip whose asset is not virtual and has a regular local file gets a picture here. A gap,
// a virtual asset or a missing file clears the last key and the ready flag and pauses the player.
void EditorController::requestTimelinePreview(qint64 time, bool playing)
{
    const Project& shown = visualProject();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    if (asset && !shown.virtualAsset(asset->id) && !platform::regularLocalFile(asset->path).isEmpty()) {
        // Recorded before the branches, so a retimed clip leaves its key as well.
        m_transport.state.lastPreviewKey = transport::frameKey(*clip);
        if (liveSpeed(clip->timing)) {
            // The compositor draws retimed clips itself.
            m_transport.state.previewReversed = false;
            m_transport.state.previewLoading = false;
            m_transport.state.previewReady = true;
            // Both timers belong to an earlier video request, which this clip ends.
            m_transport.loadTimeout().stop();
            m_transport.seekSettle().stop();
            pauseActivePlayer();
            publishPreview();
            return;
        }
        // Must be set before the call below, which reads it to tell continuous playback from a
        // reversed clip shown by seeks.
        m_transport.state.previewReversed = clip->reversed;
        requestPreview(*asset, shown.sourceTime(time), playing);
        return;
    }
    m_transport.state.lastPreviewKey.clear();
    m_transport.state.previewReversed = false;
    m_transport.state.previewLoading = false;
    m_transport.state.previewReady = false;
    m_transport.loadTimeout().stop();
    pauseActivePlayer();
    publishPreview();
}

// Tries the cheapest way first: a still needs no player, then the warm player, then an active
// player that runs on, then a seek in the loaded file, and last opening the file.
void EditorController::requestPreview(const Asset& asset, qint64 sourceMs, bool playing)
{
    if (asset.stillImage) {
        // The monitor draws stills itself.
        m_transport.seekSettle().stop();
        m_transport.loadTimeout().stop();
        m_transport.state.previewLoading = false;
        m_transport.state.previewReady = true;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    const bool continuous = playing && !m_transport.state.previewReversed;
    // Comes before any use of the active player, because success changes which player that is and
    // leaves nothing more to do.
    if (continuous && useWarmVideo(asset, sourceMs))
        return;

    const QString path = previewAssetPath(asset);
    const bool same = holdsMedia(*m_transport.activePlayer(), path);
    // The player is not touched on this path, so the picture runs through the cut without a seek;
    // only the record of what is shown moves on.
    if (continuous && m_transport.state.previewReady
        && transport::runsOn(same, m_transport.activePlayer()->playbackState() == QMediaPlayer::PlayingState,
            m_transport.state.continuesPrevious, m_transport.activePlayer()->position(), sourceMs)) {
        m_transport.state.previewAssetId = asset.id;
        m_transport.state.previewSourceMs = sourceMs;
        publishPreview();
        return;
    }

    QVideoSink* sink = m_transport.activePlayer()->videoSink();
    // The active player's sink changes with the players' roles and outputs, and the frame watch
    // has to follow it. Reconnecting only on a change keeps onSeekFrame connected once.
    if (sink != m_transport.state.watchedSink) {
        QObject::disconnect(m_transport.state.frameWatch);
        m_transport.state.watchedSink = sink;
        if (sink)
            m_transport.state.frameWatch
                = connect(sink, &QVideoSink::videoFrameChanged, this, &EditorController::onSeekFrame);
    }

    // A pending seek loses its meaning with another file or in continuous playback. For a paused
    // request on the same file it stays set, so that mediaLoaded can hold back the next seek.
    if (!same) {
        m_transport.state.seekPending = false;
        m_transport.state.previewReady = false;
    } else if (continuous) {
        m_transport.state.seekPending = false;
    }
    m_transport.state.previewLoading = true;
    // For an asset of 10000 ms a request for 10200 becomes 10000. The inner max keeps the upper
    // bound from falling below 0, where std::clamp is undefined.
    m_transport.state.previewSourceMs = std::clamp<qint64>(sourceMs, 0, std::max<qint64>(0, asset.durationMs));
    m_transport.state.previewAssetId = asset.id;
    m_transport.loadTimeout().start(transport::kPreviewLoadTimeoutMs);

    const QMediaPlayer::MediaStatus status = m_transport.activePlayer()->mediaStatus();
    // The same file is opened again too when the player has no media, is still loading or failed
    // on it.
    if (!same || status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia
        || status == QMediaPlayer::InvalidMedia) {
        m_transport.seekSettle().stop();
        // Errors raised while stopping and opening are ignored by onPlayerError; a failed open is
        // reported once, through its result.
        m_transport.state.playerSwitching = true;
        m_transport.activePlayer()->stop();
        const LocalMediaOpen opened = openLocalMedia(*m_transport.activePlayer(), path);
        m_transport.state.playerSwitching = false;
        if (!opened.opened) {
            failPreview(opened.error);
            return;
        }
        // mediaLoaded follows from the status handler.
    } else if (continuous) {
        m_transport.seekSettle().stop();
        mediaLoaded();
    } else {
        // Seeks on a paused player are spaced apart.
        const int delay = transport::seekSpacingDelay(elapsedOrNone(m_transport.state.sinceSeek));
        if (delay >= 0) {
            // A running timer is not restarted, so a burst of requests cannot keep pushing the
            // seek back. The newest target is already in previewSourceMs.
            if (!m_transport.seekSettle().isActive())
                m_transport.seekSettle().start(delay);
        } else {
            m_transport.seekSettle().stop();
            mediaLoaded();
        }
    }
    publishPreview();
}

void EditorController::onPlayerStatus(QMediaPlayer* sender, QMediaPlayer::MediaStatus status)
{
    if (!usable(status))
        return;
    // The players trade roles in useWarmVideo, so the sender is compared with the current roles on
    // each call.
    if (sender == m_transport.activePlayer())
        mediaLoaded();
    else if (sender == m_transport.warmPlayer())
        prepareWarmFrame();
}

// Completes the open request: checks the media, sets the rate, seeks if needed and then plays or
// holds. It is reached from the status handler and directly from requestPreview; previewLoading
// turns repeated calls into no-ops once the request is done.
void EditorController::mediaLoaded()
{
    if (!m_transport.state.previewLoading)
        return;
    const Project& shown = visualProject();
    const Asset* asset = shown.asset(m_transport.state.previewAssetId);
    // A stale notification: the asset went, or the player holds another file now.
    if (!asset || !holdsMedia(*m_transport.activePlayer(), previewAssetPath(*asset))
        || m_transport.activePlayer()->duration() <= 0)
        return;
    // Unlike the returns above, which leave the request open for a later status, these cases end
    // it as failed. A source time equal to the duration still passes.
    if (!m_transport.activePlayer()->hasVideo() || !m_transport.activePlayer()->isSeekable()
        || m_transport.state.previewSourceMs > m_transport.activePlayer()->duration()) {
        failPreview(kMediaUnusable);
        return;
    }
    const bool continuous = m_transport.isPlaying() && !m_transport.state.previewReversed;
    // A new seek waits while the previous one may still deliver its frame.
    const int settle = transport::seekSettleDelay(
        continuous, m_transport.state.seekPending, elapsedOrNone(m_transport.state.sinceSeek));
    // A pending seek 40 ms old gives a wait of 60 ms. previewLoading stays set meanwhile, which
    // lets onSeekFrame shorten the wait when the frame arrives.
    if (settle >= 0) {
        m_transport.seekSettle().start(settle);
        return;
    }

    m_transport.state.previewLoading = false;
    m_transport.loadTimeout().stop();
    // The players have no audio output, so they are silent with their audio track on; Qt 6.4's
    // ffmpeg back end crashes when a track of a player without audio output is switched off.
    m_transport.state.playerSwitching = true;

    // During playback the timeline may have moved on while the file loaded, so the target is taken
    // from the position now; a paused request keeps the time asked for.
    const qint64 target
        = m_transport.isPlaying() ? shown.sourceTime(m_timelinePosition) : m_transport.state.previewSourceMs;
    const int index = shown.clipAt(m_timelinePosition);
    if (index >= 0) {
        const Clip& clip = shown.clips.at(index);
        // The rate is looked up at the clip's in point plus the time since its start: position
        // 6000, start 5000 and in point 2000 give 3000.
        m_transport.activePlayer()->setPlaybackRate(
            speedRateAt(clip.timing, subTime(addTime(m_timelinePosition, clip.inMs), shown.startOf(index))));
    }
    const qint64 tolerance = transport::seekToleranceMs(asset->frameRate);
    // At 30 frames per second, playback that already shows a frame tolerates 33 ms of drift and
    // seeks at 34. A paused request seeks for a single millisecond.
    if (transport::shouldSeek(
            continuous, m_transport.state.previewReady, m_transport.activePlayer()->position(), target, tolerance)) {
        if (m_transport.activePlayer()->playbackState() != QMediaPlayer::PausedState)
            m_transport.activePlayer()->pause();
        // The timer, target and pending flag are set before setPosition, so onSeekFrame judges
        // even an immediate frame by the new target. Continuous playback waits for no frame and
        // leaves the flag off.
        m_transport.state.sinceSeek.start();
        m_transport.state.seekTargetMs = target;
        m_transport.state.seekPending = !continuous;
        m_transport.activePlayer()->setPosition(target);
    } else if (!continuous) {
        if (m_transport.activePlayer()->playbackState() != QMediaPlayer::PausedState)
            m_transport.activePlayer()->pause();
        // The timer also starts when no seek was needed, so the next paused request keeps its
        // spacing.
        m_transport.state.sinceSeek.start();
    }
    m_transport.state.playerSwitching = false;
    m_transport.state.previewReady = true;
    // Playback starts after playerSwitching is cleared, so that flag no longer hides an error
    // raised by play().
    if (continuous)
        m_transport.activePlayer()->play();
    publishPreview();
}

// Ends the wait for a paused seek when its frame arrives, and brings forward a request that
// mediaLoaded held back in the meantime.
void EditorController::onSeekFrame(const QVideoFrame& frame)
{
    if (!m_transport.state.seekPending || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    // A target of 2000 accepts starts from 1920 to 2080, which drops frames left over from a
    // distant earlier seek. A frame without a start time never completes the seek; the wait then
    // ends through the 100 ms limit.
    if (start < 0 || std::abs(start - m_transport.state.seekTargetMs) > transport::kSeekFrameWindowMs)
        return;
    m_transport.state.seekPending = false;
    const bool continuous = m_transport.isPlaying() && !m_transport.state.previewReversed;
    if (m_transport.state.previewLoading && !continuous) {
        // Restarting the timer replaces the longer settle delay with the rest of the spacing: 10
        // ms after the seek that is 6 ms, and after 30 ms it is 0.
        m_transport.seekSettle().start(int(std::max<qint64>(
            0, transport::kSeekSpacingMs - std::max<qint64>(0, elapsedOrNone(m_transport.state.sinceSeek)))));
    }
}

void EditorController::onPlayerError(QMediaPlayer* sender, const QString& message)
{
    // A failing warm player costs only the head start: without a ready frame useWarmVideo declines
    // and the cut loads normally.
    if (sender == m_transport.warmPlayer()) {
        m_transport.state.warmFrameReady = false;
        return;
    }
    if (sender != m_transport.activePlayer() || m_transport.state.playerSwitching
        || m_transport.activePlayer()->source().isEmpty())
        return;
    // In a gap or on a still the monitor does not depend on the player, so its error is dropped.
    const int index = m_transport.state.currentClipIndex;
    if (index < 0 || index >= m_project.clips.size())
        return;
    const Asset* asset = m_project.asset(m_project.clips.at(index).assetId);
    if (asset && !asset->stillImage)
        failPreview(message);
}

// Paused, a failure stops the transport and emits `message`. During playback only the status text
// changes and `message` is not emitted.
void EditorController::failPreview(const QString& message)
{
    m_transport.state.previewLoading = false;
    m_transport.state.previewReady = false;
    m_transport.loadTimeout().stop();
    if (!m_transport.isPlaying()) {
        stopPlayback();
        m_statusSource = QStringLiteral("预览加载失败，工程内容已保留。");
        emit changed();
        emit error(message);
        return;
    }
    // Playback and its sound go on; the next clip change asks for video again.
    pauseActivePlayer();
    publishPreview();
    m_statusSource = QStringLiteral("当前画面暂不可用，继续播放时间线");
    emit changed();
}

// Brings the warm player in line with the plan for the current position. Repeated calls are cheap
// once a target is set, because an unchanged target returns before the player is touched.
void EditorController::warmFollowingVideo()
{
    if (!m_transport.isPlaying() || m_transport.isAudioPreparing())
        return;
    const Project& shown = visualProject();
    const transport::WarmPlan plan
        = transport::planWarmUp(m_project, m_transport.state.currentClipIndex, shown, m_timelinePosition);
    switch (plan.step) {
    case transport::WarmStep::Forget:
        // The file stays in the paused player here, unlike in the postponed case.
        clearWarmVideo();
        return;
    case transport::WarmStep::Postpone:
        // Must run before warmAtMs is set, since it resets that time to kNoWarmUp.
        clearWarmVideo();
        m_transport.state.warmAtMs = plan.warmAtMs;
        // Releases the file until the cut comes near.
        if (!m_transport.warmPlayer()->source().isEmpty())
            closeLocalMedia(*m_transport.warmPlayer());
        return;
    case transport::WarmStep::Load:
        break;
    }
    const Clip& clip = shown.clips.at(plan.target.clipIndex);
    const Asset* asset = shown.asset(clip.assetId);
    if (!asset)
        return;
    const QString path = previewAssetPath(*asset);
    const bool holds = holdsMedia(*m_transport.warmPlayer(), path);
    // The source time is compared as well as the index, because an edit can move the entry point
    // of the same clip.
    if (m_transport.state.warmClipIndex == plan.target.clipIndex
        && m_transport.state.warmSourceMs == plan.target.sourceMs && holds)
        return;
    // Reset before the player is touched: while warmStarted is false, onWarmFrame drops frames
    // that still belong to the previous target.
    m_transport.state.warmClipIndex = plan.target.clipIndex;
    m_transport.state.warmSourceMs = plan.target.sourceMs;
    m_transport.state.warmFrameReady = false;
    m_transport.state.warmStarted = false;
    m_transport.state.warmFrame = QVideoFrame();
    m_transport.warmPlayer()->pause();
    m_transport.warmPlayer()->setVideoSink(&m_transport.warmSink());
    // Empties the sink, so that prepareWarmFrame cannot take an old picture for the new entry
    // frame.
    m_transport.warmSink().setVideoFrame(QVideoFrame());
    // A file that is already loaded may bring no further status change, so the frame is prepared
    // directly. After a fresh open, onPlayerStatus calls prepareWarmFrame.
    if (holds && m_transport.warmPlayer()->mediaStatus() != QMediaPlayer::LoadingMedia) {
        prepareWarmFrame();
    } else if (!openLocalMedia(*m_transport.warmPlayer(), path).opened) {
        // The cut falls back to a normal load.
        clearWarmVideo();
    }
}

// Seeks the warm player to the entry point and lets it play until a frame from there is caught,
// either at the end of this method or in onWarmFrame.
void EditorController::prepareWarmFrame()
{
    const Project& shown = visualProject();
    const int index = m_transport.state.warmClipIndex;
    if (index < 0 || index >= shown.clips.size() || m_transport.state.warmStarted)
        return;
    const Asset* asset = shown.asset(shown.clips.at(index).assetId);
    if (!asset || !holdsMedia(*m_transport.warmPlayer(), previewAssetPath(*asset))
        || !m_transport.warmPlayer()->hasVideo())
        return;
    // Set before the player starts, since onWarmFrame accepts frames only with this flag. It also
    // makes a second usable status, such as buffered after loaded, do nothing.
    m_transport.state.warmStarted = true;
    m_transport.warmPlayer()->pause();
    m_transport.warmPlayer()->setPosition(m_transport.state.warmSourceMs);
    m_transport.warmPlayer()->play();
    const QVideoFrame held = m_transport.warmSink().videoFrame();
    // The sink may hold a fitting frame already. An entry time of 4000 accepts starts from 3900 to
    // 4100.
    const qint64 start = frameStartMs(held);
    if (held.isValid() && start >= 0
        && std::abs(start - m_transport.state.warmSourceMs) <= transport::kWarmFrameWindowMs) {
        m_transport.state.warmFrameReady = true;
        m_transport.state.warmFrame = held;
        m_transport.warmPlayer()->pause();
    }
}

void EditorController::onWarmFrame(const QVideoFrame& frame)
{
    if (!m_transport.state.warmStarted || m_transport.state.warmClipIndex == -1 || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    // A frame without a start time is judged by the player's position instead.
    const qint64 time = start >= 0 ? start : m_transport.warmPlayer()->position();
    // The player keeps running past frames outside the window until one fits.
    if (std::abs(time - m_transport.state.warmSourceMs) > transport::kWarmFrameWindowMs)
        return;
    // Exactly one decoded frame waits at the entry point.
    m_transport.state.warmFrameReady = true;
    m_transport.state.warmFrame = frame;
    m_transport.warmPlayer()->pause();
}

// Makes the warm player the active one at a cut. The checks come before any change, so false
// leaves both players as they were and the caller goes on with a normal request.
bool EditorController::useWarmVideo(const Asset& asset, qint64 sourceMs)
{
    if (!m_transport.isPlaying() || !m_transport.state.warmFrameReady)
        return false;
    // Several clips can use the same file, so the warm clip must also be the one under the
    // playhead.
    if (m_transport.state.warmClipIndex != visualProject().clipAt(m_timelinePosition))
        return false;
    if (!holdsMedia(*m_transport.warmPlayer(), previewAssetPath(asset))
        || std::abs(sourceMs - m_transport.state.warmSourceMs) > transport::kWarmUseWindowMs)
        return false;

    // Frame, output and sink are fetched before the players are detached and the warm state is
    // cleared, because the new active player takes them over.
    const QVideoFrame frame = m_transport.state.warmFrame;
    QObject* output = m_transport.activePlayer()->videoOutput();
    QVideoSink* sink = m_transport.activePlayer()->videoSink();
    pauseActivePlayer();
    // Both players let go of their outputs before the swap, so the monitor and the warm sink are
    // not fed by two players at once.
    m_transport.activePlayer()->setVideoOutput(nullptr);
    m_transport.warmPlayer()->setVideoSink(nullptr);
    m_transport.swapPlayers();
    m_transport.warmPlayer()->setVideoSink(&m_transport.warmSink());
    // A player that was given only a sink has no output object, so the sink is handed over
    // instead.
    if (output)
        m_transport.activePlayer()->setVideoOutput(output);
    else if (sink)
        m_transport.activePlayer()->setVideoSink(sink);
    // The monitor shows the new clip's first frame without waiting for the decoder.
    if (frame.isValid() && m_transport.activePlayer()->videoSink())
        m_transport.activePlayer()->videoSink()->setVideoFrame(frame);

    m_transport.state.previewLoading = false;
    // The former active player now has the warm role. Without this reset its frames could be taken
    // for the target just used.
    m_transport.state.warmFrameReady = false;
    m_transport.state.warmStarted = false;
    m_transport.state.warmClipIndex = -1;
    m_transport.state.warmFrame = QVideoFrame();
    m_transport.state.previewReady = true;
    m_transport.state.previewAssetId = asset.id;
    m_transport.loadTimeout().stop();
    m_transport.activePlayer()->play();
    emit videoPlayerChanged();
    emit previewChanged();
    emit playheadChanged();
    return true;
}

// Forgets the target but leaves the file set in the player, so a later target in the same file can
// skip the load.
void EditorController::clearWarmVideo()
{
    m_transport.state.warmAtMs = transport::kNoWarmUp;
    m_transport.state.warmClipIndex = -1;
    m_transport.state.warmFrameReady = false;
    m_transport.state.warmStarted = false;
    m_transport.state.warmFrame = QVideoFrame();
    m_transport.warmPlayer()->pause();
}

// Describes what the monitor should draw. A library preview comes first, then an asset preview,
// then the main clip under the playhead; an empty map means there is no picture.
QVariantMap EditorController::previewMedia() const
{
    if (m_libraryPreviewActive && m_transport.state.currentClipIndex == -1) {
        return {{QStringLiteral("index"), -1}, {QStringLiteral("width"), m_project.canvasWidth},
            {QStringLiteral("height"), m_project.canvasHeight}, {QStringLiteral("stillImage"), false}};
    }
    const int assetIndex = m_transport.state.assetPreviewIndex;
    if (m_transport.isAssetPreviewActive() && assetIndex >= 0 && assetIndex < m_project.assets.size()) {
        const Asset& asset = m_project.assets.at(assetIndex);
        const QString file = platform::regularLocalFile(asset.path);
        // A missing file still yields a full entry, with `missing` set and an empty source.
        return {{QStringLiteral("missing"), file.isEmpty()}, {QStringLiteral("index"), -1},
            {QStringLiteral("assetPreview"), true},
            {QStringLiteral("source"), file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file)},
            {QStringLiteral("stillImage"), asset.stillImage}, {QStringLiteral("audioOnly"), asset.audioOnly},
            // No cover is recorded for assets until library resources are added with one.
            {QStringLiteral("cover"), QUrl()}, {QStringLiteral("width"), asset.width},
            {QStringLiteral("height"), asset.height}, {QStringLiteral("duration"), asset.durationMs},
            {QStringLiteral("transform"), transformJson(ClipTransform()).toVariantMap()}};
    }
    const int index = m_transport.state.currentClipIndex;
    if (index < 0 || index >= m_project.clips.size())
        return {};
    qint64 start = m_project.startOf(index);
    qint64 length = m_project.clips.at(index).length();
    // While a trim that is not of audio is previewed, the planned span replaces the stored one.
    if (m_transport.isTrimPreviewActive()
        && !m_transport.state.trimPreviewPlan.value(QStringLiteral("audio")).toBool()) {
        start = m_transport.state.trimPreviewPlan.value(QStringLiteral("start")).toLongLong();
        length = m_transport.state.trimPreviewPlan.value(QStringLiteral("length")).toLongLong();
    }
    const qint64 reference = picturePosition();
    // The end is exclusive: a span from 1000 to 3000 has a picture at 2999 but none at 3000.
    if (reference < start || reference >= addTime(start, length))
        return {};
    const Project& shown = visualProject();
    // The span comes from the edited project but the picture from the shown one, so the clip is
    // looked up again by time. The `index` returned remains that of the edited project.
    const int shownIndex = shown.clipAt(reference);
    if (shownIndex < 0)
        return {};
    const Clip& clip = shown.clips.at(shownIndex);
    const Asset* asset = shown.asset(clip.assetId);
    if (!asset || !clip.enabled || shown.virtualAsset(asset->id))
        return {};
    const QString file = platform::regularLocalFile(asset->path);
    if (file.isEmpty()) {
        return {{QStringLiteral("missing"), true}, {QStringLiteral("index"), index}, {QStringLiteral("start"), start},
            {QStringLiteral("end"), addTime(start, length)}};
    }
    const qint64 clipStart = shown.startOf(shownIndex);
    // In point 2000, start 5000 and reference 6500 give 3500. The bounds keep the time between the
    // in point and the in point plus the clip's length.
    const qint64 local
        = addTime(clip.inMs, std::min(clip.length(), std::max<qint64>(0, subTime(reference, clipStart))));
    return {{QStringLiteral("index"), index}, {QStringLiteral("start"), start},
        {QStringLiteral("end"), addTime(start, length)}, {QStringLiteral("inspecting"), false},
        {QStringLiteral("source"), QUrl::fromLocalFile(file)}, {QStringLiteral("stillImage"), asset->stillImage},
        {QStringLiteral("width"), asset->width}, {QStringLiteral("height"), asset->height},
        {QStringLiteral("transform"),
            transformJson(evaluatedTransform(clip.transform, local, 1920, 1080)).toVariantMap()}};
}

} // namespace tesk
