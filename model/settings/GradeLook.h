#pragma once

#include "model/settings/MaskValues.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace tesk {

// One point of a grade curve, both coordinates 0…1.
struct GradeCurvePoint {
    double x = 0;
    double y = 0;

    bool operator==(const GradeCurvePoint&) const = default;
};
using GradeCurve = QVector<GradeCurvePoint>;

// A curve's [x, y] points as numbers (a missing coordinate reads as 0).
GradeCurve gradeCurve(const QJsonArray& points);

// The colour grade of a layer at one moment, read once per change from its settings document
// over the grade defaults, so that neither the cube's lattice nor the pixel pass looks a key up.
// Amounts are value / 100.
struct GradeLook {
    // Some "grade…Enabled" switch of the document holds true; without one the grade leaves the
    // picture as it is.
    bool enabled = false;

    bool beat = false;
    int beatStyle = 0;
    float beatPulse = 0;
    float beatStrength = 0;
    // The pulse at its strength, as the flash, dim and blur styles apply it.
    float beatAmount = 0;

    bool smart = false;
    int smartScene = 0;
    float smartAmount = 0;

    bool clone = false;
    int clonePreset = 0;
    bool cloneReady = false;
    float cloneAmount = 0;
    float cloneMean[3] = {};
    float cloneDeviation[3] = {};

    bool correct = false;
    float correctAmount = 0;

    bool lut = false;
    QString lutPath;
    float lutSkin = 0;
    float lutAmount = 0;

    bool adjust = false;
    int lookMode = 0;
    float temperature = 0, tint = 0, saturation = 0, vibrance = 0, brightness = 0, contrast = 0;
    float highlights = 0, shadows = 0, whites = 0, blacks = 0, brilliance = 0, fade = 0;
    // The pixel pass's amounts of the Adjust section: grain, vignette, and sharpening with clarity
    // as one unsharp mask.
    float grain = 0;
    float vignette = 0;
    float sharpen = 0;

    struct HslRange {
        float centre = 0; // hue, 0…1
        float hue = 0;
        float saturation = 0;
        float lightness = 0;

        bool operator==(const HslRange&) const = default;
    };
    bool hsl = false;
    QVector<HslRange> hslRanges;
    bool hueCurves = false;
    GradeCurve hueCurve[6];

    bool rgb = false;
    GradeCurve masterCurve;
    GradeCurve channelCurve[3];

    bool wheels = false;
    float wheelAmount = 0;
    float wheelPower = 2;
    float lift[3] = {}, gamma[3] = {}, gain[3] = {}, offset[3] = {};

    // The grade's own mask: its switch, its shape records ("gradeMaskShapes", kept as stored for
    // the painter decodes their strokes once while the list is unchanged) and each shape's
    // parameters ("gradeMask:<id>:<name>").
    bool mask = false;
    QJsonArray maskShapes;
    MaskShapeParameters maskValues;

    // The Clone section matches the picture to a reference and needs the picture's statistics.
    bool matchesReference() const { return clone && clonePreset == 0 && cloneReady; }
    // The cube depends on the graded picture's own colours.
    bool readsPicture() const { return matchesReference() || correct; }

    bool operator==(const GradeLook&) const = default;
};

// The grade look of a settings document (a clip's visual settings, evaluated at a moment).
GradeLook gradeLook(const QJsonObject& settings);

} // namespace tesk
