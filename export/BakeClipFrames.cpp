/*
 * Paints a clip's source picture onto the canvas for one moment of its bake. The constructor reads
 * the settings once; paint() then moves the look to the frame's time, works out the effects' fade
 * and draws, reusing the paint cache from frame to frame.
 */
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
    , m_effects(clipEffectEntries(clip.transform.visual.value(QLatin1String("clipEffects"))))
{
    if (evaluatedPerFrame(clip.transform.visual))
        m_motion = lookKeyframes(clip.transform.visual);
    m_look = layerLook(clip.transform);
    m_storedLook = m_look;
}

QImage ClipFrames::paint(const QImage& picture, qint64 t)
{
    if (picture.isNull())
        return transparentCanvas(m_canvas);
    const qint64 keyTime = m_clip.inMs + t;
    if (m_motion) {
        // Starts again from the stored look, so that one frame's motion is not carried into the
        // next.
        m_look = m_storedLook;
        ClipTransform moved = m_clip.transform;
        m_motion->apply(m_look, moved, keyTime, m_canvas.width(), m_canvas.height());
    }
    // Keyframes run forward even in a reversed clip; only the media time turns round. With inMs
    // 1000 and outMs 3000, t = 0 gives 2999 and t = 1999 gives 1000.
    const qint64 mediaTime = m_clip.reversed ? m_clip.outMs - t - 1 : m_clip.inMs + t;
    // The effects' own fade, from full opacity: the clip's opacity is the composite's.
    double opacity = 1.0;
    if (!m_effects.isEmpty()) {
        EffectMotion fade;
        applyClipEffects(fade, m_effects, keyTime, m_canvas.width(), m_canvas.height());
        opacity = fade.opacity / 100.0;
    }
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
