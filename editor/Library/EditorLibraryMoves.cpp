#include "editor/EditorController.h"

#include "editor/Library/LibraryActions.h"
#include "editor/Library/LibraryFolders.h"

namespace tesk {

QVariantList EditorController::libraryFolders() const
{
    return libraryFolderList(m_project).toVariantList();
}

bool EditorController::addLibraryFolder(const QString& name, const QString& parent, const QList<int>* assets)
{
    Project candidate = m_project;
    const std::optional<QString> id = addFolder(&candidate, name, parent);
    if (!id && libraryFolderList(m_project).size() >= kMaxLibraryFolders)
        emit error(QStringLiteral("素材库最多可以建立 %1 个文件夹。").arg(kMaxLibraryFolders));
    if (!id || (assets && assets->isEmpty()))
        return false;
    if (assets)
        moveAssetsToFolder(&candidate, *assets, *id);
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::moveAssetsByVerb(const QList<int>& assets, const QString& folder)
{
    if (assets.isEmpty() || !validFolderId(libraryFolderList(m_project), folder))
        return false;
    Project candidate = m_project;
    moveAssetsToFolder(&candidate, assets, folder);
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::renameLibraryFolder(const QString& id, const QString& name)
{
    Project candidate = m_project;
    return renameFolder(&candidate, id, name) && commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::deleteLibraryFolder(const QString& id)
{
    const QJsonArray folders = libraryFolderList(m_project);
    if (id.isEmpty() || !validFolderId(folders, id))
        return false;
    const QSet<QString> subtree = folderSubtree(folders, id);
    const QVariantList inside = assetsInFolders(m_project, subtree);
    const QJsonArray remaining = foldersWithout(folders, subtree);
    if (inside.isEmpty()) {
        Project candidate = m_project;
        setLibraryFolderList(&candidate, remaining);
        return commit(std::move(candidate), {}, EditCommit::besidePlayback());
    }
    // The folders go in the step that removes their assets.
    if (!deleteAssets(inside))
        return false;
    setLibraryFolderList(&m_project, remaining);
    emit changed();
    return true;
}

void EditorController::rollBack(const HistoryEntry& captured, const UndoHistory& history, const QStringList& discarded)
{
    restoreHistory(captured);
    m_history = history;
    m_importState.deletedMediaPaths = discarded;
    emit changed();
}

bool EditorController::deleteLibraryItems(const QVariantList& assets, const QStringList& folders)
{
    if (!m_editing || m_busy || (assets.isEmpty() && folders.isEmpty()))
        return false;
    const std::optional<QList<int>> indices = everyAssetIndex(assets, m_project.assets.size());
    if (!indices)
        return false;
    QSet<QString> ids;
    for (int index : *indices)
        ids.insert(m_project.assets.at(index).id);
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !validFolderId(libraryFolderList(m_project), folder))
            return false;
    }
    const HistoryEntry captured = captureHistory();
    const UndoHistory history = m_history;
    const QStringList discarded = m_importState.deletedMediaPaths;
    for (const QString& folder : folders) {
        // A folder inside one deleted before it has gone with it.
        if (!validFolderId(libraryFolderList(m_project), folder))
            continue;
        if (!libraryAction(QStringLiteral("deleteFolder"), {}, folder)) {
            rollBack(captured, history, discarded);
            return false;
        }
    }
    QVariantList remaining;
    for (int i = 0; i < m_project.assets.size(); ++i) {
        if (ids.contains(m_project.assets.at(i).id))
            remaining.append(i);
    }
    if (!remaining.isEmpty() && !deleteAssets(remaining)) {
        rollBack(captured, history, discarded);
        return false;
    }
    m_history = history;
    m_history.push(captured);
    emit changed();
    return true;
}

bool EditorController::moveLibraryItems(const QVariantList& assets, const QStringList& folders, const QString& target)
{
    if (!m_editing || m_busy || (assets.isEmpty() && folders.isEmpty()))
        return false;
    Project candidate = m_project;
    if (!moveLibraryItemsIn(&candidate, assets, folders, target) || candidate == m_project)
        return false;
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::createFolderFromItems(
    const QVariantList& assets, const QStringList& folders, const QString& parent)
{
    if (assets.isEmpty() && folders.isEmpty())
        return false;
    const HistoryEntry captured = captureHistory();
    const UndoHistory history = m_history;
    if (!libraryAction(QStringLiteral("folder"), {}, {}, parent))
        return false;
    const QString id = libraryFolderList(m_project).last().toObject().value(QStringLiteral("id")).toString();
    if (!moveLibraryItems(assets, folders, id)) {
        rollBack(captured, history, m_importState.deletedMediaPaths);
        return false;
    }
    m_history = history;
    m_history.push(captured);
    return true;
}

} // namespace tesk
