#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Selection/ClipTransformEdit.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/VisualSettings.h"

namespace tesk {

QVariantMap EditorController::clipTransform() const
{
    const ClipTransform current = transformAtPlayhead(project, selectedClip, timelinePosition);
    if (canvas.gradingMask) {
        QVariantMap map = mapTransform(current);
        const QJsonObject mask = colorMaskSettings(transformJson(current));
        for (auto it = mask.constBegin(); it != mask.constEnd(); ++it) {
            const bool list = it.key() == QLatin1String("maskShapes");
            map.insert(it.key(), list ? QVariant(sharedMatteList(it.value().toArray())) : it.value().toVariant());
        }
        map.insert(QStringLiteral("mixed"), QStringList());
        return map;
    }
    if (selection.clipTransformValid)
        return selection.clipTransformCache;
    QVariantMap map = mapTransform(current);
    QStringList mixed;
    for (const int index : selectedClipIndices) {
        if (index == selectedClip || index < 0 || index >= project.clips.size())
            continue;
        addMixedKeys(map, mapTransform(transformAtPlayhead(project, index, timelinePosition)), mixed);
    }
    map.insert(QStringLiteral("mixed"), mixed);
    selection.clipTransformCache = map;
    selection.clipTransformValid = true;
    return map;
}

bool EditorController::setClipTransform(const QVariantMap& values)
{
    if (values.contains(QStringLiteral("gradeFilterLayer"))) {
        const bool filter = values.value(QStringLiteral("gradeFilterLayer")).toBool();
        for (const int index : selectedClipIndices) {
            if (index < 0 || index >= project.clips.size()
                || (project.clips.at(index).trackKind() == QLatin1String("filter")) != filter)
                return false;
        }
    }
    if (!canvas.gradingMask)
        return setScopedClipTransform(values);
    QVariantMap rewritten;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        rewritten.insert(scopedMaskKey(it.key()), it.value());
    return setScopedClipTransform(rewritten);
}

void EditorController::rememberTransformChange()
{
    if (!(transformDragActive && transformDragRecorded))
        remember();
    if (transformDragActive)
        transformDragRecorded = true;
}

bool EditorController::setScopedClipTransform(const QVariantMap& values)
{
    if (!selectedClipIndices.isEmpty() && !selectedTextIds.isEmpty() && selectedAudioIndices.isEmpty())
        return setCombinedTransform(values);
    if (!editing || busy || selectedClip < 0 || selectedClip >= project.clips.size() || !selectedAudioIndices.isEmpty()
        || !selectedTextIds.isEmpty())
        return false;
    if (values.contains(QStringLiteral("gradeAdjustmentLayer"))) {
        const bool adjustment = values.value(QStringLiteral("gradeAdjustmentLayer")).toBool();
        for (const int index : selectedClipIndices) {
            if (index < 0 || index >= project.clips.size()
                || project.clips.at(index).transform.visual.value(QLatin1String("gradeAdjustmentLayer")).toBool(false)
                    != adjustment)
                return false;
        }
    }
    ClipTransformRequest request;
    request.values = values;
    request.playhead = timelinePosition;
    request.switchOff = switchOffRequest(values);
    QList<std::shared_ptr<ClipOperation>> ending;
    if (selectionBusy()) {
        if (!request.switchOff)
            return false;
        for (const int index : selectedClipIndices) {
            if (index < 0 || index >= project.clips.size())
                continue;
            const auto found = operations.constFind(project.timelineId + QLatin1Char(':') + project.clips.at(index).id);
            if (found == operations.constEnd())
                continue;
            if (found.value()->kind != QLatin1String("visualProcessing"))
                return false;
            ending.append(found.value());
        }
    }
    request.targets = selectedClipIndices.isEmpty() ? QList<int>{selectedClip} : selectedClipIndices;
    request.videoOnly = selectionInfo().value(QStringLiteral("videoOnly")).toBool();

    ClipTransformOutcome outcome = clipTransformRefusal(project, request);
    Project candidate = project;
    if (outcome.accepted) {
        if (isPlaying())
            stopPlayback();
        outcome = editClipTransforms(candidate, request);
    }
    if (!outcome.accepted) {
        if (!outcome.error.isEmpty())
            emit error(translated(outcome.error));
        if (!outcome.status.isEmpty())
            setStatus(outcome.status);
        return false;
    }
    if (candidate == project)
        return true;
    if (!candidate.valid()) {
        emit error(translated(QStringLiteral("变换超出可用范围，请减小数值。")));
        return false;
    }
    rememberTransformChange();
    project = candidate;
    for (const std::shared_ptr<ClipOperation>& op : ending)
        finishClipOperation(op, QString(), false);
    if (outcome.assetChanged)
        seekTimeline(timelinePosition);
    emit visualPropertiesChanged();
    emit selectionChanged();
    emit historyChanged();
    emit statusChanged();
    if (!transformDragActive)
        emit changed();
    return true;
}

bool EditorController::setCombinedTransform(const QVariantMap& values)
{
    if (!editing || busy || selectionInfo().value(QStringLiteral("locked")).toBool())
        return false;
    Project candidate = project;
    if (!editCombinedTransforms(candidate, selectedClipIndices, selectedTextIds, values, timelinePosition))
        return false;
    if (!candidate.valid() || !preservesBusyClips(candidate, QString()))
        return false;
    if (candidate == project)
        return true;
    if (isPlaying())
        stopPlayback();
    rememberTransformChange();
    project = candidate;
    emit changed();
    return true;
}

} // namespace tesk
