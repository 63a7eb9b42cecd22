#include "editor/EditorController.h"
#include "editor/Transport/PlayerDecisions.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <algorithm>

namespace tesk {

namespace {

const QString kPreparingMix = QStringLiteral("正在准备混音预览…");
const QString kPlayingMix = QStringLiteral("正在预览 · 原声与配乐已混音");

// A mix the output can play from its file: its played position is the clock.
bool pcmClock(const AudioPreview& preview)
{
    return preview.isReady() && preview.hasMix();
}

} // namespace

void EditorController::setupTransport()
{
    playbackTick.setInterval(16);
    playbackTick.setTimerType(Qt::PreciseTimer);
    connect(&playbackTick, &QTimer::timeout, this, &EditorController::onPlaybackTick);

    connect(&mixRefreshTimer, &QTimer::timeout, this, &EditorController::onMixRefresh);
    // The mix is made again in the background after the last edit, so play starts at once.
    connect(this, &EditorController::changed, this, [this] {
        if (editing && !busy && !transport.playing)
            mixRefreshTimer.start();
    });

    auditionTimer.setSingleShot(true);
    auditionTimer.setInterval(32);
    auditionTimer.setTimerType(Qt::PreciseTimer);
    connect(&auditionTimer, &QTimer::timeout, this, &EditorController::onAudition);

    previewLoadTimeout.setSingleShot(true);
    previewLoadTimeout.setTimerType(Qt::CoarseTimer);
    connect(&previewLoadTimeout, &QTimer::timeout, this,
        [this] { failPreview(QStringLiteral("预览加载超时，请检查素材或选择其他片段。")); });
    seekSettleTimer.setSingleShot(true);
    seekSettleTimer.setTimerType(Qt::PreciseTimer);
    connect(&seekSettleTimer, &QTimer::timeout, this, &EditorController::mediaLoaded);

    connect(&audioPreview, &AudioPreview::prepared, this, &EditorController::onMixPrepared);
    connect(&audioPreview, &AudioPreview::outputStarted, this, &EditorController::onOutputStarted);
    connect(&audioPreview, &AudioPreview::audioBufferReceived, this, [this](const QAudioBuffer& buffer) {
        const bool heard = transport.playing || (transport.axisPreviewActive && project.previewAxisAudio);
        if (heard && !transport.assetPreviewActive && !transport.audioPreparing)
            levelMeter.accept(buffer);
    });

    for (QMediaPlayer* timelinePlayer : {&firstTimelinePlayer, &secondTimelinePlayer}) {
        connect(timelinePlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this, timelinePlayer](QMediaPlayer::MediaStatus status) { onPlayerStatus(timelinePlayer, status); });
        connect(timelinePlayer, &QMediaPlayer::errorOccurred, this,
            [this, timelinePlayer](
                QMediaPlayer::Error, const QString& message) { onPlayerError(timelinePlayer, message); });
    }
    warmPlayer->setVideoSink(&warmSink);
    connect(&warmSink, &QVideoSink::videoFrameChanged, this, &EditorController::onWarmFrame);

    connect(&scrubPreview, &ScrubPreview::frameChanged, this, &EditorController::onScrubFrame);
    connect(&sourcePlayer, &QMediaPlayer::mediaStatusChanged, this, &EditorController::onSourceStatus);
    connect(&sourcePlayer, &QMediaPlayer::playbackStateChanged, this, &EditorController::onSourceState);
    connect(&sourcePlayer, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error, const QString& message) { onSourceError(message); });

    connect(this, &EditorController::projectEntered, this, &EditorController::warmUpAfterEntry);
}

void EditorController::setPreviewQuality(int quality)
{
    scrubPreview.setQuality(quality);
}

void EditorController::togglePlayback()
{
    if (transport.assetPreviewActive) {
        const int index = transport.assetPreviewIndex;
        const Asset* asset = index >= 0 && index < project.assets.size() ? &project.assets.at(index) : nullptr;
        if (asset && platform::regularLocalFile(asset->path).isEmpty())
            return;
        if (asset && asset->stillImage) {
            // The key leaves a still for the timeline.
            if (project.length() <= 0)
                return;
            endAssetPreview();
        } else {
            transport.assetPreviewPending = false;
            if (sourcePlayer.playbackState() == QMediaPlayer::PlayingState) {
                sourcePlayer.pause();
            } else {
                if (sourcePlayer.mediaStatus() == QMediaPlayer::EndOfMedia)
                    sourcePlayer.setPosition(0);
                sourcePlayer.play();
            }
            return;
        }
    }

    const qint64 length = project.length();
    if (busy || (project.assets.isEmpty() && project.textTracks.isEmpty()) || length <= 0)
        return;
    if (transport.playing) {
        stopPlayback();
        return;
    }
    if (transport.axisPreviewActive) {
        const qint64 axis = transport.axisTime;
        endAxisPreview();
        timelinePosition = axis;
    }
    if (timelinePosition >= length)
        timelinePosition = 0;
    transport.currentClipIndex = project.clipAt(timelinePosition);

    transport.playing = true;
    transport.audioPreparing = true;
    if (audioPreview.isReady() && audioPreview.matches(project)) {
        if (transport.currentClipIndex != -1)
            requestTimelinePreview(timelinePosition, true);
        statusSource = kPlayingMix;
    } else {
        statusSource = kPreparingMix;
    }
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
    emit playheadChanged();
    // A matching mix is reused and announced at once; otherwise one is rendered.
    audioPreview.prepare(project);
}

void EditorController::onMixPrepared()
{
    if (transport.axisPreviewActive && project.previewAxisAudio) {
        if (!transport.playing) {
            transport.audioPreparing = false;
            startAxisAudio();
            emit transportChanged();
            emit taskChanged();
            return;
        }
        if (!transport.audioPreparing)
            return;
    }
    if (transport.audioPreparing && transport.playing)
        audioPreview.playAt(timelinePosition);
}

void EditorController::onOutputStarted(qlonglong position)
{
    if (!transport.audioPreparing || !transport.playing)
        return;
    transport.audioPreparing = false;
    transport.liveAudio = true;
    timelinePosition = position;
    transport.clockBaseMs = position;
    transport.clockTimer.start();
    playbackTick.start();
    if (transport.currentClipIndex >= 0 && transport.currentClipIndex < project.clips.size())
        requestTimelinePreview(timelinePosition, true);
    warmFollowingVideo();
    statusSource = kPlayingMix;
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
}

void EditorController::onPlaybackTick()
{
    if (!transport.playing || transport.audioPreparing)
        return;
    const qint64 length = project.length();
    qint64 time = 0;
    if (pcmClock(audioPreview))
        time = audioPreview.outputEnded() ? length : audioPreview.position();
    else
        time = transport.clockBaseMs + transport.clockTimer.elapsed();
    timelinePosition = std::min(time, length);

    const int index = project.clipAt(timelinePosition);
    const Project& shown = visualProject();
    const int shownIndex = shown.clipAt(timelinePosition);
    const QString key = shownIndex >= 0
        ? shown.clips.at(shownIndex).id + QLatin1Char(':') + shown.clips.at(shownIndex).assetId
        : QString();

    if (index == transport.currentClipIndex && key == transport.lastPreviewKey) {
        // Reversed clips are shown by repeated seeks, not by playing backwards.
        if (transport.previewReversed && transport.sinceSeek.isValid()
            && transport.sinceSeek.elapsed() >= transport::kReversedSeekMs)
            requestTimelinePreview(timelinePosition, true);
    } else {
        transport.continuesPrevious = false;
        if (index == -1) {
            transport.currentClipIndex = -1;
            transport.lastPreviewKey.clear();
            transport.previewReversed = false;
            transport.previewLoading = false;
            previewLoadTimeout.stop();
            pauseActivePlayer();
            publishPreview();
        } else {
            const int previous = transport.currentClipIndex;
            if (previous >= 0 && previous < project.clips.size()) {
                transport.continuesPrevious = transport::continuesMedia(project.clips.at(previous),
                    project.startOf(previous), project.clips.at(index), project.startOf(index));
            }
            transport.currentClipIndex = index;
            if (!key.isEmpty() && key == transport.lastPreviewKey && !transport.previewReversed)
                publishPreview();
            else
                requestTimelinePreview(timelinePosition, true);
        }
        transport.continuesPrevious = false;
        warmFollowingVideo();
    }

    if (transport.warmClipIndex == -1 && timelinePosition >= transport.warmAtMs)
        warmFollowingVideo();

    audioPreview.sync(timelinePosition);
    emit playheadChanged();
    if (timelinePosition >= length)
        stopPlayback();
}

// Ends everything transient in the monitor.
void EditorController::stopPlayback()
{
    // Only a stop that ended something is announced: edits call this before every change.
    const bool active = transport.playing || transport.audioPreparing || transport.axisPreviewActive
        || transport.scrubbing || transport.trimPreviewActive || transport.warmClipIndex != -1;
    transport.scrubbing = false;
    auditionTimer.stop();
    scrubPreview.cancel();
    transport.scrubFrameKey.clear();
    // Pausing keeps what was heard, not what the last tick showed.
    if (transport.playing && !transport.audioPreparing && pcmClock(audioPreview))
        timelinePosition = std::min(audioPreview.position(), project.length());
    audioPreview.pause();
    seekSettleTimer.stop();
    transport.seekPending = false;
    transport.trimPreviewActive = false;
    transport.trimPreviewPlan.clear();
    clearWarmVideo();
    transport.axisPreviewActive = false;
    transport.axisAuditionRequested = false;
    levelMeter.reset();
    playbackTick.stop();
    transport.playing = false;
    transport.audioPreparing = false;
    transport.liveAudio = false;
    pauseActivePlayer();
    if (active) {
        emit transportChanged();
        emit statusChanged();
        emit taskChanged();
        emit previewChanged();
        emit playheadChanged();
    }
    if (editing && !busy)
        mixRefreshTimer.start();
}

void EditorController::seekTimeline(qlonglong position)
{
    if (transport.assetPreviewActive || libraryPreviewActive) {
        // Leaves the asset preview without announcing it: the seek announces.
        ++transport.libraryPreviewGeneration;
        libraryPreviewActive = false;
        dropAssetPreview();
    }
    if (!editing || busy)
        return;
    if (transport.playing || transport.axisPreviewActive || transport.trimPreviewActive || transport.audioPreparing)
        stopPlayback();

    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const int clip = project.clips.isEmpty() || time >= project.length() ? -1 : project.clipAt(time);
    if (clip < 0) {
        transport.currentClipIndex = -1;
        transport.previewLoading = false;
        transport.previewReady = false;
        previewLoadTimeout.stop();
        seekSettleTimer.stop();
        timelinePosition = time;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    if (project.assets.isEmpty() && project.textTracks.isEmpty())
        return;

    timelinePosition = time;
    transport.currentClipIndex = clip;
    if (selectedClipIndices.isEmpty() && selectedAudioIndices.isEmpty() && selectedTextIds.isEmpty()) {
        const int asset = assetIndex(project.clips.at(clip).assetId);
        if (selectedClip != clip || selectedAsset != asset) {
            selectedClip = clip;
            selectedAsset = asset;
            // The current clip is a selection property; its readers must hear of it.
            emit selectionChanged();
        }
    }
    emit clipTransformChanged();
    requestTimelinePreview(timelinePosition, false);
}

void EditorController::seek(qlonglong position)
{
    if (busy || (project.assets.isEmpty() && project.textTracks.isEmpty()))
        return;
    if (selectedClip < 0 || selectedClip >= project.clips.size())
        return;
    const Clip& inspected = project.clips.at(selectedClip);
    const qint64 offset
        = std::min<qint64>(inspected.outMs - inspected.inMs, std::max<qint64>(0, position - inspected.inMs));
    if (project.positioned) {
        seekTimeline(project.startOf(selectedClip) + offset);
        return;
    }
    stopPlayback();
    transport.currentClipIndex = selectedClip;
    timelinePosition = project.startOf(selectedClip) + offset;
    if (const Asset* asset = project.asset(inspected.assetId))
        requestPreview(*asset, position, false);
}

void EditorController::refreshPlayhead()
{
    seekTimeline(timelinePosition);
}

void EditorController::publishPreview()
{
    emit previewChanged();
    emit playheadChanged();
}

void EditorController::onMixRefresh()
{
    if (!editing || busy || transport.playing || transport.axisPreviewActive || transport.scrubbing
        || transport.assetPreviewActive || transformDragActive || project.length() <= 0)
        return;
    if (!audioPreview.matches(project))
        audioPreview.prepare(project);
}

void EditorController::onOutputDeviceChanged()
{
    stopPlayback();
    sourcePlayer.pause();
    audioPreview.invalidate();
    routeSourceAudio();
}

// The first picture is decoded while the interface is still being laid out.
void EditorController::warmUpAfterEntry()
{
    const QString entered = projectPath;
    QTimer::singleShot(180, this, [this, entered] {
        if (!editing || busy || !platform::samePath(projectPath, entered) || transport.playing
            || transport.assetPreviewActive || transport.axisPreviewActive || transport.scrubbing)
            return;
        const Project& shown = visualProject();
        const int index = shown.clipAt(timelinePosition);
        if (index < 0)
            return;
        const Clip& clip = shown.clips.at(index);
        const Asset* asset = shown.asset(clip.assetId);
        if (!asset || asset->stillImage || asset->audioOnly || shown.virtualAsset(asset->id)
            || platform::regularLocalFile(asset->path).isEmpty())
            return;
        scrubPreview.request(asset->path, shown.sourceTime(timelinePosition), asset->frameRate, false, 1.0);
    });
}

} // namespace tesk
