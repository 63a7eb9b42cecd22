/*
 * Works out which stretch of a media file a clip reads and writes the ffmpeg filter texts that
 * retime it. The in and out points are mapped to source time, then the speed segments between them
 * are walked in playing order. Each segment adds a term to the video's timestamp expression and,
 * where the rate varies, timed tempo commands for the audio. Without a live speed the points pass
 * through unchanged.
 */
#include "model/settings/MediaRange.h"

#include "model/settings/JsonChecks.h"
#include "model/settings/Speed.h"

#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

QString number(double value)
{
    // QString::number ignores the locale, so the decimal mark is a point and cannot clash with the
    // commas that separate filter arguments.
    return QString::number(value, 'g', 12);
}

} // namespace

MediaRange mediaRange(int64_t inMs, int64_t outMs, bool reversed, const QJsonObject& timing)
{
    MediaRange range;
    range.startMs = inMs;
    range.durationMs = outMs - inMs;
    range.reversed = reversed;
    if (!liveSpeed(timing))
        return range;

    const int64_t duration = wholeMs(timing.value("sourceOut")) - wholeMs(timing.value("sourceIn"));
    const double a = speedSourceTime(duration, timing, static_cast<double>(inMs));
    const double b = speedSourceTime(duration, timing, static_cast<double>(outMs));
    const bool sourceReversed = timing.value("sourceReversed").toBool(false);
    const bool pitchFollow = timing.value("pitchFollow").toBool(false);
    // Two reversals cancel out. A reversed source is measured back from its end: with sourceOut
    // 10000 and b 4000, reading starts at 6000.
    range.reversed = reversed != sourceReversed;
    range.startMs = sourceReversed ? roundSpeedTime(timing.value("sourceOut").toDouble() - b)
                                   : roundSpeedTime(timing.value("sourceIn").toDouble() + a);
    range.durationMs = std::max<int64_t>(roundSpeedTime(b - a), 1);

    QList<SpeedSegment> segments = speedSegments(duration, timing);
    // Played backwards, the last segment comes first, and offset must grow in playing order.
    if (reversed)
        std::reverse(segments.begin(), segments.end());

    QString expression = "0";
    QString commands;
    double firstRate = 1.0;
    int used = 0;
    bool allConstant = true;
    double offset = 0; // source seconds played before the current segment
    // Spaces the commands so that a long clip gets about 20000 of them: up to 400 s the step is
    // 0.02 s, at 1000 s it is 0.05 s.
    const double step = std::max((b - a) / 1000 / 20000, 0.02);

    for (const SpeedSegment& segment : segments) {
        const double lo = std::max(segment.sourceStart, a);
        const double hi = std::min(segment.sourceEnd, b);
        if (lo >= hi)
            continue;
        const double rs = reversed ? rateInside(segment, hi) : rateInside(segment, lo);
        const double re = reversed ? rateInside(segment, lo) : rateInside(segment, hi);
        if (std::fabs(rs - re) >= 1e-9)
            allConstant = false;
        if (used == 0)
            firstRate = rs;
        ++used;

        const double seconds = (hi - lo) / 1000;
        const double slope = (re - rs) / seconds;
        // Source seconds gone by in this segment: 0 before it starts and its full length once it
        // is over, so the terms of all segments can simply be added.
        const QString passed = "clip(T-" + number(offset) + ",0," + number(seconds) + ")";
        // Playing time is the integral of 1/rate. Two seconds at rate 2 take 1 s; a ramp from 1 to
        // 2 over two seconds has slope 0.5 and takes ln(2)/0.5, about 1.39 s. A slope near zero
        // needs the plain division, since the other form divides by it.
        const QString played = std::fabs(slope) < 1e-9 ? passed + "/" + number(rs)
                                                       : "log(max(.000001," + number(rs) + "+" + number(slope) + "*("
                + passed + "))/" + number(rs) + ")/" + number(slope);
        expression += "+(" + played + ")";

        if ((segments.size() > 1 || std::fabs(rs - re) >= 1e-9) && seconds > 0) {
            for (double t = 0; t < seconds; t += step) {
                // Takes the rate at the middle of the step, held within the segment for a last,
                // shorter step.
                const double r = rs + (re - rs) * std::min(t + step / 2, seconds) / seconds;
                if (!commands.isEmpty())
                    commands += ';';
                commands += number(offset + t) + " rubberband@speed tempo " + number(r);
                if (pitchFollow)
                    commands += ";" + number(offset + t) + " rubberband@speed pitch " + number(r);
            }
        }
        offset += seconds;
    }

    // The first setpts makes time start at zero, which the expression relies on; dividing by TB
    // turns its seconds into timestamp units.
    range.videoFilter = "setpts=PTS-STARTPTS,setpts='(" + expression + ")/TB',";
    // When a single constant segment is in range, its commands would only repeat the rate the
    // stretcher starts with.
    if (used == 1 && allConstant)
        commands.clear();
    const QString tempo = number(firstRate);
    const QString pitch = pitchFollow ? tempo : QStringLiteral("1");
    if (!commands.isEmpty())
        range.audioFilter = "asendcmd=c='" + commands + "',";
    range.audioFilter += "rubberband@speed=tempo=" + tempo + ":pitch=" + pitch + ":formant=preserved,";
    return range;
}

} // namespace tesk
