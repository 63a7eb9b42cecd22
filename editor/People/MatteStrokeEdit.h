#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tesk {

// Drawn matte input: brush and erase strokes of the clip's cut-out ("cutoutStrokes") or of a
// "cutout" mask shape ("strokes"), and the points of a pen shape. A stroke record holds exactly
// `referenceTime` (the source time it was drawn on), `points`, `size`, `erase` and `smart`.

// A stroke list holds at most this many strokes, a stroke at most this many points.
inline constexpr int kMaxMatteStrokes = 512;
inline constexpr int kMaxStrokePoints = 4096;

// The tools and whether each erases or selects the object under it.
bool matteTool(const QString& tool);
bool smartMatteTool(const QString& tool);

// The points as [x, y] pairs of doubles; none when the list holds no point or more than 4096, or
// an entry is not a list of exactly two numbers.
std::optional<QJsonArray> matteStrokePoints(const QVariantList& points);

// The source time of `clip` under `playhead`, with `clipStart` its start on the timeline,
// clamped into its source range.
qint64 matteReferenceTime(const Clip& clip, qint64 clipStart, qint64 playhead);

// The record of a stroke drawn with `tool`; none when it would not be a valid stroke
// (coordinates outside 0..1, a size outside 1..100).
std::optional<QJsonObject> matteStroke(
    const QString& tool, const QJsonArray& points, double size, qint64 referenceTime);

// Adds `stroke` to `strokes`. With `restart` the stroke continues the last one when that is a
// plain stroke without selection of the same erase flag and size (and, with `sameTime`, the same
// reference time) that stays below 4097 points; consecutive repeated points are dropped then.
// Otherwise it is appended; false, nothing changed, when the list is full.
bool addMatteStroke(QJsonArray& strokes, const QJsonObject& stroke, bool restart, bool sameTime);

// A pen path with `points` added (after the path's own unless `restart`), kept to 256 points.
QJsonArray extendPenPath(const QJsonArray& path, const QJsonArray& points, bool restart);

// What one append writes through the clip transform edit: the list under `key` (unscoped:
// "maskShapes" or "cutoutStrokes") and, for the cut-out, `cutoutApplied` false.
struct MatteStrokePatch {
    QString key;
    QJsonArray list;
    bool cutout = false;
};

// The append of `stroke` (drawn with `tool`) to `target` ("cutout" or a shape id) of the clip
// whose settings read as `view` (the grade's mask keys under their plain names while it is
// edited); none when refused.
std::optional<MatteStrokePatch> appendMatteStrokeTo(
    const QJsonObject& view, const QString& target, const QString& tool, const QJsonObject& stroke, bool restart);

} // namespace tesk
