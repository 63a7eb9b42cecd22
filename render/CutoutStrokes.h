#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainterPath>
#include <QSize>
#include <QtGlobal>

namespace tesk {

// A cut-out is painted as brush strokes over the clip's picture, kept under `cutoutStrokes` of
// its visual settings and under `strokes` of a "cutout" mask shape. A stroke is an object with
// `points` ([x, y] pairs in frame fractions), `size` (brush diameter in percent of the frame's
// smaller side), `erase` (removes coverage), `smart` (selects the object under the stroke),
// and optionally `mask` and `previewMask` (Base64 PNG whose alpha is the identified selection;
// the preview fits 512 × 512 and serves frames no larger than that), `motionId` (its motion in
// `cutoutTracking`) and `referenceTime` (the frame it was drawn on).

// The coverage of the strokes on the frame `image`: an Alpha8 picture of the image's size.
// Strokes paint in order; erasing ones take coverage away. A smart stroke draws its identified
// mask stretched over the frame, or until it has one, the part of the brush band whose colours
// match colours sampled along the stroke. With `timeMs` of 0 or more, a stroke whose `motionId`
// names a motion of `tracking` is drawn in its reference frame and warped to that time.
// Bad input draws nothing for its stroke: no points, a mask that does not decode as PNG, or one
// announcing a side above 16384 pixels. Safe on any thread: each thread keeps its own decoded
// masks (about 32 MiB, least recently used first) and untracked alphas of tracked strokes.
QImage cutoutCoverage(const QImage& image, const QJsonArray& strokes, const QJsonObject& tracking, qint64 timeMs);

// The polyline through normalised points at a frame size, not closed.
QPainterPath strokePath(const QJsonArray& points, QSize size);

// What the calling thread's stroke caches hold, for tests and benchmarks.
struct CutoutStrokeCacheStats {
    int decodedMasks = 0;
    quint64 decodes = 0; // masks decoded from their text
    quint64 decodeHits = 0; // masks answered by the cache
    int staticStrokes = 0;
    qint64 staticBytes = 0;
};
CutoutStrokeCacheStats cutoutStrokeCacheStats();

} // namespace tesk
