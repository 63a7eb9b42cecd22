#pragma once

#include "model/settings/Speed.h"

namespace tesk {

// The speed map of a source range of `durationMs` read once: the answers of speedOutputTime,
// speedSourceTime and speedDuration for the same range and settings, for callers that map
// several times between two changes (a curve's map costs a read of every node).
class SpeedMap {
public:
    SpeedMap() = default;
    SpeedMap(int64_t durationMs, const QJsonObject& timing);

    int64_t durationMs() const { return m_duration; }
    double outputTime(double sourceMs) const;
    double sourceTime(double outputMs) const;
    // The output length, at least 1.
    int64_t outputLength() const;
    const QList<SpeedSegment>& segments() const { return m_map; }

private:
    int64_t m_duration = 0;
    QList<SpeedSegment> m_map;
};

// The speed map last read, kept by the range and the settings it was made of, for a caller whose
// steps of one change read the same clip's map in turn (a curve drag's retime, its checks and
// the page's view): a curve's map is read once per change instead of once per step. Settings
// that share their data compare at no cost; equal ones compare node by node.
class SpeedMapCache {
public:
    // The kept map when it was made of `durationMs` and settings equal to `timing`, else none.
    const SpeedMap* find(int64_t durationMs, const QJsonObject& timing) const;
    // The map of `timing` over `durationMs`: the kept one, or one built now and kept instead.
    SpeedMap of(int64_t durationMs, const QJsonObject& timing);
    // The map of settings just made, which no kept map is of, built and kept without looking.
    SpeedMap build(int64_t durationMs, const QJsonObject& timing);

private:
    bool m_kept = false;
    QJsonObject m_timing;
    SpeedMap m_map;
};

// `speedLimit` of `timing`, through the map `maps` keeps when it was made of these settings.
int64_t speedLimit(const QJsonObject& timing, int64_t durationMs, const SpeedMapCache& maps);

} // namespace tesk
