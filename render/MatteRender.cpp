#include "render/MatteRender.h"

#include "render/ClipEffectPixels.h"
#include "render/ColorGrade.h"

namespace tesk {

QImage renderMattedImage(
    const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize, MatteRenderCache* cache)
{
    Q_UNUSED(layerSize);
    Q_UNUSED(cache);
    // The clip's own grade, then the clip-effect passes (seam transitions among them); the
    // alpha mattes are not drawn yet.
    return renderClipEffectPixels(gradeImage(picture, settings), settings);
}

} // namespace tesk
