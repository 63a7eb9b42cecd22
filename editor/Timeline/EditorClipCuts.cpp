#include "editor/EditorController.h"

#include "editor/Timeline/ClipCuts.h"
#include "editor/Timeline/EdgeTrim.h"

namespace tesk {

bool EditorController::splitSelection(qlonglong time, int index, bool audio)
{
    if (busy || !editing)
        return false;
    if (index < 0 && selectedClipIndices.isEmpty() && selectedAudioIndices.isEmpty() && selectedTextIds.isEmpty())
        return false;
    SelectionLists targets{selectedClipIndices, selectedAudioIndices, selectedTextIds};
    if (index >= 0)
        targets = audio ? SelectionLists{{}, {index}, {}} : SelectionLists{{index}, {}, {}};
    Project candidate = project;
    candidate.makeExplicit();
    if (!splitIn(candidate, targets, time, index < 0) || !candidate.valid() || !preservesBusyClips(candidate, {}))
        return false;
    remember();
    project = candidate;
    refreshPlayhead();
    setStatus(QStringLiteral("已分割素材"));
    return true;
}

bool EditorController::trimSelection(bool left)
{
    if (busy || selectionInfo().value(QStringLiteral("locked")).toBool())
        return false;
    Project candidate = project;
    candidate.makeExplicit();
    const bool trimmed
        = trimIn(candidate, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, timelinePosition, left);
    applyMainMagnet(&candidate);
    // The packing may move clips nobody selected; a busy one must stay as its job found it.
    if (!trimmed || !candidate.valid() || !preservesBusyClips(candidate, {}))
        return false;
    remember();
    project = candidate;
    refreshPlayhead();
    setStatus(left ? QStringLiteral("已裁剪左侧") : QStringLiteral("已裁剪右侧"));
    return true;
}

QVariantMap EditorController::previewClipTrim(const QString& id, bool audio, bool left, qlonglong edge) const
{
    if (clipBusy(id) || busy || transport.playing || !editing || recording)
        return {{QStringLiteral("valid"), false}};
    Project candidate = project;
    candidate.makeExplicit();
    return planClipTrim(candidate, id, audio, left, edge);
}

bool EditorController::trimClip(const QString& id, bool audio, bool left, qlonglong edge)
{
    const QVariantMap plan = previewClipTrim(id, audio, left, edge);
    if (!plan.value(QStringLiteral("valid")).toBool())
        return false;
    Project candidate = project;
    candidate.makeExplicit();
    const int index = applyClipTrim(candidate, plan);
    if (index < 0 || !candidate.valid() || candidate == project)
        return false;
    remember();
    project = candidate;
    refreshPlayhead();
    if (audio)
        selectMusic(index, false);
    else
        selectClip(index, false);
    setStatus(QStringLiteral("已调整片段边界"));
    return true;
}

void EditorController::previewClipTrimFrame(const QVariantMap& plan)
{
    if (!plan.value(QStringLiteral("valid")).toBool() || busy || transport.playing || !editing)
        return;
    transport.trimPreviewActive = true;
    transport.trimPreviewPlan = plan;
    transport.trimPreviewTime = trimFrameTime(plan);
    int index = -1;
    if (plan.value(QStringLiteral("audio")).toBool()) {
        index = project.clipAt(transport.trimPreviewTime);
    } else {
        const QString id = plan.value(QStringLiteral("id")).toString();
        for (int i = int(project.clips.size()) - 1; i >= 0 && index < 0; --i) {
            if (project.clips.at(i).id == id)
                index = i;
        }
    }
    transport.currentClipIndex = index;
    if (index >= 0) {
        requestTimelinePreview(transport.trimPreviewTime, false);
        return;
    }
    // Nothing to show there: the monitor goes blank.
    transport.previewReady = false;
    activePlayer->pause();
    publishPreview();
}

void EditorController::endClipTrimFrame()
{
    if (!transport.trimPreviewActive)
        return;
    transport.trimPreviewActive = false;
    transport.trimPreviewPlan.clear();
    refreshPlayhead();
}

} // namespace tesk
