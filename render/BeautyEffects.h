#pragma once

#include "model/settings/BeautyLook.h"

#include <QCache>
#include <QImage>
#include <QJsonObject>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>

#include <utility>

namespace tesk {

// What the readers of the vision service's result folders keep, as least-recently-used caches,
// owned by the painter (a RenderCaches holds one). Each reader holds the lock while it reads, so
// threads sharing one set take turns.
struct VisionCaches {
    VisionCaches() = default;
    VisionCaches(const VisionCaches&) = delete;
    VisionCaches& operator=(const VisionCaches&) = delete;

    // A manifest as read, with what tells whether a provisional one has changed since.
    struct Manifest {
        QJsonObject manifest;
        bool live = false;
        qint64 liveModified = 0;
    };

    QRecursiveMutex mutex;
    QCache<QString, Manifest> manifests{32};
    QCache<QString, QJsonObject> records{128};
    QCache<QString, QJsonObject> blended{32};
    QCache<QString, QImage> portraits{65536};
    QCache<QString, QImage> skins{32768};
    QCache<QString, QImage> resampledSkins{16384};
    // Answers of visionRecord by folder and time, kept only where nothing that a later file
    // could change went into them (a final manifest, no missing neighbour), so a renderer that
    // asks for the same frame again is answered without building a single path.
    QCache<std::pair<QString, qint64>, QJsonObject> answers{64};
    // The picture the last render retouched before its warp, kept for the next one: a frame's
    // worth of fresh memory is paged in anew on every frame, which costs the renderer more than
    // its copy and does not spread over threads.
    QImage workPicture;
};

// Readers of the vision service's result folders. `folder` is the absolute path of a result
// folder (an empty one yields nothing), `mediaMs` the time of the frame in the media file.
// Any thread may call them; what they read is kept in `cache`.

// The landmark record for the time, blended between two tracking frames where the frames
// allow it; an empty object when the folder has none for that time.
QJsonObject visionRecord(const QString& folder, qint64 mediaMs, VisionCaches& cache);

// The portrait matte for the time as an Alpha8 picture at its stored size, or null.
QImage visionPortraitAlpha(const QString& folder, qint64 mediaMs, VisionCaches& cache);

// The skin mask for the time as an Alpha8 picture at its stored size, or null.
QImage visionSkinAlpha(const QString& folder, qint64 mediaMs, VisionCaches& cache);

// The skin mask resampled to `size` (bilinear, aspect ignored), or null; the mask itself when it
// already has that size.
QImage skinAtRenderSize(const QString& folder, qint64 mediaMs, QSize size, VisionCaches& cache);

// The feature regions of a face entry (`body` false: "outline", "eyes", "brows", "nose",
// "mouth") or a body entry ("outline"), as arrays of rings of [x, y] points in frame fractions;
// an ellipse from the box when the landmarks are too few; an empty object without a usable box.
QJsonObject beautyRegions(const QJsonObject& entry, bool body);

// The face and body retouch of one frame from the clip's vision analysis and its beauty look:
// reshaping, skin retouch, eye and teeth brightening and make-up. `mediaMs` is the frame's time
// in the media file. The frame itself when nothing applies, else a new premultiplied ARGB32
// picture of the frame's size. The analysis is read through `vision`. Re-entrant: any thread
// may call it.
QImage renderBeauty(const QImage& frame, const BeautyLook& look, qint64 mediaMs, VisionCaches& vision);

} // namespace tesk
