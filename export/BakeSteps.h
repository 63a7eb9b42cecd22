#pragma once

// The pieces every stage of a bake shares: the stage's answer, frame counting and the ffmpeg
// processes' start and end. For the bake's own sources only.

#include "model/Project.h"

#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tesk::bake {

constexpr int startWaitMs = 5000;
constexpr int pollMs = 100;
constexpr int killWaitMs = 3000;
constexpr int readerAfterWriterFailedMs = 30000;
// The longest wait for one code-animation frame.
constexpr int animationFrameWaitMs = 15000;
// Code-animation frames asked for ahead of the one the bake waits for: one being drawn while the
// bake paints and writes the last, and one more waiting behind it so the page never idles.
constexpr qint64 animationFramesAhead = 2;

// Thrown nowhere: a stage answers one of these to end the run.
struct Outcome {
    bool stopped = false;
    QString failure;
    bool ok() const { return !stopped && failure.isNull(); }
};

// A cleared premultiplied canvas of `size`.
QImage transparentCanvas(QSize size);
Outcome stoppedRun();
Outcome failedRun(const QString& message);
// A frame rate as ffmpeg reads it.
QString rateText(double rate);
// The frames of `ms` at `rate`, at least one.
qint64 frameCount(qint64 ms, double rate);
// The time of frame `n` at `rate`, in whole milliseconds.
qint64 frameTime(qint64 n, double rate);
// Kills a running process and waits up to `waitMs` for it.
void end(QProcess& process, int waitMs);
// Starts ffmpeg with `arguments`, ending with the editor; `fedFrames` for a writer, which takes
// whole frames on its standard input.
bool started(QProcess& process, const QStringList& arguments, bool fedFrames = false);
// The arguments of a lossless layer writer of the project's canvas into `path`.
QStringList writerArguments(const Project& project, const QString& path);

} // namespace tesk::bake
