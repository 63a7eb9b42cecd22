#pragma once

#include "model/settings/MaskValues.h"
#include "render/CutoutStrokes.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QString>

namespace tesk {

// A clip's mask is the list `maskShapes` of its visual settings: records with an `id`, a `type`,
// an optional `inverted`, the vertices `points` of a "pen" shape and the `strokes` of a "cutout"
// shape. Each shape's placement and look live beside the list (see `MaskShapeValues`).

// One shape read once with its parameters at the frame, for outlining and filling it every frame.
struct MaskShape {
    QString id;
    QString type;
    bool inverted = false;
    bool ready = false; // enough drawing to be rendered
    bool pending = false; // a smart stroke still waits for its identified selection
    QList<QPointF> points; // "pen" vertices, frame fractions
    QList<CutoutStroke> strokes; // "cutout" strokes
    MaskShapeValues values;

    bool operator==(const MaskShape&) const = default;
};

class MatteLengths;

// Every entry of a `maskShapes` (or `gradeMaskShapes`) list, in order, with its parameters taken
// from `values` by the shape's id (a shape missing there takes the defaults). `readBefore`, when
// given, holds the shapes read earlier from the same list: their strokes are taken over instead
// of being read again. Stroke masks are decoded through `strokes`.
QList<MaskShape> readMaskShapes(const QJsonArray& shapes, const MaskShapeParameters& values,
    CutoutStrokeCaches& strokes, const QList<MaskShape>* readBefore = nullptr);

// One shape record with its parameters, for its outline alone: a cut-out shape's strokes are
// not read.
MaskShape readMaskShapeOutline(const QJsonObject& record, const MaskShapeValues& values);

// The united alpha of the ready shapes over `picture`, Alpha8 of its size (all 0 when none is
// ready): each outline filled, or for a cut-out shape its strokes moved by its offset, then
// grown or shrunk, softened and inverted by the shape's own parameters at `lengths`. Cut-out
// shapes keep their strokes' alphas in `strokes`.
QImage maskShapesAlpha(
    const QImage& picture, const QList<MaskShape>& shapes, const MatteLengths& lengths, CutoutStrokeCaches& strokes);

// The closed outline of one shape at a frame of `size` pixels (origin at the top left, y down).
// A "pen" shape of two points or fewer and empty text give an empty path. A "cutout" shape draws
// from its strokes and has no outline of its own: like any name outside the catalogue it comes
// out as the plain square. Safe on any thread.
QPainterPath maskShapePath(const MaskShape& shape, QSize size);

} // namespace tesk
