/*
 * Feeds the monitor from the controller: which layers to draw, whether they need composing at all,
 * and where a single plain picture sits. The layer cache does the time-dependent work; the methods
 * here choose the project and position and step aside while an asset preview is active. Controller
 * signals are passed on through one signal object, and finished layer effects are kept by key for
 * picking.
 */
#include "editor/EditorController.h"

#include "editor/Monitor/MonitorLayers.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>

namespace tesk {

namespace {

// Either sign is enough: the graphics API in use, or the environment variable set to exactly
// "software".
bool softwareSceneGraph()
{
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software || qgetenv("QT_QUICK_BACKEND") == "software";
}

} // namespace

void EditorController::setupMonitor()
{
    connect(this, &EditorController::changed, &m_monitorFeed, &MonitorSignals::changed);
    connect(this, &EditorController::visualPropertiesChanged, &m_monitorFeed, &MonitorSignals::visualPropertiesChanged);
    connect(this, &EditorController::previewPositionChanged, &m_monitorFeed, &MonitorSignals::previewPositionChanged);
    connect(this, &EditorController::previewChanged, &m_monitorFeed, &MonitorSignals::previewChanged);
    connect(this, &EditorController::videoPlayerChanged, &m_monitorFeed, &MonitorSignals::videoPlayerChanged);
}

// Empty when one plain picture is enough, so an empty answer does not mean that the timeline shows
// nothing.
MonitorLayers EditorController::monitorLayers() const
{
    if (m_transport.isAssetPreviewActive() || !isPresentationActive())
        return {};
    const Project& shown = visualProject();
    // This is a copy of the cache's layers; the live sources added next do not end up in the
    // cache.
    MonitorLayers layers = m_monitorLayers.layersAt(shown, picturePosition());
    vision::addLiveVisionSources(layers, shown.timelineId, m_peopleWorkers.portraitPreviews(), m_operations.registry,
        m_peopleWorkers.trackingRevision());
    return layers;
}

QVariantList EditorController::visualLayers() const
{
    return monitorLayerMaps(monitorLayers());
}

bool EditorController::isPresentationActive() const
{
    if (m_transport.isAssetPreviewActive())
        return false;
    // The answer is kept until `presentationValid` is cleared, so code that changes the project or
    // the position must clear it.
    if (!m_canvas.presentationValid) {
        m_canvas.presentationActive
            = m_monitorLayers.presentationNeeded(visualProject(), picturePosition(), softwareSceneGraph());
        m_canvas.presentationValid = true;
    }
    return m_canvas.presentationActive;
}

QVariantMap EditorController::previewTransform() const
{
    // An empty project has no clip at the position, which yields the default placement.
    if (m_transport.isAssetPreviewActive())
        return plainPreviewTransform(Project(), picturePosition());
    return m_monitorLayers.plainPreviewTransform(visualProject(), picturePosition());
}

void EditorController::keepLayerEffect(
    const QString& key, const QImage& image, const std::optional<CanvasReveal>& reveal)
{
    // The cost is counted in KiB and is at least 1, so tiny or null images still weigh something.
    // A 1920x1080 image of 4 bytes per pixel costs 8294400 / 1024 = 8100.
    m_picking.layerEffects.insert(
        key, new KeptLayerEffect{image, reveal}, std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

QMediaPlayer* EditorController::monitorPlayer() const
{
    return player();
}

ScrubPreview* EditorController::monitorScrubPreview()
{
    return &m_scrubPreview;
}

bool EditorController::monitorPlaying() const
{
    return isPlaying();
}

bool EditorController::monitorScrubbing() const
{
    return isScrubPreviewActive();
}

QSize EditorController::monitorCanvas() const
{
    return {canvasWidth(), canvasHeight()};
}

MonitorSignals& EditorController::monitorSignals()
{
    return m_monitorFeed;
}

const QImage* EditorController::layerEffect(const QString& key) const
{
    // The kept effect still belongs to the cache, so the returned pointer must not outlive the
    // entry; null means nothing is kept under the key.
    KeptLayerEffect* kept = m_picking.layerEffects.object(key);
    return kept ? &kept->picture() : nullptr;
}

} // namespace tesk
