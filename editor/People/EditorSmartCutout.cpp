/*
 * Has the object under a smart stroke identified by m_peopleWorkers and, once that is done for a
 * cut-out on a video, takes up applyCustomCutout again from the event loop.
 */
#include "editor/EditorController.h"
#include "editor/People/SmartCutout.h"

#include <QTimer>

namespace tesk {

bool EditorController::identifyMatteStroke(const QString& target, const QJsonObject& request)
{
    if (!m_doc.editing || !singleClipSelected() || selectedItemsLocked() || m_doc.busy)
        return false;
    const std::optional<smartcutout::SmartStart> start
        = smartcutout::smartStart(m_doc.project, m_selection.focus.selectedClip, playhead(), request);
    return start && m_peopleWorkers.identifyStroke(*start, target, request, m_canvas.gradingMask);
}

void EditorController::followIdentifiedCutout(const QString& clipId)
{
    // The identified cut-out goes on to follow its object over a video.
    QTimer::singleShot(0, this, [this, clipId] {
        // The selection can move on before this runs, so the follow starts only if the same clip
        // is still the single one selected. A still has no motion to follow.
        const Asset* source = selectedSource();
        if (singleClipSelected() && m_doc.project.clips.at(m_selection.focus.selectedClip).id == clipId && source
            && !source->stillImage)
            applyCustomCutout();
    });
}

} // namespace tesk
