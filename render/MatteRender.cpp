#include "render/MatteRender.h"

#include "render/ClipEffectPixels.h"

namespace tesk {

QImage renderMattedImage(
    const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize, MatteRenderCache* cache)
{
    Q_UNUSED(layerSize);
    Q_UNUSED(cache);
    // The clip-effect passes (seam transitions among them) are drawn; the alpha mattes not yet.
    return renderClipEffectPixels(picture, settings);
}

} // namespace tesk
