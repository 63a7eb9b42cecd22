/*
 * Scales, rotates and moves several selected layers as one body. beginSelectionTransform stores a
 * pivot and a snapshot of each layer, transformSelection recomputes the layers from those
 * snapshots, and endSelectionTransform drops them. The calls have to come in that order, since a
 * step without snapshots or an active drag is refused.
 */
#include "editor/EditorController.h"
#include "editor/Selection/GroupTransform.h"

namespace tesk {

// The map is empty during an asset preview, so "count" reads as 0 and beginSelectionTransform
// refuses.
QVariantMap EditorController::selectionBounds() const
{
    if (m_transport.isAssetPreviewActive())
        return {};
    return selectionBoundsOf(m_doc.project, m_selection.lists, m_transport.playhead());
}

bool EditorController::beginSelectionTransform()
{
    if (m_doc.busy || !m_doc.editing || selectedItemsLocked())
        return false;
    const QVariantMap bounds = selectionBounds();
    if (bounds.value(QStringLiteral("count")).toInt() < 2)
        return false;
    if (isPlaying())
        stopPlayback();
    beginClipTransform();
    // The pivot is the centre of the common box: x 100 and width 400 give 300. It stays fixed for
    // the whole gesture.
    m_selectionGestures.groupTransformPivot
        = QPointF(bounds.value(QStringLiteral("x")).toDouble() + bounds.value(QStringLiteral("width")).toDouble() / 2,
            bounds.value(QStringLiteral("y")).toDouble() + bounds.value(QStringLiteral("height")).toDouble() / 2);
    m_selectionGestures.groupTransformSnapshots
        = selectionTransformEntries(m_doc.project, m_selection.lists, m_transport.playhead());
    return true;
}

// The arguments are totals since the gesture began, not increments: a step of 1.1 followed by one
// of 1.2 leaves the layers at 1.2 times their snapshot size, not 1.32.
bool EditorController::transformSelection(double scale, double rotation, double dx, double dy)
{
    if (m_selectionGestures.groupTransformSnapshots.size() < 2 || !m_canvas.transformDragActive || m_doc.busy
        || selectedItemsLocked())
        return false;
    Project candidate = m_doc.project;
    if (!transformedSelection(candidate, m_selectionGestures.groupTransformSnapshots,
            m_selectionGestures.groupTransformPivot, scale, rotation, dx, dy))
        return false;
    if (candidate == m_doc.project)
        return true;
    if (!commit(std::move(candidate), {},
            EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller).inGesture()))
        return false;
    emit visualPropertiesChanged();
    emit textPreviewChanged();
    emit historyChanged();
    return true;
}

void EditorController::endSelectionTransform()
{
    m_selectionGestures.groupTransformSnapshots.clear();
    endClipTransform();
}

} // namespace tesk
