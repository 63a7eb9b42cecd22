#include "render/MatteRender.h"

#include "render/ClipEffectPixels.h"
#include "render/ColorGrade.h"

#include <utility>

namespace tesk {

QImage renderMattedImage(
    const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize, MatteRenderCache* cache)
{
    Q_UNUSED(layerSize);
    // The clip's own grade, then the clip-effect passes (seam transitions among them); the
    // alpha mattes are not drawn yet.
    QImage image = gradeImage(picture, settings);
    if (!cache)
        return renderClipEffectPixels(std::move(image), settings);
    applyClipEffectPixels(image, settings, cache->effects);
    return image;
}

} // namespace tesk
