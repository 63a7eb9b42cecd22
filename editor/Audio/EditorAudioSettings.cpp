#include "editor/Audio/AudioPresets.h"
#include "editor/Audio/AudioSettingsEdit.h"
#include "editor/Audio/AudioSettingsView.h"
#include "editor/EditorController.h"
#include "model/settings/AudioSettings.h"

#include <QJsonObject>

namespace tesk {

QVariantMap EditorController::audioSettings() const
{
    return audioInspectorMap(m_doc.project, m_selection.lists, playhead(), selectedItemsLocked());
}

bool EditorController::selectedAudioTarget(bool& music, int& index) const
{
    AudioTarget target;
    const bool found = tesk::selectedAudioTarget(m_doc.project, m_selection.lists, &target);
    music = target.music;
    index = target.index;
    return found;
}

bool EditorController::setAudioSettings(const QVariantMap& values)
{
    if (!m_doc.editing || m_doc.busy || selectedItemsLocked())
        return false;
    Project candidate = m_doc.project;
    bool different = false;
    if (!editAudioSettings(candidate, m_selection.lists, playhead(), AudioSettingsPatch::fromMap(values), &different))
        return false;
    if (!different)
        return true;
    if (isPlaying())
        stopPlayback();
    // The commit refuses what the project cannot hold. Inside a drag only the first change
    // records an undo point, and the drag announces `changed` at its end. What a drag step
    // changes is heard, not seen, so the monitor keeps its frame; ending a separation may put
    // another asset on the clip, and that is sought again.
    const bool recording = !(m_canvas.transformDragActive && m_canvas.transformDragRecorded);
    EditCommit how = EditCommit().inGesture().announcing(EditCommit::Announce::Caller);
    if (m_canvas.transformDragActive && !values.contains(QStringLiteral("separationEnabled")))
        how.refreshing(EditCommit::Refresh::Nothing);
    if (!commit(std::move(candidate), {}, how))
        return false;
    // `changed` fans out to the selection, the fades and the history, which bring the audio page
    // along. A drag step announces until the drag's end only what it changed: the audio page,
    // the fades when it moved them (which bring the page along) and the history when it grew.
    if (m_canvas.transformDragActive) {
        if (values.contains(QStringLiteral("fadeIn")) || values.contains(QStringLiteral("fadeOut")))
            emit clipFadesChanged();
        else
            emit audioSettingsChanged();
        if (recording)
            emit historyChanged();
    } else {
        emit changed();
    }
    return true;
}

bool EditorController::resetAudioSettings(const QString& group)
{
    if (group == QLatin1String("separation")) {
        const bool separated = audioSettings().value(QStringLiteral("separationEnabled")).toBool();
        const bool ownGesture = !m_canvas.transformDragActive;
        if (ownGesture)
            beginClipTransform();
        bool ok = setAudioSettings({{QStringLiteral("separationEnabled"), false}});
        if (ok && separated)
            ok = setAudioSettings({{QStringLiteral("separationEnabled"), true}});
        if (ownGesture)
            endClipTransform();
        return ok;
    }
    const QJsonObject patch = audioResetPatch(group);
    if (patch.isEmpty())
        return false;
    const Project before = m_doc.project;
    if (!setAudioSettings(patch.toVariantMap()))
        return false;
    Project cleared = m_doc.project;
    if (dropAudioKeyframes(cleared, m_selection.lists, patch.keys())) {
        // The keyframes join the undo point the values just recorded; when the values were
        // already the defaults, their removal records one of its own so it can be undone.
        if (m_doc.project == before) {
            if (!commit(std::move(cleared), {},
                    EditCommit()
                        .inGesture()
                        .refreshing(EditCommit::Refresh::Nothing)
                        .announcing(EditCommit::Announce::Caller)))
                return false;
        } else {
            m_doc.project = std::move(cleared);
        }
    }
    emit changed();
    return true;
}

bool EditorController::restoreClipAudio()
{
    if (!m_doc.editing || m_doc.busy || m_selection.lists.clips.size() != 1 || !m_selection.lists.audio.isEmpty()
        || !m_selection.lists.texts.isEmpty() || selectedItemsLocked())
        return false;
    Project candidate = m_doc.project;
    return restoreDetachedSound(candidate, m_selection.lists.clips.constFirst()) && commit(std::move(candidate));
}

bool EditorController::toggleAudioKeyframes(const QString& group)
{
    if (!m_doc.editing || m_doc.busy || selectedItemsLocked()
        || !audioSettings().value(QStringLiteral("canKeyframe")).toBool())
        return false;
    const QStringList keys = audioGroupKeys(group);
    if (keys.isEmpty())
        return false;
    const bool on = !audioKeyframeAt(group);
    Project candidate = m_doc.project;
    toggleAudioKeyframesIn(candidate, m_selection.lists, playhead(), keys, on);
    return commit(std::move(candidate), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

bool EditorController::audioKeyframeAt(const QString& group) const
{
    return audioSettings().value(QStringLiteral("canKeyframe")).toBool()
        && audioKeyframesAt(m_doc.project, m_selection.lists, playhead(), audioGroupKeys(group));
}

QVariantList EditorController::audioPresetCatalog(const QString& kind) const
{
    return tesk::audioPresetCatalog(kind);
}

} // namespace tesk
