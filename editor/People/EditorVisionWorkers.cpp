#include "editor/EditorController.h"

namespace tesk {

void EditorController::setupPeopleWorkers()
{
    connect(&m_peopleWorkers, &PeopleWorkers::previewsChanged, this, &EditorController::visualPropertiesChanged);
    connect(&m_peopleWorkers, &PeopleWorkers::trackingChanged, this, &EditorController::visualPropertiesChanged);
    connect(&m_peopleWorkers, &PeopleWorkers::trackingChanged, this, &EditorController::clipTransformChanged);
}

void EditorController::warmPeopleWorker()
{
    m_peopleWorkers.warm(false);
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

const QProcess* EditorController::peopleWorkerProcess() const
{
    return m_peopleWorkers.process(false);
}

const QProcess* EditorController::portraitWorkerProcess() const
{
    return m_peopleWorkers.process(true);
}

bool EditorController::peopleOperationRegistered(const std::shared_ptr<ClipOperation>& op) const
{
    return m_operations.registered(op);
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

void EditorController::peopleAnalysisDone(
    const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait)
{
    applyPeopleAnalysis(op, directory, portrait);
}

bool EditorController::peopleTrackingShown(const QString& directory) const
{
    // Tracking concerns the one selected clip while the playhead rests.
    const int index = m_selected.focus.selectedClip;
    if (isPlaying() || m_selected.lists.clips.size() != 1 || index < 0 || index >= m_project.clips.size())
        return false;
    return m_project.clips.at(index).transform.visual.value(QStringLiteral("visionData")) == QJsonValue(directory);
}

} // namespace tesk
