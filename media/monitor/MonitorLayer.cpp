#include "media/monitor/MonitorLayer.h"

#include "model/settings/Keyframes.h"
#include "model/settings/VisualSettings.h"

namespace tesk {

std::shared_ptr<const LayerMotion> layerMotion(const ClipTransform& stored, QSize canvas)
{
    std::optional<LookKeyframes> keyframes = lookKeyframes(stored.visual);
    if (!keyframes)
        return nullptr;
    auto motion = std::make_shared<LayerMotion>();
    motion->stored = stored;
    motion->look = layerLook(stored);
    motion->keyframes = std::move(*keyframes);
    motion->canvas = canvas;
    return motion;
}

QJsonObject monitorLayerSettings(const MonitorLayer& layer)
{
    QJsonObject settings = layer.motion ? transformJson(evaluatedTransform(layer.motion->stored, layer.keyTime,
                               layer.motion->canvas.width(), layer.motion->canvas.height()))
                                        : transformJson(layer.transform);
    settings.remove(QStringLiteral("keys"));
    // Keyed opacity moves the look alone; the transform's document keeps a prepared moment's.
    settings.insert(QStringLiteral("opacity"), layer.look.placement.opacity);
    return settings;
}

} // namespace tesk
