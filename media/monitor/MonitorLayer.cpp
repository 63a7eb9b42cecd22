#include "media/monitor/MonitorLayer.h"

#include "model/settings/VisualSettings.h"

namespace tesk {

QJsonObject monitorLayerSettings(const MonitorLayer& layer)
{
    QJsonObject settings = transformJson(layer.transform);
    settings.remove(QStringLiteral("keys"));
    // Keyed opacity moves the look alone; the transform's document keeps a prepared moment's.
    settings.insert(QStringLiteral("opacity"), layer.look.placement.opacity);
    return settings;
}

} // namespace tesk
