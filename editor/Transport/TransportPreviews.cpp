#include "editor/Transport/Transport.h"

#include "app/Preferences.h"
#include "editor/Timeline/EdgeTrim.h"
#include "media/MediaProbe.h"
#include "media/VideoFrameColour.h"
#include "media/audio/AudioLevelMeter.h"
#include "media/audio/AudioPreview.h"
#include "media/scrub/ScrubPreview.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>

namespace tesk {

QString Transport::requestScrubFrame(qint64 time)
{
    const Project& shown = visual();
    const int index = shown.clipAt(time);
    const Clip* clip = index >= 0 ? &shown.clips.at(index) : nullptr;
    const Asset* asset = clip ? shown.asset(clip->assetId) : nullptr;
    if (!asset) {
        m_frames->cancel();
        m_state.previewReady = false;
        return {};
    }
    const QString key
        = QString::number(m_state.currentClipIndex) + QLatin1Char(':') + clip->id + QLatin1Char(':') + asset->path;
    if (shown.virtualAsset(asset->id)) {
        m_frames->cancel();
        m_state.previewReady = false;
        return key;
    }
    m_frames->request(asset->path, shown.sourceTime(time), asset->frameRate, asset->stillImage, 1.0);
    // A cached frame is on show at once.
    m_state.previewReady = platform::samePath(m_frames->frameSource(), asset->path);
    return key;
}

void Transport::previewAtAxis(qint64 position)
{
    if (m_host->monitorFullscreen() || !m_host->projectOpen() || m_host->projectBusy() || isPlaying()
        || isAssetPreviewActive() || !project().previewAxis || m_host->recordingSound())
        return;
    const qint64 time = qBound<qint64>(0, position, m_host->playheadLimit());
    const bool first = !isAxisPreviewActive();
    if (!first && time == m_state.axisTime)
        return;
    // A scrub or a trim edge being dragged keeps the monitor.
    if (first && !handle(Event::AxisShown).accepted)
        return;
    m_state.axisTime = time;
    m_state.currentClipIndex = project().clipAt(time);

    const QString key = requestScrubFrame(time);
    const bool changed = first || key != m_state.scrubFrameKey;
    m_state.scrubFrameKey = key;

    if (project().previewAxisAudio && time < project().length()) {
        if (!m_state.axisAuditionRequested) {
            m_state.axisAuditionRequested = true;
            setAxisAudioPending(true);
            m_mix->prepare(project(), 0);
        } else if (!isAudioPreparing() && !audition().isActive()) {
            audition().start();
        }
    } else if (m_state.axisAuditionRequested) {
        audition().stop();
        m_mix->pause();
        m_state.liveAudio = false;
        m_meter->reset();
    }
    if (changed)
        emit previewChanged();
    emit previewPositionChanged();
}

void Transport::startAxisAudio()
{
    if (isAxisPreviewActive() && project().previewAxisAudio && m_state.axisTime < project().length()
        && !audition().isActive())
        audition().start();
}

// Auditions follow a moving axis at most once per timer interval, each at the axis time then.
void Transport::onAudition()
{
    if (!isAxisPreviewActive() || !project().previewAxisAudio || isAudioPreparing() || m_silentOutput
        || m_state.axisTime >= project().length())
        return;
    m_state.liveAudio = true;
    m_mix->auditionAt(m_state.axisTime);
}

void Transport::endAxisPreview()
{
    handle(Event::AxisEnded);
}

void Transport::endAxis()
{
    m_state.axisAuditionRequested = false;
    m_state.liveAudio = false;
    m_silentOutput = false;
    m_frames->cancel();
    m_state.scrubFrameKey.clear();
    m_mix->pause();
    m_meter->reset();
}

void Transport::onScrubFrame()
{
    if ((!isAxisPreviewActive() && !isScrubbing()) || m_state.previewReady)
        return;
    if (!m_frames->frameSource().isEmpty()) {
        m_state.previewReady = true;
        emit previewChanged();
    }
}

void Transport::scrubPlayhead(qint64 position)
{
    if (!m_host->projectOpen() || m_host->projectBusy())
        return;
    const qint64 time = qBound<qint64>(0, position, m_host->playheadLimit());
    const bool first = !isScrubbing();
    if (!first && time == m_playhead)
        return;
    // The scrub takes the monitor from playback, the hover axis and an asset preview too.
    if (first)
        handle(Event::ScrubMoved);
    m_playhead = time;
    m_state.currentClipIndex = project().clipAt(time);
    const QString key = requestScrubFrame(time);
    const bool changed = first || key != m_state.scrubFrameKey;
    m_state.scrubFrameKey = key;
    if (changed)
        emit previewChanged();
    emit playheadChanged();
}

void Transport::endPlayheadScrub()
{
    handle(Event::ScrubEnded);
}

void Transport::previewAsset(int index)
{
    if (m_host->projectBusy() || !m_host->projectOpen() || index < 0 || index >= project().assets.size())
        return;
    if (isAssetPreviewActive() && m_state.assetPreviewIndex == index && !sourcePlayer().source().isEmpty()) {
        sourcePlayer().setPosition(0);
        sourcePlayer().play();
        return;
    }
    const Asset asset = project().assets.at(index);
    // Playback and every transient preview end here.
    handle(Event::AssetShown);
    m_state.assetPreviewIndex = index;
    m_state.assetPreviewPending = false;
    sourcePlayer().stop();
    // Audio-only media give the monitor no picture; the output comes back for the next video.
    if (asset.audioOnly) {
        if (QObject* output = sourcePlayer().videoOutput()) {
            m_state.sourceVideoOutput = output;
            sourcePlayer().setVideoOutput(nullptr);
        }
    } else if (m_state.sourceVideoOutput && !sourcePlayer().videoOutput()) {
        sourcePlayer().setVideoOutput(m_state.sourceVideoOutput.data());
    }
    routeSourceAudio();
    sourceOutput().setMuted(false);
    sourceOutput().setVolume(1.0f);

    const bool exists = !platform::regularLocalFile(asset.path).isEmpty();
    m_state.assetPreviewPending = exists && !asset.stillImage;
    QString path = asset.path;
    if (asset.audioOnly) {
        const QString cached = MediaProbe::audioPreviewPath(asset.path);
        if (QFileInfo(cached).size() > 0)
            path = cached;
    }
    FrameColourGuard::guard(sourcePlayer().videoSink());
    // Stills are drawn by the monitor itself.
    if (!asset.stillImage && exists && sourcePlayer().open(path, nullptr))
        sourcePlayer().play();
    else
        sourcePlayer().close();
    emit previewChanged();
    emit textPreviewChanged();
    emit transportChanged();
    emit playheadChanged();
}

void Transport::routeSourceAudio()
{
    // The output the user chose, as for timeline playback.
    const QAudioDevice device = Preferences::outputDevice();
    sourceOutput().setDevice(device);
    // Qt 6.4's ffmpeg back end crashes writing to an output without a device: with no
    // device there is no sound to route.
    QAudioOutput* output = device.isNull() ? nullptr : &sourceOutput();
    if (sourcePlayer().audioOutput() != output)
        sourcePlayer().setAudioOutput(output);
}

void Transport::onSourceStatus(QMediaPlayer::MediaStatus status)
{
    if (!isAssetPreviewActive() || !m_state.assetPreviewPending || status != QMediaPlayer::LoadedMedia)
        return;
    const int index = m_state.assetPreviewIndex;
    if (index >= 0 && index < project().assets.size() && project().assets.at(index).audioOnly)
        sourcePlayer().setActiveVideoTrack(-1);
    m_state.assetPreviewPending = false;
    sourceOutput().setMuted(false);
    sourcePlayer().play();
}

void Transport::onSourceState()
{
    // Qt 6.4 players hand out no audio buffers, so the meter rests during asset previews.
    if (isAssetPreviewActive() && sourcePlayer().playbackState() != QMediaPlayer::PlayingState)
        m_meter->reset();
    emit playheadChanged();
}

void Transport::onSourceError(const QString& message)
{
    if (!isAssetPreviewActive())
        return;
    endAssetPreview();
    emit error(QStringLiteral("素材预览失败：%1").arg(message));
}

void Transport::dropAssetPreview()
{
    handle(Event::AssetEnded);
}

void Transport::endAsset()
{
    m_state.assetPreviewIndex = -1;
    m_state.assetPreviewPending = false;
    sourcePlayer().close();
}

void Transport::endAssetPreview()
{
    // A library item preview still being prepared must not open afterwards.
    ++m_state.libraryPreviewGeneration;
    if (!isAssetPreviewActive() && !m_host->libraryPreviewShown())
        return;
    m_host->dropLibraryPreview();
    m_meter->reset();
    // The end of the asset preview shows the playhead again; a library item's is no mode.
    if (isAssetPreviewActive())
        dropAssetPreview();
    else
        refreshPlayhead();
    emit previewChanged();
    emit textPreviewChanged();
}

void Transport::previewTrimFrame(const TrimPlan& plan)
{
    if (!plan.valid || m_host->projectBusy() || isPlaying() || !m_host->projectOpen())
        return;
    // The trim edge takes the monitor from the hover axis.
    if (!handle(Event::TrimShown).accepted)
        return;
    m_state.trimPreviewPlan = plan;
    m_state.trimPreviewTime = trimFrameTime(plan);
    int index = -1;
    if (plan.audio) {
        index = project().clipAt(m_state.trimPreviewTime);
    } else {
        for (int i = int(project().clips.size()) - 1; i >= 0 && index < 0; --i) {
            if (project().clips.at(i).id == plan.id)
                index = i;
        }
    }
    m_state.currentClipIndex = index;
    if (index >= 0) {
        requestTimelinePreview(m_state.trimPreviewTime, false);
        return;
    }
    // Nothing to show there: the monitor goes blank.
    m_state.previewReady = false;
    activePlayer()->pause();
    publishPreview();
}

void Transport::endTrimFrame()
{
    handle(Event::TrimEnded);
}

} // namespace tesk
