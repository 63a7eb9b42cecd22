#pragma once

// The painting of one clip's frames in its bake, for the bake's own sources and its benchmark.

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/settings/KeyframeTracks.h"
#include "render/VisualEffects.h"

#include <QImage>
#include <QJsonArray>
#include <QSize>

namespace tesk {

struct RenderCaches;

namespace bake {

// The clip's look through its bake: built once when nothing in its settings changes over time, else
// moved by its typed keyframes, beat pulses, tracked masks and clip effects to each frame's time on
// the canvas; its clip effects fade it by their own timing,
// which the layer's written picture holds (the clip's own opacity and blending are the composite's).
class ClipFrames {
public:
    ClipFrames(const Clip& clip, QSize canvas, RenderCaches& caches);

    // The frame `t` ms into the clip of `picture` (its source frame), painted by the look onto a
    // transparent canvas, or the picture itself where painting would give it back unchanged.
    QImage paint(const QImage& picture, qint64 t);

private:
    const Clip& m_clip;
    QSize m_canvas;
    RenderCaches& m_caches;
    LayerPaintCache m_cache;
    LayerLook m_look;
    // The typed motion of timed settings, which moves the look of the stored settings.
    std::optional<LookKeyframes> m_motion;
    LayerLook m_storedLook;
    // The clip's effects, read once, for their fade at each frame.
    QList<ClipEffectEntry> m_effects;
};

} // namespace bake

} // namespace tesk
