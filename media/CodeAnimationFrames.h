#pragma once

#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>

namespace tesk {

// One renderer of code-animation pictures for a worker: made on the worker's thread, used and
// destroyed there, and needing no event loop. Each call blocks until its picture is there.
class CodeAnimationFrames {
public:
    virtual ~CodeAnimationFrames() = default;

    // The document's picture at `time` (ms) of an animation `duration` long on `canvas`, scaled
    // into `size`; null when it did not come within 7 s, failed or was cancelled.
    virtual QImage thumbnail(const QJsonObject& document, QSize canvas, QSize size, qint64 time, qint64 duration,
        const std::atomic_bool* cancel)
        = 0;
    // The document's full picture at exactly `time` on `canvas`; null when it did not come within
    // `timeoutMs`, failed or was cancelled, with `error` saying why.
    virtual QImage frame(const QJsonObject& document, QSize canvas, qint64 time, qint64 duration, int timeoutMs,
        const std::atomic_bool* cancel)
        = 0;
    // Starts drawing a picture that `frame` is asked for later with these arguments, so that it
    // is drawn while the caller works on the ones before. The pictures prepared are asked for
    // by `frame` in the order they were prepared. A renderer that cannot draw ahead draws each
    // when `frame` asks.
    virtual void prepare(const QJsonObject& document, QSize canvas, qint64 time, qint64 duration)
    {
        Q_UNUSED(document);
        Q_UNUSED(canvas);
        Q_UNUSED(time);
        Q_UNUSED(duration);
    }
    // No further pictures are needed: a renderer may start letting go of what draws them while
    // the caller finishes its own work.
    virtual void finish() { }
    // Why the last picture did not come: a sentence for the user; empty after a cancel.
    virtual QString error() const = 0;
};

// Makes renderers of code-animation pictures. The code-animation library implements it; the
// editor hands one to the timeline media and to the export job at start-up. Thread-safe.
class CodeAnimationFrameSource {
public:
    virtual ~CodeAnimationFrameSource() = default;

    // A renderer for work in the background (timeline thumbnails), whose host gives way to the
    // editor, or for work the user waits for (an export).
    virtual std::unique_ptr<CodeAnimationFrames> open(bool background) const = 0;
};

} // namespace tesk
