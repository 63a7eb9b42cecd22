#include "editor/Lifecycle/LeftoverFiles.h"

#include "app/Preferences.h"
#include "app/UserLibraries.h"
#include "editor/Export/ExportDetails.h"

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
    return removed;
}

void removeLeftoverFilesInBackground()
{
    LeftoverFolders folders{rememberedExportFolders(UserLibraries().exportFolders()), Preferences::cacheRoot()};
    QThreadPool::globalInstance()->start(
        [folders = std::move(folders)] { removeLeftoverFiles(folders, QDateTime::currentDateTimeUtc()); });
}

} // namespace tesk
