#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <optional>

namespace tesk {

// Takes every complete line out of `buffer`, trimmed; an unterminated last line stays there
// for the next chunk, so nothing is read twice.
QList<QByteArray> takeCompleteLines(QByteArray& buffer);

// The fraction an ffmpeg progress line reports for an output of `durationMs`, clamped to
// 0..0.99 so only the final rename reaches 1; a value that is no number (N/A) counts as 0.
// Nothing for lines other than "out_time_us=".
std::optional<double> progressOfLine(const QByteArray& line, qint64 durationMs);

// The video frames written so far from an ffmpeg progress line "frame=N"; nothing for other lines.
std::optional<qint64> framesOfLine(const QByteArray& line);

// True when a constant-rate video of `frames` at `frameRate` is more than one frame shorter
// than `durationMs`: a source that broke during the export still lets ffmpeg end cleanly.
bool videoFallsShort(qint64 frames, double frameRate, qint64 durationMs);

// What the progress bar shows: the output's own fraction, or during a batch the share of the
// whole batch, (finished + fraction) / total with a total of at most 0 taken as 1.
double batchProgress(double outputProgress, bool batchActive, int finishedOutputs, int totalOutputs);

} // namespace tesk
