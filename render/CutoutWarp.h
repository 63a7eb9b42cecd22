#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPointF>
#include <QRect>
#include <QtGlobal>

#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace tesk {

// A followed cut-out keeps, under `cutoutTracking` of the clip's visual settings, one motion per
// group of strokes drawn on the same frame, keyed by the motion id (the decimal reference time
// of the group): {"base": nine points in the reference frame, "frames": [{"time": source ms,
// "points": nine points}, …] in increasing time}. A point is [x / width, y / height] of the
// tracking frame, so one motion moves masks of any resolution.

// A motion read once from its record, for warping every frame. A grid of other than nine points
// reads as unusable, which leaves the mask where it is.
struct CutoutMotion {
    struct Frame {
        qint64 time = 0;
        bool usable = false;
        std::array<QPointF, 9> points{};

        bool operator==(const Frame&) const = default;
    };
    bool usable = false; // the base holds nine points
    std::array<QPointF, 9> base{};
    std::vector<Frame> frames; // in the record's order, which is increasing time

    bool operator==(const CutoutMotion&) const = default;
};

// The motions of `cutoutTracking` by motion id; members that are not objects or are empty are
// left out, so a stroke naming one is drawn untracked.
using CutoutTracking = QHash<QString, CutoutMotion>;

CutoutMotion readCutoutMotion(const QJsonObject& motion);
CutoutTracking readCutoutTracking(const QJsonObject& tracking);

// The nine control points over a box of pixels, in row order (index 3 × row + column): the
// columns at the box's left edge, its middle and its far edge (left + width), the rows likewise.
std::array<QPointF, 9> cutoutControlPoints(const QRect& box);

// The mask moved onto the object's position at a source time: the grid of the motion's base
// points is carried onto the grid at that time (interpolated between the two tracked frames
// around it; before the first frame the first, after the last the last), one affine piece per
// half cell; what falls outside the moved grid is cleared. An unchanged copy when the motion is
// unusable (no frames, grids of other than nine points) or did not move. Safe on any thread.
QImage warpCutoutMask(const QImage& mask, const CutoutMotion& motion, qint64 timeMs);

} // namespace tesk
