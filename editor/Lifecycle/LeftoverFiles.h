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
    // The system's temporary folder, where each editor keeps its work folders (mixes, pre-rendered
    // layers, the sound a separation or recognition sends, a CLI's MCP configuration), named by
    // its process id.
    QString tempRoot;
};

// A file another running editor still writes is touched all the time; one left alone this
// long has lost its writer.
constexpr qint64 kLeftoverQuietSeconds = 5 * 60;

// Removes the leftovers not written to since `now` − kLeftoverQuietSeconds: regular files only,
// never through a link, never outside the named folders (the cache also one level down); and
// in the temporary folder the work folders of editors no longer running, whole. Answers how
// many files and folders were removed.
int removeLeftoverFiles(const LeftoverFolders& folders, const QDateTime& now);

// A recognition's mix folder in the system temporary folder: this prefix, the editor's process id
// and six random characters (platform::ownedTempFolderStem), so that the sweep knows a killed
// editor's.
inline constexpr char kSubtitleMixFolderPrefix[] = "tesk-subtitles-";

// The suffix of a media copy that closing in copy mode has not finished yet.
inline constexpr char kUnfinishedCopySuffix[] = ".tesk-copy";

// Removes from a project folder what a killed editor left there, quiet for
// kLeftoverQuietSeconds before `now`: temporaries of the atomic writer (".tesk-*.tmp") in the
// folder and its "Media" folder, and unfinished media copies there. Answers how many went.
int removeProjectLeftovers(const QString& projectFolder, const QDateTime& now);

// The export folders remembered for projects and the media cache, read on the calling thread;
// the removal runs on a worker, with the code hosts' frame blocks of editors that are gone.
// Called once at start-up.
void removeLeftoverFilesInBackground();

} // namespace tesk
