/*
 * Starts the jobs that follow a mask shape or a cut-out through a clip. Each method checks that
 * the selection may be edited, has a free function build a start record from the document and the
 * playhead, and passes that record to m_peopleWorkers.
 */
#include "editor/EditorController.h"
#include "editor/People/CutoutFollowing.h"
#include "editor/People/MaskTracking.h"

namespace tesk {

bool EditorController::startMaskTracking(const QString& id, int direction)
{
    if (!m_doc.editing || m_doc.busy || !singleClipSelected() || selectedItemsLocked())
        return false;
    const std::optional<masktracking::TrackStart> start = masktracking::trackingStart(
        m_doc.project, m_selection.focus.selectedClip, id, direction, m_canvas.gradingMask, playhead());
    return start && m_peopleWorkers.trackMask(*start);
}

bool EditorController::followCutoutSelection()
{
    if (!m_doc.editing || m_doc.busy || !singleClipSelected() || selectedItemsLocked())
        return false;
    const std::optional<cutoutfollow::FollowStart> start
        = cutoutfollow::followStart(m_doc.project, m_selection.focus.selectedClip, playhead());
    if (!start)
        return false;
    // When the start record says the cut-out is already tracked, only the flag is set and no job
    // runs.
    if (start->tracked)
        return setClipTransform({{QStringLiteral("cutoutApplied"), true}});
    return m_peopleWorkers.followCutout(*start);
}

} // namespace tesk
