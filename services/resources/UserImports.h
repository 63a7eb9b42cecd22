#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>

// The user's own media files, copied once into a private folder and listed in imports.json
// beside the catalogue. Plain functions over the list and the folder, so the copying worker and
// the removal rule are tested without the client.
namespace tesk::resources {

// The user media folder: the application data folder followed by "/UserMedia", made when missing.
QString dataRoot();
// The import list's file in it.
QString importsFile(const QString& root);

// The three kinds a file may be imported as: "audio", "video" and "sticker" (exact spelling).
bool importKind(const QString& kind);

// Copies each local file whose type (by name and content) belongs to kind into
// root/kind/<new id>[.<suffix>] and answers the new entries in order: id, kind, name (the file
// name without its last suffix), path of the copy and "unusedCopy" true. Anything that is not an
// existing regular local file of that family, or fails to copy, is skipped. Runs on a worker
// thread: touches only files, never replaces a file, and stops between pieces when the thread is
// asked to stop, dropping the copy under way.
QJsonArray copyImports(const QList<QUrl>& urls, const QString& kind, const QString& root);

// The entries of kind in list order whose name holds search (ignoring case; an empty search
// keeps all), each as a map of all its keys.
QVariantList listImports(const QJsonArray& list, const QString& kind, const QString& search);
// The index of the first entry with that id; -1 when none.
int importIndex(const QJsonArray& list, const QString& id);

// Whether removing the entry may delete its copy: the copy is unused, is no link, and lies
// (resolved through links) strictly below the user media folder root.
bool deletableCopy(const QJsonObject& entry, const QString& root);

} // namespace tesk::resources
