/*
 * Joins the people workers to the editor. setupPeopleWorkers passes their signals on as the
 * editor's own, and the remaining methods mostly forward to the workers or to the editor's
 * project, commit path and operation registry.
 */
#include "editor/EditorController.h"

namespace tesk {

void EditorController::setupPeopleWorkers()
{
    // The matte jobs' threads are the editor's own workers, found and waited for among its
    // children like every other.
    m_peopleWorkers.setParent(this);
    connect(&m_peopleWorkers, &PeopleWorkers::previewsChanged, this, &EditorController::visualPropertiesChanged);
    // One tracking change feeds two signals: the visual properties and the clip's transform are
    // announced separately.
    connect(&m_peopleWorkers, &PeopleWorkers::trackingChanged, this, &EditorController::visualPropertiesChanged);
    connect(&m_peopleWorkers, &PeopleWorkers::trackingChanged, this, &EditorController::clipTransformChanged);
    // changed() follows each applied matte, while the visual signal goes first and only when the
    // worker asks for it.
    connect(&m_peopleWorkers, &PeopleWorkers::matteApplied, this, [this](bool visual) {
        if (visual)
            emit visualPropertiesChanged();
        emit changed();
    });
    connect(&m_peopleWorkers, &PeopleWorkers::cutoutIdentified, this, &EditorController::followIdentifiedCutout);
}

void EditorController::warmPortraitWorker()
{
    m_peopleWorkers.warm(true);
}

int EditorController::beautyTrackingRevision() const
{
    return m_peopleWorkers.trackingRevision();
}

const QMap<QString, QString>& EditorController::portraitPreviews() const
{
    return m_peopleWorkers.portraitPreviews();
}

// This is the live project, not a snapshot. A job that needs the state it started from has to copy
// it.
const Project& EditorController::peopleProject() const
{
    return m_doc.project;
}

std::shared_ptr<ClipOperation> EditorController::peopleBeginOperation(
    const QString& clipId, const QString& kind, const QString& name)
{
    return beginClipOperation(clipId, false, kind, name);
}

void EditorController::peopleCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool keep)
{
    completeClipOperation(op, keep);
}

void EditorController::peoplePumpOperations()
{
    pumpSeparationQueue();
}

// A job passes its own key as exempt, as applyPeopleAnalysis does, or its own clip would count as
// busy and block its result.
bool EditorController::peoplePreservesBusyClips(const Project& candidate, const QString& exemptKey) const
{
    return preservesBusyClips(candidate, exemptKey);
}

bool EditorController::peopleCommit(Project candidate, const EditCommit& how)
{
    return commit(std::move(candidate), {}, how);
}

bool EditorController::peopleOperationRegistered(const std::shared_ptr<ClipOperation>& op) const
{
    return m_operations.registry.registered(op);
}

void EditorController::peopleUpdateOperation(
    const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
{
    updateClipOperation(op, stage, progress);
}

void EditorController::peopleFinishOperation(
    const std::shared_ptr<ClipOperation>& op, const QString& message, bool keep)
{
    finishClipOperation(op, message, keep);
}

// The result need not be in the project on return: applyPeopleAnalysis puts it off while the
// document is busy.
void EditorController::peopleAnalysisDone(
    const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait)
{
    applyPeopleAnalysis(op, directory, portrait);
}

bool EditorController::peopleTrackingShown(const QString& directory) const
{
    // Tracking concerns the one selected clip while the playhead rests.
    const int index = m_selection.focus.selectedClip;
    if (isPlaying() || m_selection.lists.clips.size() != 1 || index < 0 || index >= m_doc.project.clips.size())
        return false;
    // Tracking counts as shown only for the folder the clip uses now. After a new analysis has
    // replaced "visionData", the former folder no longer matches, and a clip without the setting
    // matches none.
    return m_doc.project.clips.at(index).transform.visual.value(QStringLiteral("visionData")) == QJsonValue(directory);
}

} // namespace tesk
