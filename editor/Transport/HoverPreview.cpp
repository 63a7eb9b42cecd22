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
        m_scrubPreview.cancel();
        m_transport.previewReady = false;
        return {};
    }
    const QString key
        = QString::number(m_transport.currentClipIndex) + QLatin1Char(':') + clip->id + QLatin1Char(':') + asset->path;
    if (shown.virtualAsset(asset->id)) {
        m_scrubPreview.cancel();
        m_transport.previewReady = false;
        return key;
    }
    m_scrubPreview.request(asset->path, shown.sourceTime(time), asset->frameRate, asset->stillImage, 1.0);
    // A cached frame is on show at once.
    m_transport.previewReady = platform::samePath(m_scrubPreview.frameSource(), asset->path);
    return key;
}

void EditorController::previewAtAxis(qlonglong position)
{
    if (m_playerFullscreen || !m_editing || m_busy || m_transport.playing || m_transport.assetPreviewActive
        || !m_project.previewAxis || m_recording)
        return;
    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const bool first = !m_transport.axisPreviewActive;
    if (!first && time == m_transport.axisTime)
        return;
    if (first) {
        m_mixRefreshTimer.stop();
        m_seekSettleTimer.stop();
        m_transport.seekPending = false;
        m_transport.previewLoading = false;
        m_previewLoadTimeout.stop();
        pauseActivePlayer();
    }
    m_transport.axisPreviewActive = true;
    m_transport.axisTime = time;
    m_transport.currentClipIndex = m_project.clipAt(time);

    const QString key = requestScrubFrame(time);
    const bool changed = first || key != m_transport.scrubFrameKey;
    m_transport.scrubFrameKey = key;

    if (m_project.previewAxisAudio && time < m_project.length()) {
        if (!m_transport.axisAuditionRequested) {
            m_transport.axisAuditionRequested = true;
            m_transport.audioPreparing = true;
            m_audioPreview.prepare(m_project);
        } else if (!m_transport.audioPreparing && !m_auditionTimer.isActive()) {
            m_auditionTimer.start();
        }
    } else if (m_transport.axisAuditionRequested) {
        m_auditionTimer.stop();
        m_audioPreview.pause();
        m_transport.liveAudio = false;
        m_levelMeter.reset();
    }
    if (changed)
        emit previewChanged();
    emit previewPositionChanged();
}

void EditorController::startAxisAudio()
{
    if (m_transport.axisPreviewActive && m_project.previewAxisAudio && m_transport.axisTime < m_project.length()
        && !m_auditionTimer.isActive())
        m_auditionTimer.start();
}

// Auditions follow a moving axis at most once per timer interval, each at the axis time then.
void EditorController::onAudition()
{
    if (!m_transport.axisPreviewActive || !m_project.previewAxisAudio || m_transport.audioPreparing
        || m_transport.axisTime >= m_project.length())
        return;
    m_transport.liveAudio = true;
    m_audioPreview.auditionAt(m_transport.axisTime);
}

void EditorController::endAxisPreview()
{
    if (!m_transport.axisPreviewActive)
        return;
    m_transport.audioPreparing = false;
    m_transport.axisPreviewActive = false;
    m_transport.axisAuditionRequested = false;
    m_transport.liveAudio = false;
    m_auditionTimer.stop();
    m_scrubPreview.cancel();
    m_transport.scrubFrameKey.clear();
    m_audioPreview.pause();
    m_levelMeter.reset();
    refreshPlayhead();
    m_mixRefreshTimer.start();
}

void EditorController::onScrubFrame()
{
    if ((!m_transport.axisPreviewActive && !m_transport.scrubbing) || m_transport.previewReady)
        return;
    if (!m_scrubPreview.frameSource().isEmpty()) {
        m_transport.previewReady = true;
        emit previewChanged();
    }
}

void EditorController::scrubPlayhead(qlonglong position)
{
    if (!m_editing || m_busy)
        return;
    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const bool first = !m_transport.scrubbing;
    if (!first && time == m_timelinePosition)
        return;
    if (first) {
        stopPlayback();
        m_mixRefreshTimer.stop();
        m_transport.scrubbing = true;
    }
    m_timelinePosition = time;
    m_transport.currentClipIndex = m_project.clipAt(time);
    const QString key = requestScrubFrame(time);
    const bool changed = first || key != m_transport.scrubFrameKey;
    m_transport.scrubFrameKey = key;
    if (changed)
        emit previewChanged();
    emit playheadChanged();
}

void EditorController::endPlayheadScrub()
{
    if (!m_transport.scrubbing)
        return;
    m_transport.scrubbing = false;
    m_scrubPreview.cancel();
    refreshPlayhead();
    m_mixRefreshTimer.start();
}

bool EditorController::setPreviewAxisAudio(bool audio)
{
    if (!m_editing || m_busy || m_recording || (m_project.previewAxis && m_project.previewAxisAudio == audio))
        return false;
    endAxisPreview();
    Project candidate = m_project;
    candidate.previewAxis = true;
    candidate.previewAxisAudio = audio;
    // A setting of the view: playback goes on.
    return commit(std::move(candidate), {},
        EditCommit().keepPlaying().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Settings));
}

void EditorController::setPlayerFullscreen(bool on)
{
    m_playerFullscreen = on;
    if (on)
        endAxisPreview();
}

void EditorController::previewAsset(int index)
{
    if (m_busy || !m_editing || index < 0 || index >= m_project.assets.size())
        return;
    if (m_transport.playing || m_transport.axisPreviewActive || m_transport.scrubbing || m_transport.trimPreviewActive
        || m_transport.audioPreparing)
        stopPlayback();
    if (m_transport.assetPreviewActive && m_transport.assetPreviewIndex == index
        && !m_sourcePlayer.source().isEmpty()) {
        m_sourcePlayer.setPosition(0);
        m_sourcePlayer.play();
        return;
    }
    const Asset asset = m_project.assets.at(index);
    m_transport.assetPreviewActive = true;
    m_transport.assetPreviewIndex = index;
    m_transport.assetPreviewPending = false;
    m_sourcePlayer.stop();
    // Audio-only media give the monitor no picture; the output comes back for the next video.
    if (asset.audioOnly) {
        if (QObject* output = m_sourcePlayer.videoOutput()) {
            m_transport.sourceVideoOutput = output;
            m_sourcePlayer.setVideoOutput(nullptr);
        }
    } else if (m_transport.sourceVideoOutput && !m_sourcePlayer.videoOutput()) {
        m_sourcePlayer.setVideoOutput(m_transport.sourceVideoOutput.data());
    }
    routeSourceAudio();
    m_sourceOutput.setMuted(false);
    m_sourceOutput.setVolume(1.0f);

    const bool exists = !platform::regularLocalFile(asset.path).isEmpty();
    m_transport.assetPreviewPending = exists && !asset.stillImage;
    QString path = asset.path;
    if (asset.audioOnly) {
        const QString cached = MediaProbe::audioPreviewPath(asset.path);
        if (QFileInfo(cached).size() > 0)
            path = cached;
    }
    // Stills are drawn by the monitor itself.
    if (!asset.stillImage && exists && openLocalMedia(m_sourcePlayer, path).opened)
        m_sourcePlayer.play();
    else
        closeLocalMedia(m_sourcePlayer);
    emit previewChanged();
    emit textPreviewChanged();
    emit transportChanged();
    emit playheadChanged();
}

void EditorController::routeSourceAudio()
{
    // The output the user chose, as for timeline playback.
    const QAudioDevice device = Preferences::outputDevice();
    m_sourceOutput.setDevice(device);
    // Qt 6.4's ffmpeg back end crashes writing to an output without a device: with no
    // device there is no sound to route.
    QAudioOutput* output = device.isNull() ? nullptr : &m_sourceOutput;
    if (m_sourcePlayer.audioOutput() != output)
        m_sourcePlayer.setAudioOutput(output);
}

void EditorController::onSourceStatus(QMediaPlayer::MediaStatus status)
{
    if (!m_transport.assetPreviewActive || !m_transport.assetPreviewPending || status != QMediaPlayer::LoadedMedia)
        return;
    const int index = m_transport.assetPreviewIndex;
    if (index >= 0 && index < m_project.assets.size() && m_project.assets.at(index).audioOnly)
        m_sourcePlayer.setActiveVideoTrack(-1);
    m_transport.assetPreviewPending = false;
    m_sourceOutput.setMuted(false);
    m_sourcePlayer.play();
}

void EditorController::onSourceState()
{
    // Qt 6.4 players hand out no audio buffers, so the meter rests during asset previews.
    if (m_transport.assetPreviewActive && m_sourcePlayer.playbackState() != QMediaPlayer::PlayingState)
        m_levelMeter.reset();
    emit playheadChanged();
}

void EditorController::onSourceError(const QString& message)
{
    if (!m_transport.assetPreviewActive)
        return;
    endAssetPreview();
    emit error(QStringLiteral("素材预览失败：") + message);
}

void EditorController::seekAssetPreview(qlonglong position)
{
    const qint64 duration = m_sourcePlayer.duration();
    if (!m_transport.assetPreviewActive || !m_sourcePlayer.isSeekable() || duration <= 0)
        return;
    m_sourcePlayer.setPosition(qBound<qint64>(0, position, duration));
}

void EditorController::dropAssetPreview()
{
    m_transport.assetPreviewIndex = -1;
    m_transport.assetPreviewActive = false;
    m_transport.assetPreviewPending = false;
    closeLocalMedia(m_sourcePlayer);
}

void EditorController::endAssetPreview()
{
    // A library item preview still being prepared must not open afterwards.
    ++m_transport.libraryPreviewGeneration;
    if (!m_transport.assetPreviewActive && !m_libraryPreviewActive)
        return;
    m_libraryPreviewActive = false;
    m_levelMeter.reset();
    dropAssetPreview();
    emit previewChanged();
    emit textPreviewChanged();
    refreshPlayhead();
}

} // namespace tesk
