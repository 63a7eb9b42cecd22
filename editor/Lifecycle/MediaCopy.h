#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>

namespace tesk {

// One media file the copy import mode brings into the project's "Media" folder.
struct MediaCopy {
    // The path as the assets store it, which the copy replaces.
    QString assetPath;
    // The file read: the canonical path of `assetPath`.
    QString source;
    QString target;
};

struct MediaCopyPlan {
    QList<MediaCopy> copies;
    qint64 totalBytes = 0;
    // The stored path of the first asset whose file is missing; nothing is copied then.
    QString missingPath;
};

// The copies closing makes in copy mode into `mediaDir` (an existing folder): one per stored
// path of an asset that is not virtual, not a resource or shared import, and not already inside
// `mediaDir`. Each target is "<new id>_<file name>" inside `mediaDir`.
MediaCopyPlan planMediaCopy(const Project& project, const QString& mediaDir);

// Points the assets and the LUT originals of the library at the finished copies; an asset that
// had no library name keeps its original file name there.
void adoptMediaCopies(Project& project, const QList<MediaCopy>& copies);

} // namespace tesk
