#pragma once

#include "model/Project.h"
#include "model/settings/Schema.h"

#include <QString>
#include <array>

namespace tesk {

// The outline drawn over a layer. Type 0 draws nothing; 2 adds a halo, 3 dashes, 4 waves.
struct LookStroke {
    bool enabled = false;
    int type = 0;
    // 0xRRGGBB.
    int colour = 0xffffff;
    double size = 4.0;
    // 0 to 100.
    double opacity = settings::kOpacityDefault;

    bool drawn() const { return enabled && type != 0; }
    bool operator==(const LookStroke&) const = default;
};

// The drop shadow under a layer; the angle is in degrees, 0 right and 90 down.
struct LookShadow {
    bool enabled = false;
    int colour = 0;
    double opacity = 50.0;
    double blur = 12.0;
    double distance = 10.0;
    double angle = 45.0;

    bool operator==(const LookShadow&) const = default;
};

// The four corners of a layer moved by these offsets (layer units), in the order top-left x, y,
// top-right x, y, bottom-right x, y, bottom-left x, y.
struct LookDeformation {
    bool enabled = false;
    std::array<double, 8> offsets{};

    bool operator==(const LookDeformation&) const = default;
};

// What a layer looks like at one moment: the typed form of a clip's transform and its visual
// settings that the monitor, the preview checks and the layer painter read, so none of them looks
// keys up in the settings document while a frame is drawn. Built by `visualLook`; the document
// stays the stored form.
struct VisualLook {
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0;
    bool mirror = false;
    bool uniform = true;
    // The shared corner radius, and each corner's own radius (the shared one where none is set):
    // top-left, top-right, bottom-right, bottom-left.
    double radius = 0.0;
    std::array<double, 4> corners{};
    // 0 to 100; opacity and mode count only while blending is on.
    double opacity = settings::kOpacityDefault;
    bool blendEnabled = true;
    QString blendMode = QStringLiteral("normal");
    LookStroke stroke;
    LookShadow shadow;
    LookDeformation deformation;
    // A colour adjustment layer: grades what lies under it instead of showing a picture.
    bool adjustment = false;
    // A filter layer: grades the pictures under it during its span.
    bool filter = false;
    // Its clip effects hold a transition: as an adjustment layer it moves the picture under it by
    // its own placement instead of grading it.
    bool transition = false;
    // The settings change with time: keyframes, tracking, beat pulses or text motion.
    bool animated = false;
    // The matte pipeline has work: grades, masks, cut-outs, beauty or clip effects.
    bool matte = false;
    // The clip carries clip effects.
    bool effects = false;

    // The alpha the layer is composed with: its opacity while blending is on, else 1.
    double alpha() const { return blendEnabled ? opacity / 100.0 : 1.0; }
    // The blend mode in effect: "normal" while blending is off.
    QString shownBlendMode() const { return blendEnabled ? blendMode : QStringLiteral("normal"); }
    // Some corner is rounded.
    bool rounded() const;
    // A plain transformed, faded rectangle: no deformation, shadow, drawn stroke, blend mode or
    // rounded corner.
    bool simple() const;

    bool operator==(const VisualLook&) const = default;
};

// The look of a transform (usually one evaluated at a moment): its placement fields, and the
// settings document's keys over the effect defaults.
VisualLook visualLook(const ClipTransform& transform);

} // namespace tesk
