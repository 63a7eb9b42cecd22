#pragma once

#include "model/Project.h"
#include "model/VisualLook.h"
#include "model/settings/GradeLook.h"

namespace tesk {

// Everything a layer's painters read at one moment, one typed look per family of its settings,
// built once per change from the clip's transform (usually evaluated at a moment) by whoever
// prepares the layers: the monitor's layer cache and the bake. The settings document stays the
// stored form; no painter looks a key up in it while a frame is drawn.
struct LayerLook {
    // Placement, opacity and blending, corners, deformation, stroke and shadow.
    VisualLook placement;
    // The colour grade.
    GradeLook grade;

    bool operator==(const LayerLook&) const = default;
};

LayerLook layerLook(const ClipTransform& transform);

} // namespace tesk
