#include "render/TextRenderer.h"

#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "model/settings/TextLook.h"
#include "render/ClipEffectPixels.h"
#include "render/GraphicRenderer.h"
#include "render/StyledText.h"

#include <QPainter>

namespace tesk {

void paintTextLayer(QPainter& painter, const TextClip& clip, qint64 clipTimeMs, QSize canvas, TextLayerCache* cache)
{
    TextClip evaluated = clip;
    evaluated.transform = evaluatedTransform(clip.transform, clipTimeMs, canvas.width(), canvas.height());
    const TextLook look = textLook(evaluated);
    const bool graphic = look.graphic;
    QImage raster = graphic
        ? renderGraphic(look.graphicStyle, look.shape, clipTimeMs, cache ? &cache->graphics : nullptr)
        : renderStyledText(displayedText(evaluated), evaluated.highlights, look.style, canvas.width(), canvas.height(),
            cache ? &cache->text : nullptr);
    if (raster.isNull())
        return;
    const EffectsLook effects = effectsLook(evaluated.transform.visual);
    raster = cache ? renderClipEffectPixels(raster, effects, cache->transitions, cache->pixels)
                   : renderClipEffectPixels(raster, effects);
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ClipTransform& t = evaluated.transform;
    painter.translate(canvas.width() * 0.5 + t.x, canvas.height() * (graphic ? 0.5 : 0.88) + t.y);
    painter.rotate(t.rotation);
    painter.scale(t.scaleX, t.scaleY);
    painter.drawImage(QPointF(-raster.width() / 2.0, -raster.height() / 2.0), raster);
    painter.restore();
}

QImage renderText(const TextClip& clip, int width, int height, TextLayerCache* cache)
{
    const QImage raster = isGraphic(clip) ? renderGraphic(clip, 0, cache ? &cache->graphics : nullptr)
                                          : renderStyledText(clip, width, height, cache ? &cache->text : nullptr);
    if (raster.isNull())
        return raster;
    const EffectsLook effects = effectsLook(clip.transform.visual);
    return cache ? renderClipEffectPixels(raster, effects, cache->transitions, cache->pixels)
                 : renderClipEffectPixels(raster, effects);
}

} // namespace tesk
