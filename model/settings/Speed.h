#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <cstdint>

namespace tesk {

// One piece of a clip's speed map. Source times are milliseconds inside the
// remapped media range; output times are milliseconds on the retimed timeline.
// The rate runs linearly in source time from rateStart to rateEnd.
struct SpeedSegment {
    double sourceStart = 0;
    double sourceEnd = 0;
    double rateStart = 1;
    double rateEnd = 1;
    double outputStart = 0;
    double outputEnd = 0;

    bool operator==(const SpeedSegment&) const = default;
};

// A stored sourceIn / sourceOut as whole milliseconds; anything else reads as 0. The bound keeps
// differences of two readings inside 64 bits.
int64_t wholeMs(const QJsonValue& value);

// The rate at source time `x` inside a segment; a segment without length keeps its start rate.
double rateInside(const SpeedSegment& segment, double x);

// Rounds half away from zero, the rule for every time derived from a speed map.
int64_t roundSpeedTime(double value);

// A fresh default speed settings document (the `timing` object of a clip).
QJsonObject speedDefaults();

// The node array of a curve preset; unknown names give the flat curve.
QJsonArray speedPreset(const QString& name);

bool validSpeedSettings(const QJsonObject& timing);

// True when the document's speed map is applied to the clip's media.
bool liveSpeed(const QJsonObject& timing);

// The speed map of a source range of `durationMs`, built on each call: a clip without a curve
// reads two keys, a curve reads its nodes. Callers that map many times between two changes hold
// a ClipSpeed instead.
QList<SpeedSegment> speedSegments(int64_t durationMs, const QJsonObject& timing);

// Output length of a source range of `durationMs`, at least 1.
int64_t speedDuration(int64_t durationMs, const QJsonObject& timing);

// The media length as a clip sees it: for a live document its remapped range's
// output length, otherwise `durationMs` unchanged.
int64_t speedLimit(const QJsonObject& timing, int64_t durationMs);

double speedOutputTime(int64_t durationMs, const QJsonObject& timing, double sourceMs);
double speedSourceTime(int64_t durationMs, const QJsonObject& timing, double outputMs);

// A clip's speed settings read once: its remapped source range and its speed map, held by those
// that map times per frame or per strip tile and rebuilt when the settings change. One made from
// no settings maps nothing: every time passes through, at rate 1.
class ClipSpeed {
public:
    ClipSpeed() = default;
    explicit ClipSpeed(const QJsonObject& timing);

    // True when it was made from no settings at all.
    bool empty() const { return !m_settings; }
    // The answers of speedCacheTime, speedMediaTime and speedRateAt for the settings it was made of.
    int64_t cacheTime(int64_t mediaMs) const;
    int64_t mediaTime(int64_t outputMs) const;
    double rateAt(int64_t outputMs) const;

    bool operator==(const ClipSpeed&) const = default;

private:
    bool m_settings = false;
    bool m_live = false;
    bool m_reversed = false;
    int64_t m_in = 0;
    int64_t m_out = 0;
    QList<SpeedSegment> m_map;
};

// Media-file time -> output time on the remapped timeline (rounded).
int64_t speedCacheTime(const QJsonObject& timing, int64_t mediaMs);

// Output time on the remapped timeline -> media-file time (rounded).
int64_t speedMediaTime(const QJsonObject& timing, int64_t outputMs);

// Playback rate at an output time; 1 for a document that is not live.
double speedRateAt(const QJsonObject& timing, int64_t outputMs);

} // namespace tesk
