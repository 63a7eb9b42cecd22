#pragma once

#include "editor/Lists/ListedAssets.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace tesk {

// Everything one row of the asset list is made from.
struct AssetRowInputs {
    Asset asset;
    QJsonObject entry;
    bool virtualAsset = false;
    QString thumbnail;
    bool added = false;
    AssetDiskFacts disk;
    bool operator==(const AssetRowInputs&) const = default;
};
AssetRowInputs assetRowInputs(
    const ListedAsset& listed, const QMap<QString, QString>& thumbnails, const QSet<QString>& used);

// The map of 19 keys of asset `index`.
QVariantMap assetRow(const Project& project, int index, const AssetRowInputs& inputs);

// The library's view of the project's assets: one map of 19 keys per asset in
// project order, built afresh from the project, the thumbnails and the disk.
QVariantList assetList(const Project& project, const QMap<QString, QString>& thumbnails);

} // namespace tesk
