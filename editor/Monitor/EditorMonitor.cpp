#include "editor/EditorController.h"

#include "editor/Monitor/MonitorLayers.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>

namespace tesk {

namespace {

bool softwareSceneGraph()
{
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software || qgetenv("QT_QUICK_BACKEND") == "software";
}

} // namespace

void EditorController::setupMonitor()
{
    connect(this, &EditorController::changed, &monitorFeed, &MonitorSignals::changed);
    connect(this, &EditorController::visualPropertiesChanged, &monitorFeed, &MonitorSignals::visualPropertiesChanged);
    connect(this, &EditorController::previewPositionChanged, &monitorFeed, &MonitorSignals::previewPositionChanged);
    connect(this, &EditorController::previewChanged, &monitorFeed, &MonitorSignals::previewChanged);
    connect(this, &EditorController::videoPlayerChanged, &monitorFeed, &MonitorSignals::videoPlayerChanged);
}

QVariantList EditorController::visualLayers() const
{
    if (transport.assetPreviewActive || !isPresentationActive())
        return {};
    return tesk::monitorLayers(visualProject(), previewPosition());
}

bool EditorController::isPresentationActive() const
{
    if (transport.assetPreviewActive)
        return false;
    if (!canvas.presentationValid) {
        canvas.presentationActive = presentationNeeded(visualProject(), previewPosition(), softwareSceneGraph());
        canvas.presentationValid = true;
    }
    return canvas.presentationActive;
}

QVariantMap EditorController::previewTransform() const
{
    return plainPreviewTransform(transport.assetPreviewActive ? Project() : visualProject(), previewPosition());
}

void EditorController::keepLayerEffect(const QString& key, const QImage& image)
{
    layerEffectCache.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

} // namespace tesk
