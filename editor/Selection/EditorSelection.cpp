#include "editor/EditorController.h"

#include "editor/Canvas/MaskScope.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Selection/SelectionSummary.h"

namespace tesk {

void EditorController::selectIndices(const QVariantList& videos, const QVariantList& audio, const QVariantList& texts)
{
    if (busy)
        return;
    // Playback and asset previews rebuild the selection even when it is the same.
    const bool previewing = transport.playing || transport.assetPreviewActive || libraryPreviewActive;
    if (!previewing
        && requestsPresentSelection(videos, audio, texts, {selectedClipIndices, selectedAudioIndices, selectedTextIds}))
        return;

    endAssetPreview();
    const SelectionLists lists = resolvedSelection(project, videos, audio, texts);
    selectedClipIndices = lists.clips;
    selectedAudioIndices = lists.audio;
    selectedTextIds = lists.texts;
    const SelectionFocus focus = focusFor(project, lists, {inspectedClip, selectedClip, selectedMusic, selectedAsset});
    inspectedClip = focus.inspectedClip;
    selectedClip = focus.selectedClip;
    selectedMusic = focus.selectedMusic;
    selectedAsset = focus.selectedAsset;
    emit selectionChanged();
}

void EditorController::selectIndices(const QVariantList& videos, const QVariantList& audio)
{
    selectIndices(videos, audio, {});
}

void EditorController::selectClip(int index, bool additive)
{
    if (!isReady() || index < 0 || index >= project.clips.size())
        return;
    if (!additive) {
        selectIndices({index}, {}, {});
        return;
    }
    const SelectionLists lists
        = toggledClip(project, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, index);
    selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
}

void EditorController::selectClip(int index)
{
    selectClip(index, false);
}

void EditorController::selectMusic(int index, bool additive)
{
    if (!isReady() || index < 0 || index >= project.music.size())
        return;
    if (!additive) {
        selectIndices({}, {index}, {});
        return;
    }
    const SelectionLists lists
        = toggledMusic(project, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, index);
    selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
}

void EditorController::selectMusic(int index)
{
    selectMusic(index, false);
}

void EditorController::clearClipSelection()
{
    selectedClipIndices.clear();
    selectedAudioIndices.clear();
    selectedTextIds.clear();
    // A live text edit ends with its selection; nothing is announced for it.
    textDragActive = false;
    inspectedClip = -1;
    selectedMusic = -1;
    endClipTransform();
    emit selectionChanged();
}

QList<int> EditorController::selectedClipIndexList() const
{
    return selection.marqueeActive ? selection.marqueeClipIndices : selectedClipIndices;
}

QList<int> EditorController::selectedAudioIndexList() const
{
    return selection.marqueeActive ? selection.marqueeAudioIndices : selectedAudioIndices;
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
    return tesk::contentDuration(project);
}

QVariantMap EditorController::selectionInfo() const
{
    SelectionSummaryContext context;
    context.busy = selectionBusy();
    if (context.busy) {
        for (const std::shared_ptr<ClipOperation>& op : operations) {
            if (op->timelineId == project.timelineId && !op->music && !op->textClip)
                context.operationKinds.insert(op->clipId, op->kind);
        }
    }
    context.maskKey = scopedMaskKey(QStringLiteral("maskShapes"));
    return selectionSummary(project, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, context);
}

bool EditorController::setSelectionVolume(double volume)
{
    if (busy || !acceptableVolume(volume))
        return false;
    const QVariantMap info = selectionInfo();
    if (!info.value(QStringLiteral("volumeSupported")).toBool() || info.value(QStringLiteral("locked")).toBool())
        return false;
    const Project candidate
        = withSelectionVolume(project, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, volume);
    if (candidate == project)
        return true;
    if (!candidate.valid())
        return false;
    // A slider drag inside one transform gesture is one undo step.
    if (!(transformDragActive && transformDragRecorded))
        remember();
    if (transformDragActive)
        transformDragRecorded = true;
    project = candidate;
    emit changed();
    return true;
}

void EditorController::setGradingMask(bool on)
{
    if (on == canvas.gradingMask)
        return;
    canvas.gradingMask = on;
    selection.clipTransformValid = false;
    emit selectionChanged();
}

QString EditorController::scopedMaskKey(const QString& key) const
{
    return tesk::scopedMaskKey(key, canvas.gradingMask);
}

} // namespace tesk
