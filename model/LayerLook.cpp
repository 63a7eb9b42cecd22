#include "model/LayerLook.h"

namespace tesk {

LayerLook layerLook(const ClipTransform& transform)
{
    return {visualLook(transform), gradeLook(transform.visual)};
}

} // namespace tesk
