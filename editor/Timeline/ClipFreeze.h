#pragma once

#include "model/Project.h"

#include <QString>
#include <QStringList>

namespace tesk {

// How long a freeze frame holds the still on the timeline.
inline constexpr qint64 kFreezeLengthMs = 3000;

// The media-file time main clip `clip`, starting at `start`, shows at timeline time `playhead`:
// counted back from the end for a reversed clip, and through the speed map when the clip plays
// its media retimed (its in and out points count retimed time then).
qint64 freezeSourceTime(const Clip& clip, qint64 start, qint64 playhead);

// The ffmpeg arguments that write the frame of `input` (absolute, a regular file) at
// `sourceMs` as the PNG `output`. Only local files are read.
QStringList freezeArguments(const QString& input, qint64 sourceMs, const QString& output);

// Inserts the still `still` as a freeze clip of kFreezeLengthMs at `playhead` into the main
// clip `sourceId` of `project`, which it lays out explicitly: the source keeps what lies before
// the playhead under its own id, the rest follows the still under a new id, and later clips on
// the source's lane (with linkage, on every unlocked lane, audio too) make room. The still is
// appended to the assets. Answers the freeze clip's id, or an empty string (the project laid
// out but otherwise unchanged) when the source is not there.
QString insertFreeze(Project& project, const QString& sourceId, const Asset& still, qint64 playhead);

} // namespace tesk
