/*
 * Keeps the library's folder tree as a flat JSON array stored under one key of project.library,
 * where each record names its parent by id. An asset's membership is kept apart from that array,
 * in the "folder" value of the asset's own library entry. The functions read the array as a copy,
 * change it and write it back with setLibraryFolderList; the queries take the array itself, so a
 * caller can work out a subtree and the remaining records before changing a project. Walks through
 * the tree must end even when the parent links form a loop.
 */
#include "editor/Library/LibraryFolders.h"

#include "editor/Library/LibraryActions.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

namespace tesk {

namespace {

const QString kFolders = QStringLiteral("folders");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kParent = QStringLiteral("parent");

QString field(const QJsonValue& record, const QString& key)
{
    // A record that is not an object, or lacks the key, reads as an empty string, which for a
    // parent means the root.
    return record.toObject().value(key).toString();
}

// Folder id to parent id, for the walks up the tree.
QHash<QString, QString> parentTable(const QJsonArray& folders)
{
    QHash<QString, QString> parents;
    for (const QJsonValue& record : folders)
        parents.insert(field(record, kId), field(record, kParent));
    return parents;
}

} // namespace

QJsonArray libraryFolderList(const Project& project)
{
    return project.library.value(kFolders).toArray();
}

void setLibraryFolderList(Project* project, const QJsonArray& folders)
{
    project->library.insert(kFolders, folders);
}

bool validFolderId(const QJsonArray& folders, const QString& id)
{
    // The root has no record to find, so it is accepted here; callers that must not act on the
    // root test for an empty id themselves.
    if (id.isEmpty())
        return true;
    for (const QJsonValue& record : folders) {
        if (field(record, kId) == id)
            return true;
    }
    return false;
}

QString uniqueFolderName(const QJsonArray& folders, const QString& parent, const QString& name)
{
    QString candidate = name;
    for (int counter = 2;; ++counter) {
        bool taken = false;
        for (const QJsonValue& record : folders) {
            if (field(record, kParent) == parent && field(record, kName).compare(candidate, Qt::CaseInsensitive) == 0) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
        // The suffix goes on the original name, not on the last candidate: with "Clips" and "clips
        // (2)" taken, "Clips" becomes "Clips (3)". It is added after addFolder's cut, so the
        // result can be longer than kMaxLibraryNameLength.
        candidate = name + QStringLiteral(" (%1)").arg(counter);
    }
}

std::optional<QString> addFolder(Project* project, const QString& value, const QString& parent)
{
    QJsonArray folders = libraryFolderList(*project);
    // With 127 folders one more fits; with 128 the call is refused.
    if (!validFolderId(folders, parent) || folders.size() >= kMaxLibraryFolders)
        return std::nullopt;
    QString name = value.trimmed().left(kMaxLibraryNameLength);
    if (name.isEmpty())
        name = QStringLiteral("新建文件夹");
    const QString id = newId();
    folders.append(QJsonObject{{kId, id}, {kName, uniqueFolderName(folders, parent, name)}, {kParent, parent}});
    setLibraryFolderList(project, folders);
    return id;
}

void moveAssetsToFolder(Project* project, const QList<int>& indices, const QString& folder)
{
    for (int index : indices) {
        // The index is not checked, so callers must pass indices within the asset list. Moving to
        // the root stores an empty "folder" value rather than removing the key.
        const QString id = project->assets.at(index).id;
        QJsonObject entry = project->library.value(id).toObject();
        entry.insert(QStringLiteral("folder"), folder);
        project->library.insert(id, entry);
    }
}

bool renameFolder(Project* project, const QString& id, const QString& value)
{
    const QString name = value.trimmed().left(kMaxLibraryNameLength);
    if (id.isEmpty() || name.isEmpty())
        return false;
    QJsonArray folders = libraryFolderList(*project);
    bool renamed = false;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QJsonObject record = folders.at(i).toObject();
        if (record.value(kId).toString() != id)
            continue;
        record.insert(kName, name);
        // The array hands out copies of its records, so the changed one has to be put back.
        folders.replace(i, record);
        renamed = true;
    }
    if (renamed)
        setLibraryFolderList(project, folders);
    return renamed;
}

QSet<QString> folderSubtree(const QJsonArray& folders, const QString& id)
{
    QSet<QString> subtree{id};
    // Repeats until a pass adds nothing, because a child's record can stand before its parent's.
    // With C (parent B) listed before B (parent A), starting from A adds B in the first pass and C
    // in the second; the third ends it. A loop of parents ends too, since ids already in the set
    // do not make it grow.
    for (qsizetype before = 0; before != subtree.size();) {
        before = subtree.size();
        for (const QJsonValue& record : folders) {
            if (subtree.contains(field(record, kParent)))
                subtree.insert(field(record, kId));
        }
    }
    return subtree;
}

QVariantList assetsInFolders(const Project& project, const QSet<QString>& ids)
{
    QVariantList indices;
    for (int i = 0; i < project.assets.size(); ++i) {
        const QString folder = field(project.library.value(project.assets.at(i).id), QStringLiteral("folder"));
        // An asset at the root, or without an entry, has an empty folder and is left out even if
        // `ids` holds "".
        if (!folder.isEmpty() && ids.contains(folder))
            indices.append(i);
    }
    return indices;
}

QJsonArray foldersWithout(const QJsonArray& folders, const QSet<QString>& ids)
{
    QJsonArray remaining;
    for (const QJsonValue& record : folders) {
        if (!ids.contains(field(record, kId)))
            remaining.append(record);
    }
    return remaining;
}

bool moveLibraryItemsIn(Project* project, const QVariantList& assets, const QStringList& folders, const QString& target)
{
    QJsonArray list = libraryFolderList(*project);
    const QHash<QString, QString> parents = parentTable(list);
    if (!target.isEmpty() && !parents.contains(target))
        return false;
    const QSet<QString> moved(folders.cbegin(), folders.cend());
    for (const QString& id : moved) {
        if (!parents.contains(id))
            return false;
    }
    // Nothing goes into itself or below itself.
    QSet<QString> met;
    // Walks from the target up to the root. With B inside A, moving A into B starts at B, reaches
    // A, finds it among the moved and refuses. Meeting an id twice means the target sits in a
    // loop, which is refused as well.
    for (QString at = target; !at.isEmpty() && parents.contains(at); at = parents.value(at)) {
        if (moved.contains(at) || met.contains(at))
            return false;
        met.insert(at);
    }
    // A folder moved together with one of its ancestors stays inside it.
    QSet<QString> topLevel;
    for (const QString& id : moved) {
        // The folder itself counts as met: in a damaged loop it moves, which mends the loop.
        QSet<QString> seen{id};
        bool inside = false;
        // With C inside B inside A, and both A and C selected, C's walk passes B and reaches A, so
        // only A gets a new parent.
        for (QString at = parents.value(id); !at.isEmpty() && parents.contains(at) && !seen.contains(at);
             at = parents.value(at)) {
            if (moved.contains(at)) {
                inside = true;
                break;
            }
            seen.insert(at);
        }
        if (!inside)
            topLevel.insert(id);
    }
    if (!topLevel.isEmpty()) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject record = list.at(i).toObject();
            if (!topLevel.contains(record.value(kId).toString()))
                continue;
            // Only the parent link changes: the folders below follow through their own links, and
            // the name is not made unique in the target.
            record.insert(kParent, target);
            list.replace(i, record);
        }
        setLibraryFolderList(project, list);
    }
    // The folder records may already be written when a bad index is found here, so a caller must
    // work on a copy and drop it on false, as moveLibraryItems does.
    const std::optional<QList<int>> indices = everyAssetIndex(assets, project->assets.size());
    if (!indices)
        return false;
    moveAssetsToFolder(project, *indices, target);
    return true;
}

} // namespace tesk
