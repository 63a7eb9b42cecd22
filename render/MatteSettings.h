#pragma once

#include "model/settings/MatteLook.h"
#include "render/CutoutStrokes.h"
#include "render/CutoutWarp.h"
#include "render/MaskShapes.h"
#include "render/MatteFilters.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRgb>
#include <QString>

// A layer's matte look with its stroke masks, tracking and mask shapes decoded, made once per
// change so that every frame draws from plain values. This header belongs to the render
// library's matte sources and their tests.
namespace tesk {

struct MatteSettings {
    bool portraitEnabled = false;
    QString portraitFolder; // `portraitData` when it is text, else `visionData`
    double portraitExpand = 0;
    double portraitFeather = 0;
    bool portraitInverted = false;
    MatteOutline portraitOutline;

    bool chromaEnabled = false;
    double chromaStrength = 0;
    QRgb chromaColor = 0;
    double chromaShadow = 0;
    double chromaCleanup = 0;
    double chromaFeather = 0;

    bool cutoutUsed = false; // switched on and applied
    QList<CutoutStroke> cutoutStrokes;
    CutoutTracking cutoutTracking;
    bool cutoutTracked = false; // `cutoutTracking` is a non-empty object
    bool cutoutSettled = true; // no smart stroke waits for its selection
    double cutoutExpand = 0;
    double cutoutFeather = 0;
    bool cutoutInverted = false;
    double cutoutScaleX = 1;
    double cutoutScaleY = 1;
    double cutoutX = 0;
    double cutoutY = 0;
    MatteOutline cutoutOutline;

    bool maskUsed = false; // switched on with a non-empty shape list
    QList<MaskShape> maskShapes;
    bool maskPending = false; // some shape's smart stroke waits for its selection
    bool maskShadowEnabled = false;
    double maskShadowBlur = 0;
    double maskShadowDistance = 0;
    double maskShadowAngle = 0;
    QRgb maskShadowColor = 0;
    double maskShadowOpacity = 0;
    MatteOutline maskOutline;

    // The stored lists these were read from: an unchanged list is not read (nor its masks
    // decoded) again.
    QJsonArray strokeRecords;
    QJsonObject trackingRecord;
    QJsonArray shapeRecords;
};

// The matte look with its lists decoded. Lists equal to those `previous` was read from are taken
// from it. Stroke masks are decoded through `strokes`.
MatteSettings readMatteSettings(const MatteLook& look, const MatteSettings* previous, CutoutStrokeCaches& strokes);

} // namespace tesk
