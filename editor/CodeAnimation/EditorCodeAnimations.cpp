/*
 * Joins the editor and its code-animation controller in both directions. Editor signals are
 * relayed into one feed, and the controller's frame changes go on to the monitor; the remaining
 * methods answer from the open document, the selection and playback. The controller has to be made
 * before the wiring runs.
 */
#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"

namespace tesk {

void EditorController::setupCodeAnimations()
{
    connect(this, &EditorController::changed, &m_codeAnimation.feed, &CodeAnimationSignals::changed);
    connect(this, &EditorController::selectionChanged, &m_codeAnimation.feed, &CodeAnimationSignals::selectionChanged);
    connect(this, &EditorController::previewPositionChanged, &m_codeAnimation.feed,
        &CodeAnimationSignals::previewPositionChanged);
    connect(this, &EditorController::visualPropertiesChanged, &m_codeAnimation.feed,
        &CodeAnimationSignals::visualPropertiesChanged);
    // The controller is the sender here: were it still null, this connect would fail and the
    // monitor would miss new frames.
    connect(m_codeAnimation.controller, &CodeAnimations::frameChanged, &m_monitorFeed,
        &MonitorSignals::codeAnimationFrameChanged);
}

// The destructor nulls the controller, so a late request gets a null image.
QImage EditorController::monitorCodeAnimationFrame(const QString& clipId) const
{
    return m_codeAnimation.controller ? m_codeAnimation.controller->frame(clipId) : QImage();
}

bool EditorController::animationEditing() const
{
    return isEditing();
}

bool EditorController::animationBusy() const
{
    return isBusy();
}

// A reference to the live document, not a copy: its content changes with later edits.
const Project& EditorController::animationProject() const
{
    return m_doc.project;
}

QString EditorController::animationProjectPath() const
{
    return m_doc.path;
}

QString EditorController::animationSoleSelectedClip() const
{
    const SelectionLists& lists = m_selection.lists;
    // One main clip and nothing else: clips [2] can give an id, [2, 5] or an added text gives an
    // empty string.
    if (lists.clips.size() != 1 || !lists.audio.isEmpty() || !lists.texts.isEmpty())
        return {};
    const int index = lists.clips.constFirst();
    // The selection holds positions, not ids, so one outside the clip list also yields an empty
    // string.
    return index >= 0 && index < m_doc.project.clips.size() ? m_doc.project.clips.at(index).id : QString();
}

bool EditorController::animationPlaying() const
{
    return isPlaying();
}

void EditorController::animationStopPlayback()
{
    stopPlayback();
}

qint64 EditorController::animationPlayhead() const
{
    return playhead();
}

qint64 EditorController::animationPreviewPosition() const
{
    return previewPosition();
}

const Project& EditorController::animationVisualProject() const
{
    return visualProject();
}

bool EditorController::animationCommit(const Project& candidate, bool newUndoPoint)
{
    // Edits of one clip in quick succession join the undo point of the first.
    return commit(candidate, {}, newUndoPoint ? EditCommit() : EditCommit().unrecorded());
}

bool EditorController::animationLibraryAction(const QVariantMap& request)
{
    return libraryAction(request);
}

// The same feed that setupCodeAnimations relays into.
CodeAnimationSignals& EditorController::animationSignals()
{
    return m_codeAnimation.feed;
}

} // namespace tesk
