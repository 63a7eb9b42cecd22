#pragma once

#include <QList>
#include <QString>

namespace tesk {

struct Project;
struct TextClip;

// The text clips that leave the program as cues: enabled, on a visible text lane (a lane
// without a state counts as visible), in project order.
QList<TextClip> subtitleCues(const Project& project);

// HH:MM:SS,mmm (hours padded to at least two digits).
QString srtTime(qint64 ms);
// HH:MM:SS.mmm.
QString webVttTime(qint64 ms);
// H:MM:SS.cc, rounded to centiseconds; below 5 ms 0:00:00.00.
QString assTime(qint64 ms);

// The three documents, UTF-8 without a byte-order mark once encoded, "\n" line ends.
QString srtSubtitles(const Project& project);
QString webVttSubtitles(const Project& project);
QString assSubtitles(const Project& project);

} // namespace tesk
