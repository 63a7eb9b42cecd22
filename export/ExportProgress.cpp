/*
 * Turns ffmpeg's progress text into numbers and judges them, keeping no state but the caller's
 * buffer.
 */
#include "export/ExportProgress.h"

#include <algorithm>

namespace tesk {

QList<QByteArray> takeCompleteLines(QByteArray& buffer)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    // From "frame=12\nout_ti" this takes "frame=12" and leaves "out_ti". Trimming also removes the
    // carriage return of Windows line ends.
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', from)) {
        lines.append(buffer.mid(from, end - from).trimmed());
        from = end + 1;
    }
    buffer.remove(0, from);
    return lines;
}

std::optional<double> progressOfLine(const QByteArray& line, qint64 durationMs)
{
    static const QByteArray key = QByteArrayLiteral("out_time_us=");
    if (!line.startsWith(key))
        return std::nullopt;
    bool ok = false;
    const qint64 us = line.mid(key.size()).toLongLong(&ok, 10);
    // Microseconds against milliseconds: 2500000 for an output of 10000 ms gives 0.25.
    const double fraction = ok ? static_cast<double>(us) / (static_cast<double>(durationMs) * 1000.0) : 0.0;
    // A zero duration gives NaN or infinity; NaN counts as the start.
    if (fraction != fraction)
        return 0.0;
    return std::clamp(fraction, 0.0, 0.99);
}

std::optional<qint64> framesOfLine(const QByteArray& line)
{
    static const QByteArray key = QByteArrayLiteral("frame=");
    if (!line.startsWith(key))
        return std::nullopt;
    bool ok = false;
    const qint64 frames = line.mid(key.size()).toLongLong(&ok, 10);
    return ok && frames >= 0 ? std::optional<qint64>(frames) : std::nullopt;
}

bool videoFallsShort(qint64 frames, double frameRate, qint64 durationMs)
{
    // Written as a negation so that a NaN rate is caught as well.
    if (!(frameRate > 0) || durationMs <= 0)
        return false;
    const double expected = static_cast<double>(durationMs) * frameRate / 1000.0;
    // 10000 ms at 30 frames a second expects 300: 299 frames pass, 298 fall short.
    return static_cast<double>(frames) < expected - 1.0;
}

double batchProgress(double outputProgress, bool batchActive, int finishedOutputs, int totalOutputs)
{
    if (!batchActive)
        return outputProgress;
    // One of four outputs finished and the second half done gives 1.5 / 4 = 0.375.
    return (finishedOutputs + outputProgress) / (totalOutputs > 0 ? totalOutputs : 1);
}

} // namespace tesk
