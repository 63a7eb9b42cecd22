#include "editor/Lifecycle/LeftoverFiles.h"

#include "agent/WorkBuddyProtocol.h"
#include "app/Preferences.h"
#include "app/UserLibraries.h"
#include "codeanimation/SharedFrameReader.h"
#include "editor/Export/ExportDetails.h"
#include "media/audio/AudioPreview.h"
#include "platform/ProcessPriority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace tesk {

namespace {

int removeMatching(const QString& folder, const QStringList& patterns, const QDateTime& quietSince)
{
    const QFileInfo root(folder);
    if (folder.isEmpty() || root.isSymLink() || !root.isDir())
        return 0;
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (file.isSymLink() || !file.isFile() || file.lastModified() > quietSince)
            continue;
        removed += QFile::remove(file.absoluteFilePath()) ? 1 : 0;
    }
    return removed;
}

// The folders "<prefix><pid>-XXXXXX" whose editor has ended (its mixes, a CLI's MCP
// configuration), with what they hold.
int removeOrphanFolders(const QString& tempRoot, const QString& prefix, const QDateTime& quietSince)
{
    const QFileInfo root(tempRoot);
    if (tempRoot.isEmpty() || root.isSymLink() || !root.isDir())
        return 0;
    int removed = 0;
    const QFileInfoList folders
        = QDir(tempRoot).entryInfoList({prefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        const QString name = folder.fileName();
        const qsizetype dash = name.indexOf(u'-', prefix.size());
        bool numbered = false;
        const qint64 owner = name.mid(prefix.size(), dash - prefix.size()).toLongLong(&numbered);
        if (dash < 0 || !numbered || folder.isSymLink() || folder.lastModified() > quietSince
            || platform::processRunning(owner))
            continue;
        removed += QDir(folder.absoluteFilePath()).removeRecursively() ? 1 : 0;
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
    if (!folders.cacheRoot.isEmpty() && cache.isDir() && !cache.isSymLink()) {
        const QStringList subfolders = QDir(folders.cacheRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : subfolders)
            removed += removeMatching(QDir(folders.cacheRoot).filePath(name), partial, quietSince);
    }
    removed += removeOrphanFolders(folders.tempRoot, QLatin1String(kMixFolderPrefix), quietSince);
    removed
        += removeOrphanFolders(folders.tempRoot, QLatin1String(workbuddyprotocol::kMcpConfigFolderPrefix), quietSince);
    return removed;
}

int removeProjectLeftovers(const QString& projectFolder, const QDateTime& now)
{
    const QDateTime quietSince = now.addSecs(-kLeftoverQuietSeconds);
    const QStringList temporaries{QStringLiteral(".tesk-*.tmp")};
    int removed = removeMatching(projectFolder, temporaries, quietSince);
    const QString media = QDir(projectFolder).filePath(QStringLiteral("Media"));
    removed += removeMatching(
        media, temporaries + QStringList{QLatin1String("*") + QLatin1String(kUnfinishedCopySuffix)}, quietSince);
    return removed;
}

void removeLeftoverFilesInBackground()
{
    LeftoverFolders folders{
        rememberedExportFolders(UserLibraries().exportFolders()), Preferences::cacheRoot(), QDir::tempPath()};
    QThreadPool::globalInstance()->start([folders = std::move(folders)] {
        removeLeftoverFiles(folders, QDateTime::currentDateTimeUtc());
        // A code host's frame block a killed editor never got to open stays in shared memory.
        removeOrphanFrameBlocks();
    });
}

} // namespace tesk
