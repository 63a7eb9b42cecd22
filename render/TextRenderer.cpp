/*
 * Draws a clip's text or graphic onto a canvas, or returns it as an image. Both routes make a
 * raster, stop if it is null, and run the effect passes on it; paintTextLayer() then places the
 * result with the painter's transform. A given cache serves the raster step and lends its
 * transition fields and threads to the effect passes.
 */
#include "render/TextRenderer.h"

#include "model/TextLayerMotion.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/TextLook.h"
#include "render/ClipEffectPixels.h"
#include "render/GraphicRenderer.h"
#include "render/StyledText.h"

#include <QPainter>

namespace tesk {

void paintTextLayer(QPainter& painter, const TextClip& clip, const LayerLook& look, const ClipTransform& placement,
    qint64 clipTimeMs, QSize canvas, TextLayerCache* cache)
{
    const TextLook& text = look.text;
    const bool graphic = text.graphic;
    QImage raster = graphic
        ? renderGraphic(text.graphicStyle, text.shape, clipTimeMs, cache ? &cache->graphics : nullptr)
        : renderStyledText(displayedText(clip), clip.highlights, text.style, canvas.width(), canvas.height(),
            cache ? &cache->text : nullptr);
    if (raster.isNull())
        return;
    raster = cache ? renderClipEffectPixels(raster, look.effects, cache->transitions, cache->pixels)
                   : renderClipEffectPixels(raster, look.effects);
    painter.save();
    // Multiplied, so an opacity the caller has already set still counts.
    painter.setOpacity(painter.opacity() * text.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(canvas.width() * 0.5 + placement.x, canvas.height() * (graphic ? 0.5 : 0.88) + placement.y);
    // The transforms act on the raster in reverse order: it is centred on the origin, scaled along
    // its own axes, turned about its own centre and only then moved.
    painter.rotate(placement.rotation);
    painter.scale(placement.scaleX, placement.scaleY);
    painter.drawImage(QPointF(-raster.width() / 2.0, -raster.height() / 2.0), raster);
    painter.restore();
}

void paintTextLayer(QPainter& painter, const TextClip& clip, qint64 clipTimeMs, QSize canvas, TextLayerCache* cache)
{
    const TextMoment moment = TextLayerMotion(clip).at(clipTimeMs, canvas.width(), canvas.height());
    paintTextLayer(painter, clip, moment.look, moment.transform, clipTimeMs, canvas, cache);
}

QImage renderText(const TextClip& clip, int width, int height, TextLayerCache* cache)
{
    // Without a moment to show, an animated graphic is taken at time 0.
    const QImage raster = isGraphic(clip) ? renderGraphic(clip, 0, cache ? &cache->graphics : nullptr)
                                          : renderStyledText(clip, width, height, cache ? &cache->text : nullptr);
    if (raster.isNull())
        return raster;
    const EffectsLook effects = effectsLook(clip.transform.visual);
    return cache ? renderClipEffectPixels(raster, effects, cache->transitions, cache->pixels)
                 : renderClipEffectPixels(raster, effects);
}

} // namespace tesk
