#include "render/MatteRender.h"

namespace tesk {

QImage renderMattedImage(
    const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize, MatteRenderCache* cache)
{
    Q_UNUSED(settings);
    Q_UNUSED(layerSize);
    Q_UNUSED(cache);
    return picture;
}

} // namespace tesk
