#include "editor/EditorController.h"
#include "media/LocalMediaSource.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>

namespace tesk {

QString EditorController::requestScrubFrame(qint64 time)
{
    const Project& shown = visualProject();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    if (!asset) {
        scrubPreview.cancel();
        transport.previewReady = false;
        return {};
    }
    const QString key
        = QString::number(transport.currentClipIndex) + QLatin1Char(':') + clip->id + QLatin1Char(':') + asset->path;
    if (shown.virtualAsset(asset->id)) {
        scrubPreview.cancel();
        transport.previewReady = false;
        return key;
    }
    scrubPreview.request(asset->path, shown.sourceTime(time), asset->frameRate, asset->stillImage, 1.0);
    // A cached frame is on show at once.
    transport.previewReady = platform::samePath(scrubPreview.frameSource(), asset->path);
    return key;
}

void EditorController::previewAtAxis(qlonglong position)
{
    if (playerFullscreen || !editing || busy || transport.playing || transport.assetPreviewActive
        || !project.previewAxis || recording)
        return;
    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const bool first = !transport.axisPreviewActive;
    if (!first && time == transport.axisTime)
        return;
    if (first) {
        mixRefreshTimer.stop();
        seekSettleTimer.stop();
        transport.seekPending = false;
        transport.previewLoading = false;
        previewLoadTimeout.stop();
        pauseActivePlayer();
    }
    transport.axisPreviewActive = true;
    transport.axisTime = time;
    transport.currentClipIndex = project.clipAt(time);

    const QString key = requestScrubFrame(time);
    const bool changed = first || key != transport.scrubFrameKey;
    transport.scrubFrameKey = key;

    if (project.previewAxisAudio && time < project.length()) {
        if (!transport.axisAuditionRequested) {
            transport.axisAuditionRequested = true;
            transport.audioPreparing = true;
            audioPreview.prepare(project);
        } else if (!transport.audioPreparing && !auditionTimer.isActive()) {
            auditionTimer.start();
        }
    } else if (transport.axisAuditionRequested) {
        auditionTimer.stop();
        audioPreview.pause();
        transport.liveAudio = false;
        levelMeter.reset();
    }
    if (changed)
        emit previewChanged();
    emit previewPositionChanged();
}

void EditorController::startAxisAudio()
{
    if (transport.axisPreviewActive && project.previewAxisAudio && transport.axisTime < project.length()
        && !auditionTimer.isActive())
        auditionTimer.start();
}

// Auditions follow a moving axis at most once per timer interval, each at the axis time then.
void EditorController::onAudition()
{
    if (!transport.axisPreviewActive || !project.previewAxisAudio || transport.audioPreparing
        || transport.axisTime >= project.length())
        return;
    transport.liveAudio = true;
    audioPreview.auditionAt(transport.axisTime);
}

void EditorController::endAxisPreview()
{
    if (!transport.axisPreviewActive)
        return;
    transport.audioPreparing = false;
    transport.axisPreviewActive = false;
    transport.axisAuditionRequested = false;
    transport.liveAudio = false;
    auditionTimer.stop();
    scrubPreview.cancel();
    transport.scrubFrameKey.clear();
    audioPreview.pause();
    levelMeter.reset();
    refreshPlayhead();
    mixRefreshTimer.start();
}

void EditorController::onScrubFrame()
{
    if ((!transport.axisPreviewActive && !transport.scrubbing) || transport.previewReady)
        return;
    if (!scrubPreview.frameSource().isEmpty()) {
        transport.previewReady = true;
        emit previewChanged();
    }
}

void EditorController::scrubPlayhead(qlonglong position)
{
    if (!editing || busy)
        return;
    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const bool first = !transport.scrubbing;
    if (!first && time == timelinePosition)
        return;
    if (first) {
        stopPlayback();
        mixRefreshTimer.stop();
        transport.scrubbing = true;
    }
    timelinePosition = time;
    transport.currentClipIndex = project.clipAt(time);
    const QString key = requestScrubFrame(time);
    const bool changed = first || key != transport.scrubFrameKey;
    transport.scrubFrameKey = key;
    if (changed)
        emit previewChanged();
    emit playheadChanged();
}

void EditorController::endPlayheadScrub()
{
    if (!transport.scrubbing)
        return;
    transport.scrubbing = false;
    scrubPreview.cancel();
    refreshPlayhead();
    mixRefreshTimer.start();
}

bool EditorController::setPreviewAxisAudio(bool audio)
{
    if (!editing || busy || recording || (project.previewAxis && project.previewAxisAudio == audio))
        return false;
    endAxisPreview();
    // A setting of the view: playback goes on.
    pushHistory(captureHistory());
    project.previewAxis = true;
    project.previewAxisAudio = audio;
    emit timelineSettingsChanged();
    emit historyChanged();
    return true;
}

void EditorController::setPlayerFullscreen(bool on)
{
    playerFullscreen = on;
    if (on)
        endAxisPreview();
}

void EditorController::previewAsset(int index)
{
    if (busy || !editing || index < 0 || index >= project.assets.size())
        return;
    if (transport.playing || transport.axisPreviewActive || transport.scrubbing || transport.trimPreviewActive
        || transport.audioPreparing)
        stopPlayback();
    if (transport.assetPreviewActive && transport.assetPreviewIndex == index && !sourcePlayer.source().isEmpty()) {
        sourcePlayer.setPosition(0);
        sourcePlayer.play();
        return;
    }
    const Asset asset = project.assets.at(index);
    transport.assetPreviewActive = true;
    transport.assetPreviewIndex = index;
    transport.assetPreviewPending = false;
    sourcePlayer.stop();
    // Audio-only media give the monitor no picture; the output comes back for the next video.
    if (asset.audioOnly) {
        if (QObject* output = sourcePlayer.videoOutput()) {
            transport.sourceVideoOutput = output;
            sourcePlayer.setVideoOutput(nullptr);
        }
    } else if (transport.sourceVideoOutput && !sourcePlayer.videoOutput()) {
        sourcePlayer.setVideoOutput(transport.sourceVideoOutput.data());
    }
    routeSourceAudio();
    sourceOutput.setMuted(false);
    sourceOutput.setVolume(1.0f);

    const bool exists = !platform::regularLocalFile(asset.path).isEmpty();
    transport.assetPreviewPending = exists && !asset.stillImage;
    QString path = asset.path;
    if (asset.audioOnly) {
        const QString cached = MediaProbe::audioPreviewPath(asset.path);
        if (QFileInfo(cached).size() > 0)
            path = cached;
    }
    // Stills are drawn by the monitor itself.
    if (!asset.stillImage && exists && openLocalMedia(sourcePlayer, path).opened)
        sourcePlayer.play();
    else
        closeLocalMedia(sourcePlayer);
    emit previewChanged();
    emit textPreviewChanged();
    emit transportChanged();
    emit playheadChanged();
}

void EditorController::routeSourceAudio()
{
    // The output the user chose, as for timeline playback.
    const QAudioDevice device = Preferences::outputDevice();
    sourceOutput.setDevice(device);
    // Qt 6.4's ffmpeg back end crashes writing to an output without a device: with no
    // device there is no sound to route.
    QAudioOutput* output = device.isNull() ? nullptr : &sourceOutput;
    if (sourcePlayer.audioOutput() != output)
        sourcePlayer.setAudioOutput(output);
}

void EditorController::onSourceStatus(QMediaPlayer::MediaStatus status)
{
    if (!transport.assetPreviewActive || !transport.assetPreviewPending || status != QMediaPlayer::LoadedMedia)
        return;
    const int index = transport.assetPreviewIndex;
    if (index >= 0 && index < project.assets.size() && project.assets.at(index).audioOnly)
        sourcePlayer.setActiveVideoTrack(-1);
    transport.assetPreviewPending = false;
    sourceOutput.setMuted(false);
    sourcePlayer.play();
}

void EditorController::onSourceState()
{
    // Qt 6.4 players hand out no audio buffers, so the meter rests during asset previews.
    if (transport.assetPreviewActive && sourcePlayer.playbackState() != QMediaPlayer::PlayingState)
        levelMeter.reset();
    emit playheadChanged();
}

void EditorController::onSourceError(const QString& message)
{
    if (!transport.assetPreviewActive)
        return;
    endAssetPreview();
    emit error(QStringLiteral("素材预览失败：") + message);
}

void EditorController::seekAssetPreview(qlonglong position)
{
    const qint64 duration = sourcePlayer.duration();
    if (!transport.assetPreviewActive || !sourcePlayer.isSeekable() || duration <= 0)
        return;
    sourcePlayer.setPosition(qBound<qint64>(0, position, duration));
}

void EditorController::dropAssetPreview()
{
    transport.assetPreviewIndex = -1;
    transport.assetPreviewActive = false;
    transport.assetPreviewPending = false;
    closeLocalMedia(sourcePlayer);
}

void EditorController::endAssetPreview()
{
    // A library item preview still being prepared must not open afterwards.
    ++transport.libraryPreviewGeneration;
    if (!transport.assetPreviewActive && !libraryPreviewActive)
        return;
    libraryPreviewActive = false;
    levelMeter.reset();
    dropAssetPreview();
    emit previewChanged();
    emit textPreviewChanged();
    refreshPlayhead();
}

} // namespace tesk
