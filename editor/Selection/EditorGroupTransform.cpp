#include "editor/EditorController.h"
#include "editor/Selection/GroupTransform.h"

namespace tesk {

QVariantMap EditorController::selectionBounds() const
{
    if (transport.assetPreviewActive)
        return {};
    return selectionBoundsOf(project, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, timelinePosition);
}

bool EditorController::beginSelectionTransform()
{
    if (busy || !editing || selectionInfo().value(QStringLiteral("locked")).toBool())
        return false;
    const QVariantMap bounds = selectionBounds();
    if (bounds.value(QStringLiteral("count")).toInt() < 2)
        return false;
    if (isPlaying())
        stopPlayback();
    beginClipTransform();
    selection.groupTransformPivot
        = QPointF(bounds.value(QStringLiteral("x")).toDouble() + bounds.value(QStringLiteral("width")).toDouble() / 2,
            bounds.value(QStringLiteral("y")).toDouble() + bounds.value(QStringLiteral("height")).toDouble() / 2);
    selection.groupTransformSnapshots = selectionTransformEntries(
        project, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, timelinePosition);
    return true;
}

bool EditorController::transformSelection(double scale, double rotation, double dx, double dy)
{
    if (selection.groupTransformSnapshots.size() < 2 || !transformDragActive || busy
        || selectionInfo().value(QStringLiteral("locked")).toBool())
        return false;
    Project candidate = project;
    if (!transformedSelection(
            candidate, selection.groupTransformSnapshots, selection.groupTransformPivot, scale, rotation, dx, dy))
        return false;
    if (!candidate.valid())
        return false;
    if (candidate == project)
        return true;
    rememberTransformChange();
    project = candidate;
    emit visualPropertiesChanged();
    emit textPreviewChanged();
    emit historyChanged();
    return true;
}

void EditorController::endSelectionTransform()
{
    selection.groupTransformSnapshots.clear();
    endClipTransform();
}

} // namespace tesk
