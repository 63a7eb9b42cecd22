#include "editor/EditorController.h"

#include "editor/Timeline/PlaybackStates.h"

namespace tesk {

QVariantMap EditorController::playbackStates() const
{
    return playbackStatesOf(project);
}

QVariantMap EditorController::clipFades() const
{
    return clipFadesOf(project);
}

bool EditorController::setClipGain(const QString& id, bool audio, double decibels)
{
    if (clipBusy(id) || busy || recording || !editing)
        return false;
    const std::optional<double> gain = gainForDecibels(decibels);
    if (!gain)
        return false;
    Project candidate = project;
    if (!setClipGainIn(candidate, id, audio, *gain) || !candidate.valid() || candidate == project)
        return false;
    remember();
    project = candidate;
    emit changed();
    refreshPlayhead();
    return true;
}

bool EditorController::setClipFades(const QString& id, bool audio, qlonglong fadeIn, qlonglong fadeOut)
{
    if (clipBusy(id) || !editing || busy || recording || fadeIn < 0 || fadeOut < 0)
        return false;
    Project candidate = project;
    if (audio ? candidate.music.isEmpty() : candidate.clips.isEmpty())
        return false;
    if (!setClipFadesIn(candidate, id, audio, fadeIn, fadeOut) || candidate == project || !candidate.valid())
        return false;
    // Dragging a fade handle lets playback go on.
    pushHistory(captureHistory());
    project = candidate;
    emit clipFadesChanged();
    if (audio)
        emit selectionChanged();
    applyPlaybackStateChange(true, false);
    return true;
}

void EditorController::applyPlaybackStateChange(bool audio, bool visual)
{
    if (!audio && !visual) {
        emit playbackStateChanged();
        emit selectionChanged();
        emit historyChanged();
        emit statusChanged();
        emit taskChanged();
        return;
    }
    const PlaybackFollowUp followUp = playbackFollowUp(
        audio, visual, {transport.playing, transport.liveAudio, audioPreview.isReady(), timelineTools.refreshPending});
    if (followUp.restartMixTimer)
        mixRefreshTimer.start();
    if (followUp.updateLiveMix)
        audioPreview.updateLive(project);
    if (followUp.scheduleRefresh) {
        timelineTools.refreshPending = true;
        QTimer::singleShot(0, this, [this] {
            timelineTools.refreshPending = false;
            if (editing)
                refreshPlaybackFrame();
        });
    }
    if (followUp.refreshNow)
        refreshPlaybackFrame();
    emit playbackStateChanged();
    emit historyChanged();
    emit statusChanged();
    emit taskChanged();
}

// The same source frame is redrawn with the new flags; another clip under
// the playhead needs a new frame.
void EditorController::refreshPlaybackFrame()
{
    transport.currentClipIndex = project.clipAt(timelinePosition);
    const Project& shown = visualProject();
    const int index = shown.clipAt(timelinePosition);
    const QString key = index >= 0 && index < shown.clips.size()
        ? shown.clips.at(index).id + QLatin1Char(':') + shown.clips.at(index).assetId
        : QString();
    if (key == transport.lastPreviewKey)
        emit previewChanged();
    else
        requestTimelinePreview(timelinePosition, transport.playing);
    warmFollowingVideo();
}

} // namespace tesk
