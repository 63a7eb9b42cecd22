/*
 * Sweeps up files and work folders that killed editors left behind. A start-up pass on a pool
 * thread covers the export folders, the media cache and the temporary folder; a smaller pass
 * covers a single project folder. Age decides for files, while a work folder must also belong to a
 * process that is no longer running. What cannot be removed is skipped and left out of the count.
 */
#include "editor/Lifecycle/LeftoverFiles.h"

#include "agent/WorkBuddyProtocol.h"
#include "app/Preferences.h"
#include "app/UserLibraries.h"
#include "codeanimation/SharedFrameReader.h"
#include "editor/Export/ExportDetails.h"
#include "export/VisualBakeJob.h"
#include "media/audio/AudioPreview.h"
#include "platform/ProcessPriority.h"
#include "platform/TempFolders.h"
#include "services/SeparationClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace tesk {

namespace {

// Looks at the folder's direct entries only. With `now` at 12:00:00 the limit is 11:55:00: a file
// changed at 11:56:00 stays, one changed at exactly 11:55:00 goes.
int removeMatching(const QString& folder, const QStringList& patterns, const QDateTime& quietSince)
{
    const QFileInfo root(folder);
    if (folder.isEmpty() || root.isSymLink() || !root.isDir())
        return 0;
    int removed = 0;
    // The hidden filter is needed because the export temporaries start with a dot.
    const QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (file.isSymLink() || !file.isFile() || file.lastModified() > quietSince)
            continue;
        removed += QFile::remove(file.absoluteFilePath()) ? 1 : 0;
    }
    return removed;
}

// The work folders each editor makes in the system temporary folder, named by its kind and the
// editor's process id (platform::ownedTempFolderStem): mixes of the timeline, pre-rendered
// layers of an export, the sound a separation or a recognition sends, a WorkBuddy CLI's MCP
// configuration.
constexpr const char* kOwnedTempFolders[] = {
    kMixFolderPrefix,
    kBakeFolderPrefix,
    kSeparationFolderPrefix,
    kSubtitleMixFolderPrefix,
    workbuddyprotocol::kMcpConfigFolderPrefix,
};

// The owned work folders whose editor has ended, whole.
int removeOrphanWorkFolders(const QString& tempRoot, const QDateTime& quietSince)
{
    const QFileInfo root(tempRoot);
    if (tempRoot.isEmpty() || root.isSymLink() || !root.isDir())
        return 0;
    int removed = 0;
    // The pattern only narrows the listing; a folder goes only if a known prefix and a process id
    // can be read from its name.
    const QFileInfoList folders
        = QDir(tempRoot).entryInfoList({QStringLiteral("tesk-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink() || folder.lastModified() > quietSince)
            continue;
        for (const char* prefix : kOwnedTempFolders) {
            const qint64 owner = platform::tempFolderOwner(folder.fileName(), prefix);
            // A process id taken over by another running program keeps the folder for now; a later
            // sweep can remove it.
            if (owner > 0 && !platform::processRunning(owner)) {
                removed += QDir(folder.absoluteFilePath()).removeRecursively() ? 1 : 0;
                break;
            }
        }
    }
    return removed;
}

} // namespace

int removeLeftoverFiles(const LeftoverFolders& folders, const QDateTime& now)
{
    const QDateTime quietSince = now.addSecs(-kLeftoverQuietSeconds);
    int removed = 0;
    for (const QString& folder : folders.exportFolders)
        removed += removeMatching(folder, {QStringLiteral(".tesk-*")}, quietSince);
    const QStringList partial{QStringLiteral("*.partial.*")};
    removed += removeMatching(folders.cacheRoot, partial, quietSince);
    const QFileInfo cache(folders.cacheRoot);
    // Checked again here because removeMatching() tests only the folder it is given, and would not
    // notice that a subfolder was reached through a linked cache root.
    if (!folders.cacheRoot.isEmpty() && cache.isDir() && !cache.isSymLink()) {
        const QStringList subfolders = QDir(folders.cacheRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : subfolders)
            removed += removeMatching(QDir(folders.cacheRoot).filePath(name), partial, quietSince);
    }
    removed += removeOrphanWorkFolders(folders.tempRoot, quietSince);
    return removed;
}

int removeProjectLeftovers(const QString& projectFolder, const QDateTime& now)
{
    const QDateTime quietSince = now.addSecs(-kLeftoverQuietSeconds);
    const QStringList temporaries{QStringLiteral(".tesk-*.tmp")};
    int removed = removeMatching(projectFolder, temporaries, quietSince);
    const QString media = QDir(projectFolder).filePath(QStringLiteral("Media"));
    // Unfinished copies are looked for here alone, as closing makes them beside their targets in
    // "Media": "clip.mp4.tesk-copy" goes, "clip.mp4" stays.
    removed += removeMatching(
        media, temporaries + QStringList{QLatin1String("*") + QLatin1String(kUnfinishedCopySuffix)}, quietSince);
    return removed;
}

void removeLeftoverFilesInBackground()
{
    LeftoverFolders folders{
        rememberedExportFolders(UserLibraries().exportFolders()), Preferences::cacheRoot(), QDir::tempPath()};
    // The task owns its list of folders, so it depends on nothing from the caller, which returns
    // without waiting.
    QThreadPool::globalInstance()->start([folders = std::move(folders)] {
        removeLeftoverFiles(folders, QDateTime::currentDateTimeUtc());
        // A code host's frame block a killed editor never got to open stays in shared memory.
        removeOrphanFrameBlocks();
    });
}

} // namespace tesk
