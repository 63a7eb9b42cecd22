#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPointF>
#include <QRect>
#include <QtGlobal>

#include <array>

namespace tesk {

// A followed cut-out keeps, under `cutoutTracking` of the clip's visual settings, one motion per
// group of strokes drawn on the same frame, keyed by the motion id (the decimal reference time
// of the group): {"base": nine points in the reference frame, "frames": [{"time": source ms,
// "points": nine points}, …] in increasing time}. A point is [x / width, y / height] of the
// tracking frame, so one motion moves masks of any resolution.

// The nine control points over a box of pixels, in row order (index 3 × row + column): the
// columns at the box's left edge, its middle and its far edge (left + width), the rows likewise.
std::array<QPointF, 9> cutoutControlPoints(const QRect& box);

// The mask moved onto the object's position at a source time: the grid of the motion's base
// points is carried onto the grid at that time (interpolated between the two tracked frames
// around it; before the first frame the first, after the last the last), one affine piece per
// half cell; what falls outside the moved grid is cleared. An unchanged copy when the motion is
// unusable (no frames, grids of other than nine points) or did not move. Safe on any thread.
QImage warpCutoutMask(const QImage& mask, const QJsonObject& motion, qint64 timeMs);

} // namespace tesk
