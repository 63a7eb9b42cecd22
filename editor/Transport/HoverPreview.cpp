/*
 * Runs the previews that are not timeline playback: the hover axis, the dragged playhead and a
 * source asset. Each enters and leaves its mode through an event handled by the transport. Axis
 * and scrub both fetch still frames through requestScrubFrame and share its key and ready flag,
 * but the axis leaves the timeline position alone while a scrub moves it. Assets play in the
 * transport's source player, whose status, state and error handlers are here too. Leaving a
 * preview refreshes the playhead, which gives the monitor back to the timeline.
 */
#include "editor/EditorController.h"
#include "media/LocalMediaSource.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>

namespace tesk {

// Asks for the picture at `time` and returns a key for what is on show: current clip index, clip
// id and path. Callers announce a new preview when the key differs, so moves within one clip stay
// quiet. The caller must set currentClipIndex first, as the key is built from it.
QString EditorController::requestScrubFrame(qint64 time)
{
    const Project& shown = visualProject();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    // Over a gap the pending request is cancelled and the key is empty, which still differs from a
    // clip's key and so gets announced.
    if (!asset) {
        m_scrubPreview.cancel();
        m_transport.state.previewReady = false;
        return {};
    }
    const QString key = QString::number(m_transport.state.currentClipIndex) + QLatin1Char(':') + clip->id
        + QLatin1Char(':') + asset->path;
    // A virtual asset has no frame requested for it, yet returns its key so that callers notice
    // the change of clip.
    if (shown.virtualAsset(asset->id)) {
        m_scrubPreview.cancel();
        m_transport.state.previewReady = false;
        return key;
    }
    // The timeline time is mapped to the source's own time first. The ready flag set next compares
    // paths and not times, so a frame already held from the same file counts as ready.
    m_scrubPreview.request(asset->path, shown.sourceTime(time), asset->frameRate, asset->stillImage, 1.0);
    // A cached frame is on show at once.
    m_transport.state.previewReady = platform::samePath(m_scrubPreview.frameSource(), asset->path);
    return key;
}

void EditorController::previewAtAxis(qlonglong position)
{
    // Hovering yields to playback, an asset preview, recording and the full-screen player; unlike
    // a scrub it does not stop them.
    if (m_playerFullscreen || !m_editing || m_busy || m_transport.isPlaying() || m_transport.isAssetPreviewActive()
        || !m_project.previewAxis || m_recording)
        return;
    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const bool first = !m_transport.isAxisPreviewActive();
    // Repeated moves at one clamped time do no work. Positions beyond the limit all clamp to the
    // same time.
    if (!first && time == m_transport.state.axisTime)
        return;
    // A scrub or a trim edge being dragged keeps the monitor.
    if (first && !m_transport.handle(Transport::Event::AxisShown).accepted)
        return;
    // On entry, the timers and pending flags left from normal playback are stopped or cleared, so
    // that a late mix refresh, seek or load timeout does not interfere with the axis.
    if (first) {
        m_mixRefreshTimer.stop();
        m_transport.seekSettle().stop();
        m_transport.state.seekPending = false;
        m_transport.state.previewLoading = false;
        m_transport.loadTimeout().stop();
        pauseActivePlayer();
    }
    // Time and clip index are set before the frame is requested, since the key depends on the
    // index.
    m_transport.state.axisTime = time;
    m_transport.state.currentClipIndex = m_project.clipAt(time);

    const QString key = requestScrubFrame(time);
    const bool changed = first || key != m_transport.state.scrubFrameKey;
    m_transport.state.scrubFrameKey = key;

    // The first move with sound prepares the mix; later moves start the audition timer if it is
    // idle. A running timer is not restarted, since steady movement would otherwise keep putting
    // the sound off.
    if (m_project.previewAxisAudio && time < m_project.length()) {
        if (!m_transport.state.axisAuditionRequested) {
            m_transport.state.axisAuditionRequested = true;
            m_transport.setAxisAudioPending(true);
            m_audioPreview.prepare(m_project);
        } else if (!m_transport.isAudioPreparing() && !m_transport.audition().isActive()) {
            m_transport.audition().start();
        }
    } else if (m_transport.state.axisAuditionRequested) {
        // Sound stops past the project's end or with axis sound off, but the request flag stays
        // set. In a project of length 10000, going to 12000 and back to 9000 starts an audition
        // without preparing the mix again.
        m_transport.audition().stop();
        m_audioPreview.pause();
        m_transport.state.liveAudio = false;
        m_levelMeter.reset();
    }
    if (changed)
        emit previewChanged();
    emit previewPositionChanged();
}

// Conditions are checked anew, as the axis may have ended or moved past the end of the project by
// the time this runs.
void EditorController::startAxisAudio()
{
    if (m_transport.isAxisPreviewActive() && m_project.previewAxisAudio
        && m_transport.state.axisTime < m_project.length() && !m_transport.audition().isActive())
        m_transport.audition().start();
}

// Auditions follow a moving axis at most once per timer interval, each at the axis time then.
void EditorController::onAudition()
{
    // The axis can change between the timer's start and its firing, so mode, setting and time are
    // tested again. The next audition is started by a further move.
    if (!m_transport.isAxisPreviewActive() || !m_project.previewAxisAudio || m_transport.isAudioPreparing()
        || m_transport.state.axisTime >= m_project.length())
        return;
    m_transport.state.liveAudio = true;
    m_audioPreview.auditionAt(m_transport.state.axisTime);
}

// May be called at any time: if the transport does not accept the event, nothing happens. Callers
// such as setPlayerFullscreen rely on this and do not check first.
void EditorController::endAxisPreview()
{
    if (!m_transport.handle(Transport::Event::AxisEnded).accepted)
        return;
    // With the flag cleared, the next hover prepares the mix again and so picks up edits made in
    // between.
    m_transport.state.axisAuditionRequested = false;
    m_transport.state.liveAudio = false;
    m_scrubPreview.cancel();
    m_transport.state.scrubFrameKey.clear();
    m_audioPreview.pause();
    m_levelMeter.reset();
    // The axis never touched the timeline position, so refreshing brings the monitor back to the
    // playhead. The mix refresh stopped on entry is then started again.
    refreshPlayhead();
    m_mixRefreshTimer.start();
}

// Announces the first frame to arrive after a request that had none ready. Once the flag is set,
// further frames return early until requestScrubFrame clears it.
void EditorController::onScrubFrame()
{
    if ((!m_transport.isAxisPreviewActive() && !m_transport.isScrubbing()) || m_transport.state.previewReady)
        return;
    if (!m_scrubPreview.frameSource().isEmpty()) {
        m_transport.state.previewReady = true;
        emit previewChanged();
    }
}

// Moves the real playhead, so the position remains after the drag ends. Playback does not block
// it; the first move stops playback instead.
void EditorController::scrubPlayhead(qlonglong position)
{
    if (!m_editing || m_busy)
        return;
    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const bool first = !m_transport.isScrubbing();
    if (!first && time == m_timelinePosition)
        return;
    if (first) {
        // The scrub takes the monitor from an asset preview too.
        if (m_transport.isAssetPreviewActive())
            dropAssetPreview();
        // Playback and the pending mix refresh stop before the scrub mode is entered. An asset
        // preview is dropped just above without signals, because the first move announces the new
        // preview itself.
        stopPlayback();
        m_mixRefreshTimer.stop();
        m_transport.handle(Transport::Event::ScrubMoved);
    }
    // The index is updated along with the position, before the frame request that builds its key
    // from it.
    m_timelinePosition = time;
    m_transport.state.currentClipIndex = m_project.clipAt(time);
    const QString key = requestScrubFrame(time);
    const bool changed = first || key != m_transport.state.scrubFrameKey;
    m_transport.state.scrubFrameKey = key;
    // The picture is announced when the key changes, the playhead on each move that gets this far.
    if (changed)
        emit previewChanged();
    emit playheadChanged();
}

// The frame key is left as it is; the first move of the next scrub counts as a change whatever the
// key says.
void EditorController::endPlayheadScrub()
{
    if (!m_transport.handle(Transport::Event::ScrubEnded).accepted)
        return;
    m_scrubPreview.cancel();
    refreshPlayhead();
    m_mixRefreshTimer.start();
}

bool EditorController::setPreviewAxisAudio(bool audio)
{
    if (!m_editing || m_busy || m_recording || (m_project.previewAxis && m_project.previewAxisAudio == audio))
        return false;
    // Ending the preview also clears its audition request, so if sound has just been turned on,
    // the next hover prepares the mix.
    endAxisPreview();
    Project candidate = m_project;
    candidate.previewAxis = true;
    candidate.previewAxisAudio = audio;
    // A setting of the view: playback goes on.
    return commit(std::move(candidate), {},
        EditCommit().keepPlaying().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Settings));
}

// The flag is set before the preview ends, and previewAtAxis refuses new hovers for as long as it
// is on.
void EditorController::setPlayerFullscreen(bool on)
{
    m_playerFullscreen = on;
    m_windowAppearance.setPlayerFullscreen(m_editorWindowWatch.window(), on);
    if (on)
        endAxisPreview();
}

// Shows an asset by itself in the source player. Calling it again for the asset already open
// rewinds and plays it without reopening the file. A still or a missing file closes the player but
// keeps the preview mode active.
void EditorController::previewAsset(int index)
{
    if (m_busy || !m_editing || index < 0 || index >= m_project.assets.size())
        return;
    // Other uses of the monitor end first, so the asset mode is entered from rest.
    if (m_transport.isPlaying() || m_transport.isAxisPreviewActive() || m_transport.isScrubbing()
        || m_transport.isTrimPreviewActive() || m_transport.isAudioPreparing())
        stopPlayback();
    if (m_transport.isAssetPreviewActive() && m_transport.state.assetPreviewIndex == index
        && !m_transport.sourcePlayer().source().isEmpty()) {
        m_transport.sourcePlayer().setPosition(0);
        m_transport.sourcePlayer().play();
        return;
    }
    const Asset asset = m_project.assets.at(index);
    m_transport.handle(Transport::Event::AssetShown);
    m_transport.state.assetPreviewIndex = index;
    m_transport.state.assetPreviewPending = false;
    // The player is stopped before its video output is detached or restored.
    m_transport.sourcePlayer().stop();
    // Audio-only media give the monitor no picture; the output comes back for the next video.
    if (asset.audioOnly) {
        if (QObject* output = m_transport.sourcePlayer().videoOutput()) {
            m_transport.state.sourceVideoOutput = output;
            m_transport.sourcePlayer().setVideoOutput(nullptr);
        }
    } else if (m_transport.state.sourceVideoOutput && !m_transport.sourcePlayer().videoOutput()) {
        m_transport.sourcePlayer().setVideoOutput(m_transport.state.sourceVideoOutput.data());
    }
    routeSourceAudio();
    m_transport.sourceOutput().setMuted(false);
    m_transport.sourceOutput().setVolume(1.0f);

    const bool exists = !platform::regularLocalFile(asset.path).isEmpty();
    // Set while a playable file is loading; onSourceStatus clears it once the media is loaded.
    // Stills and missing files have nothing to wait for.
    m_transport.state.assetPreviewPending = exists && !asset.stillImage;
    QString path = asset.path;
    if (asset.audioOnly) {
        // The cached sound file is used if it has content. QFileInfo gives size 0 for a file that
        // does not exist, so one test covers both a missing and an empty cache, and the original
        // path is kept.
        const QString cached = MediaProbe::audioPreviewPath(asset.path);
        if (QFileInfo(cached).size() > 0)
            path = cached;
    }
    // Stills are drawn by the monitor itself.
    if (!asset.stillImage && exists && openLocalMedia(m_transport.sourcePlayer(), path).opened)
        m_transport.sourcePlayer().play();
    else
        closeLocalMedia(m_transport.sourcePlayer());
    emit previewChanged();
    emit textPreviewChanged();
    emit transportChanged();
    emit playheadChanged();
}

void EditorController::routeSourceAudio()
{
    // The output the user chose, as for timeline playback.
    const QAudioDevice device = Preferences::outputDevice();
    m_transport.sourceOutput().setDevice(device);
    // Qt 6.4's ffmpeg back end crashes writing to an output without a device: with no
    // device there is no sound to route.
    QAudioOutput* output = device.isNull() ? nullptr : &m_transport.sourceOutput();
    // The output is set just when it differs, so opening one asset after another does not
    // reconnect the same output.
    if (m_transport.sourcePlayer().audioOutput() != output)
        m_transport.sourcePlayer().setAudioOutput(output);
}

// Acts once per opened asset: clearing the pending flag makes later status changes return early.
void EditorController::onSourceStatus(QMediaPlayer::MediaStatus status)
{
    if (!m_transport.isAssetPreviewActive() || !m_transport.state.assetPreviewPending
        || status != QMediaPlayer::LoadedMedia)
        return;
    const int index = m_transport.state.assetPreviewIndex;
    // Track -1 turns the video track off, so an audio file with an embedded picture shows none. It
    // waits for LoadedMedia because the tracks are not known before that.
    if (index >= 0 && index < m_project.assets.size() && m_project.assets.at(index).audioOnly)
        m_transport.sourcePlayer().setActiveVideoTrack(-1);
    m_transport.state.assetPreviewPending = false;
    m_transport.sourceOutput().setMuted(false);
    m_transport.sourcePlayer().play();
}

void EditorController::onSourceState()
{
    // Qt 6.4 players hand out no audio buffers, so the meter rests during asset previews.
    if (m_transport.isAssetPreviewActive() && m_transport.sourcePlayer().playbackState() != QMediaPlayer::PlayingState)
        m_levelMeter.reset();
    emit playheadChanged();
}

// Errors outside an asset preview are ignored. The preview is ended before the error is sent, so
// whoever handles it finds the preview already closed.
void EditorController::onSourceError(const QString& message)
{
    if (!m_transport.isAssetPreviewActive())
        return;
    endAssetPreview();
    emit error(QStringLiteral("素材预览失败：") + message);
}

void EditorController::seekAssetPreview(qlonglong position)
{
    m_transport.seekSource(position);
}

// Leaves the preview without announcing it, for callers that send their own signals. The mode ends
// before the media is closed, so that status or error signals caused by closing are ignored by the
// handlers above.
void EditorController::dropAssetPreview()
{
    m_transport.state.assetPreviewIndex = -1;
    m_transport.handle(Transport::Event::AssetEnded);
    m_transport.state.assetPreviewPending = false;
    closeLocalMedia(m_transport.sourcePlayer());
}

void EditorController::endAssetPreview()
{
    // A library item preview still being prepared must not open afterwards.
    ++m_transport.state.libraryPreviewGeneration;
    // The counter above advances even when nothing is on show, since a library item may still be
    // in preparation at that point.
    if (!m_transport.isAssetPreviewActive() && !m_libraryPreviewActive)
        return;
    // State is cleared before the signals go out, so that readers of previewMedia no longer get
    // the asset or library item.
    m_libraryPreviewActive = false;
    m_levelMeter.reset();
    dropAssetPreview();
    emit previewChanged();
    emit textPreviewChanged();
    refreshPlayhead();
}

} // namespace tesk
