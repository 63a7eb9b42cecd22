/*
 * Reports track flags and fades to the timeline, commits gain and fade edits, and brings playback
 * up to date after a change. The edits work on a copy through the helpers of PlaybackStates and
 * commit it only if it differs from the current project. A gain edit uses a plain commit, while a
 * fade edit keeps playback running and then does its own signalling through
 * applyPlaybackStateChange.
 */
#include "editor/EditorController.h"

#include "editor/Timeline/PlaybackStates.h"
#include "editor/Transport/PlayerDecisions.h"

namespace tesk {

QVariantMap EditorController::playbackStates() const
{
    return playbackStatesOf(m_doc.project);
}

QVariantMap EditorController::clipFades() const
{
    return clipFadesOf(m_doc.project);
}

bool EditorController::setClipGain(const QString& id, bool audio, double decibels)
{
    if (clipBusy(id) || m_doc.busy || m_recording.active || !m_doc.editing)
        return false;
    const std::optional<double> gain = gainForDecibels(decibels);
    if (!gain)
        return false;
    Project candidate = m_doc.project;
    // The helper answers true once it finds the clip, even if the volume was already that value,
    // so the comparison is what stops an edit without effect.
    if (!setClipGainIn(candidate, id, audio, *gain) || candidate == m_doc.project)
        return false;
    return commit(std::move(candidate));
}

bool EditorController::setClipFades(const QString& id, bool audio, qlonglong fadeIn, qlonglong fadeOut)
{
    if (clipBusy(id) || !m_doc.editing || m_doc.busy || m_recording.active || fadeIn < 0 || fadeOut < 0)
        return false;
    Project candidate = m_doc.project;
    if (audio ? candidate.music.isEmpty() : candidate.clips.isEmpty())
        return false;
    if (!setClipFadesIn(candidate, id, audio, fadeIn, fadeOut) || candidate == m_doc.project)
        return false;
    // Dragging a fade handle lets playback go on.
    if (!commit(std::move(candidate), {},
            EditCommit()
                .keepPlaying()
                .refreshing(EditCommit::Refresh::Nothing)
                .announcing(EditCommit::Announce::Caller)))
        return false;
    // The commit was told that its caller announces, so the signals must come from here. Audio
    // true and visual false updates the mix and leaves the monitor picture alone.
    emit clipFadesChanged();
    if (audio)
        emit selectionChanged();
    applyPlaybackStateChange(true, false);
    return true;
}

void EditorController::applyPlaybackStateChange(bool audio, bool visual)
{
    // With neither flag set there is nothing to do for mix or monitor: only the signals go out.
    if (!audio && !visual) {
        emit playbackStateChanged();
        emit selectionChanged();
        emit historyChanged();
        emit statusChanged();
        emit taskChanged();
        return;
    }
    const PlaybackFollowUp followUp = playbackFollowUp(audio, visual,
        {m_transport.isPlaying(), m_transport.liveAudio(), m_audioPreview.isReady(), m_timelineTools.refreshPending});
    if (followUp.restartMixTimer)
        m_transport.mixRefresh().start();
    if (followUp.updateLiveMix)
        m_audioPreview.updateLive(m_doc.project);
    if (followUp.scheduleRefresh) {
        m_timelineTools.refreshPending = true;
        // The zero timer runs once control is back in the event loop. refreshPending stays set
        // until then, so several changes in one turn share a single refresh.
        QTimer::singleShot(0, this, [this] {
            m_timelineTools.refreshPending = false;
            // Editing may have ended between the scheduling and this call.
            if (m_doc.editing)
                m_transport.refreshFrame();
        });
    }
    if (followUp.refreshNow)
        m_transport.refreshFrame();
    emit playbackStateChanged();
    emit historyChanged();
    emit statusChanged();
    emit taskChanged();
}

} // namespace tesk
