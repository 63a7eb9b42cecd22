#pragma once

// The beauty renderer's geometry helpers, shared by render/BeautyEffects.cpp and its tests
// only: landmark rings and pixel geometry of a face or body the vision service found, and the
// image warps.

#include "render/BeautyEffects.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>

class QPainter;

namespace tesk::beauty {

// The ring through the listed landmarks, each clamped to 0…1; empty when any is unusable.
QPolygonF ringFor(const VisionPerson& person, std::initializer_list<int> landmarks);
// The person's box in pixels of `size`; empty without a four-value box.
QRectF bounds(const VisionPerson& person, QSize size);
// A landmark in pixels of `size`, not clamped; (0, 0) when there is none.
QPointF point(const VisionPerson& person, int landmark, QSize size);
// The closed path through the landmarks in pixels of `size`.
QPainterPath polygon(const VisionPerson& person, std::initializer_list<int> landmarks, QSize size);
// Fills each ring (frame fractions) of more than two points in solid white with the painter's
// settings.
void fillRegion(QPainter& painter, const QList<QPolygonF>& rings, QSize size);

// Rows each band of paintInBands spans, the last one fewer. The bands hang on the rows alone,
// never on the pool, so a picture comes out the same whatever the number of threads.
constexpr int kPaintBandRows = 16;

// Runs draw(painter, band) once per band of `bandRows` rows of [first, end) (within `image`),
// the bands on `pool` at once: each painter is antialiased, paints on the band's rows only
// (`band`, the whole width) and takes the image's pixels as coordinates. `draw` may run on
// several threads at once, so no two of its painters may share a path.
void paintInBands(QImage& image, int first, int end, QThreadPool& pool,
    const std::function<void(QPainter&, const QRect&)>& draw, int bandRows = kPaintBandRows);

// The thinnest pen a drawing in bands uses. Qt draws lines of one pixel or less with a stroker
// of its own that starts a line cut at a band's edge anew, a fraction of a pixel aside; wider
// pens are filled as outlines, which come out alike in every band.
constexpr double kThinnestBandLine = 1.05;

// One soft elliptical displacement of an image, in pixels of the image being warped.
struct Warp {
    QPointF center;
    double radiusX = 2;
    double radiusY = 2;
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;
    double rotationCos = 1;
    double rotationSin = 0;
    QList<QPointF> protectPoints;
    double protectRadius = 1.0;
    double axisCos = 1;
    double axisSin = 0;
};

// Appends one warp; radii below 2 become 2.
void addWarp(QList<Warp>& warps, QPointF center, double radiusX, double radiusY, double scaleX, double scaleY,
    double offsetX, double offsetY, double rotation, double axisAngle);
// An unwritten picture of the image's size, format, pixel ratio and colour space, for passes
// that write every row of it (null when it cannot be had).
QImage blankLike(const QImage& image);
// The same, in the picture `cache` kept from the last render when it fits.
QImage reusedPicture(VisionCaches& cache, const QImage& image);

// All warps applied in one backward-mapping pass over the union of their boxes, sampling the
// untouched input bilinearly byte by byte, in bands of rows on `pool`. An empty list gives the
// input itself.
QImage warpImage(const QImage& image, const QList<Warp>& warps, QThreadPool& pool);

// The warps of one target of a frame of `size`: its reshaping from the person's values (faces
// turned to the line of the eyes) and its brush warps from the strokes. Empty without a box.
QList<Warp> targetWarps(const VisionPerson& person, bool body, const BeautyPersonLook& look, QSize size);

// The pictures every target of one render shares, each made at its first need.
struct SharedPictures {
    bool skinFetched = false;
    QImage skin; // the skin mask at the frame's size, or null
    // Where the targets of the render retouch (see retouchArea); empty for the whole frame.
    QRect retouched;
    QImage blurred; // the quarter-size round trip of the working picture over blurredRect, or null
    QRect blurredRect;
};

// The part of a frame of `size` the skin retouch of one target may change: its box within the
// frame, for a body widened to its outline.
QRect retouchArea(const VisionPerson& person, bool body, QSize size);

// The quarter-size round trip of `image` (a smooth scale down to a quarter and back), made
// only over `needed` and the margin its filters read, in a picture whose top-left corner lies
// at `rect`'s: each pixel there is the one the whole picture's round trip gives. Large cuts are
// scaled in bands on `pool`.
QImage blurredRegion(const QImage& image, const QRect& needed, QRect& rect, QThreadPool& pool);

// The skin retouch of one target on `image` (premultiplied ARGB32), in place. `folder` and
// `mediaMs` locate the skin mask, read through `vision`. True when the face steps that follow may run.
// Rows run in bands on `pool`.
bool retouchSkin(QImage& image, const VisionPerson& person, bool body, const BeautyPersonLook& look,
    const QString& folder, qint64 mediaMs, SharedPictures& shared, VisionCaches& vision, QThreadPool& pool);

// Eye and teeth brightening, then make-up, of one face on `image`, in place; rows in bands on `pool`.
void brightenAndMakeUp(QImage& image, const VisionPerson& person, const BeautyPersonLook& look, QThreadPool& pool);

} // namespace tesk::beauty
