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
    playbackTick.stop();
    auditionTimer.stop();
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

void EditorController::refreshPlayhead()
{
    timelinePosition = qBound<qint64>(0, timelinePosition, timelineLimit());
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
