#pragma once

#include "render/CutoutWarp.h"

#include <QCache>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QMutex>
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

        bool operator==(const Selection&) const = default;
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

    bool operator==(const CutoutStroke&) const = default;
};

// What the stroke caches hold, for tests and benchmarks.
struct CutoutStrokeCacheStats {
    int decodedMasks = 0;
    quint64 decodes = 0; // masks decoded from their text
    quint64 decodeHits = 0; // masks answered by the cache
    int staticStrokes = 0;
    qint64 staticBytes = 0;
    quint64 coverages = 0; // coverages built by cutoutCoverage
};

// What the stroke painters keep between calls, owned by the painter (a RenderCaches holds one):
// decoded masks (about 32 MiB, least recently used first) and the untracked alphas of tracked
// strokes. The lock is held only while an entry is looked up or stored, so threads may share one.
struct CutoutStrokeCaches {
    CutoutStrokeCaches() = default;
    CutoutStrokeCaches(const CutoutStrokeCaches&) = delete;
    CutoutStrokeCaches& operator=(const CutoutStrokeCaches&) = delete;

    // An untracked alpha of a tracked stroke, for one frame size; `stroke` never erases.
    struct StaticStroke {
        QSize size;
        CutoutStroke stroke;
        QImage alpha;
    };

    CutoutStrokeCacheStats stats() const;

    mutable QMutex mutex;
    QCache<QString, QImage> masks{32768};
    QList<StaticStroke> statics; // oldest first
    quint64 decodes = 0;
    quint64 hits = 0;
    quint64 coverages = 0;
};

// Every record of the list, in order (entries that are not objects read as empty strokes).
// Decodes the identified masks through the cache's decoded masks.
QList<CutoutStroke> readCutoutStrokes(const QJsonArray& strokes, CutoutStrokeCaches& cache);

// The coverage of the strokes on the frame `image`: an Alpha8 picture of the image's size.
// Strokes paint in order; erasing ones take coverage away. A smart stroke draws its identified
// mask stretched over the frame, or until it has one, the part of the brush band whose colours
// match colours sampled along the stroke. With `timeMs` of 0 or more, a stroke whose `motionId`
// names a motion of `tracking` is drawn in its reference frame and warped to that time.
// Bad input draws nothing for its stroke: no points, a mask that does not decode as PNG, or one
// announcing a side above 16384 pixels. Decoded masks and the untracked alphas of
// tracked strokes are kept in `cache`. Safe on any thread.
QImage cutoutCoverage(const QImage& image, const QList<CutoutStroke>& strokes, const CutoutTracking& tracking,
    qint64 timeMs, CutoutStrokeCaches& cache);

// The points of a stroke or pen record: [x, y] pairs in frame fractions.
QList<QPointF> readStrokePoints(const QJsonArray& points);

// The polyline through normalised points at a frame size, not closed.
QPainterPath strokePath(const QList<QPointF>& points, QSize size);

} // namespace tesk
