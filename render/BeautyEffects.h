#pragma once

#include "model/settings/BeautyLook.h"
#include "model/settings/Speed.h"
#include "render/VisionRecord.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <utility>

namespace tesk {

// What the readers of the vision service's result folders keep, as least-recently-used caches,
// owned by the painter (a RenderCaches holds one). Each reader holds the lock while it reads, so
// threads sharing one set take turns.
struct VisionCaches {
    VisionCaches() = default;
    VisionCaches(const VisionCaches&) = delete;
    VisionCaches& operator=(const VisionCaches&) = delete;

    // What a result folder's manifest says of its records, read once.
    struct Analysis {
        int count = 0; // "count": frames analysed at "fps" from "start"
        double start = 0;
        int wholeStart = 0; // "start" where it is a whole number, else 0
        double fps = 0;
        bool still = false; // "still": one record for every time
        ClipSpeed clock; // "clockMap": media times to the analysed clip's times
        // "tracking": a run of tracking frames at its own rate around the focus frame.
        bool tracked = false;
        double trackFps = 0;
        double trackStart = 0;
        double trackEnd = 0;
        int focusIndex = 0;
    };
    // A manifest as read, with what tells whether a provisional one has changed since.
    struct Manifest {
        Analysis analysis;
        bool live = false;
        qint64 liveModified = 0;
    };

    QRecursiveMutex mutex;
    QCache<QString, Manifest> manifests{32};
    QCache<QString, VisionFrame> records{128};
    QCache<QString, VisionFrame> blended{32};
    QCache<QString, QImage> portraits{65536};
    QCache<QString, QImage> skins{32768};
    QCache<QString, QImage> resampledSkins{16384};
    // Answers of visionRecord by folder and time, kept only where nothing that a later file
    // could change went into them (a final manifest, no missing neighbour), so a renderer that
    // asks for the same frame again is answered without building a single path.
    QCache<std::pair<QString, qint64>, VisionFrame> answers{64};
    // The picture the last render retouched before its warp, kept for the next one: a frame's
    // worth of fresh memory is paged in anew on every frame, which costs the renderer more than
    // its copy and does not spread over threads.
    QImage workPicture;
};

// Readers of the vision service's result folders. `folder` is the absolute path of a result
// folder (an empty one yields nothing), `mediaMs` the time of the frame in the media file.
// Any thread may call them; what they read is kept in `cache`.

// The landmark record for the time, blended between two tracking frames where the frames
// allow it; an empty record when the folder has none for that time.
VisionFrame visionRecord(const QString& folder, qint64 mediaMs, VisionCaches& cache);

// The portrait matte for the time as an Alpha8 picture at its stored size, or null.
QImage visionPortraitAlpha(const QString& folder, qint64 mediaMs, VisionCaches& cache);

// The skin mask for the time as an Alpha8 picture at its stored size, or null.
QImage visionSkinAlpha(const QString& folder, qint64 mediaMs, VisionCaches& cache);

// The skin mask resampled to `size` (bilinear, aspect ignored), or null; the mask itself when it
// already has that size.
QImage skinAtRenderSize(const QString& folder, qint64 mediaMs, QSize size, VisionCaches& cache);

// The feature regions of a face or a body, as rings of points in frame fractions.
struct BeautyRegions {
    // The face's oval, a body's outlines or torso, or an ellipse from the box when the landmarks
    // are too few; none without a usable box.
    QList<QPolygonF> outline;
    // A face with its full set of landmarks: the rings below are given (a ring through a
    // landmark without both coordinates is empty).
    bool features = false;
    QList<QPolygonF> eyes;
    QList<QPolygonF> brows;
    QList<QPolygonF> nose;
    QList<QPolygonF> mouth;

    bool isEmpty() const { return outline.isEmpty(); }
};

// The regions of a face (`body` false) or a body; the points of a face's rings are clamped to
// the frame, a body's outlines are kept as written.
BeautyRegions beautyRegions(const VisionPerson& person, bool body);

// The face and body retouch of one frame from the clip's vision analysis and its beauty look:
// reshaping, skin retouch, eye and teeth brightening and make-up. `mediaMs` is the frame's time
// in the media file. The frame itself when nothing applies, else a new premultiplied ARGB32
// picture of the frame's size. The analysis is read through `vision`; rows run in bands on
// `pool`. Re-entrant: any thread may call it.
QImage renderBeauty(
    const QImage& frame, const BeautyLook& look, qint64 mediaMs, VisionCaches& vision, QThreadPool& pool);

} // namespace tesk
