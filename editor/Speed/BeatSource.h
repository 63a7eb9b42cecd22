#pragma once

#include "model/Project.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tesk::speed {

// The music clip whose beats drive a clip from `clipStartMs` lasting `clipLengthMs`: the one
// named `beatSource`, else the first enabled, heard music clip that overlaps it.
std::optional<int> beatMusicIndex(
    const Project& project, const QString& beatSource, qint64 clipStartMs, qint64 clipLengthMs);

// What of the music one detection decodes: the media range, and the audio filter that plays it
// in timeline order (empty when it plays as stored).
struct BeatDecode {
    qint64 startMs = 0;
    qint64 durationMs = 0;
    QString filter;
};

// The part of `music` heard from timeline time `overlapStartMs` for `overlapMs`.
BeatDecode beatDecode(const MusicClip& music, qint64 overlapStartMs, qint64 overlapMs);

// The ffmpeg arguments that decode `path` to mono 32-bit float samples at 8000 Hz on standard
// output; the filter, when there is one, is read from `filterScript`.
QStringList beatDecodeArguments(const BeatDecode& decode, const QString& path, const QString& filterScript);

} // namespace tesk::speed
