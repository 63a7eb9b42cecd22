/*
 * Deletes assets from the open project in one commit that covers the clips using them and the
 * assets derived from them. deleteAssets widens the chosen set first; removeAssets takes its ids
 * as final, so other callers must add derived assets themselves.
 */
#include "editor/EditorController.h"

#include "app/TextPatterns.h"
#include "editor/Library/AssetDeletion.h"

namespace tesk {

bool EditorController::deleteAssets(const QVariantList& indices)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    return removeAssets(withDerivedAssets(m_doc.project, assetIdsAt(m_doc.project, indices)));
}

bool EditorController::removeAssets(const QSet<QString>& ids)
{
    if (ids.isEmpty())
        return false;
    std::optional<Project> result = withoutAssets(m_doc.project, ids);
    if (!result)
        return false;
    // Read before the commit, while m_doc.project still lists the assets being removed.
    const QStringList discarded = discardedMediaPaths(m_doc.project, ids);
    const QString status = withCount(QStringLiteral("已删除 %n 项素材及时间线中的关联片段"), ids.size());
    return commit(std::move(*result), status, EditCommit().selecting([this, &discarded] {
        for (const QString& path : discarded) {
            if (!m_importState.deletedMediaPaths.contains(path))
                m_importState.deletedMediaPaths.append(path);
        }
        endAssetPreview();
        m_selection.lists.clips.clear();
        m_selection.lists.audio.clear();
        SelectionFocus& focus = m_selection.focus;
        focus.selectedMusic = -1;
        focus.inspectedClip = -1;
        // The old focus is clamped to the clips that remain: with 5 left, 7 becomes 4 and -1
        // becomes 0; with none left it is -1.
        focus.selectedClip
            = m_doc.project.clips.isEmpty() ? -1 : qBound(0, focus.selectedClip, int(m_doc.project.clips.size()) - 1);
        focus.selectedAsset = m_doc.project.assets.isEmpty()
            ? -1
            : qBound(0, focus.selectedAsset, int(m_doc.project.assets.size()) - 1);
        abandonPreviewLoad();
    }));
}

void EditorController::abandonPreviewLoad()
{
    m_transport.abandonFrameLoad();
}

} // namespace tesk
