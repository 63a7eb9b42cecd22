#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Import/ResourceMediaProber.h"

#include <QTimer>

namespace tesk {

// Hooks the resource client into the controller, in an order that is part of the behaviour
// (slots of one signal run in connection order): the seam transitions re-read after every change
// and, for their localised names, after a change of language; the end of a library preview on any
// change, selection, playhead move or playback; the library requests queued behind a download;
// the media cache list after every change; the media-library answers; the three handlers that resume an opening batch
// waiting for the catalogue or for a download of a missing resource.
void EditorController::setupResources()
{
    connect(this, &EditorController::changed, this, &EditorController::seamTransitionsChanged);
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, &EditorController::seamTransitionsChanged);
        connect(language, &UiLanguage::languageChanged, this, &EditorController::transitionSelectionChanged);
    }
    m_resources.setMediaProber(ResourceMediaProber::maker());
    connect(this, &EditorController::changed, this, &EditorController::endLibraryPreview);
    connect(this, &EditorController::selectionChanged, this, &EditorController::endLibraryPreview);
    connect(this, &EditorController::playheadChanged, this, &EditorController::endLibraryPreview);
    connect(this, &EditorController::transportChanged, this, [this] {
        if (isPlaying())
            endLibraryPreview();
    });
    connect(&m_resources, &ResourceClient::ready, this, [this](const QString& id) {
        for (const QVariantMap& request : m_resourceState.pendingLibraryActions.take(id))
            libraryAction(request);
    });
    connect(&m_resources, &ResourceClient::failed, this,
        [this](const QString& id) { m_resourceState.pendingLibraryActions.remove(id); });
    connect(this, &EditorController::projectEntered, this, [this] {
        m_resourceState.pendingLibraryActions.clear();
        cancelGraphicDraft();
    });
    connect(this, &EditorController::changed, this, &EditorController::protectLibraryCache);
    connect(&m_resources, &ResourceClient::mediaReady, this, &EditorController::libraryMediaReady);
    connect(&m_resources, &ResourceClient::mediaFailed, this, &EditorController::libraryMediaFailed);
    connect(&m_resources, &ResourceClient::changed, this, [this] {
        if (!m_importBatch.openingProject || !m_importBatch.restoreCatalogWait || m_resources.syncing())
            return;
        m_importBatch.restoreCatalogWait = false;
        QTimer::singleShot(0, this, [this] { nextProbe(); });
    });
    connect(&m_resources, &ResourceClient::failed, this, [this](const QString& resourceId, const QString& message) {
        if (!m_importBatch.openingProject || m_importBatch.restoringAssetId.isEmpty())
            return;
        const QJsonObject library = m_batchProject.library.value(m_importBatch.restoringAssetId).toObject();
        if (library.value(QStringLiteral("resourceId")).toString() != resourceId)
            return;
        m_importBatch.restoringAssetId.clear();
        ++m_importBatch.batchIndex;
        scheduleNextProbe();
        emit error(message);
    });
    connect(&m_resources, &ResourceClient::ready, this, [this](const QString& resourceId) {
        if (!m_importBatch.openingProject || m_importBatch.restoringAssetId.isEmpty()
            || m_importBatch.batchIndex >= m_importBatch.batchAssets.size())
            return;
        Asset& entry = m_importBatch.batchAssets[m_importBatch.batchIndex];
        const QJsonObject library = m_batchProject.library.value(entry.id).toObject();
        if (library.value(QStringLiteral("resourceId")).toString() != resourceId)
            return;
        const QString wanted = library.value(QStringLiteral("resourceVersion")).toString();
        // A project that names no version takes the one delivered; asking again would answer
        // ready again, for ever.
        if (!wanted.isEmpty() && m_resources.deliveredVersion(resourceId) != wanted) {
            QTimer::singleShot(0, this, [this, resourceId, wanted] { m_resources.download(resourceId, wanted); });
            return;
        }
        const QString local
            = m_resources.localFile(resourceId, library.value(QStringLiteral("resourceFile")).toString());
        m_importBatch.restoringAssetId.clear();
        if (local.isEmpty()) {
            ++m_importBatch.batchIndex;
        } else {
            entry.path = local;
            for (Asset& asset : m_batchProject.assets)
                if (asset.id == entry.id)
                    asset.path = local;
        }
        scheduleNextProbe();
    });
}

} // namespace tesk
