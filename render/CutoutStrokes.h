#pragma once

#include "render/CutoutWarp.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace tesk {

// A cut-out is painted as brush strokes over the clip's picture, kept under `cutoutStrokes` of
// its visual settings and under `strokes` of a "cutout" mask shape. A stroke is an object with
// `points` ([x, y] pairs in frame fractions), `size` (brush diameter in percent of the frame's
// smaller side), `erase` (removes coverage), `smart` (selects the object under the stroke),
// and optionally `mask` and `previewMask` (Base64 PNG whose alpha is the identified selection;
// the preview fits 512 × 512 and serves frames no larger than that), `motionId` (its motion in
// `cutoutTracking`) and `referenceTime` (the frame it was drawn on).

// A stroke read once from its record, its identified masks decoded, for drawing every frame.
struct CutoutStroke {
    // One identified selection of the record: `given` when the record holds a non-empty text
    // under its name; `alpha` is null when that text does not decode.
    struct Selection {
        bool given = false;
        QImage alpha;
    };
    QList<QPointF> points; // frame fractions
    double size = 0;
    bool erase = false;
    bool smart = false;
    bool identified = false; // the record carries `mask`
    bool hasPreview = false; // the record carries `previewMask`
    Selection mask;
    Selection preview;
    QString motionId;

    // A smart stroke whose selection the smart cut-out has not stored yet.
    bool unidentified() const { return smart && !identified; }
};

// Every record of the list, in order (entries that are not objects read as empty strokes).
// Decodes the identified masks through the calling thread's cache of decoded masks.
QList<CutoutStroke> readCutoutStrokes(const QJsonArray& strokes);

// The coverage of the strokes on the frame `image`: an Alpha8 picture of the image's size.
// Strokes paint in order; erasing ones take coverage away. A smart stroke draws its identified
// mask stretched over the frame, or until it has one, the part of the brush band whose colours
// match colours sampled along the stroke. With `timeMs` of 0 or more, a stroke whose `motionId`
// names a motion of `tracking` is drawn in its reference frame and warped to that time.
// Bad input draws nothing for its stroke: no points, a mask that does not decode as PNG, or one
// announcing a side above 16384 pixels. Safe on any thread: each thread keeps its own decoded
// masks (about 32 MiB, least recently used first) and untracked alphas of tracked strokes.
QImage cutoutCoverage(
    const QImage& image, const QList<CutoutStroke>& strokes, const CutoutTracking& tracking, qint64 timeMs);
// The same for the records as stored.
QImage cutoutCoverage(const QImage& image, const QJsonArray& strokes, const QJsonObject& tracking, qint64 timeMs);

// The points of a stroke or pen record: [x, y] pairs in frame fractions.
QList<QPointF> readStrokePoints(const QJsonArray& points);

// The polyline through normalised points at a frame size, not closed.
QPainterPath strokePath(const QList<QPointF>& points, QSize size);

// What the calling thread's stroke caches hold, for tests and benchmarks.
struct CutoutStrokeCacheStats {
    int decodedMasks = 0;
    quint64 decodes = 0; // masks decoded from their text
    quint64 decodeHits = 0; // masks answered by the cache
    int staticStrokes = 0;
    qint64 staticBytes = 0;
    quint64 coverages = 0; // coverages built by cutoutCoverage
};
CutoutStrokeCacheStats cutoutStrokeCacheStats();

} // namespace tesk
