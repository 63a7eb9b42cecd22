/*
 * Creates, renames, moves and deletes library folders and the assets in them as edits of the open
 * project. A simple edit is worked out on a copy of m_doc.project with the folder functions and
 * handed to commit, so a refusal drops the copy and leaves the open project as it was.
 * deleteLibraryItems and createFolderFromItems chain several edits: they capture the project and
 * the undo history first, return to them through rollBack when a later step fails, and end with a
 * single history entry for the whole chain.
 */
#include "editor/EditorController.h"

#include "app/TextPatterns.h"
#include "editor/Library/LibraryActions.h"
#include "editor/Library/LibraryFolders.h"

namespace tesk {

QVariantList EditorController::libraryFolders() const
{
    return libraryFolderList(m_doc.project).toVariantList();
}

bool EditorController::addLibraryFolder(const QString& name, const QString& parent, const QList<int>* assets)
{
    Project candidate = m_doc.project;
    const std::optional<QString> id = addFolder(&candidate, name, parent);
    // addFolder gives the same empty result for an unknown parent and a full list, so the size is
    // read again to report the limit only when it is reached.
    if (!id && libraryFolderList(m_doc.project).size() >= kMaxLibraryFolders)
        emit error(withCount(QStringLiteral("素材库最多可以建立 %n 个文件夹。"), kMaxLibraryFolders));
    // A null `assets` asks for a plain folder, while a list that is present but empty is refused.
    if (!id || (assets && assets->isEmpty()))
        return false;
    if (assets)
        moveAssetsToFolder(&candidate, *assets, *id);
    return commit(std::move(candidate), QStringLiteral("已新建文件夹"), EditCommit::besidePlayback());
}

bool EditorController::moveAssetsByVerb(const QList<int>& assets, const QString& folder)
{
    // The root "" passes as a target. The indices are not checked here, and moveAssetsToFolder
    // needs them in range.
    if (assets.isEmpty() || !validFolderId(libraryFolderList(m_doc.project), folder))
        return false;
    Project candidate = m_doc.project;
    moveAssetsToFolder(&candidate, assets, folder);
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::renameLibraryFolder(const QString& id, const QString& name)
{
    Project candidate = m_doc.project;
    return renameFolder(&candidate, id, name) && commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::deleteLibraryFolder(const QString& id)
{
    const QJsonArray folders = libraryFolderList(m_doc.project);
    if (id.isEmpty() || !validFolderId(folders, id))
        return false;
    const QSet<QString> subtree = folderSubtree(folders, id);
    const QVariantList inside = assetsInFolders(m_doc.project, subtree);
    const QJsonArray remaining = foldersWithout(folders, subtree);
    // With no assets to delete there is no other step for the folder change to join, so it gets
    // its own commit.
    if (inside.isEmpty()) {
        Project candidate = m_doc.project;
        setLibraryFolderList(&candidate, remaining);
        return commit(std::move(candidate), {}, EditCommit::besidePlayback());
    }
    // The folders go in the step that removes their assets.
    if (!deleteAssets(inside))
        return false;
    setLibraryFolderList(&m_doc.project, remaining);
    emit changed();
    return true;
}

void EditorController::rollBack(const HistoryEntry& captured, const UndoHistory& history, const QStringList& discarded)
{
    // The history and the path list are assigned after this call, so the caller's copies are what
    // remains whatever it does to them.
    restoreHistory(captured);
    m_doc.history = history;
    m_importState.deletedMediaPaths = discarded;
    emit changed();
}

bool EditorController::deleteLibraryItems(const QVariantList& assets, const QStringList& folders)
{
    if (!m_doc.editing || m_doc.busy || (assets.isEmpty() && folders.isEmpty()))
        return false;
    const std::optional<QList<int>> indices = everyAssetIndex(assets, m_doc.project.assets.size());
    if (!indices)
        return false;
    // Deleting a folder removes its assets and shifts the indices behind them, so the selection is
    // held by id. If asset 0 goes with its folder, selected asset 3 is then found at index 2.
    QSet<QString> ids;
    for (int index : *indices)
        ids.insert(m_doc.project.assets.at(index).id);
    // Each folder is checked before the first deletion, so an unknown id is refused with nothing
    // to roll back.
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !validFolderId(libraryFolderList(m_doc.project), folder))
            return false;
    }
    const HistoryEntry captured = captureHistory();
    const UndoHistory history = m_doc.history;
    const QStringList discarded = m_importState.deletedMediaPaths;
    for (const QString& folder : folders) {
        // A folder inside one deleted before it has gone with it.
        if (!validFolderId(libraryFolderList(m_doc.project), folder))
            continue;
        if (!libraryAction(QStringLiteral("deleteFolder"), {}, folder)) {
            rollBack(captured, history, discarded);
            return false;
        }
    }
    // Selected assets that went with a folder are no longer found here; the list may end up empty,
    // and then deleteAssets is skipped.
    QVariantList remaining;
    for (int i = 0; i < m_doc.project.assets.size(); ++i) {
        if (ids.contains(m_doc.project.assets.at(i).id))
            remaining.append(i);
    }
    if (!remaining.isEmpty() && !deleteAssets(remaining)) {
        rollBack(captured, history, discarded);
        return false;
    }
    // Putting the old history back drops entries pushed by the inner deletions; the state captured
    // at the start then makes one undo step of them all.
    m_doc.history = history;
    m_doc.history.push(captured);
    emit changed();
    return true;
}

bool EditorController::moveLibraryItems(const QVariantList& assets, const QStringList& folders, const QString& target)
{
    if (!m_doc.editing || m_doc.busy || (assets.isEmpty() && folders.isEmpty()))
        return false;
    Project candidate = m_doc.project;
    // A move that changes nothing, such as into the folder the items are already in, returns false
    // and adds no edit.
    if (!moveLibraryItemsIn(&candidate, assets, folders, target) || candidate == m_doc.project)
        return false;
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::createFolderFromItems(
    const QVariantList& assets, const QStringList& folders, const QString& parent)
{
    if (assets.isEmpty() && folders.isEmpty())
        return false;
    const HistoryEntry captured = captureHistory();
    const UndoHistory history = m_doc.history;
    if (!libraryAction(QStringLiteral("folder"), {}, {}, parent))
        return false;
    // Relies on the new record being the last one, which is where addFolder appends it.
    const QString id = libraryFolderList(m_doc.project).last().toObject().value(QStringLiteral("id")).toString();
    if (!moveLibraryItems(assets, folders, id)) {
        rollBack(captured, history, m_importState.deletedMediaPaths);
        return false;
    }
    m_doc.history = history;
    m_doc.history.push(captured);
    return true;
}

} // namespace tesk
