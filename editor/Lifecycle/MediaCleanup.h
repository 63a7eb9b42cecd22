#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tesk {

// What finalisation knows when it chooses which media files of the project folder may go.
struct MediaCleanup {
    // The open project's file, as finalisation saved it.
    QString projectFile;
    // Media paths of the assets deleted during the editing period.
    QStringList deletedMediaPaths;
    // Every state the project had in the editing period: before finalisation, the undo and redo
    // entries and the file as it was on disk before the save.
    QList<Project> earlier;
    // The project as finalisation keeps it, before and after its media copy.
    QList<Project> kept;
    // The project files of the project list; read only when some file could go.
    QStringList listedProjects;
};

// Reads one listed project; false when it cannot be read.
using ListedProjectReader = std::function<bool(const QString& path, Project& project)>;

// The files finalisation deletes: named as media by an earlier state or by a deleted asset; a
// regular file, not a link and not a project file, inside the project's own "Media", "media" or
// "recordings" folder (none of which may be a link); and named neither by a kept state nor by
// any other listed project. When a listed project cannot be read, nothing goes.
QStringList mediaFilesToDelete(const MediaCleanup& cleanup, const ListedProjectReader& readListed);

} // namespace tesk
