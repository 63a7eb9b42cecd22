#include "editor/EditorController.h"

#include "editor/Selection/Marquee.h"

namespace tesk {

void EditorController::beginTimelineMarquee(bool additive)
{
    selection.marqueeActive = true;
    if (additive) {
        selection.marqueeTextSet = QSet<QString>(selectedTextIds.begin(), selectedTextIds.end());
        selection.marqueeBaseClipIndices = selectedClipIndices;
        selection.marqueeBaseAudioIndices = selectedAudioIndices;
        selection.marqueeBaseTextIds = selectedTextIds;
    } else {
        selection.marqueeTextSet.clear();
        selection.marqueeBaseClipIndices.clear();
        selection.marqueeBaseAudioIndices.clear();
        selection.marqueeBaseTextIds.clear();
    }
    timelineTextModel.setSelection(selection.marqueeTextSet);
    selection.marqueeClipIndices = selection.marqueeBaseClipIndices;
    selection.marqueeAudioIndices = selection.marqueeBaseAudioIndices;
    selection.marqueeTextIds = selection.marqueeBaseTextIds;
    // The lists the timeline reads just became empty.
    if (!additive && (!selectedClipIndices.isEmpty() || !selectedAudioIndices.isEmpty()))
        emit timelineSelectionChanged();
}

void EditorController::updateTimelineMarquee(qlonglong first, qlonglong last, const QVariantList& rows)
{
    if (!selection.marqueeActive)
        return;
    const SelectionLists hits = marqueeHits(project,
        {selection.marqueeBaseClipIndices, selection.marqueeBaseAudioIndices, selection.marqueeBaseTextIds}, first,
        last, rows);
    const bool clipsChanged = hits.clips != selection.marqueeClipIndices;
    const bool audioChanged = hits.audio != selection.marqueeAudioIndices;
    if (!clipsChanged && !audioChanged && hits.texts == selection.marqueeTextIds)
        return;
    selection.marqueeClipIndices = hits.clips;
    selection.marqueeAudioIndices = hits.audio;
    selection.marqueeTextIds = hits.texts;
    selection.marqueeTextSet = QSet<QString>(hits.texts.begin(), hits.texts.end());
    timelineTextModel.setSelection(selection.marqueeTextSet);
    // Text lanes repaint through their model; only clip rows need the signal.
    if (clipsChanged || audioChanged)
        emit timelineSelectionChanged();
}

void EditorController::endTimelineMarquee(bool commit)
{
    if (!selection.marqueeActive)
        return;
    selection.marqueeActive = false;
    if (commit) {
        selectIndices(indexVariants(selection.marqueeClipIndices), indexVariants(selection.marqueeAudioIndices),
            textVariants(selection.marqueeTextIds));
    }
    timelineTextModel.setSelection(QSet<QString>(selectedTextIds.begin(), selectedTextIds.end()));
    emit timelineSelectionChanged();
    selection.marqueeBaseClipIndices.clear();
    selection.marqueeBaseAudioIndices.clear();
    selection.marqueeBaseTextIds.clear();
    selection.marqueeClipIndices.clear();
    selection.marqueeAudioIndices.clear();
    selection.marqueeTextIds.clear();
}

} // namespace tesk
