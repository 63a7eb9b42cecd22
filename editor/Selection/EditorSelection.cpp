/*
 * Holds the timeline selection and answers questions about it. Clicks and finished marquees end in
 * the three-list selectIndices, which resolves the lists against the project, derives the focus
 * and announces the change. The getters switch to the marquee's lists while one is active, and the
 * summary built here feeds the inspector and the volume edit.
 */
#include "editor/EditorController.h"

#include "editor/Canvas/MaskScope.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Selection/SelectionSummary.h"

namespace tesk {

// Replaces the whole selection. Nothing happens while the document is busy, or when the requested
// lists are already selected and nothing is playing or being previewed.
void EditorController::selectIndices(const QVariantList& videos, const QVariantList& audio, const QVariantList& texts)
{
    if (m_doc.busy)
        return;
    // Playback and asset previews rebuild the selection even when it is the same.
    const bool previewing
        = m_transport.isPlaying() || m_transport.isAssetPreviewActive() || m_resourceState.libraryPreviewActive;
    if (!previewing && requestsPresentSelection(videos, audio, texts, m_selection.lists))
        return;

    endAssetPreview();
    const SelectionLists lists = resolvedSelection(m_doc.project, videos, audio, texts);
    // The right side is built before the assignment, so focusFor still sees the old focus and can
    // take it into account.
    m_selection = {lists, focusFor(m_doc.project, lists, m_selection.focus)};
    emit selectionChanged();
}

void EditorController::selectIndices(const QVariantList& videos, const QVariantList& audio)
{
    selectIndices(videos, audio, {});
}

// A plain click leaves this clip as the whole request, while an additive one toggles it within the
// present lists. Both end in selectIndices, so its early returns apply here too.
void EditorController::selectClip(int index, bool additive)
{
    if (!isReady() || index < 0 || index >= m_doc.project.clips.size())
        return;
    if (!additive) {
        selectIndices({index}, {}, {});
        return;
    }
    const SelectionLists lists = toggledClip(m_doc.project, m_selection.lists, index);
    selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
}

void EditorController::selectClip(int index)
{
    selectClip(index, false);
}

void EditorController::selectMusic(int index, bool additive)
{
    if (!isReady() || index < 0 || index >= m_doc.project.music.size())
        return;
    if (!additive) {
        selectIndices({}, {index}, {});
        return;
    }
    const SelectionLists lists = toggledMusic(m_doc.project, m_selection.lists, index);
    selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
}

void EditorController::selectMusic(int index)
{
    selectMusic(index, false);
}

// Empties the lists directly instead of going through selectIndices, so it also works while the
// document is busy. focus.selectedClip keeps its value, and setScopedClipTransform falls back on
// it when the clip list is empty.
void EditorController::clearClipSelection()
{
    m_selection.lists.clips.clear();
    m_selection.lists.audio.clear();
    m_selection.lists.texts.clear();
    // A live text edit ends with its selection; nothing is announced for it.
    m_text.liveTextEdit = false;
    m_selection.focus.inspectedClip = -1;
    m_selection.focus.selectedMusic = -1;
    // Ends a running transform gesture before listeners hear that its items are no longer
    // selected.
    endClipTransform();
    emit selectionChanged();
}

// During a marquee this is the live hit list, which the real selection takes over only if the
// marquee is committed.
QList<int> EditorController::selectedClipIndexList() const
{
    return m_selectionGestures.marqueeActive ? m_selectionGestures.marqueeClipIndices : m_selection.lists.clips;
}

QList<int> EditorController::selectedAudioIndexList() const
{
    return m_selectionGestures.marqueeActive ? m_selectionGestures.marqueeAudioIndices : m_selection.lists.audio;
}

QVariantList EditorController::selectedClipVariants() const
{
    return indexVariants(selectedClipIndexList());
}

QVariantList EditorController::selectedAudioVariants() const
{
    return indexVariants(selectedAudioIndexList());
}

qint64 EditorController::contentDuration() const
{
    return tesk::contentDuration(m_doc.project);
}

QVariantMap EditorController::selectionInfo() const
{
    return selectionSummary().toMap();
}

QVariantList EditorController::inspectorPages() const
{
    QVariantList rows;
    for (const InspectorPage& page : selectionSummary().pages())
        rows.append(page.toMap());
    return rows;
}

SelectionSummary EditorController::selectionSummary() const
{
    SelectionSummaryContext context;
    context.busy = selectionBusy();
    // The registry is walked only for a busy selection. Operations of other timelines, and those
    // on music or text clips, are left out because the map is keyed by clip id.
    if (context.busy) {
        for (const std::shared_ptr<ClipOperation>& op : m_operations.registry) {
            if (op->timelineId == m_doc.project.timelineId && !op->music && !op->textClip)
                context.operationKinds.insert(op->clipId, op->kind);
        }
    }
    // The key follows the grading-mask mode, so the summary looks at the same mask that
    // setClipTransform writes.
    context.maskKey = scopedMaskKey(QStringLiteral("maskShapes"));
    return summarizeSelection(m_doc.project, m_selection.lists, context);
}

bool EditorController::selectedItemsLocked() const
{
    return selectionLocked(m_doc.project, m_selection.lists, selectionBusy());
}

// False means refused: a busy document, an unacceptable volume, a locked selection or one without
// volume support. A volume that changes nothing returns true without a commit.
bool EditorController::setSelectionVolume(double volume)
{
    if (m_doc.busy || !acceptableVolume(volume))
        return false;
    const SelectionSummary info = selectionSummary();
    if (!info.volumeSupported || info.locked)
        return false;
    const Project candidate = withSelectionVolume(m_doc.project, m_selection.lists, volume);
    if (candidate == m_doc.project)
        return true;
    // A slider drag inside one transform gesture is one undo step.
    return commit(candidate, {}, EditCommit().refreshing(EditCommit::Refresh::Nothing).inGesture());
}

// The mode is switched and the cached transform dropped before the signal, so a listener that
// calls clipTransform at once gets values for the new mode.
void EditorController::setGradingMask(bool on)
{
    if (on == m_canvas.gradingMask)
        return;
    m_canvas.gradingMask = on;
    m_selectionGestures.clipTransformValid = false;
    emit selectionChanged();
}

QString EditorController::scopedMaskKey(const QString& key) const
{
    return tesk::scopedMaskKey(key, m_canvas.gradingMask);
}

} // namespace tesk
