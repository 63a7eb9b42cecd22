/*
 * Derives a clip's look and typed keyframes once from its stored transform and returns them, with
 * the canvas, as one read-only shared object.
 */
#include "media/monitor/MonitorLayer.h"

#include "model/settings/KeyframeTracks.h"

namespace tesk {

std::shared_ptr<const LayerMotion> layerMotion(const ClipTransform& stored, QSize canvas)
{
    auto motion = std::make_shared<LayerMotion>();
    motion->stored = stored;
    motion->look = layerLook(stored);
    motion->keyframes = lookKeyframes(stored.visual);
    motion->canvas = canvas;
    return motion;
}

} // namespace tesk
