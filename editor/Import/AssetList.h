#pragma once

#include "model/Project.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace tesk {

// Ids of the assets that the project's active timeline plays, including speed
// sources and the originals of effect-processed assets.
QSet<QString> usedAssetIds(const Project& project);

// The library's view of the project's assets: one map of 19 keys per asset in
// project order, built afresh from the project, the thumbnails and the disk.
QVariantList assetList(const Project& project, const QMap<QString, QString>& thumbnails);

} // namespace tesk
