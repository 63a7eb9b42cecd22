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
    m_playbackTick.setInterval(16);
    m_playbackTick.setTimerType(Qt::PreciseTimer);
    connect(&m_playbackTick, &QTimer::timeout, this, &EditorController::onPlaybackTick);

    connect(&m_mixRefreshTimer, &QTimer::timeout, this, &EditorController::onMixRefresh);
    // The mix is made again in the background after the last edit, so play starts at once.
    connect(this, &EditorController::changed, this, [this] {
        if (m_editing && !m_busy && !m_transport.playing)
            m_mixRefreshTimer.start();
    });

    m_auditionTimer.setSingleShot(true);
    m_auditionTimer.setInterval(32);
    m_auditionTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_auditionTimer, &QTimer::timeout, this, &EditorController::onAudition);

    m_previewLoadTimeout.setSingleShot(true);
    m_previewLoadTimeout.setTimerType(Qt::CoarseTimer);
    connect(&m_previewLoadTimeout, &QTimer::timeout, this,
        [this] { failPreview(QStringLiteral("预览加载超时，请检查素材或选择其他片段。")); });
    m_seekSettleTimer.setSingleShot(true);
    m_seekSettleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_seekSettleTimer, &QTimer::timeout, this, &EditorController::mediaLoaded);

    connect(&m_audioPreview, &AudioPreview::prepared, this, &EditorController::onMixPrepared);
    connect(&m_audioPreview, &AudioPreview::outputStarted, this, &EditorController::onOutputStarted);
    connect(&m_audioPreview, &AudioPreview::audioBufferReceived, this, [this](const QAudioBuffer& buffer) {
        const bool heard = m_transport.playing || (m_transport.axisPreviewActive && m_project.previewAxisAudio);
        if (heard && !m_transport.assetPreviewActive && !m_transport.audioPreparing)
            m_levelMeter.accept(buffer);
    });

    for (QMediaPlayer* timelinePlayer : {&m_firstTimelinePlayer, &m_secondTimelinePlayer}) {
        connect(timelinePlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this, timelinePlayer](QMediaPlayer::MediaStatus status) { onPlayerStatus(timelinePlayer, status); });
        connect(timelinePlayer, &QMediaPlayer::errorOccurred, this,
            [this, timelinePlayer](
                QMediaPlayer::Error, const QString& message) { onPlayerError(timelinePlayer, message); });
    }
    m_warmPlayer->setVideoSink(&m_warmSink);
    connect(&m_warmSink, &QVideoSink::videoFrameChanged, this, &EditorController::onWarmFrame);

    connect(&m_scrubPreview, &ScrubPreview::frameChanged, this, &EditorController::onScrubFrame);
    connect(&m_sourcePlayer, &QMediaPlayer::mediaStatusChanged, this, &EditorController::onSourceStatus);
    connect(&m_sourcePlayer, &QMediaPlayer::playbackStateChanged, this, &EditorController::onSourceState);
    connect(&m_sourcePlayer, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error, const QString& message) { onSourceError(message); });

    connect(this, &EditorController::projectEntered, this, &EditorController::warmUpAfterEntry);
}

void EditorController::setPreviewQuality(int quality)
{
    m_scrubPreview.setQuality(quality);
}

void EditorController::togglePlayback()
{
    if (m_transport.assetPreviewActive) {
        const int index = m_transport.assetPreviewIndex;
        const Asset* asset = index >= 0 && index < m_project.assets.size() ? &m_project.assets.at(index) : nullptr;
        if (asset && platform::regularLocalFile(asset->path).isEmpty())
            return;
        if (asset && asset->stillImage) {
            // The key leaves a still for the timeline.
            if (m_project.length() <= 0)
                return;
            endAssetPreview();
        } else {
            m_transport.assetPreviewPending = false;
            if (m_sourcePlayer.playbackState() == QMediaPlayer::PlayingState) {
                m_sourcePlayer.pause();
            } else {
                if (m_sourcePlayer.mediaStatus() == QMediaPlayer::EndOfMedia)
                    m_sourcePlayer.setPosition(0);
                m_sourcePlayer.play();
            }
            return;
        }
    }

    const qint64 length = m_project.length();
    if (m_busy || (m_project.assets.isEmpty() && m_project.textTracks.isEmpty()) || length <= 0)
        return;
    if (m_transport.playing) {
        stopPlayback();
        return;
    }
    if (m_transport.axisPreviewActive) {
        const qint64 axis = m_transport.axisTime;
        endAxisPreview();
        m_timelinePosition = axis;
    }
    if (m_timelinePosition >= length)
        m_timelinePosition = 0;
    m_transport.currentClipIndex = m_project.clipAt(m_timelinePosition);

    m_transport.playing = true;
    m_transport.audioPreparing = true;
    if (m_audioPreview.isReady() && m_audioPreview.matches(m_project)) {
        if (m_transport.currentClipIndex != -1)
            requestTimelinePreview(m_timelinePosition, true);
        m_statusSource = kPlayingMix;
    } else {
        m_statusSource = kPreparingMix;
    }
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
    emit playheadChanged();
    // A matching mix is reused and announced at once; otherwise one is rendered.
    m_audioPreview.prepare(m_project);
}

void EditorController::onMixPrepared()
{
    if (m_transport.axisPreviewActive && m_project.previewAxisAudio) {
        if (!m_transport.playing) {
            m_transport.audioPreparing = false;
            startAxisAudio();
            emit transportChanged();
            emit taskChanged();
            return;
        }
        if (!m_transport.audioPreparing)
            return;
    }
    if (m_transport.audioPreparing && m_transport.playing)
        m_audioPreview.playAt(m_timelinePosition);
}

void EditorController::onOutputStarted(qlonglong position)
{
    if (!m_transport.audioPreparing || !m_transport.playing)
        return;
    m_transport.audioPreparing = false;
    m_transport.liveAudio = true;
    m_timelinePosition = position;
    m_transport.clockBaseMs = position;
    m_transport.clockTimer.start();
    m_playbackTick.start();
    if (m_transport.currentClipIndex >= 0 && m_transport.currentClipIndex < m_project.clips.size())
        requestTimelinePreview(m_timelinePosition, true);
    warmFollowingVideo();
    m_statusSource = kPlayingMix;
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
}

void EditorController::onPlaybackTick()
{
    if (!m_transport.playing || m_transport.audioPreparing)
        return;
    const qint64 length = m_project.length();
    qint64 time = 0;
    if (pcmClock(m_audioPreview))
        time = m_audioPreview.outputEnded() ? length : m_audioPreview.position();
    else
        time = m_transport.clockBaseMs + m_transport.clockTimer.elapsed();
    m_timelinePosition = std::min(time, length);

    // At the end the last frame stays: the clip under it is still the one shown.
    const qint64 shown = transport::pictureTime(m_timelinePosition, length);
    const int index = m_project.clipAt(shown);
    const QString key = transport::frameKeyAt(visualProject(), shown);

    if (index == m_transport.currentClipIndex && key == m_transport.lastPreviewKey) {
        // Reversed clips are shown by repeated seeks, not by playing backwards.
        if (m_transport.previewReversed && m_transport.sinceSeek.isValid()
            && m_transport.sinceSeek.elapsed() >= transport::kReversedSeekMs)
            requestTimelinePreview(shown, true);
    } else {
        m_transport.continuesPrevious = false;
        if (index == -1) {
            m_transport.currentClipIndex = -1;
            m_transport.lastPreviewKey.clear();
            m_transport.previewReversed = false;
            m_transport.previewLoading = false;
            m_previewLoadTimeout.stop();
            pauseActivePlayer();
            publishPreview();
        } else {
            const int previous = m_transport.currentClipIndex;
            if (previous >= 0 && previous < m_project.clips.size()) {
                m_transport.continuesPrevious = transport::continuesMedia(m_project.clips.at(previous),
                    m_project.startOf(previous), m_project.clips.at(index), m_project.startOf(index));
            }
            m_transport.currentClipIndex = index;
            if (!key.isEmpty() && key == m_transport.lastPreviewKey && !m_transport.previewReversed)
                publishPreview();
            else
                requestTimelinePreview(shown, true);
        }
        m_transport.continuesPrevious = false;
        warmFollowingVideo();
    }

    if (m_transport.warmClipIndex == -1 && m_timelinePosition >= m_transport.warmAtMs)
        warmFollowingVideo();

    m_audioPreview.sync(m_timelinePosition);
    emit playheadChanged();
    if (m_timelinePosition >= length)
        stopPlayback();
}

// Ends everything transient in the monitor.
void EditorController::stopPlayback()
{
    // Only a stop that ended something is announced: edits call this before every change.
    const bool active = m_transport.playing || m_transport.audioPreparing || m_transport.axisPreviewActive
        || m_transport.scrubbing || m_transport.trimPreviewActive || m_transport.warmClipIndex != -1;
    m_transport.scrubbing = false;
    m_auditionTimer.stop();
    m_scrubPreview.cancel();
    m_transport.scrubFrameKey.clear();
    // Pausing keeps what was heard, not what the last tick showed.
    if (m_transport.playing && !m_transport.audioPreparing && pcmClock(m_audioPreview))
        m_timelinePosition = std::min(m_audioPreview.position(), m_project.length());
    m_audioPreview.pause();
    m_seekSettleTimer.stop();
    m_transport.seekPending = false;
    m_transport.trimPreviewActive = false;
    m_transport.trimPreviewPlan.clear();
    clearWarmVideo();
    m_transport.axisPreviewActive = false;
    m_transport.axisAuditionRequested = false;
    m_levelMeter.reset();
    m_playbackTick.stop();
    m_transport.playing = false;
    m_transport.audioPreparing = false;
    m_transport.liveAudio = false;
    pauseActivePlayer();
    if (active) {
        emit transportChanged();
        emit statusChanged();
        emit taskChanged();
        emit previewChanged();
        emit playheadChanged();
    }
    if (m_editing && !m_busy)
        m_mixRefreshTimer.start();
}

void EditorController::seekTimeline(qlonglong position)
{
    if (m_transport.assetPreviewActive || m_libraryPreviewActive) {
        // Leaves the asset preview without announcing it: the seek announces.
        ++m_transport.libraryPreviewGeneration;
        m_libraryPreviewActive = false;
        dropAssetPreview();
    }
    if (!m_editing || m_busy)
        return;
    if (m_transport.playing || m_transport.axisPreviewActive || m_transport.trimPreviewActive
        || m_transport.audioPreparing)
        stopPlayback();

    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const qint64 shown = transport::pictureTime(time, m_project.length());
    const int clip = m_project.clips.isEmpty() || shown >= m_project.length() ? -1 : m_project.clipAt(shown);
    if (clip < 0) {
        m_transport.currentClipIndex = -1;
        m_transport.previewLoading = false;
        m_transport.previewReady = false;
        m_previewLoadTimeout.stop();
        m_seekSettleTimer.stop();
        m_timelinePosition = time;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    if (m_project.assets.isEmpty() && m_project.textTracks.isEmpty())
        return;

    m_timelinePosition = time;
    m_transport.currentClipIndex = clip;
    // At the very end the monitor shows the last frame, but the playhead is on no clip there.
    const bool onClip = shown == time;
    if (onClip && m_selectedClipIndices.isEmpty() && m_selectedAudioIndices.isEmpty() && m_selectedTextIds.isEmpty()) {
        const int asset = assetIndex(m_project.clips.at(clip).assetId);
        if (m_selectedClip != clip || m_selectedAsset != asset) {
            m_selectedClip = clip;
            m_selectedAsset = asset;
            // The current clip is a selection property; its readers must hear of it.
            emit selectionChanged();
        }
    }
    emit clipTransformChanged();
    requestTimelinePreview(shown, false);
}

void EditorController::seek(qlonglong position)
{
    if (m_busy || (m_project.assets.isEmpty() && m_project.textTracks.isEmpty()))
        return;
    if (m_selectedClip < 0 || m_selectedClip >= m_project.clips.size())
        return;
    const Clip& inspected = m_project.clips.at(m_selectedClip);
    const qint64 offset
        = std::min<qint64>(inspected.outMs - inspected.inMs, std::max<qint64>(0, position - inspected.inMs));
    if (m_project.positioned) {
        seekTimeline(m_project.startOf(m_selectedClip) + offset);
        return;
    }
    stopPlayback();
    m_transport.currentClipIndex = m_selectedClip;
    m_timelinePosition = m_project.startOf(m_selectedClip) + offset;
    if (const Asset* asset = m_project.asset(inspected.assetId))
        requestPreview(*asset, position, false);
}

void EditorController::refreshPlayhead()
{
    seekTimeline(m_timelinePosition);
}

void EditorController::publishPreview()
{
    emit previewChanged();
    emit playheadChanged();
}

void EditorController::onMixRefresh()
{
    if (!m_editing || m_busy || m_transport.playing || m_transport.axisPreviewActive || m_transport.scrubbing
        || m_transport.assetPreviewActive || m_transformDragActive || m_project.length() <= 0)
        return;
    if (!m_audioPreview.matches(m_project))
        m_audioPreview.prepare(m_project);
}

void EditorController::onOutputDeviceChanged()
{
    stopPlayback();
    m_sourcePlayer.pause();
    m_audioPreview.invalidate();
    routeSourceAudio();
}

// The first picture is decoded while the interface is still being laid out.
void EditorController::warmUpAfterEntry()
{
    const QString entered = m_projectPath;
    QTimer::singleShot(180, this, [this, entered] {
        if (!m_editing || m_busy || !platform::samePath(m_projectPath, entered) || m_transport.playing
            || m_transport.assetPreviewActive || m_transport.axisPreviewActive || m_transport.scrubbing)
            return;
        const Project& shown = visualProject();
        const int index = shown.clipAt(m_timelinePosition);
        if (index < 0)
            return;
        const Clip& clip = shown.clips.at(index);
        const Asset* asset = shown.asset(clip.assetId);
        if (!asset || asset->stillImage || asset->audioOnly || shown.virtualAsset(asset->id)
            || platform::regularLocalFile(asset->path).isEmpty())
            return;
        m_scrubPreview.request(asset->path, shown.sourceTime(m_timelinePosition), asset->frameRate, false, 1.0);
    });
}

} // namespace tesk
