#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>

namespace tesk {

// Where a clip's media is read and how it is retimed. Both filter texts end in
// a comma so callers can append further filters. The audio text addresses its
// stretcher as "rubberband@speed"; a caller placing several chains in one graph
// renames every "@speed" consistently.
//
// The audio text of a speed curve can hold some 20000 asendcmd commands, far
// beyond the kernel's per-argument length limit (MAX_ARG_STRLEN, 128 KiB on
// Linux; the whole command line on Windows is smaller still). Callers must hand
// these texts to ffmpeg in a filter script file (-filter_complex_script), never
// as a command-line argument.
struct MediaRange {
    int64_t startMs = 0;
    int64_t durationMs = 0;
    bool reversed = false;
    QString videoFilter;
    QString audioFilter;
};

// The media range of a clip with in/out points inMs..outMs. For a live speed
// document the points lie on the remapped timeline; otherwise they are
// media-file times and both filter texts stay empty.
MediaRange mediaRange(int64_t inMs, int64_t outMs, bool reversed, const QJsonObject& timing);

} // namespace tesk
