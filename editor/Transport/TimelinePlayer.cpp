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
    return frame.startTime() >= 0 ? frame.startTime() / 1000 : -1;
}

} // namespace

void EditorController::pauseActivePlayer()
{
    transport.playerSwitching = true;
    activePlayer->pause();
    transport.playerSwitching = false;
}

void EditorController::requestTimelinePreview(qint64 time, bool playing)
{
    const Project& shown = visualProject();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    if (asset && !shown.virtualAsset(asset->id) && !platform::regularLocalFile(asset->path).isEmpty()) {
        transport.lastPreviewKey = clip->id + QLatin1Char(':') + asset->id;
        if (liveSpeed(clip->timing)) {
            // The compositor draws retimed clips itself.
            transport.previewReversed = false;
            transport.previewLoading = false;
            transport.previewReady = true;
            previewLoadTimeout.stop();
            seekSettleTimer.stop();
            pauseActivePlayer();
            transport.playing = playing;
            publishPreview();
            return;
        }
        transport.previewReversed = clip->reversed;
        requestPreview(*asset, shown.sourceTime(time), playing);
        return;
    }
    transport.lastPreviewKey.clear();
    transport.previewReversed = false;
    transport.previewLoading = false;
    transport.previewReady = false;
    previewLoadTimeout.stop();
    pauseActivePlayer();
    transport.playing = playing;
    publishPreview();
}

void EditorController::requestPreview(const Asset& asset, qint64 sourceMs, bool playing)
{
    if (asset.stillImage) {
        // The monitor draws stills itself.
        seekSettleTimer.stop();
        previewLoadTimeout.stop();
        transport.previewLoading = false;
        transport.playing = playing;
        transport.previewReady = true;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    const bool continuous = playing && !transport.previewReversed;
    if (continuous && useWarmVideo(asset, sourceMs))
        return;

    const QString path = previewAssetPath(asset);
    const bool same = holdsMedia(*activePlayer, path);
    if (continuous && transport.previewReady
        && transport::runsOn(same, activePlayer->playbackState() == QMediaPlayer::PlayingState,
            transport.continuesPrevious, activePlayer->position(), sourceMs)) {
        transport.previewAssetId = asset.id;
        transport.previewSourceMs = sourceMs;
        transport.playing = true;
        publishPreview();
        return;
    }

    QVideoSink* sink = activePlayer->videoSink();
    if (sink != transport.watchedSink) {
        QObject::disconnect(transport.frameWatch);
        transport.watchedSink = sink;
        if (sink)
            transport.frameWatch = connect(sink, &QVideoSink::videoFrameChanged, this, &EditorController::onSeekFrame);
    }

    if (!same) {
        transport.seekPending = false;
        transport.previewReady = false;
    } else if (continuous) {
        transport.seekPending = false;
    }
    transport.previewLoading = true;
    transport.previewSourceMs = std::clamp<qint64>(sourceMs, 0, std::max<qint64>(0, asset.durationMs));
    transport.previewAssetId = asset.id;
    transport.playing = playing;
    previewLoadTimeout.start(transport::kPreviewLoadTimeoutMs);

    const QMediaPlayer::MediaStatus status = activePlayer->mediaStatus();
    if (!same || status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia
        || status == QMediaPlayer::InvalidMedia) {
        seekSettleTimer.stop();
        transport.playerSwitching = true;
        activePlayer->stop();
        const LocalMediaOpen opened = openLocalMedia(*activePlayer, path);
        transport.playerSwitching = false;
        if (!opened.opened) {
            failPreview(opened.error);
            return;
        }
        // mediaLoaded follows from the status handler.
    } else if (continuous) {
        seekSettleTimer.stop();
        mediaLoaded();
    } else {
        // Seeks on a paused player are spaced apart.
        const int delay = transport::seekSpacingDelay(elapsedOrNone(transport.sinceSeek));
        if (delay >= 0) {
            if (!seekSettleTimer.isActive())
                seekSettleTimer.start(delay);
        } else {
            seekSettleTimer.stop();
            mediaLoaded();
        }
    }
    publishPreview();
}

void EditorController::onPlayerStatus(QMediaPlayer* sender, QMediaPlayer::MediaStatus status)
{
    if (!usable(status))
        return;
    if (sender == activePlayer)
        mediaLoaded();
    else if (sender == warmPlayer)
        prepareWarmFrame();
}

void EditorController::mediaLoaded()
{
    if (!transport.previewLoading)
        return;
    const Project& shown = visualProject();
    const Asset* asset = shown.asset(transport.previewAssetId);
    // A stale notification: the asset went, or the player holds another file now.
    if (!asset || !holdsMedia(*activePlayer, previewAssetPath(*asset)) || activePlayer->duration() <= 0)
        return;
    if (!activePlayer->hasVideo() || !activePlayer->isSeekable()
        || transport.previewSourceMs > activePlayer->duration()) {
        failPreview(kMediaUnusable);
        return;
    }
    const bool continuous = transport.playing && !transport.previewReversed;
    // A new seek waits while the previous one may still deliver its frame.
    const int settle
        = transport::seekSettleDelay(continuous, transport.seekPending, elapsedOrNone(transport.sinceSeek));
    if (settle >= 0) {
        seekSettleTimer.start(settle);
        return;
    }

    transport.previewLoading = false;
    previewLoadTimeout.stop();
    // The players have no audio output, so they are silent with their audio track on; Qt 6.4's
    // ffmpeg back end crashes when a track of a player without audio output is switched off.
    transport.playerSwitching = true;

    const qint64 target = transport.playing ? shown.sourceTime(timelinePosition) : transport.previewSourceMs;
    const int index = shown.clipAt(timelinePosition);
    if (index >= 0) {
        const Clip& clip = shown.clips.at(index);
        activePlayer->setPlaybackRate(
            speedRateAt(clip.timing, subTime(addTime(timelinePosition, clip.inMs), shown.startOf(index))));
    }
    const qint64 tolerance = transport::seekToleranceMs(asset->frameRate);
    if (transport::shouldSeek(continuous, transport.previewReady, activePlayer->position(), target, tolerance)) {
        if (activePlayer->playbackState() != QMediaPlayer::PausedState)
            activePlayer->pause();
        transport.sinceSeek.start();
        transport.seekTargetMs = target;
        transport.seekPending = !continuous;
        activePlayer->setPosition(target);
    } else if (!continuous) {
        if (activePlayer->playbackState() != QMediaPlayer::PausedState)
            activePlayer->pause();
        transport.sinceSeek.start();
    }
    transport.playerSwitching = false;
    transport.previewReady = true;
    if (continuous)
        activePlayer->play();
    publishPreview();
}

void EditorController::onSeekFrame(const QVideoFrame& frame)
{
    if (!transport.seekPending || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    if (start < 0 || std::abs(start - transport.seekTargetMs) > transport::kSeekFrameWindowMs)
        return;
    transport.seekPending = false;
    const bool continuous = transport.playing && !transport.previewReversed;
    if (transport.previewLoading && !continuous) {
        seekSettleTimer.start(int(
            std::max<qint64>(0, transport::kSeekSpacingMs - std::max<qint64>(0, elapsedOrNone(transport.sinceSeek)))));
    }
}

void EditorController::onPlayerError(QMediaPlayer* sender, const QString& message)
{
    if (sender == warmPlayer) {
        transport.warmFrameReady = false;
        return;
    }
    if (sender != activePlayer || transport.playerSwitching || activePlayer->source().isEmpty())
        return;
    const int index = transport.currentClipIndex;
    if (index < 0 || index >= project.clips.size())
        return;
    const Asset* asset = project.asset(project.clips.at(index).assetId);
    if (asset && !asset->stillImage)
        failPreview(message);
}

void EditorController::failPreview(const QString& message)
{
    transport.previewLoading = false;
    transport.previewReady = false;
    previewLoadTimeout.stop();
    if (!transport.playing) {
        stopPlayback();
        statusSource = QStringLiteral("预览加载失败，工程内容已保留。");
        emit changed();
        emit error(message);
        return;
    }
    // Playback and its sound go on; the next clip change asks for video again.
    pauseActivePlayer();
    publishPreview();
    statusSource = QStringLiteral("当前画面暂不可用，继续播放时间线");
    emit changed();
}

void EditorController::warmFollowingVideo()
{
    if (!transport.playing || transport.audioPreparing)
        return;
    const Project& shown = visualProject();
    const transport::WarmPlan plan
        = transport::planWarmUp(project, transport.currentClipIndex, shown, timelinePosition);
    switch (plan.step) {
    case transport::WarmStep::Forget:
        clearWarmVideo();
        return;
    case transport::WarmStep::Postpone:
        clearWarmVideo();
        transport.warmAtMs = plan.warmAtMs;
        // Releases the file until the cut comes near.
        if (!warmPlayer->source().isEmpty())
            closeLocalMedia(*warmPlayer);
        return;
    case transport::WarmStep::Load:
        break;
    }
    const Clip& clip = shown.clips.at(plan.target.clipIndex);
    const Asset* asset = shown.asset(clip.assetId);
    if (!asset)
        return;
    const QString path = previewAssetPath(*asset);
    const bool holds = holdsMedia(*warmPlayer, path);
    if (transport.warmClipIndex == plan.target.clipIndex && transport.warmSourceMs == plan.target.sourceMs && holds)
        return;
    transport.warmClipIndex = plan.target.clipIndex;
    transport.warmSourceMs = plan.target.sourceMs;
    transport.warmFrameReady = false;
    transport.warmStarted = false;
    transport.warmFrame = QVideoFrame();
    warmPlayer->pause();
    warmPlayer->setVideoSink(&warmSink);
    warmSink.setVideoFrame(QVideoFrame());
    if (holds && warmPlayer->mediaStatus() != QMediaPlayer::LoadingMedia) {
        prepareWarmFrame();
    } else if (!openLocalMedia(*warmPlayer, path).opened) {
        // The cut falls back to a normal load.
        clearWarmVideo();
    }
}

void EditorController::prepareWarmFrame()
{
    const Project& shown = visualProject();
    const int index = transport.warmClipIndex;
    if (index < 0 || index >= shown.clips.size() || transport.warmStarted)
        return;
    const Asset* asset = shown.asset(shown.clips.at(index).assetId);
    if (!asset || !holdsMedia(*warmPlayer, previewAssetPath(*asset)) || !warmPlayer->hasVideo())
        return;
    transport.warmStarted = true;
    warmPlayer->pause();
    warmPlayer->setPosition(transport.warmSourceMs);
    warmPlayer->play();
    const QVideoFrame held = warmSink.videoFrame();
    const qint64 start = frameStartMs(held);
    if (held.isValid() && start >= 0 && std::abs(start - transport.warmSourceMs) <= transport::kWarmFrameWindowMs) {
        transport.warmFrameReady = true;
        transport.warmFrame = held;
        warmPlayer->pause();
    }
}

void EditorController::onWarmFrame(const QVideoFrame& frame)
{
    if (!transport.warmStarted || transport.warmClipIndex == -1 || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    const qint64 time = start >= 0 ? start : warmPlayer->position();
    if (std::abs(time - transport.warmSourceMs) > transport::kWarmFrameWindowMs)
        return;
    // Exactly one decoded frame waits at the entry point.
    transport.warmFrameReady = true;
    transport.warmFrame = frame;
    warmPlayer->pause();
}

bool EditorController::useWarmVideo(const Asset& asset, qint64 sourceMs)
{
    if (!transport.playing || !transport.warmFrameReady)
        return false;
    if (transport.warmClipIndex != visualProject().clipAt(timelinePosition))
        return false;
    if (!holdsMedia(*warmPlayer, previewAssetPath(asset))
        || std::abs(sourceMs - transport.warmSourceMs) > transport::kWarmUseWindowMs)
        return false;

    const QVideoFrame frame = transport.warmFrame;
    QObject* output = activePlayer->videoOutput();
    QVideoSink* sink = activePlayer->videoSink();
    pauseActivePlayer();
    activePlayer->setVideoOutput(nullptr);
    warmPlayer->setVideoSink(nullptr);
    std::swap(activePlayer, warmPlayer);
    warmPlayer->setVideoSink(&warmSink);
    if (output)
        activePlayer->setVideoOutput(output);
    else if (sink)
        activePlayer->setVideoSink(sink);
    // The monitor shows the new clip's first frame without waiting for the decoder.
    if (frame.isValid() && activePlayer->videoSink())
        activePlayer->videoSink()->setVideoFrame(frame);

    transport.previewLoading = false;
    transport.warmFrameReady = false;
    transport.warmStarted = false;
    transport.warmClipIndex = -1;
    transport.warmFrame = QVideoFrame();
    transport.previewReady = true;
    transport.previewAssetId = asset.id;
    previewLoadTimeout.stop();
    activePlayer->play();
    emit videoPlayerChanged();
    emit previewChanged();
    emit playheadChanged();
    return true;
}

void EditorController::clearWarmVideo()
{
    transport.warmAtMs = transport::kNoWarmUp;
    transport.warmClipIndex = -1;
    transport.warmFrameReady = false;
    transport.warmStarted = false;
    transport.warmFrame = QVideoFrame();
    warmPlayer->pause();
}

QVariantMap EditorController::previewMedia() const
{
    if (libraryPreviewActive && transport.currentClipIndex == -1) {
        return {{QStringLiteral("index"), -1}, {QStringLiteral("width"), project.canvasWidth},
            {QStringLiteral("height"), project.canvasHeight}, {QStringLiteral("stillImage"), false}};
    }
    const int assetIndex = transport.assetPreviewIndex;
    if (transport.assetPreviewActive && assetIndex >= 0 && assetIndex < project.assets.size()) {
        const Asset& asset = project.assets.at(assetIndex);
        const QString file = platform::regularLocalFile(asset.path);
        return {{QStringLiteral("missing"), file.isEmpty()}, {QStringLiteral("index"), -1},
            {QStringLiteral("assetPreview"), true},
            {QStringLiteral("source"), file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file)},
            {QStringLiteral("stillImage"), asset.stillImage}, {QStringLiteral("audioOnly"), asset.audioOnly},
            // No cover is recorded for assets until library resources are added with one.
            {QStringLiteral("cover"), QUrl()}, {QStringLiteral("width"), asset.width},
            {QStringLiteral("height"), asset.height}, {QStringLiteral("duration"), asset.durationMs},
            {QStringLiteral("transform"), transformJson(ClipTransform()).toVariantMap()}};
    }
    const int index = transport.currentClipIndex;
    if (index < 0 || index >= project.clips.size())
        return {};
    qint64 start = project.startOf(index);
    qint64 length = subTime(project.clips.at(index).outMs, project.clips.at(index).inMs);
    if (transport.trimPreviewActive && !transport.trimPreviewPlan.value(QStringLiteral("audio")).toBool()) {
        start = transport.trimPreviewPlan.value(QStringLiteral("start")).toLongLong();
        length = transport.trimPreviewPlan.value(QStringLiteral("length")).toLongLong();
    }
    const qint64 reference = previewPosition();
    if (reference < start || reference >= addTime(start, length))
        return {};
    const Project& shown = visualProject();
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
    const qint64 local = addTime(
        clip.inMs, std::min(subTime(clip.outMs, clip.inMs), std::max<qint64>(0, subTime(reference, clipStart))));
    return {{QStringLiteral("index"), index}, {QStringLiteral("start"), start},
        {QStringLiteral("end"), addTime(start, length)}, {QStringLiteral("inspecting"), false},
        {QStringLiteral("source"), QUrl::fromLocalFile(file)}, {QStringLiteral("stillImage"), asset->stillImage},
        {QStringLiteral("width"), asset->width}, {QStringLiteral("height"), asset->height},
        {QStringLiteral("transform"),
            transformJson(evaluatedTransform(clip.transform, local, 1920, 1080)).toVariantMap()}};
}

} // namespace tesk
