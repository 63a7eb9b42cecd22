#include "editor/Import/AssetList.h"

#include "editor/Lists/ClipLists.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonValue>
#include <QUrl>
#include <QVariantMap>

namespace tesk {

namespace {

QString stringOf(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

void addIfSet(QSet<QString>& ids, const QString& id)
{
    if (!id.isEmpty())
        ids.insert(id);
}

} // namespace

QSet<QString> usedAssetIds(const Project& project)
{
    QSet<QString> ids;
    for (const Clip& clip : project.clips) {
        ids.insert(clip.assetId);
        addIfSet(ids, stringOf(clip.timing, QStringLiteral("sourceAsset")));
        addIfSet(ids, stringOf(project.library.value(clip.assetId).toObject(), QStringLiteral("effectSourceAsset")));
    }
    for (const MusicClip& clip : project.music) {
        ids.insert(clip.assetId);
        addIfSet(ids, stringOf(clip.timing, QStringLiteral("sourceAsset")));
    }
    return ids;
}

QVariantList assetList(const Project& project, const QMap<QString, QString>& thumbnails)
{
    const QSet<QString> used = usedAssetIds(project);
    QVariantList list;
    list.reserve(project.assets.size());
    for (int i = 0; i < project.assets.size(); ++i) {
        const Asset& asset = project.assets.at(i);
        const QJsonObject entry = project.library.value(asset.id).toObject();
        const QFileInfo file(asset.path);
        const bool isVirtual = project.virtualAsset(asset.id);
        const QJsonValue imported = entry.value(QStringLiteral("imported"));
        const QDateTime born = file.birthTime();
        const QString thumbnail = thumbnails.value(asset.id);
        const QString fileName = file.fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        QVariantMap row;
        row.insert(QStringLiteral("index"), i);
        row.insert(QStringLiteral("id"), asset.id);
        row.insert(QStringLiteral("source"), QUrl::fromLocalFile(asset.path));
        row.insert(QStringLiteral("name"), assetDisplayName(project, &asset));
        row.insert(QStringLiteral("folder"), stringOf(entry, QStringLiteral("folder")));
        row.insert(QStringLiteral("lut"), stringOf(entry, QStringLiteral("lut")));
        row.insert(QStringLiteral("missing"), !isVirtual && !(file.exists() && file.isFile()));
        // Without a birth time (or a file) the creation time reads as 0.
        row.insert(QStringLiteral("created"), born.isValid() ? born.toMSecsSinceEpoch() : qint64(0));
        row.insert(QStringLiteral("imported"), imported.isDouble() ? imported.toDouble() : double(i));
        row.insert(QStringLiteral("fileType"), dot < 0 ? QString() : fileName.mid(dot + 1).toLower());
        row.insert(QStringLiteral("duration"), asset.durationMs);
        row.insert(QStringLiteral("width"), asset.width);
        row.insert(QStringLiteral("height"), asset.height);
        row.insert(QStringLiteral("hasAudio"), asset.hasAudio);
        row.insert(QStringLiteral("audioOnly"), asset.audioOnly);
        row.insert(QStringLiteral("stillImage"), asset.stillImage);
        row.insert(QStringLiteral("internalGenerated"), asset.internalGenerated);
        row.insert(QStringLiteral("added"), used.contains(asset.id));
        row.insert(QStringLiteral("thumbnail"), thumbnail.isEmpty() ? QUrl() : QUrl::fromLocalFile(thumbnail));
        list.append(row);
    }
    return list;
}

} // namespace tesk
