#pragma once

#include <QByteArray>
#include <QString>

namespace tesk {

// Clockwise degrees (0, 90, 180 or 270) by which the first video track of an MP4 or
// QuickTime file turns for display, read from its track header. Qt 6.4's ffmpeg back
// end hands frames over as stored, so phone clips would show on their side. 0 for
// anything else, unreadable or malformed; reads at most the movie header's cap.
int videoDisplayRotation(const QString& path);
// The same, from the bytes of a `moov` box's body.
int movieRotation(const QByteArray& movieBox);

} // namespace tesk
