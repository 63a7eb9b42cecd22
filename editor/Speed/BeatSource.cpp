/*
 * Picks the music clip whose beats drive another clip, and works out which stretch of its media to
 * decode and how. An index from beatMusicIndex leads to a clip, beatDecode turns its overlap into
 * a media range and filter, and beatDecodeArguments turns those into a command line. Nothing here
 * runs a process or keeps state.
 */
#include "editor/Speed/BeatSource.h"

#include "model/settings/MediaRange.h"
#include "platform/FfmpegArgs.h"

namespace tesk::speed {

namespace {

using platform::ffmpeg::seconds;

} // namespace

std::optional<int> beatMusicIndex(
    const Project& project, const QString& beatSource, qint64 clipStartMs, qint64 clipLengthMs)
{
    for (int i = 0; i < project.music.size(); ++i) {
        const MusicClip& music = project.music.at(i);
        if (!beatSource.isEmpty()) {
            // A named source is taken even when it is disabled, unheard or outside the clip; a
            // name that matches nothing gives no index, with no fallback to another clip.
            if (music.id == beatSource)
                return i;
            continue;
        }
        if (music.enabled && project.audible(true, music.lane) && music.startMs < clipStartMs + clipLengthMs
            && music.startMs + music.length() > clipStartMs)
            return i;
    }
    return std::nullopt;
}

BeatDecode beatDecode(const MusicClip& music, qint64 overlapStartMs, qint64 overlapMs)
{
    const qint64 offset = overlapStartMs - music.startMs;
    qint64 from = music.inMs + offset;
    qint64 to = from + overlapMs;
    // Reversed music is heard from its out-point backwards. With media 1000 to 5000, an offset of
    // 500 and an overlap of 1000, the range is 3500 to 4500.
    if (music.reversed) {
        to = music.outMs - offset;
        from = to - overlapMs;
    }
    const MediaRange range = mediaRange(from, to, music.reversed, music.timing);
    BeatDecode decode;
    decode.startMs = range.startMs;
    decode.durationMs = range.durationMs;
    if (range.reversed || !range.audioFilter.isEmpty()) {
        decode.filter = (range.reversed ? QStringLiteral("areverse,") : QString()) + range.audioFilter;
        // With no audio filter after it, "areverse," would end in a bare comma.
        if (decode.filter.endsWith(QLatin1Char(',')))
            decode.filter.chop(1);
    }
    return decode;
}

QStringList beatDecodeArguments(const BeatDecode& decode, const QString& path, const QString& filterScript)
{
    QStringList arguments{
        QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("2")};
    arguments << platform::ffmpeg::input(path, {decode.startMs, decode.durationMs}) << QStringLiteral("-vn")
              << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-ar") << QStringLiteral("8000");
    if (!decode.filter.isEmpty())
        arguments << QStringLiteral("-filter_script:a") << filterScript;
    arguments << QStringLiteral("-f") << QStringLiteral("f32le") << QStringLiteral("pipe:1");
    return arguments;
}

} // namespace tesk::speed
