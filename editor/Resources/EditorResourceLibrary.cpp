#include "app/TextPatterns.h"
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Import/ResourceMediaProber.h"

#include <QTimer>

namespace tesk {

// Hooks the resource client into the controller, once, in an order that is part of the
// behaviour (slots of one signal run in connection order): the seam transitions re-read after
// every change, their names after every change of language; the completion toasts; the end of a library preview
// on any change, selection, playhead move or playback; the library requests queued behind a
// download; the media cache list; the media-library answers; the opening batch's wait for the
// catalogue; the client's errors; the applications queued behind a download; no resource preview
// over a playing timeline.
void EditorController::setupResources()
{
    connect(this, &EditorController::changed, this, &EditorController::seamTransitionsChanged);
    connect(this, &EditorController::seamTransitionsChanged, this,
        [this] { m_lists.seams.setRows(seamRowsOf(seamTransitions())); });
    // A change of language renames the transitions and nothing else about the seams: the seam
    // rows announce their name role alone (the timeline keeps its seam items), and the selected
    // transition is announced only when there is one.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this] {
            m_lists.seams.setRows(seamRowsOf(seamTransitions()));
            if (!m_resourceState.selectedTransition.isEmpty())
                emit transitionSelectionChanged();
        });
    }
    m_resources.setMediaProber(ResourceMediaProber::maker());
    connect(&m_resources, &ResourceClient::downloaded, this, [this](const QString& id) {
        const QString name = m_resources.name(m_resources.selectedManifest(id));
        emit taskCompleted(name.isEmpty() ? translated(QStringLiteral("资源下载完成"))
                                          : translated(QStringLiteral("资源下载完成：%1"), {name}));
    });
    connect(&m_resources, &ResourceClient::importsCompleted, this,
        [this](int count) { emit taskCompleted(withCount(QStringLiteral("已导入 %n 项资源"), count)); });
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
    connect(&m_resources, &ResourceClient::changed, this, &EditorController::protectLibraryCache);
    m_preferences.setProtectedCachePaths([this] { return libraryCacheInUse(); });
    connect(&m_resources, &ResourceClient::mediaReady, this, &EditorController::libraryMediaReady);
    connect(&m_resources, &ResourceClient::mediaFailed, this, &EditorController::libraryMediaFailed);
    connect(&m_resources, &ResourceClient::changed, this, [this] {
        if (!m_importState.batch.openingProject || !m_importState.batch.restoreCatalogWait || m_resources.syncing())
            return;
        m_importState.batch.restoreCatalogWait = false;
        QTimer::singleShot(0, this, [this] { nextProbe(); });
    });
    connect(&m_resources, &ResourceClient::error, this, &EditorController::error);
    connect(&m_resources, &ResourceClient::ready, this, &EditorController::resourceReady);
    connect(&m_resources, &ResourceClient::failed, this, &EditorController::resourceFailed);
    connect(this, &EditorController::transportChanged, this, [this] {
        if (isPlaying())
            m_resources.stopPreview();
    });
}

} // namespace tesk
