#include "editor/EditorController.h"

#include "editor/Timeline/ClipCuts.h"
#include "editor/Timeline/EdgeTrim.h"

namespace tesk {

bool EditorController::splitSelection(qlonglong time, int index, bool audio)
{
    if (m_doc.busy || !m_doc.editing)
        return false;
    if (index < 0 && m_selection.lists.clips.isEmpty() && m_selection.lists.audio.isEmpty()
        && m_selection.lists.texts.isEmpty())
        return false;
    SelectionLists targets = m_selection.lists;
    if (index >= 0)
        targets = audio ? SelectionLists{{}, {index}, {}} : SelectionLists{{index}, {}, {}};
    Project candidate = m_doc.project;
    candidate.makeExplicit();
    if (!splitIn(candidate, targets, time, index < 0))
        return false;
    return commit(std::move(candidate), QStringLiteral("已分割素材"));
}

bool EditorController::trimSelection(bool left)
{
    if (m_doc.busy || selectedItemsLocked())
        return false;
    Project candidate = m_doc.project;
    candidate.makeExplicit();
    const bool trimmed = trimIn(candidate, m_selection.lists, m_transport.playhead(), left);
    applyMainMagnet(&candidate);
    // The packing may move clips nobody selected; a busy one must stay as its job found it.
    if (!trimmed)
        return false;
    return commit(std::move(candidate), left ? QStringLiteral("已裁剪左侧") : QStringLiteral("已裁剪右侧"));
}

TrimPlan EditorController::clipTrimPlan(const QString& id, bool audio, bool left, qint64 edge) const
{
    if (clipBusy(id) || m_doc.busy || m_transport.isPlaying() || !m_doc.editing || m_recording.active)
        return {};
    Project candidate = m_doc.project;
    candidate.makeExplicit();
    return planClipTrim(candidate, id, audio, left, edge);
}

QVariantMap EditorController::previewClipTrim(const QString& id, bool audio, bool left, qlonglong edge) const
{
    return clipTrimPlan(id, audio, left, edge).toMap();
}

void EditorController::previewClipTrimFrame(const QVariantMap& plan)
{
    // Only the dragged edge is taken from the caller; where it leaves the clip is planned here
    // again, so the monitor never shows bounds the trim itself would refuse.
    if (!plan.value(QStringLiteral("valid")).toBool())
        return;
    m_transport.previewTrimFrame(
        clipTrimPlan(plan.value(QStringLiteral("id")).toString(), plan.value(QStringLiteral("audio")).toBool(),
            plan.value(QStringLiteral("left")).toBool(), plan.value(QStringLiteral("edge")).toLongLong()));
}

bool EditorController::trimClip(const QString& id, bool audio, bool left, qlonglong edge)
{
    const TrimPlan plan = clipTrimPlan(id, audio, left, edge);
    if (!plan.valid)
        return false;
    Project candidate = m_doc.project;
    candidate.makeExplicit();
    const int index = applyClipTrim(candidate, plan);
    if (index < 0 || candidate == m_doc.project)
        return false;
    // The trimmed clip is selected once the playhead shows the trim.
    return commit(std::move(candidate), QStringLiteral("已调整片段边界"),
        EditCommit().refreshing(EditCommit::Refresh::Nothing).selecting([this, index, audio] {
            refreshPlayhead();
            if (audio)
                selectMusic(index, false);
            else
                selectClip(index, false);
        }));
}

} // namespace tesk
