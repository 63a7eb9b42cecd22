/*
 * Lets the opening of a project go on once the resource client has news for it. The opening batch
 * probes its assets one by one and pauses for the catalogue or for one missing resource. Each
 * handler first checks that the batch is waiting for just this signal, then clears the wait and
 * sets the probing going again.
 */
#include "editor/EditorController.h"

#include <QTimer>

namespace tesk {

// Hooks the resource client into the controller. For now only the three handlers that resume
// an opening batch waiting for the catalogue or for a download of a missing resource.
void EditorController::setupResources()
{
    connect(&resources, &ResourceClient::changed, this, [this] {
        if (!importBatch.openingProject || !importBatch.restoreCatalogWait || resources.busy())
            return;
        importBatch.restoreCatalogWait = false;
        QTimer::singleShot(0, this, [this] { nextProbe(); });
    });
    connect(&resources, &ResourceClient::failed, this, [this](const QString& resourceId, const QString& message) {
        if (!importBatch.openingProject || importBatch.restoringAssetId.isEmpty())
            return;
        const QJsonObject library = batchProject.library.value(importBatch.restoringAssetId).toObject();
        // The client reports failures of every resource; one the paused asset does not name must
        // not move the batch on.
        if (library.value(QStringLiteral("resourceId")).toString() != resourceId)
            return;
        importBatch.restoringAssetId.clear();
        ++importBatch.batchIndex;
        scheduleNextProbe();
        emit error(message);
    });
    connect(&resources, &ResourceClient::ready, this, [this](const QString& resourceId) {
        if (!importBatch.openingProject || importBatch.restoringAssetId.isEmpty()
            || importBatch.batchIndex >= importBatch.batchAssets.size())
            return;
        Asset& entry = importBatch.batchAssets[importBatch.batchIndex];
        const QJsonObject library = batchProject.library.value(entry.id).toObject();
        if (library.value(QStringLiteral("resourceId")).toString() != resourceId)
            return;
        const QString wanted = library.value(QStringLiteral("resourceVersion")).toString();
        if (resources.deliveredVersion(resourceId) != wanted) {
            // The wait stays set, so the `ready` of this second download comes back to the same
            // asset.
            QTimer::singleShot(0, this, [this, resourceId, wanted] { resources.download(resourceId, wanted); });
            return;
        }
        const QString local = resources.localFile(resourceId, library.value(QStringLiteral("resourceFile")).toString());
        importBatch.restoringAssetId.clear();
        if (local.isEmpty()) {
            ++importBatch.batchIndex;
        } else {
            // `batchIndex` stays put, so the next probe meets this asset again with its new path.
            // The project's own record needs the path too.
            entry.path = local;
            for (Asset& asset : batchProject.assets)
                if (asset.id == entry.id)
                    asset.path = local;
        }
        scheduleNextProbe();
    });
}

} // namespace tesk
