#include "editor/EditorController.h"

namespace tesk {

void EditorController::setPreviewQuality(int quality)
{
    scrubPreview.setQuality(quality);
}

// Ends everything transient in the monitor. The playback clock and the
// players join this when the transport is built.
void EditorController::stopPlayback()
{
    const bool wasPlaying = transport.playing;
    const bool previewShown = transport.axisPreviewActive || transport.scrubbing || transport.trimPreviewActive;
    if (wasPlaying)
        audioPreview.pause();
    transport.playing = false;
    transport.axisPreviewActive = false;
    transport.axisAuditionRequested = false;
    transport.scrubbing = false;
    transport.trimPreviewActive = false;
    transport.trimPreviewPlan.clear();
    warmPlayer->stop();
    if (wasPlaying || previewShown) {
        emit transportChanged();
        emit previewChanged();
        emit playheadChanged();
    }
}

void EditorController::seekTimeline(qlonglong position)
{
    if (transport.assetPreviewActive || libraryPreviewActive) {
        // Leaves the asset preview without announcing it: the seek announces.
        ++transport.libraryPreviewGeneration;
        transport.assetPreviewActive = false;
        libraryPreviewActive = false;
        sourcePlayer.stop();
        sourcePlayer.setSource(QUrl());
    }
    if (!editing || busy)
        return;
    if (transport.playing || transport.axisPreviewActive || transport.trimPreviewActive || transport.audioPreparing)
        stopPlayback();

    const qint64 time = qBound<qint64>(0, position, timelineLimit());
    const int clip = project.clips.isEmpty() || time >= project.length() ? -1 : project.clipAt(time);
    if (clip < 0) {
        transport.currentClipIndex = -1;
        transport.previewReady = false;
        timelinePosition = time;
        activePlayer->pause();
        emit previewChanged();
        emit playheadChanged();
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

// The frame request belongs to the timeline video player, which is not
// built yet; until then the monitor keeps its picture.
void EditorController::requestTimelinePreview(qint64, bool)
{
}

void EditorController::refreshPlayhead()
{
    seekTimeline(timelinePosition);
}

void EditorController::endAssetPreview()
{
    ++transport.libraryPreviewGeneration;
    if (!transport.assetPreviewActive && !libraryPreviewActive)
        return;
    transport.assetPreviewActive = false;
    libraryPreviewActive = false;
    sourcePlayer.stop();
    emit previewChanged();
}

void EditorController::onOutputDeviceChanged()
{
    sourceOutput.setDevice(Preferences::outputDevice());
}

} // namespace tesk
