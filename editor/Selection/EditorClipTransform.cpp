/*
 * Reads and writes the placement and visual settings of the selected clips. Reads give the focused
 * clip's transform at the playhead, and outside grading-mask mode the plain result stays cached
 * while clipTransformValid holds. Writes pass from setClipTransform, which checks the layer kind
 * and rewrites keys for the mask mode, to setScopedClipTransform, which edits a copy of the
 * project and adopts it only after the checks pass. A selection of clips and texts together takes
 * a separate path through commit.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Selection/ClipTransformEdit.h"
#include "editor/Selection/SelectionSummary.h"
#include "model/ProjectValidAfter.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/VisualSettings.h"

namespace tesk {

// The map describes the focused clip; "mixed" collects the keys addMixedKeys reports when the
// other selected clips are compared with it.
QVariantMap EditorController::clipTransform() const
{
    const ClipTransform current
        = transformAtPlayhead(m_doc.project, m_selection.focus.selectedClip, m_transport.playhead());
    // This branch returns before the cache is looked at, so the grading mask's values are neither
    // stored in the cache nor hidden by it. "mixed" is left empty here because the other selected
    // clips are not compared.
    if (m_canvas.gradingMask) {
        QVariantMap map = mapTransform(current);
        const QJsonObject mask = colorMaskSettings(transformJson(current));
        for (auto it = mask.constBegin(); it != mask.constEnd(); ++it) {
            const bool list = it.key() == QLatin1String("maskShapes");
            map.insert(it.key(), list ? QVariant(sharedMatteList(it.value().toArray())) : it.value().toVariant());
        }
        map.insert(QStringLiteral("mixed"), QStringList());
        return map;
    }
    if (m_selectionGestures.clipTransformValid)
        return m_selectionGestures.clipTransformCache;
    QVariantMap map = mapTransform(current);
    QStringList mixed;
    for (const int index : m_selection.lists.clips) {
        // The focused clip is the one compared against, and an index outside the project is passed
        // over.
        if (index == m_selection.focus.selectedClip || index < 0 || index >= m_doc.project.clips.size())
            continue;
        addMixedKeys(map, mapTransform(transformAtPlayhead(m_doc.project, index, m_transport.playhead())), mixed);
    }
    map.insert(QStringLiteral("mixed"), mixed);
    m_selectionGestures.clipTransformCache = map;
    m_selectionGestures.clipTransformValid = true;
    return map;
}

bool EditorController::setClipTransform(const QVariantMap& values)
{
    // A grade meant for filter layers is refused as soon as one selected clip lies on another kind
    // of track, and the other way round. Without the key the check is skipped.
    if (values.contains(QStringLiteral("gradeFilterLayer"))) {
        const bool filter = values.value(QStringLiteral("gradeFilterLayer")).toBool();
        for (const int index : m_selection.lists.clips) {
            if (index < 0 || index >= m_doc.project.clips.size()
                || (m_doc.project.clips.at(index).trackKind() == QLatin1String("filter")) != filter)
                return false;
        }
    }
    if (!m_canvas.gradingMask)
        return setScopedClipTransform(values);
    QVariantMap rewritten;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        rewritten.insert(scopedMaskKey(it.key()), it.value());
    return setScopedClipTransform(rewritten);
}

// Outside a drag each call records an undo point. Within a drag only the first call does: thirty
// accepted steps of one drag leave a single point to undo to.
void EditorController::rememberTransformChange()
{
    if (!(m_canvas.transformDragActive && m_canvas.transformDragRecorded))
        remember();
    if (m_canvas.transformDragActive)
        m_canvas.transformDragRecorded = true;
}

// Order matters here: refusals come first, then the edit on a copy, then validation, and only then
// the undo point and the new project. A false return therefore leaves m_doc.project as it was.
bool EditorController::setScopedClipTransform(const QVariantMap& values)
{
    // Clips and texts together without audio go to the combined path. The checks below then turn
    // away selections that still contain audio or text.
    if (!m_selection.lists.clips.isEmpty() && !m_selection.lists.texts.isEmpty() && m_selection.lists.audio.isEmpty())
        return setCombinedTransform(values);
    if (!m_doc.editing || m_doc.busy || m_selection.focus.selectedClip < 0
        || m_selection.focus.selectedClip >= m_doc.project.clips.size() || !m_selection.lists.audio.isEmpty()
        || !m_selection.lists.texts.isEmpty())
        return false;
    if (values.contains(QStringLiteral("gradeAdjustmentLayer"))) {
        const bool adjustment = values.value(QStringLiteral("gradeAdjustmentLayer")).toBool();
        for (const int index : m_selection.lists.clips) {
            if (index < 0 || index >= m_doc.project.clips.size()
                || m_doc.project.clips.at(index).adjustmentLayer() != adjustment)
                return false;
        }
    }
    ClipTransformRequest request;
    request.values = values;
    request.playhead = m_transport.playhead();
    request.switchOff = switchOffRequest(values);
    // On a busy selection only a switch-off request goes on, and only if the operations found on
    // the clips are of the kind "visualProcessing". They are gathered now but finished after the
    // project is replaced, so a refused edit does not end them.
    QList<std::shared_ptr<ClipOperation>> ending;
    if (selectionBusy()) {
        if (!request.switchOff)
            return false;
        for (const int index : m_selection.lists.clips) {
            if (index < 0 || index >= m_doc.project.clips.size())
                continue;
            const std::shared_ptr<ClipOperation> found = m_operations.registry.value(
                ClipOperationRegistry::keyOf(m_doc.project.timelineId, m_doc.project.clips.at(index).id));
            if (!found)
                continue;
            if (found->kind != QLatin1String("visualProcessing"))
                return false;
            ending.append(found);
        }
    }
    // With no clips in the list the focused clip is the target, as can happen after
    // clearClipSelection, which leaves selectedClip alone.
    request.targets
        = m_selection.lists.clips.isEmpty() ? QList<int>{m_selection.focus.selectedClip} : m_selection.lists.clips;
    request.videoOnly = selectionSummary().videoOnly;

    // Asked before playback is touched, so a request refused at this point does not interrupt
    // playback.
    ClipTransformOutcome outcome = clipTransformRefusal(m_doc.project, request);
    Project candidate = m_doc.project;
    if (outcome.accepted) {
        if (isPlaying())
            stopPlayback();
        outcome = editClipTransforms(candidate, request);
    }
    if (!outcome.accepted) {
        if (!outcome.error.isEmpty())
            emit error(outcome.error);
        if (!outcome.status.isEmpty())
            setStatus(outcome.status);
        return false;
    }
    // An edit without effect counts as success but records no undo point and sends no signals.
    if (candidate == m_doc.project)
        return true;
    if (!validAfter(candidate, m_doc.project)) {
        emit error(QStringLiteral("变换超出可用范围，请减小数值。"));
        return false;
    }
    if (const QString refusal = unsavableEdit(candidate); !refusal.isEmpty()) {
        emit error(refusal);
        return false;
    }
    // Must come before the assignment, while m_doc.project still holds the state to return to.
    rememberTransformChange();
    m_doc.project = candidate;
    for (const std::shared_ptr<ClipOperation>& op : ending)
        finishClipOperation(op, QString(), false);
    if (outcome.assetChanged)
        seekTimeline(m_transport.playhead());
    emit visualPropertiesChanged();
    emit selectionChanged();
    emit historyChanged();
    emit statusChanged();
    // During a drag the signals above go out for each accepted step, while changed() is held back.
    if (!m_canvas.transformDragActive)
        emit changed();
    return true;
}

// Works on a copy and hands it to commit, so a refusal by editCombinedTransforms drops whatever
// was already written to the copy.
bool EditorController::setCombinedTransform(const QVariantMap& values)
{
    if (!m_doc.editing || m_doc.busy || selectedItemsLocked())
        return false;
    Project candidate = m_doc.project;
    if (!editCombinedTransforms(
            candidate, m_selection.lists.clips, m_selection.lists.texts, values, m_transport.playhead()))
        return false;
    if (candidate == m_doc.project)
        return true;
    // Inside a drag whose undo point is recorded, playback still stops.
    if (isPlaying())
        stopPlayback();
    return commit(std::move(candidate), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing).inGesture());
}

} // namespace tesk
