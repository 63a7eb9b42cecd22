#pragma once

#include "model/Project.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tesk {

// One import or opening batch: its queue, its results and the thumbnails the
// asset list shows. Touched on the GUI thread only.
struct ImportBatchState {
    bool openingProject = false;
    bool firstImport = false;
    QList<Asset> batchAssets;
    int batchIndex = 0;
    QStringList batchFailures;
    QMap<QString, QString> batchThumbnails;
    // Thumbnails of the current project's assets, kept across batches.
    QMap<QString, QString> assetThumbnails;
    QString restoringAssetId;
    // Opening batch only: the catalogue is synchronised at most once per opened
    // project (tried), and the batch waits while that sync runs (wait).
    bool restoreCatalogTried = false;
    bool restoreCatalogWait = false;
    QString pendingSelectClipId;
    QString openingPath;
    bool probeConnected = false;
};

} // namespace tesk
