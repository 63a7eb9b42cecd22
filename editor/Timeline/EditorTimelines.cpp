#include "editor/EditorController.h"

#include "editor/Timeline/CompoundRefresh.h"
#include "editor/Timeline/Timelines.h"

namespace tesk {

QVariantList EditorController::timelines() const
{
    return timelineTabs(project, interfaceTimelineNaming());
}

void EditorController::enterTimeline(const Project& candidate)
{
    remember();
    project = candidate;
    timelinePosition = 0;
    clearClipSelection();
    restoreSelection();
    emit projectEntered();
}

bool EditorController::addTimeline()
{
    if (busy || recording || !editing || project.otherTimelines.size() >= kMaxTimelines - 1)
        return false;
    endAssetPreview();
    Project candidate = project;
    if (!addTimelineTo(&candidate))
        return false;
    enterTimeline(candidate);
    setStatus(QStringLiteral("已添加时间线"));
    return true;
}

bool EditorController::switchTimeline(const QString& id)
{
    if (busy || recording || id == project.timelineId)
        return false;
    Project candidate;
    QJsonObject left;
    QString message;
    if (!switchedTimeline(project, id, &candidate, &left, &message)) {
        if (!message.isEmpty())
            emit error(message);
        return false;
    }
    if (refreshCompound(candidate, left))
        return true;
    if (!candidate.valid())
        return false;
    enterTimeline(candidate);
    setStatus(QStringLiteral("已切换时间线"));
    return true;
}

bool EditorController::manageTimeline(const QString& id, const QString& action, const QString& name)
{
    if (busy || recording || !editing)
        return false;
    if (action == QLatin1String("delete")) {
        for (const std::shared_ptr<ClipOperation>& op : std::as_const(operations)) {
            if (op->timelineId == id)
                return false;
        }
    }
    Project candidate = project;
    const TimelineEdit edit = editTimeline(&candidate, id, action, name, interfaceTimelineNaming());
    if (!edit.done)
        return false;
    if (edit.currentReplaced) {
        endAssetPreview();
        enterTimeline(candidate);
    } else {
        remember();
        project = candidate;
    }
    emit changed();
    return true;
}

bool EditorController::manageTimeline(const QString& id, const QString& action)
{
    return manageTimeline(id, action, {});
}

bool EditorController::refreshCompound(Project candidate, const QJsonObject& left)
{
    if (!refreshCompoundAssets(&candidate, left))
        return false;
    if (!candidate.valid()) {
        emit error(QString::fromUtf8(kCompoundTooShort));
        return true;
    }
    endAssetPreview();
    enterTimeline(candidate);
    return true;
}

} // namespace tesk
