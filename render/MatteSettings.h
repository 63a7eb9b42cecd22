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
    // The look the lists below were decoded from.
    MatteLook look;

    QList<CutoutStroke> cutoutStrokes;
    CutoutTracking cutoutTracking;
    bool cutoutTracked = false; // the tracking record is a non-empty object
    bool cutoutSettled = true; // no smart stroke waits for its selection

    QList<MaskShape> maskShapes;
    bool maskPending = false; // some shape's smart stroke waits for its selection

    MatteOutline portraitOutline;
    MatteOutline cutoutOutline;
    MatteOutline maskOutline;
};

// The matte look with its lists decoded. Lists equal to those `previous` was read from are taken
// from it. Stroke masks are decoded through `strokes`.
MatteSettings readMatteSettings(const MatteLook& look, const MatteSettings* previous, CutoutStrokeCaches& strokes);

} // namespace tesk
