#pragma once

#include <QJsonObject>
#include <QPainterPath>
#include <QSize>
#include <QString>

namespace tesk {

// A clip's mask is the list `maskShapes` of its visual settings: records with an `id`, a `type`,
// an optional `inverted`, the vertices `points` of a "pen" shape and the `strokes` of a "cutout"
// shape. Each shape's placement and look live beside the list under "mask:" + id + ":" + name
// (size, x, y, angle, radius, feather, expand, and text, font, fontSize, style, letterSpacing,
// lineSpacing, align for text); a missing key takes its default.

// The closed outline of one shape at a frame of `size` pixels (origin at the top left, y down):
// `type` is the record's type, `shape` the record and `values` the settings holding its
// parameters. A "pen" shape of two points or fewer and empty text give an empty path. A
// "cutout" shape draws from its strokes and has no outline of its own: like any name outside
// the catalogue it comes out as the plain square. Safe on any thread.
QPainterPath maskShapePath(const QString& type, const QJsonObject& shape, const QJsonObject& values, QSize size);

} // namespace tesk
