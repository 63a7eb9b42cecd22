#pragma once

#include "model/Project.h"
#include "platform/FrameSpan.h"

#include <QJsonArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QtGlobal>

#include <atomic>

namespace tesk::tracking {

// What a tracking run hands back to the GUI thread. The worker writes `progress` at any time
// (the GUI's timer reads it without a lock); the rest only before the thread ends, and the GUI
// reads it only after the thread's `finished`.
struct Result {
    // [t, dx, dy, s] per sample, t ascending, in text-clip milliseconds; empty unless the run
    // succeeded.
    QJsonArray samples;
    // From the tracked region's centre to the text's anchor at the reference time, canvas pixels.
    double offsetX = 0.0;
    double offsetY = 0.0;
    // The Chinese message of a failure; empty on success and after an interruption.
    QString error;
    std::atomic<double> progress{0.0};
};

// The direction of a run from the playhead.
enum Direction : int { Both = 0, Later = 1, Earlier = 2 };

// The pixel mapping of video clip `clip` showing `asset` at clip time `clipTime` (ms from the
// clip's start on the timeline) on a canvas of `width` × `height`: source pixels (origin top
// left) to canvas pixels, the clip's keyframes applied.
QTransform mapping(const Asset& asset, const Clip& clip, qint64 clipTime, int width, int height);

// The ffmpeg decoder of one run: the stretch of the clip's source to read, the filter that
// retimes it to clip time and brings it down to small gray frames, and the frame geometry.
struct Decoder {
    // Clip-timeline milliseconds of the stretch tracked: [start, end).
    qint64 start = 0;
    qint64 end = 0;
    // The source's part as small gray frames; the caller gives it the checked path.
    platform::FrameSpan span;
    // Empty on success, else why no decode is possible.
    QString error;
};

// The decoder for tracking text clip `text` over video clip `clip` (placed at `clipStart`) from
// `playhead` in `direction`.
Decoder decoder(
    const Asset& asset, const Clip& clip, qint64 clipStart, const TextClip& text, qint64 playhead, int direction);

// The worker body: decodes, follows the region `rect` (fractions of the canvas) of the video
// clip from the playhead's frame and fills `result`. Checks the calling thread's interruption
// request between reads and before every tracked frame; an interrupted run leaves no samples and
// no message.
void analyze(Result& result, const QString& ffmpeg, const Asset& asset, const Clip& clip, qint64 clipStart,
    const TextClip& text, qint64 playhead, const QRectF& rect, int direction, int width, int height);

} // namespace tesk::tracking
