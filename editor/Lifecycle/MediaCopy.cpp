/*
 * Plans which media files go into a project's media folder and later points the project at the
 * copies, while the copying itself is left to the caller. planMediaCopy only reads the project and
 * the disk; adoptMediaCopies changes the project and writes no file. The stored path string of an
 * asset joins the two steps, so adoption has to see the same stored paths the plan saw.
 */
#include "editor/Lifecycle/MediaCopy.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

namespace tesk {

MediaCopyPlan planMediaCopy(const Project& project, const QString& mediaDir)
{
    MediaCopyPlan plan;
    // The closing slash keeps a sibling folder out: with "/p/Media/" as prefix, "/p/Media2/a.mp4"
    // does not count as being inside "/p/Media".
    const QString mediaPrefix = QFileInfo(mediaDir).canonicalFilePath() + QLatin1Char('/');
    QStringList planned;
    for (const Asset& asset : project.assets) {
        const QJsonObject entry = project.library.value(asset.id).toObject();
        if (project.virtualAsset(asset.id) || entry.contains(QStringLiteral("resourceId"))
            || entry.contains(QStringLiteral("sharedImportId")))
            continue;
        const QFileInfo info(asset.path);
        const QString source = info.isFile() ? info.canonicalFilePath() : QString();
        if (source.isEmpty()) {
            plan.missingPath = asset.path;
            // One missing file voids the whole plan, so the copies gathered so far are dropped and
            // a caller cannot act on half of it.
            plan.copies.clear();
            plan.totalBytes = 0;
            return plan;
        }
        // Assets that share a stored path get one copy between them, and adoptMediaCopies later
        // moves them all to it.
        if (source.startsWith(mediaPrefix, Qt::CaseInsensitive) || planned.contains(asset.path))
            continue;
        const QString name = QFileInfo(source).fileName();
        QString target = mediaDir + QLatin1Char('/') + newId() + QLatin1Char('_') + name;
        if (QFileInfo::exists(target))
            target = mediaDir + QLatin1Char('/') + newId() + QLatin1Char('_') + name;
        planned.append(asset.path);
        plan.copies.append({asset.path, source, target});
        plan.totalBytes += QFileInfo(source).size();
    }
    return plan;
}

void adoptMediaCopies(Project& project, const QList<MediaCopy>& copies)
{
    QMap<QString, QString> moved;
    for (const MediaCopy& copy : copies)
        moved.insert(copy.assetPath, copy.target);
    for (Asset& asset : project.assets) {
        const auto it = moved.constFind(asset.path);
        if (it == moved.cend())
            continue;
        // The name has to be taken before the path is replaced: the copy of "a.mp4" is called
        // "<id>_a.mp4", which would otherwise become the name shown.
        QJsonObject entry = project.library.value(asset.id).toObject();
        if (!entry.contains(QStringLiteral("name"))) {
            entry.insert(QStringLiteral("name"), QFileInfo(asset.path).fileName());
            project.library.insert(asset.id, entry);
        }
        asset.path = it.value();
    }
    for (auto it = project.library.begin(); it != project.library.end(); ++it) {
        if (!it.value().isObject())
            continue;
        // This is a detached copy of the entry, so a change reaches the library only through the
        // assignment back to the iterator.
        QJsonObject entry = it.value().toObject();
        const auto found = moved.constFind(entry.value(QStringLiteral("lutOriginalPath")).toString());
        if (entry.contains(QStringLiteral("lutOriginalPath")) && found != moved.cend()) {
            entry.insert(QStringLiteral("lutOriginalPath"), found.value());
            it.value() = entry;
        }
    }
}

} // namespace tesk
