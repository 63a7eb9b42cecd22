/*
 * Edits the mask shapes and matte strokes of the selected clip and answers questions about its
 * mattes. Most edits read the clip's visual settings, let a free function work out the new list
 * and store it through setClipTransform; shape edits can span several clips, so they change a copy
 * of the project and commit that. Smart strokes and cut-outs on video turn off this path into
 * identifyMatteStroke and followCutoutSelection, which can start jobs on m_peopleWorkers.
 */
#include "editor/EditorController.h"
#include "editor/People/MaskShapeEdit.h"
#include "editor/People/MatteStrokeEdit.h"
#include "model/settings/ColorGrade.h"

#include <QJsonValue>

namespace tesk {

namespace {

// The variant holds the QJsonArray itself, not a QVariantList made from it.
QVariant listValue(const QJsonArray& list)
{
    return QVariant::fromValue(list);
}

} // namespace

// The range test counts as much as the size test: it is what lets the callers use
// clips.at(selectedClip) without a check of their own.
bool EditorController::singleClipSelected() const
{
    return m_selection.lists.clips.size() == 1 && m_selection.focus.selectedClip >= 0
        && m_selection.focus.selectedClip < m_doc.project.clips.size();
}

// Needs singleClipSelected to have passed, since the index is used unchecked. Callers read plain
// names such as "maskShapes" from the answer whether or not the grade's mask is being edited.
QJsonObject EditorController::scopedMatteView() const
{
    const QJsonObject& visual = m_doc.project.clips.at(m_selection.focus.selectedClip).transform.visual;
    return m_canvas.gradingMask ? colorMaskSettings(visual) : visual;
}

QString EditorController::editMaskShape(const QString& action, const QString& id, const QString& value)
{
    if (!m_doc.editing || m_doc.busy || m_selection.lists.clips.isEmpty() || selectionBusy() || selectedItemsLocked())
        return {};
    // The edit runs on a copy, so a refusal at the third of three clips leaves nothing of the
    // first two in the document.
    Project candidate = m_doc.project;
    const MaskShapeRequest request{action, id, value, newId(), m_canvas.gradingMask};
    const std::optional<QString> result = editMaskShapes(candidate, m_selection.lists.clips, request);
    if (!result)
        return {};
    // Enabling a mask that is already on and has shapes changes nothing: the id is still answered,
    // but there is no commit and no signal.
    if (candidate == m_doc.project)
        return *result;
    if (!commit(std::move(candidate), {},
            EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller)))
        return {};
    // The commit was told that the caller announces, so the signals go out here, and only once it
    // has succeeded.
    emit visualPropertiesChanged();
    emit selectionChanged();
    emit historyChanged();
    emit changed();
    return *result;
}

// Shape, index and coordinates are tested in moveMaskPointIn; when it answers none, nothing is
// written.
bool EditorController::moveMaskPoint(const QString& id, int index, double x, double y)
{
    if (!singleClipSelected())
        return false;
    const QJsonArray shapes = scopedMatteView().value(QLatin1String("maskShapes")).toArray();
    const std::optional<QJsonArray> moved = moveMaskPointIn(shapes, id, index, x, y);
    if (!moved)
        return false;
    return setClipTransform({{QStringLiteral("maskShapes"), listValue(*moved)}});
}

bool EditorController::appendMatteStroke(
    const QString& target, const QString& tool, const QVariantList& points, double size, bool restart)
{
    if (!singleClipSelected() || !matteTool(tool))
        return false;
    const std::optional<QJsonArray> converted = matteStrokePoints(points);
    if (!converted)
        return false;
    // The stroke carries a time worked out from the playhead and the clip's start on the timeline,
    // so both are read before it is built.
    const int index = m_selection.focus.selectedClip;
    const qint64 time = matteReferenceTime(m_doc.project.clips.at(index), m_doc.project.startOf(index), playhead());
    const std::optional<QJsonObject> stroke = matteStroke(tool, *converted, size, time);
    if (!stroke)
        return false;
    // A smart stroke is stored once the object under it is found.
    if (smartMatteTool(tool))
        return identifyMatteStroke(target, *stroke);
    const std::optional<MatteStrokePatch> patch
        = appendMatteStrokeTo(scopedMatteView(), target, tool, *stroke, restart);
    if (!patch)
        return false;
    QVariantMap values{{patch->key, listValue(patch->list)}};
    // New cut-out strokes take back the applied state in the same call as the list, so the flag
    // does not outlive the strokes it was set for.
    if (patch->cutout)
        values.insert(QStringLiteral("cutoutApplied"), false);
    return setClipTransform(values);
}

// True can mean that a job has started as well as that the cut-out is applied. Waiting smart
// strokes come first, then video, then stills.
bool EditorController::applyCustomCutout()
{
    if (!singleClipSelected())
        return false;
    const QJsonObject view = scopedMatteView();
    if (!view.value(QLatin1String("cutoutEnabled")).toBool(false))
        return false;
    const QJsonArray strokes = view.value(QLatin1String("cutoutStrokes")).toArray();
    // The first smart stroke without a "mask" ends the call. For a video, followIdentifiedCutout
    // comes back to this method after the identification.
    for (const QJsonValue& value : strokes) {
        const QJsonObject stroke = value.toObject();
        // A smart stroke still waits for the object under it: that comes first, then the cut-out
        // applies.
        if (stroke.value(QLatin1String("smart")).toBool(false) && !stroke.contains(QLatin1String("mask")))
            return identifyMatteStroke(QStringLiteral("cutout"), QJsonObject{{QStringLiteral("upgrade"), true}});
    }
    // A clip whose asset is not found goes on to the test for stills below.
    const Asset* asset = m_doc.project.asset(m_doc.project.clips.at(m_selection.focus.selectedClip).assetId);
    if (asset && !asset->stillImage)
        return followCutoutSelection();
    // At least one stroke must add something: a list of erasing strokes alone, or an empty one,
    // answers false.
    for (const QJsonValue& value : strokes) {
        if (!value.toObject().value(QLatin1String("erase")).toBool(false))
            return setClipTransform({{QStringLiteral("cutoutApplied"), true}});
    }
    return false;
}

QVariantList EditorController::maskGuide(
    const QVariantMap& shape, const QVariantMap& values, int width, int height) const
{
    return maskGuidePolygons(QJsonObject::fromVariantMap(shape), QJsonObject::fromVariantMap(values), width, height);
}

std::optional<MatteOverlayInputs> EditorController::peopleMatteInputs(const QString& target) const
{
    if (!singleClipSelected())
        return std::nullopt;
    return matteOverlayInputs(m_doc.project, m_selection.focus.selectedClip, target, m_canvas.gradingMask, playhead());
}

QVariantMap EditorController::cutoutBounds() const
{
    return m_peopleWorkers.cutoutBounds();
}

QString EditorController::matteDraft(const QString& target) const
{
    return m_peopleWorkers.matteDraft(target);
}

const MatteOverlay& EditorController::matteOverlay() const
{
    return m_peopleWorkers.matteOverlay();
}

} // namespace tesk
