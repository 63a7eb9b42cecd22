/*
 * Runs a child process to its end on the calling thread and gathers the raw frames it writes to
 * standard output. frameRead fills in the request from a frame span, and readRawFrames carries it
 * out in a loop of short waits, between which it checks for cancellation and for the byte limit.
 */
#include "editor/Operations/RawFrameReader.h"
#include "editor/Operations/OperationWorkers.h"

#include "platform/ProcessPriority.h"

#include <QProcess>

#include <algorithm>

namespace tesk {

namespace {

constexpr int kStartTimeoutMs = 3000;
// Short waits, so that a cancellation is seen soon also while the child says nothing.
constexpr int kReadWaitMs = 70;
// How long a killed child gets to go.
constexpr int kEndTimeoutMs = 1000;

} // namespace

RawFrameRead frameRead(const QString& program, const platform::FrameSpan& span, const QString& filterScript)
{
    RawFrameRead read;
    read.program = program;
    read.arguments = span.arguments(filterScript);
    read.frameBytes = std::max<qint64>(1, span.frameBytes());
    return read;
}

RawFrames readRawFrames(const RawFrameRead& read)
{
    RawFrames out;
    const auto cancelled = [&read] { return read.cancelled ? read.cancelled() : operationThreadInterrupted(); };
    // The frame size is a divisor and the expected count scales the progress, so neither may be
    // zero, even in a request filled in by hand.
    const qint64 frameBytes = std::max<qint64>(1, read.frameBytes);
    const qint64 maxFrames = std::max<qint64>(0, read.maxFrames);
    const qint64 expectedFrames = std::max<qint64>(1, read.expectedFrames);
    if (read.program.isEmpty())
        return out;

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    platform::endWithEditor(process);
    process.start(read.program, read.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        process.kill();
        process.waitForFinished(kEndTimeoutMs);
        return out;
    }
    out.started = true;

    const qint64 limit = maxFrames * frameBytes;
    const double expectedBytes = static_cast<double>(expectedFrames) * static_cast<double>(frameBytes);
    const auto report = [&read, &out, expectedBytes] {
        if (read.progress)
            read.progress(std::min(1.0, static_cast<double>(out.bytes.size()) / expectedBytes));
    };
    out.bytes.reserve(std::min(expectedFrames, maxFrames) * frameBytes + frameBytes);
    while (process.state() == QProcess::Running && !cancelled()) {
        // The result is ignored on purpose: a timeout only means another look at the child's state
        // and at the cancellation.
        process.waitForReadyRead(kReadWaitMs);
        out.bytes += process.readAllStandardOutput();
        report();
        // With frames of 100 bytes and a limit of 2, 200 bytes let the child go on and 201 stop
        // it.
        if (out.bytes.size() > limit)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kEndTimeoutMs);
    }
    // Output that came between the last read and the child's end still waits in the buffer;
    // without this read the last frames could be lost.
    out.bytes += process.readAllStandardOutput();
    out.cancelled = cancelled();
    if (!out.cancelled)
        report();
    out.frames = out.bytes.size() / frameBytes;
    out.overLimit = out.bytes.size() > limit;
    // A child that outlived its kill has no exit status to trust.
    out.succeeded = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    return out;
}

} // namespace tesk
