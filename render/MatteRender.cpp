#include "render/MatteRender.h"

#include "render/ClipEffectPixels.h"

namespace tesk {

QImage renderMattedImage(
    const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize, MatteRenderCache* cache)
{
    Q_UNUSED(layerSize);
    // The clip-effect passes (seam transitions among them) are drawn; the alpha mattes not yet.
    if (!cache)
        return renderClipEffectPixels(picture, settings);
    QImage image = picture;
    applyClipEffectPixels(image, settings, cache->effects);
    return image;
}

} // namespace tesk
