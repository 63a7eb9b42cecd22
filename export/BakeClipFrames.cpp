#include "export/BakeClipFrames.h"

#include "export/BakeSteps.h"
#include "model/settings/Keyframes.h"
#include "render/RenderCaches.h"

#include <QPainter>

namespace tesk::bake {

ClipFrames::ClipFrames(const Clip& clip, QSize canvas, RenderCaches& caches)
    : m_clip(clip)
    , m_canvas(canvas)
    , m_caches(caches)
    , m_perFrame(evaluatedPerFrame(clip.transform.visual))
{
    const QJsonArray effects = clip.transform.visual.value(QLatin1String("clipEffects")).toArray();
    m_effects = !effects.isEmpty();
    if (m_effects)
        m_effectsOnly.visual.insert(QStringLiteral("clipEffects"), effects);
    if (m_perFrame) {
        m_placement = placementKeyframes(clip.transform.visual);
        m_perFrame = !m_placement;
    }
    if (!m_perFrame) {
        m_placed = evaluatedTransform(clip.transform, clip.inMs, canvas.width(), canvas.height());
        m_look = layerLook(m_placed);
    }
}

QImage ClipFrames::paint(const QImage& picture, qint64 t)
{
    if (picture.isNull())
        return transparentCanvas(m_canvas);
    if (m_perFrame)
        m_look = layerLook(evaluatedTransform(m_clip.transform, m_clip.inMs + t, m_canvas.width(), m_canvas.height()));
    else if (m_placement)
        m_placement->apply(m_look.placement, m_placed, m_clip.inMs + t);
    const qint64 mediaTime = m_clip.reversed ? m_clip.outMs - t - 1 : m_clip.inMs + t;
    const double opacity
        = m_effects ? visualLook(evaluatedTransform(m_effectsOnly, m_clip.inMs + t, 1920, 1080)).opacity / 100.0 : 1.0;
    // A page's picture of the whole canvas is mostly written as it came.
    if (opacity == 1.0 && drawsUnchanged(m_look.placement, picture, m_canvas))
        return picture;
    QImage canvas = transparentCanvas(m_canvas);
    QPainter painter(&canvas);
    painter.setOpacity(opacity);
    paintVisualLayer(&painter, picture, m_look, m_canvas, QSize(), &m_cache, m_caches, false, mediaTime);
    return canvas;
}

} // namespace tesk::bake
