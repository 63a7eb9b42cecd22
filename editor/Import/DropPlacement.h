#pragma once

#include "model/Project.h"

#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace tesk {

// A drop may carry only local files that exist as regular files and whose
// last suffix, in any letter case, names a video, image or audio format.
bool acceptedDropUrl(const QUrl& url);

// The files of one drop and where it was made.
struct DropTarget {
    // Absolute paths, in drop order, one per media key.
    QStringList paths;
    // Drop time in ms; -1 for none.
    qint64 position = -1;
    // Lane code; -1 for none.
    int lane = -1;
};

// Index of the first asset of each path's media, in path order; paths whose
// media the project does not hold are left out.
QVariantList droppedAssetIndices(const Project& project, const QStringList& paths);

// Places the dropped files end to end on lane 0 of a project whose main
// clips are laid end to end: visual files go into the main track at the drop
// time (the clip there is split when the time is more than a frame inside
// it), audio files at the first gap of the music from the drop time on.
// False with the reason when a needed track is locked or limits are exceeded.
bool appendSequentially(Project* project, const DropTarget& drop, QString* reason);

} // namespace tesk
