#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The pieces of an ffmpeg command line that every caller writes alike. The path given to
// `input` is one `platform::regularLocalFile` answered (absolute, regular, no link); the input
// may open local files only, so a crafted playlist or concat list cannot reach the network.
namespace tesk::platform::ffmpeg {

// A part of a source in milliseconds; a negative length reads to the end.
struct Range {
    qint64 startMs = 0;
    qint64 lengthMs = -1;
};

// A time in milliseconds as ffmpeg's seconds, exact to the millisecond ("1.250").
QString seconds(qint64 ms);

// "-protocol_whitelist file -i path".
QStringList input(const QString& path);
// "-ss start [-t length] -protocol_whitelist file -i path": the seek and the length act on
// the input, so decoding starts at the key frame before `start`.
QStringList input(const QString& path, Range range);

// Raw frames of `pixelFormat` ("gray", "bgra", ...) written to standard output.
QStringList rawOutput(const QString& pixelFormat);

} // namespace tesk::platform::ffmpeg
