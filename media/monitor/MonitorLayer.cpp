#include "media/monitor/MonitorLayer.h"

#include "model/settings/VisualSettings.h"

namespace tesk {

QJsonObject monitorLayerSettings(const MonitorLayer& layer)
{
    QJsonObject settings = transformJson(layer.transform);
    settings.remove(QStringLiteral("keys"));
    return settings;
}

} // namespace tesk
