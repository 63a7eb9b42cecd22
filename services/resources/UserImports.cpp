/*
 * Copies the user's chosen media files into a private folder under fresh ids and answers questions
 * about the entries that describe those copies. copyImports hands back new entries without
 * touching imports.json, so storing them is left to the caller. The list functions work on the
 * array they are given. deletableCopy relies on the "unusedCopy" mark set at import and looks at
 * the disk again, since the stored path may no longer lead where it did.
 */
#include "services/resources/UserImports.h"

#include "platform/LocalFiles.h"
#include "services/resources/BlobFiles.h"
#include "services/update/UpdateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUuid>

namespace tesk::resources {

namespace {

// The slash makes the prefix a whole type: "audio" gives "audio/", which matches "audio/mpeg". The
// kind must have passed importKind.
QString mimeFamily(const QString& kind)
{
    return kind == QLatin1String("sticker") ? QStringLiteral("image/") : kind + QLatin1Char('/');
}

} // namespace

QString dataRoot()
{
    const QString root
        = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/UserMedia");
    QDir().mkpath(root);
    return root;
}

QString importsFile(const QString& root)
{
    return root + QStringLiteral("/imports.json");
}

bool importKind(const QString& kind)
{
    return kind == QLatin1String("audio") || kind == QLatin1String("video") || kind == QLatin1String("sticker");
}

QJsonArray copyImports(const QList<QUrl>& urls, const QString& kind, const QString& root)
{
    QJsonArray batch;
    // Checked first because kind becomes a folder name in the target path.
    if (!importKind(kind))
        return batch;
    const QMimeDatabase mimes;
    const QString family = mimeFamily(kind);
    for (const QUrl& url : urls) {
        const QString source = platform::regularLocalFile(url.toLocalFile());
        if (source.isEmpty())
            continue;
        if (!mimes.mimeTypeForFile(source).name().startsWith(family))
            continue;
        const QFileInfo info(source);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A source without a suffix gives a copy without one, not a name ending in a dot.
        const QString suffix = info.suffix();
        const QString target = root + QLatin1Char('/') + kind + QLatin1Char('/') + id
            + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        // Checked before mkpath, so no folder is made outside root, and again below, once the
        // folders exist.
        if (!update::plannedInside(target, root))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QFileInfo present(target);
        // exists() follows links and is false for a dangling one, so the link is asked for
        // separately.
        if (present.exists() || present.isSymLink() || !update::plannedInside(target, root))
            continue;
        if (!copyFile(source, target).isEmpty())
            continue;
        // For "a.b.png" the name is "a.b" and the copy ends in ".png".
        batch.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("kind"), kind},
            {QStringLiteral("name"), info.completeBaseName()}, {QStringLiteral("path"), target},
            {QStringLiteral("unusedCopy"), true}});
    }
    return batch;
}

QVariantList listImports(const QJsonArray& list, const QString& kind, const QString& search)
{
    QVariantList rows;
    for (const QJsonValue& element : list) {
        const QJsonObject entry = element.toObject();
        if (entry.value(QLatin1String("kind")).toString() != kind)
            continue;
        if (!search.isEmpty() && !entry.value(QLatin1String("name")).toString().contains(search, Qt::CaseInsensitive))
            continue;
        rows.append(entry.toVariantMap());
    }
    return rows;
}

int importIndex(const QJsonArray& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QLatin1String("id")).toString() == id)
            return int(i);
    }
    return -1;
}

bool deletableCopy(const QJsonObject& entry, const QString& root)
{
    // A missing or non-boolean mark reads as false, so such an entry keeps its file.
    if (entry.value(QLatin1String("unusedCopy")).toBool() != true)
        return false;
    const QString path = entry.value(QLatin1String("path")).toString();
    const QFileInfo file(path);
    if (path.isEmpty() || file.isSymLink() || !file.isFile())
        return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalFile = file.canonicalFilePath();
    // The added slash keeps a sibling out: root "/d/UserMedia" does not match
    // "/d/UserMediaOld/x.png".
    return !canonicalRoot.isEmpty() && !canonicalFile.isEmpty()
        && canonicalFile.startsWith(canonicalRoot + QLatin1Char('/'), Qt::CaseSensitive);
}

} // namespace tesk::resources
