#include "editor/Lifecycle/MediaCleanup.h"

#include "platform/PathIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>

namespace tesk {

namespace {

// Keys name files for the clean-up; each remembers the file it was made from.
struct CleanupKeys {
    QMap<QString, QString> files;

    static QString fileOf(const QString& path)
    {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return QDir::fromNativeSeparators(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    }
    static QString keyOf(const QString& path) { return fileOf(path).toCaseFolded(); }
    void add(const QString& path)
    {
        if (!path.isEmpty())
            files.insert(keyOf(path), fileOf(path));
    }
    bool contains(const QString& key) const { return files.contains(key); }
};

void addMediaKeys(const Project& project, CleanupKeys& keys)
{
    for (const Asset& asset : project.assets) {
        if (!project.virtualAsset(asset.id))
            keys.add(asset.path);
        const QJsonObject entry = project.library.value(asset.id).toObject();
        keys.add(entry.value(QStringLiteral("lut")).toString());
        keys.add(entry.value(QStringLiteral("lutOriginalPath")).toString());
    }
}

// Only the project's own media folders are cleaned, never the folder that holds the project
// file itself, where the user's own files may lie.
QStringList mediaFolderPrefixes(const QString& projectFile)
{
    const QString folder = QFileInfo(projectFile).absolutePath();
    const QString canonicalFolder = QDir::fromNativeSeparators(QFileInfo(folder).canonicalFilePath());
    QStringList prefixes;
    if (canonicalFolder.isEmpty())
        return prefixes;
    for (const QString& name : {QStringLiteral("Media"), QStringLiteral("media"), QStringLiteral("recordings")}) {
        // A media folder that is a link leads elsewhere, perhaps to the user's footage.
        const QFileInfo media(folder + QLatin1Char('/') + name);
        if (!media.isDir() || media.isSymLink() || media.isJunction())
            continue;
        const QString canonical = QDir::fromNativeSeparators(media.canonicalFilePath());
        if (!platform::samePath(QFileInfo(canonical).absolutePath(), canonicalFolder))
            continue;
        const QString prefix = canonical + QLatin1Char('/');
        if (!prefixes.contains(prefix, platform::pathCaseSensitivity()))
            prefixes.append(prefix);
    }
    return prefixes;
}

bool insideAny(const QString& file, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (file.startsWith(prefix, platform::pathCaseSensitivity()))
            return true;
    }
    return false;
}

} // namespace

QStringList mediaFilesToDelete(const MediaCleanup& cleanup, const ListedProjectReader& readListed)
{
    CleanupKeys candidates;
    for (const QString& path : cleanup.deletedMediaPaths)
        candidates.add(path);
    for (const Project& state : cleanup.earlier)
        addMediaKeys(state, candidates);

    CleanupKeys kept;
    for (const Project& state : cleanup.kept)
        addMediaKeys(state, kept);
    // Project files are never candidates, whatever they are called.
    kept.add(cleanup.projectFile);
    for (const QString& other : cleanup.listedProjects)
        kept.add(other);

    const QStringList prefixes = mediaFolderPrefixes(cleanup.projectFile);
    QStringList chosen;
    for (auto it = candidates.files.cbegin(); it != candidates.files.cend(); ++it) {
        if (kept.contains(it.key()) || it.key().endsWith(QStringLiteral(".tesk")))
            continue;
        const QFileInfo info(it.value());
        if (insideAny(it.value(), prefixes) && info.isFile() && !info.isSymLink())
            chosen.append(it.value());
    }
    if (chosen.isEmpty())
        return chosen;

    // Only now is a listed project worth reading: its media stay, and one that cannot be read
    // might use any of them.
    CleanupKeys listedMedia;
    const QString ownFile = CleanupKeys::fileOf(cleanup.projectFile);
    for (const QString& other : cleanup.listedProjects) {
        // Only the very same file is skipped; a letter-case variant may be another project.
        if (!cleanup.projectFile.isEmpty() && platform::samePath(CleanupKeys::fileOf(other), ownFile))
            continue;
        Project listed;
        if (!readListed(other, listed))
            return {};
        addMediaKeys(listed, listedMedia);
    }
    QStringList free;
    for (const QString& file : std::as_const(chosen)) {
        if (!listedMedia.contains(CleanupKeys::keyOf(file)))
            free.append(file);
    }
    return free;
}

} // namespace tesk
