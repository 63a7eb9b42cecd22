/*
 * Builds one map of named values per project asset, in project order. assetList gathers the facts
 * shared by all rows once, assetRowInputs picks out those of one asset, and assetRow combines them
 * with the asset. Presence and creation time reach assetRow through inputs.disk, so it does not
 * look for the file itself.
 */
#include "editor/Import/AssetList.h"

#include "editor/Lists/ClipLists.h"
#include "model/AssetsInUse.h"

#include <QFileInfo>
#include <QJsonValue>
#include <QUrl>
#include <QVariantMap>

namespace tesk {

namespace {

// A value of another type counts like an absent key and gives an empty string.
QString stringOf(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

} // namespace

QVariantMap assetRow(const Project& project, int index, const AssetRowInputs& inputs)
{
    // The index must lie within the project's assets, as at() does not tolerate one outside.
    const Asset& asset = project.assets.at(index);
    const QJsonObject& entry = inputs.entry;
    const QJsonValue imported = entry.value(QStringLiteral("imported"));
    const QString fileName = QFileInfo(asset.path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QVariantMap row;
    row.insert(QStringLiteral("index"), index);
    row.insert(QStringLiteral("id"), asset.id);
    row.insert(QStringLiteral("source"), QUrl::fromLocalFile(asset.path));
    row.insert(QStringLiteral("name"), assetDisplayName(project, &asset));
    row.insert(QStringLiteral("folder"), stringOf(entry, QStringLiteral("folder")));
    row.insert(QStringLiteral("lut"), stringOf(entry, QStringLiteral("lut")));
    // A virtual asset is never reported missing, whatever the disk facts say.
    row.insert(QStringLiteral("missing"), !inputs.virtualAsset && !inputs.disk.regularFile);
    row.insert(QStringLiteral("created"), inputs.disk.createdMs);
    // Without a numeric import value the list position stands in, so the fourth asset gets 3.
    row.insert(QStringLiteral("imported"), imported.isDouble() ? imported.toDouble() : double(index));
    // Only the part after the last dot counts: "Trip.Final.MP4" gives "mp4", and a name without a
    // dot gives an empty type.
    row.insert(QStringLiteral("fileType"), dot < 0 ? QString() : fileName.mid(dot + 1).toLower());
    row.insert(QStringLiteral("duration"), asset.durationMs);
    row.insert(QStringLiteral("width"), asset.width);
    row.insert(QStringLiteral("height"), asset.height);
    row.insert(QStringLiteral("hasAudio"), asset.hasAudio);
    row.insert(QStringLiteral("audioOnly"), asset.audioOnly);
    row.insert(QStringLiteral("stillImage"), asset.stillImage);
    row.insert(QStringLiteral("internalGenerated"), asset.internalGenerated);
    row.insert(QStringLiteral("added"), inputs.added);
    row.insert(
        QStringLiteral("thumbnail"), inputs.thumbnail.isEmpty() ? QUrl() : QUrl::fromLocalFile(inputs.thumbnail));
    return row;
}

AssetRowInputs assetRowInputs(
    const ListedAsset& listed, const QMap<QString, QString>& thumbnails, const QSet<QString>& used)
{
    AssetRowInputs inputs;
    inputs.asset = *listed.asset;
    inputs.entry = listed.entry;
    inputs.virtualAsset = listed.virtualAsset;
    // An id without a thumbnail yields an empty string here, which assetRow turns into an empty
    // url.
    inputs.thumbnail = thumbnails.value(listed.asset->id);
    inputs.added = used.contains(listed.asset->id);
    inputs.disk = listed.disk;
    return inputs;
}

QVariantList assetList(const Project& project, const QMap<QString, QString>& thumbnails)
{
    const QSet<QString> used = assetIdsInUse(project, AssetUse::OnTimeline);
    const ListedAssets listed(project, projectDiskFacts(project));
    QVariantList list;
    list.reserve(project.assets.size());
    // The same i is used for both lists, so inOrder() has to match project.assets in order and
    // length; otherwise a row would mix two assets.
    for (int i = 0; i < project.assets.size(); ++i)
        list.append(assetRow(project, i, assetRowInputs(listed.inOrder().at(i), thumbnails, used)));
    return list;
}

} // namespace tesk
