#pragma once

#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>

namespace tesk {

// Readers of the vision service's result folders. `folder` is the absolute path of a result
// folder (an empty one yields nothing), `mediaMs` the time of the frame in the media file.
// Any thread may call them; every cache is the calling thread's own.

// The landmark record for the time, blended between two tracking frames where the frames
// allow it; an empty object when the folder has none for that time.
QJsonObject visionRecord(const QString& folder, qint64 mediaMs);

// The portrait matte for the time as an Alpha8 picture at its stored size, or null.
QImage visionPortraitAlpha(const QString& folder, qint64 mediaMs);

// The skin mask for the time as an Alpha8 picture at its stored size, or null.
QImage visionSkinAlpha(const QString& folder, qint64 mediaMs);

// The skin mask resampled to `size` (bilinear, aspect ignored), or null; the mask itself when it
// already has that size.
QImage skinAtRenderSize(const QString& folder, qint64 mediaMs, QSize size);

// The feature regions of a face entry (`body` false: "outline", "eyes", "brows", "nose",
// "mouth") or a body entry ("outline"), as arrays of rings of [x, y] points in frame fractions;
// an ellipse from the box when the landmarks are too few; an empty object without a usable box.
QJsonObject beautyRegions(const QJsonObject& entry, bool body);

// The face and body retouch of one frame from the clip's vision analysis and the beauty settings
// of its `visual` document ("beautyEnabled", "bodyEnabled", "beautyObjects", "visionData"):
// reshaping, skin retouch, eye and teeth brightening and make-up. `mediaMs` is the frame's time
// in the media file. The frame itself when nothing applies, else a new premultiplied ARGB32
// picture of the frame's size. Re-entrant: any thread may call it.
QImage renderBeauty(const QImage& frame, const QJsonObject& visual, qint64 mediaMs);

} // namespace tesk
