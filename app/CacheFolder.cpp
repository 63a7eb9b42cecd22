/*
 * Works out where the media cache lies and marks its folder with a small file. The settings hold
 * the parent folder, and the cache's own folder name is added on every use, so adoptCacheFolder
 * hands back the parent and not the root it marked.
 */
#include "app/CacheFolder.h"

#include "app/PreferenceKeys.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tesk {

bool adoptCacheFolder(const QString& text, QString* storedPath)
{
    if (text.trimmed().isEmpty())
        return false;
    // A relative text is resolved against the current directory.
    const QString parent = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
    const QString root = parent + QLatin1Char('/') + QLatin1String(cacheFolderName);
    if (!QDir().mkpath(root))
        return false;
    const QString marker = root + QLatin1Char('/') + QLatin1String(cacheMarkerName);
    // A folder that already holds other things is never taken over unless it is ours.
    if (!QFileInfo::exists(marker)
        && !QDir(root).entryList(QDir::AllEntries | QDir::Drives | QDir::NoDotAndDotDot).isEmpty())
        return false;
    // Also rewrites the marker of a folder adopted earlier, which proves that the folder can be
    // written to. On failure storedPath keeps its old value.
    if (!platform::writeFileAtomically(marker, QByteArray(cacheMarkerContent)))
        return false;
    if (storedPath)
        *storedPath = parent;
    return true;
}

QString cacheRootPath()
{
    const QString folder = QSettings()
                               .value(preferenceSettingsKey(QStringLiteral("cacheDirectory")),
                                   QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                               .toString();
    // A stored "D:/Media" gives "D:/Media/TeskMediaCache".
    return QDir::cleanPath(QFileInfo(QDir(folder), QLatin1String(cacheFolderName)).absoluteFilePath());
}

void prepareCacheRoot(const QString& root)
{
    QDir().mkpath(root);
    // Subfolders don't count as content here, but hidden files do, so an existing marker ends the
    // call without a rewrite.
    if (!QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        return;
    platform::writeFileAtomically(
        root + QLatin1Char('/') + QLatin1String(cacheMarkerName), QByteArray(cacheMarkerContent));
}

} // namespace tesk
