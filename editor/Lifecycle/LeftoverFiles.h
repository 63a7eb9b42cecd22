#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tesk {

// Where an editor that was killed may have left unfinished files: hidden export temporaries
// (".tesk-*") in the export folders and unfinished proxies ("*.partial.*") in the media cache.
struct LeftoverFolders {
    QStringList exportFolders;
    QString cacheRoot;
};

// A file another running editor still writes is touched all the time; one left alone this
// long has lost its writer.
constexpr qint64 kLeftoverQuietSeconds = 5 * 60;

// Removes the leftovers not written to since `now` − kLeftoverQuietSeconds: regular files only,
// never through a link, never outside the named folders (the cache also one level down).
// Answers how many were removed.
int removeLeftoverFiles(const LeftoverFolders& folders, const QDateTime& now);

// The export folders remembered for projects and the media cache, read on the calling thread;
// the removal runs on a worker. Called once at start-up.
void removeLeftoverFilesInBackground();

} // namespace tesk
