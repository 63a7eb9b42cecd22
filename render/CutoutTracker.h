#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace tesk {

// A cut-out drawn on one frame of a clip follows its object over the clip's whole source range:
// the range is decoded once by ffmpeg as small grey frames into a private temporary file, the
// strokes are grouped by the source time they were drawn on, and each group's coverage is
// followed backwards and then forwards from that frame by a region tracker. The result is the
// `cutoutTracking` record (see CutoutWarp.h): per group, keyed by its motion id, the nine control
// points of the coverage's box in the reference frame and in every decoded frame.

// The frames are tracked at the asset's size fitted into 512 × 512, each side at least 24.
QSize cutoutTrackingSize(const Asset& asset);
// At most 120 frames per second; a rate that is not a positive number counts as 120.
double cutoutTrackingRate(const Asset& asset);

// Follows the strokes of `clip` over its source range [inMs, outMs) of `asset`, decoding with
// `program` (the ffmpeg executable). Strokes without a `referenceTime` take `referenceTime`;
// every stroke's time is clamped into the range and written back with its `motionId` once the
// frames are decoded (failures before that leave the strokes as they were). `cancelled` is polled
// and `progress` told values in 0..1, both on the calling thread, which the call blocks. Answers
// the record; an empty object with `error` set on failure, or with it empty when cancelled.
QJsonObject trackCutout(const QString& program, const Asset& asset, const Clip& clip, qint64 referenceTime,
    QJsonArray& strokes, const std::function<bool()>& cancelled, const std::function<void(double)>& progress,
    QString& error);

// The fingerprint of what a tracking was computed from: 64 lower-case hexadecimal digits of the
// SHA-256 of the compact JSON of these inputs (`motionId` left out of the strokes). A stored
// record whose signature equals that of the clip's current inputs needs no new tracking.
QString cutoutTrackingSignature(const QString& sourcePath, qint64 fileSize, qint64 modifiedMs, qint64 inMs,
    qint64 outMs, const QJsonArray& strokes);

} // namespace tesk
