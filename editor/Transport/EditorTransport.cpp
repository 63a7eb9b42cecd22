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
    // Every mode change reaches the interface, also those no invokable announces itself.
    connect(&m_transport, &Transport::modeChanged, this, &EditorController::transportChanged);
    connect(&m_transport.tick(), &QTimer::timeout, this, &EditorController::onPlaybackTick);

    connect(&m_mixRefreshTimer, &QTimer::timeout, this, &EditorController::onMixRefresh);
    // The mix is made again in the background after the last edit, so play starts at once.
    connect(this, &EditorController::changed, this, [this] {
        if (m_editing && !m_busy && !m_transport.isPlaying())
            m_mixRefreshTimer.start();
    });

    connect(&m_transport.audition(), &QTimer::timeout, this, &EditorController::onAudition);

    connect(&m_transport.loadTimeout(), &QTimer::timeout, this,
        [this] { failPreview(QStringLiteral("预览加载超时，请检查素材或选择其他片段。")); });
    connect(&m_transport.seekSettle(), &QTimer::timeout, this, &EditorController::mediaLoaded);

    connect(&m_audioPreview, &AudioPreview::prepared, this, &EditorController::onMixPrepared);
    connect(&m_audioPreview, &AudioPreview::outputStarted, this, &EditorController::onOutputStarted);
    connect(&m_audioPreview, &AudioPreview::audioBufferReceived, this, [this](const QAudioBuffer& buffer) {
        const bool heard = m_transport.isPlaying() || (m_transport.isAxisPreviewActive() && m_project.previewAxisAudio);
        if (heard && !m_transport.isAssetPreviewActive() && !m_transport.isAudioPreparing())
            m_levelMeter.accept(buffer);
    });

    for (QMediaPlayer* timelinePlayer : {m_transport.activePlayer(), m_transport.warmPlayer()}) {
        connect(timelinePlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this, timelinePlayer](QMediaPlayer::MediaStatus status) { onPlayerStatus(timelinePlayer, status); });
        connect(timelinePlayer, &QMediaPlayer::errorOccurred, this,
            [this, timelinePlayer](
                QMediaPlayer::Error, const QString& message) { onPlayerError(timelinePlayer, message); });
    }
    connect(&m_transport.warmSink(), &QVideoSink::videoFrameChanged, this, &EditorController::onWarmFrame);

    connect(&m_scrubPreview, &ScrubPreview::frameChanged, this, &EditorController::onScrubFrame);
    connect(&m_transport.sourcePlayer(), &QMediaPlayer::mediaStatusChanged, this, &EditorController::onSourceStatus);
    connect(&m_transport.sourcePlayer(), &QMediaPlayer::playbackStateChanged, this, &EditorController::onSourceState);
    connect(&m_transport.sourcePlayer(), &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error, const QString& message) { onSourceError(message); });

    connect(this, &EditorController::projectEntered, this, &EditorController::warmUpAfterEntry);
}

void EditorController::setPreviewQuality(int quality)
{
    m_scrubPreview.setQuality(quality);
}

void EditorController::togglePlayback()
{
    if (m_transport.isAssetPreviewActive()) {
        const int index = m_transport.state.assetPreviewIndex;
        const Asset* asset = index >= 0 && index < m_project.assets.size() ? &m_project.assets.at(index) : nullptr;
        if (asset && platform::regularLocalFile(asset->path).isEmpty())
            return;
        if (asset && asset->stillImage) {
            // The key leaves a still for the timeline.
            if (m_project.length() <= 0)
                return;
            endAssetPreview();
        } else {
            m_transport.toggleSource();
            return;
        }
    }

    const qint64 length = m_project.length();
    if (m_busy || (m_project.assets.isEmpty() && m_project.textTracks.isEmpty()) || length <= 0)
        return;
    if (m_transport.isPlaying()) {
        stopPlayback();
        return;
    }
    if (m_transport.isAxisPreviewActive()) {
        const qint64 axis = m_transport.state.axisTime;
        endAxisPreview();
        m_timelinePosition = axis;
    }
    if (m_timelinePosition >= length)
        m_timelinePosition = 0;
    m_transport.state.currentClipIndex = m_project.clipAt(m_timelinePosition);

    m_transport.handle(Transport::Event::Play);
    if (m_audioPreview.isReady() && m_audioPreview.matches(m_project)) {
        if (m_transport.state.currentClipIndex != -1)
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
    // Axis audio and playback exclude one another: the mix is for whichever waits for it.
    if (m_transport.isAxisPreviewActive() && !m_project.previewAxisAudio)
        return;
    const transport::Step step = m_transport.handle(Transport::Event::MixPrepared);
    if (step.effects & transport::StartAudition) {
        m_transport.setAxisAudioPending(false);
        startAxisAudio();
        emit transportChanged();
        emit taskChanged();
    } else if (step.effects & transport::PlayMix) {
        m_audioPreview.playAt(m_timelinePosition);
    }
}

void EditorController::onOutputStarted(qlonglong position)
{
    if (!(m_transport.handle(Transport::Event::OutputStarted).effects & transport::StartClock))
        return;
    m_transport.state.liveAudio = true;
    m_timelinePosition = position;
    m_transport.startClock(position);
    m_transport.tick().start();
    if (m_transport.state.currentClipIndex >= 0 && m_transport.state.currentClipIndex < m_project.clips.size())
        requestTimelinePreview(m_timelinePosition, true);
    warmFollowingVideo();
    m_statusSource = kPlayingMix;
    emit statusChanged();
    emit transportChanged();
    emit taskChanged();
}

void EditorController::onPlaybackTick()
{
    if (m_transport.mode() != Transport::Mode::Playing)
        return;
    const qint64 length = m_project.length();
    qint64 time = 0;
    if (pcmClock(m_audioPreview))
        time = m_audioPreview.outputEnded() ? length : m_audioPreview.position();
    else
        time = m_transport.clockTime();
    m_timelinePosition = std::min(time, length);

    // At the end the last frame stays: the clip under it is still the one shown.
    const qint64 shown = transport::pictureTime(m_timelinePosition, length);
    const int index = m_project.clipAt(shown);
    const QString key = transport::frameKeyAt(visualProject(), shown);

    if (index == m_transport.state.currentClipIndex && key == m_transport.state.lastPreviewKey) {
        // Reversed clips are shown by repeated seeks, not by playing backwards.
        if (m_transport.state.previewReversed && m_transport.state.sinceSeek.isValid()
            && m_transport.state.sinceSeek.elapsed() >= transport::kReversedSeekMs)
            requestTimelinePreview(shown, true);
    } else {
        m_transport.state.continuesPrevious = false;
        if (index == -1) {
            m_transport.state.currentClipIndex = -1;
            m_transport.state.lastPreviewKey.clear();
            m_transport.state.previewReversed = false;
            m_transport.state.previewLoading = false;
            m_transport.loadTimeout().stop();
            pauseActivePlayer();
            publishPreview();
        } else {
            const int previous = m_transport.state.currentClipIndex;
            if (previous >= 0 && previous < m_project.clips.size()) {
                m_transport.state.continuesPrevious = transport::continuesMedia(m_project.clips.at(previous),
                    m_project.startOf(previous), m_project.clips.at(index), m_project.startOf(index));
            }
            m_transport.state.currentClipIndex = index;
            if (!key.isEmpty() && key == m_transport.state.lastPreviewKey && !m_transport.state.previewReversed)
                publishPreview();
            else
                requestTimelinePreview(shown, true);
        }
        m_transport.state.continuesPrevious = false;
        warmFollowingVideo();
    }

    if (m_transport.state.warmClipIndex == -1 && m_timelinePosition >= m_transport.state.warmAtMs)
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
    const bool heard = m_transport.mode() == Transport::Mode::Playing;
    const bool active = m_transport.handle(Transport::Event::Stop).accepted || m_transport.state.warmClipIndex != -1;
    m_transport.audition().stop();
    m_scrubPreview.cancel();
    m_transport.state.scrubFrameKey.clear();
    // Pausing keeps what was heard, not what the last tick showed.
    if (heard && pcmClock(m_audioPreview))
        m_timelinePosition = std::min(m_audioPreview.position(), m_project.length());
    m_audioPreview.pause();
    m_transport.seekSettle().stop();
    m_transport.state.seekPending = false;
    clearWarmVideo();
    m_transport.state.axisAuditionRequested = false;
    m_levelMeter.reset();
    m_transport.tick().stop();
    m_transport.state.liveAudio = false;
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
    if (m_transport.isAssetPreviewActive() || m_libraryPreviewActive) {
        // Leaves the asset preview without announcing it: the seek announces.
        ++m_transport.state.libraryPreviewGeneration;
        m_libraryPreviewActive = false;
        dropAssetPreview();
    }
    if (!m_editing || m_busy)
        return;
    if (m_transport.isPlaying() || m_transport.isAxisPreviewActive() || m_transport.isTrimPreviewActive()
        || m_transport.isAudioPreparing())
        stopPlayback();

    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const qint64 shown = transport::pictureTime(time, m_project.length());
    const int clip = m_project.clips.isEmpty() || shown >= m_project.length() ? -1 : m_project.clipAt(shown);
    if (clip < 0) {
        m_transport.state.currentClipIndex = -1;
        m_transport.state.previewLoading = false;
        m_transport.state.previewReady = false;
        m_transport.loadTimeout().stop();
        m_transport.seekSettle().stop();
        m_timelinePosition = time;
        pauseActivePlayer();
        publishPreview();
        return;
    }
    if (m_project.assets.isEmpty() && m_project.textTracks.isEmpty())
        return;

    m_timelinePosition = time;
    m_transport.state.currentClipIndex = clip;
    // At the very end the monitor shows the last frame, but the playhead is on no clip there.
    const bool onClip = shown == time;
    if (onClip && m_selected.lists.empty()) {
        const int asset = assetIndex(m_project.clips.at(clip).assetId);
        if (m_selected.focus.selectedClip != clip || m_selected.focus.selectedAsset != asset) {
            m_selected.focus.selectedClip = clip;
            m_selected.focus.selectedAsset = asset;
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
    if (m_selected.focus.selectedClip < 0 || m_selected.focus.selectedClip >= m_project.clips.size())
        return;
    const Clip& inspected = m_project.clips.at(m_selected.focus.selectedClip);
    const qint64 offset = std::min<qint64>(inspected.length(), std::max<qint64>(0, position - inspected.inMs));
    if (m_project.positioned) {
        seekTimeline(m_project.startOf(m_selected.focus.selectedClip) + offset);
        return;
    }
    stopPlayback();
    m_transport.state.currentClipIndex = m_selected.focus.selectedClip;
    m_timelinePosition = m_project.startOf(m_selected.focus.selectedClip) + offset;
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
    if (!m_editing || m_busy || m_transport.isPlaying() || m_transport.isAxisPreviewActive()
        || m_transport.isScrubbing() || m_transport.isAssetPreviewActive() || m_transformDragActive
        || m_project.length() <= 0)
        return;
    if (!m_audioPreview.matches(m_project))
        m_audioPreview.prepare(m_project);
}

void EditorController::onOutputDeviceChanged()
{
    stopPlayback();
    m_transport.sourcePlayer().pause();
    m_audioPreview.invalidate();
    routeSourceAudio();
}

// The first picture is decoded while the interface is still being laid out.
void EditorController::warmUpAfterEntry()
{
    const QString entered = m_projectPath;
    QTimer::singleShot(180, this, [this, entered] {
        if (!m_editing || m_busy || !platform::samePath(m_projectPath, entered) || m_transport.isPlaying()
            || m_transport.isAssetPreviewActive() || m_transport.isAxisPreviewActive() || m_transport.isScrubbing())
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
