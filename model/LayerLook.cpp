/*
 * Gathers the looks of a layer: placement comes from the whole transform, the other looks from its
 * visual document, and only the text clip overload fills in the text look.
 */
#include "model/LayerLook.h"

namespace tesk {

LayerLook layerLook(const ClipTransform& transform)
{
    const QJsonObject& visual = transform.visual;
    // The values follow the member order of LayerLook.
    return {visualLook(transform), gradeLook(visual), matteLook(visual), beautyLook(visual), effectsLook(visual), {}};
}

LayerLook layerLook(const TextClip& clip)
{
    LayerLook look = layerLook(clip.transform);
    look.text = textLook(clip);
    return look;
}

LayerLook settingsLook(const QJsonObject& visual)
{
    ClipTransform transform;
    transform.visual = visual;
    return layerLook(transform);
}

} // namespace tesk
