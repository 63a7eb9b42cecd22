#pragma once

#include "model/Project.h"
#include "model/VisualLook.h"
#include "model/settings/BeautyLook.h"
#include "model/settings/EffectsLook.h"
#include "model/settings/GradeLook.h"
#include "model/settings/MatteLook.h"
#include "model/settings/TextLook.h"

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
    // Portrait matte, chroma key, cut-out and mask shapes.
    MatteLook matte;
    // The face and body retouch.
    BeautyLook beauty;
    // The clip-effect pixel passes of the moment.
    EffectsLook effects;
    // A text clip's style, graphic and layer opacity; left empty for a picture's layer.
    TextLook text;

    bool operator==(const LayerLook&) const = default;
};

LayerLook layerLook(const ClipTransform& transform);

// The look of a text clip, its text look included, as its transform holds it.
LayerLook layerLook(const TextClip& clip);

// The look of a settings document alone, for painters handed a clip's visual settings rather
// than the clip (the placement is a neutral transform's).
LayerLook settingsLook(const QJsonObject& visual);

} // namespace tesk
