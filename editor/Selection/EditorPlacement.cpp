/*
 * Previews and carries out drops of library assets and moves of the selection on the timeline.
 * Preview and real action go through the same planner, which writes into a copy of the project, so
 * they differ in the commit flag and in what happens to the copy. A valid plan's copy goes to
 * commit, and a refused one reports the plan's error.
 */
#include "editor/EditorController.h"

#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/SelectionMovePlanner.h"

namespace tesk {

// The context points at the live project and its callback captures this, so it is meant for use
// during the planning call and must not outlive the controller. A busy selection counts only when
// the selection itself is being moved, not when new assets are placed.
PlacementContext EditorController::placementContext(bool moving) const
{
    PlacementContext context;
    context.selectedClips = m_selection.lists.clips;
    context.selectedAudio = m_selection.lists.audio;
    context.textsSelected = !m_selection.lists.texts.isEmpty();
    context.selectionBusy = moving && selectionBusy();
    context.preservesBusyClips = [this](const Project& candidate) { return preservesBusyClips(candidate, {}); };
    // The planner compares its target with this project, so the target has to be a separate copy.
    context.current = &m_doc.project;
    return context;
}

PlacementPlan EditorController::planPlacement(
    Project* target, const QVariantList& assets, bool moving, qint64 position, int lane, bool commit) const
{
    // The qualifier is needed: inside the class the plain name would find this member instead of
    // the free function.
    return tesk::planPlacement(target, assets, moving, position, lane, commit, placementContext(moving));
}

QVariantMap EditorController::placementPreview(
    const QVariantList& assets, bool moving, qlonglong position, int lane) const
{
    if (m_doc.busy)
        return PlacementPlan().toMap();
    // The planner writes into this throwaway copy; only the plan's map leaves the method.
    Project trial = m_doc.project;
    return planPlacement(&trial, assets, moving, position, lane, false).toMap();
}

bool EditorController::placeAssets(const QVariantList& assets, qlonglong position, int lane)
{
    if (m_doc.busy || !m_doc.editing)
        return false;
    Project planned = m_doc.project;
    const PlacementPlan plan = planPlacement(&planned, assets, false, position, lane, true);
    if (!plan.valid) {
        emit error(plan.error);
        return false;
    }
    return commit(std::move(planned), QStringLiteral("素材已放入时间线"),
        EditCommit().selecting([this] { clearClipSelection(); }));
}

bool EditorController::moveSelectionTo(qlonglong position, int lane)
{
    if (m_doc.busy || !m_doc.editing)
        return false;
    Project planned = m_doc.project;
    // No assets are passed: with moving set, the items come from the selection in the context.
    const PlacementPlan plan = planPlacement(&planned, {}, true, position, lane, true);
    if (!plan.valid) {
        emit error(plan.error);
        return false;
    }
    // Dropping the selection where it already was succeeds without a commit or a status message.
    if (planned == m_doc.project)
        return true;
    return commit(std::move(planned), QStringLiteral("已移动所选素材"));
}

// Unlike planPlacement, this takes a row with an insertion flag and an anchor, and its context
// carries the whole selection, texts included, along with its locked state. The placement context
// is nested in it with moving set.
PlacementPlan EditorController::planSelectionPlacement(
    Project* target, qint64 position, int row, bool insertion, const QString& anchor, bool commit) const
{
    SelectionMoveContext context;
    context.selection = m_selection.lists;
    context.locked = selectedItemsLocked();
    context.current = &m_doc.project;
    context.preservesBusyClips = [this](const Project& candidate) { return preservesBusyClips(candidate, {}); };
    context.placement = placementContext(true);
    return tesk::planSelectionPlacement(target, position, row, insertion, anchor, commit, context);
}

QVariantMap EditorController::selectionPlacementPreview(
    qlonglong position, int row, bool insertion, const QString& anchor) const
{
    if (!m_doc.editing || m_doc.busy)
        return PlacementPlan().toMap();
    Project trial = m_doc.project;
    return planSelectionPlacement(&trial, position, row, insertion, anchor, false).toMap();
}

// Plans with the same arguments as selectionPlacementPreview, apart from the commit flag.
bool EditorController::moveSelectionAt(qlonglong position, int row, bool insertion, const QString& anchor)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    Project planned = m_doc.project;
    const PlacementPlan plan = planSelectionPlacement(&planned, position, row, insertion, anchor, true);
    if (!plan.valid) {
        emit error(plan.error);
        return false;
    }
    if (planned == m_doc.project)
        return true;
    return commit(std::move(planned));
}

} // namespace tesk
