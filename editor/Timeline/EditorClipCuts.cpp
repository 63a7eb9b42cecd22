#include "editor/EditorController.h"

#include "editor/Timeline/ClipCuts.h"
#include "editor/Timeline/EdgeTrim.h"

namespace tesk {

bool EditorController::splitSelection(qlonglong time, int index, bool audio)
{
    if (m_busy || !m_editing)
        return false;
    if (index < 0 && m_selected.lists.clips.isEmpty() && m_selected.lists.audio.isEmpty()
        && m_selected.lists.texts.isEmpty())
        return false;
    SelectionLists targets = m_selected.lists;
    if (index >= 0)
        targets = audio ? SelectionLists{{}, {index}, {}} : SelectionLists{{index}, {}, {}};
    Project candidate = m_project;
    candidate.makeExplicit();
    if (!splitIn(candidate, targets, time, index < 0))
        return false;
    return commit(std::move(candidate), QStringLiteral("已分割素材"));
}

bool EditorController::trimSelection(bool left)
{
    if (m_busy || selectedItemsLocked())
        return false;
    Project candidate = m_project;
    candidate.makeExplicit();
    const bool trimmed = trimIn(candidate, m_selected.lists, m_transport.playhead(), left);
    applyMainMagnet(&candidate);
    // The packing may move clips nobody selected; a busy one must stay as its job found it.
    if (!trimmed)
        return false;
    return commit(std::move(candidate), left ? QStringLiteral("已裁剪左侧") : QStringLiteral("已裁剪右侧"));
}

QVariantMap EditorController::previewClipTrim(const QString& id, bool audio, bool left, qlonglong edge) const
{
    if (clipBusy(id) || m_busy || m_transport.isPlaying() || !m_editing || m_recording)
        return {{QStringLiteral("valid"), false}};
    Project candidate = m_project;
    candidate.makeExplicit();
    return planClipTrim(candidate, id, audio, left, edge);
}

bool EditorController::trimClip(const QString& id, bool audio, bool left, qlonglong edge)
{
    const QVariantMap plan = previewClipTrim(id, audio, left, edge);
    if (!plan.value(QStringLiteral("valid")).toBool())
        return false;
    Project candidate = m_project;
    candidate.makeExplicit();
    const int index = applyClipTrim(candidate, plan);
    if (index < 0 || candidate == m_project)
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
