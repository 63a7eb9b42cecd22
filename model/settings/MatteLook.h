#pragma once

#include "model/settings/MaskValues.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRgb>
#include <QString>

namespace tesk {

// One outline of a matte (prefix + "Type", "Enabled", "Size", "Color", "Opacity"): a key
// missing or of another type takes type 0, size 4, white and full opacity.
struct MatteOutlineLook {
    int type = 0; // the inspector's option index; 0 draws nothing
    bool enabled = false;
    double size = 4; // displayed pixels
    QRgb colour = 0xFFFFFF;
    double opacity = 1; // 0…1

    bool operator==(const MatteOutlineLook&) const = default;
};

// The portrait matte, chroma key, cut-out and mask shapes of a layer at one moment, read once
// per change from its (evaluated) settings over the matte defaults. The stroke, tracking and
// shape lists stay the records stored, for the painter decodes their pictures once and keeps
// them while a list is unchanged. A layer without matte work reads nothing past `active`.
struct MatteLook {
    // Some matte, grade, beauty or clip effect changes the layer's pixels.
    bool active = false;
    // Tracked strokes or vision data are read at the frame's time, so the time shapes the result.
    bool framesMatter = false;
    // The clip's speed map ("sourceTimeMap"), which turns the frame time into media time.
    ClipSpeed timeMap;

    bool portraitEnabled = false;
    QString portraitFolder; // "portraitData" when it is text, else "visionData"
    double portraitExpand = 0;
    double portraitFeather = 0;
    bool portraitInverted = false;
    MatteOutlineLook portraitOutline;

    bool chromaEnabled = false;
    double chromaStrength = 0;
    QRgb chromaColor = 0;
    double chromaShadow = 0;
    double chromaCleanup = 0;
    double chromaFeather = 0;

    bool cutoutUsed = false; // switched on and applied
    QJsonArray cutoutStrokes; // only while used
    QJsonObject cutoutTracking; // only while used
    double cutoutExpand = 0;
    double cutoutFeather = 0;
    bool cutoutInverted = false;
    double cutoutScaleX = 1;
    double cutoutScaleY = 1;
    double cutoutX = 0;
    double cutoutY = 0;
    MatteOutlineLook cutoutOutline;

    bool maskUsed = false; // switched on with a non-empty shape list
    QJsonArray maskShapes; // only while used
    // The parameters of each shape of the list, only while used.
    MaskShapeParameters maskValues;
    bool maskShadowEnabled = false;
    double maskShadowBlur = 0;
    double maskShadowDistance = 0;
    double maskShadowAngle = 0;
    QRgb maskShadowColor = 0;
    double maskShadowOpacity = 0;
    MatteOutlineLook maskOutline;

    bool operator==(const MatteLook&) const = default;
};

MatteLook matteLook(const QJsonObject& visual);

// The outline set up under `prefix` in `settings`.
MatteOutlineLook matteOutlineLook(const QJsonObject& settings, const QString& prefix);

} // namespace tesk
