#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tesk {

// A project holds at most this many library folders.
inline constexpr int kMaxLibraryFolders = 128;

// The folder records of a project's library (`id`, `name`, `parent`), in creation order; none
// when the library keeps no list. The root has no record: its id is "".
QJsonArray libraryFolderList(const Project& project);
void setLibraryFolderList(Project* project, const QJsonArray& folders);

// The root, or the id of a record.
bool validFolderId(const QJsonArray& folders, const QString& id);

// `name` made unique among the folders under `parent`, regardless of case: the name, else the
// name followed by " (2)", " (3)" and so on.
QString uniqueFolderName(const QJsonArray& folders, const QString& parent, const QString& name);

// Adds a folder named `value` (trimmed, cut to the longest name, "新建文件夹" when empty, then
// made unique) under `parent`; its id, or nothing for an unknown parent or a full list.
std::optional<QString> addFolder(Project* project, const QString& value, const QString& parent);

// Puts the assets at `indices` into the folder `folder`.
void moveAssetsToFolder(Project* project, const QList<int>& indices, const QString& folder);

// Names the folder `id` `value`, trimmed and cut to the longest name (not made unique); false for
// an empty name or an id no record holds.
bool renameFolder(Project* project, const QString& id, const QString& value);

// The folder `id` and every folder below it.
QSet<QString> folderSubtree(const QJsonArray& folders, const QString& id);

// The indices, in asset order, of the assets inside the folders `ids`.
QVariantList assetsInFolders(const Project& project, const QSet<QString>& ids);

// `folders` without the records of `ids`, the others in their order.
QJsonArray foldersWithout(const QJsonArray& folders, const QSet<QString>& ids);

// Moves the assets at `assets` and the folders `folders` into the folder `target` ("" is the
// root) in `*project`. A folder moved with one of its ancestors stays inside it. False, with
// `*project` in any state, for an unknown target or folder, a bad asset index, or a move of a
// folder into itself or below itself; every walk up the parents stops at an id met before, so a
// damaged list whose parents form a loop never hangs.
bool moveLibraryItemsIn(
    Project* project, const QVariantList& assets, const QStringList& folders, const QString& target);

} // namespace tesk
