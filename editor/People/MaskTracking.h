#pragma once

#include "model/Project.h"
#include "platform/FrameSpan.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

namespace tesk::masktracking {

// A mask shape follows the picture: the shape's centre is followed from the playhead's frame
// through small grey frames by block matching, and the result is kept as two offset curves,
// "x" and "y", under the shape's id in "maskTracking" ("gradeMaskTracking" for the grade's mask),
// which the evaluation of the clip adds to the shape's position.

// What a run hands back: the worker writes `progress` at any time; the rest before the thread
// ends, read by the GUI thread only after it finished.
struct TrackResult {
    // {time, value} samples of the tracked position (not yet offsets), time ascending.
    QJsonArray xSamples;
    QJsonArray ySamples;
    QString error;
    std::atomic<double> progress{0.0};
};

// Everything a run needs, measured on the GUI thread when it starts.
struct TrackStart {
    Clip clip;
    Asset asset;
    // The clip time under the playhead, inside the clip.
    qint64 time = 0;
    // 0: both ways over the whole clip; 1: from the clip's start to the playhead; 2: from the
    // playhead to the clip's end.
    int direction = 0;
    // Where the shape sits at `time`, in frame fractions.
    QPointF point;
    // The shape's "x" and "y" parameters at `time`, with and without its old tracking.
    QPointF value;
    QPointF base;
    // "mask:<id>:" or "gradeMask:<id>:".
    QString prefix;
    bool grade = false;

    QString shapeId() const;
    QString trackingKey() const;
};

// The start of a run on mask shape `id` of main clip `index`, `grade` choosing the grade's own
// mask; none when the clip, its media, the mask, the shape or its type cannot be tracked.
std::optional<TrackStart> trackingStart(
    const Project& project, int index, const QString& id, int direction, bool grade, qint64 playhead);

// The tracker's frame size: the picture fitted into 176 × 176, each side at least 24.
QSize frameSize(const Asset& asset);
// Frames per second: at most 30, the source's rate, and 500000 / span.
double frameRate(const Asset& asset, qint64 spanMs);

// The decoded stretch of a run, in source milliseconds.
struct Range {
    qint64 start = 0;
    qint64 span = 0;
    // Where the decode starts: `start`, mirrored for a reversed clip.
    qint64 decodeStart = 0;
};
Range trackedRange(const Clip& clip, qint64 time, int direction);

// ffmpeg's arguments decoding `span` ms from `decodeStart` of `path` into grey frames of `size`.
platform::FrameSpan trackedSpan(const QString& path, const Range& range, double fps, QSize size);

// Follows the point `start` from frame `first` through `count` grey frames of `size` (back to
// back in `frames`): backwards to the first frame, then forwards to the last. One position per
// frame; none when `cancelled` answered true. `progress` is told 0.7..0.99.
std::optional<QList<QPoint>> followPoint(const QByteArray& frames, QSize size, int count, int first, QPoint start,
    const std::function<bool()>& cancelled, const std::function<void(double)>& progress);

// The worker: decodes with `program` and fills `result`. Polls the calling thread's interruption
// request; an interrupted run leaves no samples and no message.
void analyze(TrackResult& result, const QString& program, const Asset& asset, const Clip& clip, qint64 time,
    int direction, QPointF startPoint, QPointF startValue);

// Writes the result of `start` into the clip `clipId` of `project` (the timeline the run started
// on) as offsets from the untracked position. Empty on success, else why it was not applied.
QString applyTracking(Project& project, const QString& clipId, const TrackStart& start, const QJsonArray& xSamples,
    const QJsonArray& ySamples);

} // namespace tesk::masktracking
