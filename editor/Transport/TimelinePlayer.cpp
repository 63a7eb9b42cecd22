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
    m_transport.playerSwitching = true;
    m_activePlayer->pause();
    m_transport.playerSwitching = false;
}

void EditorController::requestTimelinePreview(qint64 time, bool playing)
{
    const Project& shown = visualProject();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    if (asset && !shown.virtualAsset(asset->id) && !platform::regularLocalFile(asset->path).isEmpty()) {
        m_transport.lastPreviewKey = transport::frameKey(*clip);
        if (liveSpeed(clip->timing)) {
            // The compositor draws retimed clips itself.
            m_transport.previewReversed = false;
            m_transport.previewLoading = false;
            m_transport.previewReady = true;
            m_previewLoadTimeout.stop();
            m_seekSettleTimer.stop();
            pauseActivePlayer();
            m_transport.playing = playing;
            publishPreview();
            return;
        }
        m_transport.previewReversed = clip->reversed;
        requestPreview(*asset, shown.sourceTime(time), playing);
        return;
    }
    m_transport.lastPreviewKey.clear();
    m_transport.previewReversed = false;
    m_transport.previewLoading = false;
    m_transport.previewReady = false;
    m_previewLoadTimeout.stop();
    pauseActivePlayer();
    m_transport.playing = playing;
    publishPreview();
}

void EditorController::requestPreview(const Asset& asset, qint64 sourceMs, bool playing)
{
    if (asset.stillImage) {
        // The monitor draws stills itself.
        m_seekSettleTimer.stop();
        m_previewLoadTimeout.stop();
        m_transport.previewLoading = false;
        m_transport.playing = playing;
        m_transport.previewReady = true;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    const bool continuous = playing && !m_transport.previewReversed;
    if (continuous && useWarmVideo(asset, sourceMs))
        return;

    const QString path = previewAssetPath(asset);
    const bool same = holdsMedia(*m_activePlayer, path);
    if (continuous && m_transport.previewReady
        && transport::runsOn(same, m_activePlayer->playbackState() == QMediaPlayer::PlayingState,
            m_transport.continuesPrevious, m_activePlayer->position(), sourceMs)) {
        m_transport.previewAssetId = asset.id;
        m_transport.previewSourceMs = sourceMs;
        m_transport.playing = true;
        publishPreview();
        return;
    }

    QVideoSink* sink = m_activePlayer->videoSink();
    if (sink != m_transport.watchedSink) {
        QObject::disconnect(m_transport.frameWatch);
        m_transport.watchedSink = sink;
        if (sink)
            m_transport.frameWatch
                = connect(sink, &QVideoSink::videoFrameChanged, this, &EditorController::onSeekFrame);
    }

    if (!same) {
        m_transport.seekPending = false;
        m_transport.previewReady = false;
    } else if (continuous) {
        m_transport.seekPending = false;
    }
    m_transport.previewLoading = true;
    m_transport.previewSourceMs = std::clamp<qint64>(sourceMs, 0, std::max<qint64>(0, asset.durationMs));
    m_transport.previewAssetId = asset.id;
    m_transport.playing = playing;
    m_previewLoadTimeout.start(transport::kPreviewLoadTimeoutMs);

    const QMediaPlayer::MediaStatus status = m_activePlayer->mediaStatus();
    if (!same || status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia
        || status == QMediaPlayer::InvalidMedia) {
        m_seekSettleTimer.stop();
        m_transport.playerSwitching = true;
        m_activePlayer->stop();
        const LocalMediaOpen opened = openLocalMedia(*m_activePlayer, path);
        m_transport.playerSwitching = false;
        if (!opened.opened) {
            failPreview(opened.error);
            return;
        }
        // mediaLoaded follows from the status handler.
    } else if (continuous) {
        m_seekSettleTimer.stop();
        mediaLoaded();
    } else {
        // Seeks on a paused player are spaced apart.
        const int delay = transport::seekSpacingDelay(elapsedOrNone(m_transport.sinceSeek));
        if (delay >= 0) {
            if (!m_seekSettleTimer.isActive())
                m_seekSettleTimer.start(delay);
        } else {
            m_seekSettleTimer.stop();
            mediaLoaded();
        }
    }
    publishPreview();
}

void EditorController::onPlayerStatus(QMediaPlayer* sender, QMediaPlayer::MediaStatus status)
{
    if (!usable(status))
        return;
    if (sender == m_activePlayer)
        mediaLoaded();
    else if (sender == m_warmPlayer)
        prepareWarmFrame();
}

void EditorController::mediaLoaded()
{
    if (!m_transport.previewLoading)
        return;
    const Project& shown = visualProject();
    const Asset* asset = shown.asset(m_transport.previewAssetId);
    // A stale notification: the asset went, or the player holds another file now.
    if (!asset || !holdsMedia(*m_activePlayer, previewAssetPath(*asset)) || m_activePlayer->duration() <= 0)
        return;
    if (!m_activePlayer->hasVideo() || !m_activePlayer->isSeekable()
        || m_transport.previewSourceMs > m_activePlayer->duration()) {
        failPreview(kMediaUnusable);
        return;
    }
    const bool continuous = m_transport.playing && !m_transport.previewReversed;
    // A new seek waits while the previous one may still deliver its frame.
    const int settle
        = transport::seekSettleDelay(continuous, m_transport.seekPending, elapsedOrNone(m_transport.sinceSeek));
    if (settle >= 0) {
        m_seekSettleTimer.start(settle);
        return;
    }

    m_transport.previewLoading = false;
    m_previewLoadTimeout.stop();
    // The players have no audio output, so they are silent with their audio track on; Qt 6.4's
    // ffmpeg back end crashes when a track of a player without audio output is switched off.
    m_transport.playerSwitching = true;

    const qint64 target = m_transport.playing ? shown.sourceTime(m_timelinePosition) : m_transport.previewSourceMs;
    const int index = shown.clipAt(m_timelinePosition);
    if (index >= 0) {
        const Clip& clip = shown.clips.at(index);
        m_activePlayer->setPlaybackRate(
            speedRateAt(clip.timing, subTime(addTime(m_timelinePosition, clip.inMs), shown.startOf(index))));
    }
    const qint64 tolerance = transport::seekToleranceMs(asset->frameRate);
    if (transport::shouldSeek(continuous, m_transport.previewReady, m_activePlayer->position(), target, tolerance)) {
        if (m_activePlayer->playbackState() != QMediaPlayer::PausedState)
            m_activePlayer->pause();
        m_transport.sinceSeek.start();
        m_transport.seekTargetMs = target;
        m_transport.seekPending = !continuous;
        m_activePlayer->setPosition(target);
    } else if (!continuous) {
        if (m_activePlayer->playbackState() != QMediaPlayer::PausedState)
            m_activePlayer->pause();
        m_transport.sinceSeek.start();
    }
    m_transport.playerSwitching = false;
    m_transport.previewReady = true;
    if (continuous)
        m_activePlayer->play();
    publishPreview();
}

void EditorController::onSeekFrame(const QVideoFrame& frame)
{
    if (!m_transport.seekPending || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    if (start < 0 || std::abs(start - m_transport.seekTargetMs) > transport::kSeekFrameWindowMs)
        return;
    m_transport.seekPending = false;
    const bool continuous = m_transport.playing && !m_transport.previewReversed;
    if (m_transport.previewLoading && !continuous) {
        m_seekSettleTimer.start(int(std::max<qint64>(
            0, transport::kSeekSpacingMs - std::max<qint64>(0, elapsedOrNone(m_transport.sinceSeek)))));
    }
}

void EditorController::onPlayerError(QMediaPlayer* sender, const QString& message)
{
    if (sender == m_warmPlayer) {
        m_transport.warmFrameReady = false;
        return;
    }
    if (sender != m_activePlayer || m_transport.playerSwitching || m_activePlayer->source().isEmpty())
        return;
    const int index = m_transport.currentClipIndex;
    if (index < 0 || index >= m_project.clips.size())
        return;
    const Asset* asset = m_project.asset(m_project.clips.at(index).assetId);
    if (asset && !asset->stillImage)
        failPreview(message);
}

void EditorController::failPreview(const QString& message)
{
    m_transport.previewLoading = false;
    m_transport.previewReady = false;
    m_previewLoadTimeout.stop();
    if (!m_transport.playing) {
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

void EditorController::warmFollowingVideo()
{
    if (!m_transport.playing || m_transport.audioPreparing)
        return;
    const Project& shown = visualProject();
    const transport::WarmPlan plan
        = transport::planWarmUp(m_project, m_transport.currentClipIndex, shown, m_timelinePosition);
    switch (plan.step) {
    case transport::WarmStep::Forget:
        clearWarmVideo();
        return;
    case transport::WarmStep::Postpone:
        clearWarmVideo();
        m_transport.warmAtMs = plan.warmAtMs;
        // Releases the file until the cut comes near.
        if (!m_warmPlayer->source().isEmpty())
            closeLocalMedia(*m_warmPlayer);
        return;
    case transport::WarmStep::Load:
        break;
    }
    const Clip& clip = shown.clips.at(plan.target.clipIndex);
    const Asset* asset = shown.asset(clip.assetId);
    if (!asset)
        return;
    const QString path = previewAssetPath(*asset);
    const bool holds = holdsMedia(*m_warmPlayer, path);
    if (m_transport.warmClipIndex == plan.target.clipIndex && m_transport.warmSourceMs == plan.target.sourceMs && holds)
        return;
    m_transport.warmClipIndex = plan.target.clipIndex;
    m_transport.warmSourceMs = plan.target.sourceMs;
    m_transport.warmFrameReady = false;
    m_transport.warmStarted = false;
    m_transport.warmFrame = QVideoFrame();
    m_warmPlayer->pause();
    m_warmPlayer->setVideoSink(&m_warmSink);
    m_warmSink.setVideoFrame(QVideoFrame());
    if (holds && m_warmPlayer->mediaStatus() != QMediaPlayer::LoadingMedia) {
        prepareWarmFrame();
    } else if (!openLocalMedia(*m_warmPlayer, path).opened) {
        // The cut falls back to a normal load.
        clearWarmVideo();
    }
}

void EditorController::prepareWarmFrame()
{
    const Project& shown = visualProject();
    const int index = m_transport.warmClipIndex;
    if (index < 0 || index >= shown.clips.size() || m_transport.warmStarted)
        return;
    const Asset* asset = shown.asset(shown.clips.at(index).assetId);
    if (!asset || !holdsMedia(*m_warmPlayer, previewAssetPath(*asset)) || !m_warmPlayer->hasVideo())
        return;
    m_transport.warmStarted = true;
    m_warmPlayer->pause();
    m_warmPlayer->setPosition(m_transport.warmSourceMs);
    m_warmPlayer->play();
    const QVideoFrame held = m_warmSink.videoFrame();
    const qint64 start = frameStartMs(held);
    if (held.isValid() && start >= 0 && std::abs(start - m_transport.warmSourceMs) <= transport::kWarmFrameWindowMs) {
        m_transport.warmFrameReady = true;
        m_transport.warmFrame = held;
        m_warmPlayer->pause();
    }
}

void EditorController::onWarmFrame(const QVideoFrame& frame)
{
    if (!m_transport.warmStarted || m_transport.warmClipIndex == -1 || !frame.isValid())
        return;
    const qint64 start = frameStartMs(frame);
    const qint64 time = start >= 0 ? start : m_warmPlayer->position();
    if (std::abs(time - m_transport.warmSourceMs) > transport::kWarmFrameWindowMs)
        return;
    // Exactly one decoded frame waits at the entry point.
    m_transport.warmFrameReady = true;
    m_transport.warmFrame = frame;
    m_warmPlayer->pause();
}

bool EditorController::useWarmVideo(const Asset& asset, qint64 sourceMs)
{
    if (!m_transport.playing || !m_transport.warmFrameReady)
        return false;
    if (m_transport.warmClipIndex != visualProject().clipAt(m_timelinePosition))
        return false;
    if (!holdsMedia(*m_warmPlayer, previewAssetPath(asset))
        || std::abs(sourceMs - m_transport.warmSourceMs) > transport::kWarmUseWindowMs)
        return false;

    const QVideoFrame frame = m_transport.warmFrame;
    QObject* output = m_activePlayer->videoOutput();
    QVideoSink* sink = m_activePlayer->videoSink();
    pauseActivePlayer();
    m_activePlayer->setVideoOutput(nullptr);
    m_warmPlayer->setVideoSink(nullptr);
    std::swap(m_activePlayer, m_warmPlayer);
    m_warmPlayer->setVideoSink(&m_warmSink);
    if (output)
        m_activePlayer->setVideoOutput(output);
    else if (sink)
        m_activePlayer->setVideoSink(sink);
    // The monitor shows the new clip's first frame without waiting for the decoder.
    if (frame.isValid() && m_activePlayer->videoSink())
        m_activePlayer->videoSink()->setVideoFrame(frame);

    m_transport.previewLoading = false;
    m_transport.warmFrameReady = false;
    m_transport.warmStarted = false;
    m_transport.warmClipIndex = -1;
    m_transport.warmFrame = QVideoFrame();
    m_transport.previewReady = true;
    m_transport.previewAssetId = asset.id;
    m_previewLoadTimeout.stop();
    m_activePlayer->play();
    emit videoPlayerChanged();
    emit previewChanged();
    emit playheadChanged();
    return true;
}

void EditorController::clearWarmVideo()
{
    m_transport.warmAtMs = transport::kNoWarmUp;
    m_transport.warmClipIndex = -1;
    m_transport.warmFrameReady = false;
    m_transport.warmStarted = false;
    m_transport.warmFrame = QVideoFrame();
    m_warmPlayer->pause();
}

QVariantMap EditorController::previewMedia() const
{
    if (m_libraryPreviewActive && m_transport.currentClipIndex == -1) {
        return {{QStringLiteral("index"), -1}, {QStringLiteral("width"), m_project.canvasWidth},
            {QStringLiteral("height"), m_project.canvasHeight}, {QStringLiteral("stillImage"), false}};
    }
    const int assetIndex = m_transport.assetPreviewIndex;
    if (m_transport.assetPreviewActive && assetIndex >= 0 && assetIndex < m_project.assets.size()) {
        const Asset& asset = m_project.assets.at(assetIndex);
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
    const int index = m_transport.currentClipIndex;
    if (index < 0 || index >= m_project.clips.size())
        return {};
    qint64 start = m_project.startOf(index);
    qint64 length = subTime(m_project.clips.at(index).outMs, m_project.clips.at(index).inMs);
    if (m_transport.trimPreviewActive && !m_transport.trimPreviewPlan.value(QStringLiteral("audio")).toBool()) {
        start = m_transport.trimPreviewPlan.value(QStringLiteral("start")).toLongLong();
        length = m_transport.trimPreviewPlan.value(QStringLiteral("length")).toLongLong();
    }
    const qint64 reference = picturePosition();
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
